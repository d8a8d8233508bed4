// The initial load from the command line: the echo of the status line, and
// the real executable started without a display.
#include "initialload/ComandoCargaInicial.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/ConexaoBancos.h"
#include "db/Statement.h"
#include "initialload/CargaInicial.h"
#include "initialload/InstalacaoCarga.h"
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
    // The steps trace the one-second hold on progress lines: "Gerando arquivo 1 de 5" at 30 ms is
    // written, 400 and 900 ms fall within a second of it and are dropped, 1030 ms is written
    // because 1030 − 30 ≥ 1000, and 1100 ms is dropped again; the non-progress texts at 1200 and
    // 1300 ms are written at once.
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
    // The writer collects every emitted line, and the clock callback returns `agora`, so the test,
    // not real time, decides when each step happens.
    cargainicial::EcoStatus eco([&](const std::string& l) { escritas.push_back(l); }, [&] { return agora; });
    for (const Passo& p : passos) {
        // The clock is set before each Observar call, so the step is judged at its own `ms`,
        // counted from the steady_clock epoch.
        agora = std::chrono::steady_clock::time_point(milliseconds(p.ms));
        eco.Observar(p.texto);
    }
    EXPECT_EQ(escritas, (std::vector<std::string>{"Enviando arquivos... aguarde", "Enviando 0 de 5",
                                                  "Gerando arquivo 1 de 5", "Gerando arquivo 4 de 5",
                                                  "Enviando arquivos... aguarde", "Processo concluído."}));
}

// The outcome of one run of the executable; `codigo` stays -1 unless the process ended normally.
struct Resultado {
    bool terminou = false;
    int codigo = -1;
    std::string saida, erros;
};

// The executable in `programa`'s folder, without any display, with the
// waiting phase of the initial load cut to nothing.
Resultado Executar(const PastaProgramaTeste& programa, const QStringList& argumentos) {
    // The process runs this returned executable with the folder as its working directory.
    auto exe = testsupport::InstalarExecutavel(programa.pasta());
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // All three display variables are removed, so the child finds no display, which is the case
    // these tests exercise.
    for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ambiente.remove(nome);
    ambiente.insert(cargainicial::kVariavelEspera, "0");
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setProgram(QString::fromStdString(exe.string()));
    p.setArguments(argumentos);
    p.setWorkingDirectory(QString::fromStdString(programa.pasta().string()));
    // Standard input is the null device, so any read by the child gets end of file at once instead
    // of blocking the test.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    Resultado r;
    // If the process does not start within 10 s, the result has terminou false and codigo -1.
    if (!p.waitForStarted(10000)) return r;
    r.terminou = p.waitForFinished(120000);
    // After a 120 s timeout the process is killed and given 5 s to exit; a killed process is not a
    // NormalExit, so codigo becomes -1.
    if (!r.terminou) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both streams are read only after the wait, so they hold all the buffered output.
    r.saida = p.readAllStandardOutput().toStdString();
    r.erros = p.readAllStandardError().toStdString();
    return r;
}

// Joins every run-log file of the folder, in the order arquivosLog gives them.
std::string Log(const PastaProgramaTeste& programa) {
    std::string texto;
    for (const auto& arquivo : programa.arquivosLog()) texto += readFile(arquivo);
    return texto;
}

// The VERSAO markers in CODIGO order show which phases ran; the tests compare the whole sequence
// to tell a load from an ordinary run.
std::vector<std::string> Versoes(const PastaProgramaTeste& programa) {
    db::Connection d;
    d.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
    db::Statement q(d, "SELECT VERSAO FROM VELTRAX_SINCRONIZACAO ORDER BY CODIGO");
    q.open();
    std::vector<std::string> r;
    while (q.fetch()) r.push_back(q.field(0u).asText());
    return r;
}

TEST(ComandoCargaInicial, WithoutADisplayTheLoadRunsTellsItsProgressAndEndsWithZero) {
    PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::PrepararInstalacaoCarga(programa);
    const Resultado r = Executar(programa, {"--carga-inicial"});
    ASSERT_TRUE(r.terminou) << r.saida << r.erros;
    EXPECT_EQ(r.codigo, 0) << r.saida << r.erros;
    // A full load records CARGA, SINC, 2.00 and CARGA_FIM; the TALU run further down records only
    // SINC and 2.00.
    EXPECT_EQ(Versoes(programa), (std::vector<std::string>{"CARGA", "SINC", "2.00", "CARGA_FIM"}));
    // The status texts as they changed, then the final message.
    for (const char* texto : {cargainicial::kStatusEspera, cargainicial::kStatusDados, cargainicial::kStatusAnexos,
                              "Gerando arquivo 1 de "})
        EXPECT_NE(r.saida.find(texto), std::string::npos) << texto << "\n" << r.saida;
    const std::string sucesso = "[Informação] A carga inicial para utilização do VELTRAX foi finalizada com sucesso.\n";
    EXPECT_NE(r.saida.find(sucesso), std::string::npos) << r.saida;
    // The wait status must be printed before the success message.
    EXPECT_LT(r.saida.find(cargainicial::kStatusEspera), r.saida.find(sucesso));
    // The message is in the run log as well, and nothing else is.
    const std::string log = Log(programa);
    EXPECT_NE(log.find("A carga inicial para utilização do VELTRAX foi finalizada com sucesso."), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Erro"), std::string::npos) << log;
    // Delivery leaves the queue folder empty, and the broker document ends up in "entregues".
    EXPECT_TRUE(fs::is_empty(programa.pasta() / "Veltrax" / "fila"));
    EXPECT_TRUE(fs::exists(programa.pasta() / "Veltrax" / "entregues" / "CORRETORA_1.json"));
}

TEST(ComandoCargaInicial, ARefusedLoadSaysWhyAndEndsWithOne) {
    PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::PrepararInstalacaoCarga(programa);
    // A subfolder inside the queue folder means it cannot be fully emptied, so the load is refused
    // before any marker is written, which is why Versoes is empty.
    fs::create_directories(programa.pasta() / "Veltrax" / "fila" / "sub");
    const Resultado r = Executar(programa, {"--carga-inicial"});
    ASSERT_TRUE(r.terminou) << r.saida << r.erros;
    EXPECT_EQ(r.codigo, 1) << r.saida << r.erros;
    // The refused folder is reported with a trailing slash, both on stdout and in the log.
    const std::string caminho = (programa.pasta() / "Veltrax" / "fila").string() + "/";
    EXPECT_NE(r.saida.find("[Erro] O sistema não conseguiu excluir todos os arquivos"), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("DIRETÓRIO:    " + caminho + "\n"), std::string::npos) << r.saida;
    EXPECT_NE(Log(programa).find("DIRETÓRIO:    " + caminho), std::string::npos) << Log(programa);
    EXPECT_TRUE(Versoes(programa).empty());
}

TEST(ComandoCargaInicial, AStartUpThatCannotOpenTheDatabaseIsARefusal) {
    PastaProgramaTeste programa;
    // The ini points the database at a file that does not exist, and neither a transmitter nor a
    // load installation is prepared; the run ends with 1 and "###  ERRO 1 ###" in the log.
    programa.escreverIni("[FMORV]\r\nBanco_DatabaseName=" + (programa.pasta() / "sumiu.fdb").string() + "\r\n");
    const Resultado r = Executar(programa, {"--carga-inicial"});
    ASSERT_TRUE(r.terminou) << r.saida << r.erros;
    EXPECT_EQ(r.codigo, 1) << r.saida << r.erros;
    EXPECT_NE(Log(programa).find("###  ERRO 1 ###"), std::string::npos) << Log(programa);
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
    // An unknown argument ends with 2 and is named on standard error.
    EXPECT_EQ(desconhecido.codigo, 2);
    EXPECT_NE(desconhecido.erros.find("--carga"), std::string::npos) << desconhecido.erros;

    // The host's keyword first: one automatic run, no initial load.
    testsupport::InstalarTransmissorLocal(programa.pasta());
    testsupport::PrepararInstalacaoCarga(programa);
    // With TALU first, the run exits with 0 and records only SINC and 2.00, even though
    // --carga-inicial follows.
    const Resultado talu = Executar(programa, {"TALU", "--carga-inicial"});
    ASSERT_TRUE(talu.terminou);
    EXPECT_EQ(talu.codigo, 0);
    EXPECT_EQ(Versoes(programa), (std::vector<std::string>{"SINC", "2.00"}));
}

}  // namespace
