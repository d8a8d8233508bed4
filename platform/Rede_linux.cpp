/*
 * Linux connectivity check: first an interface that is up, running and not loopback, then a
 * default route in either routing table.
 */
#include "platform/Rede.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

// An unreadable file gives an empty string, in which the route parsers find no route.
std::string lerArquivo(const char* caminho) {
    std::ifstream in(caminho);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool interfaceLigada() {
    ifaddrs* lista = nullptr;
    if (::getifaddrs(&lista) != 0) return false;
    bool ligada = false;
    // Stops at the first match; freeifaddrs still frees the whole list.
    for (ifaddrs* i = lista; i && !ligada; i = i->ifa_next)
        ligada = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
    ::freeifaddrs(lista);
    return ligada;
}

}  // namespace

bool existeConexaoInternet() {
    if (!interfaceLigada()) return false;
    return temRotaPadraoIpv4(lerArquivo("/proc/net/route")) || temRotaPadraoIpv6(lerArquivo("/proc/net/ipv6_route"));
}

}  // namespace platform
