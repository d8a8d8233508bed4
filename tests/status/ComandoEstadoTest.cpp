// "--estado" run as a real process in a program folder: it changes nothing,
// it says why it cannot open the databases, it tells a database held by
// another process, and through a server it answers beside a run.
#include "status/ComandoEstado.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

#include "app/ConexaoBancos.h"
#include "app/Uso.h"
#include "db/Statement.h"
#include "status/MisturaEstado.h"
#include "support/BancosTeste.h"
#include "support/ProgramaTeste.h"
#include "support/TestDatabase.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FbMode;
using testsupport::PastaProgramaTeste;

// `codigo` starts at -1 and then holds whatever `terminar` returns; `saida` is standard output and
// `erros` is standard error, kept apart so each test can demand that one of them is empty.
struct Resultado {
    int codigo = -1;
    std::string saida, erros;
};

// The executable in `pasta`, without a display.
Resultado Executar(const fs::path& pasta, const std::vector<std::string>& argumentos) {
    // The program runs without a display and gets up to 60 seconds to end; both streams are read
    // only after it has ended.
    testsupport::IntegradorIniciado p(pasta, argumentos, testsupport::Tela::Nenhuma);
    Resultado r;
    r.codigo = p.terminar(60000);
    r.erros = p.erro();
    r.saida = p.saidaPadrao();
    return r;
}

// Each carriage return becomes a line feed one for one, so the length never changes: "a\r\nb"
// becomes "a\n\nb", not "a\nb".
std::string comQuebras(std::string texto) {
    for (char& c : texto)
        if (c == '\r') c = '\n';
    return texto;
}

// Every row of the queues and the bookkeeping table, and the broker's
// initial-load flag, as text.
std::vector<std::string> Tabelas(const hostdb::BancosHost& bancos) {
    // Each query opens its own connection, so a row committed by the program under test is seen; a
    // row becomes its fields, each followed by "|", so a change in any column of any row makes the
    // vectors differ.
    std::vector<std::string> r;
    auto ler = [&r](const std::string& nome, const std::string& sql) {
        db::Connection c;
        c.open(nome, app::ParametrosConexaoHost());
        db::Statement q(c, sql);
        q.open();
        while (q.fetch()) {
            std::string linha;
            for (unsigned i = 0; i < q.columnCount(); ++i) linha += q.field(i).asText() + "|";
            r.push_back(linha);
        }
    };
    // The order is fixed (data queue, attachments queue, bookkeeping rows, broker flag), and the
    // rows are ordered by CODIGO, so two snapshots compare element by element.
    ler(bancos.nomeDados, "SELECT * FROM VELTRAX_FILA ORDER BY CODIGO");
    ler(bancos.nomeAnexos, "SELECT * FROM VELTRAX_FILA ORDER BY CODIGO");
    ler(bancos.nomeDados, "SELECT * FROM VELTRAX_SINCRONIZACAO ORDER BY CODIGO");
    ler(bancos.nomeDados, "SELECT VELTRAX_CARGA_INICIAL FROM CORRETORA");
    return r;
}

// Every entry under `pasta` with its kind, size, time and permissions.
std::map<std::string, std::string> Conteudo(const fs::path& pasta) {
    // Keys are paths relative to `pasta`, so the map is the same whatever the temporary folder is
    // called; folders carry no size, and a regular file of one byte reads "file 1 …" followed by
    // its raw write time and its permission bits as an integer.
    std::map<std::string, std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(pasta)) {
        const bool arquivo = e.is_regular_file();
        r[fs::relative(e.path(), pasta).string()] =
            std::string(arquivo ? "file " + std::to_string(e.file_size()) : "folder") + " " +
            std::to_string(e.last_write_time().time_since_epoch().count()) + " " +
            std::to_string(static_cast<int>(e.status().permissions()));
    }
    return r;
}

// Files start-up would remove or create: a partial document of a process
// that no longer runs, the old program kept by an update, the updater, and
// a run log of an earlier process.
void PastaDepoisDeExecucoes(const fs::path& pasta) {
    // Each file below is created after the mix folder is prepared, so a start-up that cleaned them
    // up or added a log would change the snapshot taken later.
    testsupport::PrepararPastaMistura(pasta);
    // A name for a partial document left by a process id that is not running.
    testsupport::writeFile(pasta / "Veltrax" / "fila" / ".CLIENTES_1;9_9.json.tmp-999999999", "{");
    testsupport::writeFile(pasta / "VELTRAX_Integrador.old", "antigo");
    testsupport::writeFile(pasta / "VELTRAX_Atualizador", "atualizador");
    fs::create_directories(pasta / "Veltrax" / "logs");
    testsupport::writeFile(pasta / "Veltrax" / "logs" / "integrador-4312-1.log", "2024-05-10 11-00-00 - x\r\n");
}

// Both cases run in a fresh program folder; a report that wrote a row, touched a file or created
// one fails the comparison made after both forms have run.
TEST(ComandoEstado, ChangesNoRowAndNoFileInEitherForm) {
    struct Caso {
        const char* descricao;
        void (*prepararPasta)(const fs::path&);
    };
    const Caso casos[] = {
        {"a folder as the host installs it", [](const fs::path&) {}},
        {"a folder after runs", PastaDepoisDeExecucoes},
    };
    for (const Caso& c : casos) {
        PastaProgramaTeste programa;
        testsupport::PrepararMistura(programa.bancos());
        {
            // A load found complete now: only a start of the program records it.
            db::Connection d;
            d.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
            d.executeImmediate("INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS) VALUES ('CARGA', 0, 0)");
            d.commit();
        }
        // The folder is prepared before the executable is installed, so the snapshot taken next
        // already includes the executable itself.
        c.prepararPasta(programa.pasta());
        testsupport::InstalarExecutavel(programa.pasta());
        const auto tabelas = Tabelas(programa.bancos());
        const auto conteudo = Conteudo(programa.pasta());
        // The plain and JSON forms run one after the other in the same folder, and the snapshots
        // are compared only after both, so a change made by either form is caught.
        for (const auto& argumentos : {std::vector<std::string>{"--estado"}, {"--estado", "--json"}}) {
            const Resultado r = Executar(programa.pasta(), argumentos);
            EXPECT_EQ(r.codigo, 0) << c.descricao << "\n" << r.erros;
            // "Pendente" must appear in both forms, which shows that each one read the queues
            // prepared above.
            EXPECT_NE(r.saida.find("Pendente"), std::string::npos) << c.descricao << "\n" << r.saida;
            EXPECT_EQ(r.erros, "") << c.descricao;
        }
        EXPECT_EQ(Tabelas(programa.bancos()), tabelas) << c.descricao;
        EXPECT_EQ(Conteudo(programa.pasta()), conteudo) << c.descricao;
    }
}

// Each breakage is checked twice: first the report's exit code and reason, then the same folder
// started as TALU, whose log must hold exactly the report's words.
TEST(ComandoEstado, ABrokenConfigurationEndsWithOneAndTheReasonStartUpWouldLog) {
    struct Caso {
        const char* descricao;
        void (*quebrar)(PastaProgramaTeste&);
        const char* inicio;  // the reason's first line
    };
    const Caso casos[] = {
        {"no configuration file", [](PastaProgramaTeste& p) { p.removerIni(); },
         "###  ERRO 1 ### Problema ao abrir banco de dados.\nCaminho do arquivo INI: \nCaminho do banco: \n"},
        {"a data database that does not exist",
         [](PastaProgramaTeste& p) {
             // The INI names a data file inside the folder that was never created, with CRLF line
             // ends like the host's file.
             p.escreverIni("[FMORV]\r\nBanco_DatabaseName=" + (p.pasta() / "sumiu.fdb").string() + "\r\n");
         },
         "###  ERRO 1 ### Problema ao abrir banco de dados.\nCaminho do arquivo INI: "},
        {"no attachments database named",
         [](PastaProgramaTeste& p) {
             db::Connection d;
             d.open(p.bancos().nomeDados, app::ParametrosConexaoHost());
             // An empty attachments path in PARAMETROS leaves the data database open but gives no
             // attachments database to open, which is the ERRO 2 case.
             d.executeImmediate("UPDATE PARAMETROS SET CAMINHO_BASE_ANEXOS = '' WHERE CODIGO = 1");
             d.commit();
         },
         "###  ERRO 2 ### Problema ao abrir banco de dados de ANEXOS.\nCaminho do banco: \n"},
    };
    for (const Caso& c : casos) {
        PastaProgramaTeste programa;
        c.quebrar(programa);
        const Resultado r = Executar(programa.pasta(), {"--estado", "--json"});
        EXPECT_EQ(r.codigo, 1) << c.descricao << "\n" << r.erros;
        EXPECT_EQ(r.saida, "") << c.descricao;
        // `rfind(inicio, 0) == 0` holds only when `erros` begins with `inicio`, so only the first
        // line or lines of the reason are fixed.
        EXPECT_EQ(r.erros.rfind(c.inicio, 0), 0u) << c.descricao << "\n" << r.erros;
        // A report that fails must not create the program's working folder, unlike the TALU start
        // below.
        EXPECT_FALSE(fs::exists(programa.pasta() / "Veltrax")) << c.descricao << ": a run-log folder was created";

        // A start in the same folder logs the very same reason.
        Executar(programa.pasta(), {"TALU"});
        const auto logs = programa.arquivosLog();
        ASSERT_EQ(logs.size(), 1u) << c.descricao;
        // The placeholder is 22 characters long (10 + 1 + 8 + 3), the width of the stamp before
        // the entry's text.
        const size_t kDataHora = std::string("yyyy-mm-dd HH-nn-ss - ").size();
        const std::string entrada = testsupport::readFile(logs.front()).substr(kDataHora);
        // The report's text plus a line feed must equal the log entry once its carriage returns
        // have become line feeds.
        EXPECT_EQ(comQuebras(entrada), r.erros + "\n") << c.descricao;
    }
}

// A transmitter that takes its time: it holds the run that started it open
// (its start row written, its end row not yet) until the integrator ends.
void InstalarTransmissorQueSegura(const fs::path& pasta) {
    fs::create_directories(pasta / "Veltrax");
    const auto destino = pasta / "Veltrax" / "sendQueue";
    // The script leaves its mark and then polls every 0.1 s until its parent process is gone, so
    // the run's end row cannot be written while the test needs the run held open.
    testsupport::writeFile(destino,
                           "#!/bin/sh\n"
                           ": > transmissor-iniciado\n"
                           "while kill -0 \"$PPID\" 2>/dev/null; do sleep 0.1; done\n");
    // `owner_all` replaces every permission bit with owner read, write and execute, which makes
    // the script runnable by the test's user.
    fs::permissions(destino, fs::perms::owner_all);
}

// An automatic run started in `programa`, held open by its transmitter.
std::unique_ptr<testsupport::IntegradorIniciado> RunEmAndamento(const PastaProgramaTeste& programa) {
    // Attachments are marked as already stored, so the run neither uploads nor needs the network
    // before it reaches its transmitter.
    testsupport::AnexosJaNoArmazenamento(programa.bancos());  // no upload, no network
    InstalarTransmissorQueSegura(programa.pasta());
    auto run = std::make_unique<testsupport::IntegradorIniciado>(programa.pasta(), std::vector<std::string>{"TALU"},
                                                                  testsupport::Tela::Nenhuma);
    const auto marca = programa.pasta() / "Veltrax" / "transmissor-iniciado";
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The wait stops at the mark, when the run has ended, or after 60 seconds; `EXPECT_TRUE` lets
    // the run be returned even on failure, and callers then assert that it is still running.
    while (!fs::exists(marca) && run->rodando() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(marca)) << "the run did not reach its transmitter\n" << run->saida();
    return run;
}

// The embedded engine is the default folder mode here, so the held run's open databases are what
// the report meets.
TEST(ComandoEstado, WithTheEmbeddedEngineADatabaseHeldByARunEndsWithThree) {
    PastaProgramaTeste programa;
    auto run = RunEmAndamento(programa);
    ASSERT_TRUE(run->rodando());
    for (const auto& argumentos : {std::vector<std::string>{"--estado"}, {"--estado", "--json"}}) {
        const Resultado r = Executar(programa.pasta(), argumentos);
        EXPECT_EQ(r.codigo, estado::kCodigoBancosEmUso) << r.erros << r.saida;
        // The message is followed by a line naming the data database, the first one the report
        // tries to open.
        EXPECT_EQ(r.erros, std::string(estado::kMensagemBancosEmUso) + "\nBanco: " + programa.bancos().nomeDados + "\n");
        EXPECT_EQ(r.saida, "");
    }
    EXPECT_TRUE(run->rodando()) << "the run did not stay open while the report was asked for";
}

// Only a Firebird server lets two processes open the same databases, so the test is skipped
// without one.
TEST(ComandoEstado, ThroughTheServerItAnswersBesideARunUnderWay) {
    if (!testsupport::testServer()) GTEST_SKIP() << "no Firebird server (set VELTRAX_TEST_FB_SERVER)";
    PastaProgramaTeste programa(FbMode::Server);
    auto run = RunEmAndamento(programa);
    ASSERT_TRUE(run->rodando());
    const Resultado r = Executar(programa.pasta(), {"--estado", "--json"});
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_TRUE(run->rodando()) << "the run ended before the report: nothing was shown beside it";
    // A key that is missing reads as false, 0 or null, so each expectation below also fails when
    // its key is absent.
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.saida)).object();
    const QJsonObject ultima = json["ultima_execucao"].toObject();
    EXPECT_TRUE(ultima["sem_fim"].toBool()) << r.saida;
    EXPECT_TRUE(ultima["guarda_recusaria"].toBool()) << r.saida;  // its sends are minutes old
    EXPECT_FALSE(ultima["inicio"].isNull()) << r.saida;
    // The run's documents wait for the transmitter that holds it.
    EXPECT_GT(json["pasta_fila"].toObject()["documentos"].toInteger(), 0) << r.saida;
    EXPECT_TRUE(json["pasta_fila"].toObject()["sendqueue"].toBool()) << r.saida;

    // The plain form must state the guard's refusal in words, the same fact as `guarda_recusaria`
    // in the JSON form.
    const Resultado texto = Executar(programa.pasta(), {"--estado"});
    EXPECT_EQ(texto.codigo, 0) << texto.erros;
    EXPECT_NE(texto.saida.find("guarda contra execução simultânea: recusaria uma sincronização agora"),
              std::string::npos)
        << texto.saida;
}

// A "server" on loopback that takes connections and never answers.
class ServidorMudo {
public:
    ServidorMudo() {
        // Binding to port 0 lets the system choose a free loopback port; `getsockname` then reads
        // back which one it chose.
        escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        // A failure is recorded with `ADD_FAILURE` but does not stop the constructor, so `porta_`
        // may then be meaningless.
        if (::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 || ::listen(escuta_, 4) != 0 ||
            ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
            ADD_FAILURE() << "no loopback socket";
        porta_ = ntohs(endereco.sin_port);
    }
    ~ServidorMudo() {
        if (conexao_ >= 0) ::close(conexao_);
        ::close(escuta_);
    }
    int porta() const { return porta_; }
    // Waits for the client's connection and takes it (without a word).
    bool aceitar(int limiteMs) {
        pollfd p{escuta_, POLLIN, 0};
        if (::poll(&p, 1, limiteMs) != 1) return false;
        // The accepted socket is kept open and never read or written, so the client is left
        // waiting for an answer that never comes.
        conexao_ = ::accept(escuta_, nullptr, nullptr);
        return conexao_ >= 0;
    }

private:
    int escuta_ = -1, conexao_ = -1, porta_ = 0;
};

TEST(ComandoEstado, CtrlCOrSigtermEndsItWhileItWaitsOnAServerThatDoesNotAnswer) {
    for (int sinal : {SIGINT, SIGTERM}) {
        PastaProgramaTeste programa;
        ServidorMudo servidor;
        // Firebird's host/port:path form points the data database at the silent server, so opening
        // it blocks.
        programa.escreverIni("[FMORV]\r\nBanco_DatabaseName=127.0.0.1/" + std::to_string(servidor.porta()) +
                             ":/nenhum/dados.fdb\r\n");
        testsupport::IntegradorIniciado p(programa.pasta(), {"--estado"}, testsupport::Tela::Nenhuma);
        // The signal is sent only after the report has connected, so it lands while the report
        // waits on the server and not during start-up.
        ASSERT_TRUE(servidor.aceitar(30000)) << "the report never attached";
        ASSERT_TRUE(p.rodando()) << p.saida();
        p.sinal(sinal);
        // The report must end within five seconds with the interruption code, for both SIGINT and
        // SIGTERM.
        EXPECT_EQ(p.terminar(5000), estado::kCodigoInterrompido) << sinal;
        EXPECT_FALSE(p.rodando()) << "signal " << sinal << " did not end the report";
    }
}

// Every case shares one folder, so the final check shows that neither help nor any rejected
// argument created the working folder.
TEST(ComandoEstado, HelpListsItAndAnArgumentItDoesNotTakeIsNamed) {
    PastaProgramaTeste programa;
    const Resultado ajuda = Executar(programa.pasta(), {"--help"});
    EXPECT_EQ(ajuda.codigo, 0);
    EXPECT_NE(ajuda.saida.find("--estado [--json | --verificar [--aviso MIN] [--critico MIN]]"), std::string::npos)
        << ajuda.saida;
    struct Caso {
        std::vector<std::string> argumentos;
        const char* nomeado;
    };
    // The unknown argument is named wherever it stands: alone after `--estado`, after `--json`, or
    // before it.
    const Caso casos[] = {
        {{"--estado", "--xml"}, "--xml"},
        {{"--estado", "--json", "agora"}, "agora"},
        {{"--estado", "agora", "--json"}, "agora"},
    };
    for (const Caso& c : casos) {
        const Resultado r = Executar(programa.pasta(), c.argumentos);
        EXPECT_EQ(r.codigo, 2) << c.nomeado;
        // The complete help text follows the one-line reason on standard error, and nothing goes
        // to standard output.
        EXPECT_EQ(r.erros, "Argumento desconhecido: " + std::string(c.nomeado) + "\n" + app::kTextoAjuda);
        EXPECT_EQ(r.saida, "");
    }
    EXPECT_FALSE(fs::exists(programa.pasta() / "Veltrax"));
}

}  // namespace
