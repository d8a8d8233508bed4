#pragma once
// Finishes queue entries on a thread and a database attachment of its own,
// so that the queue walk reads and builds the next entries while the disk
// synchronises. Entries are finished one at a time in the order they were
// handed over: the entry's outcome is written (not committed), then its
// document is made durable (data, name, folder), then the outcome is
// committed, one commit per entry.
//
// A mark the database refuses (a row the host holds locked, a trigger that
// rejects it) drops the unnamed document: nothing is delivered for an entry
// that stays pending, and the failure comes back as a line for the run log.
// A mark takes effect only on the entry as the walk read it (ENVIADO,
// DATAHORA and the entry's record version unchanged): a host that changed
// the row after its document was built refreshes or rewrites the entry, and
// the document, built from the old row, is dropped without a line; the
// entry stays pending and is exported again with the row's new content.
// A document that cannot be made durable fails its own entry only, unless
// the file system cannot take it (full, read-only, failing: FalhaDisco):
// then nothing more is finished and the error ends the walk.
//
// At most `profundidade` entries are handed over and not yet finished, so
// memory stays flat. Their documents are unnamed until finished, and names
// are given on this thread just before each commit, so at most one document
// is in the queue folder without its committed mark (a crash then sends it
// again; nothing is lost). Handed-over entries are finished also when the
// walk leaves by an error or a stop.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Value.h"
#include "export/ArquivoDocumento.h"

namespace exportacao {

// One entry to finish.
struct EntradaConcluir {
    std::int32_t codigo = 0;
    std::string tabela, chave;  // for the line of its failure
    std::string enviado;        // its state when it was taken
    std::string lida;           // the entry as it was taken (kEntradaLida)
    // Its document, written unnamed; made durable before the state is written.
    std::optional<ArquivoDocumento> documento;
    // The document's text for the json folder (test mode), written first.
    std::optional<DocumentoPronto> copiaJson;
    // Written once the document is on disk ("T", or a failure's state);
    // empty writes nothing. `quando` goes to DATAHORA_ENVIO with it.
    std::string estado;
    db::Value quando;
};

// An entry that could not be finished as built, for the run log: its
// document could not be made durable, or its mark was refused.
struct FalhaConclusao {
    std::string tabela, chave, erro;
    bool marcaRecusada = false;  // the document was dropped, the entry keeps its state
};

// An entry as a walk reads it for the condition of the mark: its DATAHORA
// as text with the column's whole precision, and its record version (the
// transaction that wrote the row as read), so that any change the host
// committed since is seen, also a refresh within the same millisecond.
inline constexpr const char* kEntradaLida =
    "COALESCE(CAST(DATAHORA AS VARCHAR(24)), '') || '/' || RDB$RECORD_VERSION";

class ConclusaoEntradas {
public:
    // Opens a second attachment to `fila`'s database (throws db::DbError).
    // Folders with trailing '/', as in ContextoExportacao.
    ConclusaoEntradas(const db::Connection& fila, std::string pastaJson, std::size_t profundidade);
    // Finishes what was handed over, then ends the thread and commits.
    ~ConclusaoEntradas();
    ConclusaoEntradas(const ConclusaoEntradas&) = delete;
    ConclusaoEntradas& operator=(const ConclusaoEntradas&) = delete;

    // Hands `entrada` over, first waiting while `profundidade` entries are
    // unfinished. Returns the failures found since the last call; throws
    // the error that ended the attachment's work (a commit that failed: a
    // lost connection), after which nothing more is finished.
    std::vector<FalhaConclusao> Entregar(EntradaConcluir entrada);
    // Waits until everything handed over is finished; returns and throws
    // as Entregar.
    std::vector<FalhaConclusao> Aguardar();
    // How many entries were finished (failed ones included): those handed
    // over and not finished because an error ended the work are not.
    std::int32_t Concluidas() const;
    // Whether a document was named in a folder whose file system does not
    // offer synchronising it (see platform/ArquivoInteiro.h).
    bool PastaSemSincronizacao() const { return pastaSemSincronizacao_; }

private:
    void executar();
    void concluir(EntradaConcluir& e);
    enum class Marca { Gravada, Recusada, EntradaMudou };
    Marca marcar(const EntradaConcluir& e, const std::string& estado, db::Value quando);
    void falhou(const EntradaConcluir& e, const std::string& erro, bool marcaRecusada);

    const std::string pastaJson_;
    const std::size_t profundidade_;
    db::Connection conexao_;  // used by the thread only once it runs
    std::optional<db::Statement> atualizar_;  // the entry's UPDATE, prepared once
    mutable std::mutex mutex_;
    std::condition_variable mudou_;
    std::int32_t concluidas_ = 0;
    std::atomic<bool> pastaSemSincronizacao_{false};
    std::deque<EntradaConcluir> pendentes_;  // the first one is the thread's while emAndamento_
    bool emAndamento_ = false;
    bool encerrar_ = false;
    std::vector<FalhaConclusao> falhas_;
    std::exception_ptr erro_;  // the attachment failed: nothing more is finished
    std::thread thread_;
};

}  // namespace exportacao
