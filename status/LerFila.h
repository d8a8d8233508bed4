#pragma once
// The figures of one change queue, read without writing.
#include <string>

#include "export/ProcessarFila.h"
#include "status/EstadoIntegrador.h"

namespace estado {

// Pending entries per state (the queue's pending states, each listed), the oldest pending
// entry (the filter with the order by CODIGO, so that the engine walks the
// primary key and stops at the first one instead of sorting the queue), and
// the entries given up ("N") whose DATAHORA lies within the 7 days before
// `agora`. Errors reach the caller.
EstadoFila LerEstadoFila(const exportacao::FilaAlteracoes& fila, Instante agora);

// The statements it runs, for the benchmark's look at their plans.
extern const char* const kSqlPendentesNoEstado;  // the attachments queue, per state
std::string SqlPendentesAgrupados(const exportacao::FilaAlteracoes& fila);  // the data queue, in one read
std::string SqlMaisAntigaPendente(const exportacao::FilaAlteracoes& fila);
extern const char* const kSqlDesistidasDesde;

}  // namespace estado
