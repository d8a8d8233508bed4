#pragma once
// The queue folder and the transmitter beside the program, looked at
// without creating or changing anything.
#include "app/PastasTrabalho.h"
#include "status/EstadoIntegrador.h"

namespace estado {

// The documents ("*.json" plain files, hidden partial files left out)
// waiting in PastaFila with the oldest one's modification time, and whether
// the transmitter CaminhoSendQueue exists. A missing folder holds nothing.
EstadoPastaFila LerPastaFila(const app::PastasTrabalho& pastas);

}  // namespace estado
