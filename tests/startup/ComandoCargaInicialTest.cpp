// The initial load from the command line: the echo of the status line, and
// the real executable started without a display.
#include "startup/ComandoCargaInicial.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <signal.h>

#include <QString>
#include <algorithm>
#include <thread>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "app/ConexaoBancos.h"
#include "app/PastasTrabalho.h"
#include "db/Statement.h"
#include "initialload/CargaInicial.h"
#include "initialload/InstalacaoCarga.h"
#include "support/ProgramaAlvo.h"
#include "support/ProgramaTeste.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testsupport::PastaProgramaTeste;
using testsupport::readFile;

TEST(EcoStatus, OneLinePerChangeAndProgressAtMostOncePerSecond) {
    struct Passo {
        int ms;  // clock when the status shows `texto`
        const char* texto;
    };
    const Passo passos[] = {
        {0, ""},                              // cleared: nothing
        {0, "Enviando arquivos... aguarde"},  // written
        {10, "Enviando arquivos... aguarde"},  // unchanged: nothing
        {20, "Enviando 0 de 5"},
        {30, "Gerando arquivo 1 de 5"},  // the first progress line is written
        {400, "Gerando arquivo 2 de 5"},
        {900, "Gerando arquivo 3 de 5"},
        {1030, "Gerando arquivo 4 de 5"},  // a second after the last one written
        {1100, "Gerando arquivo 5 de 5"},
        {1200, "Enviando arquivos... aguarde"},  // other texts are never held back
        {1300, "Processo concluído."},
    };
    std::vector<std::string> escritas;
    std::chrono::steady_clock::time_point agora{};
    cargainicial::EcoStatus eco([&](const std::string& l) { escritas.push_back(l); }, [&] { return agora; });
    for (const Passo& p : passos) {
        agora = std::chrono::steady_clock::time_point(milliseconds(p.ms));
        eco.Observar(p.texto);
    }
    EXPECT_EQ(escritas, (std::vector<std::string>{"Enviando arquivos... aguarde", "Enviando 0 de 5",
                                                  "Gerando arquivo 1 de 5", "Gerando arquivo 4 de 5",
                                                  "Enviando arquivos... aguarde", "Processo concluído."}));
}

struct Resultado {
    bool terminou = false;
    int codigo = -1;
    std::string saida, erros;
};

// `p` set to run the executable in `programa`'s folder, without any
// display, with the waiting phase of the initial load `espera` seconds long.
void PrepararSemTela(QProcess& p, const PastaProgramaTeste& programa, const char* espera,
                     const QStringList& argumentos) {
    auto exe = testsupport::InstalarExecutavel(programa.pasta());
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ambiente.remove(nome);
    for (const auto& [nome, valor] : testsupport::AmbienteDoAlvo())
        ambiente.insert(QString::fromStdString(nome), QString::fromStdString(valor));
    ambiente.insert(cargainicial::kVariavelEspera, espera);
    p.setProcessEnvironment(ambiente);
    const auto comando = testsupport::ComandoDoPrograma(exe, {});
    QStringList args;
    for (auto a = comando.begin() + 1; a != comando.end(); ++a) args << QString::fromStdString(*a);
    p.setProgram(QString::fromStdString(comando.front()));
    p.setArguments(args + argumentos);
    p.setWorkingDirectory(QString::fromStdString(programa.pasta().string()));
}

// The executable in `programa`'s folder, without any display, with the
// waiting phase of the initial load cut to nothing.
Resultado Executar(const PastaProgramaTeste& programa, const QStringList& argumentos) {
    QProcess p;
    PrepararSemTela(p, programa, "0", argumentos);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    Resultado r;
    if (!p.waitForStarted(10000)) return r;
    r.terminou = p.waitForFinished(120000);
    if (!r.terminou) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.saida = testsupport::TextoDoConsole(p.readAllStandardOutput().toStdString());
    r.erros = testsupport::TextoDoConsole(p.readAllStandardError().toStdString());
    return r;
}

TEST(ComandoCargaInicial, WithoutADisplayTheLoadRunsTellsItsProgressAndEndsWithZero) {
    PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::PrepararInstalacaoCarga(programa);
    const Resultado r = Executar(programa, {"--carga-inicial"});
    ASSERT_TRUE(r.terminou) << r.saida << r.erros;
    EXPECT_EQ(r.codigo, 0) << r.saida << r.erros;
    EXPECT_EQ(programa.versoesControle(), (std::vector<std::string>{"CARGA", "SINC", "2.00", "CARGA_FIM"}));
    // The status texts as they changed, then the final message.
    for (const char* texto : {cargainicial::kStatusEspera, cargainicial::kStatusDados, cargainicial::kStatusAnexos,
                              "Gerando arquivo 1 de "})
        EXPECT_NE(r.saida.find(texto), std::string::npos) << texto << "\n" << r.saida;
    const std::string sucesso = "[Informação] A carga inicial para utilização do VELTRAX foi finalizada com sucesso.\n";
    EXPECT_NE(r.saida.find(sucesso), std::string::npos) << r.saida;
    EXPECT_LT(r.saida.find(cargainicial::kStatusEspera), r.saida.find(sucesso));
    // The message is in the run log as well, and nothing else is.
    const std::string log = programa.textoLog();
    EXPECT_NE(log.find("A carga inicial para utilização do VELTRAX foi finalizada com sucesso."), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Erro"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_empty(programa.pasta() / "Veltrax" / "fila"));
    EXPECT_TRUE(fs::exists(programa.pasta() / "Veltrax" / "entregues" / "CORRETORA_1.json"));
}

TEST(ComandoCargaInicial, ARefusedLoadSaysWhyAndEndsWithOne) {
    PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::PrepararInstalacaoCarga(programa);
    fs::create_directories(programa.pasta() / "Veltrax" / "fila" / "sub");
    const Resultado r = Executar(programa, {"--carga-inicial"});
    ASSERT_TRUE(r.terminou) << r.saida << r.erros;
    EXPECT_EQ(r.codigo, 1) << r.saida << r.erros;
    // The folder as the program names it (under wine: on the drive wine
    // gives the root, with Windows' separators).
    const std::string caminho = testsupport::PastaVistaPeloAlvo(programa.pasta() / "Veltrax" / "fila");
    EXPECT_NE(r.saida.find("[Erro] Há arquivos na pasta da fila de transmissão que ainda não foram enviados"),
              std::string::npos)
        << r.saida;
    EXPECT_NE(r.saida.find("DIRETÓRIO:    " + caminho + "\n"), std::string::npos) << r.saida;
    EXPECT_NE(programa.textoLog().find("DIRETÓRIO:    " + caminho), std::string::npos) << programa.textoLog();
    EXPECT_TRUE(programa.versoesControle().empty());
}

// The queue's documents of a real run whose transmitter failed: their
// entries are marked sent, their files wait in the queue folder.
std::set<std::string> DocumentosEmEspera(const PastaProgramaTeste& programa) {
    const fs::path veltrax = programa.pasta() / "Veltrax";
    fs::rename(veltrax / "sendQueue", veltrax / "sendQueue-funciona");
    testsupport::writeFile(veltrax / "sendQueue", "#!/bin/sh\nexit 1\n");
    fs::permissions(veltrax / "sendQueue", fs::perms::owner_all);
    Executar(programa, {"TALU"});
    fs::remove(veltrax / "sendQueue");
    fs::rename(veltrax / "sendQueue-funciona", veltrax / "sendQueue");
    std::set<std::string> nomes;
    for (const auto& e : fs::directory_iterator(veltrax / "fila")) nomes.insert(e.path().filename().string());
    return nomes;
}

std::int64_t Contar(const PastaProgramaTeste& programa, const std::string& sql) {
    db::Connection d;
    d.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
    db::Statement q(d, sql);
    q.open();
    q.fetch();
    return q.field(0u).asInt64();
}

// SIGTERM in the waiting phase ends the load; the documents that waited in
// the queue folder were delivered before it began, none is lost.
TEST(ComandoCargaInicial, ATerminationInTheWaitingPhaseLosesNothing) {
    PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::PrepararInstalacaoCarga(programa);
    const std::set<std::string> esperando = DocumentosEmEspera(programa);
    ASSERT_GE(esperando.size(), 10u);
    const std::int64_t marcadas = Contar(programa, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'T'");

    QProcess carga;
    PrepararSemTela(carga, programa, "120", {"--carga-inicial"});
    carga.start();
    ASSERT_TRUE(carga.waitForStarted(10000));
    std::string saida;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (saida.find(cargainicial::kStatusEspera) == std::string::npos && std::chrono::steady_clock::now() < limite) {
        carga.waitForReadyRead(200);
        saida += carga.readAllStandardOutput().toStdString();
    }
    ASSERT_NE(saida.find(cargainicial::kStatusEspera), std::string::npos) << saida;
    ::kill(static_cast<pid_t>(carga.processId()), SIGTERM);
    ASSERT_TRUE(carga.waitForFinished(30000));

    const fs::path entregues = programa.pasta() / "Veltrax" / "entregues";
    for (const auto& nome : esperando) EXPECT_TRUE(fs::exists(entregues / nome)) << nome;
    EXPECT_EQ(Contar(programa, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'T'"), marcadas);
    EXPECT_TRUE(programa.versoesControle() == std::vector<std::string>({"SINC", "2.00"})) << programa.versoesControle().size();
}

// The executable under the debugger, killed (SIGKILL) where `ponto` is first
// reached; true when it was.
bool MatarEm(const PastaProgramaTeste& programa, const std::string& ponto) {
    auto exe = testsupport::InstalarExecutavel(programa.pasta());
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ambiente.remove(nome);
    ambiente.insert(cargainicial::kVariavelEspera, "0");
    QProcess gdb;
    gdb.setProcessEnvironment(ambiente);
    gdb.setProgram("gdb");
    gdb.setArguments({"-nx", "-batch", "-ex", "set breakpoint pending on", "-ex", QString::fromStdString("break " + ponto),
                      "-ex", "run", "-ex", "kill", "--args", QString::fromStdString(exe.string()), "--carga-inicial"});
    gdb.setWorkingDirectory(QString::fromStdString(programa.pasta().string()));
    gdb.setStandardInputFile(QProcess::nullDevice());
    gdb.start();
    if (!gdb.waitForStarted(10000) || !gdb.waitForFinished(180000)) return false;
    const std::string saida = gdb.readAllStandardOutput().toStdString();
    return saida.find("Breakpoint 1, ") != std::string::npos;
}

bool TemGdb() { return QProcess::execute("gdb", {"-nx", "-batch", "-ex", "quit"}) == 0; }

// Killed after the data procedures ran, before the "CARGA" row: the
// procedures' work was never committed, the data queue is as it was, and
// no load is recorded. Killed once the preparation is committed (at the
// start of the load's run): the row is there, and the next starts finish
// the load and record it complete once nothing is pending.
TEST(ComandoCargaInicial, ALoadKilledAroundItsCargaRowIsNeverLeftWithoutIt) {
    if (!TemGdb()) GTEST_SKIP() << "gdb is not installed";
    {
        PastaProgramaTeste programa;
        testsupport::InstalarTransmissorLocal(programa.pasta());
        testsupport::PrepararInstalacaoCarga(programa);
        const std::int64_t maiorAntes = Contar(programa, "SELECT COALESCE(MAX(CODIGO), 0) FROM VELTRAX_FILA");
        const std::int64_t pendentesAntes = Contar(programa, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'F'");
        ASSERT_TRUE(MatarEm(programa, "cargainicial::InserirLinhaCarga"));
        EXPECT_EQ(Contar(programa, "SELECT COALESCE(MAX(CODIGO), 0) FROM VELTRAX_FILA"), maiorAntes);
        EXPECT_EQ(Contar(programa, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'F'"), pendentesAntes);
        EXPECT_TRUE(programa.versoesControle().empty());
    }
    PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::PrepararInstalacaoCarga(programa);
    ASSERT_TRUE(MatarEm(programa, "sincronizacao::ExecutarSincronizacao"));
    EXPECT_EQ(programa.versoesControle(), std::vector<std::string>{"CARGA"});
    for (int inicio = 0; inicio < 2; ++inicio) {
        const Resultado r = Executar(programa, {"TALU"});
        ASSERT_TRUE(r.terminou) << r.saida << r.erros;
    }
    EXPECT_EQ(Contar(programa, "SELECT COUNT(*) FROM CORRETORA WHERE VELTRAX_CARGA_INICIAL = 'T'"), 1);
    const auto v = programa.versoesControle();
    EXPECT_NE(std::find(v.begin(), v.end(), "CARGA_FIM"), v.end());
}

TEST(ComandoCargaInicial, AStartUpThatCannotOpenTheDatabaseIsARefusal) {
    PastaProgramaTeste programa;
    programa.escreverIni("[FMORV]\r\nBanco_DatabaseName=" + (programa.pasta() / "sumiu.fdb").string() + "\r\n");
    const Resultado r = Executar(programa, {"--carga-inicial"});
    ASSERT_TRUE(r.terminou) << r.saida << r.erros;
    EXPECT_EQ(r.codigo, 1) << r.saida << r.erros;
    EXPECT_NE(programa.textoLog().find("###  ERRO 1 ###"), std::string::npos) << programa.textoLog();
}

// A load refused before it could start says why on standard error, each
// part of the reason a line of its own, with exit code 1.
TEST(ComandoCargaInicial, AStartUpThatEndsTheCommandSaysWhyOnStandardError) {
    struct Caso {
        const char* nome;
        std::function<void(PastaProgramaTeste&)> preparar;
        std::function<std::string(PastaProgramaTeste&)> linhas;
    };
    const std::vector<Caso> casos = {
        {"missing configuration", [](PastaProgramaTeste& p) { p.removerIni(); },
         [](PastaProgramaTeste&) {
             return std::string("###  ERRO 1 ### Problema ao abrir banco de dados.\nCaminho do arquivo INI: \n"
                                "Caminho do banco: \nI/O error during \"open\" operation for file \"\"\n");
         }},
        {"working folder that cannot be created",
         [](PastaProgramaTeste& p) { testsupport::writeFile(p.pasta() / "Veltrax", "um arquivo"); },
         [](PastaProgramaTeste& p) {
             return std::string(app::kLogPastaTrabalho) + p.pastaComBarra() + "Veltrax/: Not a directory\n";
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaProgramaTeste programa;
        c.preparar(programa);
        const Resultado r = Executar(programa, {"--carga-inicial"});
        ASSERT_TRUE(r.terminou) << r.saida << r.erros;
        EXPECT_EQ(r.codigo, 1) << r.saida << r.erros;
        EXPECT_NE(r.erros.find(c.linhas(programa)), std::string::npos) << r.erros;
    }
}

// The load runs, but an attachment of the queue is invalid: its run-log
// entry is echoed on standard error, and the last line (of both streams)
// counts the errors logged; the exit code stays 0.
TEST(ComandoCargaInicial, ErrorsLoggedByTheLoadAreEchoedAndCounted) {
    PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::PrepararInstalacaoCarga(programa);
    {
        db::Connection anexos;
        anexos.open(programa.bancos().nomeAnexos, app::ParametrosConexaoHost());
        anexos.executeImmediate("UPDATE DOCUMENTOS_ANEXOS SET URL = 'ANEXO INVÁLIDO. Arquivo vazio (0KB).' "
                                "WHERE CODIGO = (SELECT MIN(CODIGO) FROM DOCUMENTOS_ANEXOS)");
        anexos.commit();
    }
    const Resultado r = Executar(programa, {"--carga-inicial"});
    ASSERT_TRUE(r.terminou) << r.saida << r.erros;
    EXPECT_EQ(r.codigo, 0) << r.saida << r.erros;
    EXPECT_NE(r.erros.find("ANEXO INVÁLIDO. Arquivo vazio (0KB)."), std::string::npos) << r.erros;
    // Entries of the run log: every line that starts with a stamp; one of
    // them is the load's closing message, the others are its errors.
    const std::string log = programa.textoLog();
    const std::regex carimbo(R"((^|\n)\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2} - )");
    const auto entradas = std::distance(std::sregex_iterator(log.begin(), log.end(), carimbo), std::sregex_iterator());
    ASSERT_GE(entradas, 2) << log;
    const std::string ultima =
        cargainicial::TextoErrosRegistrados(static_cast<int>(entradas - 1),
                                            (programa.pasta() / "Veltrax" / "logs").string() + "/") + "\n";
    ASSERT_GE(r.saida.size(), ultima.size());
    EXPECT_EQ(r.saida.substr(r.saida.size() - ultima.size()), ultima) << r.saida;
    ASSERT_GE(r.erros.size(), ultima.size());
    EXPECT_EQ(r.erros.substr(r.erros.size() - ultima.size()), ultima) << r.erros;
}

TEST(ComandoCargaInicial, HelpListsTheArgumentsAndTaluNeverLoads) {
    PastaProgramaTeste programa;
    const Resultado ajuda = Executar(programa, {"--help"});
    ASSERT_TRUE(ajuda.terminou);
    EXPECT_EQ(ajuda.codigo, 0);
    for (const char* argumento : {"TALU", "--carga-inicial", "--help", "VELTRAX_CARGA_INICIAL_ESPERA"})
        EXPECT_NE(ajuda.saida.find(argumento), std::string::npos) << argumento << "\n" << ajuda.saida;
    // It reads in a terminal: no line wider than 120 characters.
    std::istringstream linhas(ajuda.saida);
    for (std::string linha; std::getline(linhas, linha);)
        EXPECT_LE(QString::fromStdString(linha).size(), 120) << linha;

    const Resultado desconhecido = Executar(programa, {"--carga"});
    ASSERT_TRUE(desconhecido.terminou);
    EXPECT_EQ(desconhecido.codigo, 2);
    EXPECT_NE(desconhecido.erros.find("--carga"), std::string::npos) << desconhecido.erros;

    // The host's keyword first: one automatic run, no initial load.
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::PrepararInstalacaoCarga(programa);
    const Resultado talu = Executar(programa, {"TALU", "--carga-inicial"});
    ASSERT_TRUE(talu.terminou);
    EXPECT_EQ(talu.codigo, 0);
    EXPECT_EQ(programa.versoesControle(), (std::vector<std::string>{"SINC", "2.00"}));
}

}  // namespace
