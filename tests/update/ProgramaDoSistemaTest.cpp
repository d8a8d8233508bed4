// The checks of a downloaded program on the files of the system they run
// on: copies of this test program (plain, renamed, made a library), a
// script, an error page, an empty file, in a folder with accents in its
// name. Runs on Linux and, cross-built, under wine.
#include "update/ProgramaExecutavel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "platform/CaminhoUtf8.h"
#include "platform/NomesPrograma.h"
#include "platform/Processo.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

std::uint32_t le32(const std::string& c, std::size_t posicao) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(c[posicao + i]);
    return v;
}

// This program's bytes made a library of its format: a DLL (PE) or a
// relocatable object (ELF), all else left as it is.
std::string comoBiblioteca(std::string programa) {
    if (kWindows) {
        const std::size_t caracteristicas = le32(programa, 0x3C) + 4 + 18;
        programa[caracteristicas + 1] = static_cast<char>(programa[caracteristicas + 1] | 0x20);  // IMAGE_FILE_DLL
    } else {
        programa[16] = 1;  // e_type ET_REL, little-endian
        programa[17] = 0;
    }
    return programa;
}

std::string naoEhPrograma(const char* detalhe) {
    return std::string("não é um programa deste sistema (") + detalhe + ")";
}

TEST(ProgramaDoSistema, CopiesOfThisProgramPassAndOtherFilesSayWhy) {
    const std::string proprio = readFile(platform::caminhoUtf8(platform::caminhoExecutavel()));
    testsupport::TempDir dir("veltrax-programa-sistema");
    const fs::path pasta = dir.path() / platform::caminhoUtf8("Programação Ação");
    fs::create_directory(pasta);

    struct Caso {
        const char* nome;
        std::string arquivo, conteudo;
        // MotivoNaoExecutavel and MotivoNaoProgramaDestaMaquina, on Linux and on Windows.
        std::string linuxExecutavel, linuxDestaMaquina, windowsExecutavel, windowsDestaMaquina;
    };
    const Caso casos[] = {
        {"this program", platform::nomePrograma("transmissão"), proprio, "", "", "", ""},
        {"this program named as a batch file", "transmissor.bat", proprio, "", "",
         naoEhPrograma("arquivo de comandos .bat ou .cmd"), naoEhPrograma("arquivo de comandos .bat ou .cmd")},
        {"this program made a library", platform::nomePrograma("biblioteca"), comoBiblioteca(proprio),
         naoEhPrograma("ELF que não é um programa"), naoEhPrograma("ELF que não é um programa"),
         naoEhPrograma("PE de uma DLL, não de um programa"), naoEhPrograma("PE de uma DLL, não de um programa")},
        {"a shell script", platform::nomePrograma("script"), "#!/bin/sh\nexit 0\n", "", naoEhPrograma("não é ELF"),
         naoEhPrograma("script com \"#!\", que este sistema não executa"), naoEhPrograma("não é PE")},
        {"an error page", platform::nomePrograma("pagina"), "<html>AccessDenied</html>",
         naoEhPrograma("nem ELF nem script com \"#!\""), naoEhPrograma("não é ELF"), naoEhPrograma("não é PE"),
         naoEhPrograma("não é PE")},
        {"an empty file", platform::nomePrograma("vazio"), "", "arquivo vazio", "arquivo vazio", "arquivo vazio",
         "arquivo vazio"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const fs::path caminho = pasta / platform::caminhoUtf8(c.arquivo);
        writeFile(caminho, c.conteudo);
        fs::permissions(caminho, fs::perms::owner_all);
        const std::string arquivo = platform::textoUtf8(caminho);
        EXPECT_EQ(atualizacao::MotivoNaoExecutavel(arquivo), kWindows ? c.windowsExecutavel : c.linuxExecutavel);
        EXPECT_EQ(atualizacao::MotivoNaoProgramaDestaMaquina(arquivo),
                  kWindows ? c.windowsDestaMaquina : c.linuxDestaMaquina);
    }

    const std::string ausente = platform::textoUtf8(pasta / "ausente");
    EXPECT_EQ(atualizacao::MotivoNaoExecutavel(ausente).rfind("arquivo ilegível: ", 0), 0u);
    EXPECT_EQ(atualizacao::MotivoNaoProgramaDestaMaquina(ausente).rfind("arquivo ilegível: ", 0), 0u);
}

}  // namespace
