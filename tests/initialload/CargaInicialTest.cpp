// The initial load in this process (the window thread, with an event loop
// object but no window), against a copy of the stand-in with the local
// transmitter, wrapped to record what each of its runs found in the queue
// folder. The process end is the substitute's exception.
#include "initialload/CargaInicial.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "app/ConexaoBancos.h"
#include "app/TFPrincipal.h"
#include "db/Statement.h"
#include "support/BancosTeste.h"
#include "support/EventosQt.h"
#include "support/FilaTeste.h"
#include "support/ProgramaTeste.h"
#include "initialload/InstalacaoCarga.h"
#include "initialload/VerificarCargaInicial.h"
#include "sync/CicloSincronizacao.h"
#include "sync/ExecutarSincronizacao.h"
#include "startup/SequenciaInicio.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DialogosGravados;
using testsupport::PastaProgramaTeste;
using testsupport::ProcessoEncerrado;
using testsupport::readFile;
using testsupport::writeFile;

QCoreApplication* aplicacao() { return testsupport::AplicacaoCore(); }

struct Linha {
    std::string versao;
    std::int64_t registros, anexos;
    friend bool operator==(const Linha&, const Linha&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Linha& l) {
        return o << l.versao << "/" << l.registros << "/" << l.anexos;
    }
};

std::int64_t Contar(db::Connection& c, const std::string& sql) {
    db::Statement q(c, sql);
    q.open();
    q.fetch();
    return q.field(0u).asInt64();
}

// The local transmitter behind a wrapper that writes the names it finds in
// the queue folder, one run per line, into Veltrax/remessas.txt.
void InstalarTransmissorGravado(const fs::path& pasta) {
    testsupport::InstalarTransmissorLocal(pasta);
    const fs::path veltrax = pasta / "Veltrax";
    fs::rename(veltrax / "sendQueue", veltrax / "sendQueue-local");
    writeFile(veltrax / "sendQueue",
              "#!/usr/bin/env bash\n"
              "echo $(ls fila) >> remessas.txt\n"
              "exec ./sendQueue-local \"$@\"\n");
    fs::permissions(veltrax / "sendQueue", fs::perms::owner_all);
}

class CargaInicialTest : public testing::Test {
protected:
    void SetUp() override {
        aplicacao();
        ::setenv(cargainicial::kVariavelEspera, "0", 1);
        InstalarTransmissorGravado(programa.pasta());
        testsupport::PrepararInstalacaoCarga(programa);
        inicio::FormCreate(p, {});
        p.aoMudarTela = [this] {
            if (status.empty() || status.back() != p.tela.LStatus) status.push_back(p.tela.LStatus);
            if (p.tela.FPBEnvia.maximo != maximo) maximo = p.tela.FPBEnvia.maximo;
            if (posicoes.empty() || posicoes.back() != p.tela.FPBEnvia.posicao) posicoes.push_back(p.tela.FPBEnvia.posicao);
        };
        dadosAntes = maiorCodigo(p.IBDBanco);
        anexosAntes = maiorCodigo(p.IBDAnexos);
        pendentesDadosAntes = Contar(p.IBDBanco, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'F'");
        pendentesAnexosAntes = Contar(p.IBDAnexos, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO <> 'T'");
    }
    void TearDown() override { ::unsetenv(cargainicial::kVariavelEspera); }

    // Presses the initial-load button with the operator's answer; the exit
    // code when the program ended.
    std::optional<int> pressionar(bool resposta = true) {
        dialogos.respostas = {resposta};
        try {
            cargainicial::btnEnviarTudoClick(p);
        } catch (const ProcessoEncerrado& e) {
            return e.codigo;
        }
        return std::nullopt;
    }

    // Reads through connections of the test's own: the program's are closed
    // once it has ended.
    struct Leitura {
        db::Connection dados, anexos;
    };
    std::unique_ptr<Leitura> ler() {
        auto l = std::make_unique<Leitura>();
        l->dados.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
        l->anexos.open(programa.bancos().nomeAnexos, app::ParametrosConexaoHost());
        return l;
    }
    static std::int64_t maiorCodigo(db::Connection& c) {
        return Contar(c, "SELECT COALESCE(MAX(CODIGO), 0) FROM VELTRAX_FILA");
    }
    std::vector<Linha> linhas(db::Connection& c) {
        db::Statement q(c, "SELECT VERSAO, REGISTROS, ANEXOS FROM VELTRAX_SINCRONIZACAO ORDER BY CODIGO");
        q.open();
        std::vector<Linha> r;
        while (q.fetch()) r.push_back({q.field(0u).asText(), q.field(1u).asInt64(), q.field(2u).asInt64()});
        return r;
    }
    // What each transmitter run found, in order.
    std::vector<std::string> remessas() {
        std::vector<std::string> r;
        std::istringstream texto(readFile(programa.pasta() / "Veltrax" / "remessas.txt"));
        for (std::string linha; std::getline(texto, linha);) r.push_back(linha);
        return r;
    }
    std::set<std::string> entregues() {
        std::set<std::string> r;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(programa.pasta() / "Veltrax" / "entregues", ec))
            r.insert(e.path().filename().string());
        return r;
    }
    std::string log() {
        std::string texto;
        for (const auto& arquivo : programa.arquivosLog()) texto += readFile(arquivo);
        return texto;
    }
    fs::path fila() const { return programa.pasta() / "Veltrax" / "fila"; }

    PastaProgramaTeste programa;
    DialogosGravados dialogos;
    app::TFPrincipal p{programa.ambiente(dialogos)};
    std::vector<std::string> status;
    std::vector<int> posicoes;
    int maximo = -1;
    std::int64_t dadosAntes = 0, anexosAntes = 0, pendentesDadosAntes = 0, pendentesAnexosAntes = 0;
};

const std::vector<std::string> kDocumentosIniciais = {
    "CORRETORA_1.json", "USUARIO_LUMETRA_0.json", "USUARIO_LUMETRA_1.json", "USUARIO_LUMETRA_2.json",
    "USUARIO_LUMETRA_5.json"};

TEST_F(CargaInicialTest, TheWholeLoadSendsEverythingRecordsItsCompletionAndEndsTheProgram) {
    writeFile(fila() / "ANTIGO_1_1.json", "{}\r\n");
    p.tela.chaves.CBSalvarJson.marcada = true;

    EXPECT_EQ(pressionar(), 0);

    ASSERT_EQ(dialogos.perguntas.size(), 1u);
    EXPECT_EQ(dialogos.perguntas[0].titulo, "Confirmação");
    EXPECT_EQ(dialogos.perguntas[0].texto, cargainicial::kPerguntaConfirmacao);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].titulo, "Informação");
    EXPECT_EQ(dialogos.mensagens[0].texto, cargainicial::kMensagemSucesso);
    EXPECT_EQ(dialogos.mensagens[0].icone, app::Icone::Informacao);
    EXPECT_EQ(p.tela.LCargaInicial, "OK");
    EXPECT_TRUE(log().empty()) << log();

    // The waiting document was delivered first, alone; then the broker and
    // user documents, each alone, then the run's documents.
    EXPECT_TRUE(fs::is_empty(fila()));
    const auto r = remessas();
    ASSERT_GT(r.size(), kDocumentosIniciais.size() + 1);
    EXPECT_EQ(r[0], "ANTIGO_1_1.json");
    for (size_t i = 0; i < kDocumentosIniciais.size(); ++i) EXPECT_EQ(r[i + 1], kDocumentosIniciais[i]) << i;
    EXPECT_TRUE(entregues().count("ANTIGO_1_1.json"));
    for (const auto& nome : kDocumentosIniciais) EXPECT_TRUE(fs::exists(programa.pasta() / "Veltrax" / "json" / nome));

    auto l = ler();
    const std::int64_t dados = maiorCodigo(l->dados), anexos = maiorCodigo(l->anexos);
    EXPECT_GT(dados, dadosAntes);
    EXPECT_GT(anexos, anexosAntes);
    const std::vector<Linha> esperadas = {{"CARGA", dados, anexos},
                                          {"SINC", -1, -1},
                                          {"2.00", dados - dadosAntes, anexos - anexosAntes},
                                          {"CARGA_FIM", dados, anexos}};
    EXPECT_EQ(linhas(l->dados), esperadas);
    // Every entry the load queued was exported, marked and delivered.
    const std::int64_t novosDados = Contar(l->dados, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE CODIGO > " +
                                                         std::to_string(dadosAntes) + " AND ENVIADO = 'T'");
    const std::int64_t novosAnexos = Contar(l->anexos, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE CODIGO > " +
                                                           std::to_string(anexosAntes) + " AND ENVIADO = 'T'");
    EXPECT_EQ(novosDados, dados - dadosAntes);
    EXPECT_EQ(novosAnexos, anexos - anexosAntes);
    EXPECT_EQ(Contar(l->dados, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'F'"), 0);
    EXPECT_EQ(Contar(l->anexos, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO <> 'T'"), 0);
    EXPECT_EQ(static_cast<std::int64_t>(entregues().size()),
              static_cast<std::int64_t>(kDocumentosIniciais.size()) + 1 + novosDados + novosAnexos);
    EXPECT_EQ(Contar(l->dados, "SELECT COUNT(*) FROM CORRETORA WHERE VELTRAX_CARGA_INICIAL = 'T'"), 1);

    // The steps as the status line showed them.
    auto visto = [&](const std::string& texto) { return std::find(status.begin(), status.end(), texto) != status.end(); };
    EXPECT_TRUE(visto(cargainicial::kStatusEspera));
    EXPECT_TRUE(visto(cargainicial::kStatusDados));
    EXPECT_TRUE(visto(cargainicial::kStatusAnexos));
    EXPECT_FALSE(p.CargaInicialEmAndamento);
}

TEST_F(CargaInicialTest, NoToTheConfirmationDoesNothing) {
    writeFile(fila() / "ANTIGO_1_1.json", "{}\r\n");
    EXPECT_EQ(pressionar(false), std::nullopt);
    EXPECT_EQ(dialogos.perguntas.size(), 1u);
    EXPECT_TRUE(dialogos.mensagens.empty());
    EXPECT_TRUE(fs::exists(fila() / "ANTIGO_1_1.json"));
    EXPECT_FALSE(fs::exists(programa.pasta() / "Veltrax" / "remessas.txt"));
    EXPECT_TRUE(linhas(p.IBDBanco).empty());
    EXPECT_EQ(maiorCodigo(p.IBDBanco), dadosAntes);
}

TEST_F(CargaInicialTest, AutomaticModeNeverRunsALoad) {
    p.ModoAutomatico = true;
    EXPECT_EQ(pressionar(), std::nullopt);
    EXPECT_TRUE(dialogos.perguntas.empty());
    EXPECT_TRUE(linhas(p.IBDBanco).empty());
}

// Something the transmitter leaves in the queue folder (here a hidden file)
// stops the load before anything else; the documents beside it were
// delivered, nothing was deleted.
TEST_F(CargaInicialTest, AQueueFolderTheTransmitterDoesNotEmptyStopsTheLoadAndNothingIsDeleted) {
    writeFile(fila() / "ANTIGO_1_1.json", "{}\r\n");
    writeFile(fila() / ".oculto", "x");
    EXPECT_EQ(pressionar(), std::nullopt);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].titulo, "Erro");
    EXPECT_EQ(dialogos.mensagens[0].icone, app::Icone::Erro);
    EXPECT_EQ(dialogos.mensagens[0].texto,
              std::string(cargainicial::kMensagemDocumentosEmEspera) + fila().string() + "/");
    EXPECT_TRUE(entregues().count("ANTIGO_1_1.json"));
    EXPECT_TRUE(fs::exists(fila() / ".oculto"));
    EXPECT_FALSE(entregues().count("CORRETORA_1.json"));
    EXPECT_TRUE(linhas(p.IBDBanco).empty());
    EXPECT_EQ(maiorCodigo(p.IBDBanco), dadosAntes);
    EXPECT_EQ(maiorCodigo(p.IBDAnexos), anexosAntes);
    EXPECT_FALSE(p.CargaInicialEmAndamento);
}

// Documents of entries already marked sent wait in the queue folder because
// the transmitter fails: the load refuses and deletes none of them; with the
// transmitter working again they are delivered first and the load runs.
TEST_F(CargaInicialTest, UndeliveredDocumentsAreNeverDeletedAndAreDeliveredBeforeTheLoad) {
    const fs::path veltrax = programa.pasta() / "Veltrax";
    fs::rename(veltrax / "sendQueue", veltrax / "sendQueue-funciona");
    writeFile(veltrax / "sendQueue", "#!/bin/sh\nexit 1\n");
    fs::permissions(veltrax / "sendQueue", fs::perms::owner_all);
    sincronizacao::ExecutarSincronizacao(p);
    std::set<std::string> esperando;
    for (const auto& e : fs::directory_iterator(fila())) esperando.insert(e.path().filename().string());
    ASSERT_GE(esperando.size(), 10u);
    const std::int64_t marcadas = Contar(p.IBDBanco, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'T'");
    const std::int64_t dadosAposExecucao = maiorCodigo(p.IBDBanco);
    const std::int64_t anexosAposExecucao = maiorCodigo(p.IBDAnexos);
    const size_t linhasAntes = linhas(p.IBDBanco).size();

    EXPECT_EQ(pressionar(), std::nullopt);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].texto,
              std::string(cargainicial::kMensagemDocumentosEmEspera) + fila().string() + "/");
    std::set<std::string> depois;
    for (const auto& e : fs::directory_iterator(fila())) depois.insert(e.path().filename().string());
    EXPECT_EQ(depois, esperando);
    EXPECT_EQ(Contar(p.IBDBanco, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'T'"), marcadas);
    EXPECT_EQ(maiorCodigo(p.IBDBanco), dadosAposExecucao);
    EXPECT_EQ(maiorCodigo(p.IBDAnexos), anexosAposExecucao);
    EXPECT_EQ(linhas(p.IBDBanco).size(), linhasAntes);
    EXPECT_NE(log().find("Transmissor terminou com código de saída 1."), std::string::npos) << log();

    fs::remove(veltrax / "sendQueue");
    fs::rename(veltrax / "sendQueue-funciona", veltrax / "sendQueue");
    dialogos.mensagens.clear();
    EXPECT_EQ(pressionar(), 0);
    for (const auto& nome : esperando) EXPECT_TRUE(entregues().count(nome)) << nome;
    const auto r = remessas();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].find("CORRETORA_1.json"), std::string::npos) << r[0];
    EXPECT_EQ(r[1], "CORRETORA_1.json");
}

TEST_F(CargaInicialTest, ABrokerDocumentThatIsNotSentStopsTheLoad) {
    p.IBDBanco.executeImmediate("DELETE FROM CORRETORA");
    p.IBDBanco.commitRetaining();
    EXPECT_EQ(pressionar(), std::nullopt);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].texto, cargainicial::kMensagemCorretora);
    EXPECT_TRUE(linhas(p.IBDBanco).empty());
    EXPECT_EQ(maiorCodigo(p.IBDBanco), dadosAntes);
}

// The data database fails in its first procedure: nothing of it changes;
// the waiting phase ran first, as long as the environment says.
TEST_F(CargaInicialTest, PCI01AfterTheWaitingPhaseChangesNothingInTheDatabases) {
    ::setenv(cargainicial::kVariavelEspera, "2", 1);
    p.IBDBanco.executeImmediate("ALTER PROCEDURE VELTRAX_PREPARA_CARGA_INICIAL AS DECLARE X INTEGER; BEGIN X = 1 / 0; END");
    p.IBDBanco.commitRetaining();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(pressionar(), std::nullopt);
    EXPECT_GE(relogio.elapsed(), 2000);
    EXPECT_EQ(maximo, 2);
    EXPECT_NE(std::find(posicoes.begin(), posicoes.end(), 1), posicoes.end());
    EXPECT_NE(std::find(posicoes.begin(), posicoes.end(), 2), posicoes.end());
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].texto.rfind(cargainicial::kErroPCI01, 0), 0u) << dialogos.mensagens[0].texto;
    EXPECT_NE(dialogos.mensagens[0].texto.find("divide by zero"), std::string::npos) << dialogos.mensagens[0].texto;
    EXPECT_EQ(maiorCodigo(p.IBDBanco), dadosAntes);
    EXPECT_EQ(Contar(p.IBDBanco, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'F'"), pendentesDadosAntes);
    EXPECT_EQ(remessas(), std::vector<std::string>(kDocumentosIniciais.begin(), kDocumentosIniciais.end()));
}

// The second procedure of the data database fails: the first one's dropping
// of the pending entries is undone with it, no change waiting to be sent is
// lost.
TEST_F(CargaInicialTest, PCI02KeepsThePendingEntriesOfTheDataDatabase) {
    p.IBDBanco.executeImmediate("ALTER PROCEDURE VELTRAX_ENVIA_TUDO AS DECLARE X INTEGER; BEGIN X = 1 / 0; END");
    p.IBDBanco.commitRetaining();
    ASSERT_GT(pendentesDadosAntes, 0);
    EXPECT_EQ(pressionar(), std::nullopt);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].texto.rfind(cargainicial::kErroPCI02, 0), 0u) << dialogos.mensagens[0].texto;
    EXPECT_EQ(Contar(p.IBDBanco, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'F'"), pendentesDadosAntes);
    EXPECT_EQ(maiorCodigo(p.IBDBanco), dadosAntes);
    EXPECT_TRUE(linhas(p.IBDBanco).empty());
}

// The "CARGA" row belongs to the data database's preparation: when it
// cannot be written, the procedures' work is undone with it and no change
// waiting to be sent is lost.
TEST_F(CargaInicialTest, ACargaRowThatCannotBeWrittenUndoesTheDataPreparation) {
    p.IBDBanco.executeImmediate("CREATE EXCEPTION SEM_CARGA 'sem linha CARGA'");
    p.IBDBanco.commitRetaining();
    p.IBDBanco.executeImmediate(
        "CREATE TRIGGER SEM_CARGA_BI FOR VELTRAX_SINCRONIZACAO BEFORE INSERT AS BEGIN "
        "IF (NEW.VERSAO = 'CARGA') THEN EXCEPTION SEM_CARGA; END");
    p.IBDBanco.commitRetaining();
    ASSERT_GT(pendentesDadosAntes, 0);
    EXPECT_EQ(pressionar(), std::nullopt);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].texto.rfind(cargainicial::kErroPCI02, 0), 0u) << dialogos.mensagens[0].texto;
    EXPECT_NE(dialogos.mensagens[0].texto.find("sem linha CARGA"), std::string::npos) << dialogos.mensagens[0].texto;
    EXPECT_EQ(maiorCodigo(p.IBDBanco), dadosAntes);
    EXPECT_EQ(Contar(p.IBDBanco, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'F'"), pendentesDadosAntes);
    EXPECT_TRUE(linhas(p.IBDBanco).empty());
}

TEST_F(CargaInicialTest, PCI03ComesFirstAndChangesNeitherDatabase) {
    p.IBDAnexos.executeImmediate(
        "ALTER PROCEDURE VELTRAX_PREPARA_CARGA_INICIAL AS DECLARE X INTEGER; BEGIN X = 1 / 0; END");
    p.IBDAnexos.commitRetaining();
    EXPECT_EQ(pressionar(), std::nullopt);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    const std::string texto = dialogos.mensagens[0].texto;
    EXPECT_EQ(dialogos.mensagens[0].titulo, "Erro");
    EXPECT_EQ(texto.rfind(cargainicial::kErroPCI03, 0), 0u) << texto;
    EXPECT_GT(texto.size(), std::string(cargainicial::kErroPCI03).size());
    // The same text in the run log, once.
    const std::string registro = log();
    EXPECT_NE(registro.find(texto.substr(0, texto.find('\r'))), std::string::npos) << registro;
    EXPECT_EQ(registro.find("PCI03"), registro.rfind("PCI03")) << registro;
    // The attachments database is prepared first: neither database changed,
    // no "CARGA" row.
    EXPECT_EQ(maiorCodigo(p.IBDBanco), dadosAntes);
    EXPECT_EQ(Contar(p.IBDBanco, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'F'"), pendentesDadosAntes);
    EXPECT_EQ(maiorCodigo(p.IBDAnexos), anexosAntes);
    EXPECT_EQ(Contar(p.IBDAnexos, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO <> 'T'"), pendentesAnexosAntes);
    EXPECT_TRUE(linhas(p.IBDBanco).empty());
    // The window as the preparation left it; the program goes on.
    EXPECT_TRUE(p.tela.JvGIFAnimator);
    EXPECT_FALSE(p.tela.btnEnviarTudo.visivel);
    EXPECT_TRUE(p.tela.JSBSincronizar.visivel);
    EXPECT_FALSE(p.tela.JSBSincronizar.habilitado);
    EXPECT_FALSE(p.CargaInicialEmAndamento);
}

// Only the attachments database is prepared; the "CARGA" row still holds
// both maxima, so the data entries still pending keep the load incomplete.
TEST_F(CargaInicialTest, WithTheDataSwitchOffOnlyAttachmentsArePreparedAndTheLoadStaysIncomplete) {
    p.tela.chaves.CBEnviarDados.marcada = false;
    ASSERT_GT(pendentesDadosAntes, 0);
    EXPECT_EQ(pressionar(), 0);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].titulo, "Atenção");
    EXPECT_EQ(dialogos.mensagens[0].texto, cargainicial::kMensagemPendente);
    EXPECT_EQ(dialogos.mensagens[0].icone, app::Icone::Atencao);
    auto l = ler();
    const std::int64_t anexos = maiorCodigo(l->anexos);
    EXPECT_GT(anexos, anexosAntes);
    EXPECT_EQ(maiorCodigo(l->dados), dadosAntes);
    EXPECT_EQ(Contar(l->dados, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'F'"), pendentesDadosAntes);
    EXPECT_EQ(linhas(l->dados), (std::vector<Linha>{{"CARGA", dadosAntes, anexos},
                                                     {"SINC", -1, -1},
                                                     {"2.00", 0, anexos - anexosAntes}}));
    EXPECT_EQ(Contar(l->dados, "SELECT COUNT(*) FROM CORRETORA WHERE VELTRAX_CARGA_INICIAL = 'T'"), 0);
    EXPECT_EQ(p.tela.LCargaInicial, "Pendente");
}

// A load started again after an earlier one was recorded complete: the
// earlier completion counts for nothing. Left with entries pending (the
// data switch off; the end of the process asked for as the preparation
// begins, as SIGTERM asks for it), it says so, never "finalizada com
// sucesso", and the completion is no longer recorded.
TEST_F(CargaInicialTest, ARepeatedLoadLeftWithEntriesPendingIsNeverReportedComplete) {
    struct Caso {
        const char* nome;
        bool semDados;     // the data switch off: an uninterrupted load
        bool encerrar;     // the end asked for as the preparation begins
    } casos[] = {{"uninterrupted, data switch off", true, false}, {"ended as the preparation begins", false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaProgramaTeste pasta;
        InstalarTransmissorGravado(pasta.pasta());
        testsupport::PrepararInstalacaoCarga(pasta);
        DialogosGravados caixas;
        app::TFPrincipal principal{pasta.ambiente(caixas)};
        inicio::FormCreate(principal, {});
        principal.IBDBanco.executeImmediate("UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = 'T'");
        principal.IBDBanco.commitRetaining();
        principal.tela.chaves.CBEnviarDados.marcada = !c.semDados;
        if (c.encerrar)
            principal.aoMudarTela = [&principal] {
                if (principal.tela.LStatus == cargainicial::kStatusAnexos && !principal.EncerramentoSolicitado())
                    principal.SolicitarEncerramento();
            };
        caixas.respostas = {true};
        std::optional<int> codigo;
        try {
            cargainicial::btnEnviarTudoClick(principal);
        } catch (const ProcessoEncerrado& e) {
            codigo = e.codigo;
        }
        EXPECT_EQ(codigo, 0);
        ASSERT_EQ(principal.EncerramentoSolicitado(), c.encerrar);

        // The operator's message: a box, or the run log after the end was asked for.
        std::string mensagens;
        for (const auto& m : caixas.mensagens) mensagens += m.texto + "\n";
        for (const auto& arquivo : pasta.arquivosLog()) mensagens += readFile(arquivo);
        EXPECT_EQ(mensagens.find("finalizada com sucesso"), std::string::npos) << mensagens;
        EXPECT_NE(mensagens.find("A carga inicial ainda não foi finalizada."), std::string::npos) << mensagens;
        EXPECT_EQ(principal.tela.LCargaInicial, "Pendente");

        db::Connection dados, anexos;
        dados.open(pasta.bancos().nomeDados, app::ParametrosConexaoHost());
        anexos.open(pasta.bancos().nomeAnexos, app::ParametrosConexaoHost());
        const auto pendencias = cargainicial::LerPendenciasCarga(dados, anexos);
        ASSERT_TRUE(pendencias.has_value());
        EXPECT_FALSE(pendencias->nenhuma());
        EXPECT_EQ(Contar(dados, "SELECT COUNT(*) FROM CORRETORA WHERE VELTRAX_CARGA_INICIAL = 'T'"), 0);
        EXPECT_FALSE(cargainicial::CargaInicialRegistrada(dados)) << "--estado would say OK";
    }
}

// A run under way on the worker when the load is started: it is stopped,
// and the load begins only after it has ended (its bookkeeping rows come
// before the load's).
TEST_F(CargaInicialTest, ARunOfTheWorkerIsStoppedAndEndsBeforeTheLoadBegins) {
    testsupport::FilaTeste::EnfileirarExclusoes(p.IBDBanco, 3000);
    std::optional<int> codigo;
    {
        sincronizacao::CicloSincronizacao ciclo(p, {60000, 60000});
        ciclo.JSBSincronizarClick();
        testsupport::EsperarComEventos(
            [&] { return p.tela.LStatus.rfind("Gerando arquivo 5", 0) == 0 || p.EnvioFinalizado; });
        ASSERT_FALSE(p.EnvioFinalizado) << "the worker's run ended before the load was started";
        codigo = pressionar();
        EXPECT_FALSE(ciclo.TrabalhadorVivo());
    }
    EXPECT_EQ(codigo, 0);
    auto l = ler();
    const auto r = linhas(l->dados);
    ASSERT_GE(r.size(), 5u);
    EXPECT_EQ(r[0].versao, "SINC");
    EXPECT_EQ(r[1].versao, "2.00");
    EXPECT_LT(r[1].registros, 3000);  // stopped part-way
    EXPECT_EQ(r[2].versao, "CARGA");
    EXPECT_EQ(r[3].versao, "SINC");
    EXPECT_EQ(r[4].versao, "2.00");
}

TEST(DuracaoEsperaSegundos, ValueOfTheEnvironment) {
    struct Caso {
        const char* valor;
        int segundos;
    };
    const Caso casos[] = {
        {nullptr, 150}, {"", 150},      {"0", 0},        {"7", 7},         {"0300", 300},
        {"-1", 150},    {"+5", 150},    {" 5", 150},     {"5 ", 150},      {"1.5", 150},
        {"abc", 150},   {"2147483647", 2147483647},      {"2147483648", 150}, {"99999999999999999999", 150},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(cargainicial::DuracaoEsperaSegundos(c.valor), c.segundos) << (c.valor ? c.valor : "(none)");
}

}  // namespace
