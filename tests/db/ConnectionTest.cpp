#include "db/Connection.h"

#include "db/DbError.h"
#include "db/Statement.h"
#include "db/DbFixture.h"

namespace {

using testsupport::FbMode;

class ConnectionTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        if (IsSkipped()) return;
        ddl("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))");
        conn->executeImmediate("INSERT INTO T VALUES (1, 'um')");
        conn->executeImmediate("INSERT INTO T VALUES (2, 'dois')");
        conn->executeImmediate("INSERT INTO T VALUES (3, 'tres')");
        conn->commit();
    }

    int count(db::Connection& c) {
        db::Statement s(c, "SELECT COUNT(*) FROM T");
        s.open();
        s.fetch();
        return static_cast<int>(s.field(0u).asInt64());
    }
};

TEST_P(ConnectionTest, OpeningAMissingDatabaseCarriesTheClientsCompleteMessageAndCodes) {
    std::string missing = testsupport::databaseName(GetParam(), dir.path() / "none.fdb");
    db::Connection c;
    try {
        c.open(missing, testsupport::hostCredentials());
        FAIL() << "opened a missing database";
    } catch (const db::DbError& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("\"open\" operation for file \"" + (dir.path() / "none.fdb").string()),
                  std::string::npos) << text;
        // The later lines of the status vector are kept, not only the first.
        EXPECT_NE(text.find("\n-"), std::string::npos) << text;
        EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
        EXPECT_TRUE(e.hasCode(isc_io_error)) << text;
        EXPECT_FALSE(db::heldByAnotherProcess(e)) << text;
    }
    EXPECT_FALSE(c.isOpen());
}

TEST_P(ConnectionTest, AReadOnlyConnectionReadsAndTheEngineRefusesItsWrites) {
    db::ConnectParams p = testsupport::hostCredentials();
    p.readOnly = true;
    db::Connection leitor;
    leitor.open(name, p);
    EXPECT_EQ(count(leitor), 3);
    for (const char* sql : {"INSERT INTO T VALUES (4, 'quatro')", "UPDATE T SET V = 'x'", "DELETE FROM T"}) {
        try {
            leitor.executeImmediate(sql);
            ADD_FAILURE() << "a read-only transaction wrote: " << sql;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.hasCode(isc_read_only_trans)) << sql << ": " << e.what();
        }
    }
    leitor.close();
    auto other = openAnother();
    EXPECT_EQ(count(*other), 3);
}

TEST_P(ConnectionTest, ClosingCommitsTheActiveTransaction) {
    conn->executeImmediate("INSERT INTO T VALUES (4, 'quatro')");
    ASSERT_TRUE(conn->inTransaction());
    conn->close();
    EXPECT_FALSE(conn->isOpen());
    auto other = openAnother();
    EXPECT_EQ(count(*other), 4);
}

TEST_P(ConnectionTest, RollbackRetainingDiscardsAndKeepsTheTransaction) {
    conn->executeImmediate("DELETE FROM T");
    conn->rollbackRetaining();
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(count(*conn), 3);
}

TEST_P(ConnectionTest, CommittedChangesOfOthersAreSeenAtOnce) {
    EXPECT_EQ(count(*conn), 3);  // transaction now active
    auto other = openAnother();
    other->executeImmediate("INSERT INTO T VALUES (9, 'nove')");
    other->commitRetaining();
    EXPECT_EQ(count(*conn), 4);  // read committed: no restart needed
}

TEST_P(ConnectionTest, CursorStaysOpenAcrossCommitRetaining) {
    db::Statement sel(*conn, "SELECT ID FROM T ORDER BY ID");
    db::Statement upd(*conn, "UPDATE T SET V = 'feito' WHERE ID = :ID");
    sel.open();
    std::vector<std::int64_t> seen;
    while (sel.fetch()) {
        std::int64_t id = sel.field(0u).asInt64();
        seen.push_back(id);
        upd.set("ID", id);
        upd.execute();
        conn->commitRetaining();
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
    auto other = openAnother();
    db::Statement check(*other, "SELECT COUNT(*) FROM T WHERE V = 'feito'");
    check.open();
    check.fetch();
    EXPECT_EQ(check.field(0u).asInt64(), 3);
}

TEST_P(ConnectionTest, UpdatingARowLockedByAnotherTransactionFailsWithoutWaiting) {
    auto holder = openAnother();
    holder->executeImmediate("UPDATE T SET V = 'preso' WHERE ID = 2");  // not committed
    db::Statement upd(*conn, "UPDATE T SET V = :V WHERE ID = :ID");
    upd.set("V", std::string("outro"));
    upd.set("ID", std::int64_t{2});
    try {
        upd.execute();
        FAIL() << "the locked row was updated";
    } catch (const db::DbError& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("update conflicts with concurrent update"), std::string::npos) << text;
    }
    // Other rows are not affected, and the transaction is still usable.
    upd.set("ID", std::int64_t{3});
    EXPECT_NO_THROW(upd.execute());
    conn->commitRetaining();
    holder->rollback();
}

TEST_P(ConnectionTest, WrongPasswordIsRefusedByTheServer) {
    if (GetParam() == FbMode::Embedded) GTEST_SKIP() << "the embedded engine does not check passwords";
    db::ConnectParams p = testsupport::hostCredentials();
    p.password = "errada";
    db::Connection c;
    try {
        c.open(name, p);
        FAIL() << "opened with a wrong password";
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("user name and password are not defined"), std::string::npos)
            << e.what();
    }
}

INSTANTIATE_FOR_BOTH_ENGINES(ConnectionTest);

}  // namespace
