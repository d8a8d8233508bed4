#pragma once
// The program's HTTP client for downloads: GET into memory over HTTPS (the
// server's certificate verified) or HTTP, through a proxy when one is set.
//
// One client lives as long as the process, so proxy settings entered once
// stay in force for every later download, and cookies the server sets are
// sent back. The environment's proxy variables are not used: only the
// settings in `proxy`.
//
// Time-outs: a connection (TLS handshake included) not made within 30
// seconds, or a transfer that receives nothing for 60 seconds, fails like
// any other network error. A request may add an overall limit on its
// duration and on the size of the body, and `interromper` stops any
// transfer within about a second of answering true.
//
// Threads: one thread at a time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rede {

struct ConfiguracaoProxy {
    std::string servidor;  // empty: no proxy
    std::int32_t porta = 0;
    std::string usuario;
    std::string senha;
};

// A download that failed: an answer other than 2xx (the text is its status
// line, "HTTP/1.1 404 Not Found") or no answer (what went wrong).
class ErroHttp : public std::runtime_error {
public:
    // What ended the transfer: the network or the server (Rede), the body
    // over its size limit, the transfer over its overall time, the
    // receiver of the body (Escrita: a disk full), or `interromper`.
    enum class Motivo { Rede, Tamanho, TempoTotal, Escrita, Interrompida };
    explicit ErroHttp(const std::string& texto, Motivo motivo = Motivo::Rede)
        : std::runtime_error(texto), motivo_(motivo) {}
    Motivo motivo() const { return motivo_; }

private:
    Motivo motivo_;
};

// Limits of one request; zero: none.
struct LimitesTransferencia {
    std::uint64_t maxBytes = 0;
    std::chrono::milliseconds tempoTotal{0};
};

class ClienteHttp {
public:
    static constexpr std::chrono::seconds kTempoConexao{30};
    static constexpr std::chrono::seconds kTempoSemDados{60};
    static constexpr const char* kAceita = "text/html, */*";
    static constexpr const char* kAgente = "Mozilla/3.0 (compatible; Indy Library)";

    ClienteHttp();
    ~ClienteHttp();
    ClienteHttp(const ClienteHttp&) = delete;
    ClienteHttp& operator=(const ClienteHttp&) = delete;

    // The body of `url`. Throws ErroHttp. Redirections are not followed.
    std::string Get(const std::string& url, const LimitesTransferencia& limites = {});

    // The body of `url`, handed to `destino` piece by piece as it arrives
    // (nothing is kept here); `destino` returns 0, or an errno that stops
    // the transfer (ErroHttp, Motivo::Escrita). Throws ErroHttp.
    using Destino = std::function<int(std::string_view)>;
    void Baixar(const std::string& url, const Destino& destino, const LimitesTransferencia& limites = {});

    // Asked while a transfer runs (about once a second at least): true
    // stops it (ErroHttp, Motivo::Interrompida).
    std::function<bool()> interromper;

    ConfiguracaoProxy proxy;

    void DefinirTemposLimite(std::chrono::milliseconds conexao, std::chrono::milliseconds semDados);

private:
    void Configurar(const std::string& url);

    struct Sessao;
    std::unique_ptr<Sessao> sessao_;
    std::chrono::milliseconds tempoConexao_ = kTempoConexao;
    std::chrono::milliseconds tempoSemDados_ = kTempoSemDados;
};

}  // namespace rede
