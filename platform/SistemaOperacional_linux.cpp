#include "platform/SistemaOperacional.h"

#include <fstream>

namespace platform {

InformacaoSistema lerInformacaoSistema() {
    for (const char* caminho : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (std::ifstream(caminho)) return lerOsRelease(caminho);
    }
    return {};
}

}  // namespace platform
