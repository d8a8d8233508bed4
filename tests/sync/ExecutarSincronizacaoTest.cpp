// One synchronisation run in this process (the window thread, no event
// loop), against a copy of the stand-in with the local transmitter.
#include "sync/ExecutarSincronizacao.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/ConexaoBancos.h"
#include "app/TFPrincipal.h"
#include "transmit/LimiteTransmissor.h"
#include "db/Statement.h"
#include "errorreport/TratadorErros.h"
#include "support/ProgramaTeste.h"
#include "startup/SequenciaInicio.h"

namespace {

using testsupport::DialogosGravados;
using testsupport::PastaProgramaTeste;

struct Linha {
    std::string versao;
    std::int64_t registros, anexos;
    friend bool operator==(const Linha&, const Linha&) = default;
};

class ExecutarSincronizacaoTest : public testing::Test {
protected:
    PastaProgramaTeste programa;
    DialogosGravados dialogos;
    app::TFPrincipal p{programa.ambiente(dialogos)};

    void SetUp() override {
        testsupport::InstalarTransmissorLocal(programa.pasta());
        inicio::FormCreate(p, {});
        executar(p.IBDBanco, "DELETE FROM VELTRAX_SINCRONIZACAO");
    }

    void executar(db::Connection& c, const std::string& sql) {
        c.executeImmediate(sql);
        c.commitRetaining();
    }

    std::vector<Linha> linhas() {
        db::Statement q(p.IBDBanco, "SELECT VERSAO, REGISTROS, ANEXOS FROM VELTRAX_SINCRONIZACAO ORDER BY CODIGO");
        q.open();
        std::vector<Linha> r;
        while (q.fetch()) r.push_back({q.field(0u).asText(), q.field(1u).asInt64(), q.field(2u).asInt64()});
        return r;
    }

    std::int64_t pendentes(db::Connection& c, const char* filtro) {
        db::Statement q(c, std::string("SELECT COUNT(*) FROM VELTRAX_FILA WHERE ") + filtro);
        q.open();
        q.fetch();
        return q.field(0u).asInt64();
    }

    size_t entregues() {
        size_t n = 0;
        std::error_code ec;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(programa.pasta() / "Veltrax" / "entregues", ec)) ++n;
        return n;
    }
};

TEST_F(ExecutarSincronizacaoTest, ARunExportsBothQueuesTransmitsAndLeavesItsRows) {
    auto dadosAntes = pendentes(p.IBDBanco, "ENVIADO = 'F'");
    auto anexosAntes = pendentes(p.IBDAnexos, "ENVIADO IN ('F','0','1','2','3','4','5')");
    sincronizacao::ExecutarSincronizacao(p);
    EXPECT_EQ(linhas(), (std::vector<Linha>{{"SINC", -1, -1}, {"2.00", dadosAntes, anexosAntes}}));
    EXPECT_EQ(p.QtdRegistros, dadosAntes);
    EXPECT_EQ(p.QtdAnexos, anexosAntes);
    EXPECT_GT(entregues(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(programa.pasta() / "Veltrax" / "fila"));
    EXPECT_EQ(p.tela.JSBSincronizar.caption, "Sincronizar");
    EXPECT_EQ(p.tela.FPBEnvia.posicao, 0);
    EXPECT_FALSE(p.tela.JvGIFAnimator);
    EXPECT_TRUE(p.SecaoSincronizacao->try_lock());
    p.SecaoSincronizacao->unlock();
    // A second run takes only what is still pending (attachments without an
    // upload, entries whose failure is not a known one).
    auto dadosDepois = pendentes(p.IBDBanco, "ENVIADO = 'F'");
    auto anexosDepois = pendentes(p.IBDAnexos, "ENVIADO IN ('F','0','1','2','3','4','5')");
    EXPECT_LT(dadosDepois, dadosAntes);
    sincronizacao::ExecutarSincronizacao(p);
    EXPECT_EQ(linhas().back(), (Linha{"2.00", dadosDepois, anexosDepois}));
    EXPECT_EQ(linhas().size(), 4u);
}

TEST_F(ExecutarSincronizacaoTest, WithBothSwitchesOffNoQueueIsProcessedButTheTransmitterRuns) {
    p.tela.chaves.CBEnviarDados.marcada = false;
    p.tela.chaves.CBEnviarAnexos.marcada = false;
    testsupport::writeFile(programa.pasta() / "Veltrax" / "fila" / "antigo_1_1.json", "{}\r\n");
    auto antes = pendentes(p.IBDBanco, "ENVIADO = 'F'");
    sincronizacao::ExecutarSincronizacao(p);
    EXPECT_EQ(linhas(), (std::vector<Linha>{{"SINC", -1, -1}, {"2.00", 0, 0}}));
    EXPECT_EQ(pendentes(p.IBDBanco, "ENVIADO = 'F'"), antes);
    EXPECT_EQ(entregues(), 1u);  // the document left by an earlier run
}

// A stop that arrived before the run began (a shutdown signal during
// start-up, a press in the moment the worker starts) belongs to this run.
TEST_F(ExecutarSincronizacaoTest, AStopRequestedBeforeTheRunIsHonoured) {
    testsupport::writeFile(programa.pasta() / "Veltrax" / "fila" / "antigo_1_1.json", "{}\r\n");
    auto antes = pendentes(p.IBDBanco, "ENVIADO = 'F'");
    p.PararSolicitado = true;
    sincronizacao::ExecutarSincronizacao(p);
    EXPECT_TRUE(p.PararSolicitado);
    EXPECT_EQ(linhas(), (std::vector<Linha>{{"SINC", -1, -1}, {"2.00", 0, 0}}));
    EXPECT_EQ(pendentes(p.IBDBanco, "ENVIADO = 'F'"), antes);
    EXPECT_EQ(entregues(), 1u);  // the transmitter still ran
}

TEST_F(ExecutarSincronizacaoTest, AGuardThatRefusesWritesNothing) {
    executar(p.IBDBanco, "INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS) VALUES ('SINC', -1, -1)");
    executar(p.IBDBanco, "UPDATE VELTRAX_FILA SET DATAHORA_ENVIO = CURRENT_TIMESTAMP WHERE CODIGO = (SELECT MIN(CODIGO) FROM VELTRAX_FILA)");
    p.ModoAutomatico = true;  // answers without asking, and does not end the program
    sincronizacao::ExecutarSincronizacao(p);
    EXPECT_EQ(linhas().size(), 1u);
    EXPECT_EQ(entregues(), 0u);
    // Interactive: the operator is asked; Yes lets the run go on.
    p.ModoAutomatico = false;
    dialogos.respostas = {true};
    sincronizacao::ExecutarSincronizacao(p);
    EXPECT_EQ(dialogos.perguntas.size(), 1u);
    EXPECT_EQ(linhas().size(), 3u);
}

// An error escapes a queue (the attachments database is lost): the run
// catches it where it ends, leaves the unhandled-error report and a run-log
// line naming it, shows it, and writes its end row with what it counted.
TEST_F(ExecutarSincronizacaoTest, AnErrorOfAQueueIsReportedAndTheRunsEndIsWritten) {
    relatorioerro::InstalarTratadorErros({programa.pastaComBarra(), "VELTRAX Integrador", "/opt/VELTRAX_Integrador"});
    auto antes = pendentes(p.IBDBanco, "ENVIADO = 'F'");
    p.IBDAnexos.close();
    EXPECT_EQ(sincronizacao::ExecutarSincronizacao(p), sincronizacao::ResultadoSincronizacao::Falhou);
    relatorioerro::RemoverTratadorErros();
    // The data entries handled stay handled, and are counted in the end row.
    const auto depois = pendentes(p.IBDBanco, "ENVIADO = 'F'");
    EXPECT_LT(depois, antes);
    EXPECT_EQ(linhas(), (std::vector<Linha>{{"SINC", -1, -1}, {"2.00", antes - depois, 0}}));
    std::vector<std::filesystem::path> relatorios;
    for (const auto& e : std::filesystem::directory_iterator(programa.pasta() / "logs")) relatorios.push_back(e.path());
    ASSERT_EQ(relatorios.size(), 1u);
    const std::string log = testsupport::readFile(programa.arquivosLog().at(0));
    EXPECT_NE(log.find(sincronizacao::kLogFalhaSincronizacao), std::string::npos) << log;
    EXPECT_NE(log.find("Relatório de erro: " + relatorios[0].string()), std::string::npos) << log;
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].titulo, "Erro");
    EXPECT_EQ(dialogos.mensagens[0].texto.rfind(sincronizacao::kLogFalhaSincronizacao, 0), 0u);
    EXPECT_TRUE(p.SecaoSincronizacao->try_lock());
    p.SecaoSincronizacao->unlock();
    EXPECT_EQ(p.tela.JSBSincronizar.caption, "Sincronizar");
    EXPECT_FALSE(p.tela.JvGIFAnimator);
}

TEST_F(ExecutarSincronizacaoTest, AutomaticModeEndsTheProgramAfterTheRun) {
    p.ModoAutomatico = true;
    p.tela.chaves.CBEnviarDados.marcada = false;  // ignored in automatic mode
    int codigo = -1;
    try {
        sincronizacao::ExecutarSincronizacao(p);
    } catch (const testsupport::ProcessoEncerrado& e) {
        codigo = e.codigo;
    }
    EXPECT_EQ(codigo, 0);
    EXPECT_FALSE(p.IBDBanco.isOpen());
}

// A transmitter that hangs is ended at its time limit (short here): the
// automatic run still finishes, writes its rows and releases the databases;
// its documents wait in the queue folder and one line says why.
TEST_F(ExecutarSincronizacaoTest, AHangingTransmitterIsEndedAndTheRunFinishes) {
    const auto veltrax = programa.pasta() / "Veltrax";
    testsupport::writeFile(veltrax / "sendQueue", "#!/bin/sh\necho x >> ../execucoes.txt\nexec sleep 300\n");
    std::filesystem::permissions(veltrax / "sendQueue", std::filesystem::perms::owner_all);
    transmissao::SubstituirLimiteTransmissor(std::chrono::milliseconds(500));
    p.ModoAutomatico = true;
    const auto inicio = std::chrono::steady_clock::now();
    int codigo = -1;
    try {
        sincronizacao::ExecutarSincronizacao(p);
    } catch (const testsupport::ProcessoEncerrado& e) {
        codigo = e.codigo;
    }
    transmissao::SubstituirLimiteTransmissor(std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(30));
    EXPECT_EQ(codigo, 0);
    EXPECT_FALSE(p.IBDBanco.isOpen());
    EXPECT_FALSE(p.IBDAnexos.isOpen());
    // One transmitter run in all: none is started again in the run.
    EXPECT_EQ(testsupport::readFile(programa.pasta() / "execucoes.txt"), "x\n");
    EXPECT_FALSE(std::filesystem::is_empty(veltrax / "fila"));

    db::Connection dados;
    dados.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
    db::Statement q(dados, "SELECT VERSAO FROM VELTRAX_SINCRONIZACAO ORDER BY CODIGO");
    q.open();
    std::vector<std::string> versoes;
    while (q.fetch()) versoes.push_back(q.field(0u).asText());
    EXPECT_EQ(versoes, (std::vector<std::string>{"SINC", "2.00"}));
    std::string log;
    for (const auto& arquivo : programa.arquivosLog()) log += testsupport::readFile(arquivo);
    EXPECT_NE(log.find("Envio interrompido: o transmissor não terminou em 1 s e foi encerrado."), std::string::npos)
        << log;
}

}  // namespace
