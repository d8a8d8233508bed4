// Files other programs hold open or read while this one replaces them: a
// whole-file write and the durable rename over a file a reader keeps open
// (as editors and antivirus programs do), and the platform's own read,
// which lets such a replacement happen.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ArquivoInteiro.h"
#include "platform/CaminhoUtf8.h"
#include "platform/LeituraArquivo.h"
#include "platform/Renomear.h"
#include "support/TempDir.h"
#include "tests/platform/SobWine.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using Relogio = std::chrono::steady_clock;

std::set<std::string> Nomes(const fs::path& pasta) {
    std::set<std::string> r;
    for (const auto& e : fs::directory_iterator(pasta)) r.insert(platform::textoUtf8(e.path().filename()));
    return r;
}

// A reader holding a file open: on Windows sharing read and write, and
// delete when asked; on Linux a plain descriptor.
class Leitor {
public:
    Leitor(const fs::path& caminho, bool compartilhaRemocao) {
#ifdef _WIN32
        const DWORD partilha = FILE_SHARE_READ | FILE_SHARE_WRITE | (compartilhaRemocao ? FILE_SHARE_DELETE : 0);
        h_ = ::CreateFileW(caminho.wstring().c_str(), GENERIC_READ, partilha, nullptr, OPEN_EXISTING, 0, nullptr);
#else
        (void)compartilhaRemocao;
        fd_ = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    }
    ~Leitor() { fechar(); }
    Leitor(const Leitor&) = delete;
    Leitor& operator=(const Leitor&) = delete;

    bool aberto() const {
#ifdef _WIN32
        return h_ != INVALID_HANDLE_VALUE;
#else
        return fd_ >= 0;
#endif
    }
    // What the held file holds, from its start.
    std::string ler() {
        char bloco[256];
#ifdef _WIN32
        ::SetFilePointer(h_, 0, nullptr, FILE_BEGIN);
        DWORD n = 0;
        if (!::ReadFile(h_, bloco, sizeof bloco, &n, nullptr)) return "(erro)";
#else
        const ssize_t n = ::pread(fd_, bloco, sizeof bloco, 0);
        if (n < 0) return "(erro)";
#endif
        return std::string(bloco, static_cast<size_t>(n));
    }
    void fechar() {
#ifdef _WIN32
        if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
#else
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
#endif
    }

private:
#ifdef _WIN32
    HANDLE h_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

// The two ways the program replaces a file, each putting "novo" under
// `alvo` (a file in `pasta`).
struct Substituicao {
    const char* nome;
    std::function<int(const fs::path& pasta, const fs::path& alvo)> fazer;
};

const Substituicao kSubstituicoes[] = {
    {"whole-file write",
     [](const fs::path& pasta, const fs::path& alvo) {
         return platform::gravarArquivoInteiro(platform::textoUtf8(pasta), platform::textoUtf8(alvo.filename()),
                                               "novo", platform::Durabilidade::NoDisco);
     }},
    {"durable rename",
     [](const fs::path& pasta, const fs::path& alvo) {
         writeFile(pasta / "novo.tmp", "novo");
         return platform::renomearDuravel(platform::textoUtf8(pasta / "novo.tmp"), platform::textoUtf8(alvo));
     }},
};

TEST(ArquivoEmUso, AReplacementWaitsForAReaderThatLetsGoSoon) {
    for (const auto& substituicao : kSubstituicoes) {
        for (bool compartilhaRemocao : {false, true}) {
            SCOPED_TRACE(std::string(substituicao.nome) + (compartilhaRemocao ? ", reader sharing delete" : ""));
            TempDir dir;
            writeFile(dir / "a.json", "antigo");
            Leitor leitor(dir / "a.json", compartilhaRemocao);
            ASSERT_TRUE(leitor.aberto());
            std::thread soltar([&] {
                std::this_thread::sleep_for(300ms);
                leitor.fechar();
            });
            const int erro = substituicao.fazer(dir.path(), dir / "a.json");
            soltar.join();
            EXPECT_EQ(erro, 0);
            EXPECT_EQ(readFile(dir / "a.json"), "novo");
            EXPECT_EQ(Nomes(dir.path()), std::set<std::string>{"a.json"});
        }
    }
}

// Linux, and Windows 10 1607 and later on NTFS (the rename of POSIX
// semantics): the reader keeps reading the old file, the name gives the new
// one. Wine has no such rename (FileRenameInfoEx answers
// ERROR_INVALID_PARAMETER) and refuses to replace any open file.
TEST(ArquivoEmUso, AReaderSharingDeleteDoesNotHoldTheReplacementBack) {
    if (testsupport::SobWine()) GTEST_SKIP() << "wine has no rename of POSIX semantics";
    for (const auto& substituicao : kSubstituicoes) {
        SCOPED_TRACE(substituicao.nome);
        TempDir dir;
        writeFile(dir / "a.json", "antigo");
        Leitor leitor(dir / "a.json", true);
        ASSERT_TRUE(leitor.aberto());
        const auto inicio = Relogio::now();
        EXPECT_EQ(substituicao.fazer(dir.path(), dir / "a.json"), 0);
        EXPECT_LT(Relogio::now() - inicio, 1s);
        EXPECT_EQ(readFile(dir / "a.json"), "novo");
        EXPECT_EQ(leitor.ler(), "antigo");
    }
}

#ifdef _WIN32
// A reader that does not share delete and never lets go: the replacement is
// tried for its two seconds, then refused with EACCES, and the old file
// stays whole under its name with nothing left beside it but what the
// caller brought (the rename's source).
TEST(ArquivoEmUso, AReaderThatNeverLetsGoWithoutSharingDeleteFailsTheReplacementInTime) {
    for (const auto& substituicao : kSubstituicoes) {
        SCOPED_TRACE(substituicao.nome);
        TempDir dir;
        writeFile(dir / "a.json", "antigo");
        Leitor leitor(dir / "a.json", false);
        ASSERT_TRUE(leitor.aberto());
        const auto inicio = Relogio::now();
        EXPECT_EQ(substituicao.fazer(dir.path(), dir / "a.json"), EACCES);
        const auto duracao = Relogio::now() - inicio;
        EXPECT_GE(duracao, 1500ms);
        EXPECT_LT(duracao, 10s);
        leitor.fechar();
        EXPECT_EQ(readFile(dir / "a.json"), "antigo");
        std::set<std::string> esperados{"a.json"};
        if (fs::exists(dir / "novo.tmp")) esperados.insert("novo.tmp");
        EXPECT_EQ(Nomes(dir.path()), esperados);
    }
}
#endif

TEST(RenomearDuravel, ReplacesOrNamesAndReportsAMissingSource) {
    TempDir dir;
    writeFile(dir / "programa", "antigo");
    writeFile(dir / "novo", "novo");
    EXPECT_EQ(platform::renomearDuravel((dir / "novo").string(), (dir / "programa").string()), 0);
    EXPECT_EQ(readFile(dir / "programa"), "novo");
    EXPECT_EQ(Nomes(dir.path()), std::set<std::string>{"programa"});

    fs::create_directory(dir / "outra");
    EXPECT_EQ(platform::renomearDuravel((dir / "programa").string(), (dir / "outra" / "programa").string()), 0);
    EXPECT_EQ(readFile(dir / "outra" / "programa"), "novo");
    EXPECT_EQ(Nomes(dir.path()), std::set<std::string>{"outra"});

    EXPECT_EQ(platform::renomearDuravel((dir / "nao-existe").string(), (dir / "outra" / "programa").string()), ENOENT);
    EXPECT_EQ(readFile(dir / "outra" / "programa"), "novo");
}

TEST(LerArquivo, ReadsAtMostTheBytesAskedAndNothingWhenItCannot) {
    TempDir dir;
    writeFile(dir / "dez", "0123456789");
    writeFile(dir / "vazio", "");
    fs::create_directory(dir / "pasta");
    const struct {
        const char* nome;
        std::size_t maximo;
        std::optional<std::string> esperado;
    } casos[] = {
        {"dez", 4, "0123"},     {"dez", 10, "0123456789"}, {"dez", 100, "0123456789"},
        {"dez", 0, ""},         {"vazio", 10, ""},         {"nao-existe", 10, std::nullopt},
        {"pasta", 10, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(c.maximo));
        EXPECT_EQ(platform::lerArquivo((dir / c.nome).string(), c.maximo), c.esperado);
    }
}

// The program's own reads never hold back a whole-file write of the same
// name, and always see one whole content. On Windows this needs the rename
// of POSIX semantics, which wine lacks: there a reader reading without pause
// keeps every write out (see AReaderSharingDeleteDoesNotHoldTheReplacementBack).
TEST(LerArquivo, ReadsAndWholeFileWritesOfOneFileAtOnce) {
    if (testsupport::SobWine()) GTEST_SKIP() << "wine has no rename of POSIX semantics";
    TempDir dir;
    const std::string pasta = dir.path().string() + "/";
    const std::string conteudos[2] = {std::string(2000, 'a'), std::string(3000, 'b')};
    ASSERT_EQ(platform::gravarArquivoInteiro(pasta, "a.json", conteudos[0], platform::Durabilidade::SemSincronizar), 0);
    std::atomic<bool> fim{false};
    std::vector<int> erros;
    std::thread escritor([&] {
        for (int n = 0; n < 100; ++n)
            if (int erro = platform::gravarArquivoInteiro(pasta, "a.json", conteudos[n % 2],
                                                          platform::Durabilidade::SemSincronizar))
                erros.push_back(erro);
        fim = true;
    });
    int leituras = 0, partidas = 0;
    while (!fim) {
        const auto lido = platform::lerArquivo((dir / "a.json").string(), 10000);
        ++leituras;
        if (!lido || (*lido != conteudos[0] && *lido != conteudos[1])) ++partidas;
    }
    escritor.join();
    EXPECT_TRUE(erros.empty()) << erros.size() << " writes failed, the first with " << erros.front();
    EXPECT_EQ(partidas, 0) << "of " << leituras << " reads";
}

}  // namespace
