#pragma once
// What the system starts as a program: ELF on Linux, PE on Windows. The
// checks read only the first bytes of a file and compare them with the same
// bytes of this process's own executable, so that a program of another
// machine (or a library, or an error page) is told apart before it is run.
// They are pure functions of bytes, built on every system; kFormatoPrograma
// chooses the one of the system built for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class FormatoPrograma { Elf, Pe };

#ifdef _WIN32
inline constexpr FormatoPrograma kFormatoPrograma = FormatoPrograma::Pe;
#else
inline constexpr FormatoPrograma kFormatoPrograma = FormatoPrograma::Elf;
#endif

// Linux starts a "#!" script through the interpreter it names; Windows
// starts no script.
inline constexpr bool kScriptsExecutaveis = kFormatoPrograma == FormatoPrograma::Elf;
// Windows runs a file named .bat or .cmd through its command interpreter,
// whatever the file holds, reading the command line again by rules of its
// own.
inline constexpr bool kExecutaArquivosDeComandos = kFormatoPrograma == FormatoPrograma::Pe;

// How many of a file's first bytes the checks read: a PE's headers must lie
// within them.
inline constexpr std::size_t kInicioPrograma = 4096;

// Why `inicio`, a file's first bytes, is not a program of the format for
// the machine of `proprio`, this process's own executable's first bytes: a
// short reason ("ELF de outra arquitetura"), or "" when it is one.
//
// ELF: the identification, a program or shared object (ET_EXEC, ET_DYN) of
// the same class, byte order and machine. PE: "MZ", e_lfanew within the
// bytes read, "PE\0\0", the same machine, an executable image and no DLL,
// the same optional header (PE32+ for a 64-bit program).
std::string MotivoNaoElf(std::string_view inicio, std::string_view proprio);
std::string MotivoNaoPe(std::string_view inicio, std::string_view proprio);
// The one of `formato`.
std::string MotivoNaoProgramaDoFormato(FormatoPrograma formato, std::string_view inicio, std::string_view proprio);

// The machine field of the PE whose first bytes are `inicio`
// (IMAGE_FILE_MACHINE_I386 0x14C, AMD64 0x8664, ...), of a program or a
// library alike; 0 when `inicio` holds no PE headers.
std::uint16_t MaquinaPe(std::string_view inicio);

// Whether `inicio` begins as a file of `formato` at all (ELF's
// identification, PE's "MZ"), of whatever machine.
bool ComecaComoFormato(FormatoPrograma formato, std::string_view inicio);

// Whether the file name `nome` (a path or a name) ends in ".bat" or ".cmd",
// in any case, trailing dots and blanks left aside as Windows does.
bool NomeDeArquivoDeComandos(std::string_view nome);

}  // namespace platform
