// The download client against real servers on loopback.
#include "net/ClienteHttp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/ServidorHttp.h"
#include "support/ServidorTlsNaoConfiavel.h"
#include "support/VariavelAmbiente.h"

namespace {

using namespace std::chrono_literals;
using rede::ClienteHttp;
using rede::ErroHttp;
using testsupport::ServidorHttp;
using testsupport::VariavelAmbiente;

// The error text of a Get that must fail.
std::string ErroDe(ClienteHttp& cliente, const std::string& url) {
    try {
        cliente.Get(url);
    } catch (const ErroHttp& e) {
        return e.what();
    }
    ADD_FAILURE() << "Get(" << url << ") did not fail";
    return {};
}

TEST(ClienteHttp, GetsTheBodyWithTheRequestLinesAndSendsCookiesBack) {
    ServidorHttp servidor;
    std::string binario("MZ\0\x01\xff programa", 13);
    servidor.Servir("/a/programa", binario);
    ClienteHttp cliente;
    EXPECT_EQ(cliente.Get(servidor.endereco() + "/a/programa"), binario);
    EXPECT_EQ(cliente.Get(servidor.endereco() + "/a/programa"), binario);

    const auto pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].metodo, "GET");
    EXPECT_EQ(pedidos[0].caminho, "/a/programa");
    EXPECT_EQ(pedidos[0].cabecalhos.at("accept"), "text/html, */*");
    EXPECT_EQ(pedidos[0].cabecalhos.at("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(pedidos[0].cabecalhos.count("cookie"), 0u);
    EXPECT_EQ(pedidos[1].cabecalhos.at("cookie"), "sessao=veltrax-teste");
}

TEST(ClienteHttp, AnyAnswerButSuccessFailsWithItsStatusLine) {
    ServidorHttp servidor;
    servidor.Responder("/proibido", {403, "no", false});
    servidor.Responder("/movido", {302, "", false});
    servidor.Responder("/erro", {500, "", false});
    ClienteHttp cliente;
    EXPECT_EQ(ErroDe(cliente, servidor.endereco() + "/nada"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(ErroDe(cliente, servidor.endereco() + "/proibido"), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(ErroDe(cliente, servidor.endereco() + "/movido"), "HTTP/1.1 302 Found");  // not followed
    EXPECT_EQ(ErroDe(cliente, servidor.endereco() + "/erro"), "HTTP/1.1 500 Internal Server Error");
}

TEST(ClienteHttp, NoServerAndAnUntrustedCertificateFailAsNetworkErrors) {
    int porta = 0;
    {
        ServidorHttp fechado;
        porta = fechado.porta();
    }
    ClienteHttp cliente;
    EXPECT_NE(ErroDe(cliente, "http://127.0.0.1:" + std::to_string(porta) + "/x").find("onnect"), std::string::npos);

    testsupport::ServidorTlsNaoConfiavel tls;
    if (!tls.falha().empty()) GTEST_SKIP() << tls.falha();
    EXPECT_NE(ErroDe(cliente, tls.endereco() + "/x").find("certificate"), std::string::npos);
}

// A server that accepts the request and then says nothing must not hold the
// program: the download fails once nothing has arrived for the time limit.
TEST(ClienteHttp, AServerThatGoesSilentFailsAfterTheTimeWithoutData) {
    ServidorHttp servidor;
    servidor.Responder("/calado", {200, "", true});
    ClienteHttp cliente;
    cliente.DefinirTemposLimite(2s, 2s);
    const auto inicio = std::chrono::steady_clock::now();
    const std::string erro = ErroDe(cliente, servidor.endereco() + "/calado");
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    EXPECT_NE(erro.find("Nenhum dado recebido"), std::string::npos) << erro;
    EXPECT_GE(duracao, 2s);
    EXPECT_LT(duracao, 10s);
}

// A server whose queue of connections is full drops new connection
// attempts, as a network that swallows packets does: the connection fails
// once the time for it has passed.
TEST(ClienteHttp, AConnectionNotMadeInTimeFails) {
    const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    ASSERT_EQ(::bind(escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(::listen(escuta, 0), 0);
    ::getsockname(escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    std::vector<int> enchimento;  // never accepted: they fill the queue
    for (int i = 0; i < 3; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        enchimento.push_back(c);
    }
    std::this_thread::sleep_for(200ms);

    ClienteHttp cliente;
    cliente.DefinirTemposLimite(1s, 60s);
    const auto inicio = std::chrono::steady_clock::now();
    const std::string erro = ErroDe(cliente, "http://127.0.0.1:" + std::to_string(ntohs(endereco.sin_port)) + "/x");
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    for (int c : enchimento) ::close(c);
    ::close(escuta);
    EXPECT_NE(erro.find("imeout"), std::string::npos) << erro;
    EXPECT_GE(duracao, 900ms);
    EXPECT_LT(duracao, 10s);
}

// Only the client's own proxy settings count: a proxy named in the
// environment is not used, the configured one is, with its credentials.
TEST(ClienteHttp, UsesItsOwnProxySettingsAndNeverTheEnvironments) {
    ServidorHttp destino, proxyAmbiente, proxy;
    destino.Servir("/arquivo", "direto");
    proxy.Servir(destino.endereco() + "/arquivo", "pelo proxy");
    VariavelAmbiente http("http_proxy", proxyAmbiente.endereco());
    VariavelAmbiente all("ALL_PROXY", proxyAmbiente.endereco());
    VariavelAmbiente sem("no_proxy", std::nullopt);

    ClienteHttp cliente;
    EXPECT_EQ(cliente.Get(destino.endereco() + "/arquivo"), "direto");
    cliente.proxy = {"127.0.0.1", proxy.porta(), "corretor", "s3nha"};
    EXPECT_EQ(cliente.Get(destino.endereco() + "/arquivo"), "pelo proxy");

    EXPECT_TRUE(proxyAmbiente.pedidos().empty());
    EXPECT_EQ(destino.caminhos(), std::vector<std::string>{"/arquivo"});
    ASSERT_EQ(proxy.pedidos().size(), 1u);
    EXPECT_EQ(proxy.pedidos()[0].cabecalhos.at("proxy-authorization"), "Basic Y29ycmV0b3I6czNuaGE=");
}

}  // namespace

namespace {

// The peak resident memory of this process so far, in bytes.
long long PicoMemoria() {
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    return static_cast<long long>(uso.ru_maxrss) * 1024;
}

// The failure of a request that must fail, with its kind.
std::pair<std::string, ErroHttp::Motivo> Falha(const std::function<void()>& pedido) {
    try {
        pedido();
    } catch (const ErroHttp& e) {
        return {e.what(), e.motivo()};
    }
    ADD_FAILURE() << "the request did not fail";
    return {};
}

// A body larger than the limit fails as soon as it passes it: announced
// (Content-Length) it is refused before it comes; sent without a length it
// is counted as it streams to the receiver, and never held here.
TEST(ClienteHttp, ABodyOverTheSizeLimitFailsWithoutBeingHeldInMemory) {
    ServidorHttp servidor;
    constexpr std::uint64_t kLimite = 256ull << 20;
    servidor.Responder("/anunciado", {200, "", false, 1ull << 30, false});
    servidor.Responder("/fluxo", {200, "", false, kLimite + (64ull << 20), true});
    ClienteHttp cliente;
    const std::string base = servidor.endereco();

    auto anunciado = Falha([&] { cliente.Get(base + "/anunciado", {64 * 1024, 0ms}); });
    EXPECT_EQ(anunciado.second, ErroHttp::Motivo::Tamanho) << anunciado.first;
    EXPECT_EQ(anunciado.first, "O arquivo de " + base + "/anunciado passa de 65536 bytes");

    const long long antes = PicoMemoria();
    std::uint64_t recebidos = 0;
    auto fluxo = Falha([&] {
        cliente.Baixar(base + "/fluxo", [&](std::string_view parte) {
            recebidos += parte.size();
            return 0;
        }, {kLimite, 0ms});
    });
    EXPECT_EQ(fluxo.second, ErroHttp::Motivo::Tamanho) << fluxo.first;
    EXPECT_LE(recebidos, kLimite);
    EXPECT_GT(recebidos, kLimite / 2);
    EXPECT_LT(PicoMemoria() - antes, 32ll << 20) << "peak before " << antes;
}

// A server that drips its body keeps the idle limit from ever firing: the
// overall limit ends the transfer; `interromper` ends one at once.
TEST(ClienteHttp, TheOverallLimitAndAnInterruptionEndADrippingTransfer) {
    ServidorHttp servidor;
    servidor.Responder("/gotas", {200, "", false, 1000, false, 200ms});
    ClienteHttp cliente;
    const std::string url = servidor.endereco() + "/gotas";

    auto inicio = std::chrono::steady_clock::now();
    auto tempo = Falha([&] { cliente.Get(url, {0, 1500ms}); });
    EXPECT_EQ(tempo.second, ErroHttp::Motivo::TempoTotal) << tempo.first;
    EXPECT_EQ(tempo.first, "A transferência de " + url + " não terminou em 1500 ms");
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 4s);

    inicio = std::chrono::steady_clock::now();
    cliente.interromper = [inicio] { return std::chrono::steady_clock::now() - inicio > 500ms; };
    auto parado = Falha([&] { cliente.Get(url); });
    EXPECT_EQ(parado.second, ErroHttp::Motivo::Interrompida) << parado.first;
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2500ms);
}

// A receiver that cannot keep the body (a disk full) stops the transfer
// with its reason.
TEST(ClienteHttp, AReceiverThatFailsStopsTheTransfer) {
    ServidorHttp servidor;
    servidor.Servir("/corpo", std::string(100000, 'x'));
    ClienteHttp cliente;
    auto r = Falha([&] { cliente.Baixar(servidor.endereco() + "/corpo", [](std::string_view) { return ENOSPC; }); });
    EXPECT_EQ(r.second, ErroHttp::Motivo::Escrita);
    EXPECT_EQ(r.first, "Não foi possível gravar o arquivo baixado: No space left on device");
}

}  // namespace
