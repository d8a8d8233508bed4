#include "updater/ProcessoIntegrador.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "platform/Processo.h"
#include "platform/Processos.h"

namespace atualizador {

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

constexpr int kFatiaMs = 50;

// The path as the system reports a running executable: absolute, links resolved.
std::string CaminhoReal(const std::string& caminho) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(caminho, ec), ec);
    return ec ? caminho : p.string();
}

// A handle on one process that stays bound to it even if its identifier is
// reused later (a pidfd); -1 when the process does not exist or the system
// has no such handles.
class Alca {
public:
    explicit Alca(long id) {
#ifdef SYS_pidfd_open
        fd_ = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
        erro_ = fd_ < 0 ? errno : 0;
#else
        erro_ = ENOSYS;
#endif
        id_ = id;
    }
    ~Alca() {
        if (fd_ >= 0) ::close(fd_);
    }
    Alca(const Alca&) = delete;
    Alca& operator=(const Alca&) = delete;

    bool semSuporte() const { return fd_ < 0 && erro_ != ESRCH; }
    bool valida() const { return fd_ >= 0; }

    // Sends `sinal`; false when the process has already ended.
    bool sinalizar(int sinal) {
#ifdef SYS_pidfd_send_signal
        if (fd_ >= 0) return ::syscall(SYS_pidfd_send_signal, fd_, sinal, nullptr, 0) == 0;
#endif
        return ::kill(static_cast<pid_t>(id_), sinal) == 0;
    }

    // Waits until the process has ended or `ms` have passed; true when it ended.
    bool aguardar(int ms, const std::string& arquivoPrograma, const std::function<void()>& aoEsperar) {
        auto limite = Relogio::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (fd_ >= 0) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 0) > 0) return true;
            } else if (!ProgramaEmExecucao(id_, arquivoPrograma)) {
                return true;
            }
            auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now()).count();
            if (resta <= 0) return false;
            int fatia = static_cast<int>(resta < kFatiaMs ? resta : kFatiaMs);
            if (fd_ >= 0) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, fatia) > 0) return true;
            } else {
                ::usleep(static_cast<useconds_t>(fatia) * 1000);
            }
            if (aoEsperar) aoEsperar();
        }
    }

private:
    long id_ = 0;
    int fd_ = -1;
    int erro_ = 0;
};

}  // namespace

std::string ExecutavelDoProcesso(long id) {
    if (id <= 0) return {};
    std::error_code ec;
    fs::path alvo = fs::read_symlink("/proc/" + std::to_string(id) + "/exe", ec);
    return ec ? std::string() : alvo.string();
}

std::string NomeDoProcesso(long id) {
    return fs::path(ExecutavelDoProcesso(id)).filename().string();
}

long ProcessoPorNome(const std::string& nome) {
    if (nome.empty()) return 0;
    const long proprio = platform::idProcesso();
    try {
        for (const auto& p : platform::listarProcessos())
            if (p.id != proprio && fs::path(p.caminhoExecutavel).filename() == nome) return p.id;
    } catch (const std::system_error&) {
    }
    return 0;
}

long ProcessoDoPrograma(const std::string& arquivoPrograma) {
    if (arquivoPrograma.empty()) return 0;
    const std::string alvo = CaminhoReal(arquivoPrograma);
    const long proprio = platform::idProcesso();
    try {
        for (const auto& p : platform::listarProcessos())
            if (p.id != proprio && p.caminhoExecutavel == alvo) return p.id;
    } catch (const std::system_error&) {
    }
    return 0;
}

bool ProgramaEmExecucao(long id, const std::string& arquivoPrograma) {
    std::string exe = ExecutavelDoProcesso(id);
    return !exe.empty() && exe == CaminhoReal(arquivoPrograma);
}

void EncerrarProcesso(long id, int tempoLimiteMs, const std::string& arquivoPrograma,
                      const std::function<void()>& aoEsperar) {
    if (id <= 0 || id == platform::idProcesso()) return;
    // Bind to the process first and check its executable afterwards: a
    // signal sent through the handle can then only reach the process checked.
    Alca processo(id);
    if (!processo.valida() && !processo.semSuporte()) return;  // no such process
    if (!ProgramaEmExecucao(id, arquivoPrograma)) return;      // another program's now
    if (!processo.sinalizar(SIGTERM)) return;
    if (processo.aguardar(tempoLimiteMs, arquivoPrograma, aoEsperar)) return;
    if (!processo.sinalizar(SIGKILL)) return;
    processo.aguardar(tempoLimiteMs, arquivoPrograma, aoEsperar);
}

}  // namespace atualizador
