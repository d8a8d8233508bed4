#pragma once
// Turns a shutdown request into an orderly one: SIGINT and SIGTERM on Linux;
// on Windows the console's Ctrl+C and Ctrl+Break, its closing, the user's
// logoff and the system's shutdown (the console control handler), and the
// process's own shutdown event, which another program sets by name
// ("Local\VELTRAX-encerrar-<process id>") where no console links the two.
//
// On Linux the signals are blocked in every thread and taken by one listening thread:
// a signal never interrupts a database engine thread in the middle of its
// work, and it is heard while the window thread is busy with a run (as in
// automatic mode, where the run happens before the event loop starts).
// Hence the two steps: block before any thread exists, then listen.
#include <functional>
#include <memory>

namespace platform {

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
