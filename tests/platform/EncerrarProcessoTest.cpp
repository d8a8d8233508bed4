// Ending processes this program did not start, and asking one to end without
// reaching others (this one included).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/AlcaProcesso.h"
#include "platform/ExecutarPrograma.h"
#include "platform/Processo.h"
#ifdef _WIN32
#include "platform/IniciarProcesso_win.h"
#endif
#include "tests/platform/ProcessoAlheio.h"
#include "tests/platform/ProgramaAuxiliar.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ProcessoAlheio;

// The start's clean-up of an interrupted update ends by force the start-up
// tests a killed updater left running: processes of another program run.
TEST(EncerrarPrograma, AForcedEndReachesAProcessThisProgramDidNotStart) {
    ProcessoAlheio alheio({"dormir", "60000"});
    ASSERT_NE(alheio.id(), 0);
    ASSERT_FALSE(alheio.terminou(200ms));
    platform::encerrarPrograma(alheio.id(), true);
    EXPECT_TRUE(alheio.terminou(5s));
}

// Asked through a hold (as the updater asks the integrator), a process
// that is no console group this program made gets the shutdown request of
// its own and nothing that could reach every process of the console: this
// test's process goes on. (Wine sends no console control event at all; on
// Windows a Ctrl+Break to a process id that is no group root reaches every
// process of the console.)
TEST(EncerrarPrograma, AskingAProcessOutsideAGroupOfThisProgramToEndReachesNoOtherProcess) {
    ProcessoAlheio ouvinte({"ouvir"});
    ASSERT_NE(ouvinte.id(), 0);
    platform::AlcaProcesso alca(ouvinte.id());
    ASSERT_TRUE(alca.valida());
    // Asked again until it has ended: it listens only once it has started.
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while (!ouvinte.terminou(100ms) && std::chrono::steady_clock::now() < limite) alca.pedirFim();
    ASSERT_TRUE(ouvinte.terminou(0ms));
#ifdef _WIN32
    EXPECT_EQ(ouvinte.codigo(), 42);  // it heard the request
#else
    EXPECT_TRUE(ouvinte.codigo() == 42 || ouvinte.codigo() == 128 + 15) << ouvinte.codigo();  // or SIGTERM came first
#endif
    EXPECT_TRUE(platform::processoExiste(platform::idProcesso()));
}

#ifdef _WIN32
// Which ids may get a Ctrl+Break (the choice the test above cannot show
// under wine): the roots of the console groups this program started, while
// it holds them.
TEST(EncerrarPrograma, OnlyTheGroupsThisProgramStartedAndHoldsMayGetACtrlBreak) {
    long iniciado = 0;
    {
        testsupport::ProgramaAuxiliar proprio({"dormir", "60000"});
        ASSERT_TRUE(proprio.iniciado());
        iniciado = proprio.id();
        EXPECT_TRUE(platform::win::grupoIniciado(static_cast<DWORD>(iniciado)));
        ProcessoAlheio alheio({"dormir", "60000"});
        ASSERT_NE(alheio.id(), 0);
        EXPECT_FALSE(platform::win::grupoIniciado(static_cast<DWORD>(alheio.id())));
    }
    EXPECT_FALSE(platform::win::grupoIniciado(static_cast<DWORD>(iniciado)));  // waited for: its id may be reused
    EXPECT_FALSE(platform::win::grupoIniciado(::GetCurrentProcessId()));
    EXPECT_FALSE(platform::win::grupoIniciado(0));
}
#endif

}  // namespace
