// The record of a discarded version: written whole and owner-only, read
// back, and in force for 24 hours for that version only.
#include "update/VersaoDescartada.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "update/DownloadsTeste.h"

namespace {

using namespace atualizacao;

TEST(VersaoDescartada, TheRecordHoldsTheVersionTheReasonAndTheTime) {
    testsupport::TempDir dir("veltrax-descartada");
    const std::string pasta = (dir / "Veltrax").string() + "/";
    EXPECT_FALSE(LerVersaoDescartada(pasta));
    // The reason is stored on one line: each "\r\n" is read back as two spaces, so "linha
    // 1\r\nlinha 2" returns as "linha 1  linha 2".
    ASSERT_EQ(GravarVersaoDescartada(pasta, "2.01", "linha 1\r\nlinha 2", 1700000000), 0);
    // Writing creates the folder owner-only (0700) and the record file owner-read-write (0600).
    EXPECT_EQ(testsupport::Modo(dir / "Veltrax"), 0700u);
    EXPECT_EQ(testsupport::Modo(dir / "Veltrax" / kArquivoVersaoDescartada), 0600u);
    const auto d = LerVersaoDescartada(pasta);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->versao, "2.01");
    EXPECT_EQ(d->motivo, "linha 1  linha 2");
    EXPECT_EQ(d->quando, 1700000000);

    struct Caso {
        const char* versao;
        std::int64_t desde;  // seconds since the record
        bool recente;
    } casos[] = {
        {"2.01", 0, true},          {"2.01", 86399, true},  {"2.01", 86400, false},
        {"2.02", 10, false},        {"2.0", 10, false},     {"2.01", -3600, true},
        {"2.01", -86400, false},
    };
    // A record holds only the exact same version ("2.0" is not "2.01") for under 86400 seconds:
    // 86399 counts, 86400 does not. A clock an hour behind the record still counts; a full day
    // behind does not.
    for (const auto& c : casos)
        EXPECT_EQ(DescartadaRecentemente(pasta, c.versao, 1700000000 + c.desde), c.recente)
            << c.versao << " " << c.desde;
}

TEST(VersaoDescartada, AnUnreadableRecordKeepsNothingAway) {
    testsupport::TempDir dir("veltrax-descartada");
    const std::string pasta = dir.path().string() + "/";
    // Each text lacks a version, a numeric "quando", or both, so nothing is read and no version is
    // held back.
    for (const char* texto : {"", "versao=2.01\n", "versao=2.01\nquando=ontem\n", "quando=1\n", "lixo"}) {
        testsupport::writeFile(dir / kArquivoVersaoDescartada, texto);
        EXPECT_FALSE(LerVersaoDescartada(pasta)) << texto;
        EXPECT_FALSE(DescartadaRecentemente(pasta, "2.01", 1)) << texto;
    }
}

}  // namespace
