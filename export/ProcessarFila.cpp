#include "export/ProcessarFila.h"

#include <charconv>
#include <ctime>
#include <exception>
#include <new>
#include <optional>

#include "db/CallWatch.h"
#include "db/Statement.h"
#include "export/ConsultaRegistro.h"
#include "export/GerarJsonRegistro.h"
#include "export/ArquivoDocumento.h"
#include "export/ConclusaoEntradas.h"
#include "platform/HoraLocal.h"

namespace exportacao {
namespace {

db::DateTime agoraLocal() {
    std::time_t t = std::time(nullptr);
    const std::tm l = platform::horaLocal(t);
    return {l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec};
}

bool falhaConhecida(const std::string& erro) {
    for (const char* texto : {kRegistroNaoEncontrado, kAnexoVazio, kAnexoGrande, kErroMontarSql})
        if (erro == texto) return true;
    return erro.find("inexistente.") != std::string::npos;
}

struct Entrada {
    EntradaFila dados;
    std::string enviado;
    std::string lida;  // as kEntradaLida gives it
};

// One run-log line. Only the log line itself can fail here; try once more,
// then go on.
void gravarLinha(ContextoFila& ctx, const std::string& linha) {
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            ctx.gravarLog(linha);
            return;
        } catch (const std::exception&) {
        }
    }
}

// The run-log line of a failed entry.
void registrarFalha(ContextoFila& ctx, const std::string& tabela, const std::string& chave, const std::string& erro) {
    gravarLinha(ctx, "Erro: " + erro + " Tabela: " + tabela + " Chave: " + TextoVisivel(chave));
}

// The line of an entry whose mark the database refused: its document was
// dropped, nothing was delivered, and it keeps its state.
void registrarMarcaRecusada(ContextoFila& ctx, const FalhaConclusao& f) {
    gravarLinha(ctx, "Problema ao marcar a entrada da fila; o documento não foi entregue. Tabela: " + f.tabela +
                         " Chave: " + TextoVisivel(f.chave) + " Erro: " + f.erro);
}

std::string LinhaPastaSemSincronizacao(const std::string& pasta) {
    const std::string modelo = kLogPastaSemSincronizacao;
    const size_t onde = modelo.find("%s");
    return modelo.substr(0, onde) + pasta + modelo.substr(onde + 2);
}

// The walk: each entry is read and its document built and written unnamed
// here, then handed over to be finished (document made durable, outcome
// committed) on the finishing thread while the walk goes on with the next.
class Percurso {
public:
    Percurso(ContextoFila& ctx, const FilaAlteracoes& fila)
        : ctx_(ctx), conclusao_(*fila.conexao, ctx.exportacao->pastaJson, kEntradasEmConclusao) {}

    // Waits until every entry handed over is finished.
    void Concluir() { registrar(conclusao_.Aguardar()); }
    // Waits for the entries handed over when the pass is interrupted: those
    // that cannot be finished either (the same full disk, the same silent
    // database) keep their state, and the pass's own error is the one told.
    void Abandonar() {
        try {
            Concluir();
        } catch (const std::exception&) {
        }
    }
    std::int32_t Concluidas() const { return conclusao_.Concluidas(); }

    void Processar(const Entrada& e) {
        // An upload is done with nothing in flight, as a walk one entry at a
        // time does it.
        if (EnviaAnexo(*ctx_.exportacao, e.dados)) Concluir();
        registrar(conclusao_.Entregar(preparar(e)));
    }

private:
    // The entry's document written unnamed and the state it gets once that
    // document is on disk; or the state of its failure, logged here.
    EntradaConcluir preparar(const Entrada& e) {
        EntradaConcluir c;
        c.codigo = e.dados.codigo;
        c.tabela = e.dados.tabela;
        c.chave = e.dados.chave;
        c.enviado = e.enviado;
        c.lida = e.lida;
        try {
            std::optional<DocumentoPronto> documento = MontarDocumentoRegistro(*ctx_.exportacao, e.dados);
            if (!documento) return c;  // an attachment not uploaded: it stays as it is
            if (ctx_.salvarJson && ctx_.salvarJson()) c.copiaJson = *documento;
            c.documento.emplace(ctx_.exportacao->pastaFila, documento->nome, documento->conteudo);
            if (!ctx_.marcarProcessados || ctx_.marcarProcessados()) {
                c.estado = "T";
                c.quando = agoraLocal();
            }
        } catch (const FalhaDisco&) {
            throw;  // the walk stops; this entry keeps its state
        } catch (const std::bad_alloc&) {
            falhar(c, kMemoriaInsuficiente, e.enviado);
        } catch (const std::exception& ex) {
            falhar(c, ex.what(), e.enviado);
        }
        return c;
    }

    void falhar(EntradaConcluir& c, const std::string& erro, const std::string& enviado) {
        c.documento.reset();
        c.copiaJson.reset();
        c.estado = EstadoAposFalha(erro, enviado);
        c.quando = std::monostate{};
        registrarFalha(ctx_, c.tabela, c.chave, erro);
    }

    void registrar(const std::vector<FalhaConclusao>& falhas) {
        for (const FalhaConclusao& f : falhas) {
            if (f.marcaRecusada) registrarMarcaRecusada(ctx_, f);
            else registrarFalha(ctx_, f.tabela, f.chave, f.erro);
        }
        if (conclusao_.PastaSemSincronizacao() && !ctx_.pastaSemSincronizacaoAvisada) {
            ctx_.pastaSemSincronizacaoAvisada = true;
            gravarLinha(ctx_, LinhaPastaSemSincronizacao(ctx_.exportacao->pastaFila));
        }
    }

    ContextoFila& ctx_;
    ConclusaoEntradas conclusao_;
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
    // A failed upload, and a key that can never be a file name, are tried a
    // few more runs and then given up.
    if (erro.rfind(kProblemaUpload, 0) == 0 || erro.find(kNomeArquivoImpossivel) != std::string::npos ||
        erro == kMemoriaInsuficiente) {
        int proximo = TextoParaInteiro(atual) + 1;
        return proximo <= 4 ? std::to_string(proximo) : "N";
    }
    return falhaConhecida(erro) ? "N" : "";
}

namespace {

std::int32_t percorrerFila(ContextoFila& ctx, const FilaAlteracoes& fila) {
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

    db::Statement cursor(c, std::string("SELECT CODIGO, TABELA, CHAVE, OPERACAO, ENVIADO, ") + kEntradaLida +
                                " ENTRADA_LIDA FROM VELTRAX_FILA" + onde + " ORDER BY CODIGO");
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
    try {
        while (temEntrada && !ctx.pararSolicitado->load()) {
            ++i;
            ctx.definirStatus("Gerando arquivo " + std::to_string(i) + " de " + std::to_string(maximo));
            Entrada e;
            e.dados = EntradaDaLinha(cursor, fila);
            e.enviado = cursor.field("ENVIADO").asText();
            e.lida = cursor.field("ENTRADA_LIDA").asText();
            percurso.Processar(e);
            ctx.liberarObjetosTemporarios();
            if (ctx.contagem) *ctx.contagem = percurso.Concluidas();
            ctx.definirPosicaoProgresso(std::min(i, maximo));
            temEntrada = cursor.fetch();
            if (i % kEntradasPorTransmissao == 0) {
                percurso.Concluir();
                ctx.enviarArquivosFila();
            }
        }
        percurso.Concluir();
    } catch (const FalhaDisco& falha) {
        percurso.Abandonar();
        ctx.liberarObjetosTemporarios();
        throw FilaInterrompida(falha.what(), percurso.Concluidas());
    } catch (const db::CallTimeout& falha) {
        percurso.Abandonar();
        throw FilaInterrompida(falha.what(), percurso.Concluidas());
    }
    cursor.close();
    if (c.inTransaction()) c.commitRetaining();
    ctx.liberarObjetosTemporarios();
    return percurso.Concluidas();
}

}  // namespace

std::int32_t ProcessarFila(ContextoFila& ctx, const FilaAlteracoes& fila) {
    try {
        return percorrerFila(ctx, fila);
    } catch (const db::CallTimeout& falha) {
        // Before the walk began (counting, opening the finishing attachment).
        throw FilaInterrompida(falha.what(), 0);
    }
}

}  // namespace exportacao
