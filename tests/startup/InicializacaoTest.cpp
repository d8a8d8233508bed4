// The start-up sequence, driven in this process with a substitute
// environment (the process end becomes an exception), against copies of the
// host database stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/ConexaoBancos.h"
#include "app/TFPrincipal.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "support/BancosTeste.h"
#include "support/ProgramaTeste.h"
#include "support/Relogio.h"
#include "startup/SequenciaInicio.h"

namespace {

using testsupport::DialogosGravados;
using testsupport::FbMode;
using testsupport::PastaProgramaTeste;
using testsupport::ProcessoEncerrado;
using testsupport::readFile;

// The stamp that starts each run-log entry, because novo sets the log's clock to
// testsupport::InstanteFixo; each expected entry below is this prefix, then the text, then a final
// CR LF.
constexpr const char* kCarimbo = "2019-07-04 14-07-09 - ";

// The client's own message for opening `nome`, to compare entries byte for byte.
std::string mensagemDoCliente(const std::string& nome, db::ConnectParams params = app::ParametrosConexaoHost()) {
    // Opening `nome` is expected to fail, and the caught DbError's text is what the start-up
    // should copy into its entry, so the comparisons hold whatever the client library says; if
    // opening succeeds, the test fails and an empty string is returned.
    db::Connection c;
    try {
        c.open(nome, params);
    } catch (const db::DbError& e) {
        return e.what();
    }
    ADD_FAILURE() << "opening " << nome << " succeeded";
    return {};
}

// Only the first argument decides: it must equal TALU in any letter case, with no spaces or extra
// letters, and later arguments are ignored; so {"TALU", "x"} is automatic, while {"x", "TALU"},
// {""} and an empty list are not.
TEST(ModoAutomatico, KeywordRules) {
    struct Case {
        std::vector<std::string> args;
        bool automatico;
    };
    const Case casos[] = {
        {{"TALU"}, true},   {{"talu"}, true},          {{"Talu"}, true},  {{"TALU", "x"}, true},
        {{}, false},        {{"x", "TALU"}, false},    {{" TALU"}, false}, {{"TALU "}, false},
        {{"TALUX"}, false}, {{""}, false},
    };
    for (const Case& c : casos) {
        std::string texto;
        // Each argument is wrapped in brackets, for example "[TALU ]", so a failure message shows
        // empty arguments and trailing spaces that would otherwise be invisible.
        for (const auto& a : c.args) texto += "[" + a + "]";
        EXPECT_EQ(app::EhModoAutomatico(c.args), c.automatico) << texto;
    }
}

// Each test gets a fresh program folder and a DialogosGravados that records the boxes the start-up
// would show, so boxes are checked without a display.
class Inicializacao : public testing::Test {
protected:
    PastaProgramaTeste programa;
    DialogosGravados dialogos;

    // Builds the main form over the folder's environment with process id 4312 and the given system
    // name and version; the default system is one the start-up accepts, and the fixed clock makes
    // every log stamp equal kCarimbo.
    std::unique_ptr<app::TFPrincipal> novo(platform::InformacaoSistema sistema = {"Debian GNU/Linux 12 (bookworm)", "12"}) {
        auto p = std::make_unique<app::TFPrincipal>(programa.ambiente(dialogos, 4312, sistema));
        p->log.DefinirRelogio(testsupport::InstanteFixo);
        return p;
    }

    // Runs FormCreate; returns the exit code when the program ended.
    std::optional<int> iniciar(app::TFPrincipal& p, std::vector<std::string> args) {
        try {
            inicio::FormCreate(p, args);
        } catch (const ProcessoEncerrado& e) {
            return e.codigo;
        }
        return std::nullopt;
    }

    // The first run log of process 4312, named integrador-<id>-1.log after the id given in novo.
    std::string log1() { return readFile(programa.pasta() / "Veltrax" / "logs" / "integrador-4312-1.log"); }
};

// A leftover .tmp-<pid> document of a process that no longer runs is removed, the old updater and
// VELTRAX_Integrador.old are deleted while other .old files stay, queue content is kept, and each
// folder path is stored with a trailing slash.
TEST_F(Inicializacao, WorkingFoldersAreCreatedAndExistingContentKept) {
    auto veltrax = programa.pasta() / "Veltrax";
    std::filesystem::create_directories(veltrax / "fila");
    testsupport::writeFile(veltrax / "fila" / "pendente.json", "{}");
    testsupport::writeFile(programa.pasta() / "VELTRAX_Atualizador", "velho");
    testsupport::writeFile(programa.pasta() / "VELTRAX_Integrador.old", "velho");
    testsupport::writeFile(programa.pasta() / "outro.old", "fica");
    // A document half-written by a process that was killed.
    testsupport::writeFile(veltrax / "fila.tmp-999999", "{\r\n  \"versao\":");
    auto p = novo();
    inicio::PrepararPastasTrabalho(*p);
    EXPECT_FALSE(std::filesystem::exists(veltrax / "fila.tmp-999999"));
    for (const char* pasta : {"logs", "json", "fila"}) EXPECT_TRUE(std::filesystem::is_directory(veltrax / pasta));
    EXPECT_EQ(readFile(veltrax / "fila" / "pendente.json"), "{}");
    EXPECT_FALSE(std::filesystem::exists(programa.pasta() / "VELTRAX_Atualizador"));
    EXPECT_FALSE(std::filesystem::exists(programa.pasta() / "VELTRAX_Integrador.old"));
    EXPECT_TRUE(std::filesystem::exists(programa.pasta() / "outro.old"));
    const std::string base = programa.pastaComBarra() + "Veltrax/";
    EXPECT_EQ(p->pastas.PastaVeltrax, base);
    EXPECT_EQ(p->pastas.PastaLogs, base + "logs/");
    EXPECT_EQ(p->pastas.PastaJson, base + "json/");
    EXPECT_EQ(p->pastas.PastaFila, base + "fila/");
    EXPECT_EQ(p->pastas.CaminhoSendQueue, base + "sendQueue");
    EXPECT_EQ(p->pastas.CaminhoAtualizador, programa.pastaComBarra() + "VELTRAX_Atualizador");
}

TEST_F(Inicializacao, FoldersMadeHereAreTheOwnersAloneAndExistingOnesKeepTheirModes) {
    using std::filesystem::perms;
    auto veltrax = programa.pasta() / "Veltrax";
    // With umask 022, group and others would normally keep read and execute, so expecting
    // owner_all alone shows the new folders get owner-only modes; the old umask is restored after
    // the second preparation.
    const mode_t umaskAntiga = ::umask(022);
    inicio::PrepararPastasTrabalho(*novo());
    for (const auto& pasta : {veltrax, veltrax / "logs", veltrax / "json", veltrax / "fila"})
        EXPECT_EQ(std::filesystem::status(pasta).permissions(), perms::owner_all) << pasta;
    // Folders that exist keep what their owner gave them.
    const perms dadas = perms::owner_all | perms::group_read | perms::group_exec;
    // logs is removed so the second preparation creates it again, while Veltrax and json already
    // exist and are given group bits that must survive.
    std::filesystem::remove_all(veltrax / "logs");
    for (const auto& pasta : {veltrax, veltrax / "json"}) std::filesystem::permissions(pasta, dadas);
    inicio::PrepararPastasTrabalho(*novo());
    ::umask(umaskAntiga);
    EXPECT_EQ(std::filesystem::status(veltrax).permissions(), dadas);
    EXPECT_EQ(std::filesystem::status(veltrax / "json").permissions(), dadas);
    EXPECT_EQ(std::filesystem::status(veltrax / "logs").permissions(), perms::owner_all);
}

TEST_F(Inicializacao, PartialDocumentsOfRunningWritersStay) {
    auto veltrax = programa.pasta() / "Veltrax";
    std::filesystem::create_directories(veltrax / "fila");
    // Partial documents of processes that still run (this test and its
    // parent): another start must not take them away.
    const std::string vivo = std::to_string(::getpid()), pai = std::to_string(::getppid());
    // This test's pid and its parent's pid are alive for the whole run, so these partial files
    // count as in progress; one sits in Veltrax and one inside fila, and both must stay.
    testsupport::writeFile(veltrax / ("fila.tmp-" + vivo), "{");
    testsupport::writeFile(veltrax / "fila" / (".CLIENTES_1;2_3.json.tmp-" + pai), "{");
    inicio::PrepararPastasTrabalho(*novo());
    EXPECT_TRUE(std::filesystem::exists(veltrax / ("fila.tmp-" + vivo)));
    EXPECT_TRUE(std::filesystem::exists(veltrax / "fila" / (".CLIENTES_1;2_3.json.tmp-" + pai)));
}

// nullopt shows the start-up went on toward the window: both databases are open, the display
// labels are filled, and neither a run log nor a box appears.
TEST_F(Inicializacao, InteractiveStartUpOpensBothDatabasesAndPreparesTheDisplay) {
    auto p = novo();
    EXPECT_EQ(iniciar(*p, {}), std::nullopt);
    EXPECT_FALSE(p->ModoAutomatico);
    EXPECT_TRUE(p->EnvioFinalizado);
    EXPECT_TRUE(p->IBDBanco.isOpen());
    EXPECT_TRUE(p->IBDAnexos.isOpen());
    EXPECT_TRUE(p->IBDBanco.inTransaction());  // started by the attachments-name query
    EXPECT_EQ(p->tela.LBanco, programa.bancos().nomeDados);
    EXPECT_EQ(p->tela.LBancoAnexos, programa.bancos().nomeAnexos);
    EXPECT_EQ(p->tela.LWindows, "Debian GNU/Linux 12 (bookworm) (versão 12)");
    EXPECT_EQ(p->tela.caption, "VELTRAX INTEGRADOR V. 2.00");
    EXPECT_EQ(p->tela.largura, 650);
    EXPECT_EQ(p->tela.altura, 400);
    EXPECT_EQ(p->tela.LStatus, "");
    EXPECT_EQ(p->tela.btnEnviarTudo.topo, p->tela.JSBSincronizar.topo);
    EXPECT_TRUE(p->SecaoSincronizacao);
    ASSERT_TRUE(p->objetosTemporarios);
    EXPECT_EQ(p->objetosTemporarios->Quantidade(), 0u);
    EXPECT_EQ(p->log.NomeBaseLog(), "integrador-4312.log.");
    EXPECT_TRUE(programa.arquivosLog().empty());
    EXPECT_TRUE(dialogos.mensagens.empty());
}

// The local transmitter and attachments already in storage keep the automatic run off the network;
// the lowercase keyword still selects automatic mode, and the orderly end returns 0.
TEST_F(Inicializacao, AutomaticStartUpOpensTheDatabasesAndEndsWithCodeZero) {
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::AnexosJaNoArmazenamento(programa.bancos());  // no upload, no network
    auto p = novo();
    EXPECT_EQ(iniciar(*p, {"talu"}), 0);
    EXPECT_TRUE(p->ModoAutomatico);
    EXPECT_EQ(p->tela.LBancoAnexos, programa.bancos().nomeAnexos);
    EXPECT_EQ(p->tela.LWindows, "");  // not filled in automatic mode
    EXPECT_FALSE(p->IBDBanco.isOpen());  // closed by the orderly end
    EXPECT_FALSE(p->IBDAnexos.isOpen());
    EXPECT_TRUE(programa.arquivosLog().empty());
}

// Four ways the data database is not found. The INI path is empty only when the file is missing,
// and the database path is filled only when the key was read; for "wrong path", the entry carries
// the INI path, faltando, and the client's text for faltando.
TEST_F(Inicializacao, DataDatabaseFailuresWriteErro1AndEnd) {
    const std::string ini = programa.pastaComBarra() + "config/talu.ini";
    const std::string faltando = (programa.pasta() / "nao-existe.fdb").string();
    struct Case {
        const char* nome;
        std::function<void()> preparar;
        std::string iniEsperado;
        std::string bancoEsperado;
    };
    const Case casos[] = {
        {"missing file", [&] { programa.removerIni(); }, "", ""},
        {"missing key", [&] { programa.escreverIni("[FMORV]\r\nOutra=1\r\n"); }, ini, ""},
        {"missing section", [&] { programa.escreverIni("[OUTRA]\r\nBanco_DatabaseName=x\r\n"); }, ini, ""},
        {"wrong path", [&] { programa.escreverIni("[FMORV]\r\nBanco_DatabaseName=" + faltando + "\r\n"); }, ini,
         faltando},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clearing Veltrax before each case leaves log1 holding only this case's single entry.
        std::filesystem::remove_all(programa.pasta() / "Veltrax");
        c.preparar();
        auto p = novo();
        EXPECT_EQ(iniciar(*p, {"TALU"}), 0);
        // The parts of the entry are separated by bare CR, and only the end of the entry has CR
        // LF.
        EXPECT_EQ(log1(), std::string(kCarimbo) + "###  ERRO 1 ### Problema ao abrir banco de dados.\rCaminho do arquivo INI: " +
                              c.iniEsperado + "\rCaminho do banco: " + c.bancoEsperado + "\r" +
                              mensagemDoCliente(c.bancoEsperado) + "\r\n");
        EXPECT_TRUE(dialogos.mensagens.empty());  // no message box in either mode
    }
}

// The interactive run logs the same entry and also shows its text, without the stamp, in one error
// box, then ends with code 0.
TEST_F(Inicializacao, InteractiveModeLogsErro1AndShowsItInABox) {
    programa.removerIni();
    auto p = novo();
    EXPECT_EQ(iniciar(*p, {}), 0);
    const std::string texto = "###  ERRO 1 ### Problema ao abrir banco de dados.\rCaminho do arquivo INI: \r"
                              "Caminho do banco: \r" + mensagemDoCliente("");
    EXPECT_EQ(log1(), kCarimbo + texto + "\r\n");
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].titulo, "Erro");
    EXPECT_EQ(dialogos.mensagens[0].icone, app::Icone::Erro);
    EXPECT_EQ(dialogos.mensagens[0].texto, texto);
}

// An empty path, a NULL path and a missing row 1 all produce an empty database name in ERRO 2;
// only the unreachable case names a path.
TEST_F(Inicializacao, AttachmentsDatabaseFailuresWriteErro2AndEnd) {
    const std::string faltando = (programa.pasta() / "anexos-sumiu.fdb").string();
    struct Case {
        const char* nome;
        const char* sql;  // applied to PARAMETROS before the start
        std::string nomeEsperado;
    };
    const Case casos[] = {
        {"empty path", "UPDATE PARAMETROS SET CAMINHO_BASE_ANEXOS = '' WHERE CODIGO = 1", ""},
        {"null path", "UPDATE PARAMETROS SET CAMINHO_BASE_ANEXOS = NULL WHERE CODIGO = 1", ""},
        {"no row 1", "DELETE FROM PARAMETROS WHERE CODIGO = 1", ""},
        {"unreachable", nullptr, faltando},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove_all(programa.pasta() / "Veltrax");
        {
            db::Connection banco;
            banco.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
            // With no fixed SQL, the missing path is bound as a parameter.
            db::Statement s(banco, c.sql ? c.sql : "UPDATE PARAMETROS SET CAMINHO_BASE_ANEXOS = :C WHERE CODIGO = 1");
            if (!c.sql) s.set("C", faltando);
            s.execute();
        }
        auto p = novo();
        EXPECT_EQ(iniciar(*p, {"TALU"}), 0);
        EXPECT_EQ(log1(), std::string(kCarimbo) + "###  ERRO 2 ### Problema ao abrir banco de dados de ANEXOS.\r" +
                              "Caminho do banco: " + c.nomeEsperado + "\r" + mensagemDoCliente(c.nomeEsperado) +
                              "\r\n");
        EXPECT_FALSE(p->IBDBanco.isOpen());  // closed by the orderly end
        // Put row 1 back for the next case.
        db::Connection banco;
        banco.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
        db::Statement s(banco, "UPDATE OR INSERT INTO PARAMETROS (CODIGO, CAMINHO_BASE_ANEXOS) VALUES (1, :C) MATCHING (CODIGO)");
        s.set("C", programa.bancos().nomeAnexos);
        s.execute();
    }
}

// A refused system in automatic mode writes a single entry and shows no box.
TEST_F(Inicializacao, RefusedSystemInAutomaticModeLogsAndEnds) {
    auto p = novo({"Windows XP Professional", "5.1"});
    EXPECT_EQ(iniciar(*p, {"TALU"}), 0);
    EXPECT_EQ(log1(), std::string(kCarimbo) +
                          "Versão do Windows incompatível com o integrador: Windows XP Professional (versão 5.1)\r\n");
    EXPECT_TRUE(dialogos.mensagens.empty());
}

// In interactive mode, the refusal appears only in the box, and no run log is written.
TEST_F(Inicializacao, RefusedSystemInInteractiveModeShowsTheMessageAndEnds) {
    auto p = novo({"Windows Server 2003 R2", "5.2"});
    EXPECT_EQ(iniciar(*p, {}), 0);
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].titulo, "Erro");
    EXPECT_EQ(dialogos.mensagens[0].icone, app::Icone::Erro);
    EXPECT_NE(dialogos.mensagens[0].texto.find("Versão atual: Windows Server 2003 R2 (versão 5.2)\r\n\r\nO programa"),
              std::string::npos);
    EXPECT_TRUE(programa.arquivosLog().empty());
}

// Empty name and version pass the check, and the label still joins them as "name (versão
// version)".
TEST_F(Inicializacao, AnEmptySystemNameIsAccepted) {
    auto p = novo({"", ""});
    EXPECT_EQ(iniciar(*p, {}), std::nullopt);
    EXPECT_EQ(p->tela.LWindows, " (versão )");
}

}  // namespace
