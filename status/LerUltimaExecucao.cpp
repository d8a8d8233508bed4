#include "status/LerUltimaExecucao.h"

#include "app/Guardas.h"
#include "app/TFPrincipal.h"
#include "db/Statement.h"
#include "status/Instantes.h"

namespace estado {
namespace {

// The highest CODIGO first: the table's descending index, not a sort.
constexpr const char* kSqlUltimaLinha =
    "SELECT FIRST 1 CODIGO, DATAHORA, REGISTROS, ANEXOS FROM VELTRAX_SINCRONIZACAO "
    "WHERE VERSAO = :VERSAO ORDER BY CODIGO DESC";
constexpr const char* kVersaoInicio = "SINC";

std::optional<std::int64_t> inteiro(db::Field f) {
    if (f.isNull()) return std::nullopt;
    return f.asInt64();
}

std::optional<LinhaControle> ultimaLinha(db::Connection& dados, const std::string& versao) {
    db::Statement q(dados, kSqlUltimaLinha);
    q.set("VERSAO", versao);
    q.open();
    if (!q.fetch()) return std::nullopt;
    LinhaControle l;
    l.codigo = q.field("CODIGO").asInt64();
    if (!q.field("DATAHORA").isNull()) l.datahora = InstanteLocal(q.field("DATAHORA").asDateTime());
    l.registros = inteiro(q.field("REGISTROS"));
    l.anexos = inteiro(q.field("ANEXOS"));
    return l;
}

}  // namespace

UltimaExecucao LerUltimaExecucao(db::Connection& dados, db::Connection& anexos) {
    UltimaExecucao u;
    u.inicio = ultimaLinha(dados, kVersaoInicio);
    u.fim = ultimaLinha(dados, app::TFPrincipal::VersaoPrograma);
    u.semFim = u.inicio && (!u.fim || u.fim->codigo < u.inicio->codigo);
    u.guardaRecusaria = app::OutraSincronizacaoSuspeita(dados, anexos);
    return u;
}

}  // namespace estado
