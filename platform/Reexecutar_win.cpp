#include "platform/Reexecutar.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/Caminhos.h"
#include "platform/IniciarProcesso_win.h"
#include "platform/Processo.h"
#include "platform/Processos.h"
#include "platform/SinalEncerramento_win.h"

#include <shellapi.h>
#include <tlhelp32.h>

namespace platform {
namespace {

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
// The id of the process that started this one, or 0.
DWORD processoPai() {
    win::Alca lista(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!lista.valida()) return 0;
    PROCESSENTRY32W entrada{};
    entrada.dwSize = sizeof entrada;
    for (BOOL ha = ::Process32FirstW(lista.get(), &entrada); ha; ha = ::Process32NextW(lista.get(), &entrada))
        if (entrada.th32ProcessID == ::GetCurrentProcessId()) return entrada.th32ParentProcessID;
    return 0;
}

win::Alca jobDoPrograma() {
    win::Alca job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limites{};
    limites.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    if (job.valida() &&
        !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limites, sizeof limites))
        job.fechar();
    return job;
}

// Starts `caminho` suspended with this process's arguments, environment,
// console, folder and standard handles (those alone): 0 or the errno.
int iniciarSuspenso(const std::wstring& caminho, PROCESS_INFORMATION& info) {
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
    const DWORD marcas = CREATE_SUSPENDED | (heranca.atributos() ? EXTENDED_STARTUPINFO_PRESENT : 0);
    return ::CreateProcessW(caminho.c_str(), linha.data(), nullptr, nullptr, heranca.herdar(), marcas, nullptr,
                            nullptr, &inicio.StartupInfo, &info)
               ? 0
               : win::ultimoErro();
}

}  // namespace

// Windows cannot put another program in place of a running process. The
// program is started with this process's arguments, standard handles,
// environment, console (and console process group) and folder, in a job
// that ends it when this process ends; this process then stays as a waiter
// under the old id: the shutdown requests it hears go to the program, and
// it ends with the program's exit code. The program finds the waiter as its
// parent (processoSubstituido).
int reexecutar(const std::string& programa) {
    std::error_code ec;
    std::wstring caminho = std::filesystem::absolute(std::filesystem::path(win::largo(programa)), ec).wstring();
    if (ec || programa.empty()) caminho = win::largo(programa);
    if (win::scriptDeComandos(caminho)) return ENOEXEC;
    win::Alca job = jobDoPrograma();
    if (!job.valida()) return win::ultimoErro();
    std::fflush(nullptr);
    PROCESS_INFORMATION info{};
    if (int erro = iniciarSuspenso(caminho, info)) return erro;
    win::Alca processo(info.hProcess), linhaExecucao(info.hThread);
    // In the job before it runs, so that nothing it starts escapes it.
    if (!::AssignProcessToJobObject(job.get(), processo.get())) {
        const int erro = win::ultimoErro();
        ::TerminateProcess(processo.get(), 1);
        return erro;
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
        const DWORD pai = processoPai();
        win::Alca processo(pai ? ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pai) : nullptr);
        // The parent's id may have gone to another process since: the waiter
        // runs this program's file and was started before this process.
        FILETIME criadoPai{}, criadoEste{}, nada{};
        if (!processo.valida() || !::GetProcessTimes(processo.get(), &criadoPai, &nada, &nada, &nada) ||
            !::GetProcessTimes(::GetCurrentProcess(), &criadoEste, &nada, &nada, &nada) ||
            ::CompareFileTime(&criadoPai, &criadoEste) > 0)
            return 0L;
        const std::string executavel = executavelDoProcesso(static_cast<long>(pai));
        return !executavel.empty() && mesmoCaminho(executavel, caminhoExecutavel()) ? static_cast<long>(pai) : 0L;
    }();
    return id;
}

}  // namespace platform
