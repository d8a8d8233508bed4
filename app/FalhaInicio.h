#pragma once
// How a start-up failure ends the program: the run-log entry as it always
// was, the reason in a box for the operator in front of the window, on
// standard error for the modes without one, then the orderly end.
#include <string>

namespace app {

class TFPrincipal;

inline constexpr const char* kTituloFalhaInicio = "Erro";
inline constexpr const char* kMensagemOutraInstancia =
    "Existe outra instância do Integrador sendo executada nesta máquina.\r\nEste processo será encerrado.";

// Writes `registro` to the run log (nothing when empty). With a window,
// shows `caixa` in a box titled kTituloFalhaInicio with the error icon and
// waits for it to close. Without one (automatic mode, the display-less
// commands) nothing is shown: the run log's echo carries `registro` to
// standard error, and `caixa` goes there itself when there is no entry.
// Then EncerrarAplicacao (exit code CodigoSaidaPadrao).
[[noreturn]] void EncerrarPorFalhaInicio(TFPrincipal& p, const std::string& registro, const std::string& caixa);

// The entry of a stop (SIGTERM, SIGINT) that ended start-up at `etapa`.
std::string LogEncerradoNaInicializacao(const std::string& etapa);

// Ends the program at a stop asked for during start-up (a service stopped
// while a download hangs, say), with one run-log entry naming the step, so
// that the reason for the run not made is never silent (the display-less
// modes echo it to standard error). Then EncerrarAplicacao.
[[noreturn]] void EncerrarAPedidoNaInicializacao(TFPrincipal& p, const std::string& etapa);

}  // namespace app
