#pragma once
// Whether the main window may close now (the operator or the system asks).
#include "app/TFPrincipal.h"
#include "sync/CicloSincronizacao.h"

namespace sincronizacao {

inline constexpr const char* kPerguntaPararParaFechar =
    "Não é possível fechar com o sincronismo sendo executado.\r\nDeseja parar agora?";

// True while no worker run and no initial load is under way: the window
// closes and the program ends. Otherwise the window stays open: in automatic
// mode silently; in interactive mode, while the button can still be pressed
// (during an initial load: while it reads "Parar", in the load's run), after
// asking whether to stop (No is the default), and Yes presses the button as
// the operator would ("Parar" then requests the stop). Window thread only.
//
// Nobody is asked once the program is ending anyway: a stop requested (a
// signal, the end of the session heard by the listener) or `fimDeSessao`
// (the system is ending the session and closes the windows itself). The
// window then stays until the run has stopped, and the stop closes it.
bool FormClose(app::TFPrincipal& principal, CicloSincronizacao& ciclo, bool fimDeSessao = false);

}  // namespace sincronizacao
