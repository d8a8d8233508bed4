#include "platform/SinalEncerramento.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

namespace platform {
namespace {

sigset_t sinaisEncerramento() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGTERM);
    return s;
}

}  // namespace

void bloquearSinaisEncerramento() {
    sigset_t s = sinaisEncerramento();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

OuvinteEncerramento::OuvinteEncerramento(std::function<void()> acao) {
    sigset_t s = sinaisEncerramento();
    sinais_ = ::signalfd(-1, &s, SFD_CLOEXEC);
    parar_ = ::eventfd(0, EFD_CLOEXEC);
    if (sinais_ < 0 || parar_ < 0) return;
    ouvinte_ = std::thread([this, acao = std::move(acao)] {
        pollfd fds[2] = {{sinais_, POLLIN, 0}, {parar_, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) continue;  // EINTR
            if (fds[1].revents) return;
            signalfd_siginfo info;
            if (::read(sinais_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) acao();
        }
    });
}

OuvinteEncerramento::~OuvinteEncerramento() {
    if (ouvinte_.joinable()) {
        std::uint64_t um = 1;
        if (::write(parar_, &um, sizeof um) < 0) {
            // An eventfd write cannot fail with a valid descriptor and counter.
        }
        ouvinte_.join();
    }
    if (sinais_ >= 0) ::close(sinais_);
    if (parar_ >= 0) ::close(parar_);
}

}  // namespace platform
