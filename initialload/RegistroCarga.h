#pragma once
// The "CARGA" row of an initial load: the highest entry of each queue when
// the load was prepared. It is written inside the data database's
// preparation transaction, never on its own after it.
#include <cstdint>

namespace db {
class Connection;
}

namespace cargainicial {

// The highest CODIGO of the connection's queue (0 when empty).
std::int64_t MaiorCodigoFila(db::Connection& banco);

// Inserts the "CARGA" row with the two maxima into `dados`'s open
// transaction; the caller commits it with the preparation.
void InserirLinhaCarga(db::Connection& dados, std::int64_t maximoDados, std::int64_t maximoAnexos);

}  // namespace cargainicial
