/*
 * Relays loopback TCP connections to the server on localhost. The constructor listens on a free
 * loopback port and starts one thread that runs `laco` until the destructor sets `fim_`. Each pass
 * polls the listener and both sockets of every client/server pair. It accepts a client and
 * connects it to the server, then copies whatever arrives on one side to the other. While
 * `congelado_` is set the thread polls nothing at all. `pares_` is touched only by that thread
 * until the destructor has joined it.
 */
#include "reliability/RetransmissorTcp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace confiabilidade {

RetransmissorTcp::RetransmissorTcp(int portaServidor) : portaServidor_(portaServidor) {
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // `sin_port` stays 0, so the kernel picks a free port; `getsockname` reads it back into
    // `porta_`.
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (escuta_ < 0 || ::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(escuta_, 16) != 0 || ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("relay: cannot listen on loopback");
    porta_ = ntohs(endereco.sin_port);
    // The thread starts last, once `escuta_` and `porta_` are set, since `laco` uses both.
    thread_ = std::thread([this] { laco(); });
}

RetransmissorTcp::~RetransmissorTcp() {
    // `laco` checks `fim_` at least every 20 ms (poll timeout or frozen sleep), so the join waits
    // no longer than about that.
    fim_ = true;
    thread_.join();
    for (auto [a, b] : pares_) {
        ::close(a);
        ::close(b);
    }
    ::close(escuta_);
}

// The server as the tests reach it ("localhost": ::1 or 127.0.0.1).
int RetransmissorTcp::conectarServidor() const {
    addrinfo dicas{};
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (::getaddrinfo("localhost", std::to_string(portaServidor_).c_str(), &dicas, &lista) != 0) return -1;
    int s = -1;
    for (addrinfo* a = lista; a && s < 0; a = a->ai_next) {
        s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s >= 0 && ::connect(s, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(s);
            s = -1;
        }
    }
    ::freeaddrinfo(lista);
    return s;
}

void RetransmissorTcp::laco() {
    char bloco[65536];
    while (!fim_) {
        // Frozen: new connections wait in the listen backlog and unread bytes stay in the socket
        // buffers until thawed.
        if (congelado_) {
            ::usleep(20000);
            continue;
        }
        std::vector<pollfd> fds{{escuta_, POLLIN, 0}};
        for (auto [a, b] : pares_) {
            fds.push_back({a, POLLIN, 0});
            fds.push_back({b, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int cliente = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
            if (cliente >= 0) {
                // A client whose server connection fails is closed at once, so it sees the
                // connection end.
                const int servidor = conectarServidor();
                if (servidor < 0)
                    ::close(cliente);
                else
                    pares_.push_back({cliente, servidor});
            }
        }
        std::vector<std::pair<int, int>> vivos;
        for (size_t i = 0; i < pares_.size(); ++i) {
            auto [a, b] = pares_[i];
            // A pair accepted just now has no place in this poll yet.
            if (1 + 2 * i >= fds.size()) {
                vivos.push_back({a, b});
                continue;
            }
            bool aberto = true;
            // Each direction: what arrived is written whole to the other side.
            for (int lado = 0; lado < 2 && aberto; ++lado) {
                const pollfd& f = fds[1 + 2 * i + lado];
                if (!(f.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const int de = lado == 0 ? a : b, para = lado == 0 ? b : a;
                const ssize_t n = ::read(de, bloco, sizeof bloco);
                // 0 means the peer closed, below 0 an error; either way both sockets of the pair
                // are closed.
                if (n <= 0) {
                    aberto = false;
                    break;
                }
                for (ssize_t feito = 0; feito < n;) {
                    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of
                    // raising SIGPIPE in the test process.
                    const ssize_t w = ::send(para, bloco + feito, static_cast<size_t>(n - feito), MSG_NOSIGNAL);
                    if (w <= 0) {
                        aberto = false;
                        break;
                    }
                    feito += w;
                }
            }
            if (aberto) {
                vivos.push_back({a, b});
            } else {
                ::close(a);
                ::close(b);
            }
        }
        pares_ = std::move(vivos);
    }
}

}  // namespace confiabilidade
