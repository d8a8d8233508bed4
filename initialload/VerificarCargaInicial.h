#pragma once
// Whether the initial load is complete, recording its completion when it is
// found complete now; and what a load still waits for, read without writing.
#include <cstdint>
#include <optional>

namespace app {
class TFPrincipal;
}
namespace db {
class Connection;
}

namespace cargainicial {

// What the latest initial load still waits for: the maxima of its "CARGA"
// row (the highest CODIGO of each queue when it was prepared) and the
// entries of each queue still pending at or below them.
struct PendenciasCarga {
    std::int64_t maximoDados = 0;
    std::int64_t maximoAnexos = 0;
    std::int64_t pendentesDados = 0;
    std::int64_t pendentesAnexos = 0;
    bool nenhuma() const { return pendentesDados == 0 && pendentesAnexos == 0; }
};

// Whether the broker's VELTRAX_CARGA_INICIAL is "T": the completion has been
// recorded. Reads only; errors reach the caller.
bool CargaInicialRegistrada(db::Connection& dados);

// Clears the broker's VELTRAX_CARGA_INICIAL ("F", committed): a load that
// starts is not complete until it is found complete, whatever an earlier
// load recorded. Errors reach the caller.
void DesmarcarCargaInicial(db::Connection& dados);

// The latest "CARGA" row of `dados` with the entries still pending (the
// queues' own pending filters) at or below its maxima in `dados` and
// `anexos`; nothing when no initial load was ever prepared. Reads only;
// errors reach the caller.
std::optional<PendenciasCarga> LerPendenciasCarga(db::Connection& dados, db::Connection& anexos);

// True when the broker's VELTRAX_CARGA_INICIAL is "T" already, or when no
// entry that existed when the latest initial load was prepared (its "CARGA"
// row) is still pending in either queue; then it sets VELTRAX_CARGA_INICIAL
// to "T" (committed), writes the "CARGA_FIM" row with the maxima of that
// "CARGA" row (committed) and refreshes the broker's data and labels. False
// when no "CARGA" row exists, when an entry at or below its maximum is still
// pending, or when recording the completion failed (what was committed by
// then stays). Errors while reading reach the caller.
//
// Window thread, or whichever thread owns the data and attachments
// connections at the moment; never beside a run using them.
bool VerificarCargaInicial(app::TFPrincipal& principal);

// The end of a load: complete only when the completion is recorded (as
// VerificarCargaInicial records it) and no entry at or below the latest
// "CARGA" row's maxima is pending. Same threads and errors.
bool CargaInicialConcluida(app::TFPrincipal& principal);

}  // namespace cargainicial
