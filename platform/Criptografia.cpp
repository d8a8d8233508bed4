// The parts of platform/Criptografia.h that are the same on every system:
// the digest's one-use rule, the one-call digest, Base64 and hexadecimal.
#include "platform/Criptografia.h"

#include <cstdint>
#include <stdexcept>

namespace platform {

void ResumoSha256::adicionar(std::string_view parte) {
    if (concluido_) throw std::logic_error("SHA-256 já concluído");
    acrescentarNoSistema(parte);
}

std::string ResumoSha256::concluir() {
    if (concluido_) throw std::logic_error("SHA-256 já concluído");
    concluido_ = true;
    return concluirNoSistema();
}

std::string sha256(std::string_view bytes) {
    ResumoSha256 resumo;
    resumo.adicionar(bytes);
    return resumo.concluir();
}

std::string base64(std::string_view bytes) {
    static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    r.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Up to three bytes as one 24-bit group, missing bytes as zeros.
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        std::uint32_t grupo = 0;
        for (std::size_t j = 0; j < 3; ++j)
            grupo = (grupo << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        // n bytes fill n + 1 characters; "=" stands for the rest.
        for (std::size_t j = 0; j < 4; ++j) r += j <= n ? kAlfabeto[(grupo >> (18 - 6 * j)) & 0x3F] : '=';
    }
    return r;
}

std::string hexadecimal(std::string_view bytes) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    std::string r;
    r.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        r += kDigitos[b >> 4];
        r += kDigitos[b & 0xF];
    }
    return r;
}

}  // namespace platform
