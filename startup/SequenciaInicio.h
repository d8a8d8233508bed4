#pragma once
// The start-up sequence: the steps that bring the shared state (app/) and
// the features (databases, initial load, update, the automatic run)
// together when the program starts, and when its window is first shown.
#include <string>
#include <vector>

#include "app/TFPrincipal.h"

namespace inicio {

// The environment of this very process.
app::Ambiente AmbienteDoProcesso(app::Dialogos& dialogos);

// The working folders (TFPrincipal::CriarPastasTrabalho), then what the
// installation needs in them: an update finished or undone
// (update/ConcluirAtualizacao.h), temporary files of an interrupted process
// removed, the transmitter fetched (or replaced when the system would not
// run it).
void PrepararPastasTrabalho(app::TFPrincipal& principal);

// The start-up sequence. In automatic mode it ends the program. The
// checks of the initial load's completion made after each interactive run
// are wired into the shared state here.
void FormCreate(app::TFPrincipal& principal, const std::vector<std::string>& argumentos);

// The window was shown: outside automatic mode, when the initial load is
// not complete, the operator is reminded. True when the reminder was shown
// (the window then comes to the front). Errors of the check reach the
// caller.
bool FormShow(app::TFPrincipal& principal);

}  // namespace inicio
