#pragma once
// Turns SIGINT and SIGTERM into an orderly request.
//
// The signals are blocked in every thread and taken by one listening thread:
// a signal never interrupts a database engine thread in the middle of its
// work, and it is heard while the window thread is busy with a run (as in
// automatic mode, where the run happens before the event loop starts).
// Hence the two steps: block before any thread exists, then listen.
#include <functional>
#include <thread>

namespace platform {

// First thing in main(), before any thread is started.
void bloquearSinaisEncerramento();

// While it lives, calls `acao` on its own thread for every SIGINT or SIGTERM
// received (signals that arrived after the blocking and before it included).
// `acao` must be safe to call from any thread. Its destructor stops the
// listening and waits for a call in progress.
class OuvinteEncerramento {
public:
    explicit OuvinteEncerramento(std::function<void()> acao);
    ~OuvinteEncerramento();
    OuvinteEncerramento(const OuvinteEncerramento&) = delete;
    OuvinteEncerramento& operator=(const OuvinteEncerramento&) = delete;

private:
    int sinais_ = -1;  // signalfd of the two signals
    int parar_ = -1;   // eventfd that ends the listening
    std::thread ouvinte_;
};

}  // namespace platform
