// The self-update end to end, as real processes: the integrator downloads a
// newer version, writes the updater it carries and starts it, and ends; the
// updater puts the new version in place; the next start runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "support/ProgramaTeste.h"
#include "support/ServidorHttp.h"
#include "support/VariavelAmbiente.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ArquivoVersoes;
using testsupport::IntegradorIniciado;
using testsupport::kCaminhoSendQueue;
using testsupport::kCaminhoVersoes;
using testsupport::readFile;
using testsupport::Tela;

constexpr const char* kCaminhoPrograma = "/integrador-atualizacoes/VELTRAX_IntegradorV2.01";

// The names of the program folder's regular files.
std::set<std::string> Arquivos(const fs::path& pasta) {
    std::set<std::string> r;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.is_regular_file()) r.insert(e.path().filename().string());
    return r;
}

template <typename F>
bool Esperar(F condicao, std::chrono::seconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > fim) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

size_t Pedidos(const testsupport::ServidorHttp& bucket, const std::string& caminho) {
    size_t n = 0;
    for (const auto& c : bucket.caminhos()) n += c == caminho;
    return n;
}

TEST(AutoAtualizacao, AnAutomaticStartHandsOverToTheUpdaterAndTheNextStartRunsTheNewVersion) {
    testsupport::PastaProgramaTeste programa;
    const fs::path pasta = programa.pasta();
    testsupport::ServidorHttp bucket;
    // A real integrator, told apart from the running one by its last bytes.
    const std::string novo = readFile(VELTRAX_INTEGRADOR_EXE) + "\nveltrax 2.01\n";
    bucket.Servir(kCaminhoSendQueue, testsupport::BytesTransmissorLocal());
    bucket.Servir(kCaminhoVersoes, ArquivoVersoes({{"versao=2.02", "minima=9.00", ""}, {"versao=2.01", "minima=5.10.02", ""}}));
    bucket.Servir(kCaminhoPrograma, novo);

    IntegradorIniciado primeiro(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(primeiro.terminar(120000), 0) << primeiro.saida();
    EXPECT_EQ(bucket.caminhos(), (std::vector<std::string>{kCaminhoSendQueue, kCaminhoVersoes, kCaminhoPrograma}));

    // The updater ends the swap on its own once the integrator has gone.
    ASSERT_TRUE(Esperar([&] { return !fs::exists(pasta / "VELTRAX_IntegradorV2.01") && !fs::exists(pasta / "VELTRAX_Integrador.old"); }, 60s))
        << "files: " << testing::PrintToString(Arquivos(pasta));
    EXPECT_EQ(readFile(pasta / "VELTRAX_Integrador"), novo);
    EXPECT_EQ(Arquivos(pasta), (std::set<std::string>{"VELTRAX_Integrador", "VELTRAX_Atualizador"}));
    EXPECT_FALSE(fs::exists(pasta / "Veltrax" / "sendQueue"));
    EXPECT_FALSE(fs::exists(pasta / "Veltrax" / "logs" / "VELTRAX_Atualizador.log"));
    for (const auto& arquivo : programa.arquivosLog()) EXPECT_EQ(readFile(arquivo), "") << arquivo;

    // The next start: nothing newer on offer; it removes the updater, fetches
    // the transmitter again and runs its synchronisation.
    bucket.Servir(kCaminhoVersoes, ArquivoVersoes({{"versao=2.00", "minima=5.10.02", ""}}));
    IntegradorIniciado segundo(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(segundo.terminar(120000), 0) << segundo.saida();
    EXPECT_EQ(Arquivos(pasta), std::set<std::string>{"VELTRAX_Integrador"});
    EXPECT_EQ(readFile(pasta / "VELTRAX_Integrador"), novo);
    EXPECT_EQ(Pedidos(bucket, kCaminhoSendQueue), 2u);
    EXPECT_EQ(readFile(pasta / "Veltrax" / "sendQueue"), testsupport::BytesTransmissorLocal());
    EXPECT_EQ(Pedidos(bucket, kCaminhoPrograma), 1u);
}

}  // namespace

namespace {

// Without its transmitter the integrator cannot deliver anything: a failed
// download ends the automatic start with exit code 0 and the reason in the
// run log, before any run.
TEST(AutoAtualizacao, AnAutomaticStartWhoseTransmitterCannotBeDownloadedEndsWithItsReason) {
    testsupport::PastaProgramaTeste programa;
    testsupport::ServidorHttp bucket;
    bucket.Responder(kCaminhoSendQueue, {404, "", false});
    IntegradorIniciado integrador(programa.pasta(), {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(integrador.terminar(120000), 0) << integrador.saida();
    EXPECT_EQ(bucket.caminhos(), std::vector<std::string>{kCaminhoSendQueue});
    const auto logs = programa.arquivosLog();
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = readFile(logs[0]);
    EXPECT_NE(log.find(" - Problema ao baixar sendQueue.exe. Erro: HTTP/1.1 404 Not Found\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "one entry only: " << log;
    EXPECT_FALSE(fs::exists(programa.pasta() / "Veltrax" / "sendQueue"));
}

}  // namespace

namespace {

// Without a display nobody can answer the proxy prompts: each keeps its
// pre-filled value at once, the environment's proxy, so the downloads go
// through it and nothing waits on standard input.
TEST(AutoAtualizacao, AProxyInTheEnvironmentWithoutADisplayIsTakenAsItIsAndWaitsForNobody) {
    testsupport::PastaProgramaTeste programa;
    testsupport::ServidorHttp bucket, proxy;
    proxy.Servir(bucket.endereco() + kCaminhoSendQueue, testsupport::BytesTransmissorLocal());
    proxy.Servir(bucket.endereco() + kCaminhoVersoes, ArquivoVersoes({{"versao=2.00", "minima=1", ""}}));
    testsupport::VariavelAmbiente variavel("http_proxy", proxy.endereco());
    IntegradorIniciado integrador(programa.pasta(), {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(integrador.terminar(120000), 0) << integrador.saida();
    EXPECT_TRUE(bucket.pedidos().empty());
    EXPECT_EQ(proxy.caminhos(), (std::vector<std::string>{bucket.endereco() + kCaminhoSendQueue,
                                                           bucket.endereco() + kCaminhoVersoes}));
    EXPECT_TRUE(fs::exists(programa.pasta() / "Veltrax" / "sendQueue"));
    EXPECT_NE(integrador.erro().find("Sua rede utiliza proxy?"), std::string::npos) << integrador.erro();
    EXPECT_NE(integrador.erro().find("(resposta: 127.0.0.1)"), std::string::npos) << integrador.erro();
}

}  // namespace
