// Paths compared as the system compares file names, and which process runs a
// program file.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ArquivoInteiro.h"
#include "platform/Arquivos.h"
#include "platform/Caminhos.h"
#include "platform/CaminhoUtf8.h"
#include "platform/LeituraArquivo.h"
#include "platform/Processos.h"
#include "platform/Renomear.h"
#ifdef _WIN32
#include "platform/Windows_win.h"
#endif
#include "support/TempDir.h"

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

struct Caso {
    const char* a;
    const char* b;
    bool noLinux;
    bool noWindows;
};

// The second-copy guard and the updater find the integrator by its path:
// on Windows one spelling with other letter case, other separators or "."
// and ".." is the same program.
TEST(Caminhos, TwoPathsNameTheSameFileAsTheSystemComparesNames) {
    const Caso casos[] = {
        {"C:\\Veltrax\\VELTRAX_Integrador.exe", "C:\\Veltrax\\VELTRAX_Integrador.exe", true, true},
        {"C:\\Veltrax\\VELTRAX_Integrador.exe", "c:\\veltrax\\veltrax_integrador.EXE", false, true},
        {"C:/Veltrax/VELTRAX_Integrador.exe", "C:\\Veltrax\\VELTRAX_Integrador.exe", false, true},
        {"C:\\Veltrax\\.\\bin\\..\\VELTRAX_Integrador.exe", "C:\\Veltrax\\VELTRAX_Integrador.exe", false, true},
        {"C:\\Veltrax\\VELTRAX_Integrador.exe", "C:\\Veltrax\\VELTRAX_Integrador.exe.old", false, false},
        {"C:\\Veltrax\\VELTRAX_Integrador.exe", "D:\\Veltrax\\VELTRAX_Integrador.exe", false, false},
        {"/srv/corretora-a/VELTRAX_Integrador", "/srv/corretora-a/VELTRAX_Integrador", true, true},
        {"/srv/corretora-a/VELTRAX_Integrador", "/srv/corretora-b/VELTRAX_Integrador", false, false},
        // Letters beyond ASCII without case too (UTF-8 inside the program).
        {"C:\\A\xc3\x87\xc3\x83O\\x.exe", "C:\\a\xc3\xa7\xc3\xa3o\\x.exe", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(platform::mesmoCaminho(c.a, c.b), kWindows ? c.noWindows : c.noLinux);
        EXPECT_EQ(platform::mesmoCaminho(c.b, c.a), kWindows ? c.noWindows : c.noLinux);
    }
}

TEST(Caminhos, NamesWithoutCaseOnWindowsOnly) {
    EXPECT_TRUE(platform::mesmoNome("VELTRAX_Integrador.exe", "VELTRAX_Integrador.exe"));
    EXPECT_EQ(platform::mesmoNome("VELTRAX_Integrador.exe", "veltrax_integrador.EXE"), kWindows);
    EXPECT_FALSE(platform::mesmoNome("VELTRAX_Integrador.exe", "VELTRAX_Integrador.ex"));
    EXPECT_FALSE(platform::mesmoNome("", "x"));
}

#ifdef _WIN32
// A program started through its short name ("PROGRA~1") reports its long
// one; a file's short name is read from the system (wine makes some too).
TEST(Caminhos, AShortNameIsTheFilesLongName) {
    testsupport::TempDir dir;
    const std::wstring longo = (dir / "VELTRAX_Integrador_de_Teste.exe").wstring();
    testsupport::writeFile(dir / "VELTRAX_Integrador_de_Teste.exe", "x");
    wchar_t curto[MAX_PATH];
    const DWORD n = ::GetShortPathNameW(longo.c_str(), curto, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || std::wstring(curto) == longo) GTEST_SKIP() << "no short name on this file system";
    auto utf8 = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };  // the temporary folder is ASCII
    EXPECT_TRUE(platform::mesmoCaminho(utf8(curto), utf8(longo))) << utf8(curto);
}
#endif

// The start's clean-up after an interrupted update finds the start-up tests
// a killed updater left running by the file they run.
TEST(ExecutaArquivo, AProcessRunsTheProgramFileAtItsPath) {
    const Caso casos[] = {
        {"/srv/a/VELTRAX_IntegradorV2.01", "/srv/a/VELTRAX_IntegradorV2.01", true, true},
        // Linux: the file was removed or replaced while the process runs.
        {"/srv/a/VELTRAX_IntegradorV2.01 (deleted)", "/srv/a/VELTRAX_IntegradorV2.01", true, false},
        {"/srv/a/VELTRAX_IntegradorV2.01 (deleted) x", "/srv/a/VELTRAX_IntegradorV2.01", false, false},
        {"/srv/a/VELTRAX_IntegradorV2.01.old", "/srv/a/VELTRAX_IntegradorV2.01", false, false},
        {"/srv/a/veltrax_integradorv2.01", "/srv/a/VELTRAX_IntegradorV2.01", false, true},
        {"C:\\Veltrax\\VELTRAX_IntegradorV2.01", "C:/veltrax/VELTRAX_IntegradorV2.01", false, true},
        {"", "", false, false},
        {"/srv/a/x", "", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(platform::executaArquivo(c.a, c.b), kWindows ? c.noWindows : c.noLinux);
    }
}

// An installation folder deep enough that its files' paths pass MAX_PATH
// (260 characters): every file function of the platform layer takes them.
// (Wine has no such limit, so there this shows only that the long-path
// form the Windows functions use beyond it works.)
TEST(CaminhosLongos, TheFileFunctionsTakePathsBeyondMaxPath) {
    testsupport::TempDir dir;
    std::string pasta = platform::textoUtf8(dir.path());
    for (char letra : {'a', 'b', 'c', 'd', 'e'}) {
        pasta += "/" + std::string(60, letra);
        ASSERT_EQ(platform::criarPastaPrivada(pasta), 0) << pasta.size();
    }
    const std::string arquivo = pasta + "/dados.json";
    ASSERT_GT(arquivo.size(), 300u);
    EXPECT_EQ(platform::pastaGravavel(pasta + "/"), 0);
    EXPECT_EQ(platform::gravarArquivoInteiro(pasta, "dados.json", "um", platform::Durabilidade::NoDisco), 0);
    EXPECT_EQ(platform::lerArquivo(arquivo, 100), std::optional<std::string>("um"));
    EXPECT_EQ(platform::acrescentarArquivoPrivado(arquivo, "+dois"), 0);
    EXPECT_EQ(platform::sincronizarNoDisco(arquivo, false), 0);
    EXPECT_EQ(platform::podeExecutar(arquivo), kWindows ? 0 : EACCES);  // Linux: a data file, 0600
    EXPECT_EQ(platform::renomearDuravel(arquivo, pasta + "/renomeado.json"), 0);
    EXPECT_EQ(platform::lerArquivo(pasta + "/renomeado.json", 100), std::optional<std::string>("um+dois"));
    EXPECT_TRUE(platform::mesmoCaminho(pasta + "/renomeado.json", pasta + "/./renomeado.json") == kWindows);
}

#ifdef _WIN32
// The form handed to the Windows file functions: as given while short, the
// long-path form ("\\?\") once the full path reaches MAX_PATH less 12.
TEST(CaminhosLongos, ALongPathTakesTheLongPathForm) {
    using platform::win::caminhoArquivo;
    using platform::win::largo;
    const std::string longo(300, 'x');
    const std::pair<std::string, std::wstring> casos[] = {
        {"C:\\Veltrax\\a.json", L"C:\\Veltrax\\a.json"},
        {"C:/Veltrax/a.json", L"C:/Veltrax/a.json"},
        {"C:\\Veltrax\\" + longo, L"\\\\?\\C:\\Veltrax\\" + largo(longo)},
        {"C:/Veltrax/./b/../" + longo, L"\\\\?\\C:\\Veltrax\\" + largo(longo)},
        {"\\\\servidor\\dados\\" + longo, L"\\\\?\\UNC\\servidor\\dados\\" + largo(longo)},
        {"\\\\?\\C:\\Veltrax\\" + longo, L"\\\\?\\C:\\Veltrax\\" + largo(longo)},
        {"NUL", L"NUL"},
    };
    for (const auto& [caminho, esperado] : casos) EXPECT_EQ(caminhoArquivo(caminho), esperado) << caminho;
}
#endif

}  // namespace
