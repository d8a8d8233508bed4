#pragma once
// Gathering every figure of the status report.
#include "app/PastasTrabalho.h"
#include "db/Connection.h"
#include "status/EstadoIntegrador.h"

namespace estado {

// Both queues, the last run, the initial load and the queue folder, with
// ages to be taken against `agora`. Reads only: no row, file or folder is
// written. Errors reach the caller.
EstadoIntegrador LerEstado(db::Connection& dados, db::Connection& anexos, const app::PastasTrabalho& pastas,
                           Instante agora);

}  // namespace estado
