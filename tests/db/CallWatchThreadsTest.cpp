// Threads that made database calls come and go during a run (the finishing
// thread, the run's own worker); the watchdog keeps one entry per live
// thread. An ended thread's entry must be gone and its memory released
// only once, whatever the C++ runtime does with thread_local storage at
// thread exit (mingw-w64 frees it before thread_local destructors run).
#include "db/CallWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(CallWatchThreads, ThreadsThatEndLeaveNothingBehindInTheWatchdog) {
    for (int i = 0; i < 100; ++i) {
        std::thread([] { db::LongerCallLimit proprio(std::chrono::seconds(5)); }).join();
        // Allocations that reuse whatever an ended thread gave back, so that
        // an entry left in freed memory is overwritten before the look below.
        std::vector<std::string> reuso(20, std::string(64, static_cast<char>(0xFF)));
    }
    // A look at the calls under way goes through every registered entry.
    EXPECT_EQ(db::blockedCalls(), "");
    // This thread's own entry works as before.
    db::LongerCallLimit proprio(std::chrono::seconds(7));
    EXPECT_EQ(db::blockedCalls(), "");
}

}  // namespace
