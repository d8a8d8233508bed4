#pragma once
// A hold on one running process that stays bound to it even when its
// identifier is later reused by another program (Linux: a pidfd; Windows: a
// process handle). Asking it to end, ending it and waiting for it go through
// the hold, so they can only reach the process that was bound.
//
// Thread safety: one object per thread.
#include <memory>
#include <string>

namespace platform {

class AlcaProcesso {
public:
    // Binds to the process `id`, when it exists and this user may reach it.
    explicit AlcaProcesso(long id);
    ~AlcaProcesso();
    AlcaProcesso(const AlcaProcesso&) = delete;
    AlcaProcesso& operator=(const AlcaProcesso&) = delete;

    // Bound to the process.
    bool valida() const;
    // Not bound although the process may exist: the system offers no such
    // hold (an old Linux kernel). The process is then reached by its
    // identifier, with the risk of reuse that implies.
    bool semSuporte() const;

    // Asks the process to end (Linux: SIGTERM; Windows: its shutdown event
    // is set, its windows are asked to close and, when it is the root of a
    // console process group this program started, that group gets a
    // Ctrl+Break; no other process is reached). False when it has already
    // ended.
    bool pedirFim();
    // Ends it at once (SIGKILL, TerminateProcess). False when it has
    // already ended.
    bool forcarFim();

    // Waits up to `ms` milliseconds for its end: 1 when it ended, 0 when it
    // still runs, -1 when this cannot be told without a hold.
    int aguardarFim(int ms);

    // The full path of its executable, links resolved, as the system
    // reports it; empty when it cannot be read.
    std::string executavel() const;

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

}  // namespace platform
