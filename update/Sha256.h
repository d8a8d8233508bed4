#pragma once
// SHA-256 digests written as sha256sum writes them (lower-case hexadecimal),
// of a text whole or of bytes handed over piece by piece. Shared by the
// integrator's update check and the separate updater; the digest itself is
// the system's (platform/Criptografia.h).
#include <string>
#include <string_view>

#include "platform/Criptografia.h"

namespace atualizacao {

class ResumoSha256 {
public:
    // Throws std::runtime_error when the digest is not available.
    ResumoSha256() = default;

    void Adicionar(std::string_view parte) { resumo_.adicionar(parte); }
    // The digest of everything added; the object is spent afterwards.
    std::string Hex() { return platform::hexadecimal(resumo_.concluir()); }

private:
    platform::ResumoSha256 resumo_;
};

inline std::string Sha256Hex(std::string_view conteudo) { return platform::hexadecimal(platform::sha256(conteudo)); }

}  // namespace atualizacao
