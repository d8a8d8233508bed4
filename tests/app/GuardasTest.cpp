// Tests of the instance and concurrent-run guards: the process listing on a
// fake and on the real process folder, the instance decision over process
// lists and over real running copies of an executable, and the overlapping-run
// check against copies of the host database stand-in.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/ConexaoBancos.h"
#include "app/Guardas.h"
#include "app/TFPrincipal.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "platform/Processo.h"
#include "platform/Processos.h"
#include "support/ProgramaTeste.h"
#include "support/TempDir.h"
#include "status/FusoHorario.h"
#include "startup/SequenciaInicio.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::ProcessoEmExecucao;
using testsupport::DialogosGravados;
using testsupport::PastaProgramaTeste;
using testsupport::TempDir;

void ordenar(std::vector<ProcessoEmExecucao>& lista) {
    std::sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
}

std::string descrever(const std::vector<ProcessoEmExecucao>& lista) {
    std::string t;
    for (const auto& p : lista) t += "[" + std::to_string(p.id) + " " + p.caminhoExecutavel + "]";
    return t;
}

// ---------------------------------------------------------------------------
// Listing the processes

TEST(InstanciaListarProcessos, ReadsTheExecutableOfEveryNumericEntryAndSkipsTheRest) {
    TempDir proc("veltrax-proc");
    auto processo = [&](const std::string& entrada, std::optional<std::string> exe) {
        fs::create_directories(proc.path() / entrada);
        if (exe) fs::create_symlink(*exe, proc.path() / entrada / "exe");
    };
    const std::string longo = "/opt/" + std::string(300, 'p') + "/VELTRAX_Integrador";  // past 260 characters
    processo("1", "/usr/lib/systemd/systemd");
    processo("42", "/opt/Corretora/VELTRAX_Integrador");
    processo("4312", "/opt/Corretora/VELTRAX_Integrador");
    processo("77", longo);
    processo("2", std::nullopt);  // a kernel thread: no executable
    processo("self", "/opt/Corretora/VELTRAX_Integrador");
    processo("12a", "/opt/Corretora/VELTRAX_Integrador");
    processo("-5", "/opt/Corretora/VELTRAX_Integrador");
    testsupport::writeFile(proc.path() / "uptime", "1.00 2.00\n");

    auto lista = platform::listarProcessos(proc.path().string());
    ordenar(lista);
    const std::vector<ProcessoEmExecucao> esperado = {
        {1, "/usr/lib/systemd/systemd"},
        {42, "/opt/Corretora/VELTRAX_Integrador"},
        {77, longo},
        {4312, "/opt/Corretora/VELTRAX_Integrador"},
    };
    EXPECT_EQ(lista, esperado) << descrever(lista);
    // A trailing separator names the same folder.
    auto comBarra = platform::listarProcessos(proc.path().string() + "/");
    ordenar(comBarra);
    EXPECT_EQ(comBarra, esperado) << descrever(comBarra);
}

TEST(InstanciaListarProcessos, RealProcessFolderHoldsThisProcessAndAMissingFolderIsAnError) {
    const auto lista = platform::listarProcessos();
    const ProcessoEmExecucao proprio{platform::idProcesso(), platform::caminhoExecutavel()};
    EXPECT_NE(std::find(lista.begin(), lista.end(), proprio), lista.end()) << descrever(lista);

    TempDir vazia("veltrax-proc");
    EXPECT_THROW(platform::listarProcessos((vazia.path() / "nao-existe").string()), std::system_error);
}

// ---------------------------------------------------------------------------
// Another instance

TEST(ExisteOutraInstancia, SamePathWithAnotherIdentifierOnly) {
    const std::string proprio = "/opt/Corretora/VELTRAX_Integrador";
    struct Caso {
        const char* nome;
        std::string caminhoProprio;
        std::vector<ProcessoEmExecucao> processos;
        bool esperado;
    };
    const Caso casos[] = {
        {"same path, other pid", proprio, {{1, "/usr/lib/systemd/systemd"}, {4312, proprio}, {5000, proprio}}, true},
        {"match after the own entry and others", proprio, {{4312, proprio}, {9, "/bin/bash"}, {7, proprio}}, true},
        {"only the own entry", proprio, {{1, "/usr/lib/systemd/systemd"}, {4312, proprio}}, false},
        {"no processes", proprio, {}, false},
        {"copy in another folder", proprio, {{4312, proprio}, {5000, "/opt/Outra/VELTRAX_Integrador"}}, false},
        {"copy under another name", proprio, {{4312, proprio}, {5000, "/opt/Corretora/VELTRAX_Integrador2"}}, false},
        {"folder differs in letter case", proprio, {{5000, "/opt/corretora/VELTRAX_Integrador"}}, false},
        {"name differs in letter case", proprio, {{5000, "/opt/Corretora/veltrax_integrador"}}, false},
        {"a prefix of the own path", proprio, {{5000, "/opt/Corretora/VELTRAX_Integ"}}, false},
        {"replaced file still running", proprio, {{5000, proprio + " (deleted)"}}, false},
        {"own path unknown: unknown paths never match", "", {{5000, ""}, {4312, ""}}, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(app::ExisteOutraInstancia(c.caminhoProprio, 4312, c.processos), c.esperado) << c.nome;
    }
}

// A running copy of a long-running program, killed when the object goes.
class ProcessoFilho {
public:
    explicit ProcessoFilho(const fs::path& executavel) {
        std::string caminho = executavel.string();
        std::string segundos = "600";
        char* argv[] = {caminho.data(), segundos.data(), nullptr};
        // posix_spawn returns once the child has replaced its image, so its
        // executable link already names `executavel`.
        if (::posix_spawn(&id_, caminho.c_str(), nullptr, nullptr, argv, environ) != 0) id_ = 0;
    }
    ~ProcessoFilho() {
        if (id_ <= 0) return;
        ::kill(id_, SIGKILL);
        ::waitpid(id_, nullptr, 0);
    }
    ProcessoFilho(const ProcessoFilho&) = delete;
    ProcessoFilho& operator=(const ProcessoFilho&) = delete;
    long id() const { return static_cast<long>(id_); }

private:
    pid_t id_ = 0;
};

// `sleep` installed under the integrator's name in `pasta`.
fs::path InstalarDorminhoco(const fs::path& pasta) {
    fs::create_directories(pasta);
    fs::path destino = pasta / "VELTRAX_Integrador";
    fs::copy_file("/bin/sleep", destino);
    fs::permissions(destino, fs::perms::owner_all, fs::perm_options::add);
    return fs::canonical(destino);
}

TEST(ExisteOutraInstancia, SecondStartOfTheSameFileIsFoundAndACopyElsewhereIsNot) {
    TempDir dir("veltrax-instancias");
    const fs::path exeA = InstalarDorminhoco(dir.path() / "corretora");
    const fs::path exeB = InstalarDorminhoco(dir.path() / "outra");

    ProcessoFilho primeiro(exeA);
    ASSERT_GT(primeiro.id(), 0);
    EXPECT_FALSE(app::ExisteOutraInstancia(exeA.string(), primeiro.id())) << "alone, its own entry is excluded";

    ProcessoFilho segundo(exeA);
    ASSERT_GT(segundo.id(), 0);
    EXPECT_TRUE(app::ExisteOutraInstancia(exeA.string(), segundo.id()));
    EXPECT_TRUE(app::ExisteOutraInstancia(exeA.string(), primeiro.id()));

    ProcessoFilho copia(exeB);
    ASSERT_GT(copia.id(), 0);
    EXPECT_FALSE(app::ExisteOutraInstancia(exeB.string(), copia.id()));
    // Reached through a link, the path differs from the one the system reports.
    fs::create_symlink(dir.path() / "corretora", dir.path() / "atalho");
    EXPECT_FALSE(app::ExisteOutraInstancia((dir.path() / "atalho" / "VELTRAX_Integrador").string(), segundo.id()));
}

// ---------------------------------------------------------------------------
// Overlapping synchronisation run

// The refusal names the local time from which the guard lets a run go
// ahead: half an hour after the latest send, rounded up to the minute.
TEST(SincronizacaoSuspeita, TheRefusalSaysFromWhenARunIsAllowed) {
    testsupport::FusoHorario fuso("BRT3");
    const std::time_t agora = 1765717200;  // 2025-12-14 13:00:00 UTC, 10:00:00 local
    const struct {
        double horas;
        std::time_t depois;  // seconds after `agora`
        const char* hora;
    } casos[] = {
        {0.0, 0, "10:30"},
        {5.0 / 60, 0, "10:25"},
        {29.5 / 60, 0, "10:01"},        // 30 s left: the next whole minute
        {0.25, 59, "10:16"},            // 10:00:59 plus 15 minutes
        {-2.0, 0, "10:30"},             // a send time ahead of the server's clock
        {app::kHorasSemResposta, 0, "10:00"},
    };
    for (const auto& c : casos) {
        const std::string linha = app::MotivoSincronizacaoEmAndamento(c.horas, agora + c.depois);
        EXPECT_EQ(linha, std::string(app::kMotivoSincronizacaoEmAndamento) +
                             " Uma nova sincronização será permitida a partir de " + c.hora +
                             " (30 minutos depois do último envio), ou antes, se aquela sincronização registrar o "
                             "seu fim.")
            << c.horas;
    }
}

TEST(SincronizacaoSuspeita, LastRowSincAndTheSmallerTimeStrictlyUnderHalfAnHour) {
    struct Caso {
        const char* versao;
        double dados, anexos;
        bool esperado;
    };
    const Caso casos[] = {
        {"SINC", 0.5, 0.5, false},          // 0.5 is not under 0.5
        {"SINC", 0.499999999, 1.0, true},
        {"SINC", 1.0, 0.499999999, true},
        {"SINC", 0.5, 5.0, false},
        {"SINC", 5.0, 0.5, false},
        {"SINC", -2.0, 5.0, true},          // sender's clock ahead of the server's
        {"SINC", 1.0, 1.0, false},
        {"2.00", 0.0, 0.0, false},
        {"CARGA", 0.1, 0.1, false},
        {"", 0.1, 0.1, false},              // empty table
        {"sinc", 0.1, 0.1, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(app::SincronizacaoSuspeita(c.versao, c.dados, c.anexos), c.esperado)
            << c.versao << " " << c.dados << " " << c.anexos;
    }
}

// Also records which button each question has as its default.
class DialogosComPadrao : public DialogosGravados {
public:
    bool Perguntar(const std::string& titulo, const std::string& texto, app::Icone icone, bool padraoNao) override {
        padroesNao.push_back(padraoNao);
        return DialogosGravados::Perguntar(titulo, texto, icone, padraoNao);
    }
    std::vector<bool> padroesNao;
};

const std::string kTextoPergunta =
    "Parece que existe outra inst\xC3\xA2ncia do Integrador do VELTRAX sendo executada, o que pode ocasionar "
    "erros durante a opera\xC3\xA7\xC3\xA3o.\r\n\r\nConfirma a continuidade do processo?";
const std::string kTituloPergunta = "Aten\xC3\xA7\xC3\xA3o";

enum class Falha { Nenhuma, ConsultaDados, ConsultaAnexos };

struct LinhaControle {
    int codigo;  // 0: assigned by the database
    const char* versao;
};

// A program folder with both databases and a main window started in
// interactive mode; the host's side is changed through separate connections,
// as another machine would.
class SincronizacaoEmAndamento : public testing::Test {
protected:
    PastaProgramaTeste programa;
    DialogosComPadrao dialogos;
    std::unique_ptr<app::TFPrincipal> principal;

    std::unique_ptr<db::Connection> abrir(const std::string& nome) {
        auto c = std::make_unique<db::Connection>();
        c->open(nome, app::ParametrosConexaoHost());
        return c;
    }
    std::unique_ptr<db::Connection> abrirDados() { return abrir(programa.bancos().nomeDados); }
    std::unique_ptr<db::Connection> abrirAnexos() { return abrir(programa.bancos().nomeAnexos); }

    // The send-time column goes away, so the elapsed-time query cannot be prepared.
    static void removerHoraEnvio(db::Connection& banco) {
        banco.executeImmediate("ALTER TABLE VELTRAX_FILA DROP DATAHORA_ENVIO");
        banco.commit();
    }

    void iniciar() {
        principal = std::make_unique<app::TFPrincipal>(programa.ambiente(dialogos));
        inicio::FormCreate(*principal, {});
    }

    // Replaces the bookkeeping rows by `linhas`, inserted in this order.
    void definirControle(db::Connection& dados, const std::vector<LinhaControle>& linhas) {
        dados.executeImmediate("DELETE FROM VELTRAX_SINCRONIZACAO");
        for (const auto& l : linhas) {
            std::string codigo = l.codigo ? std::to_string(l.codigo) : "NULL";
            dados.executeImmediate("INSERT INTO VELTRAX_SINCRONIZACAO (CODIGO, VERSAO, REGISTROS, ANEXOS) VALUES (" +
                                   codigo + ", '" + l.versao + "', -1, -1)");
        }
        dados.commit();
    }

    // No entry of the queue sent, except, when `minutos` is given, one sent
    // that many minutes ago (server clock) and an older one.
    static void definirEnvios(db::Connection& banco, std::optional<int> minutos) {
        banco.executeImmediate("UPDATE VELTRAX_FILA SET DATAHORA_ENVIO = NULL");
        if (minutos) {
            for (int m : {*minutos + 600, *minutos}) {
                banco.executeImmediate(
                    "INSERT INTO VELTRAX_FILA (TABELA, CHAVE, ENVIADO, DATAHORA_ENVIO, OPERACAO) "
                    "VALUES ('CLIENTES', '1', 'T', DATEADD(-" + std::to_string(m) + " MINUTE TO CURRENT_TIMESTAMP), 'U')");
            }
        }
        banco.commit();
    }
};

TEST_F(SincronizacaoEmAndamento, EdgeCasesInEachMode) {
    using std::nullopt;
    struct Caso {
        const char* nome;
        std::vector<LinhaControle> linhas;
        std::optional<int> minutosDados, minutosAnexos;  // last send; nullopt: never
        Falha falha;
        bool suspeita;
    };
    // "30 minutes ago" is set a moment before the check reads it, so the
    // elapsed time read is 0.5 hour or a little more, never less.
    const Caso casos[] = {
        {"empty bookkeeping table", {}, 1, 1, Falha::Nenhuma, false},
        {"end row last", {{0, "SINC"}, {0, "2.00"}}, 1, 1, Falha::Nenhuma, false},
        {"initial-load row last", {{0, "SINC"}, {0, "CARGA"}}, 1, 1, Falha::Nenhuma, false},
        {"SINC, 29 min in attachments, 5 h in data", {{0, "SINC"}, {0, "2.00"}, {0, "SINC"}}, 300, 29,
         Falha::Nenhuma, true},
        {"SINC, 29 min in data, 5 h in attachments", {{0, "SINC"}}, 29, 300, Falha::Nenhuma, true},
        {"SINC, 30 min in both", {{0, "SINC"}}, 30, 30, Falha::Nenhuma, false},
        {"SINC, 31 min in both", {{0, "SINC"}}, 31, 31, Falha::Nenhuma, false},
        {"SINC, never sent in either", {{0, "SINC"}}, nullopt, nullopt, Falha::Nenhuma, false},
        {"SINC, attachments never sent, data 10 min", {{0, "SINC"}}, 10, nullopt, Falha::Nenhuma, true},
        {"SINC has the highest CODIGO though written first", {{20, "SINC"}, {10, "2.00"}}, 1, 1, Falha::Nenhuma,
         true},
        {"end row has the highest CODIGO though written first", {{20, "2.00"}, {10, "SINC"}}, 1, 1,
         Falha::Nenhuma, false},
        {"attachments query fails, data 10 min", {{0, "SINC"}}, 10, nullopt, Falha::ConsultaAnexos, true},
        {"attachments query fails (1.0), data 5 h", {{0, "SINC"}}, 300, nullopt, Falha::ConsultaAnexos, false},
        {"data query fails, attachments 29 min", {{0, "SINC"}}, nullopt, 29, Falha::ConsultaDados, true},
        {"data query fails (1.0), attachments never sent", {{0, "SINC"}}, nullopt, nullopt, Falha::ConsultaDados,
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaProgramaTeste pasta;
        DialogosComPadrao dlg;
        {
            db::Connection dados, anexos;
            dados.open(pasta.bancos().nomeDados, app::ParametrosConexaoHost());
            anexos.open(pasta.bancos().nomeAnexos, app::ParametrosConexaoHost());
            if (c.falha == Falha::ConsultaDados) removerHoraEnvio(dados);
            if (c.falha == Falha::ConsultaAnexos) removerHoraEnvio(anexos);
        }
        app::TFPrincipal p(pasta.ambiente(dlg));
        inicio::FormCreate(p, {});
        {
            db::Connection dados, anexos;
            dados.open(pasta.bancos().nomeDados, app::ParametrosConexaoHost());
            anexos.open(pasta.bancos().nomeAnexos, app::ParametrosConexaoHost());
            definirControle(dados, c.linhas);
            if (c.falha != Falha::ConsultaDados) definirEnvios(dados, c.minutosDados);
            if (c.falha != Falha::ConsultaAnexos) definirEnvios(anexos, c.minutosAnexos);
        }

        // Automatic mode: no question, nothing logged.
        p.ModoAutomatico = true;
        EXPECT_EQ(app::VerificarSincronizacaoEmAndamento(p), c.suspeita);
        EXPECT_TRUE(dlg.perguntas.empty());
        EXPECT_TRUE(pasta.arquivosLog().empty());

        // Interactive mode: a suspected run is asked about; No (or closing
        // the question) refuses, Yes goes on.
        p.ModoAutomatico = false;
        dlg.respostas = {false, true};
        EXPECT_EQ(app::VerificarSincronizacaoEmAndamento(p), c.suspeita) << "answered No";
        EXPECT_FALSE(app::VerificarSincronizacaoEmAndamento(p)) << "answered Yes";
        ASSERT_EQ(dlg.perguntas.size(), c.suspeita ? 2u : 0u);
        for (size_t i = 0; i < dlg.perguntas.size(); ++i) {
            EXPECT_EQ(dlg.perguntas[i].titulo, kTituloPergunta);
            EXPECT_EQ(dlg.perguntas[i].texto, kTextoPergunta);
            EXPECT_EQ(dlg.perguntas[i].icone, app::Icone::Atencao);
            EXPECT_TRUE(dlg.padroesNao[i]) << "No is the default button";
        }
        EXPECT_TRUE(dlg.mensagens.empty());
        EXPECT_TRUE(pasta.arquivosLog().empty());
    }
}

TEST_F(SincronizacaoEmAndamento, SeesRowsAndSendsCommittedByAnotherConnectionBetweenCalls) {
    iniciar();
    principal->ModoAutomatico = true;
    auto dados = abrirDados();
    auto anexos = abrirAnexos();
    definirControle(*dados, {{0, "SINC"}});
    definirEnvios(*dados, std::nullopt);
    definirEnvios(*anexos, std::nullopt);
    EXPECT_FALSE(app::VerificarSincronizacaoEmAndamento(*principal));

    // Another machine sends an attachment entry now: the run under way shows.
    definirEnvios(*anexos, 0);
    EXPECT_TRUE(app::VerificarSincronizacaoEmAndamento(*principal));

    // ... and writes its end row.
    dados->executeImmediate("INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS) VALUES ('2.00', 0, 1)");
    dados->commit();
    EXPECT_FALSE(app::VerificarSincronizacaoEmAndamento(*principal));
}

TEST_F(SincronizacaoEmAndamento, UnreadableBookkeepingRowReachesTheCaller) {
    iniciar();
    {
        auto dados = abrirDados();
        definirControle(*dados, {{0, "SINC"}});
        definirEnvios(*dados, 1);
    }
    principal->IBDBanco.close();  // the data connection is lost
    principal->ModoAutomatico = true;
    EXPECT_THROW(app::VerificarSincronizacaoEmAndamento(*principal), db::DbError);
    principal->ModoAutomatico = false;
    EXPECT_THROW(app::VerificarSincronizacaoEmAndamento(*principal), db::DbError);
    EXPECT_TRUE(dialogos.perguntas.empty());
}

}  // namespace
