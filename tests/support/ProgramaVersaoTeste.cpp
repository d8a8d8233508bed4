// A stand-in for a published build of the integrator, for the self-update
// tests: a program of the target system (an ELF program here; its Windows
// twin, built from this file by the Windows build, for the Windows program's
// tests) whose answers are set by a last line appended to its file,
// "veltrax-teste versao=<V> estado=<ok|falha|trava|N> [espera=<file>]":
//   --versao  prints V alone on one line, exit code 0;
//   --estado  exit code 0 ("ok"), crashes ("falha": SIGSEGV here, an access
//             violation on Windows, exit code 0xC0000005), never ends
//             ("trava"), or exit code N (a number);
//   anything else: exit code N for a number, 0 otherwise;
// with "espera", every answer but --versao waits until <file> (a whole path
// without blanks) exists: a test holds the program running as long as it
// needs.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::string Valor(const std::string& linha, const std::string& chave) {
    const auto i = linha.find(chave + "=");
    if (i == std::string::npos) return {};
    const auto inicio = i + chave.size() + 1;
    return linha.substr(inicio, linha.find_first_of(" \r\n", inicio) - inicio);
}

// This program's own file's bytes.
std::string ProprioArquivo() {
#ifdef _WIN32
    wchar_t caminho[32768];
    const DWORD n = ::GetModuleFileNameW(nullptr, caminho, 32768);
    std::ifstream f(std::filesystem::path(std::wstring(caminho, n)), std::ios::binary);
#else
    std::ifstream f("/proc/self/exe", std::ios::binary);
#endif
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool Existe(const std::string& arquivo) { return std::ifstream(arquivo).good(); }

void Dormir(int ms) {
#ifdef _WIN32
    ::Sleep(static_cast<DWORD>(ms));
#else
    ::usleep(static_cast<useconds_t>(ms) * 1000);
#endif
}

[[noreturn]] void Travar() {
    for (;;) {
#ifdef _WIN32
        ::Sleep(INFINITE);
#else
        ::pause();
#endif
    }
}

void Falhar() {
#ifdef _WIN32
    // The end of a crashed Windows program, without wine's or Windows'
    // crash dialog.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#else
    std::raise(SIGSEGV);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const std::string bytes = ProprioArquivo();
    const auto marca = bytes.rfind("\nveltrax-teste ");
    const std::string linha = marca == std::string::npos ? std::string() : bytes.substr(marca + 1);
    if (argc > 1 && std::strcmp(argv[1], "--versao") == 0) {
        std::printf("%s\n", Valor(linha, "versao").c_str());
        return 0;
    }
    const std::string espera = Valor(linha, "espera");
    while (!espera.empty() && !Existe(espera)) Dormir(20);
    const std::string estado = Valor(linha, "estado");
    const bool numero = !estado.empty() && estado.find_first_not_of("0123456789") == std::string::npos;
    if (argc > 1 && std::strcmp(argv[1], "--estado") == 0) {
        if (estado == "falha") Falhar();
        if (estado == "trava") Travar();
    }
    return numero ? std::stoi(estado) : 0;
}
