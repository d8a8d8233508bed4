// The interactive cycle with a real event loop: the button, the worker, the
// stop request, the two timers (short intervals), questions from the worker.
#include "sync/CicloSincronizacao.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/ConexaoBancos.h"
#include "app/DadosCorretora.h"
#include "db/Statement.h"
#include "errorreport/TratadorErros.h"
#include "support/EventosQt.h"
#include "support/FilaTeste.h"
#include "support/ProgramaTeste.h"
#include "sync/ExecutarSincronizacao.h"
#include "startup/SequenciaInicio.h"

namespace {

using sincronizacao::CicloSincronizacao;
using sincronizacao::Intervalos;

using testsupport::EsperarComEventos;

QCoreApplication* aplicacao() { return testsupport::AplicacaoCore(); }

// Records on which thread each question was asked.
struct DialogosComThread : testsupport::DialogosGravados {
    bool Perguntar(const std::string& t, const std::string& x, app::Icone i, bool n) override {
        threads.push_back(QThread::currentThread());
        return DialogosGravados::Perguntar(t, x, i, n);
    }
    std::vector<QThread*> threads;
};

class CicloTest : public testing::Test {
protected:
    void SetUp() override {
        aplicacao();
        testsupport::InstalarTransmissorLocal(programa.pasta());
        inicio::FormCreate(p, {});
        executar("DELETE FROM VELTRAX_SINCRONIZACAO");
    }

    void criar(Intervalos i) { ciclo = std::make_unique<CicloSincronizacao>(p, i); }

    // Processes events until `condicao` holds or `limiteMs` passes.
    bool esperar(const std::function<bool()>& condicao, int limiteMs = 60000) {
        return EsperarComEventos(condicao, limiteMs);
    }

    void executar(const std::string& sql) {
        p.IBDBanco.executeImmediate(sql);
        p.IBDBanco.commitRetaining();
    }

    // Read through a connection of the test's own: the program's connections
    // belong to the worker while it runs.
    std::vector<std::string> versoes() {
        db::Connection c;
        c.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
        db::Statement q(c, "SELECT VERSAO FROM VELTRAX_SINCRONIZACAO ORDER BY CODIGO");
        q.open();
        std::vector<std::string> r;
        while (q.fetch()) r.push_back(q.field(0u).asText());
        return r;
    }

    testsupport::PastaProgramaTeste programa;
    DialogosComThread dialogos;
    app::TFPrincipal p{programa.ambiente(dialogos)};
    std::unique_ptr<CicloSincronizacao> ciclo;  // destroyed before p
};

TEST_F(CicloTest, NothingRunsBeforeTheFirstPress) {
    criar({50, 50});
    esperar([] { return false; }, 400);
    EXPECT_FALSE(ciclo->TSincronizar.isActive());
    EXPECT_FALSE(ciclo->TrabalhadorVivo());
    EXPECT_TRUE(versoes().empty());
}

TEST_F(CicloTest, APressRunsOnTheWorkerThenShowsTheEndAndLaterWaits) {
    criar({60000, 100});
    ciclo->JSBSincronizarClick();
    EXPECT_FALSE(p.EnvioFinalizado);
    EXPECT_TRUE(ciclo->TSincronizar.isActive());  // re-armed by the press
    ASSERT_TRUE(esperar([&] { return p.EnvioFinalizado; }));
    EXPECT_EQ(p.tela.LStatus, "Processo concluído.");
    EXPECT_EQ(versoes(), (std::vector<std::string>{"SINC", "2.00"}));
    EXPECT_EQ(p.tela.JSBSincronizar.caption, "Sincronizar");
    EXPECT_TRUE(ciclo->TSincronizar.isActive());  // on again after the run
    EXPECT_TRUE(esperar([&] { return p.tela.LStatus == "Aguardando..."; }, 5000));
    EXPECT_FALSE(ciclo->TAguardando.isActive());  // one shot
}

TEST_F(CicloTest, ASecondPressWhileTheWorkerLivesStartsNoSecondRun) {
    criar({60000, 60000});
    ciclo->JSBSincronizarClick();
    ciclo->JSBSincronizarClick();  // caption still "Sincronizar": ignored
    ASSERT_TRUE(esperar([&] { return p.EnvioFinalizado && !ciclo->TrabalhadorVivo(); }));
    EXPECT_EQ(versoes(), (std::vector<std::string>{"SINC", "2.00"}));
}

TEST_F(CicloTest, ThePeriodicTimerPressesAgainAfterARun) {
    criar({300, 60000});
    ciclo->JSBSincronizarClick();
    EXPECT_TRUE(esperar([&] { return versoes().size() >= 4; }));
    auto v = versoes();
    EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 4),
              (std::vector<std::string>{"SINC", "2.00", "SINC", "2.00"}));
}

TEST_F(CicloTest, AStopPressDisablesTheButtonUntilTheFinish) {
    // A long data queue, so that the stop arrives while it is processed.
    testsupport::FilaTeste::EnfileirarExclusoes(p.IBDBanco, 3000);
    criar({60000, 60000});
    ciclo->JSBSincronizarClick();
    ASSERT_TRUE(esperar([&] { return p.tela.LStatus.rfind("Gerando arquivo 5", 0) == 0 || p.EnvioFinalizado; }));
    ASSERT_EQ(p.tela.JSBSincronizar.caption, "Parar");
    ciclo->JSBSincronizarClick();  // the stop request
    EXPECT_FALSE(p.tela.JSBSincronizar.habilitado);
    EXPECT_TRUE(p.PararSolicitado);
    ASSERT_TRUE(esperar([&] { return p.EnvioFinalizado; }));
    EXPECT_EQ(p.tela.LStatus, "Processo interrompido.");
    EXPECT_TRUE(p.tela.JSBSincronizar.habilitado);
    EXPECT_EQ(p.tela.JSBSincronizar.caption, "Sincronizar");
    db::Statement q(p.IBDBanco, "SELECT REGISTROS, ANEXOS FROM VELTRAX_SINCRONIZACAO WHERE VERSAO = '2.00'");
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_LT(q.field(0u).asInt64(), 3000);  // read after the finish: the worker is done
    EXPECT_EQ(q.field(1u).asInt64(), 0);  // the attachments queue was skipped
}

TEST_F(CicloTest, AQuestionFromTheWorkerIsAnsweredOnTheWindowThread) {
    executar("INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS) VALUES ('SINC', -1, -1)");
    executar("UPDATE VELTRAX_FILA SET DATAHORA_ENVIO = CURRENT_TIMESTAMP WHERE CODIGO = (SELECT MIN(CODIGO) FROM VELTRAX_FILA)");
    dialogos.respostas = {true};
    criar({60000, 60000});
    ciclo->JSBSincronizarClick();
    ASSERT_TRUE(esperar([&] { return p.EnvioFinalizado; }));
    ASSERT_EQ(dialogos.threads.size(), 1u);
    EXPECT_EQ(dialogos.threads[0], QCoreApplication::instance()->thread());
    EXPECT_EQ(versoes(), (std::vector<std::string>{"SINC", "SINC", "2.00"}));
}

// An initial load interrupted after its "CARGA" row (the program ended
// during its run): the next worker run sends what is left and its finish
// records the completion.
TEST_F(CicloTest, AWorkerRunThatSendsTheRestOfAnInitialLoadRecordsItsCompletion) {
    executar("UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = 'F'");
    executar("UPDATE VELTRAX_FILA SET ENVIADO = 'T'");
    executar("INSERT INTO VELTRAX_FILA (TABELA, CHAVE, ENVIADO, OPERACAO) VALUES ('FILIAIS', '1', 'F', 'I')");
    executar("INSERT INTO VELTRAX_FILA (TABELA, CHAVE, ENVIADO, OPERACAO) VALUES ('FILIAIS', '2', 'F', 'I')");
    executar("INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS) "
             "SELECT 'CARGA', MAX(CODIGO), 0 FROM VELTRAX_FILA");
    app::CarregarDadosCorretora(p);
    ASSERT_EQ(p.tela.LCargaInicial, "Pendente");
    criar({60000, 60000});
    ciclo->JSBSincronizarClick();
    ASSERT_TRUE(esperar([&] { return p.EnvioFinalizado && !ciclo->TrabalhadorVivo(); }));
    EXPECT_EQ(p.tela.LCargaInicial, "OK");
    EXPECT_EQ(versoes(), (std::vector<std::string>{"CARGA", "SINC", "2.00", "CARGA_FIM"}));
}

TEST_F(CicloTest, NoWorkerRunStartsWhileAnInitialLoadIsUnderWay) {
    criar({60000, 60000});
    p.CargaInicialEmAndamento = true;
    ciclo->JSBSincronizarClick();
    EXPECT_FALSE(ciclo->TrabalhadorVivo());
    EXPECT_TRUE(p.EnvioFinalizado);
    p.CargaInicialEmAndamento = false;
    ciclo->JSBSincronizarClick();
    EXPECT_TRUE(ciclo->TrabalhadorVivo());
    ASSERT_TRUE(esperar([&] { return p.EnvioFinalizado && !ciclo->TrabalhadorVivo(); }));
}

// The worker's run throws (the attachments database is lost under it): the
// report is written, the run's end row too, the operator sees the error,
// the finish follows and the status line says an error ended the run
// (never "Processo concluído.").
TEST_F(CicloTest, AnErrorOfTheRunIsReportedShownAndTheFinishFollows) {
    relatorioerro::InstalarTratadorErros({programa.pastaComBarra(), "VELTRAX Integrador", "/opt/VELTRAX_Integrador"});
    p.IBDAnexos.close();
    criar({60000, 60000});
    ciclo->JSBSincronizarClick();
    ASSERT_TRUE(esperar([&] { return p.EnvioFinalizado && !ciclo->TrabalhadorVivo(); }));
    relatorioerro::RemoverTratadorErros();
    EXPECT_EQ(versoes(), (std::vector<std::string>{"SINC", "2.00"}));
    std::vector<std::filesystem::path> relatorios;
    for (const auto& e : std::filesystem::directory_iterator(programa.pasta() / "logs")) relatorios.push_back(e.path());
    ASSERT_EQ(relatorios.size(), 1u);
    const auto logs = programa.arquivosLog();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(testsupport::readFile(logs[0]).find(sincronizacao::kLogFalhaSincronizacao), std::string::npos);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].titulo, "Erro");
    EXPECT_EQ(p.tela.LStatus, sincronizacao::kStatusFalha);
    EXPECT_TRUE(p.tela.JSBSincronizar.habilitado);
    EXPECT_EQ(p.tela.JSBSincronizar.caption, "Sincronizar");
}

// Start-up stopped half-way (the bookkeeping table is missing, so the
// automatic start's overlap check fails before the run lock exists): a run
// asked for afterwards writes one line and touches nothing.
TEST(CicloSemInicializacao, ARunAskedForAfterAStartUpErrorWritesOneLineAndDoesNothing) {
    aplicacao();
    testsupport::PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    {
        db::Connection c;
        c.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
        c.executeImmediate("DROP TABLE VELTRAX_SINCRONIZACAO");
        c.commit();
    }
    DialogosComThread dialogos;
    app::TFPrincipal p{programa.ambiente(dialogos)};
    EXPECT_ANY_THROW(inicio::FormCreate(p, {"TALU"}));
    ASSERT_FALSE(p.SecaoSincronizacao);
    {
        CicloSincronizacao ciclo(p, {60000, 60000});
        ciclo.JSBSincronizarClick();
        ASSERT_TRUE(EsperarComEventos([&] { return !ciclo.TrabalhadorVivo(); }));
    }
    const auto logs = programa.arquivosLog();
    ASSERT_EQ(logs.size(), 1u);
    const std::string texto = testsupport::readFile(logs.front());
    EXPECT_NE(texto.find(sincronizacao::kLogSemInicializacao), std::string::npos) << texto;
    EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 1) << texto;
    EXPECT_TRUE(dialogos.mensagens.empty());
}

}  // namespace
