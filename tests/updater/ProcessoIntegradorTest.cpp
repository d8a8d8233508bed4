// Finding and ending processes by their executable, in this process.
#include <gtest/gtest.h>

#include "updater/ProcessoIntegrador.h"
#include "updater/ProcessosTeste.h"

namespace {

using namespace testeatualizador;

struct Programa {
    Programa() { fs::copy_file("/bin/sleep", arquivo); }
    testsupport::TempDir dir{"veltrax-processo"};
    fs::path arquivo = dir / ("VELTRAX_Teste_" + std::to_string(::getpid()));
};

TEST(ProcessosDoAtualizador, NamesAndFindsARunningProgram) {
    Programa p;
    EXPECT_EQ(atualizador::ProcessoPorNome(p.arquivo.filename().string()), 0);
    EXPECT_EQ(atualizador::ProcessoDoPrograma(p.arquivo.string()), 0);
    Filho f(p.arquivo, {"60"});
    EXPECT_EQ(atualizador::NomeDoProcesso(f.id()), p.arquivo.filename().string());
    EXPECT_EQ(atualizador::ProcessoPorNome(p.arquivo.filename().string()), f.id());
    EXPECT_EQ(atualizador::ProcessoDoPrograma(p.arquivo.string()), f.id());
    EXPECT_TRUE(atualizador::ProgramaEmExecucao(f.id(), p.arquivo.string()));
    EXPECT_FALSE(atualizador::ProgramaEmExecucao(f.id(), "/bin/sleep"));
    ASSERT_EQ(::kill(f.id(), SIGKILL), 0);
    ASSERT_EQ(f.sinalDoFim(), SIGKILL);
    EXPECT_EQ(atualizador::NomeDoProcesso(f.id()), "");
}

TEST(ProcessosDoAtualizador, EndsNothingButTheProgramItIsGiven) {
    Programa p;
    Filho outro("/bin/sleep", {"60"});
    atualizador::EncerrarProcesso(outro.id(), 100, p.arquivo.string());
    EXPECT_EQ(outro.sinalDoFim(200ms), std::nullopt);
    // This process itself is never signalled (the test would end here).
    atualizador::EncerrarProcesso(::getpid(), 100, fs::read_symlink("/proc/self/exe").string());
    atualizador::EncerrarProcesso(outro.id(), 100, "/bin/sleep");
    EXPECT_EQ(outro.sinalDoFim(), SIGTERM);
}

}  // namespace
