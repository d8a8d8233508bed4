// The update check of a start, driven in this process against an update
// bucket on loopback; the start of the updater is recorded instead of made.
#include "update/VerificarAtualizacao.h"

#include <gtest/gtest.h>

#include "update/ArquivoVersoes.h"
#include "update/AtualizadorEmbutido.h"
#include "update/DownloadsTeste.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ArquivoVersoes;
using testsupport::kCaminhoVersoes;
using testsupport::readFile;
using testsupport::writeFile;

constexpr const char* kCaminhoPrograma = "/integrador-atualizacoes/VELTRAX_IntegradorV2.01";

class AvisoGravado : public app::AvisoAtualizando {
public:
    explicit AvisoGravado(int& mostrados) : mostrados_(mostrados) { ++mostrados_; }
    ~AvisoGravado() override { --mostrados_; }

private:
    int& mostrados_;
};

class VerificarAtualizacao : public testsupport::DownloadsTeste {
protected:
    const std::string novoPrograma = std::string("\x7f" "ELF\0 versao 2.01", 17);
    int avisosNaTela = 0;
    int avisosDuranteDownload = -1;

    void SetUp() override {
        fs::create_directories(arquivo("Veltrax"));
        writeFile(arquivo("Veltrax/sendQueue"), "transmissor");
        bucket.Servir(kCaminhoPrograma, novoPrograma);
        bucket.AoReceber([this](const testsupport::ServidorHttp::Pedido& pedido) {
            if (pedido.caminho == kCaminhoPrograma) avisosDuranteDownload = avisosNaTela;
        });
        oferecer({{"versao=2.01", "minima=5.0", ""}});
    }
    void oferecer(const std::vector<std::array<std::string, 3>>& grupos) {
        bucket.Servir(kCaminhoVersoes, ArquivoVersoes(grupos));
    }
    std::unique_ptr<app::TFPrincipal> preparado(bool automatico) {
        auto p = principal(automatico);
        EXPECT_FALSE(executar([&] { p->CriarPastasTrabalho(); }));
        p->GVersao = "5.0";
        p->criarAvisoAtualizando = [this] { return std::make_unique<AvisoGravado>(avisosNaTela); };
        return p;
    }
    std::optional<int> verificar(app::TFPrincipal& p) {
        return executar([&] { atualizacao::VerificarAtualizacao(p); });
    }
    // The program folder holds nothing of an update.
    void semAtualizacao() {
        EXPECT_FALSE(fs::exists(arquivo("VELTRAX_IntegradorV2.01")));
        EXPECT_EQ(readFile(arquivo("Veltrax/sendQueue")), "transmissor");
        EXPECT_TRUE(iniciados.empty());
    }
};

TEST_F(VerificarAtualizacao, NoNewerVersionDoesNothing) {
    oferecer({{"versao=2.00", "minima=1.0", ""}, {"versao=10.00", "minima=1.0", ""}});
    auto p = preparado(true);
    EXPECT_FALSE(verificar(*p));
    EXPECT_EQ(bucket.caminhos(), std::vector<std::string>{kCaminhoVersoes});
    EXPECT_FALSE(fs::exists(arquivo("VELTRAX_Atualizador")));
    semAtualizacao();
    EXPECT_EQ(log(), "");
}

TEST_F(VerificarAtualizacao, WithoutAConnectionNothingIsAsked) {
    conectado = false;
    auto p = preparado(true);
    EXPECT_FALSE(verificar(*p));
    EXPECT_TRUE(bucket.pedidos().empty());
    EXPECT_EQ(log(), "");
}

TEST_F(VerificarAtualizacao, AVersionsFileThatCannotBeFetchedIsLoggedAndTheStartGoesOn) {
    bucket.Responder(kCaminhoVersoes, {404, "", false});
    auto p = preparado(true);
    EXPECT_FALSE(verificar(*p));
    EXPECT_EQ(log(), std::string(kCarimbo) +
                         "Problema ao verificar atualização do integrador. Erro: HTTP/1.1 404 Not Found\r\n");
    semAtualizacao();
}

// Automatic mode installs without a question or a notice: the updater
// carried inside the program and the new version are written beside it, the
// transmitter goes, and the updater is started with the program file, the
// new file and this process's identifier before the program ends.
TEST_F(VerificarAtualizacao, AutomaticModeHandsOverToTheUpdaterAndEnds) {
    auto p = preparado(true);
    EXPECT_EQ(verificar(*p), 0);

    EXPECT_EQ(bucket.caminhos(), (std::vector<std::string>{kCaminhoVersoes, kCaminhoPrograma}));
    EXPECT_EQ(readFile(arquivo("VELTRAX_Atualizador")), readFile(VELTRAX_ATUALIZADOR_EXE));
    EXPECT_EQ(atualizacao::BytesAtualizador(), readFile(VELTRAX_ATUALIZADOR_EXE));
    EXPECT_EQ(testsupport::Modo(arquivo("VELTRAX_Atualizador")), 0755u);
    EXPECT_EQ(readFile(arquivo("VELTRAX_IntegradorV2.01")), novoPrograma);
    EXPECT_EQ(testsupport::Modo(arquivo("VELTRAX_IntegradorV2.01")), 0755u);
    EXPECT_FALSE(fs::exists(arquivo("Veltrax/sendQueue")));
    ASSERT_EQ(iniciados.size(), 1u);
    EXPECT_EQ(iniciados[0].programa, arquivo("VELTRAX_Atualizador").string());
    EXPECT_EQ(iniciados[0].argumentos, (std::vector<std::string>{arquivo("VELTRAX_Integrador").string(),
                                                                 arquivo("VELTRAX_IntegradorV2.01").string(), "4312"}));
    EXPECT_TRUE(dialogos.perguntas.empty());
    EXPECT_EQ(avisosDuranteDownload, 0);
    EXPECT_EQ(log(), "");
}

TEST_F(VerificarAtualizacao, TheOperatorIsAskedAndSeesTheNoticeDuringTheDownload) {
    dialogos.respostas = {true};
    auto p = preparado(false);
    EXPECT_EQ(verificar(*p), 0);
    ASSERT_EQ(dialogos.perguntas.size(), 1u);
    EXPECT_EQ(dialogos.perguntas[0].titulo, "Confirmação");
    EXPECT_EQ(dialogos.perguntas[0].texto,
              "Está disponível uma nova versão do integrador do VELTRAX.\r\nDeseja atualizar agora?");
    EXPECT_EQ(dialogos.perguntas[0].icone, app::Icone::Pergunta);
    EXPECT_EQ(avisosDuranteDownload, 1);
    EXPECT_EQ(iniciados.size(), 1u);
}

TEST_F(VerificarAtualizacao, DecliningLeavesTheUpdaterUntilTheNextStart) {
    dialogos.respostas = {false};
    auto p = preparado(false);
    EXPECT_FALSE(verificar(*p));
    EXPECT_EQ(bucket.caminhos(), std::vector<std::string>{kCaminhoVersoes});
    EXPECT_TRUE(fs::exists(arquivo("VELTRAX_Atualizador")));
    EXPECT_EQ(avisosDuranteDownload, -1);
    semAtualizacao();

    auto seguinte = principal(false);
    EXPECT_FALSE(executar([&] { seguinte->CriarPastasTrabalho(); }));
    EXPECT_FALSE(fs::exists(arquivo("VELTRAX_Atualizador")));
}

// A download that fails leaves the running version as it was and says
// nothing; the notice goes away.
TEST_F(VerificarAtualizacao, AFailedDownloadContinuesSilently) {
    bucket.Responder(kCaminhoPrograma, {500, "", false});
    dialogos.respostas = {true};
    auto p = preparado(false);
    EXPECT_FALSE(verificar(*p));
    EXPECT_EQ(avisosDuranteDownload, 1);
    EXPECT_EQ(avisosNaTela, 0);
    semAtualizacao();
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(dialogos.mensagens.empty());
}

// A published checksum must match the downloaded program; a mismatch is
// logged once and nothing is replaced.
TEST_F(VerificarAtualizacao, APublishedChecksumIsHonoured) {
    const std::string certo = atualizacao::Sha256Hex(novoPrograma);
    const std::string errado(64, 'a');
    for (const std::string& publicado : {errado, certo}) {
        SCOPED_TRACE(publicado);
        iniciados.clear();
        oferecer({{"versao=2.01", "minima=5.0", "sha256=" + publicado}});
        auto p = preparado(true);
        const auto fim = verificar(*p);
        if (publicado == certo) {
            EXPECT_EQ(fim, 0);
            EXPECT_EQ(iniciados.size(), 1u);
            EXPECT_EQ(readFile(arquivo("VELTRAX_IntegradorV2.01")), novoPrograma);
            EXPECT_EQ(log(), "");
            continue;
        }
        EXPECT_FALSE(fim);
        semAtualizacao();
        EXPECT_EQ(log(), std::string(kCarimbo) + "Atualização 2.01 descartada: o SHA-256 do programa baixado (" +
                             certo + ") não é o publicado (" + errado + ")\r\n");
        fs::remove(arquivo("Veltrax/logs/integrador-4312-1.log"));
    }
}

// A version text that is not a plain file name cannot become a file
// outside the program folder.
TEST_F(VerificarAtualizacao, AVersionThatIsNotAFileNameInstallsNothing) {
    oferecer({{"versao=2.01/x", "minima=5.0", ""}});
    bucket.Servir("/integrador-atualizacoes/VELTRAX_IntegradorV2.01/x", novoPrograma);
    auto p = preparado(true);
    EXPECT_FALSE(verificar(*p));
    EXPECT_TRUE(iniciados.empty());
    EXPECT_EQ(readFile(arquivo("Veltrax/sendQueue")), "transmissor");
}

}  // namespace
