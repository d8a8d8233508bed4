// "--sincronizar" as a scheduler starts it: a real process in a program
// folder, without a display. The exit code says whether the run was made,
// and every reason that stopped it is on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <functional>
#include <memory>
#include <regex>

#include "app/ConexaoBancos.h"
#include "startup/SaidaSincronizar.h"
#include "db/Statement.h"
#include "support/BancosTeste.h"
#include "support/ProgramaAlvo.h"
#include "support/ProgramaTeste.h"
#include "support/ServidorHttp.h"
#include "support/TestDatabase.h"

namespace {

namespace fs = std::filesystem;
using testsupport::IntegradorIniciado;
using testsupport::PastaProgramaTeste;
using testsupport::Tela;

struct Resultado {
    int codigo = -1;
    std::string erros, saida;
};

Resultado Executar(const fs::path& pasta, const std::string& argumento) {
    IntegradorIniciado p(pasta, {argumento}, Tela::Nenhuma);
    Resultado r;
    r.codigo = p.terminar(90000);
    r.erros = p.erro();
    r.saida = p.saidaPadrao();
    return r;
}

void Sql(const std::string& banco, const std::vector<std::string>& comandos) {
    db::Connection c;
    c.open(banco, app::ParametrosConexaoHost());
    for (const auto& s : comandos) c.executeImmediate(s);
    c.commit();
}

struct Caso {
    const char* descricao;
    // Prepares the folder; what it returns is kept alive while both commands run.
    std::function<std::shared_ptr<void>(PastaProgramaTeste&)> preparar;
    int codigo;
    const char* erros;  // a regular expression for the whole of standard error
    bool rodou;         // a start row and an end row were written
    bool soMotorEmbutido = false;  // a case of the embedded engine, which the Windows program has not
};

// The same folder, prepared the same way, is given to --sincronizar and to
// TALU: the run and what it says on standard error are the same, but TALU
// ends with 0 whatever happened.
TEST(Sincronizar, ExitCodeAndReasonsOnStandardErrorWhileTaluStaysAsItWas) {
    const Caso casos[] = {
        {"a good run", [](PastaProgramaTeste&) { return std::shared_ptr<void>(); }, app::kCodigoSincronizacaoFeita,
         "", true},
        {"a missing configuration",
         [](PastaProgramaTeste& p) {
             p.removerIni();
             return std::shared_ptr<void>();
         },
         app::kCodigoSincronizacaoNaoFeita,
         "###  ERRO 1 ### Problema ao abrir banco de dados\\.\nCaminho do arquivo INI: \nCaminho do banco: \n"
         // The client's words for an empty name: Linux's, or Windows' (which
         // tries the local protocol first).
         "(I/O error during \"open\" operation for file \"\"|"
         "Unable to complete network request to host \"xnet://Global\\\\FIREBIRD\"\\.)\n[^]*",
         false},
        {"a database held by another process's embedded engine",
         [](PastaProgramaTeste& p) {
             auto c = std::make_shared<db::Connection>();
             c->open(p.bancos().nomeDados, app::ParametrosConexaoHost());
             return std::shared_ptr<void>(c);
         },
         app::kCodigoSincronizacaoNaoFeita,
         "Os bancos de dados estão em uso por outro processo: [^\n]*\nBanco: [^\n]*/dados\\.fdb\n[^]*already opened[^]*",
         false, true},
        {"the overlap guard: a start row last and an entry sent 5 minutes ago",
         [](PastaProgramaTeste& p) {
             Sql(p.bancos().nomeDados,
                 {"DELETE FROM VELTRAX_SINCRONIZACAO",
                  "INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS) VALUES ('SINC', -1, -1)",
                  "UPDATE VELTRAX_FILA SET DATAHORA_ENVIO = DATEADD(-5 MINUTE TO CURRENT_TIMESTAMP) "
                  "WHERE CODIGO = (SELECT MIN(CODIGO) FROM VELTRAX_FILA)"});
             return std::shared_ptr<void>();
         },
         app::kCodigoSincronizacaoNaoFeita,
         "Sincronização não executada: outra sincronização parece estar em andamento neste banco de dados\\. "
         "Uma nova sincronização será permitida a partir de [0-2][0-9]:[0-5][0-9] \\(30 minutos depois do último "
         "envio\\), ou antes, se aquela sincronização registrar o seu fim\\.\n",
         false},
    };
    for (const Caso& c : casos) {
        if (c.soMotorEmbutido && testsupport::AlvoWindows()) continue;
        for (const std::string comando : {"--sincronizar", "TALU"}) {
            SCOPED_TRACE(std::string(c.descricao) + ", " + comando);
            PastaProgramaTeste programa;
            testsupport::InstalarTransmissorLocal(programa.pasta());
            testsupport::AnexosJaNoArmazenamento(programa.bancos());  // no upload, no network
            const auto antes = programa.versoesControle();
            auto mantido = c.preparar(programa);
            const Resultado r = Executar(programa.pasta(), comando);
            mantido.reset();
            const bool sincronizar = comando == "--sincronizar";
            EXPECT_EQ(r.codigo, sincronizar ? c.codigo : 0) << r.erros;
            EXPECT_TRUE(std::regex_match(r.erros, std::regex(c.erros))) << r.erros;
            EXPECT_EQ(r.saida, "");
            if (c.rodou) {
                auto depois = antes;
                depois.insert(depois.end(), {"SINC", "2.00"});
                EXPECT_EQ(programa.versoesControle(), depois);
            }
        }
    }
}

// A failed entry is the run's business, as in TALU: it is logged (and said
// on standard error) and the run still counts as made.
TEST(Sincronizar, AFailedEntryIsLoggedAndEchoedButTheRunWasMade) {
    PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::AnexosJaNoArmazenamento(programa.bancos());
    // An entry naming a table the host does not have: its export fails.
    Sql(programa.bancos().nomeDados, {"INSERT INTO VELTRAX_FILA (TABELA, CHAVE, ENVIADO, OPERACAO) "
                                      "VALUES ('TABELA_INEXISTENTE', '1', 'F', 'U')"});
    const Resultado r = Executar(programa.pasta(), "--sincronizar");
    EXPECT_EQ(r.codigo, app::kCodigoSincronizacaoFeita) << r.erros;
    ASSERT_FALSE(programa.arquivosLog().empty());
    const std::string log = testsupport::readFile(programa.arquivosLog().front());
    // The log's one entry is on standard error, each part on a line of its own.
    ASSERT_EQ(programa.arquivosLog().size(), 1u);
    std::string entrada = std::regex_replace(log.substr(22), std::regex("\r\n?"), "\n");  // after the time stamp
    EXPECT_NE(entrada.find("Tabela: TABELA_INEXISTENTE Chave: 1\n"), std::string::npos) << log;
    EXPECT_EQ(r.erros, entrada);
    EXPECT_EQ(r.erros.find('\r'), std::string::npos);
}

// The self-update at start: a transmitter that cannot be had stops the run
// (1, with the reason); a hand-over to the updater is no failure (0), the
// scheduler's next run uses the new version.
TEST(Sincronizar, TheTransmitterMissingIsAFailureAHandOverToTheUpdaterIsNot) {
    {
        SCOPED_TRACE("the transmitter cannot be downloaded");
        PastaProgramaTeste programa;
        testsupport::ServidorHttp bucket;
        bucket.Responder(testsupport::kCaminhoSendQueue, {404, "", false});
        IntegradorIniciado p(programa.pasta(), {"--sincronizar"}, Tela::Nenhuma, bucket.endereco());
        EXPECT_EQ(p.terminar(90000), app::kCodigoSincronizacaoNaoFeita) << p.saida();
        // The line names the transmitter's file as the system has it.
        const std::string nome = std::regex_replace(testsupport::NomeTransmissor(), std::regex("\\."), "\\.");
        EXPECT_TRUE(std::regex_match(p.erro(), std::regex("Problema ao baixar " + nome + "\\. Erro: [^\n]*404[^\n]*\n")))
            << p.erro();
    }
    {
        SCOPED_TRACE("a newer version is handed to the updater");
        PastaProgramaTeste programa;
        testsupport::ServidorHttp bucket;
        bucket.Servir(testsupport::kCaminhoSendQueue, testsupport::BytesTransmissorLocal());
        bucket.Servir(testsupport::kCaminhoVersoes, testsupport::ArquivoVersoes({{"versao=2.01", "minima=1", ""}}));
        // A build that answers --versao with the offered version and passes
        // the updater's start-up test.
        const std::string novo =
            testsupport::readFile(VELTRAX_PROGRAMA_TESTE_EXE) + "\nveltrax-teste versao=2.01 estado=ok\n";
        bucket.Servir("/integrador-atualizacoes/VELTRAX_IntegradorV2.01", novo);
        const auto antes = programa.versoesControle();
        IntegradorIniciado p(programa.pasta(), {"--sincronizar"}, Tela::Nenhuma, bucket.endereco());
        EXPECT_EQ(p.terminar(90000), app::kCodigoSincronizacaoFeita) << p.saida();
        EXPECT_EQ(p.erro(), "Atualização 2.01 baixada; atualizador iniciado\n");
        EXPECT_EQ(programa.versoesControle(), antes);
        // The updater finishes its swap before the folder goes.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (fs::exists(programa.pasta() / "VELTRAX_IntegradorV2.01") && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(fs::exists(programa.pasta() / "VELTRAX_IntegradorV2.01"));
        EXPECT_EQ(testsupport::readFile(programa.pasta() / "VELTRAX_Integrador"), novo);
    }
}

// Through a server both processes open the databases: the copy already
// running (here the window, idle) is what stops the scheduler's run.
TEST(Sincronizar, ASecondCopyRunningEndsItWithOneAndSaysSo) {
    if (!testsupport::testServer()) GTEST_SKIP() << "no Firebird server (set VELTRAX_TEST_FB_SERVER)";
    PastaProgramaTeste programa(testsupport::FbMode::Server);
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::AnexosJaNoArmazenamento(programa.bancos());
    IntegradorIniciado janela(programa.pasta(), {}, Tela::Offscreen);
    ASSERT_EQ(janela.terminar(3000), -1) << "the window did not stay open: " << janela.saida();
    const auto antes = programa.versoesControle();
    const Resultado r = Executar(programa.pasta(), "--sincronizar");
    EXPECT_EQ(r.codigo, app::kCodigoSincronizacaoNaoFeita) << r.erros;
    EXPECT_EQ(r.erros, "Existe outra instância do Integrador sendo executada nesta máquina.\n"
                       "Este processo será encerrado.\n");
    EXPECT_EQ(programa.versoesControle(), antes) << "a run was made beside the other copy";
    janela.sinal(SIGTERM);
    EXPECT_EQ(janela.terminar(10000), 0);
}

}  // namespace
