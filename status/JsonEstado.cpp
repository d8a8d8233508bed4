/*
 * Builds the report's JSON tree with Qt's QJsonObject, one helper per part of EstadoIntegrador.
 * Each helper is given the report's agora, so every age is measured from the same instant. A
 * missing optional becomes JSON null through the shared helpers numero, iso and idade. QJsonObject
 * keeps its keys sorted, so the alphabetical key order comes from Qt, not from the order the keys
 * are listed here.
 */
#include "status/JsonEstado.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "status/Instantes.h"

namespace estado {
namespace {

QJsonValue numero(std::int64_t n) { return QJsonValue(static_cast<qint64>(n)); }

// An absent count, such as a null REGISTROS column, becomes null rather than 0.
QJsonValue numero(const std::optional<std::int64_t>& n) { return n ? numero(*n) : QJsonValue(QJsonValue::Null); }

QJsonValue texto(const std::string& t) { return QString::fromStdString(t); }

QJsonValue iso(const std::optional<Instante>& instante) {
    return instante ? texto(TextoIso8601(*instante)) : QJsonValue(QJsonValue::Null);
}

// The age is agora minus the instant: a stamp at 14:00:00 with agora at 14:02:30 gives 150. A
// stamp after agora gives a negative number.
QJsonValue idade(const std::optional<Instante>& instante, Instante agora) {
    return instante ? numero(SegundosEntre(*instante, agora)) : QJsonValue(QJsonValue::Null);
}

QJsonValue entrada(const std::optional<EntradaPendente>& e, Instante agora) {
    if (!e) return QJsonValue::Null;
    return QJsonObject{{"codigo", numero(e->codigo)},
                       {"tabela", texto(e->tabela)},
                       {"datahora", iso(e->datahora)},
                       {"idade_segundos", idade(e->datahora, agora)}};
}

QJsonObject fila(const EstadoFila& f, Instante agora) {
    QJsonObject porEstado;
    // Each pending state's own text is its key. "pendentes" is summed from the same list, so it
    // always equals the sum of these values.
    for (const auto& [estado, quantidade] : f.pendentesPorEstado) porEstado[QString::fromStdString(estado)] = numero(quantidade);
    return QJsonObject{{"pendentes", numero(f.pendentes())},
                       {"pendentes_por_estado", porEstado},
                       {"mais_antiga", entrada(f.maisAntiga, agora)},
                       {"desistidas_7_dias", numero(f.desistidasUltimos7Dias)}};
}

QJsonValue linha(const std::optional<LinhaControle>& l, Instante agora) {
    if (!l) return QJsonValue::Null;
    return QJsonObject{{"codigo", numero(l->codigo)},
                       {"datahora", iso(l->datahora)},
                       {"idade_segundos", idade(l->datahora, agora)},
                       {"registros", numero(l->registros)},
                       {"anexos", numero(l->anexos)}};
}

QJsonObject ultimaExecucao(const UltimaExecucao& u, Instante agora) {
    return QJsonObject{{"inicio", linha(u.inicio, agora)},
                       {"fim", linha(u.fim, agora)},
                       {"sem_fim", u.semFim},
                       {"guarda_recusaria", u.guardaRecusaria}};
}

QJsonObject cargaInicial(const EstadoCargaInicial& c) {
    const auto& p = c.pendencias;
    // pendencias is only filled for a load not recorded as complete. Both counts are therefore
    // null once "OK", and also when no load was ever prepared.
    return QJsonObject{{"estado", c.concluida ? "OK" : "Pendente"},
                       {"pendentes_dados", p ? numero(p->pendentesDados) : QJsonValue(QJsonValue::Null)},
                       {"pendentes_anexos", p ? numero(p->pendentesAnexos) : QJsonValue(QJsonValue::Null)}};
}

QJsonObject pastaFila(const EstadoPastaFila& p, Instante agora) {
    return QJsonObject{{"documentos", numero(p.documentos)},
                       {"mais_antigo", iso(p.maisAntigo)},
                       {"idade_mais_antigo_segundos", idade(p.maisAntigo, agora)},
                       {"sendqueue", p.sendQueueExiste}};
}

QJsonValue ultimaEntradaLog(const std::optional<EntradaLog>& l, Instante agora) {
    if (!l) return QJsonValue::Null;
    return QJsonObject{{"datahora", iso(l->quando)},
                       {"idade_segundos", idade(l->quando, agora)},
                       {"texto", texto(l->primeiraLinha)},
                       {"arquivo", texto(l->arquivo)}};
}

}  // namespace

std::string GerarJsonEstado(const EstadoIntegrador& e) {
    // Every section is given e.agora, the moment the figures were read, not the moment of writing.
    const QJsonObject filas{{"dados", fila(e.dados, e.agora)}, {"anexos", fila(e.anexos, e.agora)}};
    const QJsonObject raiz{{"agora", texto(TextoIso8601(e.agora))},
                           {"filas", filas},
                           {"ultima_execucao", ultimaExecucao(e.ultimaExecucao, e.agora)},
                           {"carga_inicial", cargaInicial(e.cargaInicial)},
                           {"pasta_fila", pastaFila(e.pastaFila, e.agora)},
                           {"versao", texto(e.versaoPrograma)},
                           {"ultima_entrada_log", ultimaEntradaLog(e.ultimaEntradaLog, e.agora)}};
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace estado
