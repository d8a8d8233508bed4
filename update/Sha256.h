#pragma once
// SHA-256 digests written as sha256sum writes them (lower-case hexadecimal),
// of a text whole or of bytes handed over piece by piece. Shared by the
// integrator's update check and the separate updater.
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace atualizacao {

class ResumoSha256 {
public:
    ResumoSha256();  // throws std::runtime_error when the digest is not available
    ~ResumoSha256();
    ResumoSha256(const ResumoSha256&) = delete;
    ResumoSha256& operator=(const ResumoSha256&) = delete;

    void Adicionar(std::string_view parte);
    // The digest of everything added; the object is spent afterwards.
    std::string Hex();

private:
    evp_md_ctx_st* ctx_;
};

std::string Sha256Hex(std::string_view conteudo);

}  // namespace atualizacao
