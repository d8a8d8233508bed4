// SHA-256 and HMAC-SHA1 through OpenSSL's libcrypto.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <limits>
#include <stdexcept>

#include "platform/Criptografia.h"

namespace platform {

// Estado owns one OpenSSL digest context and frees it in its destructor, so the context goes away
// with the ResumoSha256 that holds it; EVP_MD_CTX_new can give null, which the constructor checks.
struct ResumoSha256::Estado {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Estado() { EVP_MD_CTX_free(ctx); }
};

ResumoSha256::ResumoSha256() : estado_(std::make_unique<Estado>()) {
    // A missing context or a failed SHA-256 set-up throws here, so acrescentarNoSistema and
    // concluirNoSistema can always use a ready context.
    if (!estado_->ctx || EVP_DigestInit_ex(estado_->ctx, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("OpenSSL: SHA-256 indisponível");
}

ResumoSha256::~ResumoSha256() = default;

void ResumoSha256::acrescentarNoSistema(std::string_view parte) {
    if (EVP_DigestUpdate(estado_->ctx, parte.data(), parte.size()) != 1)
        throw std::runtime_error("OpenSSL: falha no SHA-256");
}

std::string ResumoSha256::concluirNoSistema() {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned tamanho = 0;
    // Besides an OpenSSL failure, any digest length other than kTamanho (32) is refused, so
    // callers always get exactly 32 bytes.
    if (EVP_DigestFinal_ex(estado_->ctx, bytes, &tamanho) != 1 || tamanho != kTamanho)
        throw std::runtime_error("OpenSSL: falha no SHA-256");
    return std::string(reinterpret_cast<const char*>(bytes), tamanho);
}

std::string hmacSha1(std::string_view chave, std::string_view mensagem) {
    // OpenSSL takes the key's length as an int.
    if (chave.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error("HMAC-SHA1: chave grande demais");
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned tamanho = 0;
    // HMAC returns null on failure; on success it writes the digest into bytes and its length into
    // tamanho, which becomes the string's size.
    if (!HMAC(EVP_sha1(), chave.data(), static_cast<int>(chave.size()),
              reinterpret_cast<const unsigned char*>(mensagem.data()), mensagem.size(), bytes, &tamanho))
        throw std::runtime_error("OpenSSL: falha no HMAC-SHA1");
    return std::string(reinterpret_cast<const char*>(bytes), tamanho);
}

}  // namespace platform
