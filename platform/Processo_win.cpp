/*
 * Windows process queries. Arguments come from the wide command line as UTF-8, the executable path
 * from GetModuleFileNameW, and a process is probed by opening its handle. The console is tied to
 * the parent's when a standard stream has no destination, and its output code page is switched to
 * UTF-8.
 */
#include "platform/Processo.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Windows_win.h"

#include <shellapi.h>

namespace platform {

std::vector<std::string> argumentosDoPrograma(int, char**) {
    int n = 0;
    LPWSTR* lista = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::string> r;
    // Index 1 skips the program's own name; a command line that cannot be split gives no
    // arguments.
    for (int i = 1; lista && i < n; ++i) r.push_back(win::estreito(lista[i]));
    if (lista) ::LocalFree(lista);
    return r;
}

long idProcesso() { return static_cast<long>(::GetCurrentProcessId()); }

std::string caminhoExecutavel() {
    std::wstring caminho(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
    // A result that fills the buffer may be cut short, so it counts as failure like 0 does.
    if (n == 0 || n >= caminho.size()) return {};
    caminho.resize(n);
    return win::estreito(caminho);
}

std::string pastaPrograma() {
    std::string exe = caminhoExecutavel();
    auto barra = exe.find_last_of("\\/");
    return barra == std::string::npos ? std::string(".\\") : exe.substr(0, barra + 1);
}

bool processoExiste(long id) {
    if (id <= 0) return false;
    win::Alca processo(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(id)));
    // Another user's process cannot be opened, but it runs.
    if (!processo.valida()) return ::GetLastError() == ERROR_ACCESS_DENIED;
    // An ended process can still be opened while others hold its handle; WAIT_TIMEOUT shows it has
    // not ended.
    return ::WaitForSingleObject(processo.get(), 0) == WAIT_TIMEOUT;
}

namespace {

// The code page in use before the switch; nonzero also stops a second switch and a second exit
// handler.
UINT gPaginaAnterior = 0;

// Whether a standard handle leads somewhere (a console, a pipe, a file).
bool alcaUtil(DWORD qual) {
    const HANDLE h = ::GetStdHandle(qual);
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void prepararConsole() {
    const bool saida = alcaUtil(STD_OUTPUT_HANDLE), erro = alcaUtil(STD_ERROR_HANDLE);
    // Attaches only when a stream has no destination, so a pipe or file the caller gave stays as
    // it is.
    if ((!saida || !erro) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Output is line-buffered and errors unbuffered, so text shows in the console as it is
        // written.
        if (!saida && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        if (!erro && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
    if (::GetConsoleWindow() == nullptr || gPaginaAnterior != 0) return;
    const UINT anterior = ::GetConsoleOutputCP();
    // Already UTF-8, or the switch failed: there is nothing to give back, so no handler is
    // registered.
    if (anterior == CP_UTF8 || !::SetConsoleOutputCP(CP_UTF8)) return;
    gPaginaAnterior = anterior;
    // Runs only at a normal end; encerrarProcesso's _Exit skips it and leaves the console in
    // UTF-8.
    std::atexit([] { ::SetConsoleOutputCP(gPaginaAnterior); });
}

void encerrarProcesso(int codigo) {
    std::fflush(nullptr);
    std::_Exit(codigo);
}

void encerrarProcessoSemEsperar(int codigo) {
    // No library clean-up at all: the C runtime's exit paths take the
    // streams' locks.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(codigo));
    std::abort();  // not reached: the call ends this process
}

}  // namespace platform
