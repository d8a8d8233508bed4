#include "status/LerFila.h"

#include <map>

#include "db/Statement.h"
#include "status/Instantes.h"

namespace estado {

const char* const kSqlPendentesNoEstado = "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = :ENVIADO";
const char* const kSqlDesistidasDesde = "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'N' AND DATAHORA >= :DESDE";

namespace {

constexpr auto kJanelaDesistidas = std::chrono::hours(24 * 7);
constexpr auto kJanelaDesistidasRecentes = std::chrono::hours(24);

// Every pending state in the queue's order, with 0 for one that holds none.
std::vector<std::pair<std::string, std::int64_t>> emOrdem(const exportacao::FilaAlteracoes& fila,
                                                         const std::map<std::string, std::int64_t>& contagens) {
    std::vector<std::pair<std::string, std::int64_t>> r;
    for (const auto& estado : fila.estadosPendentes) {
        auto i = contagens.find(estado);
        r.emplace_back(estado, i == contagens.end() ? 0 : i->second);
    }
    return r;
}

// The attachments queue: each pending state counted on its own, an equality
// its ENVIADO index answers, and no sort of the pending entries as a
// grouping would need. The data queue, whose only index on ENVIADO leads
// with other columns, would be read whole once per state: it is read once,
// grouped.
std::vector<std::pair<std::string, std::int64_t>> pendentesPorEstado(const exportacao::FilaAlteracoes& fila) {
    std::map<std::string, std::int64_t> contagens;
    if (fila.anexos) {
        db::Statement q(*fila.conexao, kSqlPendentesNoEstado);
        for (const auto& estado : fila.estadosPendentes) {
            q.set("ENVIADO", estado);
            q.open();
            q.fetch();
            contagens[estado] = q.field(0u).asInt64();
            q.close();
        }
    } else {
        db::Statement q(*fila.conexao, SqlPendentesAgrupados(fila));
        q.open();
        while (q.fetch()) contagens[q.field(0u).asText()] = q.field(1u).asInt64();
    }
    return emOrdem(fila, contagens);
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

std::string SqlPendentesAgrupados(const exportacao::FilaAlteracoes& fila) {
    return "SELECT ENVIADO, COUNT(*) FROM VELTRAX_FILA WHERE " + fila.filtro + " GROUP BY ENVIADO";
}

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
