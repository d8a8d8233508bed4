/*
 * Records, reads back and checks the version last discarded. GravarVersaoDescartada writes three
 * "key=value" lines in one write; LerVersaoDescartada parses them back, and DescartadaRecentemente
 * uses that parse to decide whether a version is still within its day of waiting.
 */
#include "update/VersaoDescartada.h"

#include <charconv>
#include <sstream>

#include "platform/ArquivoInteiro.h"
#include "platform/Arquivos.h"
#include "platform/CaminhoUtf8.h"
#include "platform/LeituraArquivo.h"

namespace atualizacao {
namespace {

// A value on one line: line breaks become blanks.
std::string umaLinha(const std::string& texto) {
    std::string r;
    // Without this, a motivo holding "\nversao=x" would add a line that the reader takes as its
    // own key.
    for (char c : texto) r += (c == '\r' || c == '\n') ? ' ' : c;
    return r;
}

}  // namespace

int GravarVersaoDescartada(const std::string& pastaVeltrax, const std::string& versao, const std::string& motivo,
                           std::time_t agora) {
    platform::criarPastaPrivada(pastaVeltrax);
    const std::string texto = "versao=" + umaLinha(versao) + "\nmotivo=" + umaLinha(motivo) +
                              "\nquando=" + std::to_string(static_cast<std::int64_t>(agora)) + "\n";
    return platform::gravarArquivoInteiro(pastaVeltrax, kArquivoVersaoDescartada, texto,
                                          platform::Durabilidade::NoDisco, platform::Permissao::SoDono);
}

std::optional<VersaoDescartada> LerVersaoDescartada(const std::string& pastaVeltrax) {
    // A few lines; the read lets the other program replace the file meanwhile.
    const std::optional<std::string> conteudo = platform::lerArquivo(pastaVeltrax + kArquivoVersaoDescartada, 64 * 1024);
    if (!conteudo) return std::nullopt;
    std::istringstream arquivo(*conteudo);
    VersaoDescartada d;
    bool temQuando = false;
    std::string linha;
    while (std::getline(arquivo, linha)) {
        const auto igual = linha.find('=');
        // A value is split at the first '=' only, so values may contain '='. A repeated key keeps
        // its last value.
        if (igual == std::string::npos) continue;
        const std::string chave = linha.substr(0, igual), valor = linha.substr(igual + 1);
        if (chave == "versao") d.versao = valor;
        if (chave == "motivo") d.motivo = valor;
        if (chave == "quando")
            temQuando = std::from_chars(valor.data(), valor.data() + valor.size(), d.quando).ec == std::errc();
    }
    // The record counts only with a version and a parsed time; motivo may be missing.
    if (d.versao.empty() || !temQuando) return std::nullopt;
    return d;
}

bool DescartadaRecentemente(const std::string& pastaVeltrax, const std::string& versao, std::time_t agora) {
    const auto d = LerVersaoDescartada(pastaVeltrax);
    if (!d || d->versao != versao) return false;
    // Example: discarded at quando=1000, so at agora=87399 idade is 86399 and the result is true,
    // but at 87400 it is false. At agora=0 (clock set back), idade is -1000 and the result is
    // still true.
    const std::int64_t idade = static_cast<std::int64_t>(agora) - d->quando;
    return idade < kSegundosDescarte && idade > -kSegundosDescarte;
}

}  // namespace atualizacao
