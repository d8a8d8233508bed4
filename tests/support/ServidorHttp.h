#pragma once
// A small HTTP server on loopback for the download tests: it serves the
// bodies it is given, answers an error status or nothing at all where asked,
// and records every request. Each connection gets one answer and is closed.
// It also serves as an HTTP proxy: a request for an absolute address is
// recorded with that address as its path.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ServidorHttp {
public:
    struct Resposta {
        int status = 200;
        std::string corpo;
        bool silencio = false;  // accepts the request and never answers
        // A body of this many bytes ('x'), made as it is sent instead of
        // `corpo`, so that a huge body costs this process no memory.
        std::uint64_t gerado = 0;
        // Without a Content-Length line: the body ends when the connection closes.
        bool semTamanho = false;
        // Sends the body one byte at a time, this long apart.
        std::chrono::milliseconds gotejar{0};
    };
    struct Pedido {
        std::string metodo, caminho;
        std::map<std::string, std::string> cabecalhos;  // names in lower case
    };

    ServidorHttp();
    ~ServidorHttp();
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    int porta() const { return porta_; }
    // "http://127.0.0.1:<port>"
    std::string endereco() const;

    // What `caminho` ("/a/b") answers from now on; anything not set is 404.
    void Servir(const std::string& caminho, std::string corpo);
    void Responder(const std::string& caminho, Resposta resposta);
    // Called on the server's thread for every request, before it is answered.
    void AoReceber(std::function<void(const Pedido&)> f);

    std::vector<Pedido> pedidos() const;
    std::vector<std::string> caminhos() const;  // the paths of pedidos(), in order

private:
    void aceitar();
    void atender(int conexao);
    Resposta respostaPara(const Pedido& pedido);

    int escuta_ = -1;
    int porta_ = 0;
    int parar_[2] = {-1, -1};  // a byte in it ends every wait
    mutable std::mutex mutex_;
    std::map<std::string, Resposta> respostas_;
    std::vector<Pedido> pedidos_;
    std::function<void(const Pedido&)> aoReceber_;
    std::vector<std::thread> conexoes_;
    std::thread aceitador_;
};

}  // namespace testsupport
