// The environment's proxy: how its value is read, which variable counts,
// "no_proxy"; and an automatic start without a display downloading through a
// real proxy server (Debian's tinyproxy) on loopback.
#include "update/ProxyAmbiente.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "support/BancosTeste.h"
#include "support/ProgramaTeste.h"
#include "support/ServidorHttp.h"
#include "support/TempDir.h"
#include "support/VariavelAmbiente.h"

namespace {

namespace fs = std::filesystem;
using rede::ConfiguracaoProxy;
using testsupport::kCaminhoSendQueue;
using testsupport::kCaminhoVersoes;

std::string Texto(const std::optional<ConfiguracaoProxy>& p) {
    if (!p) return "(nenhum)";
    return p->servidor + " " + std::to_string(p->porta) + " [" + p->usuario + "] [" + p->senha + "]";
}

TEST(ProxyAmbiente, AValueBecomesHostPortUserAndPassword) {
    const std::pair<const char*, const char*> casos[] = {
        {"http://proxy.local:3128", "proxy.local 3128 [] []"},
        {"http://proxy.local:3128/", "proxy.local 3128 [] []"},
        {"proxy.local:8080", "proxy.local 8080 [] []"},
        {"HTTP://Proxy.Local", "Proxy.Local 1080 [] []"},
        {"http://ana:s3nha@proxy.local:3128", "proxy.local 3128 [ana] [s3nha]"},
        {"http://ana@proxy.local:3128", "proxy.local 3128 [ana] []"},
        {"http://ana%40corretora:p%40ss%3Aword@proxy.local:3128", "proxy.local 3128 [ana@corretora] [p@ss:word]"},
        {"http://ana:a@b@proxy.local:3128", "proxy.local 3128 [ana] [a@b]"},
        {"http://[::1]:3128", "[::1] 3128 [] []"},
        {"http://[::1]", "[::1] 1080 [] []"},
        {"socks5h://proxy.local:1081", "socks5h://proxy.local 1081 [] []"},
        {"https://proxy.local", "https://proxy.local 1080 [] []"},
        {"http://proxy.local:porta", "proxy.local 1080 [] []"},
        {"http://proxy.local:70000", "proxy.local 1080 [] []"},
        {"http://", "(nenhum)"},
        {"http://ana:s3nha@", "(nenhum)"},
        {"http://:3128", "(nenhum)"},
    };
    for (const auto& [valor, esperado] : casos) EXPECT_EQ(Texto(atualizacao::LerValorProxy(valor)), esperado) << valor;
}

TEST(ProxyAmbiente, NoProxyCoversTheHostItsSubdomainsAndEverythingWithAStar) {
    const std::tuple<const char*, const char*, bool> casos[] = {
        {"s3.amazonaws.com", "s3.amazonaws.com", true},
        {"amazonaws.com", "s3.amazonaws.com", true},
        {".amazonaws.com", "s3.amazonaws.com", true},
        {"localhost, .amazonaws.com", "s3.amazonaws.com", true},
        {"localhost,127.0.0.1", "127.0.0.1", true},
        {"S3.AmazonAws.com", "s3.amazonaws.com", true},
        {"s3.amazonaws.com:443", "s3.amazonaws.com", true},
        {"*", "s3.amazonaws.com", true},
        {"[::1]", "::1", true},
        {"zonaws.com", "s3.amazonaws.com", false},
        {"s3.amazonaws.com.br", "s3.amazonaws.com", false},
        {"127.0.0.10", "127.0.0.1", false},
        {"", "s3.amazonaws.com", false},
        {" , ,", "s3.amazonaws.com", false},
    };
    for (const auto& [lista, host, cobre] : casos)
        EXPECT_EQ(atualizacao::HostSemProxy(lista, host), cobre) << "[" << lista << "] " << host;
}

TEST(ProxyAmbiente, TheSchemesVariableThenAllProxyThenTheOtherAndNoProxyWins) {
    using Variaveis = std::map<std::string, std::string>;
    struct Caso {
        const char* descricao;
        Variaveis variaveis;
        const char* url;
        const char* esperado;
    };
    const Caso casos[] = {
        {"none", {}, "https://s3.amazonaws.com/b", "(nenhum)"},
        {"https_proxy for https", {{"https_proxy", "a:1"}, {"http_proxy", "b:2"}, {"all_proxy", "c:3"}},
         "https://s3.amazonaws.com/b", "a 1 [] []"},
        {"upper case after lower case", {{"HTTPS_PROXY", "A:1"}, {"https_proxy", "a:1"}}, "https://h/b", "a 1 [] []"},
        {"upper case alone", {{"HTTPS_PROXY", "A:1"}}, "https://h/b", "A 1 [] []"},
        {"http_proxy for http", {{"https_proxy", "a:1"}, {"http_proxy", "b:2"}}, "http://127.0.0.1:8080/b",
         "b 2 [] []"},
        {"all_proxy before the other scheme's", {{"http_proxy", "b:2"}, {"ALL_PROXY", "c:3"}}, "https://h/b",
         "c 3 [] []"},
        {"the other scheme's last", {{"http_proxy", "b:2"}}, "https://h/b", "b 2 [] []"},
        {"no_proxy naming the bucket's host", {{"https_proxy", "a:1"}, {"no_proxy", "localhost,s3.amazonaws.com"}},
         "https://s3.amazonaws.com/b", "(nenhum)"},
        {"NO_PROXY naming its domain", {{"https_proxy", "a:1"}, {"NO_PROXY", ".amazonaws.com"}},
         "https://s3.amazonaws.com/b", "(nenhum)"},
        {"no_proxy naming another host", {{"https_proxy", "a:1"}, {"no_proxy", "intranet"}},
         "https://s3.amazonaws.com/b", "a 1 [] []"},
        {"no_proxy and a user in the bucket's address", {{"http_proxy", "a:1"}, {"no_proxy", "espelho"}},
         "http://u:p@espelho:8080/b", "(nenhum)"},
    };
    for (const Caso& c : casos) {
        const Variaveis v = c.variaveis;
        const atualizacao::LerVariavel ler = [v](const char* nome) -> std::optional<std::string> {
            const auto i = v.find(nome);
            return i == v.end() ? std::nullopt : std::optional<std::string>(i->second);
        };
        EXPECT_EQ(Texto(atualizacao::ProxyDoAmbiente(c.url, ler)), c.esperado) << c.descricao;
    }
}

int PortaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

bool Aceita(int porta) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// tinyproxy in the foreground on a free loopback port, with its own
// configuration and log; ended with the object.
class Tinyproxy {
public:
    // `usuario`:`senha` required of every request when a user is given.
    explicit Tinyproxy(const std::string& usuario = {}, const std::string& senha = {}) {
        porta_ = PortaLivre();
        std::string conf = "Port " + std::to_string(porta_) +
                           "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\nAllow 127.0.0.1\nDisableViaHeader Yes\n"
                           "LogLevel Info\nLogFile \"" + log_().string() + "\"\n";
        if (!usuario.empty()) conf += "BasicAuth " + usuario + " " + senha + "\n";
        testsupport::writeFile(dir_.path() / "tinyproxy.conf", conf);
        processo_.setProcessChannelMode(QProcess::MergedChannels);
        processo_.start("tinyproxy", {"-d", "-c", QString::fromStdString((dir_.path() / "tinyproxy.conf").string())});
        iniciou_ = processo_.waitForStarted(10000);
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (iniciou_ && !Aceita(porta_) && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Tinyproxy() {
        processo_.terminate();
        if (!processo_.waitForFinished(5000)) processo_.kill();
        processo_.waitForFinished(5000);
    }
    bool pronto() { return iniciou_ && Aceita(porta_); }
    std::string endereco(const std::string& credenciais = {}) const {
        return "http://" + (credenciais.empty() ? "" : credenciais + "@") + "127.0.0.1:" + std::to_string(porta_);
    }
    // The requests it forwarded ("GET http://... HTTP/1.1"), from its log.
    std::vector<std::string> pedidos() const {
        std::vector<std::string> r;
        const std::string texto = fs::exists(log_()) ? testsupport::readFile(log_()) : "";
        const std::string marca = "]: Request (file descriptor ";
        for (size_t i = texto.find(marca); i != std::string::npos; i = texto.find(marca, i + 1)) {
            const size_t inicio = texto.find(": ", i + marca.size()) + 2;
            r.push_back(texto.substr(inicio, texto.find('\n', inicio) - inicio));
        }
        return r;
    }

private:
    fs::path log_() const { return dir_.path() / "tinyproxy.log"; }
    testsupport::TempDir dir_{"veltrax-tinyproxy"};
    QProcess processo_;
    int porta_ = 0;
    bool iniciou_ = false;
};

struct CasoProxy {
    const char* descricao;
    std::string usuario, senha;        // what the proxy requires
    std::string credenciais;           // what the environment's value carries
    bool noProxy;                      // no_proxy names the bucket's host
};

// TALU without a display, as a service starts it: the environment's proxy
// is taken as it is, so the transmitter and the versions file come through
// it; with "no_proxy" naming the bucket's host they come directly.
TEST(ProxyAmbiente, AnAutomaticStartWithoutADisplayDownloadsThroughTheEnvironmentsProxy) {
    if (::system("command -v tinyproxy >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tinyproxy is not installed (scripts/instalar-dependencias.sh installs it)";
    const CasoProxy casos[] = {
        {"a proxy without credentials", "", "", "", false},
        // tinyproxy takes letters, digits, "." and "-" in a password; "%2D" is "-" percent-encoded.
        {"a proxy that requires a user and a password", "veltrax", "s3nha-2024", "veltrax:s3nha%2D2024", false},
        {"no_proxy naming the bucket's host", "", "", "", true},
    };
    for (const CasoProxy& c : casos) {
        SCOPED_TRACE(c.descricao);
        Tinyproxy proxy(c.usuario, c.senha);
        ASSERT_TRUE(proxy.pronto()) << "tinyproxy did not start";
        testsupport::PastaProgramaTeste programa;
        testsupport::AnexosJaNoArmazenamento(programa.bancos());
        testsupport::ServidorHttp bucket;
        bucket.Servir(kCaminhoSendQueue, testsupport::BytesTransmissorLocal());
        bucket.Servir(kCaminhoVersoes, testsupport::ArquivoVersoes({{"versao=2.00", "minima=1", ""}}));
        testsupport::VariavelAmbiente https("https_proxy", proxy.endereco(c.credenciais));
        testsupport::VariavelAmbiente http("http_proxy", proxy.endereco(c.credenciais));
        testsupport::VariavelAmbiente semProxy("no_proxy", c.noProxy ? std::optional<std::string>("localhost,127.0.0.1")
                                                                       : std::nullopt);
        testsupport::IntegradorIniciado integrador(programa.pasta(), {"TALU"}, testsupport::Tela::Nenhuma,
                                                   bucket.endereco());
        ASSERT_EQ(integrador.terminar(120000), 0) << integrador.saida();
        EXPECT_EQ(bucket.caminhos(), (std::vector<std::string>{kCaminhoSendQueue, kCaminhoVersoes}));
        EXPECT_TRUE(fs::exists(programa.pasta() / "Veltrax" / "sendQueue"));
        EXPECT_TRUE(programa.arquivosLog().empty()) << testsupport::readFile(programa.arquivosLog().front());
        const std::vector<std::string> pelaProxy = proxy.pedidos();
        if (c.noProxy) {
            EXPECT_TRUE(pelaProxy.empty()) << pelaProxy.front();
            EXPECT_EQ(integrador.erro().find("Sua rede utiliza proxy?"), std::string::npos) << integrador.erro();
        } else {
            EXPECT_EQ(pelaProxy, (std::vector<std::string>{"GET " + bucket.endereco() + kCaminhoSendQueue + " HTTP/1.1",
                                                           "GET " + bucket.endereco() + kCaminhoVersoes + " HTTP/1.1"}));
        }
    }
}

}  // namespace
