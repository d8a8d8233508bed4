#include "platform/Rede.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// The whitespace-separated fields of one line.
std::vector<std::string> campos(const std::string& linha) {
    std::istringstream in(linha);
    std::vector<std::string> r;
    for (std::string c; in >> c;) r.push_back(c);
    return r;
}

// Calls `linhaDaTabela` for the fields of every line of `tabela`.
template <typename F>
bool algumaLinha(std::string_view tabela, F linhaDaTabela) {
    std::istringstream in{std::string(tabela)};
    for (std::string linha; std::getline(in, linha);)
        if (linhaDaTabela(campos(linha))) return true;
    return false;
}

bool interfaceDeRede(const std::string& nome) { return !nome.empty() && nome != "lo"; }

bool variavelDefinida(const char* nome) {
    const char* valor = std::getenv(nome);
    return valor && *valor;
}

}  // namespace

bool temRotaPadraoIpv4(std::string_view tabela) {
    // Iface Destination Gateway Flags ...; the destination 0.0.0.0 in hex,
    // flags with RTF_UP (0x1).
    return algumaLinha(tabela, [](const std::vector<std::string>& c) {
        if (c.size() < 4 || !interfaceDeRede(c[0]) || c[1] != "00000000") return false;
        return (std::strtoul(c[3].c_str(), nullptr, 16) & 0x1) != 0;
    });
}

bool temRotaPadraoIpv6(std::string_view tabela) {
    // Destination, its prefix length, source, its length, next hop, metric,
    // use count, reference count, flags, interface: ::/0 through a real
    // interface, with RTF_UP.
    return algumaLinha(tabela, [](const std::vector<std::string>& c) {
        if (c.size() < 10 || !interfaceDeRede(c[9]) || c[0] != std::string(32, '0') || c[1] != "00") return false;
        return (std::strtoul(c[8].c_str(), nullptr, 16) & 0x1) != 0;
    });
}

bool conexaoUsaProxy() {
    for (const char* nome : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        if (variavelDefinida(nome)) return true;
    return false;
}

}  // namespace platform
