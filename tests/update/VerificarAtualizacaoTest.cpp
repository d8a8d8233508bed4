// The update check of a start, driven in this process against an update
// bucket on loopback; the start of the updater is recorded instead of made.
#include "update/VerificarAtualizacao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "update/ArquivoVersoes.h"
#include "update/AtualizadorEmbutido.h"
#include "update/BaixarPrograma.h"
#include "update/DownloadsTeste.h"
#include "update/VersaoDescartada.h"
#include "platform/ExecutarPrograma.h"
#include "startup/SequenciaInicio.h"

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
    const std::string novoPrograma = testsupport::ProgramaQueResponde("2.01");
    int avisosNaTela = 0;
    int avisosDuranteDownload = -1;

    void SetUp() override {
        fs::create_directories(arquivo("Veltrax"));
        writeFile(arquivo("Veltrax/sendQueue"), testsupport::kTransmissorScript);
        fs::permissions(arquivo("Veltrax/sendQueue"), fs::perms::owner_all);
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
        EXPECT_FALSE(executar([&] { inicio::PrepararPastasTrabalho(*p); }));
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
        EXPECT_FALSE(fs::exists(arquivo("VELTRAX_Atualizador")));
        EXPECT_EQ(readFile(arquivo("Veltrax/sendQueue")), testsupport::kTransmissorScript);
        EXPECT_EQ(std::count_if(fs::directory_iterator(programa.pasta()), fs::directory_iterator(),
                                [](const auto& e) { return e.path().filename().string().rfind(".", 0) == 0; }),
                  0)
            << "a temporary file was left";
    }
    size_t pedidosPrograma(const std::string& caminho = kCaminhoPrograma) const {
        const auto c = bucket.caminhos();
        return static_cast<size_t>(std::count(c.begin(), c.end(), caminho));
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
                                                                 arquivo("VELTRAX_IntegradorV2.01").string(), "4312",
                                                                 "2.01"}));
    EXPECT_TRUE(dialogos.perguntas.empty());
    EXPECT_EQ(avisosDuranteDownload, 0);
    EXPECT_EQ(log(), std::string(kCarimbo) + "Atualização 2.01 baixada; atualizador iniciado\r\n");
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

TEST_F(VerificarAtualizacao, DecliningDownloadsAndWritesNothing) {
    dialogos.respostas = {false};
    auto p = preparado(false);
    EXPECT_FALSE(verificar(*p));
    EXPECT_EQ(bucket.caminhos(), std::vector<std::string>{kCaminhoVersoes});
    EXPECT_EQ(avisosDuranteDownload, -1);
    semAtualizacao();
    EXPECT_EQ(log(), "");
}

// A download that fails on the network's or the server's side leaves the
// running version as it was with one run-log line; the notice goes away,
// and the next start tries again.
TEST_F(VerificarAtualizacao, AFailedDownloadIsLoggedAndTriedAgainAtTheNextStart) {
    bucket.Responder(kCaminhoPrograma, {500, "", false});
    dialogos.respostas = {true, true};
    auto p = preparado(false);
    EXPECT_FALSE(verificar(*p));
    EXPECT_EQ(avisosDuranteDownload, 1);
    EXPECT_EQ(avisosNaTela, 0);
    semAtualizacao();
    EXPECT_EQ(log(), std::string(kCarimbo) + "Atualização 2.01 não baixada: HTTP/1.1 500 Internal Server Error\r\n");
    EXPECT_TRUE(dialogos.mensagens.empty());
    EXPECT_FALSE(fs::exists(arquivo("Veltrax/atualizacao_descartada.txt")));

    bucket.Servir(kCaminhoPrograma, novoPrograma);
    EXPECT_EQ(verificar(*preparado(false)), 0);
    EXPECT_EQ(pedidosPrograma(), 2u);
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
            EXPECT_EQ(log(), std::string(kCarimbo) + "Atualização 2.01 baixada; atualizador iniciado\r\n");
            continue;
        }
        EXPECT_FALSE(fim);
        semAtualizacao();
        EXPECT_EQ(log(), std::string(kCarimbo) + "Atualização 2.01 descartada: o SHA-256 do programa baixado (" +
                             certo + ") não é o publicado (" + errado + ")\r\n");
        fs::remove(arquivo("Veltrax/logs/integrador-4312-1.log"));
        fs::remove(arquivo("Veltrax/atualizacao_descartada.txt"));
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
    EXPECT_EQ(readFile(arquivo("Veltrax/sendQueue")), testsupport::kTransmissorScript);
}

// What a misbehaving bucket may serve as the program: none of it is
// installed, one run-log line says why, and the start goes on. The version
// is not fetched again within 24 hours; a newer offer is fetched at once.
TEST_F(VerificarAtualizacao, AFileThatIsNotTheOfferedProgramIsDiscardedForADay) {
    struct Caso {
        const char* nome;
        std::string corpo;
        std::string motivo;
    };
    const Caso casos[] = {
        {"an HTML page", "<html><body>AccessDenied</body></html>", "não é um programa deste sistema (não é ELF)"},
        {"an empty body", "", "arquivo vazio"},
        {"a script", "#!/bin/sh\necho 2.01\n", "não é um programa deste sistema (não é ELF)"},
        {"a real build of another version", readFile(VELTRAX_INTEGRADOR_EXE) + "\nveltrax 2.01\n",
         "--versao respondeu \"2.00\", não \"2.01\""},
        {"a build that answers another version", testsupport::ProgramaQueResponde("2.02"),
         "--versao respondeu \"2.02\", não \"2.01\""},
        {"a build that answers nothing", testsupport::ProgramaQueResponde(""),
         "--versao respondeu \"\", não \"2.01\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(arquivo("Veltrax/logs"));
        fs::remove(arquivo("Veltrax/atualizacao_descartada.txt"));
        oferecer({{"versao=2.01", "minima=5.0", ""}});
        bucket.Servir(kCaminhoPrograma, c.corpo);
        const size_t antes = pedidosPrograma();

        EXPECT_FALSE(verificar(*preparado(true)));
        semAtualizacao();
        EXPECT_EQ(log(), std::string(kCarimbo) + "Atualização 2.01 descartada: " + c.motivo + "\r\n");
        EXPECT_EQ(pedidosPrograma(), antes + 1);

        // The next start within the day: the versions file only, nothing logged.
        EXPECT_FALSE(verificar(*preparado(true)));
        EXPECT_EQ(pedidosPrograma(), antes + 1);
        const std::string texto = log();
        EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 1) << texto;

        // A newer version is tried at once.
        const std::string caminho202 = "/integrador-atualizacoes/VELTRAX_IntegradorV2.02";
        const size_t antes202 = pedidosPrograma(caminho202);
        oferecer({{"versao=2.02", "minima=5.0", ""}});
        bucket.Responder(caminho202, {404, "", false});
        EXPECT_FALSE(verificar(*preparado(true)));
        EXPECT_EQ(pedidosPrograma(caminho202), antes202 + 1);
    }
}

// The record keeps a version away for 24 hours only.
TEST_F(VerificarAtualizacao, ADiscardedVersionIsTriedAgainAfterADay) {
    fs::create_directories(arquivo("Veltrax"));
    const std::time_t agora = std::time(nullptr);
    atualizacao::GravarVersaoDescartada(arquivo("Veltrax").string() + "/", "2.01", "teste", agora - 23 * 3600);
    EXPECT_FALSE(verificar(*preparado(true)));
    EXPECT_EQ(pedidosPrograma(), 0u);
    atualizacao::GravarVersaoDescartada(arquivo("Veltrax").string() + "/", "2.01", "teste", agora - 25 * 3600);
    EXPECT_EQ(verificar(*preparado(true)), 0);
    EXPECT_EQ(pedidosPrograma(), 1u);
}

// The updater cannot be started (a program folder mounted noexec, say):
// the run-log line says why, the downloaded file and the updater go, the
// transmitter stays and the start goes on with its run.
TEST_F(VerificarAtualizacao, AnUpdaterThatCannotStartLeavesTheInstallationAsItWas) {
    erroIniciar = EACCES;
    auto p = preparado(true);
    EXPECT_FALSE(verificar(*p));
    EXPECT_EQ(iniciados.size(), 1u);
    iniciados.clear();
    semAtualizacao();
    EXPECT_EQ(log(), std::string(kCarimbo) +
                         "Atualização 2.01 descartada: o atualizador não pôde ser iniciado: Permission denied\r\n");
}

// A file over the size limit, or a transfer over the time limit, is given
// up with nothing left behind, and kept away for the day.
TEST_F(VerificarAtualizacao, DownloadsStopAtTheirLimits) {
    const atualizacao::LimitesDownloads normais = atualizacao::Limites();
    struct Caso {
        const char* nome;
        testsupport::ServidorHttp::Resposta resposta;
        std::string motivo;
    };
    const std::string url = bucket.endereco() + kCaminhoPrograma;
    testsupport::ServidorHttp::Resposta grande{200, "", false, 4096, true};
    testsupport::ServidorHttp::Resposta gotejando{200, "", false, 100, false, std::chrono::milliseconds(300)};
    const Caso casos[] = {
        {"over the size limit", grande, "O arquivo de " + url + " passa de 1000 bytes"},
        {"over the time limit", gotejando, "A transferência de " + url + " não terminou em 2 segundos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(arquivo("Veltrax/logs"));
        fs::remove(arquivo("Veltrax/atualizacao_descartada.txt"));
        atualizacao::Limites().maxPrograma = 1000;
        atualizacao::Limites().tempoPrograma = std::chrono::seconds(2);
        bucket.Responder(kCaminhoPrograma, c.resposta);
        const auto inicio = std::chrono::steady_clock::now();
        EXPECT_FALSE(verificar(*preparado(true)));
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
        atualizacao::Limites() = normais;
        semAtualizacao();
        EXPECT_EQ(log(), std::string(kCarimbo) + "Atualização 2.01 descartada: " + c.motivo + "\r\n");
        EXPECT_TRUE(atualizacao::DescartadaRecentemente(arquivo("Veltrax").string() + "/", "2.01"));
    }
}

// A published checksum that is not 64 hexadecimal digits can match nothing:
// the update is discarded without downloading the program.
TEST_F(VerificarAtualizacao, AMalformedPublishedChecksumDiscardsTheUpdate) {
    oferecer({{"versao=2.01", "minima=5.0", "SHA-256 = abc"}});
    EXPECT_FALSE(verificar(*preparado(true)));
    EXPECT_EQ(pedidosPrograma(), 0u);
    semAtualizacao();
    EXPECT_EQ(log(), std::string(kCarimbo) +
                         "Atualização 2.01 descartada: o SHA-256 publicado (abc) não tem 64 dígitos hexadecimais\r\n");
}

TEST(AtualizadorEmExecucao, OnlyAProcessRunningThatVeryFileCounts) {
    const std::string atualizador = "/srv/talu/VELTRAX_Atualizador";
    struct Caso {
        const char* descricao;
        std::vector<platform::ProcessoEmExecucao> processos;
        bool emExecucao;
    } casos[] = {
        {"no process", {}, false},
        {"the updater among others", {{10, "/usr/bin/bash"}, {11, atualizador}}, true},
        {"another installation's updater", {{12, "/srv/outra/VELTRAX_Atualizador"}}, false},
        {"the integrator itself", {{13, "/srv/talu/VELTRAX_Integrador"}}, false},
        {"an updater whose file was replaced", {{14, atualizador + " (deleted)"}}, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(atualizacao::AtualizadorEmExecucao(atualizador, c.processos), c.emExecucao) << c.descricao;
}


}  // namespace
