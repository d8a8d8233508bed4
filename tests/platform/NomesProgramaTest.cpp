// Program file names as each system has them.
#include "platform/NomesPrograma.h"

#include <gtest/gtest.h>

namespace {

#ifdef _WIN32
// Chooses which expected column each case is compared with, so one table serves both systems.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(NomesPrograma, EachSystemNamesItsProgramsItsOwnWay) {
    const struct {
        const char* base;
        const char* noLinux;
        const char* noWindows;
    } casos[] = {
        {"sendQueue", "sendQueue", "sendQueue.exe"},
        {"VELTRAX_Atualizador", "VELTRAX_Atualizador", "VELTRAX_Atualizador.exe"},
        // A version's dots are no suffix.
        {"VELTRAX_IntegradorV2.01", "VELTRAX_IntegradorV2.01", "VELTRAX_IntegradorV2.01.exe"},
    };
    // Each base must become this system's program name and come back unchanged from
    // semSufixoPrograma; the version's ".01" stays, and only ".exe" is added on Windows.
    for (const auto& c : casos) {
        EXPECT_EQ(platform::nomePrograma(c.base), kWindows ? c.noWindows : c.noLinux);
        EXPECT_EQ(platform::semSufixoPrograma(platform::nomePrograma(c.base)), c.base);
    }
}

TEST(NomesPrograma, OnlyThisSystemsSuffixAfterANameIsTakenOff) {
    const struct {
        const char* nome;
        const char* noLinux;
        const char* noWindows;
    } casos[] = {
        {"VELTRAX_IntegradorV2.01.exe", "VELTRAX_IntegradorV2.01.exe", "VELTRAX_IntegradorV2.01"},
        {"VELTRAX_IntegradorV2.01", "VELTRAX_IntegradorV2.01", "VELTRAX_IntegradorV2.01"},
        {"VELTRAX_IntegradorV2.exe.old", "VELTRAX_IntegradorV2.exe.old", "VELTRAX_IntegradorV2.exe.old"},
        {".exe", ".exe", ".exe"},
        {"", "", ""},
    };
    // Only a final ".exe" after a name comes off on Windows: ".exe.old" keeps it since more
    // follows, and ".exe" alone has no name before it; on Linux each name is returned as given.
    for (const auto& c : casos)
        EXPECT_EQ(platform::semSufixoPrograma(c.nome), kWindows ? c.noWindows : c.noLinux) << c.nome;
}

}  // namespace
