#include "initialload/VerificarCargaInicial.h"

#include <cstdint>
#include <exception>
#include <string>

#include "app/DadosCorretora.h"
#include "app/TFPrincipal.h"
#include "db/Statement.h"

namespace cargainicial {
namespace {

// The latest initial load decides: a load started again after an
// interrupted one queued everything anew above the older maxima, so an older
// "CARGA" row would take the new load for complete before it was sent.
constexpr const char* kSqlCarga =
    "SELECT FIRST 1 S.REGISTROS, S.ANEXOS FROM VELTRAX_SINCRONIZACAO S WHERE S.VERSAO = 'CARGA' "
    "ORDER BY S.CODIGO DESC";
constexpr const char* kSqlPendentesDados =
    "SELECT COUNT(*) QTD FROM VELTRAX_FILA WHERE ENVIADO = 'F' AND CODIGO <= :MAXIMO";
constexpr const char* kSqlPendentesAnexos =
    "SELECT COUNT(*) QTD FROM VELTRAX_FILA WHERE ENVIADO IN ('F','0','1','2','3','4','5') AND CODIGO <= :MAXIMO";

bool cargaJaRegistrada(db::Connection& banco) {
    db::Statement corretora(banco, app::kSqlCorretora);
    corretora.open();
    return corretora.fetch() && corretora.field("VELTRAX_CARGA_INICIAL").asText() == "T";
}

std::int64_t pendentes(db::Connection& banco, const char* sql, std::int64_t maximo) {
    db::Statement contagem(banco, sql);
    contagem.set("MAXIMO", maximo);
    contagem.open();
    contagem.fetch();
    return contagem.field(0u).asInt64();
}

bool registrarConclusao(app::TFPrincipal& p, std::int64_t registros, std::int64_t anexos) {
    try {
        {
            db::Statement marca(p.IBDBanco, "UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = 'T'");
            marca.execute();
        }
        p.IBDBanco.commitRetaining();
        {
            db::Statement fim(p.IBDBanco, "INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS)\r\n"
                                          "VALUES ('CARGA_FIM'," +
                                              std::to_string(registros) + "," + std::to_string(anexos) + ")");
            fim.execute();
        }
        p.IBDBanco.commitRetaining();
        app::CarregarDadosCorretora(p);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool VerificarCargaInicial(app::TFPrincipal& p) {
    if (cargaJaRegistrada(p.IBDBanco)) return true;
    std::int64_t registros = 0, anexos = 0;
    {
        db::Statement carga(p.IBDBanco, kSqlCarga);
        carga.open();
        if (!carga.fetch()) return false;
        // An empty queue was recorded as 0; a missing value counts the same.
        registros = carga.field(0u).asInt64();
        anexos = carga.field(1u).asInt64();
    }
    if (pendentes(p.IBDBanco, kSqlPendentesDados, registros) != 0) return false;
    if (pendentes(p.IBDAnexos, kSqlPendentesAnexos, anexos) != 0) return false;
    return registrarConclusao(p, registros, anexos);
}

}  // namespace cargainicial
