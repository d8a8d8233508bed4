#include "platform/SinalEncerramento.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <thread>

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

struct OuvinteEncerramento::Estado {
    int sinais = -1;  // signalfd of the two signals
    int parar = -1;   // eventfd that ends the listening
    std::thread ouvinte;
};

void bloquearSinaisEncerramento() {
    sigset_t s = sinaisEncerramento();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

void ignorarSaidaFechada() { std::signal(SIGPIPE, SIG_IGN); }

// The end of a session comes as SIGTERM: nothing to choose.
OuvinteEncerramento::OuvinteEncerramento(std::function<void()> acao)
    : estado_(std::make_unique<Estado>()) {
    sigset_t s = sinaisEncerramento();
    Estado& e = *estado_;
    e.sinais = ::signalfd(-1, &s, SFD_CLOEXEC);
    e.parar = ::eventfd(0, EFD_CLOEXEC);
    if (e.sinais < 0 || e.parar < 0) return;
    e.ouvinte = std::thread([&e, acao = std::move(acao)] {
        pollfd fds[2] = {{e.sinais, POLLIN, 0}, {e.parar, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) continue;  // EINTR
            if (fds[1].revents) return;
            signalfd_siginfo info;
            if (::read(e.sinais, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) acao();
        }
    });
}

OuvinteEncerramento::~OuvinteEncerramento() {
    Estado& e = *estado_;
    if (e.ouvinte.joinable()) {
        std::uint64_t um = 1;
        if (::write(e.parar, &um, sizeof um) < 0) {
            // An eventfd write cannot fail with a valid descriptor and counter.
        }
        e.ouvinte.join();
    }
    if (e.sinais >= 0) ::close(e.sinais);
    if (e.parar >= 0) ::close(e.parar);
}

}  // namespace platform
