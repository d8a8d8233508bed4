// Starting, waiting for and ending programs, the list of running processes,
// a hold on one process and shutdown requests, with a real helper program
// (the same assertions on every system; #ifdef only where they differ).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/AlcaProcesso.h"
#include "platform/ExecutarComLimite.h"
#include "platform/ExecutarPrograma.h"
#include "platform/Processo.h"
#include "platform/Processos.h"
#include "support/Esperar.h"
#include "tests/platform/ProgramaAuxiliar.h"

namespace {

using namespace std::chrono_literals;
using testsupport::CaminhoAuxiliar;
using testsupport::ProgramaAuxiliar;

// Splits output into lines and drops each CR, so Windows' CR LF compares equal to LF; text after
// the last newline is not returned, so "a\nb" gives only {"a"}.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::string linha;
    for (char c : texto) {
        if (c == '\r') continue;
        if (c == '\n') {
            r.push_back(linha);
            linha.clear();
        } else {
            linha += c;
        }
    }
    return r;
}

using testsupport::Dentro;

TEST(ExecutarComLimite, ArgumentsReachTheProgramExactlyAndItsOutputAndExitCodeComeBack) {
    // The arguments carry a space, an empty one, an inner quote, trailing backslashes, backslashes
    // before a quote and a non-ASCII word, and each must arrive byte for byte; "eco" prints every
    // argument after itself on a line of its own, hence the expected lines start at the second.
    const std::vector<std::string> argumentos = {"eco", "a b", "", "aspas\"dentro", "barra\\", "fim\\\\\"x", "Ação", "*"};
    const auto r = platform::executarComLimite(CaminhoAuxiliar(), argumentos, platform::ambienteSem({}), "", 20s, 4096);
    ASSERT_TRUE(r.terminouNormalmente()) << platform::DescreverFim(r, 20s);
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(Linhas(r.saida), std::vector<std::string>(argumentos.begin() + 1, argumentos.end()));

    // Output is capped at 16 bytes here; the exit code comes back as codigo, and a normal end is
    // described by that code.
    const auto sete = platform::executarComLimite(CaminhoAuxiliar(), {"codigo", "7"}, {}, "", 20s, 16);
    EXPECT_TRUE(sete.terminouNormalmente());
    EXPECT_EQ(sete.codigo, 7);
    EXPECT_EQ(platform::DescreverFim(sete, 20s), "código de saída 7");
#ifdef _WIN32
    // The code of a crash (an NTSTATUS) as Windows' tools show it, not as a negative number.
    platform::ResultadoExecucao falha;
    falha.codigo = static_cast<int>(0xC0000005u);
    EXPECT_EQ(platform::DescreverFim(falha, 20s), "código de saída 0xC0000005");
#endif
}

TEST(ExecutarComLimite, OutputBeyondTheLimitIsDropped) {
    // With a 5-byte cap only "01234" of the echoed output is kept, and the run still counts as a
    // normal end.
    const auto r = platform::executarComLimite(CaminhoAuxiliar(), {"eco", "0123456789", "abcdef"}, {}, "", 20s, 5);
    EXPECT_TRUE(r.terminouNormalmente());
    EXPECT_EQ(r.saida, "01234");
}

TEST(ExecutarComLimite, AProgramThatCannotStartSaysWhy) {
    const auto r = platform::executarComLimite(CaminhoAuxiliar() + "-nao-existe", {}, {}, "", 5s, 16);
    EXPECT_EQ(r.erroInicio, ENOENT);
    EXPECT_FALSE(r.terminouNormalmente());
    // rfind from position 0 matches only at the start, so this checks that the description begins
    // with that text, whatever reason follows it.
    EXPECT_EQ(platform::DescreverFim(r, 5s).rfind("não pôde ser iniciado: ", 0), 0u);
}

TEST(ExecutarComLimite, AChildIsEndedAtItsTimeLimitWithItsOwnChildren) {
    const auto inicio = std::chrono::steady_clock::now();
    // The "neto" run prints one line, a grandchild's id, and is still running at the 1.5 s limit;
    // the 15 s bound checks that the limit is enforced.
    const auto r = platform::executarComLimite(CaminhoAuxiliar(), {"neto"}, platform::ambienteSem({}), "", 1500ms, 64);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 15s);
    EXPECT_TRUE(r.excedeuTempo);
    EXPECT_FALSE(r.terminouNormalmente());
    EXPECT_EQ(platform::DescreverFim(r, 1500ms), "não terminou em 1500 ms");
    const auto linhas = Linhas(r.saida);
    ASSERT_EQ(linhas.size(), 1u) << r.saida;
    // The single line must be the grandchild's id; if it is not a number, stol throws and the test
    // fails.
    const long neto = std::stol(linhas[0]);
    // Gone, not merely orphaned: its executable can no longer be read.
    EXPECT_TRUE(Dentro(5s, [&] { return platform::executavelDoProcesso(neto).empty(); })) << "grandchild " << neto;
}

TEST(ExecutarPrograma, ItsExitCodeComesBackAndTheWaitCallsBetweenSlices) {
    const auto id = platform::iniciarPrograma(CaminhoAuxiliar(), {"dormir", "300"}, "");
    ASSERT_TRUE(id);
    int fatias = 0;
    // The callback runs between wait slices; more than five calls across a 300 ms sleep means the
    // slices last about 50 ms or less each.
    const auto fim = platform::aguardarFimPrograma(*id, [&] { ++fatias; });
    EXPECT_TRUE(fim.conhecido);
    EXPECT_FALSE(fim.porSinal);
    EXPECT_EQ(fim.codigo, 0);
    EXPECT_GT(fatias, 5);

    const auto tres = platform::iniciarPrograma(CaminhoAuxiliar(), {"codigo", "3"}, "");
    ASSERT_TRUE(tres);
    EXPECT_EQ(platform::aguardarFimPrograma(*tres, nullptr).codigo, 3);
}

TEST(ExecutarPrograma, AProgramThatCannotStartIsRefusedAtOnceWithItsReason) {
    int erro = 0;
    EXPECT_FALSE(platform::iniciarPrograma(CaminhoAuxiliar() + "-nao-existe", {}, "", &erro));
    EXPECT_EQ(erro, ENOENT);
}

TEST(ExecutarPrograma, AShutdownRequestIsDeliveredAndHeard) {
    ProgramaAuxiliar ouvinte({"ouvir"});
    ASSERT_TRUE(ouvinte.iniciado());
    // The request is sent only once the helper reports that it is ready, so it is sent while the
    // helper is listening.
    ASSERT_TRUE(ouvinte.aguardarLinha("pronto"));
    platform::encerrarPrograma(ouvinte.id(), false);
    const auto fim = ouvinte.aguardarFim();
    EXPECT_FALSE(fim.porSinal);
    // 42 is the code the listening helper exits with after hearing the request; a forced end gives
    // other codes, as the next test shows.
    EXPECT_EQ(fim.codigo, 42);
}

TEST(ExecutarPrograma, AForcedEndEndsAProgramThatWouldRunOn) {
    ProgramaAuxiliar dormindo({"dormir", "60000"});
    ASSERT_TRUE(dormindo.iniciado());
    const auto inicio = std::chrono::steady_clock::now();
    platform::encerrarPrograma(dormindo.id(), true);
    const auto fim = dormindo.aguardarFim();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s);
#ifdef _WIN32
    EXPECT_EQ(fim.codigo, 1);  // the job's end code
#else
    EXPECT_TRUE(fim.porSinal);
    EXPECT_EQ(fim.codigo, 9);  // SIGKILL
#endif
}

TEST(Processos, ARunningProgramIsFoundByItsPathAndGoneOnceItEnds) {
    ProgramaAuxiliar dormindo({"dormir", "60000"});
    ASSERT_TRUE(dormindo.iniciado());
    const std::string caminho = CaminhoAuxiliar();
    // Entries are found by equality on both the id and the executable path, so a match also checks
    // the path the list reports.
    const platform::ProcessoEmExecucao esperado{dormindo.id(), caminho};
    // The list is read while the program starts: it shows once it runs.
    EXPECT_TRUE(Dentro(10s, [&] {
        const auto lista = platform::listarProcessos();
        return std::find(lista.begin(), lista.end(), esperado) != lista.end();
    }));
    EXPECT_EQ(platform::executavelDoProcesso(dormindo.id()), caminho);
    const auto lista = platform::listarProcessos();
    const platform::ProcessoEmExecucao proprio{platform::idProcesso(), platform::caminhoExecutavel()};
    EXPECT_NE(std::find(lista.begin(), lista.end(), proprio), lista.end());

    platform::encerrarPrograma(dormindo.id(), true);
    dormindo.aguardarFim();
    // Once the helper has been waited for, its id yields no executable and no process; id 0 gives
    // an empty path too.
    EXPECT_EQ(platform::executavelDoProcesso(dormindo.id()), "");
    EXPECT_FALSE(platform::processoExiste(dormindo.id()));
    EXPECT_TRUE(platform::processoExiste(platform::idProcesso()));
    EXPECT_EQ(platform::executavelDoProcesso(0), "");
}

TEST(AlcaProcesso, BoundToOneProcessItWaitsForItAndEndsIt) {
    ProgramaAuxiliar dormindo({"dormir", "60000"});
    ASSERT_TRUE(dormindo.iniciado());
    platform::AlcaProcesso alca(dormindo.id());
    ASSERT_TRUE(alca.valida());
    EXPECT_FALSE(alca.semSuporte());
    EXPECT_TRUE(Dentro(10s, [&] { return alca.executavel() == CaminhoAuxiliar(); })) << alca.executavel();
    // aguardarFim returns 0 while the process still runs after the wait (50 ms here) and 1 once it
    // has ended, as after forcarFim.
    EXPECT_EQ(alca.aguardarFim(50), 0);
    EXPECT_TRUE(alca.forcarFim());
    EXPECT_EQ(alca.aguardarFim(10000), 1);
}

TEST(AlcaProcesso, AskedToEndTheProgramHearsARequest) {
    ProgramaAuxiliar ouvinte({"ouvir"});
    ASSERT_TRUE(ouvinte.iniciado());
    ASSERT_TRUE(ouvinte.aguardarLinha("pronto"));
    platform::AlcaProcesso alca(ouvinte.id());
    ASSERT_TRUE(alca.valida());
    EXPECT_TRUE(alca.pedirFim());
    // The hold reports only that the process ended (1); its exit code, 42 for a heard request,
    // comes from the waiter that started it.
    EXPECT_EQ(alca.aguardarFim(20000), 1);
    EXPECT_EQ(ouvinte.aguardarFim().codigo, 42);
}

TEST(AlcaProcesso, NoProcessNoHold) {
    long terminado = 0;
    {
        ProgramaAuxiliar curto({"codigo", "0"});
        ASSERT_TRUE(curto.iniciado());
        terminado = curto.id();
        curto.aguardarFim();
    }
    // An ended process, id 0 and a negative id each give an invalid hold whose requests fail and
    // whose path is empty, and semSuporte stays false for every one.
    for (long id : {terminado, 0L, -5L}) {
        SCOPED_TRACE(id);
        platform::AlcaProcesso alca(id);
        EXPECT_FALSE(alca.valida());
        EXPECT_FALSE(alca.semSuporte());
        EXPECT_FALSE(alca.pedirFim());
        EXPECT_FALSE(alca.forcarFim());
        EXPECT_EQ(alca.executavel(), "");
    }
}

}  // namespace
