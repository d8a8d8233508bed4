// Matching file names against a wildcard pattern and listing a folder's
// plain files by pattern.
#include "platform/ArquivosDaPasta.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::writeFile;

// "*" matches any run of characters, including an empty one. "?" matches exactly one character.
// ASCII letters match regardless of case.
TEST(NomeCombinaComPadrao, Rules) {
    struct Caso {
        const char* nome;
        const char* padrao;
        bool combina;
    };
    const Caso casos[] = {
        {"CLIENTES_1;2_3.json", "*.*", true},
        {"LEIAME", "*.*", true},  // no dot: "*.*" still means every file
        {"a.b.c", "*.*", true},
        {"x.json", "*.json", true},
        {"X.JSON", "*.json", true},  // letter case ignored both ways
        {"x.json", "*.JSON", true},
        {"x.jsonl", "*.json", false},
        {"json", "*.json", false},
        {"x.json", "*.js?n", true},
        {"x.jsn", "*.js?n", false},
        {"LEIAME", "*.json", false},
        {"", "*.*", true},
        {"a", "?", true},
        {"ab", "?", false},
        {"Ação.json", "*.json", true},  // other bytes compared as they are
    };
    // Printing the name and pattern identifies which row failed.
    for (const Caso& c : casos)
        EXPECT_EQ(platform::NomeCombinaComPadrao(c.nome, c.padrao), c.combina) << c.nome << " / " << c.padrao;
}

TEST(ListarArquivos, PlainFilesAndLinksToFilesByPatternWithoutHiddenFilesOrFolders) {
    testsupport::TempDir dir;
    const fs::path p = dir.path();
    writeFile(p / "b.json", "b");
    writeFile(p / "A.JSON", "a");
    writeFile(p / "LEIAME", "l");
    writeFile(p / "notas.txt", "n");
    writeFile(p / ".oculto.json", "o");
    fs::create_directories(p / "pasta.json");
    // Results are full paths, pasta plus name, in byte order of the names, so "A.JSON" and
    // "LEIAME" come before "b.json".
    const std::string pasta = p.string() + "/";
#ifdef _WIN32
    // Links need a privilege on Windows, and there are no pipes in folders.
    EXPECT_EQ(platform::ListarArquivos(pasta, "*.json"), (std::vector<std::string>{pasta + "A.JSON", pasta + "b.json"}));
    EXPECT_EQ(platform::ListarArquivos(pasta, "*.*"),
              (std::vector<std::string>{pasta + "A.JSON", pasta + "LEIAME", pasta + "b.json", pasta + "notas.txt"}));
#else
    // A link to a file is listed, and so is a broken link. A link to a folder is not listed.
    fs::create_symlink(p / "b.json", p / "ligacao.json");
    fs::create_symlink(p / "pasta.json", p / "ligapasta.json");
    fs::create_symlink(p / "sumiu", p / "quebrada.json");
    // A named pipe called *.json must be left out even though its name matches.
    ASSERT_EQ(::mkfifo((p / "fifo.json").c_str(), 0600), 0);

    // ".oculto.json" and the folder "pasta.json" match the pattern but are excluded as hidden and
    // as a folder.
    EXPECT_EQ(platform::ListarArquivos(pasta, "*.json"),
              (std::vector<std::string>{pasta + "A.JSON", pasta + "b.json", pasta + "ligacao.json",
                                        pasta + "quebrada.json"}));
    EXPECT_EQ(platform::ListarArquivos(pasta, "*.*"),
              (std::vector<std::string>{pasta + "A.JSON", pasta + "LEIAME", pasta + "b.json", pasta + "ligacao.json",
                                        pasta + "notas.txt", pasta + "quebrada.json"}));
#endif
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(platform::ListarArquivos(pasta + "nao-existe/", "*.*").empty());
}

}  // namespace
