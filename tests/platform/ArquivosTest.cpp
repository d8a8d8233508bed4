// Private folders and files, a file's data on disk, whether a folder takes
// files or a file may run, and the local time.
#include "platform/Arquivos.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/HoraLocal.h"
#ifdef _WIN32
#include "platform/Arquivos_win.h"
#include "platform/Windows_win.h"
#endif
#include "support/TempDir.h"
#include "tests/platform/Privado.h"
#include "tests/platform/ProgramaAuxiliar.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

using testsupport::EsperarPrivado;
using ArquivosPrivados = testsupport::ComUmask;

TEST_F(ArquivosPrivados, AFolderIsCreatedPrivateOnceAndItsFilesToo) {
    TempDir dir;
    const fs::path pasta = dir / "Veltrax";
    ASSERT_EQ(platform::criarPastaPrivada(pasta.string()), 0);
    EsperarPrivado(pasta, true);
    EXPECT_EQ(platform::criarPastaPrivada(pasta.string()), EEXIST);
    writeFile(dir / "arquivo", "x");
    EXPECT_EQ(platform::criarPastaPrivada((dir / "arquivo").string()), EEXIST);
    EXPECT_EQ(platform::criarPastaPrivada((dir / "nao-existe" / "pasta").string()), ENOENT);

    const fs::path log = pasta / "atualizador.log";
    ASSERT_EQ(platform::acrescentarArquivoPrivado(log.string(), "primeira\n"), 0);
    ASSERT_EQ(platform::acrescentarArquivoPrivado(log.string(), "segunda\n"), 0);
    EXPECT_EQ(readFile(log), "primeira\nsegunda\n");
    EsperarPrivado(log, false);
    EXPECT_EQ(platform::acrescentarArquivoPrivado((dir / "nao-existe" / "x.log").string(), "x"), ENOENT);
}

#ifdef _WIN32
// What the files and folders are created with: everything for the user,
// nothing for anybody else, nothing inherited from above, and inherited by
// what a folder holds.
TEST(SegurancaPrivada, TheUserAloneNothingInherited) {
    const std::wstring sid = platform::win::sidDoUsuario();
    ASSERT_EQ(sid.rfind(L"S-1-", 0), 0u);
    for (bool pasta : {true, false}) {
        SCOPED_TRACE(pasta);
        platform::win::SegurancaPrivada seguranca(pasta);
        ASSERT_NE(seguranca.atributos(), nullptr);
        LPWSTR texto = nullptr;
        ASSERT_TRUE(::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            seguranca.atributos()->lpSecurityDescriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &texto, nullptr));
        EXPECT_EQ(std::wstring(texto), std::wstring(L"D:P(A;") + (pasta ? L"OICI" : L"") + L";FA;;;" + sid + L")");
        ::LocalFree(texto);
    }
}

// When the access list cannot be made, nothing private is created with the
// folder's inherited access instead: the call says why. An existing file,
// whose access is already set, is still appended to (as on Linux, where the
// mode only matters to a new file).
TEST(SegurancaPrivada, WithoutItsAccessListNothingPrivateIsCreated) {
    TempDir dir;
    platform::win::SegurancaPrivada pasta(true, L"S-1-nao-e-um-sid"), arquivo(false, L"S-1-nao-e-um-sid");
    ASSERT_EQ(pasta.atributos(), nullptr);
    ASSERT_NE(pasta.erro(), 0);
    EXPECT_EQ(platform::win::criarPastaCom((dir / "Veltrax").string(), pasta), pasta.erro());
    EXPECT_FALSE(fs::exists(dir / "Veltrax"));
    EXPECT_EQ(platform::win::acrescentarArquivoCom((dir / "novo.log").string(), "x", arquivo), arquivo.erro());
    EXPECT_FALSE(fs::exists(dir / "novo.log"));
    writeFile(dir / "existente.log", "a");
    EXPECT_EQ(platform::win::acrescentarArquivoCom((dir / "existente.log").string(), "b", arquivo), 0);
    EXPECT_EQ(readFile(dir / "existente.log"), "ab");

    platform::win::SegurancaPrivada semUsuario(true, L"");
    EXPECT_EQ(semUsuario.atributos(), nullptr);
    EXPECT_EQ(semUsuario.erro(), EACCES);
    platform::win::SegurancaPrivada propria(true);
    ASSERT_NE(propria.atributos(), nullptr);
    EXPECT_EQ(propria.erro(), 0);
    EXPECT_EQ(platform::win::criarPastaCom((dir / "Veltrax").string(), propria), 0);
}
#endif

TEST(Arquivos, AWritableFolderIsTriedAndLeftAsItWas) {
    TempDir dir;
    writeFile(dir / "arquivo", "x");
    const std::string pasta = dir.path().string() + "/";
    EXPECT_EQ(platform::pastaGravavel(pasta), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(platform::pastaGravavel((dir / "arquivo").string()), ENOTDIR);
    EXPECT_EQ(platform::pastaGravavel((dir / "nao-existe").string() + "/"), ENOENT);
}

TEST(Arquivos, DataAndNamesReachTheDisk) {
    TempDir dir;
    writeFile(dir / "dados", "x");
    EXPECT_EQ(platform::sincronizarNoDisco((dir / "dados").string(), false), 0);
    EXPECT_EQ(platform::sincronizarNoDisco(dir.path().string(), true), 0);
    EXPECT_EQ(platform::sincronizarNoDisco((dir / "nao-existe").string(), false), ENOENT);
}

// The file system library's errors as errno values on both systems (on
// Windows it reports Windows error codes, whose numbers mean other errno
// values or none: ERROR_ALREADY_EXISTS is 183).
TEST(Arquivos, TheFileSystemLibrarysErrorsAreErrnoValues) {
    TempDir dir;
    writeFile(dir / "programa", "x");
    writeFile(dir / "programa.old", "y");
    struct Caso {
        const char* nome;
        std::function<void(std::error_code&)> operacao;
        int esperado;
    } casos[] = {
        {"a link onto a name taken", [&](std::error_code& ec) { fs::create_hard_link(dir / "programa", dir / "programa.old", ec); }, EEXIST},
        {"a link to a missing file", [&](std::error_code& ec) { fs::create_hard_link(dir / "nao-existe", dir / "ligacao", ec); }, ENOENT},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::error_code ec;
        c.operacao(ec);
        ASSERT_TRUE(ec);
        EXPECT_EQ(platform::errnoDoErro(ec), c.esperado) << ec.value() << " " << ec.message();
    }
}

// Two names of one file are the same file whatever their extensions (on
// Windows the C runtime gives "x.exe" and "x.exe.old" different modes).
TEST(Arquivos, TwoNamesOfOneFileAreTheSameFile) {
    TempDir dir;
    writeFile(dir / "programa.exe", "x");
    writeFile(dir / "copia.exe", "x");
    fs::create_hard_link(dir / "programa.exe", dir / "programa.exe.old");
    const auto caminho = [&](const char* nome) { return (dir / nome).string(); };
    EXPECT_TRUE(platform::mesmoArquivo(caminho("programa.exe"), caminho("programa.exe.old")));
    EXPECT_TRUE(platform::mesmoArquivo(caminho("programa.exe"), caminho("programa.exe")));
    EXPECT_FALSE(platform::mesmoArquivo(caminho("programa.exe"), caminho("copia.exe")));
    EXPECT_FALSE(platform::mesmoArquivo(caminho("programa.exe"), caminho("nao-existe")));
    // A running program's file and a second name of it.
    const std::string emUso = platform::pastaPrograma() + "mesmo-" + fs::path(testsupport::CaminhoAuxiliar()).filename().string();
    std::error_code ec;
    fs::remove(emUso + ".old", ec);
    fs::remove(emUso, ec);
    fs::copy_file(testsupport::CaminhoAuxiliar(), emUso);
    fs::create_hard_link(emUso, emUso + ".old");
    const auto id = platform::iniciarPrograma(emUso, {"dormir", "60000"}, "");
    ASSERT_TRUE(id);
    EXPECT_TRUE(platform::mesmoArquivo(emUso, emUso + ".old"));
    platform::encerrarPrograma(*id, true);
    platform::aguardarFimPrograma(*id, nullptr);
    fs::remove(emUso + ".old", ec);
    fs::remove(emUso, ec);
}

TEST(Arquivos, AProgramMayRunAMissingFileNot) {
    EXPECT_EQ(platform::podeExecutar(testsupport::CaminhoAuxiliar()), 0);
    EXPECT_EQ(platform::podeExecutar(testsupport::CaminhoAuxiliar() + "-nao-existe"), ENOENT);
#ifndef _WIN32
    TempDir dir;
    writeFile(dir / "sem-permissao", "#!/bin/sh\n");
    ::chmod((dir / "sem-permissao").c_str(), 0644);
    EXPECT_EQ(platform::podeExecutar((dir / "sem-permissao").string()), EACCES);
#endif
}

TEST(HoraLocal, TheSystemsLocalTimeOfAnInstant) {
    // mktime is the inverse of the local time: the broken-down time of an
    // instant gives back the instant, whatever the time zone.
    for (std::time_t t : {std::time_t(0) + 86400, std::time_t(1700000000), std::time(nullptr)}) {
        SCOPED_TRACE(t);
        std::tm local = platform::horaLocal(t);
        EXPECT_GE(local.tm_year, 70);
        EXPECT_EQ(std::mktime(&local), t);
    }
}

}  // namespace
