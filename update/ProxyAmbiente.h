#pragma once
// The proxy the environment names, as a Linux machine sets its system
// proxy: "https_proxy", "http_proxy", "all_proxy" (lower or upper case),
// each "scheme://[user[:password]@]host[:port]", and "no_proxy", the hosts
// reached without one. It pre-fills the proxy prompts of the downloads.
#include <functional>
#include <optional>
#include <string>

#include "net/ClienteHttp.h"

namespace atualizacao {

// Reads one environment variable; nothing when unset or empty.
using LerVariavel = std::function<std::optional<std::string>(const char* nome)>;
LerVariavel VariaveisDoProcesso();

// Host, port, user and password of a proxy value. The scheme is dropped
// for "http://" (and a value without one); any other ("https://",
// "socks5h://") stays in front of the host, where libcurl reads it. User and
// password are percent-decoded. Without a port: 1080 (libcurl's default
// for a proxy). Nothing when no host is given.
std::optional<rede::ConfiguracaoProxy> LerValorProxy(const std::string& valor);

// Whether the "no_proxy" list (hosts separated by commas or blanks; "*"
// for every host; a name also covers its subdomains, with or without a
// leading dot; a ":port" after an entry is ignored) covers `host`.
bool HostSemProxy(const std::string& listaNoProxy, const std::string& host);

// The proxy the environment gives for `url`: the variable of its scheme,
// then "all_proxy", then the other scheme's (lower case before upper);
// nothing when none is set or "no_proxy" covers the URL's host.
std::optional<rede::ConfiguracaoProxy> ProxyDoAmbiente(const std::string& url, const LerVariavel& ler);

}  // namespace atualizacao
