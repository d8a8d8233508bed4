/*
 * Binds to a process through a pidfd from pidfd_open when the system headers define it, and
 * otherwise keeps only the numeric id. Signals go through the pidfd when one is held. Waiting
 * polls the pidfd, which turns readable when the process ends. The executable path is read by id.
 */
#include "platform/AlcaProcesso.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Processos.h"

namespace platform {

struct AlcaProcesso::Estado {
    long id = 0;
    int fd = -1;
    // Holds the errno of a failed pidfd_open; ESRCH marks a missing process or an id of zero or
    // less, which semSuporte does not count as lack of support.
    int erro = 0;
};

AlcaProcesso::AlcaProcesso(long id) : estado_(std::make_unique<Estado>()) {
    estado_->id = id;
#ifdef SYS_pidfd_open
    estado_->fd = id > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0)) : -1;
    estado_->erro = estado_->fd < 0 ? (id > 0 ? errno : ESRCH) : 0;
#else
    estado_->erro = ENOSYS;
#endif
}

AlcaProcesso::~AlcaProcesso() {
    if (estado_->fd >= 0) ::close(estado_->fd);
}

bool AlcaProcesso::valida() const { return estado_->fd >= 0; }

bool AlcaProcesso::semSuporte() const { return estado_->fd < 0 && estado_->erro != ESRCH; }

namespace {

bool sinalizar(long id, int fd, int sinal) {
#ifdef SYS_pidfd_send_signal
    // When a pidfd is held, its result is final and kill is never tried.
    if (fd >= 0) return ::syscall(SYS_pidfd_send_signal, fd, sinal, nullptr, 0) == 0;
#endif
    return id > 0 && ::kill(static_cast<pid_t>(id), sinal) == 0;
}

}  // namespace

bool AlcaProcesso::pedirFim() { return sinalizar(estado_->id, estado_->fd, SIGTERM); }

bool AlcaProcesso::forcarFim() { return sinalizar(estado_->id, estado_->fd, SIGKILL); }

int AlcaProcesso::aguardarFim(int ms) {
    if (estado_->fd < 0) return -1;
    pollfd p{estado_->fd, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, ms);
        // poll returns 0 on timeout and 1 once the pidfd is readable; after EINTR the wait
        // restarts with the full ms.
        if (r >= 0) return r > 0 ? 1 : 0;
        if (errno != EINTR) return -1;
    }
}

std::string AlcaProcesso::executavel() const { return executavelDoProcesso(estado_->id); }

}  // namespace platform
