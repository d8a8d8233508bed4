#pragma once
// Access to the Firebird client's OO API entry points, RAII for its
// reference-counted interfaces and the translation of client errors into
// DbError. Everything in db/ goes through here.
#include <firebird/Interface.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/CallWatch.h"
#include "db/DbError.h"

namespace db {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// Time this thread has spent inside the client library (which, for the
// embedded engine, includes the engine's own work), in nanoseconds. Lets a
// benchmark tell waiting on the database from the program's own work.
std::int64_t& clientNanos();

// Adds the time of its lifetime to clientNanos().
class ClientTimer {
public:
    ClientTimer() : start_(std::chrono::steady_clock::now()) {}
    ~ClientTimer() {
        clientNanos() += std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// The client's complete message text for a failed status, UTF-8.
std::string statusText(Firebird::IStatus* status);
// The error codes (isc_arg_gds entries) of a failed status, in order.
std::vector<long> statusCodes(Firebird::IStatus* status);

// Owns one reference to a Firebird interface; release() (or dispose() for
// disposable ones) on destruction.
// Calls that release the interface themselves on success (detach, commit,
// close, free) are followed by forget().
template <class T>
class FbRef {
public:
    FbRef() = default;
    explicit FbRef(T* p) : p_(p) {}
    ~FbRef() { reset(); }
    FbRef(const FbRef&) = delete;
    FbRef& operator=(const FbRef&) = delete;
    FbRef(FbRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    FbRef& operator=(FbRef&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) {
        if (p_) {
            if constexpr (requires { p_->release(); }) p_->release();
            else p_->dispose();  // disposable interfaces (builders) have no count
        }
        p_ = p;
    }
    void forget() { p_ = nullptr; }

private:
    T* p_ = nullptr;
};

// A throwing status for one API call sequence. Use call() to run API calls:
// a client failure becomes a DbError carrying the client's message.
//
// A status made for an attachment watches every call it runs (CallWatch.h):
// a call past the limit throws CallTimeout, and a failure that means the
// attachment is gone closes it, so that no later call on it can block.
// Calls that never leave the process (metadata, builders) use the plain one.
class Status {
public:
    Status();
    // `database` and `what` (the operation, for the timeout's message) must
    // outlive the status; so must `health` (the attachment owner's record,
    // may be null).
    Status(Firebird::IAttachment* attachment, AttachmentHealth* health, const std::string& database,
           const char* what);
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

    template <class F>
    auto call(F&& f) -> decltype(f(static_cast<Firebird::ThrowStatusWrapper*>(nullptr))) {
        ClientTimer timer;
        requireNotCutOff();
        std::optional<WatchedCall> watch;
        if (attachment_) watch.emplace(attachment_, health_, *database_, what_);
        try {
            return f(&wrapper_);
        } catch (const Firebird::FbException& e) {
            std::string text = statusText(e.getStatus());
            std::vector<long> codes = statusCodes(e.getStatus());
            wrapper_.clearException();
            if (watch && watch->timedOut()) throw CallTimeout(*database_, watch->waitedSeconds(), what_, codes);
            if (attachment_ && attachmentLost(codes)) {
                abortAttachment(attachment_);
                if (health_) health_->lost();
            }
            throw DbError(text, std::move(codes));
        }
    }

private:
    // An attachment the watchdog closed (perhaps under a call that completed
    // all the same) fails every later call with the timeout that closed it.
    void requireNotCutOff() const;

    Firebird::ThrowStatusWrapper wrapper_;
    Firebird::IAttachment* attachment_ = nullptr;
    AttachmentHealth* health_ = nullptr;
    const std::string* database_ = nullptr;
    const char* what_ = "";
};

}  // namespace db
