/*
 * Checks app::LerValorIni, which returns the value of one key in one section of an INI file, or
 * the given default when there is none. A parameterised suite writes each Case to a fresh
 * temporary file and compares what is read for Banco_DatabaseName in section FMORV. Separate tests
 * cover a missing file, the cut of long values, and the size limit past which the file is refused
 * with an error naming it.
 */
#include "app/ArquivoIni.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

// `name` becomes the test's suffix, `content` is written byte for byte as the file, and `expected`
// is the value the read must give.
struct Case {
    const char* name;
    const char* content;
    const char* expected;
};

class ArquivoIniTest : public testing::TestWithParam<Case> {};

TEST_P(ArquivoIniTest, ReadsTheDatabaseKey) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "talu.ini", GetParam().content);
    EXPECT_EQ(app::LerValorIni((dir / "talu.ini").string(), "FMORV", "Banco_DatabaseName", "padrao"),
              GetParam().expected);
}

// Together the cases fix the rules: section and key match without regard to letter case or
// surrounding blanks, the value loses outer blanks and one matching pair of outer quotes (an
// unpaired or inner quote stays), other characters pass verbatim, the first match wins, an empty
// value is returned rather than the default, and the Windows-1252 byte E3 comes back as the UTF-8
// "ã".
INSTANTIATE_TEST_SUITE_P(
    Rules, ArquivoIniTest,
    testing::Values(
        Case{"plain", "[FMORV]\r\nBanco_DatabaseName=/dados/talu.fdb\r\n", "/dados/talu.fdb"},
        Case{"lower_case_names", "[fmorv]\nbanco_databasename=servidor:/dados/talu.fdb\n",
             "servidor:/dados/talu.fdb"},
        Case{"blanks_around", "[ FMORV ]\n  Banco_DatabaseName =   C:\\TALU\\DADOS.FDB  \n", "C:\\TALU\\DADOS.FDB"},
        Case{"double_quotes", "[FMORV]\nBanco_DatabaseName=\"a b.fdb\"\n", "a b.fdb"},
        Case{"single_quotes", "[FMORV]\nBanco_DatabaseName= 'x.fdb' \n", "x.fdb"},
        Case{"one_quote_kept", "[FMORV]\nBanco_DatabaseName=\"x.fdb\n", "\"x.fdb"},
        Case{"inner_quotes_kept", "[FMORV]\nBanco_DatabaseName='a'b'\n", "a'b"},
        Case{"verbatim", "[FMORV]\nBanco_DatabaseName=10.0.0.1/3050:C:\\a,b;c=d\n",
             "10.0.0.1/3050:C:\\a,b;c=d"},
        Case{"other_section", "[OUTRA]\nBanco_DatabaseName=errado\n[FMORV]\nBanco_DatabaseName=certo\n", "certo"},
        Case{"first_match_wins", "[FMORV]\nBanco_DatabaseName=um\nBanco_DatabaseName=dois\n", "um"},
        Case{"key_elsewhere_only", "[OUTRA]\nBanco_DatabaseName=errado\n", "padrao"},
        Case{"missing_key", "[FMORV]\nOutra=1\n", "padrao"},
        Case{"empty_value", "[FMORV]\nBanco_DatabaseName=\n", ""},
        Case{"win1252_bytes", "[FMORV]\nBanco_DatabaseName=/s\xE3o/x.fdb\n", "/são/x.fdb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArquivoIni, MissingFileGivesTheDefault) {
    EXPECT_EQ(app::LerValorIni("/nao/existe/talu.ini", "FMORV", "Banco_DatabaseName", "d"), "d");
    // With the default argument left out, a path that cannot be read gives the empty string.
    EXPECT_EQ(app::LerValorIni("", "FMORV", "Banco_DatabaseName"), "");
}

// 3000 characters written, the first 2047 returned.
TEST(ArquivoIni, ValuesAreCutTo2047Characters) {
    testsupport::TempDir dir;
    std::string longo(3000, 'x');
    testsupport::writeFile(dir / "t.ini", "[FMORV]\nBanco_DatabaseName=" + longo + "\n");
    EXPECT_EQ(app::LerValorIni((dir / "t.ini").string(), "FMORV", "Banco_DatabaseName"), std::string(2047, 'x'));
}

}  // namespace

namespace {

// The limit is 1 MiB, 1048576 bytes: key plus 1048576 - chave.size() semicolons is exactly the
// limit and still read; one more semicolon makes 1048577 and gives a std::runtime_error naming the
// path and both sizes.
TEST(ArquivoIniTamanho, AFileOfAtMostOneMebibyteIsReadAndALargerOneIsRefusedByName) {
    testsupport::TempDir dir;
    const std::string chave = "[FMORV]\nBanco_DatabaseName=/dados/talu.fdb\n";
    const std::string caminho = (dir / "talu.ini").string();
    // Padding after the key: exactly the limit is still read.
    testsupport::writeFile(dir / "talu.ini", chave + std::string(1024 * 1024 - chave.size(), ';'));
    EXPECT_EQ(app::LerValorIni(caminho, "FMORV", "Banco_DatabaseName"), "/dados/talu.fdb");
    testsupport::writeFile(dir / "talu.ini", chave + std::string(1024 * 1024 - chave.size() + 1, ';'));
    try {
        app::LerValorIni(caminho, "FMORV", "Banco_DatabaseName");
        FAIL() << "a file over the limit was read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "O arquivo " + caminho + " tem 1048577 bytes, mais que o limite de 1048576 bytes; não foi lido.");
    }
}

}  // namespace
