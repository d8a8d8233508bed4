#include "db/Connection.h"

#include "platform/ClienteFirebird.h"

#include <vector>

#include "db/Win1252.h"

namespace db {
namespace {

using Firebird::IXpbBuilder;

std::vector<unsigned char> buildDpb(const ConnectParams& p, int pageSize) {
    Status st;
    return st.call([&](auto* s) {
        FbRef<IXpbBuilder> b(util()->getXpbBuilder(s, IXpbBuilder::DPB, nullptr, 0));
        // Names are UTF-8 inside the program (see kNomeBancoEmUtf8).
        if (platform::kNomeBancoEmUtf8) b->insertTag(s, isc_dpb_utf8_filename);
        b->insertString(s, isc_dpb_user_name, p.user.c_str());
        b->insertString(s, isc_dpb_password, p.password.c_str());
        b->insertString(s, isc_dpb_lc_ctype, p.charset.c_str());
        b->insertInt(s, isc_dpb_sql_dialect, p.dialect);
        if (p.forcedWrites) b->insertInt(s, isc_dpb_force_write, *p.forcedWrites ? 1 : 0);
        // A server that accepts the connection and never answers would hold
        // the attach for the client's own default (minutes).
        if (callLimit().count() > 0) b->insertInt(s, isc_dpb_connect_timeout, static_cast<int>(callLimit().count()));
        if (pageSize > 0) {
            b->insertInt(s, isc_dpb_page_size, pageSize);
            b->insertString(s, isc_dpb_set_db_charset, p.charset.c_str());
        }
        const unsigned char* buf = b->getBuffer(s);
        return std::vector<unsigned char>(buf, buf + b->getBufferLength(s));
    });
}

// read-write (or read-only), read committed with record versions, no wait.
std::vector<unsigned char> transactionParameters(bool readOnly) {
    return {isc_tpb_version3, static_cast<unsigned char>(readOnly ? isc_tpb_read : isc_tpb_write),
            isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
}

}  // namespace

bool heldByAnotherProcess(const DbError& error) { return error.hasCode(isc_already_opened); }

Connection::~Connection() {
    try {
        close();
    } catch (const DbError&) {
        // A destructor cannot report; the attachment is released below.
    }
}

void Connection::open(const std::string& name, const ConnectParams& params) {
    close();
    name_ = name;
    params_ = params;
    dialect_ = params.dialect;
    readOnly_ = params.readOnly;
    auto dpb = buildDpb(params, 0);
    Status st;
    attachment_.reset(st.call([&](auto* s) {
        return provider()->attachDatabase(s, name.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
    }));
    health_.reset();
}

void Connection::reopen() {
    // The attachment was closed under us (CallWatch.h): ending it fails at
    // once, without a wait, or frees what an engine in this process still
    // holds for it. Whatever is left is released.
    auto tentar = [](auto&& passo) {
        try {
            Status st;
            passo(st);
            return true;
        } catch (const DbError&) {
            return false;
        }
    };
    if (transaction_ && tentar([&](Status& st) { st.call([&](auto* s) { transaction_->rollback(s); }); }))
        transaction_.forget();
    transaction_.reset();
    if (attachment_ && tentar([&](Status& st) { st.call([&](auto* s) { attachment_->detach(s); }); }))
        attachment_.forget();
    attachment_.reset();
    const std::string name = name_;
    const ConnectParams params = params_;
    open(name, params);
}

void Connection::openLike(const Connection& other) {
    other.requireOpen();
    ConnectParams params = other.params_;
    params.forcedWrites.reset();  // a database setting, changed by the first attachment if at all
    open(other.name_, params);
}

void Connection::create(const std::string& name, const ConnectParams& params, int pageSize) {
    close();
    name_ = name;
    params_ = params;
    dialect_ = params.dialect;
    readOnly_ = params.readOnly;
    auto dpb = buildDpb(params, pageSize);
    Status st;
    attachment_.reset(st.call([&](auto* s) {
        return provider()->createDatabase(s, name.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
    }));
    health_.reset();
}

void Connection::close() {
    if (!attachment_) return;
    if (transaction_) commit();
    Status st = status("detach");
    st.call([&](auto* s) { attachment_->detach(s); });
    attachment_.forget();  // detach released the interface
}

void Connection::requireOpen() const {
    if (!attachment_) throw DbError("Database connection is not open: " + name_);
}

Firebird::ITransaction* Connection::transaction() {
    requireOpen();
    if (!transaction_) {
        const auto tpb = transactionParameters(readOnly_);
        Status st = status("start transaction");
        transaction_.reset(st.call([&](auto* s) {
            return attachment_->startTransaction(s, static_cast<unsigned>(tpb.size()), tpb.data());
        }));
    }
    return transaction_.get();
}

void Connection::commit() {
    if (!transaction_) return;
    Status st = status("commit");
    st.call([&](auto* s) { transaction_->commit(s); });
    transaction_.forget();  // commit released the interface
}

void Connection::rollback() {
    if (!transaction_) return;
    Status st = status("rollback");
    st.call([&](auto* s) { transaction_->rollback(s); });
    transaction_.forget();
}

void Connection::commitRetaining() {
    if (!transaction_) return;
    Status st = status("commit retaining");
    st.call([&](auto* s) { transaction_->commitRetaining(s); });
}

void Connection::rollbackRetaining() {
    if (!transaction_) return;
    Status st = status("rollback retaining");
    st.call([&](auto* s) { transaction_->rollbackRetaining(s); });
}

void Connection::executeImmediate(std::string_view sql) {
    auto* tra = transaction();
    // SQL text travels in the connection's single-byte character set.
    std::string text = encodeWin1252(sql);
    Status st = status("execute");
    st.call([&](auto* s) {
        return attachment_->execute(s, tra, 0, text.c_str(), static_cast<unsigned>(dialect_), nullptr,
                                    nullptr, nullptr, nullptr);
    });
}

}  // namespace db
