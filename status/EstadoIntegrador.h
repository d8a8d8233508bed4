#pragma once
// The figures of the status report, as read from the two host databases and
// the program folder at one moment. Plain data: the text and JSON forms are
// made from it, and ages are taken against `agora` when they are written.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "initialload/VerificarCargaInicial.h"

namespace estado {

using Instante = std::chrono::system_clock::time_point;

// The oldest pending entry of a queue.
struct EntradaPendente {
    std::int64_t codigo = 0;
    std::string tabela;
    std::optional<Instante> datahora;  // DATAHORA; nothing when the column is null
};

// One change queue.
struct EstadoFila {
    // Pending entries per ENVIADO state, in the order of the queue's pending
    // states; every state is listed, with 0 when none is in it.
    std::vector<std::pair<std::string, std::int64_t>> pendentesPorEstado;
    std::optional<EntradaPendente> maisAntiga;  // nothing when none is pending
    std::int64_t desistidasUltimos7Dias = 0;    // ENVIADO "N", DATAHORA within the last 7 days
    std::int64_t desistidasUltimoDia = 0;       // the same within the last 24 hours

    std::int64_t pendentes() const {
        std::int64_t total = 0;
        for (const auto& [estado, quantidade] : pendentesPorEstado) total += quantidade;
        return total;
    }
};

// One row of VELTRAX_SINCRONIZACAO.
struct LinhaControle {
    std::string versao;  // VERSAO
    std::int64_t codigo = 0;
    std::optional<Instante> datahora;
    std::optional<std::int64_t> registros, anexos;  // nothing for a null column
};

struct UltimaExecucao {
    std::optional<LinhaControle> inicio;  // the latest "SINC" row
    // The latest end row, whichever program version wrote it (a row whose
    // VERSAO is not "SINC", "CARGA" or "CARGA_FIM"): after an update the
    // previous version's end row is the last run's end.
    std::optional<LinhaControle> fim;
    // The latest "SINC" has no end row after it: a run under way, or one
    // that was cut off.
    bool semFim = false;
    // The overlap guard would refuse a run started now.
    bool guardaRecusaria = false;
};

struct EstadoCargaInicial {
    bool concluida = false;  // VELTRAX_CARGA_INICIAL is "T"
    // For a load not yet recorded as complete: what its latest "CARGA" row
    // still waits for; nothing when no load was ever prepared.
    std::optional<cargainicial::PendenciasCarga> pendencias;
};

// The program folder's queue folder and transmitter.
struct EstadoPastaFila {
    std::int64_t documentos = 0;
    std::optional<Instante> maisAntigo;  // the oldest document's modification time
    bool sendQueueExiste = false;
};

// The latest entry of the run log.
struct EntradaLog {
    Instante quando;            // its time stamp (local time, whole seconds)
    std::string primeiraLinha;  // the first line of its text
    std::string arquivo;        // the file's name in Veltrax/logs/
};

struct EstadoIntegrador {
    Instante agora;
    std::string versaoPrograma;  // the version of the program reporting
    std::optional<EntradaLog> ultimaEntradaLog;
    EstadoFila dados, anexos;
    UltimaExecucao ultimaExecucao;
    EstadoCargaInicial cargaInicial;
    EstadoPastaFila pastaFila;
};

}  // namespace estado
