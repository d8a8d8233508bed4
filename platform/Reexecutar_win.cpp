#include "platform/Reexecutar.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/IniciarProcesso_win.h"
#include "platform/SinalEncerramento_win.h"

#include <shellapi.h>

namespace platform {
namespace {

// Tells the program started in place of this process this process's id
// (processoSubstituido); removed from this process's environment again
// once the program has it.
constexpr const wchar_t* kVariavelSubstituido = L"VELTRAX_REEXECUTADO_DE";

std::vector<std::string> argumentosProprios() {
    int n = 0;
    LPWSTR* lista = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::string> argumentos;
    for (int i = 1; lista && i < n; ++i) argumentos.push_back(win::estreito(lista[i]));
    if (lista) ::LocalFree(lista);
    return argumentos;
}

// A job whose one handle is this process's: whatever ends this process
// (TerminateProcess by id included) closes it and so ends the program in it
// (kill-on-close). It lets the program start another outside it on purpose
// (breakaway: the updater outlives it, as it outlives the process on Linux).
win::Alca jobDoPrograma() {
    win::Alca job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limites{};
    limites.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    if (job.valida() &&
        !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limites, sizeof limites))
        job.fechar();
    return job;
}

}  // namespace

// Windows cannot put another program in place of a running process. The
// program is started with this process's arguments, standard handles,
// environment, console (and console process group) and folder, in a job
// that ends it when this process ends; this process then stays as a waiter
// under the old id: the shutdown requests it hears go to the program, and
// it ends with the program's exit code.
int reexecutar(const std::string& programa) {
    std::error_code ec;
    std::wstring caminho = std::filesystem::absolute(std::filesystem::path(win::largo(programa)), ec).wstring();
    if (ec || programa.empty()) caminho = win::largo(programa);
    if (win::scriptDeComandos(caminho)) return ENOEXEC;
    win::Alca job = jobDoPrograma();
    if (!job.valida()) return win::ultimoErro();
    win::Alca entrada = win::herdavel(::GetStdHandle(STD_INPUT_HANDLE));
    win::Alca saida = win::herdavel(::GetStdHandle(STD_OUTPUT_HANDLE));
    win::Alca erro = win::herdavel(::GetStdHandle(STD_ERROR_HANDLE));
    win::HerancaRestrita heranca({entrada.get(), saida.get(), erro.get()});
    if (heranca.erro()) return heranca.erro();
    STARTUPINFOEXW inicio{};
    inicio.StartupInfo.cb = heranca.atributos() ? sizeof inicio : sizeof inicio.StartupInfo;
    inicio.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    inicio.StartupInfo.hStdInput = entrada.get();
    inicio.StartupInfo.hStdOutput = saida.get();
    inicio.StartupInfo.hStdError = erro.get();
    inicio.lpAttributeList = heranca.atributos();
    std::wstring linha = win::linhaDeComando(caminho, argumentosProprios());

    ::SetEnvironmentVariableW(kVariavelSubstituido, std::to_wstring(::GetCurrentProcessId()).c_str());
    std::fflush(nullptr);
    PROCESS_INFORMATION info{};
    // Suspended until it is in the job, so that nothing it starts escapes it.
    const DWORD marcas = CREATE_SUSPENDED | (heranca.atributos() ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const BOOL criado = ::CreateProcessW(caminho.c_str(), linha.data(), nullptr, nullptr, heranca.herdar(), marcas,
                                         nullptr, nullptr, &inicio.StartupInfo, &info);
    const int erroCriar = criado ? 0 : win::ultimoErro();
    ::SetEnvironmentVariableW(kVariavelSubstituido, nullptr);
    if (!criado) return erroCriar;
    win::Alca processo(info.hProcess), linhaExecucao(info.hThread);
    if (!::AssignProcessToJobObject(job.get(), processo.get())) {
        const int r = win::ultimoErro();
        ::TerminateProcess(processo.get(), 1);
        return r;
    }
    win::encaminharPedidos(info.dwProcessId);
    ::ResumeThread(linhaExecucao.get());
    win::aguardarEncaminhando(processo.get());
    DWORD codigo = 1;
    ::GetExitCodeProcess(processo.get(), &codigo);
    ::ExitProcess(codigo);
}

long processoSubstituido() {
    static const long id = [] {
        wchar_t valor[32];
        const DWORD n = ::GetEnvironmentVariableW(kVariavelSubstituido, valor, 32);
        if (n == 0 || n >= 32) return 0L;
        // Not passed on to what this process starts.
        ::SetEnvironmentVariableW(kVariavelSubstituido, nullptr);
        return std::wcstol(valor, nullptr, 10);
    }();
    return id;
}

}  // namespace platform
