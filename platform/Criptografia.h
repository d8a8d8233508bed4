#pragma once
// The digests and the message authentication code the program needs, from
// the system's own cryptography (OpenSSL's libcrypto on Linux, CNG on
// Windows), and Base64 (written once here, the same on both): SHA-256 for
// the self-update's checksums, HMAC-SHA1 and Base64 for the S3 request
// signature. Digests are raw bytes in a std::string.
//
// Failures of the system's cryptography throw std::runtime_error.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// SHA-256 of bytes handed over piece by piece, in pieces of any size.
class ResumoSha256 {
public:
    static constexpr std::size_t kTamanho = 32;

    ResumoSha256();
    ~ResumoSha256();
    ResumoSha256(const ResumoSha256&) = delete;
    ResumoSha256& operator=(const ResumoSha256&) = delete;

    void adicionar(std::string_view parte);
    // The kTamanho bytes of the digest of everything added. The object is
    // spent afterwards: adicionar or concluir again throw std::logic_error.
    std::string concluir();

private:
    struct Estado;  // the system's hash object
    void acrescentarNoSistema(std::string_view parte);
    std::string concluirNoSistema();

    std::unique_ptr<Estado> estado_;
    bool concluido_ = false;
};

// The 32 bytes of the SHA-256 of `bytes`.
std::string sha256(std::string_view bytes);

// The 20 bytes of the HMAC-SHA1 of `mensagem` under `chave` (of any length,
// empty included).
std::string hmacSha1(std::string_view chave, std::string_view mensagem);

// RFC 4648 Base64 of `bytes`: the standard alphabet, "=" padding, no line
// breaks.
std::string base64(std::string_view bytes);

// Two lower-case hexadecimal digits a byte, as sha256sum writes a digest.
std::string hexadecimal(std::string_view bytes);

}  // namespace platform
