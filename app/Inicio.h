#pragma once
// Start-up as the program entry runs it.
#include <string>
#include <vector>

#include "app/TFPrincipal.h"

namespace app {

// FormCreate on the window thread. An error that escapes one of its steps
// skips the remaining steps and goes to the unhandled-error report; the
// result is then false.
bool IniciarComRelatorio(TFPrincipal& principal, const std::vector<std::string>& argumentos);

}  // namespace app
