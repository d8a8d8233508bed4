#pragma once
// A limit on how long one call into the Firebird client may block.
//
// A database that stops answering (a server stopped or cut off) leaves a
// call waiting with no end, and the walk, the finishing thread and the
// process's end with it. Calls made on an attachment are watched: one
// watchdog thread aborts the attachment of a call that has run past the
// limit (the client closes its connection, and the call returns with an
// error), and the call then throws CallTimeout naming the database and what
// it was waiting for. Every later call on that attachment fails at once.
//
// Once one call has timed out the database is taken as not answering, and
// the limit of every later call drops to kAfterTimeout, so that writing the
// run's end row and closing the other attachments cost seconds, not another
// whole limit, until an attachment opened anew shows it answers again
// (databaseAnswersAgain).
//
// The attachment's owner learns of the abort through the connection's
// AttachmentHealth: a call that completed just as the watchdog fired
// returns normally, and every later call on that attachment throws the
// same CallTimeout instead of the client's plain error.
//
// Thread safety: every function may be called from any thread.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "db/DbError.h"

namespace Firebird {
class IAttachment;
}

namespace db {

inline constexpr std::chrono::seconds kDefaultCallLimit{300};
inline constexpr std::chrono::seconds kAfterTimeout{5};

// The limit of one call from now on (0: none), lifting any cap set by
// shortenCallLimit or by a timeout. The default is kDefaultCallLimit.
void setCallLimit(std::chrono::seconds limit);
// The limit in force for a call of a thread without a longer one.
std::chrono::seconds callLimit();
// Caps every call's limit at `limit` (a cap only ever goes down): for a
// process asked to end, whose calls must not outlast its grace time, and
// for the calls after a timeout.
void shortenCallLimit(std::chrono::seconds limit);

// An attachment opened anew after a timeout: the database answers again, so
// the short limit that followed the timeout no longer holds (a cap set by
// shortenCallLimit does).
void databaseAnswersAgain();

// While it lives, the calls of this thread have `limit` instead of the
// process's (a procedure known to run long on a large database); the
// shortened limit of a process asked to end still holds.
class LongerCallLimit {
public:
    explicit LongerCallLimit(std::chrono::seconds limit);
    ~LongerCallLimit();
    LongerCallLimit(const LongerCallLimit&) = delete;
    LongerCallLimit& operator=(const LongerCallLimit&) = delete;

private:
    std::chrono::seconds previous_;
};

// What the calls blocked right now wait for, for a line written when the
// process must end: "o banco de dados <name> (<what>, há N s)", several
// joined by "; ", or "" when no call is under way.
std::string blockedCalls();

// A call ended by the limit.
class CallTimeout : public DbError {
public:
    CallTimeout(const std::string& database, long seconds, const std::string& what, std::vector<long> codes);
};

// Closes the attachment's connection (a remote one at once; the engine's
// own ends its work): every call under way or to come fails without waiting.
// Errors are ignored.
void abortAttachment(Firebird::IAttachment* attachment);

// Whether a failure means the attachment is gone (shut down by the server or
// an administrator, the connection lost).
bool attachmentLost(const std::vector<long>& codes);

// What happened to one attachment under its owner: the watchdog cut a call
// off (and closed the attachment), or a failure said the connection is gone.
// Kept by the connection, written by the watchdog while a call is under way
// and read by the owner: thread-safe.
class AttachmentHealth {
public:
    struct Cut {
        long seconds = 0;
        std::string what;
    };
    void cutOff(long seconds, const char* what);
    void lost();
    // The call the watchdog cut off, if it did.
    std::optional<Cut> cut() const;
    // The attachment is closed under its owner: cut off or lost.
    bool closed() const;
    void reset();

private:
    mutable std::mutex mutex_;
    std::optional<Cut> cut_;
    bool lost_ = false;
};

// Watches one call on `attachment` for as long as it lives; a cut-off is
// also recorded in `health` (may be null). `database` and `what` must
// outlive it.
class WatchedCall {
public:
    WatchedCall(Firebird::IAttachment* attachment, AttachmentHealth* health, const std::string& database,
                const char* what);
    ~WatchedCall();
    WatchedCall(const WatchedCall&) = delete;
    WatchedCall& operator=(const WatchedCall&) = delete;

    // Whether the watchdog aborted the call; then after how many seconds.
    bool timedOut() const;
    long waitedSeconds() const;

private:
    struct Slot* slot_;
    bool timedOut_ = false;
    long waited_ = 0;
    friend struct Slot;
};

}  // namespace db
