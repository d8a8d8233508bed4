// A database call that runs past the limit is cut off with a message naming
// the database and what it waited for, the attachment is closed so that no
// later call on it can wait, and other attachments are untouched.
#include "db/CallWatch.h"

#include <chrono>
#include <thread>

#include "db/DbFixture.h"
#include "db/Statement.h"

namespace {

using namespace std::chrono_literals;

// A query that keeps the engine busy far longer than any limit here.
constexpr const char* kConsultaLonga =
    "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D";

// Puts the limit back for the next tests.
struct LimiteTemporario {
    explicit LimiteTemporario(std::chrono::seconds s) { db::setCallLimit(s); }
    ~LimiteTemporario() { db::setCallLimit(db::kDefaultCallLimit); }
};

class CallWatchTest : public DbFixture {};

TEST_P(CallWatchTest, ACallPastTheLimitIsCutOffAndItsAttachmentFailsAtOnceAfterwards) {
    auto outra = openAnother();
    LimiteTemporario limite(1s);
    const auto inicio = std::chrono::steady_clock::now();
    try {
        db::Statement q(*conn, kConsultaLonga);
        q.open();
        q.fetch();
        FAIL() << "the long query finished within the limit";
    } catch (const db::CallTimeout& e) {
        const std::string texto = e.what();
        EXPECT_NE(texto.find("O banco de dados " + name + " não respondeu em "), std::string::npos) << texto;
        EXPECT_NE(texto.find("a conexão foi encerrada"), std::string::npos) << texto;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 6s);

    // Nothing on the cut-off attachment waits any more.
    const auto depois = std::chrono::steady_clock::now();
    EXPECT_THROW(
        {
            conn->rollbackRetaining();
            db::Statement q(*conn, "SELECT 1 FROM RDB$DATABASE");
            q.open();
        },
        db::DbError);
    EXPECT_THROW(conn->close(), db::DbError);
    EXPECT_LT(std::chrono::steady_clock::now() - depois, 2s);

    // The other attachment works; once the limit ran out the database is
    // taken as silent, so a call of it is held to the short limit.
    db::Statement q(*outra, "SELECT 1 FROM RDB$DATABASE");
    q.open();
    EXPECT_TRUE(q.fetch());
    EXPECT_LE(db::callLimit(), db::kAfterTimeout);
}

// A call that completes just as the watchdog fires (here one that spends
// the limit without the database) returns normally, on an attachment the
// watchdog has closed. The owner learns of it all the same: every later
// call on it throws the timeout that closed it, never the client's plain
// error; reopen() attaches anew and the database is no longer taken as silent.
TEST_P(CallWatchTest, ACallThatCompletesAsTheWatchdogFiresLeavesItsTimeoutToTheNextCall) {
    LimiteTemporario limite(1s);
    {
        db::Status st = conn->status("fetch");
        EXPECT_EQ(st.call([](auto*) {
            std::this_thread::sleep_for(2500ms);
            return 7;
        }),
                  7);
    }
    EXPECT_TRUE(conn->lost());
    for (int vez = 0; vez < 2; ++vez) {
        try {
            db::Statement q(*conn, "SELECT 1 FROM RDB$DATABASE");
            q.open();
            ADD_FAILURE() << "a call on the closed attachment went through";
        } catch (const db::CallTimeout& e) {
            const std::string texto = e.what();
            EXPECT_NE(texto.find("O banco de dados " + name + " não respondeu em 1 s (fetch)"), std::string::npos)
                << texto;
        } catch (const db::DbError& e) {
            ADD_FAILURE() << "a plain error instead of the timeout: " << e.what();
        }
    }
    EXPECT_LE(db::callLimit(), db::kAfterTimeout);

    conn->reopen();
    db::databaseAnswersAgain();
    EXPECT_FALSE(conn->lost());
    db::Statement q(*conn, "SELECT 1 FROM RDB$DATABASE");
    q.open();
    EXPECT_TRUE(q.fetch());
    EXPECT_EQ(db::callLimit(), 1s);
}

TEST_P(CallWatchTest, CallsWithinTheLimitAreNotTouched) {
    LimiteTemporario limite(2s);
    for (int i = 0; i < 3; ++i) {
        db::Statement q(*conn, "SELECT COUNT(*) FROM RDB$RELATIONS");
        q.open();
        ASSERT_TRUE(q.fetch());
        std::this_thread::sleep_for(1500ms);  // idle time between calls does not count
    }
    EXPECT_EQ(db::blockedCalls(), "");
    EXPECT_EQ(db::callLimit(), 2s);
}

INSTANTIATE_FOR_BOTH_ENGINES(CallWatchTest);

}  // namespace
