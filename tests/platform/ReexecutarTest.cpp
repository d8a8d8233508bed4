// Running another program in place of this process (reexecutar): the
// helper program runs itself again, and what reaches the old process id
// reaches the program now running for it. On Linux it is the same process;
// on Windows a waiter under the old id with the program in a job of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "platform/AlcaProcesso.h"
#include "platform/Processo.h"
#include "platform/Processos.h"
#include "platform/Reexecutar.h"
#include "tests/platform/ProgramaAuxiliar.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ProgramaAuxiliar;

// The ids on the re-executed program's line "reexecutado <id> <replaced id>".
struct Reexecutado {
    long id = 0;
    long substituido = -1;
};

Reexecutado AguardarReexecucao(ProgramaAuxiliar& programa) {
    Reexecutado r;
    const auto linha = programa.aguardarLinhaComecando("reexecutado ");
    EXPECT_TRUE(linha) << "the program did not run again";
    if (linha) std::istringstream(linha->substr(12)) >> r.id >> r.substituido;
    EXPECT_TRUE(programa.aguardarLinha("pronto"));
    return r;
}

TEST(Reexecutar, TheProgramRunsForTheOldIdWhichTellsItsExitCode) {
    ProgramaAuxiliar programa({"reexecutar"});
    ASSERT_TRUE(programa.iniciado());
    const Reexecutado r = AguardarReexecucao(programa);
#ifdef _WIN32
    EXPECT_NE(r.id, programa.id());
    EXPECT_EQ(r.substituido, programa.id());  // the second-copy check passes the waiter over
#else
    EXPECT_EQ(r.id, programa.id());
    EXPECT_EQ(r.substituido, 0);
#endif
    EXPECT_EQ(platform::processoSubstituido(), 0);

    // A shutdown request to the old id is heard by the program (exit code
    // 42), not by the old program's listener (1), and comes back as the
    // old id's exit code.
    platform::AlcaProcesso antigo(programa.id());
    ASSERT_TRUE(antigo.valida());
    EXPECT_TRUE(antigo.pedirFim());
    EXPECT_EQ(antigo.aguardarFim(20000), 1);
    const auto fim = programa.aguardarFim();
    EXPECT_FALSE(fim.porSinal);
    EXPECT_EQ(fim.codigo, 42);
    EXPECT_TRUE(platform::executavelDoProcesso(r.id).empty());
}

// A forced end of the old id (the updater's, after its wait) ends the
// program running for it: nothing is left running outside any hold.
TEST(Reexecutar, AForcedEndOfTheOldIdEndsTheProgram) {
    ProgramaAuxiliar programa({"reexecutar"});
    ASSERT_TRUE(programa.iniciado());
    const Reexecutado r = AguardarReexecucao(programa);
    ASSERT_GT(r.id, 0);
    platform::AlcaProcesso antigo(programa.id());
    ASSERT_TRUE(antigo.valida());
    EXPECT_TRUE(antigo.forcarFim());  // the old process alone, not its job
    EXPECT_EQ(antigo.aguardarFim(10000), 1);
    const auto limite = std::chrono::steady_clock::now() + 10s;
    while (!platform::executavelDoProcesso(r.id).empty() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(platform::executavelDoProcesso(r.id).empty()) << "the program " << r.id << " still runs";
    programa.aguardarFim();
}

}  // namespace
