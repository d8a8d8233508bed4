#pragma once
// A loopback TCP relay in front of the Firebird server that a test can
// freeze: while frozen it neither accepts connections nor moves a byte in
// either direction, so every client behind it sees a server that has
// stopped answering (as a stopped server process) while the real server,
// shared with other tests, goes on serving them. Thawed, it relays again.
// A client reaches the server through it as "127.0.0.1/<porta()>:<path>".
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace confiabilidade {

class RetransmissorTcp {
public:
    // Relays to the server on localhost:`portaServidor`.
    explicit RetransmissorTcp(int portaServidor);
    ~RetransmissorTcp();
    RetransmissorTcp(const RetransmissorTcp&) = delete;
    RetransmissorTcp& operator=(const RetransmissorTcp&) = delete;

    int porta() const { return porta_; }
    void congelar() { congelado_ = true; }
    void descongelar() { congelado_ = false; }

private:
    void laco();
    int conectarServidor() const;

    int portaServidor_;
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> congelado_{false};
    std::atomic<bool> fim_{false};
    std::vector<std::pair<int, int>> pares_;  // client, server; the relay thread's own
    std::thread thread_;
};

}  // namespace confiabilidade
