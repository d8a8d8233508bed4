#pragma once
// Start-up as the program entry runs it.
#include <string>
#include <vector>

#include "app/TFPrincipal.h"

namespace app {

// The status line of a window whose start-up did not complete.
inline constexpr const char* kStatusInicioIncompleto =
    "Inicialização não concluída: a sincronização não pode ser executada.";

// FormCreate on the window thread. An error that escapes one of its steps
// skips the remaining steps and goes to the unhandled-error report; the
// status line then says kStatusInicioIncompleto, the operator in front of
// a window sees a box ("Erro") with the error's message and the report's
// path, a mode without a window gets both on standard error; the result
// is then false.
bool IniciarComRelatorio(TFPrincipal& principal, const std::vector<std::string>& argumentos);

// The text of that box: what happened, the error's message, the report.
std::string TextoFalhaInicio(const std::string& mensagem, const std::string& caminhoRelatorio);

}  // namespace app
