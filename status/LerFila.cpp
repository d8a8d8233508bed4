#include "status/LerFila.h"

#include "db/Statement.h"
#include "status/Instantes.h"

namespace estado {

const char* const kSqlPendentesNoEstado = "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = :ENVIADO";
const char* const kSqlDesistidasDesde = "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'N' AND DATAHORA >= :DESDE";

namespace {

constexpr auto kJanelaDesistidas = std::chrono::hours(24 * 7);
constexpr auto kJanelaDesistidasRecentes = std::chrono::hours(24);

// Every pending state in the queue's order, each counted on its own: an
// equality the attachments queue's ENVIADO index answers, and no sort of
// the pending entries as a grouping would need.
std::vector<std::pair<std::string, std::int64_t>> pendentesPorEstado(const exportacao::FilaAlteracoes& fila) {
    std::vector<std::pair<std::string, std::int64_t>> r;
    db::Statement q(*fila.conexao, kSqlPendentesNoEstado);
    for (const auto& estado : fila.estadosPendentes) {
        q.set("ENVIADO", estado);
        q.open();
        q.fetch();
        r.emplace_back(estado, q.field(0u).asInt64());
        q.close();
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

std::int64_t desistidas(const exportacao::FilaAlteracoes& fila, Instante desde) {
    db::Statement q(*fila.conexao, kSqlDesistidasDesde);
    q.set("DESDE", DataHoraLocal(desde));
    q.open();
    q.fetch();
    return q.field(0u).asInt64();
}

}  // namespace

std::string SqlMaisAntigaPendente(const exportacao::FilaAlteracoes& fila) {
    return "SELECT FIRST 1 CODIGO, TABELA, DATAHORA FROM VELTRAX_FILA WHERE " + fila.filtro + " ORDER BY CODIGO";
}

EstadoFila LerEstadoFila(const exportacao::FilaAlteracoes& fila, Instante agora) {
    EstadoFila e;
    e.pendentesPorEstado = pendentesPorEstado(fila);
    e.maisAntiga = maisAntiga(fila);
    e.desistidasUltimos7Dias = desistidas(fila, agora - kJanelaDesistidas);
    e.desistidasUltimoDia = desistidas(fila, agora - kJanelaDesistidasRecentes);
    return e;
}

}  // namespace estado
