#pragma once
// Turns a shutdown request into an orderly one: SIGINT and SIGTERM on Linux
// (the system's shutdown and the end of a session send SIGTERM); on Windows
// the console's Ctrl+C and Ctrl+Break and its closing (the console control
// handler), the process's own shutdown event, which another program sets by
// name ("Local\VELTRAX-encerrar-<process id>") where no console links the
// two, and the end of the user's session or the system's shutdown.
//
// The end of the session on Windows: a console program that is no service
// never gets CTRL_LOGOFF_EVENT or CTRL_SHUTDOWN_EVENT; the system tells
// top-level windows instead (WM_QUERYENDSESSION, then WM_ENDSESSION), so
// the listener keeps a hidden top-level window on a thread of its own, in
// every mode. WM_ENDSESSION becomes a request like Ctrl+C, and the window
// holds the session's end, with the reason "Sincronização em andamento"
// shown by the system meanwhile, until the listener goes away (the run has
// ended) or kEsperaFimDeSessao passed. The window mode's own windows cannot
// do it: a run there keeps the window thread busy, processing events inside
// it, so a window procedure that waited for the run's end would wait for
// itself.
//
// On Linux the signals are blocked in every thread and taken by one listening thread:
// a signal never interrupts a database engine thread in the middle of its
// work, and it is heard while the window thread is busy with a run (as in
// automatic mode, where the run happens before the event loop starts).
// Hence the two steps: block before any thread exists, then listen.
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// The longest the hidden window holds the end of the session: beyond the
// program's own deadline for a run asked to stop (34 seconds).
inline constexpr std::chrono::seconds kEsperaFimDeSessao{40};

// First thing in main(), before any thread is started. Requests that arrive
// before an OuvinteEncerramento exists are kept for it.
void bloquearSinaisEncerramento();

// A write to a pipe or socket whose reader has gone fails with an error
// instead of ending the process (SIGPIPE ignored; nothing to do on Windows).
void ignorarSaidaFechada();

// While it lives, calls `acao` on its own thread for every request received
// (those that arrived after the blocking and before it included).
// `acao` must be safe to call from any thread. Its destructor stops the
// listening and waits for a call in progress.
class OuvinteEncerramento {
public:
    explicit OuvinteEncerramento(std::function<void()> acao);
    ~OuvinteEncerramento();
    OuvinteEncerramento(const OuvinteEncerramento&) = delete;
    OuvinteEncerramento& operator=(const OuvinteEncerramento&) = delete;

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

}  // namespace platform
