/*
 * Builds the update bucket's base address and its object names, and decides whether a base may be
 * used to fetch programs. EnderecoAtualizacoes reads the environment override on every call.
 * UrlObjeto refuses any base that is neither HTTPS nor plain HTTP to this machine.
 * EnderecoNaPropriaMaquina judges the host using the private Host and PrimeiroByteIpv4 parsers.
 */
#include "update/EnderecoAtualizacoes.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "app/PastasTrabalho.h"
#include "net/ClienteHttp.h"
#include "platform/NomesPrograma.h"

namespace atualizacao {
namespace {

// The folder prefix of the objects built here; kObjetoVersoes in the header spells out the same
// folder.
constexpr const char* kPastaBucket = "integrador-atualizacoes/";

// rfind from position 0 can only match at the start, so this is a prefix test.
bool ComecaCom(const std::string& texto, const char* prefixo) { return texto.rfind(prefixo, 0) == 0; }

// The host of "scheme://host[:port]/path", lower case, brackets kept.
std::string Host(const std::string& url) {
    const auto inicio = url.find("://");
    if (inicio == std::string::npos) return {};
    std::string resto = url.substr(inicio + 3);
    resto = resto.substr(0, resto.find_first_of("/?#"));
    resto = resto.substr(resto.find('@') == std::string::npos ? 0 : resto.find('@') + 1);
    // A bracketed IPv6 host keeps its brackets and is not lowered, so "[::1]" matches literally;
    // without a ']', npos + 1 wraps to 0 and the host is empty.
    if (!resto.empty() && resto.front() == '[') return resto.substr(0, resto.find(']') + 1);
    std::string host = resto.substr(0, resto.find(':'));
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

// The first byte of a dotted-quad IPv4 address ("127.0.0.1": four decimal
// numbers up to 255, no sign, no leading zero), or -1 for any other text.
int PrimeiroByteIpv4(const std::string& texto) {
    int primeiro = -1;
    const char* p = texto.data();
    const char* const fim = p + texto.size();
    for (int parte = 0; parte < 4; ++parte) {
        if (parte > 0 && (p == fim || *p++ != '.')) return -1;
        // Refuses an empty part, a non-digit start, and a zero followed by another digit, so "010"
        // fails while a single "0" passes.
        if (p == fim || *p < '0' || *p > '9' || (*p == '0' && p + 1 != fim && p[1] >= '0' && p[1] <= '9')) return -1;
        int valor = 0;
        const auto [depois, erro] = std::from_chars(p, fim, valor);
        // from_chars stops at the first non-digit; "256" fails the range check.
        if (erro != std::errc() || valor > 255 || depois - p > 3) return -1;
        if (parte == 0) primeiro = valor;
        p = depois;
    }
    return p == fim ? primeiro : -1;
}

}  // namespace

std::string ObjetoSendQueue() {
    return std::string(kPastaBucket) + "sendQueueV2/" + platform::nomePrograma(app::kBaseSendQueue);
}

std::string NomeProgramaNovo(const std::string& versao) {
    return platform::nomePrograma(kPrefixoProgramaNovo + versao);
}

std::string ObjetoPrograma(const std::string& versao) { return kPastaBucket + NomeProgramaNovo(versao); }

std::string EnderecoAtualizacoes() {
    const char* valor = std::getenv(kVariavelEndereco);
    // An unset or empty variable falls back to the built-in address; trailing slashes are then
    // removed, so UrlObjeto's "/" join gives exactly one separator.
    std::string endereco = valor && *valor ? valor : kEnderecoAtualizacoes;
    while (!endereco.empty() && endereco.back() == '/') endereco.pop_back();
    return endereco;
}

bool EnderecoNaPropriaMaquina(const std::string& url) {
    const std::string host = Host(url);
    if (const int primeiro = PrimeiroByteIpv4(host); primeiro >= 0) return primeiro == 127;
    return host == "localhost" || host == "[::1]";
}

std::string UrlObjeto(const std::string& objeto) {
    const std::string base = EnderecoAtualizacoes();
    const bool seguro = ComecaCom(base, "https://") || (ComecaCom(base, "http://") && EnderecoNaPropriaMaquina(base));
    if (!seguro)
        throw rede::ErroHttp("Endereço de atualização recusado: " + base +
                             " (programas só são baixados por https, ou por http desta mesma máquina)");
    return base + "/" + objeto;
}

}  // namespace atualizacao
