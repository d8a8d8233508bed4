#include "export/ConclusaoEntradas.h"

#include <utility>

#include "db/CallWatch.h"
#include "export/ProcessarFila.h"

namespace exportacao {

ConclusaoEntradas::ConclusaoEntradas(const db::Connection& fila, std::string pastaJson, std::size_t profundidade)
    : pastaJson_(std::move(pastaJson)), profundidade_(profundidade < 1 ? 1 : profundidade) {
    conexao_.openLike(fila);
    thread_ = std::thread([this] { executar(); });
}

ConclusaoEntradas::~ConclusaoEntradas() {
    {
        std::lock_guard trava(mutex_);
        encerrar_ = true;
    }
    mudou_.notify_all();
    thread_.join();
    atualizar_.reset();
    try {
        conexao_.close();
    } catch (const std::exception&) {
        // Every finished entry was committed already; nothing is pending here.
    }
}

std::vector<FalhaConclusao> ConclusaoEntradas::Entregar(EntradaConcluir entrada) {
    std::unique_lock trava(mutex_);
    mudou_.wait(trava, [this] { return erro_ || pendentes_.size() + (emAndamento_ ? 1 : 0) < profundidade_; });
    if (erro_) std::rethrow_exception(erro_);
    pendentes_.push_back(std::move(entrada));
    mudou_.notify_all();
    return std::exchange(falhas_, {});
}

std::vector<FalhaConclusao> ConclusaoEntradas::Aguardar() {
    std::unique_lock trava(mutex_);
    mudou_.wait(trava, [this] { return erro_ || (pendentes_.empty() && !emAndamento_); });
    if (erro_) std::rethrow_exception(erro_);
    return std::exchange(falhas_, {});
}

std::int32_t ConclusaoEntradas::Concluidas() const {
    std::lock_guard trava(mutex_);
    return concluidas_;
}

void ConclusaoEntradas::executar() {
    std::unique_lock trava(mutex_);
    for (;;) {
        mudou_.wait(trava, [this] { return !pendentes_.empty() || encerrar_; });
        if (pendentes_.empty()) return;
        EntradaConcluir e = std::move(pendentes_.front());
        pendentes_.pop_front();
        emAndamento_ = true;
        trava.unlock();
        std::exception_ptr erro;
        try {
            concluir(e);
        } catch (...) {
            erro = std::current_exception();
        }
        trava.lock();
        emAndamento_ = false;
        mudou_.notify_all();
        if (erro) {
            // Nothing more is finished: the rest keep their state, and
            // their unnamed documents disappear with them.
            erro_ = erro;
            pendentes_.clear();
            return;
        }
        ++concluidas_;
    }
}

void ConclusaoEntradas::concluir(EntradaConcluir& e) {
    db::Value quando = std::move(e.quando);
    // The mark first: a document is never named for an entry whose mark
    // the database refuses, nor for one the host changed since it was read.
    if (!e.estado.empty() && marcar(e, e.estado, quando) != Marca::Gravada) {
        e.documento.reset();
        if (conexao_.inTransaction()) conexao_.commitRetaining();
        return;
    }
    try {
        if (e.copiaJson) GravarArquivoDocumento(pastaJson_, e.copiaJson->nome, e.copiaJson->conteudo);
        if (e.documento) {
            e.documento->Concluir();
            if (e.documento->PastaSemSincronizacao()) pastaSemSincronizacao_ = true;
        }
    } catch (const FalhaDisco&) {
        // The file system cannot take documents: this entry and every later
        // one keep their state for a run with space. The document is not
        // under its name (Concluir takes it back when it fails).
        if (conexao_.inTransaction()) conexao_.rollbackRetaining();
        throw;
    } catch (const std::exception& ex) {
        if (conexao_.inTransaction()) conexao_.rollbackRetaining();
        falhou(e, ex.what(), false);
        const std::string estado = EstadoAposFalha(ex.what(), e.enviado);
        if (!estado.empty() && marcar(e, estado, std::monostate{}) == Marca::Recusada) return;
    }
    e.documento.reset();
    // The entry's outcome is final: one commit per entry. A failure here
    // (the connection is gone) ends the attachment's work.
    if (conexao_.inTransaction()) conexao_.commitRetaining();
}

// Writes the entry's state, not committed, if the entry is still as the
// walk read it. A write the database refuses (a row locked by the host, a
// trigger's exception) is undone and reported. An attachment that is gone
// or does not answer ends the work (throws).
ConclusaoEntradas::Marca ConclusaoEntradas::marcar(const EntradaConcluir& e, const std::string& estado,
                                                   db::Value quando) {
    try {
        if (!atualizar_)
            atualizar_.emplace(conexao_, std::string("UPDATE VELTRAX_FILA SET ENVIADO = :ENVIADO, "
                                                     "DATAHORA_ENVIO = :DATAHORA_ENVIO WHERE CODIGO = :CODIGO "
                                                     "AND ENVIADO = :LIDO AND ") +
                                             kEntradaLida + " = :LIDA");
        atualizar_->set("ENVIADO", estado);
        atualizar_->set("DATAHORA_ENVIO", std::move(quando));
        atualizar_->set("CODIGO", std::int64_t{e.codigo});
        atualizar_->set("LIDO", e.enviado);
        atualizar_->set("LIDA", e.lida);
        atualizar_->execute();
        return atualizar_->affectedRows() > 0 ? Marca::Gravada : Marca::EntradaMudou;
    } catch (const db::CallTimeout&) {
        throw;
    } catch (const db::DbError& ex) {
        if (db::attachmentLost(ex.codes())) throw;
        conexao_.rollbackRetaining();
        falhou(e, ex.what(), true);
        return Marca::Recusada;
    }
}

void ConclusaoEntradas::falhou(const EntradaConcluir& e, const std::string& erro, bool marcaRecusada) {
    std::lock_guard trava(mutex_);
    falhas_.push_back({e.tabela, e.chave, erro, marcaRecusada});
}

}  // namespace exportacao
