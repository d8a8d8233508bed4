#include "platform/Tela.h"

#include <cstdlib>
#include <initializer_list>

namespace platform {

bool telaDisponivel() {
    for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* valor = std::getenv(nome);
        if (valor && *valor) return true;
    }
    return false;
}

}  // namespace platform
