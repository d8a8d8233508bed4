#pragma once
// The last synchronisation run as the bookkeeping rows tell it, read
// without writing.
#include "db/Connection.h"
#include "status/EstadoIntegrador.h"

namespace estado {

// The latest "SINC" row and the latest end row (VERSAO = the program's
// version, "2.00") of the data database's VELTRAX_SINCRONIZACAO, whether
// that "SINC" has no end row after it, and whether the overlap guard would
// refuse a run now (the guard's own reading of both databases). Errors
// reach the caller.
UltimaExecucao LerUltimaExecucao(db::Connection& dados, db::Connection& anexos);

}  // namespace estado
