#pragma once

namespace app {
class TFPrincipal;
}

namespace sincronizacao {

// The run-log line of a run asked for when start-up did not complete.
inline constexpr const char* kLogSemInicializacao =
    "Sincronização não executada: a inicialização do Integrador não foi concluída.";

// One complete synchronisation: start row "SINC", the data queue, the
// attachments queue, the transmitter, end row "2.00" with the two counts.
// Returns at once, writing nothing, when another run seems under way, and
// with kLogSemInicializacao in the run log when start-up did not complete
// (no run lock). A stop requested before the call is honoured: the run's
// queues stop at once, its transmitter and end row still run. An
// error that escapes the queues or the transmitter leaves after the clean-up
// (timers on, lock released, display idle), without end row. In automatic
// mode a run that reaches its end ends the program.
void ExecutarSincronizacao(app::TFPrincipal& principal);

}  // namespace sincronizacao
