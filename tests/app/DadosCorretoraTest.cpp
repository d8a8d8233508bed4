// The broker's identity at start-up, and the test switches.
#include "app/DadosCorretora.h"

#include <gtest/gtest.h>

#include "app/TFPrincipal.h"
#include "db/Statement.h"
#include "support/ProgramaTeste.h"
#include "startup/SequenciaInicio.h"

namespace {

using testsupport::DialogosGravados;
using testsupport::PastaProgramaTeste;

// Each test gets its own program folder and recorded dialogs, and SetUp runs start-up with no
// arguments, so the data connection is open and the broker's row already loaded.
class DadosCorretoraTest : public testing::Test {
protected:
    PastaProgramaTeste programa;
    DialogosGravados dialogos;
    app::TFPrincipal principal{programa.ambiente(dialogos)};

    void SetUp() override { inicio::FormCreate(principal, {}); }

    // Runs on the main window's own connection and commits retaining, so the next
    // CarregarDadosCorretora call reads the change through that same connection.
    void executar(const std::string& sql) {
        db::Statement s(principal.IBDBanco, sql);
        s.execute();
        principal.IBDBanco.commitRetaining();
    }
};

// These are the values held in the test folder's database; "OK" in light blue means the
// initial-load flag reads as done.
TEST_F(DadosCorretoraTest, StartUpLoadsTheBrokersIdentity) {
    EXPECT_EQ(principal.GVersao, "5.10.02");
    EXPECT_EQ(principal.GNumSer, "123456");
    EXPECT_EQ(principal.tela.LCorretora, "Corretora Exemplo de Seguros Ltda");
    EXPECT_EQ(principal.tela.LNrSerie, "Número de série: 123456");
    EXPECT_FALSE(principal.AnexosS3);
    EXPECT_EQ(principal.tela.LCargaInicial, "OK");
    EXPECT_EQ(principal.tela.corCargaInicial, app::kAzulClaro);
}

// Only an uppercase "T" counts: "t" neither turns on S3 attachments nor marks the initial load
// done, and any other load flag shows "Pendente" in yellow.
TEST_F(DadosCorretoraTest, FlagsAreComparedExactly) {
    struct Case {
        const char* anexos;
        const char* carga;
        bool anexosS3;
        const char* texto;
        app::Cor cor;
    };
    const Case casos[] = {
        {"T", "F", true, "Pendente", app::kAmarelo},
        {"t", "t", false, "Pendente", app::kAmarelo},
        {"F", "T", false, "OK", app::kAzulClaro},
    };
    for (const Case& c : casos) {
        executar(std::string("UPDATE CORRETORA SET ANEXOS_S3 = '") + c.anexos + "', VELTRAX_CARGA_INICIAL = '" +
                 c.carga + "' WHERE CHAVE = 1");
        app::CarregarDadosCorretora(principal);
        EXPECT_EQ(principal.AnexosS3, c.anexosS3) << c.anexos;
        EXPECT_EQ(principal.tela.LCargaInicial, c.texto) << c.carga;
        EXPECT_EQ(principal.tela.corCargaInicial, c.cor) << c.carga;
    }
}

TEST_F(DadosCorretoraTest, AMissingRowLeavesEmptyValues) {
    executar("DELETE FROM LUMETRA");
    executar("DELETE FROM CORRETORA");
    // Set first so the check proves the load clears the flag instead of leaving the old value.
    principal.AnexosS3 = true;
    app::CarregarDadosCorretora(principal);
    EXPECT_EQ(principal.GVersao, "");
    EXPECT_EQ(principal.GNumSer, "");
    EXPECT_EQ(principal.tela.LCorretora, "");
    // The label keeps its fixed prefix even when the serial number is empty.
    EXPECT_EQ(principal.tela.LNrSerie, "Número de série: ");
    EXPECT_EQ(principal.tela.LCargaInicial, "Pendente");
    EXPECT_FALSE(principal.AnexosS3);
}

// Outside test mode the derived values ignore the sub-option boxes: marking stays on while its box
// is unticked, and both dev targets stay off.
TEST(ChavesTeste, StartStatesAndWhatASubOptionMeansOutsideTestMode) {
    app::ChavesTeste c;
    EXPECT_TRUE(c.CBEnviarDados() && c.CBEnviarAnexos());
    EXPECT_FALSE(c.CBSalvarJson() || c.CBModoTeste());
    EXPECT_FALSE(c.CBTesteMarcarProcessados.habilitada || c.CBTesteJsonDev.habilitada ||
                 c.CBTesteAnexosDev.habilitada);
    // Outside test mode: marks, production transmitter, production bucket.
    c.CBTesteMarcarProcessados.marcada = false;
    EXPECT_TRUE(c.MarcarProcessados());
    EXPECT_FALSE(c.JsonDev());
    EXPECT_FALSE(c.AnexosDev());
    // Test mode with the sub-options at their start values.
    c.CBTesteMarcarProcessados.marcada = true;
    c.CBModoTeste.marcada = true;
    // The click enables the sub-options, and in test mode each derived value follows its box; the
    // dev boxes start ticked.
    c.CBModoTesteClick();
    EXPECT_TRUE(c.CBTesteMarcarProcessados.habilitada && c.CBTesteJsonDev.habilitada && c.CBTesteAnexosDev.habilitada);
    EXPECT_TRUE(c.MarcarProcessados());
    EXPECT_TRUE(c.JsonDev());
    EXPECT_TRUE(c.AnexosDev());
    c.CBTesteMarcarProcessados.marcada = false;
    EXPECT_FALSE(c.MarcarProcessados());
    // Leaving test mode disables the sub-options without changing them.
    c.CBModoTeste.marcada = false;
    // The boxes keep their ticks while disabled, yet marking is back on even though its box is
    // unticked.
    c.CBModoTesteClick();
    EXPECT_FALSE(c.CBTesteJsonDev.habilitada);
    EXPECT_TRUE(c.CBTesteJsonDev());
    EXPECT_FALSE(c.CBTesteMarcarProcessados());
    EXPECT_TRUE(c.MarcarProcessados());
}

}  // namespace
