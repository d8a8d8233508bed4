// The machine's network as the downloads see it.
#include "platform/Rede.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/VariavelAmbiente.h"

namespace {

using testsupport::VariavelAmbiente;

// Column header line of the IPv4 table; every IPv4 case but the empty one starts with it, so the
// parser must pass over it rather than read it as a route.
const char* kCabecalhoIpv4 = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(Rede, DefaultRouteInTheRoutingTables) {
    // The false IPv4 cases each change the first case's default line: another destination and
    // mask, flags 0002 in place of 0003, or the device lo.
    struct Caso {
        const char* nome;
        std::string ipv4, ipv6;
        bool esperado;
    } casos[] = {
        {"IPv4 default route", std::string(kCabecalhoIpv4) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                                             "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", "", true},
        {"only the local network", std::string(kCabecalhoIpv4) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", "", false},
        {"default route not up", std::string(kCabecalhoIpv4) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", "", false},
        {"default route through loopback", std::string(kCabecalhoIpv4) + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "", false},
        {"IPv6 default route", kCabecalhoIpv4,
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 00000400 "
         "00000002 00000000 00000003     eth0\n", true},
        {"IPv6 unreachable route on loopback", kCabecalhoIpv4,
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 ffffffff "
         "00000001 00000000 00200200       lo\n", false},
        {"empty tables", "", "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case fills one table; an IPv6 case gives the IPv4 table its header alone, so only
        // the IPv6 line can make the OR true.
        EXPECT_EQ(platform::temRotaPadraoIpv4(c.ipv4) || platform::temRotaPadraoIpv6(c.ipv6), c.esperado);
    }
}

TEST(Rede, AProxyInTheEnvironmentForHttpOrHttps) {
    const std::vector<std::string> nomes = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY",
                                            "ftp_proxy"};
    std::vector<std::unique_ptr<VariavelAmbiente>> limpas;
    // Every proxy name is given std::nullopt for the test's span, so a proxy set around the tests
    // cannot change the first answer.
    for (const auto& n : nomes) limpas.push_back(std::make_unique<VariavelAmbiente>(n, std::nullopt));
    EXPECT_FALSE(platform::conexaoUsaProxy());
    for (const auto& n : nomes) {
        SCOPED_TRACE(n);
        {
            VariavelAmbiente v(n, "http://proxy.corretora.local:3128");
            // Each name alone turns the answer on, in lower or upper case, except ftp_proxy, which
            // concerns neither http nor https.
            EXPECT_EQ(platform::conexaoUsaProxy(), n != "ftp_proxy");
        }
        // The set value went away with the inner block; an empty value must count as no proxy at
        // all.
        VariavelAmbiente vazia(n, "");
        EXPECT_FALSE(platform::conexaoUsaProxy());
    }
}

}  // namespace
