#include "platform/Tela.h"

#include <cstdlib>

#include "platform/Windows_win.h"

namespace platform {

// A process of the interactive desktop can show windows; a service's runs on
// a window station nobody sees. QT_QPA_PLATFORM (the tests' offscreen
// platform) counts as on the other systems.
bool telaDisponivel() {
    const char* plataforma = std::getenv("QT_QPA_PLATFORM");
    if (plataforma && *plataforma) return true;
    HWINSTA estacao = ::GetProcessWindowStation();
    USEROBJECTFLAGS marcas{};
    if (!estacao || !::GetUserObjectInformationW(estacao, UOI_FLAGS, &marcas, sizeof marcas, nullptr)) return false;
    return (marcas.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace platform
