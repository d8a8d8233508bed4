// Memory does not grow with the data: a run over an attachment far over the
// upload limit, over a huge text field, and a status report over a huge
// configuration file, each measured as a child process's peak.
#include <gtest/gtest.h>

#include "support/CenariosMemoria.h"
#include "support/TempDir.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr long kKiBPorMiB = 1024;

class Memoria : public testing::Test {
protected:
    void SetUp() override {
        inst = testsupport::PrepararInstalacaoMemoria(dir.path());
        // What a run over these databases takes with nothing to send.
        const auto vazia = testsupport::ExecutarMedindo(inst, {"--sincronizar"});
        ASSERT_EQ(vazia.codigoSaida, 0) << vazia.erro;
        base = vazia.picoKiB;
        RecordProperty("picoBaseKiB", std::to_string(base));
    }

    testsupport::TempDir dir;
    testsupport::InstalacaoMemoria inst;
    long base = 0;
};

TEST_F(Memoria, AnAttachmentOverTheLimitIsReadNoFurtherThanTheLimit) {
    testsupport::AnexoGrande(inst, 300 * kMiB);
    const auto m = testsupport::ExecutarMedindo(inst, {"--sincronizar"});
    EXPECT_EQ(m.codigoSaida, 0) << m.erro;
    RecordProperty("picoKiB", std::to_string(m.picoKiB));
    // Given up as too large, after reading at most the 5 MiB limit.
    EXPECT_EQ(testsupport::EstadoUltimaEntrada(inst, true), "N");
    EXPECT_LT(m.picoKiB, base + 32 * kKiBPorMiB) << "base " << base << " KiB";
}

TEST_F(Memoria, AHugeTextFieldTakesTheValueAndTheDocumentAndNoMore) {
    constexpr std::size_t kCampo = 130 * kMiB;
    testsupport::CampoGrande(inst, kCampo);
    const auto m = testsupport::ExecutarMedindo(inst, {"--sincronizar"});
    EXPECT_EQ(m.codigoSaida, 0) << m.erro;
    RecordProperty("picoKiB", std::to_string(m.picoKiB));
    EXPECT_EQ(testsupport::EstadoUltimaEntrada(inst, false), "T");
    // The field as read, as decoded, and the document's text: never more
    // than about two copies of it at once.
    const long campoKiB = static_cast<long>(kCampo / 1024);
    EXPECT_LT(m.picoKiB, base + 2 * campoKiB + 48 * kKiBPorMiB) << "base " << base << " KiB";
}

TEST_F(Memoria, AHugeConfigurationFileIsRefusedUnread) {
    testsupport::TaluIniGrande(inst, 300 * kMiB);
    const auto m = testsupport::ExecutarMedindo(inst, {"--estado"});
    EXPECT_EQ(m.codigoSaida, 1) << m.erro;
    RecordProperty("picoKiB", std::to_string(m.picoKiB));
    EXPECT_NE(m.erro.find("mais que o limite de 1048576 bytes; não foi lido."), std::string::npos) << m.erro;
    EXPECT_LT(m.picoKiB, base + 16 * kKiBPorMiB) << "base " << base << " KiB";
}

}  // namespace
