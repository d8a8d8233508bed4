#pragma once
// The status report in words, for a person (Portuguese, one figure a line,
// times in local time with their age).
#include <string>

#include "status/EstadoIntegrador.h"

namespace estado {

// The whole report, lines ending in '\n'.
std::string GerarTextoEstado(const EstadoIntegrador& estado);

}  // namespace estado
