/*
 * Reads the proxy for a URL from environment variables, with the variable reader passed in as a
 * parameter. ProxyDoAmbiente checks no_proxy against the URL's host first. It then takes the first
 * set variable among the scheme's own, all_proxy and the other scheme's, and hands its value to
 * LerValorProxy. LerValorProxy splits that value into scheme, credentials, host and port. Private
 * helpers do the lower-casing, percent-decoding and host/port splitting.
 */
#include "update/ProxyAmbiente.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace atualizacao {
namespace {

// Used when the value names no port, or one that cannot be used.
constexpr std::int32_t kPortaProxyPadrao = 1080;

std::string minusculas(std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// -1 marks a character that is not hexadecimal; decodificar checks for it before using the value.
int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string decodificar(const std::string& t) {
    std::string r;
    for (size_t i = 0; i < t.size(); ++i) {
        // A '%' needs two hex digits after it, or it is kept as it is: "a%2" stays "a%2", while
        // "p%40ss" becomes "p@ss".
        if (t[i] == '%' && i + 2 < t.size() && valorHex(t[i + 1]) >= 0 && valorHex(t[i + 2]) >= 0) {
            r += static_cast<char>(valorHex(t[i + 1]) * 16 + valorHex(t[i + 2]));
            i += 2;
        } else {
            r += t[i];
        }
    }
    return r;
}

// "host", "host:port", "[v6]" or "[v6]:port": the host (brackets kept) and the port text.
void separarPorta(const std::string& hostPorta, std::string& host, std::string& porta) {
    // hostPorta must not be empty, since front() is read; both callers check first. Only a colon
    // after any ']' starts a port, and without brackets only when it is the sole colon:
    // "[::1]:3128" splits, while a bare "::1" stays whole.
    const size_t fimColchete = hostPorta.rfind(']');
    const size_t doisPontos = hostPorta.rfind(':');
    if (doisPontos != std::string::npos && (fimColchete == std::string::npos || doisPontos > fimColchete) &&
        (hostPorta.front() == '[' || hostPorta.find(':') == doisPontos)) {
        host = hostPorta.substr(0, doisPontos);
        porta = hostPorta.substr(doisPontos + 1);
    } else {
        host = hostPorta;
        porta.clear();
    }
}

// The host of a URL, lower case, without brackets, user or port.
std::string hostDaUrl(const std::string& url) {
    size_t inicio = url.find("://");
    // A URL without a scheme is read from its start.
    inicio = inicio == std::string::npos ? 0 : inicio + 3;
    std::string autoridade = url.substr(inicio, url.find_first_of("/?#", inicio) - inicio);
    // The last '@' is taken, so an '@' inside the credentials does not cut the host.
    if (const size_t arroba = autoridade.rfind('@'); arroba != std::string::npos) autoridade.erase(0, arroba + 1);
    std::string host, porta;
    if (!autoridade.empty()) separarPorta(autoridade, host, porta);
    // Brackets are dropped here, unlike in Host of EnderecoAtualizacoes.cpp, so no_proxy entries
    // are compared bare.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return minusculas(host);
}

// Names are tried in list order; since the reader gives nothing for an empty value, an empty
// lower-case variable lets the upper-case one through.
std::optional<std::string> primeira(const LerVariavel& ler, const std::vector<const char*>& nomes) {
    for (const char* nome : nomes)
        if (auto v = ler(nome)) return v;
    return std::nullopt;
}

}  // namespace

LerVariavel VariaveisDoProcesso() {
    return [](const char* nome) -> std::optional<std::string> {
        const char* v = std::getenv(nome);
        // Unset and empty are both nothing, so "NAME=" counts as not set.
        if (!v || !*v) return std::nullopt;
        return std::string(v);
    };
}

std::optional<rede::ConfiguracaoProxy> LerValorProxy(const std::string& valor) {
    std::string resto = valor;
    std::string esquema;
    if (const size_t p = resto.find("://"); p != std::string::npos) {
        esquema = minusculas(resto.substr(0, p));
        resto.erase(0, p + 3);
    }
    resto = resto.substr(0, resto.find('/'));  // a trailing "/" or path is no part of the address
    rede::ConfiguracaoProxy r;
    // The last '@' ends the credentials, and the first ':' inside them ends the user, so a
    // password may hold ':' or '@'.
    if (const size_t arroba = resto.rfind('@'); arroba != std::string::npos) {
        const std::string credenciais = resto.substr(0, arroba);
        resto.erase(0, arroba + 1);
        const size_t doisPontos = credenciais.find(':');
        r.usuario = decodificar(credenciais.substr(0, doisPontos));
        if (doisPontos != std::string::npos) r.senha = decodificar(credenciais.substr(doisPontos + 1));
    }
    if (resto.empty()) return std::nullopt;
    std::string host, porta;
    separarPorta(resto, host, porta);
    if (host.empty()) return std::nullopt;
    r.servidor = esquema.empty() || esquema == "http" ? host : esquema + "://" + host;
    r.porta = kPortaProxyPadrao;
    std::int32_t numero = 0;
    const auto [fim, erro] = std::from_chars(porta.data(), porta.data() + porta.size(), numero);
    // The port must be all digits within 1 to 65535; "0", "70000", "80x" or none leave 1080.
    if (!porta.empty() && erro == std::errc() && fim == porta.data() + porta.size() && numero > 0 && numero < 65536)
        r.porta = numero;
    return r;
}

bool HostSemProxy(const std::string& listaNoProxy, const std::string& hostOriginal) {
    const std::string host = minusculas(hostOriginal);
    std::string entrada;
    // Each entry is normalized before matching: brackets are stripped from "[v6]:port", a single
    // ':' is taken as a port separator (so a bare IPv6 address, with several colons, stays whole),
    // and leading dots are dropped.
    auto cobre = [&host](std::string e) {
        if (e == "*") return true;
        if (!e.empty() && e.front() == '[') e = e.substr(1, e.find(']') - 1);
        else if (std::count(e.begin(), e.end(), ':') == 1) e = e.substr(0, e.find(':'));
        while (!e.empty() && e.front() == '.') e.erase(0, 1);
        e = minusculas(e);
        if (e.empty()) return false;
        if (host == e) return true;
        // A suffix counts only at a label boundary: "example.com" covers "a.example.com" but not
        // "badexample.com".
        return host.size() > e.size() && host.compare(host.size() - e.size(), e.size(), e) == 0 &&
               host[host.size() - e.size() - 1] == '.';
    };
    // The appended "," flushes the last entry; consecutive separators make empty entries, which
    // never match.
    for (const char c : listaNoProxy + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (cobre(entrada)) return true;
            entrada.clear();
        } else {
            entrada += c;
        }
    }
    return false;
}

std::optional<rede::ConfiguracaoProxy> ProxyDoAmbiente(const std::string& url, const LerVariavel& ler) {
    // no_proxy is checked before any proxy variable, and only the first set of its two spellings
    // is read.
    if (const auto semProxy = primeira(ler, {"no_proxy", "NO_PROXY"}); semProxy && HostSemProxy(*semProxy, hostDaUrl(url)))
        return std::nullopt;
    // On a URL shorter than 8 characters, substr gives the whole text, which then fails the
    // comparison.
    const bool https = minusculas(url.substr(0, 8)) == "https://";
    const std::vector<const char*> doEsquema = https ? std::vector<const char*>{"https_proxy", "HTTPS_PROXY"}
                                                     : std::vector<const char*>{"http_proxy", "HTTP_PROXY"};
    const std::vector<const char*> outro = https ? std::vector<const char*>{"http_proxy", "HTTP_PROXY"}
                                                 : std::vector<const char*>{"https_proxy", "HTTPS_PROXY"};
    // The first group with a set variable decides: when its value yields no proxy, the later
    // groups are not read.
    for (const auto& nomes : {doEsquema, std::vector<const char*>{"all_proxy", "ALL_PROXY"}, outro})
        if (const auto valor = primeira(ler, nomes)) return LerValorProxy(*valor);
    return std::nullopt;
}

}  // namespace atualizacao
