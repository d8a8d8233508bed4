#include "net/ClienteHttp.h"

#include "net/Curl.h"

namespace rede {
namespace {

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

    std::string corpo;
    std::string linhaStatus;
    std::chrono::steady_clock::duration tempoSemDados{};
    std::chrono::steady_clock::time_point ultimoDado{};
    curl_off_t recebido = 0;
    bool parado = false;

    Sessao() {
        IniciarCurlUmaVez();
        curl = curl_easy_init();
        if (!curl) throw ErroHttp("libcurl: não foi possível criar o cliente HTTP");
        cabecalhos = curl_slist_append(nullptr, (std::string("Accept: ") + kAceita).c_str());
    }
    ~Sessao() {
        curl_easy_cleanup(curl);
        curl_slist_free_all(cabecalhos);
    }

    void Preparar(std::chrono::milliseconds semDados) {
        corpo.clear();
        linhaStatus.clear();
        tempoSemDados = semDados;
        ultimoDado = std::chrono::steady_clock::now();
        recebido = 0;
        parado = false;
    }

    static size_t AoReceber(char* dados, size_t tamanho, size_t quantidade, void* contexto) {
        static_cast<Sessao*>(contexto)->corpo.append(dados, tamanho * quantidade);
        return tamanho * quantidade;
    }

    static size_t AoReceberCabecalho(char* dados, size_t tamanho, size_t quantidade, void* contexto) {
        std::string linha(dados, tamanho * quantidade);
        if (linha.rfind("HTTP/", 0) == 0) static_cast<Sessao*>(contexto)->linhaStatus = SemFimDeLinha(linha);
        return tamanho * quantidade;
    }

    // Called about once a second even while nothing arrives.
    static int AoProgredir(void* contexto, curl_off_t, curl_off_t recebido, curl_off_t, curl_off_t) {
        auto* s = static_cast<Sessao*>(contexto);
        const auto agora = std::chrono::steady_clock::now();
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
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // cookies kept in memory
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(tempoConexao_.count()));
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

std::string ClienteHttp::Get(const std::string& url) {
    Sessao& s = *sessao_;
    CURL* c = s.curl;
    s.Preparar(tempoSemDados_);
    Configurar(url);
    char erro[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);

    const CURLcode codigo = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (s.parado)
        throw ErroHttp("Nenhum dado recebido de " + url + " em " + std::to_string(tempoSemDados_.count() / 1000) +
                       " segundos");
    if (codigo != CURLE_OK)
        throw ErroHttp(std::string(curl_easy_strerror(codigo)) + (erro[0] ? std::string(": ") + erro : ""));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) throw ErroHttp(s.linhaStatus.empty() ? "HTTP " + std::to_string(status) : s.linhaStatus);
    return std::move(s.corpo);
}

}  // namespace rede
