// SHA-256 and HMAC-SHA1 through CNG (bcrypt): an algorithm provider, a hash
// object of it (keyed for HMAC), the data, the digest.
#include "platform/Windows_win.h"

#include <bcrypt.h>

#include <cstdio>
#include <stdexcept>

#include "platform/Criptografia.h"

namespace platform {
namespace {

void conferir(NTSTATUS estado, const char* funcao) {
    if (BCRYPT_SUCCESS(estado)) return;
    char texto[96];
    std::snprintf(texto, sizeof texto, "CNG: %s falhou (0x%08lX)", funcao, static_cast<unsigned long>(estado));
    throw std::runtime_error(texto);
}

// One algorithm provider, closed with the object.
class Algoritmo {
public:
    Algoritmo(const wchar_t* nome, ULONG opcoes) {
        conferir(::BCryptOpenAlgorithmProvider(&h_, nome, nullptr, opcoes), "BCryptOpenAlgorithmProvider");
    }
    ~Algoritmo() { ::BCryptCloseAlgorithmProvider(h_, 0); }
    Algoritmo(const Algoritmo&) = delete;
    Algoritmo& operator=(const Algoritmo&) = delete;
    BCRYPT_ALG_HANDLE alca() const { return h_; }

private:
    BCRYPT_ALG_HANDLE h_ = nullptr;
};

// One hash object of a provider (the system keeps its memory), keyed with
// `segredo` when the provider was opened for HMAC.
class Hash {
public:
    Hash(const wchar_t* algoritmo, ULONG opcoes, std::string_view segredo = {}) : algoritmo_(algoritmo, opcoes) {
        // A secret's length is a ULONG: one beyond it is no key the program has.
        if (segredo.size() > 0xFFFFFFFFu) throw std::runtime_error("CNG: chave grande demais");
        auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(segredo.data()));
        conferir(::BCryptCreateHash(algoritmo_.alca(), &h_, nullptr, 0, bytes, static_cast<ULONG>(segredo.size()), 0),
                 "BCryptCreateHash");
    }
    ~Hash() { ::BCryptDestroyHash(h_); }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    // Pieces beyond a ULONG's reach go over in several calls.
    void adicionar(std::string_view parte) {
        constexpr std::size_t kMaximo = 0x40000000;
        while (!parte.empty()) {
            const std::size_t n = parte.size() < kMaximo ? parte.size() : kMaximo;
            auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(parte.data()));
            conferir(::BCryptHashData(h_, bytes, static_cast<ULONG>(n), 0), "BCryptHashData");
            parte.remove_prefix(n);
        }
    }

    std::string concluir(std::size_t tamanho) {
        std::string r(tamanho, '\0');
        conferir(::BCryptFinishHash(h_, reinterpret_cast<PUCHAR>(r.data()), static_cast<ULONG>(tamanho), 0),
                 "BCryptFinishHash");
        return r;
    }

private:
    Algoritmo algoritmo_;
    BCRYPT_HASH_HANDLE h_ = nullptr;
};

constexpr std::size_t kTamanhoSha1 = 20;

}  // namespace

struct ResumoSha256::Estado {
    Hash hash{BCRYPT_SHA256_ALGORITHM, 0};
};

ResumoSha256::ResumoSha256() : estado_(std::make_unique<Estado>()) {}

ResumoSha256::~ResumoSha256() = default;

void ResumoSha256::acrescentarNoSistema(std::string_view parte) { estado_->hash.adicionar(parte); }

std::string ResumoSha256::concluirNoSistema() { return estado_->hash.concluir(kTamanho); }

std::string hmacSha1(std::string_view chave, std::string_view mensagem) {
    // HMAC pads a key with zero bytes to the block: an empty key gives the
    // same code as one zero byte. CNG reads a zero length as "no key", so the
    // empty key goes over as that byte.
    Hash hash(BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG, chave.empty() ? std::string_view("\0", 1) : chave);
    hash.adicionar(mensagem);
    return hash.concluir(kTamanhoSha1);
}

}  // namespace platform
