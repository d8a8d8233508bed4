/*
 * Runs a program on Windows with its standard output in an anonymous pipe and standard error in
 * NUL, started in a job by win::iniciarNoJob. The loop waits on the process handle in slices of at
 * most 20 ms and drains the pipe after each slice. At the deadline it ends the whole job.
 * ambienteSem reads the environment block and compares names without regard to case.
 */
#include "platform/ExecutarComLimite.h"

#include <algorithm>
#include <cwctype>

#include "platform/IniciarProcesso_win.h"

namespace platform {
namespace {

using Relogio = std::chrono::steady_clock;

// Reads what the pipe holds now, keeping at most maxSaida bytes in all.
void lerSaida(HANDLE tubo, std::string& saida, std::size_t maxSaida) {
    char bloco[4096];
    for (;;) {
        DWORD disponivel = 0, lido = 0;
        // Peeking first lets ReadFile ask only for bytes already there, so it never blocks; a
        // failed peek or an empty pipe ends this pass.
        if (!::PeekNamedPipe(tubo, nullptr, 0, nullptr, &disponivel, nullptr) || disponivel == 0) return;
        if (!::ReadFile(tubo, bloco, std::min<DWORD>(disponivel, sizeof bloco), &lido, nullptr) || lido == 0) return;
        const std::size_t cabe = saida.size() < maxSaida ? maxSaida - saida.size() : 0;
        saida.append(bloco, std::min<std::size_t>(cabe, lido));
    }
}

}  // namespace

ResultadoExecucao executarComLimite(const std::string& programa, const std::vector<std::string>& argumentos,
                                    const std::vector<std::string>& ambiente, const std::string& diretorio,
                                    std::chrono::milliseconds limite, std::size_t maxSaida) {
    ResultadoExecucao r;
    HANDLE l = nullptr, e = nullptr;
    if (!::CreatePipe(&l, &e, nullptr, 0)) {
        r.erroInicio = win::ultimoErro();
        return r;
    }
    win::Alca leitura(l), escrita(e);
    win::Alca nulo(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
    win::ProcessoIniciado p;
    r.erroInicio = win::iniciarNoJob(programa, argumentos, diretorio, escrita.get(), nulo.get(), &ambiente, p);
    // The parent's copy of the writing end is closed whether or not the start worked, so only the
    // program's copies stay open.
    escrita.fechar();
    if (r.erroInicio) return r;

    const auto fim = Relogio::now() + limite;
    for (;;) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count();
        // TerminateJobObject ends the program and everything in its job; waiting for the handle
        // makes sure it has ended before the last drain, and codigo stays -1.
        if (resta <= 0) {
            r.excedeuTempo = true;
            ::TerminateJobObject(p.job.get(), 1);
            ::WaitForSingleObject(p.processo.get(), INFINITE);
            break;
        }
        const DWORD espera = static_cast<DWORD>(std::min<long long>(resta, 20));
        // The pipe is read after every wait, even the one that saw the end, so output written just
        // before the end is kept.
        const bool terminou = ::WaitForSingleObject(p.processo.get(), espera) == WAIT_OBJECT_0;
        lerSaida(leitura.get(), r.saida, maxSaida);
        if (terminou) break;
    }
    lerSaida(leitura.get(), r.saida, maxSaida);
    DWORD codigo = 0;
    // A DWORD such as 0xC0000005 becomes a negative int here, which TextoCodigoSaida shows again
    // in hexadecimal.
    if (!r.excedeuTempo && ::GetExitCodeProcess(p.processo.get(), &codigo)) r.codigo = static_cast<int>(codigo);
    return r;  // the job closes here, ending whatever the program left running
}

std::vector<std::string> ambienteSem(const std::vector<std::string>& sem) {
    auto maiusculas = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    std::vector<std::string> r;
    wchar_t* bloco = ::GetEnvironmentStringsW();
    if (!bloco) return r;
    // The block is a run of null-terminated strings ended by an empty one; each step skips a
    // string and its terminator.
    for (const wchar_t* v = bloco; *v; v += std::wcslen(v) + 1) {
        const std::string variavel = win::estreito(v);
        // Names are compared without case, as Windows does; a leading '='
        // belongs to the name (the per-drive folders "=C:").
        const std::string nome = maiusculas(variavel.substr(0, variavel.find('=', 1)));
        bool fora = false;
        for (const auto& s : sem) fora = fora || nome == maiusculas(s);
        if (!fora) r.push_back(variavel);
    }
    ::FreeEnvironmentStringsW(bloco);
    return r;
}

}  // namespace platform
