#include "status/LerFila.h"

#include "db/Statement.h"
#include "status/Instantes.h"

namespace estado {

const char* const kSqlDesistidasDesde = "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'N' AND DATAHORA >= :DESDE";

namespace {

constexpr auto kJanelaDesistidas = std::chrono::hours(24 * 7);

// Every pending state in the filter's order, 0 where none is in it.
std::vector<std::pair<std::string, std::int64_t>> pendentesPorEstado(const exportacao::FilaAlteracoes& fila) {
    std::vector<std::pair<std::string, std::int64_t>> r;
    for (const auto& estado : fila.estadosPendentes) r.emplace_back(estado, 0);
    db::Statement q(*fila.conexao, SqlPendentesPorEstado(fila));
    q.open();
    while (q.fetch()) {
        const std::string estado = q.field(0u).asText();
        for (auto& [e, quantidade] : r)
            if (e == estado) quantidade = q.field(1u).asInt64();
    }
    return r;
}

std::optional<EntradaPendente> maisAntiga(const exportacao::FilaAlteracoes& fila) {
    db::Statement q(*fila.conexao, SqlMaisAntigaPendente(fila));
    q.open();
    if (!q.fetch()) return std::nullopt;
    EntradaPendente e;
    e.codigo = q.field("CODIGO").asInt64();
    e.tabela = q.field("TABELA").asText();
    if (!q.field("DATAHORA").isNull()) e.datahora = InstanteLocal(q.field("DATAHORA").asDateTime());
    return e;
}

std::int64_t desistidas(const exportacao::FilaAlteracoes& fila, Instante agora) {
    db::Statement q(*fila.conexao, kSqlDesistidasDesde);
    q.set("DESDE", DataHoraLocal(agora - kJanelaDesistidas));
    q.open();
    q.fetch();
    return q.field(0u).asInt64();
}

}  // namespace

std::string SqlPendentesPorEstado(const exportacao::FilaAlteracoes& fila) {
    return "SELECT ENVIADO, COUNT(*) FROM VELTRAX_FILA WHERE " + fila.filtro + " GROUP BY ENVIADO";
}

std::string SqlMaisAntigaPendente(const exportacao::FilaAlteracoes& fila) {
    return "SELECT FIRST 1 CODIGO, TABELA, DATAHORA FROM VELTRAX_FILA WHERE " + fila.filtro + " ORDER BY CODIGO";
}

EstadoFila LerEstadoFila(const exportacao::FilaAlteracoes& fila, Instante agora) {
    EstadoFila e;
    e.pendentesPorEstado = pendentesPorEstado(fila);
    e.maisAntiga = maisAntiga(fila);
    e.desistidasUltimos7Dias = desistidas(fila, agora);
    return e;
}

}  // namespace estado
