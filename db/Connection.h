#pragma once
// One attachment to a Firebird database with the one transaction that every
// statement on it shares.
//
// The database name is passed to the client exactly as configured: a local
// path attaches through the embedded engine, "host:path" through a server.
// The transaction is read-write (or read-only when asked), read_committed +
// rec_version + nowait (a locked row fails at once), started on demand by the
// first statement and kept open: writers end with commitRetaining(), so open
// cursors keep their rows. close() commits an active transaction before
// detaching.
//
// Thread safety: none. A connection and its statements are used by one
// thread at a time. Statements must be destroyed before their connection.
#include <optional>
#include <string>
#include <string_view>

#include "db/FbApi.h"

namespace db {

struct ConnectParams {
    std::string user;
    std::string password;
    std::string charset = "ISO8859_1";
    int dialect = 3;
    // When set, changes the database's forced-writes setting on attach (the
    // owner may do so). Off trades durability against a machine crash for
    // speed: for scratch and test databases only.
    std::optional<bool> forcedWrites;
    // The connection's transaction only reads (isc_tpb_read): the engine
    // itself refuses every change made through it.
    bool readOnly = false;
};

// Whether an attachment failed because the database file is held by another
// process's engine: without a server, an engine in SuperServer mode (the
// embedded default) opens a database file for one process at a time, and
// any other process is refused until that one detaches.
bool heldByAnotherProcess(const DbError& error);

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Attaches to `name`; throws DbError with the client's message.
    void open(const std::string& name, const ConnectParams& params);
    // Creates a new database (dialect 3, default character set = the
    // connection's) and leaves this connection attached to it.
    void create(const std::string& name, const ConnectParams& params, int pageSize = 8192);
    // Attaches to the database `other` is attached to, with the parameters
    // it was opened with: a second attachment whose transaction is
    // independent of the first's (its changes are seen by the first once
    // committed, as the read-committed transactions here see every commit).
    void openLike(const Connection& other);
    // Commits an active transaction, then detaches. No-op when closed.
    void close();
    bool isOpen() const { return static_cast<bool>(attachment_); }
    // Whether the attachment was closed under this connection: a call cut
    // off by the limit (CallWatch.h) or a connection found lost. Every call
    // on it then fails; reopen() attaches anew.
    bool lost() const { return health_.closed(); }
    // Attaches again to the same database with the same parameters, after
    // ending the lost attachment and its transaction as far as the client
    // still can (at once: the connection is closed). Statements prepared on
    // the old attachment must be destroyed first. Throws DbError; the
    // connection then stays lost, with no attachment, and may be reopened
    // later.
    void reopen();
    const std::string& databaseName() const { return name_; }

    bool inTransaction() const { return static_cast<bool>(transaction_); }
    // The active transaction, started first when none is active.
    Firebird::ITransaction* transaction();
    void commit();
    void commitRetaining();
    void rollbackRetaining();
    void rollback();

    // Executes UTF-8 SQL text as it stands (no parameters, no :NAME
    // translation), in the connection's transaction. For DDL and scripts.
    void executeImmediate(std::string_view sql);

    Firebird::IAttachment* attachment() const { return attachment_.get(); }
    // A status whose calls on this attachment are watched (see CallWatch.h);
    // `what` names the operation in a timeout's message.
    Status status(const char* what) const { return Status(attachment_.get(), &health_, name_, what); }

private:
    void requireOpen() const;

    std::string name_;
    ConnectParams params_;  // as opened, for openLike
    FbRef<Firebird::IAttachment> attachment_;
    FbRef<Firebird::ITransaction> transaction_;
    mutable AttachmentHealth health_;  // of the current attachment
    int dialect_ = 3;
    bool readOnly_ = false;
};

}  // namespace db
