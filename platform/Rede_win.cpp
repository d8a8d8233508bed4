#include "platform/Rede.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <vector>

#include "platform/Windows_win.h"

namespace platform {

// An adapter that is up, is not loopback and has a default gateway: the
// Windows counterpart of an interface up with a default route.
bool existeConexaoInternet() {
    const ULONG marcas = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                         GAA_FLAG_SKIP_DNS_SERVER;
    ULONG tamanho = 16 * 1024;
    std::vector<unsigned char> dados;
    ULONG r = ERROR_BUFFER_OVERFLOW;
    for (int tentativa = 0; tentativa < 3 && r == ERROR_BUFFER_OVERFLOW; ++tentativa) {
        dados.resize(tamanho);
        r = ::GetAdaptersAddresses(AF_UNSPEC, marcas, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(dados.data()),
                                   &tamanho);
    }
    if (r != NO_ERROR) return false;
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(dados.data()); a; a = a->Next)
        if (a->OperStatus == IfOperStatusUp && a->IfType != IF_TYPE_SOFTWARE_LOOPBACK && a->FirstGatewayAddress)
            return true;
    return false;
}

}  // namespace platform
