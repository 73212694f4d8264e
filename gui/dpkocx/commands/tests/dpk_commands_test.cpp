// The console command table's registration and the command `sleep`: its
// argument rules and its early end when the object model stops.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "dpk_commands.h"
#include "dpk_interp.h"
#include "dpk_queue.h"
#include "om_test_env.h"

namespace {

// Compares an interpreter's command names before and after registration, then tests `sleep` in two
// ways. The argument rules run on a bare interpreter with a replaced clock, so the test does not
// wait in real time. The stop test runs a script through the script queue and measures with the
// steady clock. Its script first reports, through a flag shared under a mutex, that it has begun;
// only then does the test stop the queue.
std::set<std::string> Commands(Tcl_Interp* interp)
{
    EXPECT_EQ(Tcl_Eval(interp, "info commands"), TCL_OK);
    std::istringstream words(Tcl_GetStringResult(interp));
    std::set<std::string> out;
    for (std::string w; words >> w;)
        out.insert(w);
    return out;
}

TEST(ConsoleTable, RegistersExactlyTheTablesNames)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    // Taken before registration, so Tcl's built-in commands drop out of the difference. A table
    // name that a new interpreter already has would be missing from `added` and fail the
    // comparison.
    std::set<std::string> before = Commands(interp);
    registerConsoleCommands(interp);
    std::set<std::string> added;
    for (const std::string& name : Commands(interp))
        if (!before.count(name))
            added.insert(name);
    std::set<std::string> table;
    for (const ConsoleCommand& c : consoleCommandTable)
        table.insert(c.name);
    // The set merges equal names, so a duplicate entry lowers this count.
    EXPECT_EQ(table.size(), 31u);
    EXPECT_EQ(added, table);
    Tcl_DeleteInterp(interp);
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A clock of the test's own for `sleep`: its time moves only by the waits.
struct FakeClock {
    static inline Clock::time_point now{};
    static inline std::chrono::microseconds waited{};
    // The constructor keeps the clock that setSleepClock returns, and the destructor puts it back
    // even when an ASSERT leaves the test early.
    FakeClock()
        : previous(setSleepClock({[] { return now; },
                                  [](std::chrono::microseconds most) {
                                      waited += most;
                                      now += most;
                                  }}))
    { }
    ~FakeClock() { setSleepClock(previous); }
    // The seconds the last evaluation waited.
    static double Waited()
    {
        const double seconds = std::chrono::duration<double>(waited).count();
        // Reading clears the total, so each check sees just the waits since the last one: 2.0
        // after `sleep 2x`, then 0.0 after the rejected `sleep`.
        waited = {};
        return seconds;
    }
    SleepClock previous;
};

TEST(Sleep, SleepsTheSecondsAtoiReadsAndNeverANegativeCount)
{
    const FakeClock clock;
    Tcl_Interp* interp = Tcl_CreateInterp();
    registerSleepCommand(interp);
    ASSERT_EQ(Tcl_Eval(interp, "sleep 1"), TCL_OK);
    EXPECT_EQ(FakeClock::Waited(), 1.0);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "");
    // 0, a negative number, a word that is no number and "2x" read as 2 by
    // atoi's rule; only the last one waits.
    for (const char* word : {"0", "-5", "-2147483648", "x"}) {
        EXPECT_EQ(Tcl_Eval(interp, (std::string("sleep ") + word).c_str()), TCL_OK) << word;
        EXPECT_EQ(FakeClock::Waited(), 0.0) << word;
        EXPECT_STREQ(Tcl_GetStringResult(interp), "") << word;
    }
    EXPECT_EQ(Tcl_Eval(interp, "sleep 2x"), TCL_OK);
    EXPECT_EQ(FakeClock::Waited(), 2.0);
    EXPECT_EQ(Tcl_Eval(interp, "sleep"), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "wrong # args: should be \"sleep seconds\"");
    EXPECT_EQ(FakeClock::Waited(), 0.0);
    Tcl_DeleteInterp(interp);
}

// Signals the test when the queued script has begun.
std::mutex startLock;
std::condition_variable startSignal;
bool started = false;

class SleepStop : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        initializeTcl();
        // The flag outlives the fixture; a leftover true would end the test's wait before the
        // script runs.
        started = false;
        setInterpreterExtension([](Tcl_Interp* interp) {
            Tcl_CreateCommand(
                interp, "started",
                [](ClientData, Tcl_Interp*, int, const char*[]) {
                    std::lock_guard<std::mutex> guard(startLock);
                    started = true;
                    startSignal.notify_all();
                    return TCL_OK;
                },
                nullptr, nullptr);
        });
    }
    void TearDown() override
    {
        ScriptQueue::instance().stop();
        setInterpreterExtension({});
        OmTest::TearDown();
    }
};

TEST_F(SleepStop, StoppingTheQueueEndsALongSleepAtOnce)
{
    ScriptQueue::instance().enqueue("started; sleep 100000");
    {
        std::unique_lock<std::mutex> guard(startLock);
        // The predicate covers a script that signalled before this wait began, as well as spurious
        // wake-ups.
        startSignal.wait(guard, [] { return started; });
    }
    auto start = Clock::now();
    ScriptQueue::instance().stop();
    // The script signals before it reaches `sleep`, so the stop may arrive just before or during
    // the sleep. The bound is loose for slow machines, yet far below 100000 seconds.
    EXPECT_LT(Seconds(start), 30.0);
    EXPECT_FALSE(ScriptQueue::instance().running());
}

}  // namespace
