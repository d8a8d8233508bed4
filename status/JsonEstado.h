#pragma once
// The status report as one JSON object, for monitoring. Keys are lower case
// and come in alphabetical order at every level (the order never changes);
// counts, codes and ages are numbers, ages in whole seconds; times are
// ISO 8601 local times with their offset; a figure that does not exist is
// null. The README lists every key.
#include <string>

#include "status/EstadoIntegrador.h"

namespace estado {

// The object, indented, UTF-8, ending in '\n'.
std::string GerarJsonEstado(const EstadoIntegrador& estado);

}  // namespace estado
