// The updater killed at each of its steps in turn: strace stops it with
// SIGKILL at the Nth call of one system call (the file operations of the
// swap and of its progress record, the start of each start-up test), for
// every N until a run gets through. After each, the program file is byte
// for byte the old program or the tested new one, the next start of the
// integrator leaves nothing of the update behind and runs its
// synchronisation. A kill in the middle of a start-up test that hangs is
// tried apart.
//
// The same against the Windows updater under wine (ProgramaAlvo.h), where a
// kill is SIGKILL of its wine process, as abrupt as TerminateProcess. There
// the links, renames and removals are wineserver's calls, not the updater
// process's: it is stopped at each flush (FlushFileBuffers is its fsync:
// the progress records, the new file before the link and before the
// rename) and at each fork (wine's own at its start, then the start of each
// start-up test). The rename is wineserver's one call, whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "platform/ExecutarComLimite.h"
#include "platform/ExecutarPrograma.h"
#include "support/ProgramaAlvo.h"
#include "support/ProgramaTeste.h"
#include "update/DownloadsTeste.h"
#include "update/VersaoDescartada.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::readFile;
using testsupport::writeFile;

constexpr const char* kStrace = "/usr/bin/strace";

std::string Integrador() { return testsupport::NomeIntegrador(); }
std::string Baixado() { return "VELTRAX_IntegradorV2.01" + testsupport::SufixoPrograma(); }
std::string Atualizador() { return "VELTRAX_Atualizador" + testsupport::SufixoPrograma(); }

std::string ArquivoAtualizador() {
    return testsupport::AlvoWindows() ? testsupport::ArquivoDaConstrucaoWindows("VELTRAX_Atualizador.exe").string()
                                      : std::string(VELTRAX_ATUALIZADOR_EXE);
}

// The system calls at which the updater is stopped, each at its Nth call
// for every N in turn.
std::vector<std::string> Chamadas() {
    if (testsupport::AlvoWindows()) return {"fsync", "clone"};
    return {"fsync", "fdatasync", "link", "linkat", "rename", "renameat", "unlink", "clone3"};
}

// The updater's arguments as the integrator gives them.
std::vector<std::string> ArgumentosAtualizador(const fs::path& pasta) {
    return {testsupport::CaminhoVistoPeloAlvo(pasta / Integrador()),
            testsupport::CaminhoVistoPeloAlvo(pasta / Baixado()), "999999999", "2.01"};
}

// This environment without a display, with what the Windows program needs.
std::vector<std::string> AmbienteSemTela() {
    auto ambiente = platform::ambienteSem({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    for (const auto& [nome, valor] : testsupport::AmbienteDoAlvo()) ambiente.push_back(nome + "=" + valor);
    return ambiente;
}

class AtualizadorInterrompido : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed";
        antigo = testsupport::BytesIntegradorAlvo();
        // A real integrator, told apart from the running one by its last bytes.
        novo = antigo + "\nveltrax 2.01\n";
    }

    // The folder as the integrator leaves it when it hands over.
    void Preparar() {
        testsupport::InstalarExecutavel(pasta);
        fs::remove(pasta / (Integrador() + ".old"));
        writeFile(pasta / Baixado(), novo);
        fs::permissions(pasta / Baixado(), fs::perms::owner_all);
        fs::remove(pasta / Atualizador());
        fs::copy_file(ArquivoAtualizador(), pasta / Atualizador());
    }

    // The updater run under strace, killed at call `n` of `chamada`.
    platform::ResultadoExecucao Executar(const std::string& chamada, int n) {
        const std::string rastro = (pasta / "strace.txt").string();
        // Without -f: the updater's process alone, not the start-up tests
        // it starts (nor wine's server).
        std::vector<std::string> argumentos = {"-qq", "-o", rastro, "-e", "trace=" + chamada,
                                               "-e", "inject=" + chamada + ":signal=KILL:when=" + std::to_string(n)};
        for (const auto& a : testsupport::ComandoDoPrograma(pasta / Atualizador(), ArgumentosAtualizador(pasta)))
            argumentos.push_back(a);
        return platform::executarComLimite(kStrace, argumentos, AmbienteSemTela(), pasta.string(), 120s, 0);
    }

    testsupport::PastaProgramaTeste programa;
    fs::path pasta = programa.pasta();
    std::string antigo, novo;
    const testsupport::CaixasFechadas caixas;
};

// Nothing of an update is left, and the start ran its synchronisation.
// Windows: an updater stopped after it linked ".old" to the old program,
// before the swap, leaves a second name of the file the start then runs
// from, which no running program's name may lose; it stays, harmless (the
// same file), until the next updater removes it before its own link.
void EsperarConcluida(testsupport::PastaProgramaTeste& programa, size_t sincronizacoesAntes) {
    const fs::path pasta = programa.pasta();
    for (const std::string& nome : {Integrador() + ".old", Baixado(), Atualizador(),
                                    std::string("Veltrax/atualizacao_andamento.txt"), Integrador() + ".substituido"}) {
        std::error_code ec;
        if (testsupport::AlvoWindows() && nome == Integrador() + ".old" &&
            fs::equivalent(pasta / nome, pasta / Integrador(), ec))
            continue;
        EXPECT_FALSE(fs::exists(pasta / nome)) << nome;
    }
    const auto linhas = programa.versoesControle();
    EXPECT_GT(static_cast<size_t>(std::count(linhas.begin(), linhas.end(), "SINC")), sincronizacoesAntes)
        << "no run: " << programa.textoLog();
}

TEST_F(AtualizadorInterrompido, KilledAtEachStepLeavesTheOldOrTheTestedProgramThatStarts) {
    int interrompidas = 0;
    for (const std::string& chamada : Chamadas()) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(chamada + " #" + std::to_string(n));
            Preparar();
            const auto r = Executar(chamada, n);
            ASSERT_FALSE(r.excedeuTempo);
            const bool morto = r.sinal == SIGKILL;
            ASSERT_TRUE(morto || r.codigo == 0) << platform::DescreverFim(r, 120s);
            interrompidas += morto;

            ASSERT_TRUE(fs::is_regular_file(pasta / Integrador()));
            const std::string agora = readFile(pasta / Integrador());
            EXPECT_TRUE(agora == antigo || agora == novo) << agora.size() << " bytes";
            if (!morto) {
                EXPECT_EQ(agora, novo);
            }

            const auto linhas = programa.versoesControle();
            const size_t antes = static_cast<size_t>(std::count(linhas.begin(), linhas.end(), "SINC"));
            const auto inicio = testsupport::ExecutarIntegrador(pasta, {"TALU"}, 120000);
            EXPECT_EQ(inicio.codigoSaida, 0) << inicio.saida;
            EXPECT_EQ(readFile(pasta / Integrador()), agora) << "the start changed the program file";
            EsperarConcluida(programa, antes);
            if (!morto) break;  // every call of this kind has been tried
        }
    }
    EXPECT_GE(interrompidas, testsupport::AlvoWindows() ? 6 : 12);
}

// A release that hangs in its start-up test; the updater killed in the
// middle of it. The test, in a session of its own, lives on until the next
// start ends it; the program file is still the old program, and that start
// discards the version, says so, and runs.
TEST_F(AtualizadorInterrompido, KilledDuringAStartUpTestThatHangsLeavesTheOldProgram) {
    Preparar();
    const std::string travado = testsupport::ProgramaQueResponde("2.01", "trava");
    writeFile(pasta / Baixado(), travado);
    const auto comando = testsupport::ComandoDoPrograma(pasta / Atualizador(), ArgumentosAtualizador(pasta));
    const auto atualizador =
        platform::iniciarPrograma(comando.front(), {comando.begin() + 1, comando.end()}, pasta.string());
    ASSERT_TRUE(atualizador);
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (testsupport::ProcessosDoPrograma(pasta / Baixado()) == 0 &&
           std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(20ms);
    ASSERT_GE(testsupport::ProcessosDoPrograma(pasta / Baixado()), 1) << "the test never started";
    platform::encerrarPrograma(*atualizador, true);
    platform::aguardarFimPrograma(*atualizador, nullptr);
    EXPECT_EQ(readFile(pasta / Integrador()), antigo);

    const auto inicio = testsupport::ExecutarIntegrador(pasta, {"TALU"}, 120000);
    EXPECT_EQ(inicio.codigoSaida, 0) << inicio.saida;
    EXPECT_EQ(readFile(pasta / Integrador()), antigo);
    EsperarConcluida(programa, 0);
    EXPECT_NE(programa.textoLog().find(" - Atualização 2.01 interrompida antes do teste; versão 2.00 mantida\r\n"),
              std::string::npos)
        << programa.textoLog();
    EXPECT_TRUE(atualizacao::DescartadaRecentemente(pasta.string() + "/Veltrax/", "2.01"));
    EXPECT_EQ(testsupport::ProcessosDoPrograma(pasta / Baixado()), 0);
}

}  // namespace
