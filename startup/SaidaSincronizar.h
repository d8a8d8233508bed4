#pragma once
// "--sincronizar": the single run of "TALU" for a scheduler (a systemd
// timer, cron). The run itself is the same, and like every mode without a
// window it writes each run-log entry and each reason that ends it to
// standard error (the scheduler's journal); what differs is the exit code,
// which says whether the run was made.
#include "app/TFPrincipal.h"

namespace app {

// The run was made (entries that failed are in the run log, as in "TALU").
inline constexpr int kCodigoSincronizacaoFeita = 0;
// It could not run: configuration, database, a second copy, the overlap
// guard, the transmitter missing, a start-up error.
inline constexpr int kCodigoSincronizacaoNaoFeita = 1;

// Before start-up: no window, and until the run is made every end of the
// process gives kCodigoSincronizacaoNaoFeita.
void PrepararSaidaSincronizar(TFPrincipal& principal);

}  // namespace app
