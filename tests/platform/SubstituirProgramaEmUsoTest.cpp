// A program's file replaced while the program runs from it, as a start that
// puts the previous version back does with its own file. Windows does not
// let a running program's file be replaced, only renamed: it goes aside
// first, and gets its name back when the new file cannot take it. Wine
// refuses even the rename: there the replacement fails and leaves both
// files as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ExecutarPrograma.h"
#include "platform/Processo.h"
#include "platform/Renomear.h"
#include "tests/platform/ProgramaAuxiliar.h"
#include "tests/platform/SobWine.h"

namespace {

namespace fs = std::filesystem;

std::string Ler(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SubstituirProgramaEmUso, TheRunningProgramsFileTakesTheNewOneAndTheProgramRunsOn) {
    // Beside the helper program: on Windows its libraries are there.
    const std::string auxiliar = testsupport::CaminhoAuxiliar();
    const std::string programa = platform::pastaPrograma() + "em-uso-" + fs::path(auxiliar).filename().string();
    const std::string novo = programa + ".novo", aparte = programa + platform::kSufixoProgramaSubstituido;
    fs::copy_file(auxiliar, programa, fs::copy_options::overwrite_existing);
    const std::string original = Ler(programa);
    const auto id = platform::iniciarPrograma(programa, {"dormir", "60000"}, "");
    ASSERT_TRUE(id);

    // No new file: the running program's file keeps its name and content.
    EXPECT_NE(platform::substituirProgramaEmUso(novo, programa), 0);
    EXPECT_EQ(Ler(programa), original);
    EXPECT_FALSE(fs::exists(aparte));

    std::ofstream(novo, std::ios::binary) << "o programa anterior";
    const int erro = platform::substituirProgramaEmUso(novo, programa);
    if (testsupport::SobWine() && erro == EACCES) {
        EXPECT_EQ(Ler(programa), original);
        EXPECT_EQ(Ler(novo), "o programa anterior");
        EXPECT_FALSE(fs::exists(aparte));
    } else {
        EXPECT_EQ(erro, 0);
        EXPECT_EQ(Ler(programa), "o programa anterior");
        EXPECT_FALSE(fs::exists(novo));
    }
    EXPECT_TRUE(platform::processoExiste(*id)) << "the running program was disturbed";

    platform::encerrarPrograma(*id, true);
    platform::aguardarFimPrograma(*id, nullptr);
    // Whatever was left aside can go once the program has ended.
    std::error_code ec;
    fs::remove(aparte, ec);
    EXPECT_FALSE(fs::exists(aparte));
    fs::remove(programa, ec);
    fs::remove(novo, ec);
}

}  // namespace
