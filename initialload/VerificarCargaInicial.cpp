/*
 * Decides whether the initial load is complete. The completion flag in CORRETORA wins when it is
 * set. Otherwise the latest "CARGA" row gives each queue's maximum, and pending entries at or
 * below it are counted with each queue's own filter. When none remain, the flag is set, a
 * "CARGA_FIM" row is written and the broker data is reloaded. CargaInicialConcluida then reads the
 * queues once more.
 */
#include "initialload/VerificarCargaInicial.h"

#include <cstdint>
#include <exception>
#include <string>

#include "app/DadosCorretora.h"
#include "app/TFPrincipal.h"
#include "db/Statement.h"
#include "export/ProcessarFila.h"

namespace cargainicial {
namespace {

// The latest initial load decides: a load started again after an
// interrupted one queued everything anew above the older maxima, so an older
// "CARGA" row would take the new load for complete before it was sent.
constexpr const char* kSqlCarga =
    "SELECT FIRST 1 S.REGISTROS, S.ANEXOS FROM VELTRAX_SINCRONIZACAO S WHERE S.VERSAO = 'CARGA' "
    "ORDER BY S.CODIGO DESC";

// The pending entries of `fila` at or below `maximo`.
std::int64_t pendentes(const exportacao::FilaAlteracoes& fila, std::int64_t maximo) {
    // fila.filtro selects that queue's pending entries. The upper bound keeps entries queued after
    // the load was prepared from holding back its completion.
    db::Statement contagem(*fila.conexao,
                           "SELECT COUNT(*) QTD FROM VELTRAX_FILA WHERE " + fila.filtro + " AND CODIGO <= :MAXIMO");
    contagem.set("MAXIMO", maximo);
    contagem.open();
    contagem.fetch();
    return contagem.field(0u).asInt64();
}

// The flag is committed before the CARGA_FIM row. Any database error turns into false instead of
// reaching the caller.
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

bool CargaInicialRegistrada(db::Connection& dados) {
    db::Statement corretora(dados, app::kSqlCorretora);
    corretora.open();
    // A missing broker row counts as not registered.
    return corretora.fetch() && corretora.field("VELTRAX_CARGA_INICIAL").asText() == "T";
}

void DesmarcarCargaInicial(db::Connection& dados) {
    {
        db::Statement desmarca(dados, "UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = 'F'");
        desmarca.execute();
    }
    dados.commitRetaining();
}

std::optional<PendenciasCarga> LerPendenciasCarga(db::Connection& dados, db::Connection& anexos) {
    PendenciasCarga p;
    {
        db::Statement carga(dados, kSqlCarga);
        carga.open();
        // With no CARGA row, VerificarCargaInicial gives false unless the flag is already set.
        if (!carga.fetch()) return std::nullopt;
        // An empty queue was recorded as 0; a missing value counts the same.
        p.maximoDados = carga.field(0u).asInt64();
        p.maximoAnexos = carga.field(1u).asInt64();
    }
    p.pendentesDados = pendentes(exportacao::FilaDados(dados), p.maximoDados);
    p.pendentesAnexos = pendentes(exportacao::FilaAnexos(anexos), p.maximoAnexos);
    return p;
}

bool VerificarCargaInicial(app::TFPrincipal& p) {
    if (CargaInicialRegistrada(p.IBDBanco)) return true;
    const std::optional<PendenciasCarga> pendencias = LerPendenciasCarga(p.IBDBanco, p.IBDAnexos);
    // Example: maxima 500 and 80 with 0 and 3 pending entries give false; with 0 and 0 pending,
    // the completion is recorded.
    if (!pendencias || !pendencias->nenhuma()) return false;
    return registrarConclusao(p, pendencias->maximoDados, pendencias->maximoAnexos);
}

bool CargaInicialConcluida(app::TFPrincipal& p) {
    // Once the flag is set, the queues are read again. A flag set without any CARGA row counts as
    // complete.
    if (!VerificarCargaInicial(p)) return false;
    const std::optional<PendenciasCarga> pendencias = LerPendenciasCarga(p.IBDBanco, p.IBDAnexos);
    return !pendencias || pendencias->nenhuma();
}

}  // namespace cargainicial
