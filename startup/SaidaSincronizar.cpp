/*
 * Sets the failure exit code and no window before start-up.
 */
#include "startup/SaidaSincronizar.h"

namespace app {

void PrepararSaidaSincronizar(TFPrincipal& principal) {
    principal.CodigoSaidaPadrao = kCodigoSincronizacaoNaoFeita;
    principal.DefinirSemJanela();
}

}  // namespace app
