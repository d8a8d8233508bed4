#pragma once
// Whether the initial load is complete, recording its completion when it is
// found complete now.
namespace app {
class TFPrincipal;
}

namespace cargainicial {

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

}  // namespace cargainicial
