#pragma once
// "--sincronizar": the single run of "TALU" for a scheduler (a systemd
// timer, cron). The run itself is the same; what differs lives here: every
// run-log entry and every reason that ends the process is also written to
// standard error (the scheduler's journal), and the exit code says whether
// the run was made.
#include <cstdio>
#include <string>

#include "app/TFPrincipal.h"

namespace app {

// The run was made (entries that failed are in the run log, as in "TALU").
inline constexpr int kCodigoSincronizacaoFeita = 0;
// It could not run: configuration, database, a second copy, the overlap
// guard, the transmitter missing, a start-up error.
inline constexpr int kCodigoSincronizacaoNaoFeita = 1;

// Before start-up: until the run is made every end of the process gives
// kCodigoSincronizacaoNaoFeita, and each run-log entry and each reason the
// start-up tells (TFPrincipal::InformarMotivo) goes to `saida` as well.
void PrepararSaidaSincronizar(TFPrincipal& principal, std::FILE* saida = stderr);

// Writes one reason to `saida`: each of its parts (the run log separates
// them with CR) on a line of its own.
void EscreverMotivo(std::FILE* saida, const std::string& motivo);

}  // namespace app
