// Whether a file's first bytes make a program of this machine: ELF and PE
// headers made up byte by byte, checked against a made-up header of "this"
// program, on both systems; and this test program's own header, which must
// pass as a program of the system it runs on.
#include "platform/FormatoPrograma.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "platform/CaminhoUtf8.h"
#include "platform/Processo.h"

namespace {

using platform::FormatoPrograma;

void escrever(std::string& c, std::size_t posicao, std::uint32_t valor, int bytes) {
    for (int i = 0; i < bytes; ++i) c[posicao + i] = static_cast<char>((valor >> (8 * i)) & 0xFF);
}

// The first bytes of a PE, by default those of an x64 program made by a
// linker: the DOS header, "PE\0\0" at e_lfanew, the file header and the
// optional header's Magic, `tamanho` bytes in all.
struct Pe {
    std::uint16_t maquina = 0x8664;          // IMAGE_FILE_MACHINE_AMD64
    std::uint16_t caracteristicas = 0x0022;  // executable image, large-address aware
    std::uint16_t magica = 0x20B;            // PE32+
    std::uint16_t tamanhoOpcional = 0xF0;
    std::uint32_t lfanew = 0x80;
    std::string assinatura = std::string("PE\0\0", 4);
    std::size_t tamanho = 0x400;

    std::string bytes() const {
        std::string c(8192, '\0');
        c[0] = 'M';
        c[1] = 'Z';
        escrever(c, 0x3C, lfanew, 4);
        // NT headers only where they leave the DOS header whole.
        if (lfanew >= 0x40 && lfanew < 8000) {
            c.replace(lfanew, assinatura.size(), assinatura);
            escrever(c, lfanew + 4, maquina, 2);
            escrever(c, lfanew + 20, tamanhoOpcional, 2);
            escrever(c, lfanew + 22, caracteristicas, 2);
            escrever(c, lfanew + 24, magica, 2);
        }
        c.resize(tamanho);
        return c;
    }
};

Pe com(void (*mudar)(Pe&)) {
    Pe pe;
    mudar(pe);
    return pe;
}

// The first bytes of an ELF: e_ident (magic, class, byte order), e_type and
// e_machine; by default an x86-64 position-independent program.
std::string elf(int classe = 2, int ordem = 1, std::uint16_t tipo = 3, std::uint16_t maquina = 62) {
    std::string c(64, '\0');
    c.replace(0, 4, "\x7f" "ELF");
    c[4] = static_cast<char>(classe);
    c[5] = static_cast<char>(ordem);
    c[6] = 1;
    if (ordem == 2) {  // big-endian fields
        tipo = static_cast<std::uint16_t>((tipo >> 8) | (tipo << 8));
        maquina = static_cast<std::uint16_t>((maquina >> 8) | (maquina << 8));
    }
    escrever(c, 16, tipo, 2);
    escrever(c, 18, maquina, 2);
    return c;
}

TEST(FormatoPrograma, PeHeadersOfAnX64Program) {
    const std::string proprio = Pe().bytes();
    const struct {
        const char* nome;
        std::string inicio;
        std::string motivo;
    } casos[] = {
        {"an x64 program", Pe().bytes(), ""},
        {"e_lfanew where MSVC puts it", com([](Pe& p) { p.lfanew = 0xF8; }).bytes(), ""},
        {"the headers ending at the last byte read",
         com([](Pe& p) {
             p.lfanew = platform::kInicioPrograma - 26;
             p.tamanho = platform::kInicioPrograma;
         }).bytes(),
         ""},
        {"a DLL", com([](Pe& p) { p.caracteristicas = 0x2022; }).bytes(), "PE de uma DLL, não de um programa"},
        {"an object, no executable image", com([](Pe& p) { p.caracteristicas = 0x0020; }).bytes(),
         "PE que não é imagem executável"},
        {"an i386 program", com([](Pe& p) { p.maquina = 0x14C; p.magica = 0x10B; }).bytes(), "PE de outra arquitetura"},
        {"an arm64 program", com([](Pe& p) { p.maquina = 0xAA64; }).bytes(), "PE de outra arquitetura"},
        {"PE32 for an x64 machine", com([](Pe& p) { p.magica = 0x10B; }).bytes(),
         "PE com cabeçalho opcional PE32, não PE32+"},
        {"no optional header", com([](Pe& p) { p.tamanhoOpcional = 0; }).bytes(),
         "PE com cabeçalho opcional desconhecido, não PE32+"},
        {"a DOS header cut short", Pe().bytes().substr(0, 0x30), "PE truncado"},
        {"ending inside the file header", Pe().bytes().substr(0, 0x80 + 10), "PE truncado"},
        {"ending just before the Magic's last byte", Pe().bytes().substr(0, 0x80 + 25), "PE truncado"},
        {"e_lfanew zero", com([](Pe& p) { p.lfanew = 0; }).bytes(), "PE com e_lfanew fora do cabeçalho"},
        {"e_lfanew inside the DOS header", com([](Pe& p) { p.lfanew = 0x3C; }).bytes(),
         "PE com e_lfanew fora do cabeçalho"},
        {"e_lfanew one byte past what is read",
         com([](Pe& p) { p.lfanew = platform::kInicioPrograma - 25; p.tamanho = 8192; }).bytes(),
         "PE com e_lfanew fora do cabeçalho"},
        {"e_lfanew at the far end of 32 bits", com([](Pe& p) { p.lfanew = 0xFFFFFFFF; }).bytes(),
         "PE com e_lfanew fora do cabeçalho"},
        {"an NE signature", com([](Pe& p) { p.assinatura = "NE"; }).bytes(), "PE sem assinatura"},
        {"PE without its two zero bytes", com([](Pe& p) { p.assinatura = "PE\x01\x01"; }).bytes(), "PE sem assinatura"},
        {"an ELF program", elf(), "não é PE"},
        {"a \"#!\" script", "#!/bin/sh\necho\n", "não é PE"},
        {"an HTML page", "<html>AccessDenied</html>", "não é PE"},
        {"one byte M", "M", "não é PE"},
        {"an empty file", "", "não é PE"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(platform::MotivoNaoPe(c.inicio, proprio), c.motivo);
        EXPECT_EQ(platform::MotivoNaoProgramaDoFormato(FormatoPrograma::Pe, c.inicio, proprio), c.motivo);
    }
    // The machine is this program's, whatever it is.
    const std::string arm64 = com([](Pe& p) { p.maquina = 0xAA64; }).bytes();
    EXPECT_EQ(platform::MotivoNaoPe(arm64, arm64), "");
    EXPECT_EQ(platform::MotivoNaoPe(proprio, arm64), "PE de outra arquitetura");
    EXPECT_EQ(platform::MotivoNaoPe(proprio, ""), "cabeçalho do próprio programa ilegível");
}

// The machine of a library as well as of a program, and none without headers.
TEST(FormatoPrograma, ThePeMachineOfWhateverImageHoldsOne) {
    EXPECT_EQ(platform::MaquinaPe(Pe().bytes()), 0x8664);
    EXPECT_EQ(platform::MaquinaPe(com([](Pe& p) { p.maquina = 0x14C; p.caracteristicas = 0x2102; }).bytes()), 0x14C);
    EXPECT_EQ(platform::MaquinaPe(Pe().bytes().substr(0, 0x30)), 0);
    EXPECT_EQ(platform::MaquinaPe(elf()), 0);
}

TEST(FormatoPrograma, ElfHeadersOfAnX86_64Program) {
    const std::string proprio = elf();
    const struct {
        const char* nome;
        std::string inicio;
        std::string motivo;
    } casos[] = {
        {"a position-independent program", elf(), ""},
        {"a fixed-address program", elf(2, 1, 2), ""},
        {"an aarch64 program", elf(2, 1, 3, 183), "ELF de outra arquitetura"},
        {"a 32-bit program", elf(1, 1, 3, 62), "ELF de outra arquitetura"},
        {"a big-endian program", elf(2, 2, 3, 62), "ELF de outra arquitetura"},
        {"an object file", elf(2, 1, 1), "ELF que não é um programa"},
        {"a big-endian object file", elf(2, 2, 1), "ELF que não é um programa"},
        {"a core dump", elf(2, 1, 4), "ELF que não é um programa"},
        {"cut inside e_machine", elf().substr(0, 19), "não é ELF"},
        {"an x64 PE program", Pe().bytes(), "não é ELF"},
        {"an empty file", "", "não é ELF"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(platform::MotivoNaoElf(c.inicio, proprio), c.motivo);
        EXPECT_EQ(platform::MotivoNaoProgramaDoFormato(FormatoPrograma::Elf, c.inicio, proprio), c.motivo);
    }
    EXPECT_EQ(platform::MotivoNaoElf(elf(2, 1, 3, 183), elf(2, 1, 2, 183)), "");
    EXPECT_EQ(platform::MotivoNaoElf(proprio, Pe().bytes()), "cabeçalho do próprio programa ilegível");
}

TEST(FormatoPrograma, WhatBeginsAsAFileOfTheFormat) {
    EXPECT_TRUE(platform::ComecaComoFormato(FormatoPrograma::Elf, elf(2, 1, 1, 183)));
    EXPECT_FALSE(platform::ComecaComoFormato(FormatoPrograma::Elf, elf().substr(0, 19)));
    EXPECT_FALSE(platform::ComecaComoFormato(FormatoPrograma::Elf, "#!/bin/sh\n"));
    EXPECT_TRUE(platform::ComecaComoFormato(FormatoPrograma::Pe, "MZ"));
    EXPECT_FALSE(platform::ComecaComoFormato(FormatoPrograma::Pe, elf()));
    EXPECT_FALSE(platform::ComecaComoFormato(FormatoPrograma::Pe, ""));
}

// The file this test runs from is a program of its system and machine: the
// checks accept what the toolchain makes.
TEST(FormatoPrograma, ThisProgramPassesAsAProgramOfItsSystem) {
    std::ifstream f(platform::caminhoUtf8(platform::caminhoExecutavel()), std::ios::binary);
    std::string proprio(platform::kInicioPrograma, '\0');
    f.read(proprio.data(), static_cast<std::streamsize>(proprio.size()));
    proprio.resize(static_cast<std::size_t>(f.gcount()));
    ASSERT_FALSE(proprio.empty());
    EXPECT_TRUE(platform::ComecaComoFormato(platform::kFormatoPrograma, proprio));
    EXPECT_EQ(platform::MotivoNaoProgramaDoFormato(platform::kFormatoPrograma, proprio, proprio), "");
    // The made-up headers above are laid out as the toolchain's own.
#if defined(_WIN32) && defined(__x86_64__)
    EXPECT_EQ(platform::MotivoNaoPe(Pe().bytes(), proprio), "");
#elif defined(__linux__) && defined(__x86_64__)
    EXPECT_EQ(platform::MotivoNaoElf(elf(), proprio), "");
#endif
}

TEST(FormatoPrograma, BatchFileNamesInAnyCaseAndWithTrailingDots) {
    const std::pair<const char*, bool> casos[] = {
        {"x.bat", true},           {"X.BAT", true},         {"sendQueue.Cmd", true},
        {"x.bat.", true},          {"x.bat . .", true},     {"C:\\Veltrax\\sendQueue.cmd", true},
        {".cmd", true},            {"sendQueue.exe", false}, {"x.bat.exe", false},
        {"C:\\a.bat\\x.exe", false}, {"x.batx", false},     {"bat", false},
        {"", false},
    };
    for (const auto& [nome, comandos] : casos) EXPECT_EQ(platform::NomeDeArquivoDeComandos(nome), comandos) << nome;
}

}  // namespace
