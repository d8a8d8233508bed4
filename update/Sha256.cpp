/*
 * Computes SHA-256 through OpenSSL's EVP interface and writes it as lower-case hex. ResumoSha256
 * owns one EVP context for its lifetime. Adicionar feeds the context and Hex finalizes it, so Hex
 * is called once, after all parts are added.
 */
#include "update/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace atualizacao {

ResumoSha256::ResumoSha256() : ctx_(EVP_MD_CTX_new()) {
    // The destructor does not run when a constructor throws, so the context is freed here;
    // EVP_MD_CTX_free accepts null.
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx_);
        throw std::runtime_error("SHA-256 indisponível");
    }
}

ResumoSha256::~ResumoSha256() { EVP_MD_CTX_free(ctx_); }

void ResumoSha256::Adicionar(std::string_view parte) { EVP_DigestUpdate(ctx_, parte.data(), parte.size()); }

std::string ResumoSha256::Hex() {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned tamanho = 0;
    EVP_DigestFinal_ex(ctx_, bytes, &tamanho);
    static const char kDigitos[] = "0123456789abcdef";
    std::string r;
    for (unsigned i = 0; i < tamanho; ++i) {
        // High nibble first, so 0x3a gives "3a"; 32 bytes make 64 characters.
        r += kDigitos[bytes[i] >> 4];
        r += kDigitos[bytes[i] & 0xF];
    }
    return r;
}

std::string Sha256Hex(std::string_view conteudo) {
    ResumoSha256 resumo;
    resumo.Adicionar(conteudo);
    return resumo.Hex();
}

}  // namespace atualizacao
