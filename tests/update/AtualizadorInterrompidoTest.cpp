// The updater killed at each of its file operations in turn: strace stops it
// with SIGKILL at the Nth call of one system call (fsync, link, rename,
// unlink), for every N until a run gets through. After each, the program
// file is byte for byte the old or the new program, and the next start of
// the integrator runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ExecutarComLimite.h"
#include "support/ProgramaTeste.h"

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

TEST_F(AtualizadorInterrompido, KilledAtEachFileOperationLeavesAWholeProgramThatStarts) {
    int interrompidas = 0;
    for (const std::string chamada : {"fsync", "link", "rename", "unlink"}) {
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

            const auto inicio = testsupport::ExecutarIntegrador(pasta, {"TALU"}, 120000);
            EXPECT_EQ(inicio.codigoSaida, 0) << inicio.saida;
            EXPECT_FALSE(fs::exists(pasta / "VELTRAX_Integrador.old"));
            if (!morto) break;  // every call of this kind has been tried
        }
    }
    EXPECT_GE(interrompidas, 6);
}

}  // namespace
