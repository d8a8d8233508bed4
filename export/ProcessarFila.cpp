#include "export/ProcessarFila.h"

#include <charconv>
#include <ctime>
#include <exception>
#include <optional>

#include "db/Statement.h"
#include "export/ConsultaRegistro.h"
#include "export/GerarJsonRegistro.h"
#include "export/GravadorDocumentos.h"

namespace exportacao {
namespace {

db::DateTime agoraLocal() {
    std::time_t t = std::time(nullptr);
    std::tm l{};
    localtime_r(&t, &l);
    return {l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec};
}

bool falhaConhecida(const std::string& erro) {
    for (const char* texto : {kRegistroNaoEncontrado, kAnexoVazio, kAnexoGrande, kErroMontarSql})
        if (erro == texto) return true;
    return erro.find("inexistente.") != std::string::npos;
}

// Writes an entry's outcome; a failure (a row locked by the host, a lost
// connection) undoes the entry's uncommitted work and leaves it pending.
void gravarEstado(ContextoFila& ctx, db::Connection& c, std::int32_t codigo, const std::string& estado,
                  db::Value quando) {
    try {
        db::Statement& upd = ctx.exportacao->Consulta(
            c, "UPDATE VELTRAX_FILA SET ENVIADO = :ENVIADO, DATAHORA_ENVIO = :DATAHORA_ENVIO WHERE CODIGO = :CODIGO");
        upd.set("ENVIADO", estado);
        upd.set("DATAHORA_ENVIO", std::move(quando));
        upd.set("CODIGO", std::int64_t{codigo});
        upd.execute();
    } catch (const std::exception&) {
        try {
            c.rollbackRetaining();
        } catch (const std::exception&) {
            // The connection itself is gone: the next step of the pass reports it.
        }
    }
}

struct Entrada {
    EntradaFila dados;
    std::string enviado;
    bool marcar = false;  // its mark is written once its document is on disk
};

// A failed entry: its failure state when the failure is known, and one log line.
void registrarFalha(ContextoFila& ctx, const FilaAlteracoes& fila, const Entrada& e, const std::string& erro) {
    std::string estado = EstadoAposFalha(erro, e.enviado);
    if (!estado.empty()) gravarEstado(ctx, *fila.conexao, e.dados.codigo, estado, std::monostate{});
    const std::string linha = "Erro: " + erro + " Tabela: " + e.dados.tabela + " Chave: " + e.dados.chave;
    // Only the log line itself can fail here; try once more, then go on.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            ctx.gravarLog(linha);
            return;
        } catch (const std::exception&) {
        }
    }
}

// The entry's outcome is final: one commit per entry.
void confirmar(db::Connection& c) {
    if (c.inTransaction()) c.commitRetaining();
}

// What building an entry's document gave: the document, a failure, or
// neither (an attachment not uploaded).
struct Montagem {
    std::optional<DocumentoPronto> documento;
    std::optional<std::string> erro;
};

Montagem montar(ContextoFila& ctx, Entrada& e) {
    Montagem m;
    try {
        m.documento = MontarDocumentoRegistro(*ctx.exportacao, e.dados);
        if (m.documento) {
            m.documento->copiarParaJson = ctx.salvarJson && ctx.salvarJson();
            e.marcar = !ctx.marcarProcessados || ctx.marcarProcessados();
        }
    } catch (const std::exception& ex) {
        m.documento.reset();
        m.erro = ex.what();
    }
    return m;
}

// The walk's pipeline: the entry whose document the writer has in hand. Its
// mark is committed once the document is on disk, name included, and before
// the next document is handed over, so at most one document is ever in the
// folder without its committed mark.
class Percurso {
public:
    Percurso(ContextoFila& ctx, const FilaAlteracoes& fila)
        : ctx_(ctx), fila_(fila), gravador_(ctx.exportacao->pastaFila, ctx.exportacao->pastaJson) {}

    // Finishes the entry in hand: its mark, or its failure when its document
    // could not be written; then its commit.
    void Concluir() {
        if (!emMaos_) return;
        const Entrada e = std::move(*emMaos_);
        emMaos_.reset();
        try {
            gravador_.Aguardar();
            if (e.marcar) gravarEstado(ctx_, *fila_.conexao, e.dados.codigo, "T", agoraLocal());
        } catch (const std::exception& ex) {
            registrarFalha(ctx_, fila_, e, ex.what());
        }
        confirmar(*fila_.conexao);
    }

    // Takes the next entry: builds its document while the one in hand is
    // being written, then finishes the one in hand and hands this one over.
    void Processar(Entrada e) {
        // An upload is done with nothing in flight, as a walk one entry at a
        // time does it.
        if (EnviaAnexo(*ctx_.exportacao, e.dados)) Concluir();
        Montagem m = montar(ctx_, e);
        Concluir();
        if (m.documento) {
            gravador_.Iniciar(std::move(*m.documento));
            emMaos_ = std::move(e);
            return;
        }
        if (m.erro) registrarFalha(ctx_, fila_, e, *m.erro);
        confirmar(*fila_.conexao);
    }

private:
    ContextoFila& ctx_;
    const FilaAlteracoes& fila_;
    GravadorDocumentos gravador_;
    std::optional<Entrada> emMaos_;
};

std::int32_t maiorCodigo(db::Connection& c) {
    db::Statement q(c, "SELECT MAX(CODIGO) FROM VELTRAX_FILA");
    q.open();
    return q.fetch() ? static_cast<std::int32_t>(q.field(0u).asInt64()) : 0;
}

// "ENVIADO = 'F'" for one state, "ENVIADO IN ('F','0')" for several.
std::string filtroDosEstados(const std::vector<std::string>& estados) {
    if (estados.size() == 1) return "ENVIADO = '" + estados.front() + "'";
    std::string lista;
    for (const auto& e : estados) lista += (lista.empty() ? "'" : ",'") + e + "'";
    return "ENVIADO IN (" + lista + ")";
}

FilaAlteracoes fila(db::Connection& c, std::vector<std::string> estados, bool anexos) {
    std::string filtro = filtroDosEstados(estados);
    return {&c, std::move(estados), std::move(filtro), anexos};
}

}  // namespace

EntradaFila EntradaDaLinha(db::Statement& cursor, const FilaAlteracoes& fila) {
    EntradaFila e;
    e.codigo = static_cast<std::int32_t>(cursor.field("CODIGO").asInt64());
    e.tabela = cursor.field("TABELA").asText();
    e.chave = cursor.field("CHAVE").asText();
    e.operacao = cursor.field("OPERACAO").asText();
    e.conexao = fila.conexao;
    e.filaAnexos = fila.anexos;
    return e;
}

// Never tried, and the upload retries ("0" to "4"; "5" is accepted too). The
// data queue holds attachment rows of its own (scanned documents), whose
// failed uploads take the same retry states.
const std::vector<std::string>& EstadosPendentes() {
    static const std::vector<std::string> estados = {"F", "0", "1", "2", "3", "4", "5"};
    return estados;
}

FilaAlteracoes FilaDados(db::Connection& banco) { return fila(banco, EstadosPendentes(), false); }

FilaAlteracoes FilaAnexos(db::Connection& anexos) { return fila(anexos, EstadosPendentes(), true); }

int TextoParaInteiro(const std::string& texto) {
    int v = 0;
    const char* ini = texto.data();
    const char* fim = ini + texto.size();
    if (ini != fim && *ini == '+') ++ini;
    auto r = std::from_chars(ini, fim, v);
    if (texto.empty() || r.ec != std::errc() || r.ptr != fim || v < 0) return -1;
    return v;
}

std::string EstadoAposFalha(const std::string& erro, const std::string& atual) {
    if (erro.rfind(kProblemaUpload, 0) == 0) {
        int proximo = TextoParaInteiro(atual) + 1;
        return proximo <= 4 ? std::to_string(proximo) : "N";
    }
    return falhaConhecida(erro) ? "N" : "";
}

std::int32_t ProcessarFila(ContextoFila& ctx, const FilaAlteracoes& fila) {
    db::Connection& c = *fila.conexao;
    const std::int32_t limite = maiorCodigo(c);
    const std::string onde = " WHERE " + fila.filtro + " AND CODIGO <= :LIMITE";
    db::Statement contagem(c, "SELECT COUNT(*) QTDE FROM VELTRAX_FILA" + onde);
    contagem.set("LIMITE", std::int64_t{limite});
    contagem.open();
    contagem.fetch();
    const int qtde = static_cast<int>(contagem.field(0u).asInt64());
    contagem.close();
    const int maximo = qtde > 0 ? qtde : 1;
    ctx.definirMaximoProgresso(maximo);

    db::Statement cursor(c, "SELECT CODIGO, TABELA, CHAVE, OPERACAO, ENVIADO FROM VELTRAX_FILA" + onde +
                                " ORDER BY CODIGO");
    cursor.set("LIMITE", std::int64_t{limite});
    cursor.open();
    if (!cursor.fetch()) {
        cursor.close();
        return 0;
    }
    ctx.definirPosicaoProgresso(0);
    ctx.definirStatus("Enviando 0 de " + std::to_string(maximo));
    std::int32_t i = 0;
    bool temEntrada = true;
    Percurso percurso(ctx, fila);
    while (temEntrada && !ctx.pararSolicitado->load()) {
        ++i;
        ctx.definirStatus("Gerando arquivo " + std::to_string(i) + " de " + std::to_string(maximo));
        Entrada e;
        e.dados = EntradaDaLinha(cursor, fila);
        e.enviado = cursor.field("ENVIADO").asText();
        percurso.Processar(std::move(e));
        ctx.liberarObjetosTemporarios();
        ctx.definirPosicaoProgresso(std::min(i, maximo));
        temEntrada = cursor.fetch();
        if (i % kEntradasPorTransmissao == 0) {
            percurso.Concluir();
            ctx.enviarArquivosFila();
        }
    }
    percurso.Concluir();
    cursor.close();
    confirmar(c);
    ctx.liberarObjetosTemporarios();
    return i;
}

}  // namespace exportacao
