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

// The registry's product name says "Windows 10" on Windows 11 too: the build
// number tells them apart.
TEST(SistemaOperacional, WindowsElevenIsToldByItsBuildNumber) {
    const struct {
        const char* registro;
        unsigned long build;
        const char* nome;
    } casos[] = {
        {"Windows 10 Pro", 19045, "Windows 10 Pro"},
        {"Windows 10 Pro", 21999, "Windows 10 Pro"},
        {"Windows 10 Pro", 22000, "Windows 11 Pro"},
        {"Windows 10 Home Single Language", 22631, "Windows 11 Home Single Language"},
        {"Windows 10 Enterprise LTSC 2021", 19044, "Windows 10 Enterprise LTSC 2021"},
        {"Windows 10 Enterprise LTSC 2024", 26100, "Windows 11 Enterprise LTSC 2024"},
        {"Windows 10", 26100, "Windows 11"},
        {"Windows 11 Pro", 26100, "Windows 11 Pro"},
        {"Windows Server 2022 Standard", 20348, "Windows Server 2022 Standard"},
        {"Windows Server 2025 Datacenter", 26100, "Windows Server 2025 Datacenter"},
        {"Windows 7 Professional", 7601, "Windows 7 Professional"},
        {"Windows 100", 22631, "Windows 100"},
        {"", 22631, "Microsoft Windows"},
        {"", 19045, "Microsoft Windows"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(platform::nomeProdutoWindows(c.registro, c.build), c.nome) << c.registro << " " << c.build;
}

TEST(Tela, TheTestsOffscreenPlatformCountsAsADisplay) {
    testsupport::VariavelAmbiente plataforma("QT_QPA_PLATFORM", "offscreen");
    EXPECT_TRUE(platform::telaDisponivel());
}

}  // namespace
