#include "platform/ExecutarPrograma.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/AlcaProcesso.h"
#include "platform/IniciarProcesso_win.h"

namespace platform {
namespace {

// The programs started and not yet waited for, by identifier: their handles
// keep the identifiers from being reused until then.
std::mutex gMutex;
std::map<long, std::shared_ptr<win::ProcessoIniciado>> gProgramas;

constexpr int kEsperaFimForcado = 5000;  // milliseconds

std::shared_ptr<win::ProcessoIniciado> programa(long id) {
    std::lock_guard<std::mutex> trava(gMutex);
    auto i = gProgramas.find(id);
    return i == gProgramas.end() ? nullptr : i->second;
}

// A process this program did not start (or no longer waits for): reached
// through a handle on it, which keeps its id from being reused meanwhile.
// The forced end returns once it has ended (its program file may then be
// removed), or after kEsperaFimForcado.
void encerrarOutro(long id, bool forcar) {
    AlcaProcesso processo(id);
    if (!processo.valida()) return;
    if (!forcar) {
        processo.pedirFim();
        return;
    }
    if (processo.forcarFim()) processo.aguardarFim(kEsperaFimForcado);
}

}  // namespace

std::optional<long> iniciarPrograma(const std::string& programa, const std::vector<std::string>& argumentos,
                                    const std::string& diretorio, int* erro, int* erroPadrao) {
    win::Alca leitura, escrita;
    if (erroPadrao) {
        HANDLE l = nullptr, e = nullptr;
        if (!::CreatePipe(&l, &e, nullptr, 0)) {
            if (erro) *erro = win::ultimoErro();
            return std::nullopt;
        }
        leitura = win::Alca(l);
        escrita = win::Alca(e);
    }
    auto iniciado = std::make_shared<win::ProcessoIniciado>();
    if (int r = win::iniciarNoJob(programa, argumentos, diretorio, nullptr, erroPadrao ? escrita.get() : nullptr,
                                  nullptr, *iniciado)) {
        if (erro) *erro = r;
        return std::nullopt;
    }
    if (erroPadrao) {
        *erroPadrao = ::_open_osfhandle(reinterpret_cast<intptr_t>(leitura.get()), _O_RDONLY | _O_BINARY);
        if (*erroPadrao >= 0) leitura.soltar();
    }
    const long id = static_cast<long>(iniciado->id);
    std::lock_guard<std::mutex> trava(gMutex);
    gProgramas[id] = std::move(iniciado);
    return id;
}

std::optional<long> iniciarProgramaIndependente(const std::string& programa, const std::vector<std::string>& argumentos,
                                                const std::string& diretorio, int* erro) {
    // Outside any job (it outlives this process), no console of its own, no
    // handle of this process: standard input, output and error are NUL, the
    // only handle it inherits (an inheritable handle this process holds, a
    // pipe's writing end, would otherwise stay open as long as it runs).
    SECURITY_ATTRIBUTES herdar{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    win::Alca nulo(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &herdar,
                                 OPEN_EXISTING, 0, nullptr));
    win::HerancaRestrita heranca({nulo.get()});
    if (heranca.erro()) {
        if (erro) *erro = heranca.erro();
        return std::nullopt;
    }
    std::error_code ec;
    std::wstring caminho = std::filesystem::absolute(std::filesystem::path(win::largo(programa)), ec).wstring();
    if (ec || programa.empty()) caminho = win::largo(programa);
    if (win::scriptDeComandos(caminho)) {
        if (erro) *erro = ENOEXEC;
        return std::nullopt;
    }
    std::wstring linha = win::linhaDeComando(caminho, argumentos);
    const std::wstring pasta = win::largo(diretorio);
    STARTUPINFOEXW inicio{};
    inicio.StartupInfo.cb = heranca.atributos() ? sizeof inicio : sizeof inicio.StartupInfo;
    inicio.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    inicio.StartupInfo.hStdInput = inicio.StartupInfo.hStdOutput = inicio.StartupInfo.hStdError = nulo.get();
    inicio.lpAttributeList = heranca.atributos();
    PROCESS_INFORMATION info{};
    const DWORD marcas = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_BREAKAWAY_FROM_JOB |
                         (heranca.atributos() ? EXTENDED_STARTUPINFO_PRESENT : 0);
    auto criar = [&](DWORD m) {
        return ::CreateProcessW(caminho.c_str(), linha.data(), nullptr, nullptr, heranca.herdar(), m, nullptr,
                                pasta.empty() ? nullptr : pasta.c_str(), &inicio.StartupInfo, &info);
    };
    BOOL ok = criar(marcas);
    if (!ok && ::GetLastError() == ERROR_ACCESS_DENIED)  // a job that allows no breakaway
        ok = criar(marcas & ~CREATE_BREAKAWAY_FROM_JOB);
    if (!ok) {
        if (erro) *erro = win::ultimoErro();
        return std::nullopt;
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return static_cast<long>(info.dwProcessId);
}

void encerrarPrograma(long id, bool forcar) {
    auto p = programa(id);
    if (!p) {
        encerrarOutro(id, forcar);
        return;
    }
    if (forcar)
        ::TerminateJobObject(p->job.get(), 1);
    else
        win::pedirFimDoJob(p->job.get(), p->id);
}

void encerrarRestantes(long /*id*/) {
    // The job object, closed with the program's entry at the end of the
    // wait, ended every process it still held (kill-on-close).
}

FimPrograma aguardarFimPrograma(long id, const std::function<void()>& entreFatias) {
    FimPrograma fim;
    auto p = programa(id);
    if (!p) {
        fim.conhecido = false;
        return fim;
    }
    std::exception_ptr erro;
    while (::WaitForSingleObject(p->processo.get(), static_cast<DWORD>(kFatiaEspera.count())) == WAIT_TIMEOUT) {
        if (!entreFatias || erro) continue;
        try {
            entreFatias();
        } catch (...) {
            erro = std::current_exception();
        }
    }
    DWORD codigo = 0;
    if (::GetExitCodeProcess(p->processo.get(), &codigo))
        fim.codigo = static_cast<int>(codigo);
    else
        fim.conhecido = false;
    {
        // The job goes with the entry, and with it whatever the program left running.
        std::lock_guard<std::mutex> trava(gMutex);
        gProgramas.erase(id);
    }
    if (erro) std::rethrow_exception(erro);
    return fim;
}

std::size_t lerErroPadrao(int erroPadrao, char* bloco, std::size_t tamanho) {
    if (erroPadrao < 0) return 0;
    const auto tubo = reinterpret_cast<HANDLE>(::_get_osfhandle(erroPadrao));
    DWORD disponivel = 0;
    if (tubo == INVALID_HANDLE_VALUE || !::PeekNamedPipe(tubo, nullptr, 0, nullptr, &disponivel, nullptr) ||
        disponivel == 0)
        return 0;
    DWORD lido = 0;
    const DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(tamanho, disponivel));
    return ::ReadFile(tubo, bloco, pedir, &lido, nullptr) ? lido : 0;
}

void fecharErroPadrao(int erroPadrao) {
    if (erroPadrao >= 0) ::_close(erroPadrao);
}

void escreverNoErroPadrao(std::string_view texto) {
    DWORD escrito = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), texto.data(), static_cast<DWORD>(texto.size()), &escrito, nullptr);
}

}  // namespace platform
