// The updater killed at each of its steps in turn: strace stops it with
// SIGKILL at the Nth call of one system call (the file operations of the
// swap and of its progress record, the start of each start-up test), for
// every N until a run gets through. After each, the program file is byte
// for byte the old program or the tested new one, the next start of the
// integrator leaves nothing of the update behind and runs its
// synchronisation. A kill in the middle of a start-up test that hangs is
// tried apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "platform/ExecutarComLimite.h"
#include "platform/ExecutarPrograma.h"
#include "support/ProgramaTeste.h"
#include "update/DownloadsTeste.h"
#include "update/VersaoDescartada.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::readFile;
using testsupport::writeFile;

constexpr const char* kStrace = "/usr/bin/strace";

class AtualizadorInterrompido : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed";
        antigo = readFile(VELTRAX_INTEGRADOR_EXE);
        // A real integrator, told apart from the running one by its last bytes.
        novo = antigo + "\nveltrax 2.01\n";
    }

    // The folder as the integrator leaves it when it hands over.
    void Preparar() {
        testsupport::InstalarExecutavel(pasta);
        fs::remove(pasta / "VELTRAX_Integrador.old");
        writeFile(pasta / "VELTRAX_IntegradorV2.01", novo);
        fs::permissions(pasta / "VELTRAX_IntegradorV2.01", fs::perms::owner_all);
        fs::remove(pasta / "VELTRAX_Atualizador");
        fs::copy_file(VELTRAX_ATUALIZADOR_EXE, pasta / "VELTRAX_Atualizador");
    }

    // The updater run under strace, killed at call `n` of `chamada`.
    platform::ResultadoExecucao Executar(const std::string& chamada, int n) {
        const std::string rastro = (pasta / "strace.txt").string();
        return platform::executarComLimite(
            kStrace,
            {"-qq", "-o", rastro, "-e", "trace=" + chamada,
             "-e", "inject=" + chamada + ":signal=KILL:when=" + std::to_string(n),
             (pasta / "VELTRAX_Atualizador").string(), (pasta / "VELTRAX_Integrador").string(),
             (pasta / "VELTRAX_IntegradorV2.01").string(), "999999999", "2.01"},
            platform::ambienteSem({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}), pasta.string(), 120s, 0);
    }

    testsupport::PastaProgramaTeste programa;
    fs::path pasta = programa.pasta();
    std::string antigo, novo;
};

// Nothing of an update is left, and the start ran its synchronisation.
void EsperarConcluida(testsupport::PastaProgramaTeste& programa, size_t sincronizacoesAntes) {
    const fs::path pasta = programa.pasta();
    for (const char* nome : {"VELTRAX_Integrador.old", "VELTRAX_IntegradorV2.01", "VELTRAX_Atualizador",
                             "Veltrax/atualizacao_andamento.txt"})
        EXPECT_FALSE(fs::exists(pasta / nome)) << nome;
    const auto linhas = programa.versoesControle();
    EXPECT_GT(static_cast<size_t>(std::count(linhas.begin(), linhas.end(), "SINC")), sincronizacoesAntes)
        << "no run: " << programa.textoLog();
}

TEST_F(AtualizadorInterrompido, KilledAtEachStepLeavesTheOldOrTheTestedProgramThatStarts) {
    int interrompidas = 0;
    for (const std::string chamada : {"fsync", "fdatasync", "link", "linkat", "rename", "renameat", "unlink", "clone3"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(chamada + " #" + std::to_string(n));
            Preparar();
            const auto r = Executar(chamada, n);
            ASSERT_FALSE(r.excedeuTempo);
            const bool morto = r.sinal == SIGKILL;
            ASSERT_TRUE(morto || r.codigo == 0) << platform::DescreverFim(r, 120s);
            interrompidas += morto;

            ASSERT_TRUE(fs::is_regular_file(pasta / "VELTRAX_Integrador"));
            const std::string agora = readFile(pasta / "VELTRAX_Integrador");
            EXPECT_TRUE(agora == antigo || agora == novo) << agora.size() << " bytes";
            if (!morto) {
                EXPECT_EQ(agora, novo);
            }

            const auto linhas = programa.versoesControle();
            const size_t antes = static_cast<size_t>(std::count(linhas.begin(), linhas.end(), "SINC"));
            const auto inicio = testsupport::ExecutarIntegrador(pasta, {"TALU"}, 120000);
            EXPECT_EQ(inicio.codigoSaida, 0) << inicio.saida;
            EXPECT_EQ(readFile(pasta / "VELTRAX_Integrador"), agora) << "the start changed the program file";
            EsperarConcluida(programa, antes);
            if (!morto) break;  // every call of this kind has been tried
        }
    }
    EXPECT_GE(interrompidas, 12);
}

// A release that hangs in its start-up test; the updater killed in the
// middle of it. The test, in a session of its own, lives on until the next
// start ends it; the program file is still the old program, and that start
// discards the version, says so, and runs.
TEST_F(AtualizadorInterrompido, KilledDuringAStartUpTestThatHangsLeavesTheOldProgram) {
    Preparar();
    const std::string travado = testsupport::ProgramaQueResponde("2.01", "trava");
    writeFile(pasta / "VELTRAX_IntegradorV2.01", travado);
    const auto atualizador = platform::iniciarPrograma(
        (pasta / "VELTRAX_Atualizador").string(),
        {(pasta / "VELTRAX_Integrador").string(), (pasta / "VELTRAX_IntegradorV2.01").string(), "999999999", "2.01"},
        pasta.string());
    ASSERT_TRUE(atualizador);
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (testsupport::ProcessosDoPrograma(pasta / "VELTRAX_IntegradorV2.01") == 0 &&
           std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(testsupport::ProcessosDoPrograma(pasta / "VELTRAX_IntegradorV2.01"), 1) << "the test never started";
    platform::encerrarPrograma(*atualizador, true);
    platform::aguardarFimPrograma(*atualizador, nullptr);
    EXPECT_EQ(readFile(pasta / "VELTRAX_Integrador"), antigo);

    const auto inicio = testsupport::ExecutarIntegrador(pasta, {"TALU"}, 120000);
    EXPECT_EQ(inicio.codigoSaida, 0) << inicio.saida;
    EXPECT_EQ(readFile(pasta / "VELTRAX_Integrador"), antigo);
    EsperarConcluida(programa, 0);
    EXPECT_NE(programa.textoLog().find(" - Atualização 2.01 interrompida antes do teste; versão 2.00 mantida\r\n"),
              std::string::npos)
        << programa.textoLog();
    EXPECT_TRUE(atualizacao::DescartadaRecentemente(pasta.string() + "/Veltrax/", "2.01"));
    EXPECT_EQ(testsupport::ProcessosDoPrograma(pasta / "VELTRAX_IntegradorV2.01"), 0);
}

}  // namespace
