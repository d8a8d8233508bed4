#pragma once
// The shutdown requests of a process that stands in for another under its
// own id (the waiter a re-execution leaves, Reexecutar_win.cpp): what it
// hears goes to the process it stands in for.
#include "platform/Windows_win.h"

namespace platform::win {

// From now on the requests this process hears (its shutdown event, the
// hidden window's end of session) go to the shutdown event of the process
// `id` instead of the listener's action. Console events are left to `id`,
// which shares this process's console and process group and hears them
// itself: Ctrl+C and Ctrl+Break are ignored here, and a closing console, a
// logoff or a shutdown holds this process until `id` has ended.
void encaminharPedidos(DWORD id);

// Waits for the end of `processo`, the process given to encaminharPedidos,
// delivering meanwhile every request this process hears (those heard before
// it listens for them included: they are delivered once it does).
void aguardarEncaminhando(HANDLE processo);

}  // namespace platform::win
