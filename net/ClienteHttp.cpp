/*
 * Downloads over HTTP or HTTPS with one libcurl handle kept for the client's life. Before each
 * transfer, Baixar resets the per-request state in Sessao (Preparar) and sets the handle's options
 * (Configurar). While it runs, libcurl calls AoReceberCabecalho for each header line, AoReceber
 * for each body piece and AoProgredir periodically. The callbacks only record in Sessao's flags
 * why they stopped the transfer. Afterwards Baixar turns those flags, libcurl's code and the final
 * status into one ErroHttp.
 */
#include "net/ClienteHttp.h"

#include "net/Curl.h"
#include "platform/Segredos.h"

#include <cstring>

namespace rede {
namespace {

// Strips trailing CR and LF, so "HTTP/1.1 404 Not Found\r\n" becomes "HTTP/1.1 404 Not Found".
std::string SemFimDeLinha(std::string linha) {
    while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r')) linha.pop_back();
    return linha;
}

}  // namespace

// The libcurl handle (kept between requests: its cookies and connections)
// and what one request collects.
struct ClienteHttp::Sessao {
    CURL* curl = nullptr;
    curl_slist* cabecalhos = nullptr;

    // Points to the caller's destino and the client's interromper, valid only while Baixar runs
    // the transfer; Preparar sets them anew for each request.
    const Destino* destino = nullptr;
    LimitesTransferencia limites;
    const std::function<bool()>* interromper = nullptr;
    std::string linhaStatus;
    std::chrono::steady_clock::duration tempoSemDados{};
    std::chrono::steady_clock::time_point inicio{};
    std::chrono::steady_clock::time_point ultimoDado{};
    // The last download count AoProgredir saw, compared with the next one to tell whether data
    // moved.
    curl_off_t recebido = 0;
    // Every body byte is counted here, error pages included, against limites.maxBytes.
    std::uint64_t corpoRecebido = 0;
    bool parado = false;
    bool excedeuTamanho = false;
    bool excedeuTempo = false;
    bool interrompido = false;
    int erroEscrita = 0;

    Sessao() {
        IniciarCurlUmaVez();
        curl = curl_easy_init();
        if (!curl) throw ErroHttp("libcurl: não foi possível criar o cliente HTTP");
        // Built once and reused by every request through CURLOPT_HTTPHEADER; the destructor frees
        // it.
        cabecalhos = curl_slist_append(nullptr, (std::string("Accept: ") + kAceita).c_str());
    }
    ~Sessao() {
        curl_easy_cleanup(curl);
        curl_slist_free_all(cabecalhos);
    }

    void Preparar(std::chrono::milliseconds semDados, const Destino& d, const LimitesTransferencia& l,
                  const std::function<bool()>& i) {
        destino = &d;
        limites = l;
        interromper = &i;
        linhaStatus.clear();
        tempoSemDados = semDados;
        // Both clocks start now, so the stall limit and the overall limit count from this request,
        // not from an earlier one on the same handle.
        inicio = ultimoDado = std::chrono::steady_clock::now();
        recebido = 0;
        corpoRecebido = 0;
        parado = excedeuTamanho = excedeuTempo = interrompido = false;
        erroEscrita = 0;
    }

    // Returning less than was given aborts the transfer.
    static size_t AoReceber(char* dados, size_t tamanho, size_t quantidade, void* contexto) {
        auto* s = static_cast<Sessao*>(contexto);
        const size_t n = tamanho * quantidade;
        s->corpoRecebido += n;
        // A zero maxBytes means no limit; otherwise the piece that passes it stops the transfer,
        // e.g. 600 bytes arriving after 500 with a 1000-byte limit.
        if (s->limites.maxBytes && s->corpoRecebido > s->limites.maxBytes) {
            s->excedeuTamanho = true;
            return 0;
        }
        long status = 0;
        // The status is read for each piece, so a non-2xx body is counted but never handed to
        // destino.
        curl_easy_getinfo(s->curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) return n;  // an error page is not the body
        // A nonzero errno from destino aborts the transfer by returning 0 and is kept for Baixar
        // to report as Escrita.
        if (int erro = (*s->destino)(std::string_view(dados, n))) {
            s->erroEscrita = erro;
            return 0;
        }
        return n;
    }

    static size_t AoReceberCabecalho(char* dados, size_t tamanho, size_t quantidade, void* contexto) {
        std::string linha(dados, tamanho * quantidade);
        // Only status lines are kept; each new one replaces the previous, so after interim answers
        // Baixar reports the last one received.
        if (linha.rfind("HTTP/", 0) == 0) static_cast<Sessao*>(contexto)->linhaStatus = SemFimDeLinha(linha);
        return tamanho * quantidade;
    }

    // Called about once a second even while nothing arrives.
    static int AoProgredir(void* contexto, curl_off_t, curl_off_t recebido, curl_off_t, curl_off_t) {
        auto* s = static_cast<Sessao*>(contexto);
        const auto agora = std::chrono::steady_clock::now();
        // The checks run in this order: interruption first, then the overall time, then the stall;
        // an empty interromper is skipped.
        if (*s->interromper && (*s->interromper)()) {
            s->interrompido = true;
            return 1;
        }
        // A zero tempoTotal disables the overall limit.
        if (s->limites.tempoTotal.count() > 0 && agora - s->inicio >= s->limites.tempoTotal) {
            s->excedeuTempo = true;
            return 1;
        }
        // Any change in the download count resets the stall clock; with a 60-second tempoSemDados,
        // a count stuck at 1000 bytes since second 10 aborts at second 70.
        if (recebido != s->recebido) {
            s->recebido = recebido;
            s->ultimoDado = agora;
        } else if (agora - s->ultimoDado >= s->tempoSemDados) {
            s->parado = true;
            return 1;  // aborts the transfer
        }
        return 0;
    }
};

ClienteHttp::ClienteHttp() : sessao_(std::make_unique<Sessao>()) {}
ClienteHttp::~ClienteHttp() = default;

void ClienteHttp::DefinirTemposLimite(std::chrono::milliseconds conexao, std::chrono::milliseconds semDados) {
    // These take effect from the next Baixar, which passes them to Preparar and Configurar.
    tempoConexao_ = conexao;
    tempoSemDados_ = semDados;
}

// The request's settings: the same for every download but the address,
// the time-out and the proxy, which may have changed since the last one.
void ClienteHttp::Configurar(const std::string& url) {
    Sessao& s = *sessao_;
    CURL* c = s.curl;
    AplicarRegrasComuns(c);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, s.cabecalhos);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kAgente);
    // An empty name turns on libcurl's cookie engine without reading a file, so cookies stay in
    // the handle between requests.
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // cookies kept in memory
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(tempoConexao_.count()));
    // libcurl leaves progress callbacks off by default; turning them on lets AoProgredir enforce
    // interruption and the time limits.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Sessao::AoProgredir);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &s);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Sessao::AoReceber);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Sessao::AoReceberCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &s);
    // Only the client's own proxy: the empty texts keep libcurl from taking
    // a proxy, or hosts that bypass it, from the environment.
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.servidor.c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(proxy.porta));
    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxy.usuario.c_str());
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxy.senha.c_str());
}

std::string ClienteHttp::Get(const std::string& url, const LimitesTransferencia& limites) {
    std::string corpo;
    // The collector never fails, so only the limits, the network or interromper can end this
    // transfer early.
    Baixar(url, [&corpo](std::string_view parte) {
        corpo.append(parte);
        return 0;
    }, limites);
    return corpo;
}

namespace {

// "60 segundos", "1 segundo", or "1500 ms" when not whole seconds.
std::string TextoTempo(std::chrono::milliseconds t) {
    // Any remainder of milliseconds keeps the value in ms.
    if (t.count() % 1000 != 0) return std::to_string(t.count()) + " ms";
    const auto s = t.count() / 1000;
    return std::to_string(s) + (s == 1 ? " segundo" : " segundos");
}

}  // namespace

void ClienteHttp::Baixar(const std::string& url, const Destino& destino, const LimitesTransferencia& limites) {
    Sessao& s = *sessao_;
    CURL* c = s.curl;
    // Preparar must run before the transfer, because it clears the flags the callbacks set and
    // points them at this request's destino.
    s.Preparar(tempoSemDados_, destino, limites, interromper);
    Configurar(url);
    // A body announced larger than the limit is refused before it comes.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limites.maxBytes));
    char erro[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);

    const CURLcode codigo = curl_easy_perform(c);
    // Detached at once, because the buffer is local and the handle outlives this call.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    using M = ErroHttp::Motivo;
    // Messages quote the address without its password.
    const std::string visivel = platform::OcultarSenhasUrl(url);
    // The callbacks' flags are checked before libcurl's code, because an abort from a callback
    // appears there only as a generic error and the flag names the real cause.
    if (s.interrompido) throw ErroHttp("Transferência de " + visivel + " interrompida: encerramento solicitado", M::Interrompida);
    if (s.excedeuTempo)
        throw ErroHttp("A transferência de " + visivel + " não terminou em " + TextoTempo(limites.tempoTotal),
                       M::TempoTotal);
    // A size refused up front by CURLOPT_MAXFILESIZE_LARGE sets no flag, so it is recognised by
    // its code.
    if (s.excedeuTamanho || codigo == CURLE_FILESIZE_EXCEEDED)
        throw ErroHttp("O arquivo de " + visivel + " passa de " + std::to_string(limites.maxBytes) + " bytes", M::Tamanho);
    if (s.erroEscrita) throw ErroHttp(std::string("Não foi possível gravar o arquivo baixado: ") + std::strerror(s.erroEscrita), M::Escrita);
    if (s.parado)
        throw ErroHttp("Nenhum dado recebido de " + visivel + " em " + std::to_string(tempoSemDados_.count() / 1000) +
                       " segundos");
    if (codigo != CURLE_OK)
        throw ErroHttp(std::string(curl_easy_strerror(codigo)) + (erro[0] ? std::string(": ") + erro : ""));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A transfer libcurl finished without error can still be a non-2xx answer whose body was
    // withheld from destino; the message is the status line, or "HTTP <code>" when none was
    // recorded.
    if (status < 200 || status > 299) throw ErroHttp(s.linhaStatus.empty() ? "HTTP " + std::to_string(status) : s.linhaStatus);
}

}  // namespace rede
