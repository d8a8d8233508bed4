#pragma once

namespace app {
class TFPrincipal;
}

namespace sincronizacao {

// The run-log line of a run asked for when start-up did not complete.
inline constexpr const char* kLogSemInicializacao =
    "Sincronização não executada: a inicialização do Integrador não foi concluída.";

// The run-log line of a run ended by an error, followed by the error's
// message and the report's path.
inline constexpr const char* kLogFalhaSincronizacao = "Sincronização interrompida por um erro: ";

enum class ResultadoSincronizacao {
    Concluida,    // the run reached its end row
    NaoExecutada, // start-up incomplete, a lost database not reopened, or the overlap guard refused
    Falhou,       // an error ended the run's body, or a full disk or a silent database
                  // interrupted the walk; its end row was written
};

// One complete synchronisation: start row "SINC", the data queue, the
// attachments queue, the transmitter, end row "2.00" with the two counts.
// Returns at once, writing nothing, when another run seems under way (the
// reason on standard error in a mode without a window), and with
// kLogSemInicializacao in the run log when start-up did not complete. A
// database closed under an earlier run is opened again first
// (app::ReabrirBancosPerdidos); when it cannot be, the run is not made.
// A stop requested before the call is honoured: the run's
// queues stop at once, its transmitter and end row still run. An error that
// escapes the queues or the transmitter is caught here: the unhandled-error
// report, kLogFalhaSincronizacao in the run log (and in a box with a
// window), the end row with what was counted, then the clean-up (timers on,
// lock released, display idle). In automatic mode a run that starts ends
// the program.
ResultadoSincronizacao ExecutarSincronizacao(app::TFPrincipal& principal);

// For a process ended by force during a run: writes the run's end row (with
// what the run counted so far) on an attachment of its own, unless the run
// wrote it already, so that the overlap guard lets the next run go ahead.
// Throws db::DbError when the database refuses or does not answer.
void RegistrarFinalAoEncerrar(app::TFPrincipal& principal);

}  // namespace sincronizacao
