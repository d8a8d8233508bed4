#include "db/CallWatch.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "db/FbApi.h"

namespace db {

using Clock = std::chrono::steady_clock;

namespace {

std::atomic<long long> limitSeconds{kDefaultCallLimit.count()};
std::atomic<long long> capSeconds{0};  // 0: none; set by shortenCallLimit
std::atomic<bool> afterTimeout{false};  // a call timed out: the database is taken as silent

// The limit of a call: the thread's own when it has one, held to the caps.
std::chrono::seconds effectiveLimit(std::chrono::seconds own) {
    long long s = own.count() > 0 ? own.count() : limitSeconds.load();
    auto hold = [&s](long long cap) {
        if (cap > 0 && (s <= 0 || s > cap)) s = cap;
    };
    hold(capSeconds.load());
    if (afterTimeout.load()) hold(kAfterTimeout.count());
    return std::chrono::seconds(s);
}

}  // namespace

// The call under way on one thread. Its mutex is held by the watchdog while
// it aborts the call's attachment, so the call cannot end (and its
// attachment be released) under it.
struct Slot {
    std::mutex mutex;
    WatchedCall* call = nullptr;  // guarded by mutex
    Firebird::IAttachment* attachment = nullptr;
    AttachmentHealth* health = nullptr;
    const std::string* database = nullptr;
    const char* what = "";
    Clock::time_point start;
    std::chrono::seconds own{0};  // a longer limit for this thread's calls (LongerCallLimit)

    // Checks the call against `limit`; aborts it when it ran past it.
    // Returns whether it did.
    bool check(Clock::time_point now) {
        std::lock_guard lock(mutex);
        const std::chrono::seconds limit = effectiveLimit(own);
        if (!call || call->timedOut_ || limit.count() <= 0 || now - start < limit) return false;
        call->timedOut_ = true;
        call->waited_ = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(now - start).count());
        abortAttachment(attachment);
        if (health) health->cutOff(call->waited_, what);
        return true;
    }

    std::string describe(Clock::time_point now) {
        std::lock_guard lock(mutex);
        if (!call) return {};
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(now - start).count();
        return "o banco de dados " + *database + " (" + what + ", há " + std::to_string(s) + " s)";
    }
};

namespace {


// Leaked on purpose: threads may still make calls while statics are destroyed.
struct Registry {
    std::mutex mutex;
    std::vector<Slot*> slots;  // guarded by mutex
    std::condition_variable changed;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

void watch() {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    for (;;) {
        r.changed.wait_for(lock, std::chrono::milliseconds(200));
        const auto now = Clock::now();
        bool aborted = false;
        for (Slot* s : r.slots) aborted = s->check(now) || aborted;
        // The database does not answer: the calls that follow (the run's
        // end row, closing) get a short limit instead of another whole one.
        if (aborted) afterTimeout = true;
    }
}

void startWatchdog() {
    static std::once_flag once;
    std::call_once(once, [] { std::thread(watch).detach(); });
}

// This thread's slot, registered while the thread lives.
struct ThreadSlot {
    Slot slot;
    ThreadSlot() {
        std::lock_guard lock(registry().mutex);
        registry().slots.push_back(&slot);
    }
    ~ThreadSlot() {
        std::lock_guard lock(registry().mutex);
        auto& v = registry().slots;
        v.erase(std::remove(v.begin(), v.end(), &slot), v.end());
    }
};

// Ends a thread's slot when the thread ends.
void endThreadSlot(void* slot) { delete static_cast<ThreadSlot*>(slot); }

pthread_key_t slotKey() {
    static const pthread_key_t key = [] {
        pthread_key_t k;
        if (pthread_key_create(&k, &endThreadSlot) != 0) std::abort();
        return k;
    }();
    return key;
}

// The slot lives on the heap and a thread-specific key ends it, not a
// thread_local object's destructor: mingw-w64 frees its emulated
// thread_local storage before running those destructors, so the slot's
// mutex would be destroyed, and the registry would keep its address, in
// freed memory. A thread_local pointer (no destructor) finds it quickly.
Slot& threadSlot() {
    thread_local ThreadSlot* s = nullptr;
    if (!s) {
        auto nova = std::make_unique<ThreadSlot>();
        if (pthread_setspecific(slotKey(), nova.get()) != 0) throw std::bad_alloc();
        s = nova.release();
    }
    return s->slot;
}

}  // namespace

void setCallLimit(std::chrono::seconds limit) {
    limitSeconds = limit.count();
    capSeconds = 0;
    afterTimeout = false;
}

void databaseAnswersAgain() { afterTimeout = false; }

std::chrono::seconds callLimit() { return effectiveLimit(std::chrono::seconds(0)); }

void shortenCallLimit(std::chrono::seconds limit) {
    long long atual = capSeconds.load();
    while ((atual <= 0 || atual > limit.count()) && !capSeconds.compare_exchange_weak(atual, limit.count())) {
    }
}

LongerCallLimit::LongerCallLimit(std::chrono::seconds limit) {
    Slot& s = threadSlot();
    std::lock_guard lock(s.mutex);
    previous_ = s.own;
    s.own = limit;
}

LongerCallLimit::~LongerCallLimit() {
    Slot& s = threadSlot();
    std::lock_guard lock(s.mutex);
    s.own = previous_;
}

std::string blockedCalls() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto now = Clock::now();
    std::string text;
    for (Slot* s : r.slots) {
        std::string d = s->describe(now);
        if (!d.empty()) text += (text.empty() ? "" : "; ") + d;
    }
    return text;
}

CallTimeout::CallTimeout(const std::string& database, long seconds, const std::string& what, std::vector<long> codes)
    : DbError("O banco de dados " + database + " não respondeu em " + std::to_string(seconds) + " s (" + what +
                  "); a conexão foi encerrada.",
              std::move(codes)) {}

void abortAttachment(Firebird::IAttachment* attachment) {
    if (!attachment) return;
    Firebird::IStatus* status = master()->getStatus();
    Firebird::CheckStatusWrapper wrapper(status);
    attachment->cancelOperation(&wrapper, fb_cancel_abort);
    status->dispose();
}

bool attachmentLost(const std::vector<long>& codes) {
    for (long c : codes)
        if (c == isc_att_shutdown || c == isc_shutdown || c == isc_network_error || c == isc_net_read_err ||
            c == isc_net_write_err || c == isc_conn_lost || c == isc_lost_db_connection)
            return true;
    return false;
}

void AttachmentHealth::cutOff(long seconds, const char* what) {
    std::lock_guard lock(mutex_);
    if (!cut_) cut_ = Cut{seconds, what};
}

void AttachmentHealth::lost() {
    std::lock_guard lock(mutex_);
    lost_ = true;
}

std::optional<AttachmentHealth::Cut> AttachmentHealth::cut() const {
    std::lock_guard lock(mutex_);
    return cut_;
}

bool AttachmentHealth::closed() const {
    std::lock_guard lock(mutex_);
    return cut_ || lost_;
}

void AttachmentHealth::reset() {
    std::lock_guard lock(mutex_);
    cut_.reset();
    lost_ = false;
}

WatchedCall::WatchedCall(Firebird::IAttachment* attachment, AttachmentHealth* health, const std::string& database,
                         const char* what)
    : slot_(&threadSlot()) {
    startWatchdog();
    std::lock_guard lock(slot_->mutex);
    if (slot_->call) {  // a call inside a call: the outer one is watched already
        slot_ = nullptr;
        return;
    }
    slot_->call = this;
    slot_->attachment = attachment;
    slot_->health = health;
    slot_->database = &database;
    slot_->what = what;
    slot_->start = Clock::now();
}

WatchedCall::~WatchedCall() {
    if (!slot_) return;
    std::lock_guard lock(slot_->mutex);
    slot_->call = nullptr;
    slot_->attachment = nullptr;
    slot_->health = nullptr;
}

bool WatchedCall::timedOut() const {
    if (!slot_) return false;
    std::lock_guard lock(slot_->mutex);
    return timedOut_;
}

long WatchedCall::waitedSeconds() const {
    if (!slot_) return 0;
    std::lock_guard lock(slot_->mutex);
    return waited_;
}

}  // namespace db
