#pragma once
// Walking a change queue: every entry pending when the pass begins is
// exported, and its outcome (sent, given up, next upload retry, or still
// pending) is written to the entry and committed, one commit per entry in
// CODIGO order. Entries are finished on a thread and a database attachment
// of their own (ConclusaoEntradas) while the walk reads and builds the next
// ones: an entry's mark is committed once its document is on disk, name
// included, and before the next document gets its name.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/Connection.h"
#include "db/Statement.h"
#include "export/ContextoExportacao.h"

namespace exportacao {

// One of the two change-queue tables.
struct FilaAlteracoes {
    db::Connection* conexao = nullptr;
    std::vector<std::string> estadosPendentes;  // the ENVIADO values of a pending entry
    std::string filtro;   // the pending entries, as SQL over those states
    bool anexos = false;  // the attachments database's queue
};

// The ENVIADO values of a pending entry, the same in both queues: never
// tried ("F") and the attachment upload's retries ("0" to "5").
const std::vector<std::string>& EstadosPendentes();

// The one definition of a pending entry of each queue, for every reader.
FilaAlteracoes FilaDados(db::Connection& banco);    // ENVIADO IN ('F','0','1','2','3','4','5')
FilaAlteracoes FilaAnexos(db::Connection& anexos);  // ENVIADO IN ('F','0','1','2','3','4','5')

// What a pass reads and notifies besides the export itself.
struct ContextoFila {
    ContextoExportacao* exportacao = nullptr;
    const std::atomic<bool>* pararSolicitado = nullptr;
    std::function<bool()> salvarJson;          // copy every document to the json folder
    std::function<bool()> marcarProcessados;   // mark exported entries as sent
    std::function<void(const std::string&)> definirStatus;
    std::function<void(int)> definirMaximoProgresso;
    std::function<void(int)> definirPosicaoProgresso;
    std::function<void(const std::string&)> gravarLog;
    std::function<void()> liberarObjetosTemporarios;
    std::function<void()> enviarArquivosFila;  // the transmitter, after every 1000th entry
    // The run's one line about a queue folder that cannot be synchronised
    // was written (set by the walk).
    bool pastaSemSincronizacaoAvisada = false;
    // When set, follows the pass's count of finished entries as it grows
    // (read by a forced end of the process, which writes the run's end row).
    std::atomic<std::int32_t>* contagem = nullptr;
};

// The run's line for a queue folder whose file system does not offer
// synchronising a folder: documents are named there all the same.
inline constexpr const char* kLogPastaSemSincronizacao =
    "Aviso: o sistema de arquivos da pasta %s não oferece a sincronização de pastas (fsync); os documentos "
    "desta sincronização são entregues, mas não ficam garantidos em disco contra uma queda de energia.";

// A pass that stopped because nothing more can be done in it: the file
// system of the queue folder cannot take documents (full, read-only,
// failing), or the database did not answer within its limit. what() is the
// run-log line; `concluidas` the entries finished before it (every later
// entry keeps its state for the next run).
class FilaInterrompida : public std::runtime_error {
public:
    FilaInterrompida(const std::string& linha, std::int32_t concluidas)
        : std::runtime_error(linha), concluidas(concluidas) {}
    std::int32_t concluidas;
};

// In the message of a document that could not be built for lack of memory
// (a huge field): the entry takes the retry states, then is given up.
inline constexpr const char* kMemoriaInsuficiente = "Memória insuficiente para montar o documento.";

inline constexpr int kEntradasPorTransmissao = 1000;
// How many entries the walk may be ahead of the finishing thread.
inline constexpr std::size_t kEntradasEmConclusao = 4;

// Processes the entries of `fila` that are pending now (bounded by the
// highest CODIGO at the start; later entries wait for the next pass), in
// CODIGO order, until the end or a stop request seen between entries.
// Returns the number of entries handled (failed ones included). Rows are
// streamed: memory does not grow with the queue. Errors of single entries
// are handled per entry; a queue folder that takes no more documents, or a
// database that does not answer, ends the pass with FilaInterrompida; any
// other error of the queue itself (a lost connection) leaves the pass.
std::int32_t ProcessarFila(ContextoFila& ctx, const FilaAlteracoes& fila);

// The entry on the current row of a cursor over VELTRAX_FILA that selects
// CODIGO, TABELA, CHAVE and OPERACAO, of the queue `fila`.
EntradaFila EntradaDaLinha(db::Statement& cursor, const FilaAlteracoes& fila);

// The integer of a decimal text when it is 0 or more; -1 otherwise.
int TextoParaInteiro(const std::string& texto);

// The state an entry goes to after a failure with message `erro`, from
// state `atual`; empty when the entry stays as it is.
std::string EstadoAposFalha(const std::string& erro, const std::string& atual);

}  // namespace exportacao
