/*
 * Tells whether a file's first bytes are a runnable program for this machine by comparing them
 * with this process's own executable's first bytes, and returns a short reason when they are not,
 * or an empty string when they are. ELF checks compare identification bytes directly. PE checks
 * first parse both headers through lerPe into CabecalhoPe and then compare fields. bytesLe reads
 * every little-endian field. No state is kept, so every function depends only on the bytes it is
 * given.
 */
#include "platform/FormatoPrograma.h"

#include <cctype>
#include <cstdint>

namespace platform {
namespace {

constexpr const char* kProprioIlegivel = "cabeçalho do próprio programa ilegível";

// Builds the value from the highest byte down, which gives little-endian order: bytes 4C 01 with
// n=2 give 0x01, then 0x0100|0x4C = 0x014C. It has no bounds check, so callers must first make
// sure posicao+n is within c.
std::uint32_t bytesLe(std::string_view c, std::size_t posicao, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(c[posicao + i]);
    return v;
}

// --- ELF: e_ident (16 bytes: magic, class, byte order, ...), e_type, e_machine.

constexpr std::size_t kCabecalhoElf = 20;

// At least 20 bytes, so that the later reads of e_type (16-17) and e_machine (18-19) stay inside
// the buffer.
bool ehElf(std::string_view c) { return c.size() >= kCabecalhoElf && c.substr(0, 4) == "\x7f" "ELF"; }

// e_type in the file's own byte order: ET_EXEC (2) or ET_DYN (3) run.
bool elfExecutavel(std::string_view c) {
    // Byte 5 is the byte order: 2 reads e_type high byte first, and any other value reads it
    // little-endian through bytesLe.
    const unsigned tipo = c[5] == 2 ? (static_cast<unsigned char>(c[16]) << 8) | static_cast<unsigned char>(c[17])
                                    : bytesLe(c, 16, 2);
    return tipo == 2 || tipo == 3;
}

// --- PE: the DOS header ("MZ", e_lfanew at 0x3C), then at e_lfanew "PE\0\0",
// the file header (Machine, ..., SizeOfOptionalHeader, Characteristics) and
// the optional header, which begins with its Magic.

constexpr std::size_t kCabecalhoDos = 0x40;
constexpr std::size_t kPosicaoLfanew = 0x3C;
constexpr std::size_t kAteMagica = 4 + 20 + 2;  // signature, file header, Magic
constexpr std::uint16_t kImagemExecutavel = 0x0002;  // IMAGE_FILE_EXECUTABLE_IMAGE
constexpr std::uint16_t kDll = 0x2000;               // IMAGE_FILE_DLL

struct CabecalhoPe {
    std::uint16_t maquina = 0;
    std::uint16_t caracteristicas = 0;
    std::uint16_t magica = 0;  // 0 when there is no optional header
};

// The headers of the PE in `c` into `pe`; the reason when there is none.
std::string lerPe(std::string_view c, CabecalhoPe& pe) {
    if (c.substr(0, 2) != "MZ") return "não é PE";
    if (c.size() < kCabecalhoDos) return "PE truncado";
    const std::uint32_t nt = bytesLe(c, kPosicaoLfanew, 4);
    // Keeps the signature, file header and Magic within the kInicioPrograma bytes read: e_lfanew
    // 0x80 needs 0x80+26 = 154 bytes, which the next line checks against what was actually read.
    if (nt < kCabecalhoDos || nt > kInicioPrograma - kAteMagica) return "PE com e_lfanew fora do cabeçalho";
    if (c.size() < nt + kAteMagica) return "PE truncado";
    if (c.substr(nt, 4) != std::string_view("PE\0\0", 4)) return "PE sem assinatura";
    // Machine is at nt+4, SizeOfOptionalHeader at nt+20, Characteristics at nt+22 and Magic at
    // nt+24. Magic is read only when the optional header is at least 2 bytes long.
    pe.maquina = static_cast<std::uint16_t>(bytesLe(c, nt + 4, 2));
    pe.caracteristicas = static_cast<std::uint16_t>(bytesLe(c, nt + 4 + 18, 2));
    const bool temOpcional = bytesLe(c, nt + 4 + 16, 2) >= 2;
    pe.magica = temOpcional ? static_cast<std::uint16_t>(bytesLe(c, nt + 24, 2)) : 0;
    return {};
}

// Only names Magic values for messages; a file without an optional header (magica 0) shows as
// "desconhecido".
std::string nomeMagica(std::uint16_t magica) {
    if (magica == 0x10B) return "PE32";
    if (magica == 0x20B) return "PE32+";
    return "desconhecido";
}

}  // namespace

// Any parse failure gives 0, so a caller cannot tell a truncated PE from a file that is not a PE.
std::uint16_t MaquinaPe(std::string_view inicio) {
    CabecalhoPe pe;
    return lerPe(inicio, pe).empty() ? pe.maquina : 0;
}

std::string MotivoNaoElf(std::string_view inicio, std::string_view proprio) {
    if (!ehElf(inicio)) return "não é ELF";
    // A failure to read this process's own header is reported on its own, so it is not blamed on
    // the file being checked.
    if (!ehElf(proprio)) return kProprioIlegivel;
    // e_type is checked before the architecture comparison, so a foreign ELF library is reported
    // as not a program rather than as another architecture.
    if (!elfExecutavel(inicio)) return "ELF que não é um programa";
    // Class, byte order and e_machine.
    if (inicio[4] != proprio[4] || inicio[5] != proprio[5] || inicio.substr(18, 2) != proprio.substr(18, 2))
        return "ELF de outra arquitetura";
    return {};
}

std::string MotivoNaoPe(std::string_view inicio, std::string_view proprio) {
    CabecalhoPe pe, meu;
    if (std::string motivo = lerPe(inicio, pe); !motivo.empty()) return motivo;
    if (!lerPe(proprio, meu).empty()) return kProprioIlegivel;
    // The order sets which reason wins: machine, then DLL, then executable flag, then Magic. A
    // same-machine PE32 file checked against a PE32+ executable yields "PE com cabeçalho opcional
    // PE32, não PE32+".
    if (pe.maquina != meu.maquina) return "PE de outra arquitetura";
    if (pe.caracteristicas & kDll) return "PE de uma DLL, não de um programa";
    if (!(pe.caracteristicas & kImagemExecutavel)) return "PE que não é imagem executável";
    if (pe.magica != meu.magica)
        return "PE com cabeçalho opcional " + nomeMagica(pe.magica) + ", não " + nomeMagica(meu.magica);
    return {};
}

std::string MotivoNaoProgramaDoFormato(FormatoPrograma formato, std::string_view inicio, std::string_view proprio) {
    return formato == FormatoPrograma::Pe ? MotivoNaoPe(inicio, proprio) : MotivoNaoElf(inicio, proprio);
}

// Looser than MotivoNaoProgramaDoFormato: PE needs only "MZ", while ELF needs the magic and 20
// bytes.
bool ComecaComoFormato(FormatoPrograma formato, std::string_view inicio) {
    return formato == FormatoPrograma::Pe ? inicio.substr(0, 2) == "MZ" : ehElf(inicio);
}

// Trailing dots and blanks are stripped first: "RUN.BAT. " becomes "RUN.BAT", whose lowercased
// last four bytes are ".bat", so the result is true.
bool NomeDeArquivoDeComandos(std::string_view nome) {
    while (!nome.empty() && (nome.back() == '.' || nome.back() == ' ')) nome.remove_suffix(1);
    if (nome.size() < 4) return false;
    std::string extensao(nome.substr(nome.size() - 4));
    for (char& c : extensao) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extensao == ".bat" || extensao == ".cmd";
}

}  // namespace platform
