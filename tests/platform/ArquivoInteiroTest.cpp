// Whole-file writes: complete under their name or absent (a killed writer
// included), owner-only, on the folder's own file system, and the clean-up of
// killed writers' debris.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "platform/ArquivoInteiro.h"
#include "platform/CaminhoUtf8.h"
#include "platform/Processo.h"
#include "support/TempDir.h"
#include "tests/platform/Privado.h"
#include "tests/platform/ProgramaAuxiliar.h"

namespace {

namespace fs = std::filesystem;
using platform::Durabilidade;
using testsupport::EsperarPrivado;
using testsupport::ProgramaAuxiliar;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Lists one level of the folder, not recursively, and includes dot-prefixed names. Hidden
// temporaries such as ".a.json.tmp-123" therefore make the set differ from the expected one.
std::set<std::string> Nomes(const fs::path& pasta) {
    std::set<std::string> r;
    for (const auto& e : fs::directory_iterator(pasta)) r.insert(platform::textoUtf8(e.path().filename()));
    return r;
}

#ifndef _WIN32
// Masking with 07777 drops the file-type bits, so the result compares directly with 0755. A failed
// stat is reported through EXPECT and yields bits of 0.
mode_t Modo(const fs::path& p) {
    struct stat st{};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}
#endif

// The identifier of a process that has ended (and was waited for).
long ProcessoTerminado() {
    // The helper's "codigo 0" exits at once; waiting for it before reading the id means the id
    // names a process that is already gone.
    ProgramaAuxiliar curto({"codigo", "0"});
    EXPECT_TRUE(curto.iniciado());
    curto.aguardarFim();
    return curto.id();
}

using ArquivoInteiro = testsupport::ComUmask;

// Each durability mode runs on an emptied folder. b.json starts longer than its replacement and
// with mode 0644. This shows that replacing it leaves no tail of the old bytes and that the old
// file's permissions are not kept.
TEST_F(ArquivoInteiro, WritesANewFileAndReplacesAnOldOneOwnerOnlyLeavingNothingElse) {
    TempDir dir;
    const std::string pasta = dir.path().string() + "/";
    for (auto durabilidade : {Durabilidade::NoDisco, Durabilidade::SemSincronizar}) {
        SCOPED_TRACE(durabilidade == Durabilidade::NoDisco ? "durable" : "not synchronised");
        ASSERT_EQ(platform::gravarArquivoInteiro(pasta, "a.json", "primeiro", durabilidade), 0);
        EXPECT_EQ(readFile(dir / "a.json"), "primeiro");
        writeFile(dir / "b.json", "antigo, mais longo que o novo");
#ifndef _WIN32
        ::chmod((dir / "b.json").c_str(), 0644);
#endif
        ASSERT_EQ(platform::gravarArquivoInteiro(pasta, "b.json", "novo", durabilidade), 0);
        EXPECT_EQ(readFile(dir / "b.json"), "novo");
        EsperarPrivado(dir / "a.json", false);
        EsperarPrivado(dir / "b.json", false);
        // The exact set of names is what shows that no temporary was left beside the written
        // files.
        EXPECT_EQ(Nomes(dir.path()), (std::set<std::string>{"a.json", "b.json"}));
        // Empty content must give an empty file, not an error.
        ASSERT_EQ(platform::gravarArquivoInteiro(pasta, "vazio.json", "", durabilidade), 0);
        EXPECT_EQ(readFile(dir / "vazio.json"), "");
        // Emptying and recreating the folder makes the second pass write a.json as a new file
        // again and keeps its Nomes check exact.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
    }
}

// The writer killed in the middle of its write leaves the old content under
// the name; the debris of a writer that could not write unnamed goes with
// the clean-up.
TEST(ArquivoInteiroMorto, AWriterKilledMidWayLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string pasta = dir.path().string() + "/";
    writeFile(dir / "a.json", "antigo");
    // The helper writes 1000000 bytes through a whole-file write, prints "escrevendo" and then
    // sleeps until it is killed.
    ProgramaAuxiliar escritor({"gravar", pasta, "a.json", "1000000"});
    ASSERT_TRUE(escritor.iniciado());
    // Waiting for the line means the kill lands after the bytes are written but before they are
    // put under the name.
    ASSERT_TRUE(escritor.aguardarLinha("escrevendo"));
    platform::encerrarPrograma(escritor.id(), true);
    escritor.aguardarFim();
    EXPECT_EQ(readFile(dir / "a.json"), "antigo");
    // The killed writer's temporary carries its now-dead id, so the clean-up removes it and only
    // a.json remains.
    platform::removerTemporariosAbandonados(pasta);
    EXPECT_EQ(Nomes(dir.path()), std::set<std::string>{"a.json"});
}

// Non-ASCII names (UTF-8 inside the program) are the names on disk.
TEST(ArquivoInteiroNomes, AnAccentedNameIsWrittenAsItIs) {
    TempDir dir;
    const std::string nome = "relat\xc3\xb3rio-a\xc3\xa7\xc3\xa3o.json";
    ASSERT_EQ(platform::gravarArquivoInteiro(dir.path().string(), nome, "x", Durabilidade::NoDisco), 0);
    EXPECT_EQ(Nomes(dir.path()), std::set<std::string>{nome});
    // caminhoUtf8 turns the UTF-8 name back into a path, so the read reaches the same entry the
    // listing showed.
    EXPECT_EQ(readFile(dir.path() / platform::caminhoUtf8(nome)), "x");
}

#ifndef _WIN32
// A program replaced under a strict umask still runs: 0755 whatever the
// umask or the old file's modes, and the new bytes are what runs.
TEST_F(ArquivoInteiro, AProgramFileIsExecutableByEverybody) {
    TempDir dir;
    const std::string pasta = dir.path().string() + "/";
    writeFile(dir / "programa", "antigo");
    ::chmod((dir / "programa").c_str(), 0600);
    // A 077 umask would strip group and other bits from a new file, and the old file is 0600. A
    // 0755 result therefore shows the mode is set explicitly. The umask is restored before any
    // ASSERT, which would return early and leave it strict for later tests.
    const mode_t anterior = ::umask(077);
    const int erro = platform::gravarArquivoInteiro(pasta, "programa", "#!/bin/sh\nexit 7\n", Durabilidade::NoDisco,
                                                    platform::Permissao::Programa);
    ::umask(anterior);
    ASSERT_EQ(erro, 0);
    EXPECT_EQ(Modo(dir / "programa"), 0755u);
    // The script exits with 7 only if the new bytes were written and the file is executable.
    EXPECT_EQ(WEXITSTATUS(std::system((dir / "programa").c_str())), 7);
    EXPECT_EQ(Nomes(dir.path()), std::set<std::string>{"programa"});
}

TEST_F(ArquivoInteiro, AFolderLinkedToAnotherFileSystemWorksLikeAnyOther) {
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
    TempDir dir;
    // The process id in the name keeps parallel test processes from sharing one folder.
    const fs::path outra = fs::path("/dev/shm") / ("veltrax-fila-" + std::to_string(::getpid()));
    fs::create_directories(outra);
    struct stat a{}, b{};
    ::stat(dir.path().c_str(), &a);
    ::stat(outra.c_str(), &b);
    // Different st_dev values confirm the link really crosses file systems; otherwise the test
    // proves nothing and is skipped.
    if (a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system as " << dir.path();
    // Writing through the link must put the temporary inside the target folder, because a rename
    // cannot move a file between file systems.
    fs::create_directory_symlink(outra, dir / "fila");
    EXPECT_EQ(platform::gravarArquivoInteiro((dir / "fila").string() + "/", "x.json", "{}", Durabilidade::NoDisco), 0);
    EXPECT_EQ(readFile(outra / "x.json"), "{}");
    EXPECT_EQ(Nomes(dir.path()), std::set<std::string>{"fila"});
    EXPECT_EQ(Nomes(outra), std::set<std::string>{"x.json"});
    // remove_all on the TempDir removes the link, not its target, so the target is cleaned up
    // here.
    fs::remove_all(outra);
}

#endif  // !_WIN32

TEST_F(ArquivoInteiro, AFailureGivesItsReasonAndLeavesNothing) {
    TempDir dir;
    // A missing folder gives exactly ENOENT.
    EXPECT_EQ(platform::gravarArquivoInteiro((dir / "nao-existe").string() + "/", "a.json", "x", Durabilidade::NoDisco),
              ENOENT);
    fs::create_directory(dir / "pasta");
    fs::create_directory(dir / "pasta" / "ocupado");  // a folder holds the name
    // A folder already holds the name, so the write must fail, leave no temporary beside it and
    // leave that folder untouched and empty.
    EXPECT_NE(platform::gravarArquivoInteiro((dir / "pasta").string(), "ocupado", "x", Durabilidade::NoDisco), 0);
    EXPECT_EQ(Nomes(dir / "pasta"), std::set<std::string>{"ocupado"});
    EXPECT_TRUE(fs::is_empty(dir / "pasta" / "ocupado"));
}

TEST(TemporariosAbandonados, OnlyThoseOfProcessesThatNoLongerRunAreRemoved) {
    TempDir dir;
    // The sleeping helper supplies an id that is still running for the whole test.
    ProgramaAuxiliar rodando({"dormir", "60000"});
    ASSERT_TRUE(rodando.iniciado());
    const std::string morto = std::to_string(ProcessoTerminado());
    const std::string vivo = std::to_string(rodando.id());
    const std::string meu = std::to_string(platform::idProcesso());
    // Only the first name, a dot-prefixed temporary of a dead process, qualifies. The rest stay:
    // one from a live helper, one from this process, one without a leading dot, one with an empty
    // id, one with a non-numeric id, and a plain file.
    for (const std::string& nome : std::vector<std::string>{".a.json.tmp-" + morto, ".b.json.tmp-" + vivo, ".c.json.tmp-" + meu,
                                   "d.json.tmp-" + morto, ".e.json.tmp-", ".f.json.tmp-12x", "g.json"})
        writeFile(dir / nome, "x");
    platform::removerTemporariosAbandonados(dir.path().string());
    EXPECT_EQ(Nomes(dir.path()), (std::set<std::string>{".b.json.tmp-" + vivo, ".c.json.tmp-" + meu,
                                                         "d.json.tmp-" + morto, ".e.json.tmp-", ".f.json.tmp-12x",
                                                         "g.json"}));
}

// Two threads writing the same name at once: every write succeeds and the
// file ends whole, holding one of the two contents, with nothing beside it.
TEST(ArquivoInteiroConcorrente, TwoThreadsWritingOneNameAllSucceedAndLeaveOneWholeContent) {
    TempDir dir;
    const std::string pasta = dir.path().string() + "/";
    // The two contents differ in size, so a mixed or truncated result shows in the reported byte
    // count.
    const std::string conteudos[2] = {std::string(3000, 'a'), std::string(5000, 'b')};
    // Each thread writes only its own slot of these arrays, so no lock is needed.
    int falhas[2] = {0, 0};
    int ultimoErro[2] = {0, 0};
    auto escritor = [&](int i) {
        for (int n = 0; n < 150; ++n)
            if (int erro = platform::gravarArquivoInteiro(pasta, "a.json", conteudos[i], Durabilidade::SemSincronizar)) {
                ++falhas[i];
                ultimoErro[i] = erro;
            }
    };
    std::thread primeiro(escritor, 0), segundo(escritor, 1);
    primeiro.join();
    segundo.join();
    EXPECT_EQ(falhas[0], 0) << "last error " << ultimoErro[0];
    EXPECT_EQ(falhas[1], 0) << "last error " << ultimoErro[1];
    const std::string final = readFile(dir / "a.json");
    EXPECT_TRUE(final == conteudos[0] || final == conteudos[1]) << final.size() << " bytes";
    EXPECT_EQ(Nomes(dir.path()), std::set<std::string>{"a.json"});
}

// A hundred names must each start with ".a.json.", give back this process's id, and be distinct,
// which a set size of 100 proves.
TEST(TemporariosAbandonados, EachTemporaryNameIsNewAndNamesItsWriter) {
    std::set<std::string> nomes;
    for (int i = 0; i < 100; ++i) {
        const std::string nome = platform::nomeTemporario("a.json");
        EXPECT_EQ(nome.rfind(".a.json.", 0), 0u) << nome;
        EXPECT_EQ(platform::processoDoTemporario(nome), platform::idProcesso()) << nome;
        nomes.insert(nome);
    }
    EXPECT_EQ(nomes.size(), 100u);
}

TEST(TemporariosAbandonados, TheWriterIsReadFromTheName) {
    // The id is read after the last ".tmp-" (".x.tmp-1.tmp-77" gives 77). An empty, non-numeric,
    // signed or missing suffix gives 0.
    const std::pair<const char*, long> casos[] = {
        {".x.json.tmp-4312", 4312}, {".x.tmp-1.tmp-77", 77}, {".x.json.tmp-", 0},
        {".x.json.tmp-12a", 0},     {".x.json", 0},          {".x.json.tmp--3", 0},
    };
    for (const auto& [nome, id] : casos) EXPECT_EQ(platform::processoDoTemporario(nome), id) << nome;
}

}  // namespace
