// What is checked of a downloaded file before it is trusted as a program,
// and the bounded run that asks a program its version.
#include "update/ProgramaExecutavel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "platform/ExecutarComLimite.h"
#include "support/TempDir.h"
#include "update/DownloadsTeste.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::writeFile;

TEST(ProgramaExecutavel, ProgramsOfThisMachinePassAndOtherFilesSayWhy) {
    EXPECT_EQ(atualizacao::MotivoNaoProgramaDestaMaquina(VELTRAX_INTEGRADOR_EXE), "");
    EXPECT_EQ(atualizacao::MotivoNaoExecutavel(VELTRAX_INTEGRADOR_EXE), "");
    EXPECT_EQ(atualizacao::MotivoNaoExecutavel("/bin/sh"), "");
    testsupport::TempDir dir("veltrax-executavel");
    writeFile(dir / "script", "#!/bin/sh\n");
    fs::permissions(dir / "script", fs::perms::owner_all);
    EXPECT_EQ(atualizacao::MotivoNaoExecutavel((dir / "script").string()), "");
    // A script is a transmitter the system runs, but not a program file.
    EXPECT_EQ(atualizacao::MotivoNaoProgramaDestaMaquina((dir / "script").string()),
              "não é um programa deste sistema (não é ELF)");
    EXPECT_EQ(atualizacao::MotivoNaoProgramaDestaMaquina((dir / "nenhum").string()),
              "arquivo ilegível: No such file or directory");
}

TEST(ProgramaExecutavel, TheVersionMustBeAnsweredExactlyAndInTime) {
    testsupport::TempDir dir("veltrax-versao");
    const fs::path programa = dir / "programa";
    writeFile(programa, testsupport::ProgramaQueResponde("2.01"));
    fs::permissions(programa, fs::perms::owner_all);
    EXPECT_EQ(atualizacao::MotivoVersaoDiferente(programa.string(), "2.01"), "");
    EXPECT_EQ(atualizacao::MotivoVersaoDiferente(programa.string(), "2.0"), "--versao respondeu \"2.01\", não \"2.0\"");
    // A program that does not know the option answers with an error.
    EXPECT_EQ(atualizacao::MotivoVersaoDiferente("/bin/false", "2.01"), "--versao: código de saída 1");

    writeFile(dir / "lento", "#!/bin/sh\nsleep 30\n");
    fs::permissions(dir / "lento", fs::perms::owner_all);
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(atualizacao::MotivoVersaoDiferente((dir / "lento").string(), "2.01", 300ms),
              "--versao: não terminou em 300 ms");
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);

    writeFile(dir / "sem-permissao", testsupport::ProgramaQueResponde("2.01"));
    fs::permissions(dir / "sem-permissao", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(atualizacao::MotivoVersaoDiferente((dir / "sem-permissao").string(), "2.01"),
              "--versao: não pôde ser iniciado: Permission denied");
}

// The run is bounded whatever the program does: one that prints without
// end, or starts a child that keeps the output open, is ended at the limit.
TEST(ExecutarComLimite, ThePrintedOutputIsBoundedAndTheLimitEndsTheProgramAndItsChildren) {
    const auto r = platform::executarComLimite("/bin/sh", {"-c", "yes | head -c 1000000; echo fim"}, {}, "", 10s, 100);
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida.size(), 100u);

    const auto inicio = std::chrono::steady_clock::now();
    const auto lento = platform::executarComLimite("/bin/sh", {"-c", "sleep 30 & sleep 30"}, {}, "", 300ms, 100);
    EXPECT_TRUE(lento.excedeuTempo);
    EXPECT_FALSE(lento.terminouNormalmente());
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);

    const auto sinal = platform::executarComLimite("/bin/sh", {"-c", "kill -SEGV $$"}, {}, "", 10s, 100);
    EXPECT_EQ(sinal.sinal, SIGSEGV);
    EXPECT_EQ(platform::DescreverFim(sinal, 10s).rfind("encerrado pelo sinal 11", 0), 0u);

    const auto ambiente = platform::executarComLimite("/usr/bin/env", {}, {"A=1"}, "", 10s, 100);
    EXPECT_EQ(ambiente.saida, "A=1\n");
}

}  // namespace
