/*
 * Reads the top code of a queue and inserts the "CARGA" row. Neither function commits, so the row
 * joins whatever transaction the caller has open.
 */
#include "initialload/RegistroCarga.h"

#include <string>

#include "db/Connection.h"
#include "db/Statement.h"

namespace cargainicial {

std::int64_t MaiorCodigoFila(db::Connection& banco) {
    db::Statement consulta(banco, "SELECT COALESCE(MAX(C.CODIGO),0) QTD FROM VELTRAX_FILA C");
    consulta.open();
    consulta.fetch();
    return consulta.field(0u).asInt64();
}

void InserirLinhaCarga(db::Connection& dados, std::int64_t maximoDados, std::int64_t maximoAnexos) {
    // The maxima are formatted into the SQL as decimal integers; for example, 1200 and 0 give
    // VALUES ('CARGA',1200,0).
    db::Statement carga(dados, "INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS)\r\n"
                               "VALUES ('CARGA'," +
                                   std::to_string(maximoDados) + "," + std::to_string(maximoAnexos) + ")");
    carga.execute();
}

}  // namespace cargainicial
