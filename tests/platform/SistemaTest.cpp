// The operating system's name and version, and whether windows can be shown.
#include <gtest/gtest.h>

#include <regex>

#include "platform/SistemaOperacional.h"
#include "platform/Tela.h"
#include "support/VariavelAmbiente.h"

namespace {

TEST(SistemaOperacional, TheRunningSystemHasANameAndAVersion) {
    const auto info = platform::lerInformacaoSistema();
    EXPECT_FALSE(info.nomeProduto.empty());
#ifdef _WIN32
    // major.minor.build as RtlGetVersion reports it (6.1 is Windows 7).
    EXPECT_TRUE(std::regex_match(info.numeroVersao, std::regex(R"(\d+\.\d+\.\d+)"))) << info.numeroVersao;
    EXPECT_NE(info.nomeProduto.find("Windows"), std::string::npos) << info.nomeProduto;
#else
    EXPECT_FALSE(info.numeroVersao.empty());
#endif
}

TEST(Tela, TheTestsOffscreenPlatformCountsAsADisplay) {
    testsupport::VariavelAmbiente plataforma("QT_QPA_PLATFORM", "offscreen");
    EXPECT_TRUE(platform::telaDisponivel());
}

}  // namespace
