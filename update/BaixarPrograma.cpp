#include "update/BaixarPrograma.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "app/TFPrincipal.h"
#include "platform/ArquivoInteiro.h"
#include "update/ArquivoVersoes.h"

namespace atualizacao {
namespace {

using rede::ErroHttp;

void PermitirInterromper(app::TFPrincipal& p) {
    p.IdHTTP.interromper = [&p] { return p.EncerramentoSolicitado(); };
}

ErroHttp ErroGravacao(const std::string& arquivo, int erro) {
    return ErroHttp("Não foi possível gravar " + arquivo + ": " + std::strerror(erro), ErroHttp::Motivo::Escrita);
}

}  // namespace

LimitesDownloads& Limites() {
    static LimitesDownloads limites;
    return limites;
}

std::string BaixarVersoes(app::TFPrincipal& p, const std::string& url) {
    PermitirInterromper(p);
    return p.IdHTTP.Get(url, {Limites().maxVersoes, Limites().tempoVersoes});
}

std::string BaixarPrograma(app::TFPrincipal& p, const std::string& url, const std::string& pasta,
                           const std::string& nome) {
    PermitirInterromper(p);
    platform::ArquivoEmGravacao arquivo(pasta, nome, platform::Durabilidade::NoDisco, platform::Permissao::Programa);
    if (arquivo.erro()) throw ErroGravacao(pasta + nome, arquivo.erro());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> resumo(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!resumo || EVP_DigestInit_ex(resumo.get(), EVP_sha256(), nullptr) != 1)
        throw ErroHttp("SHA-256 indisponível", ErroHttp::Motivo::Escrita);
    try {
        p.IdHTTP.Baixar(url, [&](std::string_view parte) {
            EVP_DigestUpdate(resumo.get(), parte.data(), parte.size());
            return arquivo.escrever(parte);
        }, {Limites().maxPrograma, Limites().tempoPrograma});
    } catch (const ErroHttp& e) {
        if (e.motivo() == ErroHttp::Motivo::Escrita) throw ErroGravacao(pasta + nome, arquivo.erro());
        throw;
    }
    if (int erro = arquivo.concluir()) throw ErroGravacao(pasta + nome, erro);
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned tamanho = 0;
    EVP_DigestFinal_ex(resumo.get(), bytes, &tamanho);
    return Hexadecimal(bytes, tamanho);
}

}  // namespace atualizacao
