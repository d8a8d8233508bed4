#pragma once
// What the machine's network looks like, as far as downloads need to know.
#include <string_view>

namespace platform {

// True when an interface other than loopback is up and a default route
// (IPv4 or IPv6) exists: the machine can reach the Internet, as far as the
// machine itself can tell.
bool existeConexaoInternet();

// True when the environment names a proxy for HTTP or HTTPS ("https_proxy",
// "http_proxy" or "all_proxy", in lower or upper case, not empty).
bool conexaoUsaProxy();

// Whether the routing table text of /proc/net/route (IPv4) or
// /proc/net/ipv6_route (IPv6) holds a default route through an interface
// other than loopback.
bool temRotaPadraoIpv4(std::string_view tabela);
bool temRotaPadraoIpv6(std::string_view tabela);

}  // namespace platform
