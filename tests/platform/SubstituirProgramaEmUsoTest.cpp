// A program's file replaced while the program runs from it, as a start that
// puts the previous version back does with its own file. Windows does not
// let a running program's file be replaced, removed or opened for writing,
// only renamed: it goes aside first, and gets its name back when the new
// file cannot take it. Wine (8.0) behaves the same: it renames a running
// program's file and refuses the rest.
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

namespace {

namespace fs = std::filesystem;

std::string Ler(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr bool kWindows =
#ifdef _WIN32
    true;
#else
    false;
#endif

TEST(SubstituirProgramaEmUso, TheRunningProgramsFileTakesTheNewOneAndTheProgramRunsOn) {
    struct Caso {
        const char* nome;
        bool novoExiste;
        bool restoAnterior;  // an aside file an earlier start left, no program running from it
    } casos[] = {
        {"no new file", false, false},
        {"the new file", true, false},
        {"the new file, an earlier aside file left", true, true},
    };
    // Beside the helper program: on Windows its libraries are there.
    const std::string auxiliar = testsupport::CaminhoAuxiliar();
    const std::string programa = platform::pastaPrograma() + "em-uso-" + fs::path(auxiliar).filename().string();
    const std::string novo = programa + ".novo", aparte = programa + platform::kSufixoProgramaSubstituido;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::error_code ec;
        fs::remove(novo, ec);
        fs::remove(aparte, ec);
        fs::remove(programa, ec);
        fs::copy_file(auxiliar, programa);
        const std::string original = Ler(programa);
        const auto id = platform::iniciarPrograma(programa, {"dormir", "60000"}, "");
        ASSERT_TRUE(id);
        if (c.novoExiste) std::ofstream(novo, std::ios::binary) << "o programa anterior";
        if (c.restoAnterior) std::ofstream(aparte, std::ios::binary) << "resto";

        const int erro = platform::substituirProgramaEmUso(novo, programa);
        if (!c.novoExiste) {
            // Refused before the running program's file was touched.
            EXPECT_EQ(erro, ENOENT);
            EXPECT_TRUE(Ler(programa) == original) << "the running program's file changed";
            EXPECT_FALSE(fs::exists(aparte));
        } else {
            EXPECT_EQ(erro, 0);
            EXPECT_TRUE(Ler(programa) == "o programa anterior") << "the new file has not the name";
            EXPECT_FALSE(fs::exists(novo));
            // Windows: the running program's file is aside until it ends,
            // in place of an earlier one. Linux puts nothing aside.
            if (kWindows) {
                EXPECT_TRUE(Ler(aparte) == original) << "the aside file is not the running program's";
            } else {
                EXPECT_EQ(fs::exists(aparte), c.restoAnterior);
            }
        }
        EXPECT_TRUE(platform::processoExiste(*id)) << "the running program was disturbed";

        platform::encerrarPrograma(*id, true);
        platform::aguardarFimPrograma(*id, nullptr);
        // Whatever was left aside can go once the program has ended.
        fs::remove(aparte, ec);
        EXPECT_FALSE(fs::exists(aparte));
    }
    std::error_code ec;
    fs::remove(programa, ec);
    fs::remove(novo, ec);
}

}  // namespace
