// The controls' interpreters (console set-up, start file, threads) and the
// script queue (order, wake-ups, failures, re-entry, stop and restart).
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dpk_commands.h"
#include "dpk_interp.h"
#include "dpk_queue.h"
#include "dpk_reports.h"
#include "om_start.h"
#include "om_test_env.h"

namespace {

// What the queued scripts record, with a wait for a number of records.
struct Recorder {
    // Guards `lines` and `gateOpen`, which script threads and the test thread share.
    std::mutex lock;
    // Signals both a new line and the opened gate, so each change uses notify_all: waking a single
    // waiter could pick one whose condition is still false.
    std::condition_variable changed;
    std::vector<std::string> lines;
    // Nothing closes the gate again, so once open, later `gate` commands of the same test pass at
    // once.
    bool gateOpen = false;

    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(line);
        changed.notify_all();
    }
    // Blocks until at least `count` lines exist, with no time limit, and returns a copy of all
    // lines so far, which may be more than `count`.
    std::vector<std::string> waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return lines.size() >= count; });
        return lines;
    }
    void waitForGate()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return gateOpen; });
    }
    void openGate()
    {
        std::lock_guard<std::mutex> guard(lock);
        gateOpen = true;
        changed.notify_all();
    }
};

// The command procedures below are lambdas without captures, as Tcl takes plain function pointers,
// so they reach the running test's records through this pointer. It must be set while a script can
// still call `record` or `gate`.
Recorder* recorder = nullptr;

// `record word`: appends the word; `gate`: waits until the test opens it.
void addTestCommands(Tcl_Interp* interp)
{
    Tcl_CreateCommand(
        interp, "record",
        [](ClientData, Tcl_Interp*, int argc, const char* argv[]) {
            recorder->add(argc > 1 ? argv[1] : "");
            return TCL_OK;
        },
        nullptr, nullptr);
    Tcl_CreateCommand(
        interp, "gate",
        [](ClientData, Tcl_Interp*, int, const char*[]) {
            recorder->waitForGate();
            return TCL_OK;
        },
        nullptr, nullptr);
}

// Gives each test fresh records and puts the two test commands into every interpreter made during
// it, the queue worker's included, through the interpreter extension.
class InterpTest : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        initializeTcl();
        // Set before the extension is installed, so no interpreter can offer `record` while the
        // pointer is null.
        recorder = &records;
        setInterpreterExtension(addTestCommands);
    }
    void TearDown() override
    {
        // Joins the worker before the pointer is cleared and the records die with the fixture.
        // Cancelling does not wake a script blocked in `gate`, so a test that uses the gate has to
        // open it before it ends, or this join waits forever.
        ScriptQueue::instance().stop();
        setInterpreterExtension({});
        recorder = nullptr;
        OmTest::TearDown();
    }
    // A console directory `name` below the test directory holding `startFile`
    // as console.tcl (none when empty), named in the settings.
    std::string ConsoleDirectory(const std::string& name, const std::string& startFile)
    {
        std::string console = dir + "/" + name;
        std::filesystem::create_directories(console);
        if (!startFile.empty())
            std::ofstream(console + "/console.tcl") << startFile;
        // Interpreter set-up asks for the console directory once, in the constructor, so a test
        // calls this before it makes an interpreter or queues its first script.
        Settings("", "Console Directory = " + console);
        return console;
    }
    static void Queue(const std::string& script) { ScriptQueue::instance().enqueue(script); }

    Recorder records;
};

// `info commands` succeeds with an empty result for an unknown name, so the comparison decides,
// not the completion code. The name is taken as a glob pattern and must hold no pattern
// characters.
bool IsCommand(TclInterpreter& t, const std::string& name)
{
    return t.eval("info commands " + name) == TCL_OK && Tcl_GetStringResult(t.interp()) == name;
}

TEST_F(InterpTest, SourcesTheStartFileFromADirectoryWithBlanksAndBraces)
{
    // Put unquoted into the `source` command, the blanks would split this path into several words
    // and the start file would not be read.
    std::string console = ConsoleDirectory("con sole {x}", "set started yes\nproc helper {} { return 1 }\n");
    TclInterpreter t;
    ASSERT_EQ(t.eval("set started"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(t.interp()), "yes");
    EXPECT_EQ(t.eval("helper"), TCL_OK);
    ASSERT_EQ(t.eval("set tcl_library"), TCL_OK);
    EXPECT_EQ(Tcl_GetStringResult(t.interp()), console);
}

TEST_F(InterpTest, RegistersEveryCommandWithoutAStartFileEachWithItsOwnProcedure)
{
    ConsoleDirectory("empty", "");
    TclInterpreter t;
    std::vector<std::string> names;
    for (const AgentReportCommand& c : kAgentReportCommands)
        names.push_back(c.name);
    const std::vector<std::string> table{"er_error",
                                         "xa_OMStartTransaction",
                                         "xa_OMCommitTransaction",
                                         "xa_OMAbortTransaction",
                                         "dg_trace",
                                         "rf_processSnapshot",
                                         "rf_deleteProcessedSnapshot",
                                         "rf_host",
                                         "tm_getCurrentTime",
                                         "jb_runAt",
                                         "jb_logMessage",
                                         "jb_runDone",
                                         "jb_setAgentJobStatus",
                                         "jb_logAgentJob",
                                         "jb_setAgentJobGone",
                                         "jb_setAgentJobReset",
                                         "jb_getUnfinishedAgentJobListForHost",
                                         "sc_databaseAuthentication",
                                         "ho_databasesForHost",
                                         "sc_hostAuthentication",
                                         "sc_defaultHostAuthentication",
                                         "ho_isHostKnown",
                                         "sc_defaultDatabaseAuthentication",
                                         "cl_addClient",
                                         "cl_removeClient",
                                         "sg_corvanIniValue",
                                         "wg_setConnectString",
                                         "gn_queue",
                                         "mc_isDPKSimplified",
                                         "rp_connectString",
                                         "sleep"};
    // The console table in its order.
    ASSERT_EQ(consoleCommandTable.size(), table.size());
    // The size check above must be fatal, since this loop indexes both tables with the same
    // counter.
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(consoleCommandTable[i].name, table[i]);
    names.insert(names.end(), table.begin(), table.end());
    // Forty-six commands, no two bound to the same procedure and client data.
    std::set<std::pair<void*, void*>> procedures;
    for (const std::string& name : names) {
        Tcl_CmdInfo info;
        ASSERT_TRUE(IsCommand(t, name)) << name;
        ASSERT_TRUE(Tcl_GetCommandInfo(t.interp(), name.c_str(), &info));
        // For a command registered with string arguments, Tcl fills objProc with its own adapter
        // and objClientData with per-command data; comparing those would make every such command
        // look distinct. The flag selects the pair that was really registered.
        void* proc =
            info.isNativeObjectProc ? reinterpret_cast<void*>(info.objProc) : reinterpret_cast<void*>(info.proc);
        procedures.insert({proc, info.isNativeObjectProc ? info.objClientData : info.clientData});
    }
    // The list above has 31 names, which leaves 15 for the agent-report commands. A shared
    // procedure and client data would collapse in the set and lower the count; a command added to
    // either table changes this number.
    EXPECT_EQ(procedures.size(), 46u);
    // The worker's and every plain interpreter's set has no database command.
    EXPECT_FALSE(IsCommand(t, "cvnlogon"));
}

TEST_F(InterpTest, ARegisteredCommandReplacesAStartFileProcedure)
{
    ConsoleDirectory("console", "proc addHost {args} { return proc }\nproc later {} { return [info procs addHost] }\n");
    TclInterpreter t;
    // `info procs` lists only script procedures, so an empty result shows that the start file's
    // addHost is gone.
    ASSERT_EQ(t.eval("info procs addHost"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(t.interp()), "");
    // The command, not the procedure: a usage error without a host name.
    EXPECT_EQ(t.eval("addHost"), TCL_ERROR);
    EXPECT_NE(std::string(Tcl_GetStringResult(t.interp())).find("wrong # args"), std::string::npos);
}

TEST_F(InterpTest, InterpretersOnTwoThreadsKeepTheirOwnVariables)
{
    ConsoleDirectory("console", "set counter 0\n");
    std::string first, second;
    std::thread a([&] {
        {
            TclInterpreter t;
            // The start file sets counter to 0, so two increments give 2. Were the variable
            // shared, the second thread would read 3 instead of 1.
            t.eval("incr counter; incr counter");
            first = Tcl_GetStringResult(t.interp());
        }
        // The inner scope deletes the interpreter first, because this call tears down the thread's
        // Tcl data.
        Tcl_FinalizeThread();
    });
    a.join();
    std::thread b([&] {
        {
            TclInterpreter t;
            t.eval("incr counter");
            second = Tcl_GetStringResult(t.interp());
        }
        Tcl_FinalizeThread();
    });
    b.join();
    EXPECT_EQ(first, "2");
    EXPECT_EQ(second, "1");
}

TEST_F(InterpTest, GnQueueReturnsBeforeTheScriptRuns)
{
    ConsoleDirectory("console", "");
    TclInterpreter t;
    // The closed gate keeps `ran` from being recorded before the check below; if gn_queue ran the
    // script itself, this call would never return.
    ASSERT_EQ(t.eval("gn_queue {gate; record ran}"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(t.interp()), "");
    {
        std::lock_guard<std::mutex> guard(records.lock);
        EXPECT_TRUE(records.lines.empty());
    }
    records.openGate();
    EXPECT_EQ(records.waitFor(1), std::vector<std::string>{"ran"});
    EXPECT_EQ(t.eval("gn_queue"), TCL_ERROR);
    EXPECT_EQ(t.eval("gn_queue a b"), TCL_ERROR);
}

TEST_F(InterpTest, ScriptsFromSeveralThreadsRunOnceEachInTheirOrder)
{
    ConsoleDirectory("console", "");
    const int producers = 4, each = 100;
    std::vector<std::thread> threads;
    // `p` is captured by value because the loop changes it while the threads run.
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([p] {
            for (int i = 0; i < each; ++i)
                Queue("record " + std::to_string(p) + ":" + std::to_string(i));
        });
    for (std::thread& th : threads)
        th.join();
    std::vector<std::string> lines = records.waitFor(producers * each);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(producers * each));
    // Holds the next index expected from each producer, starting at 0. The line "2:17" gives p = 2
    // and i = 17 and needs next[2] to be 17; how the producers interleave is left open.
    std::map<int, int> next;
    for (const std::string& line : lines) {
        int p = std::stoi(line.substr(0, line.find(':')));
        int i = std::stoi(line.substr(line.find(':') + 1));
        EXPECT_EQ(i, next[p]) << line;
        next[p] = i + 1;
    }
}

TEST_F(InterpTest, AFailingScriptDoesNotStopTheNextAndAQueuedScriptRunsAfterItsQueuer)
{
    ConsoleDirectory("console", "");
    // The worker waits at the gate until all three are queued, so D, queued
    // by the second script, comes after C.
    Queue("gate");
    // `error` ends this script before `record never`; the worker ignores the completion code and
    // takes the next script.
    Queue("record A; error boom; record never");
    // Queues from the worker's own thread, which works because the queue's lock is not held during
    // an evaluation.
    Queue("gn_queue {record D}; record B");
    Queue("record C");
    records.openGate();
    EXPECT_EQ(records.waitFor(4), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(InterpTest, StopCancelsTheRunningScriptAndAQueuedScriptStartsANewWorker)
{
    ConsoleDirectory("console", "");
    Queue("record looping; while 1 {}");
    Queue("record dropped");
    // Makes sure the loop has been entered; an earlier stop could drop the first script before it
    // records anything.
    records.waitFor(1);
    ScriptQueue::instance().stop();
    EXPECT_FALSE(ScriptQueue::instance().running());
    // The stop moved the old thread out and cleared the stopping flag, so this call finds no
    // joinable worker and starts one.
    Queue("record again");
    EXPECT_EQ(records.waitFor(2), (std::vector<std::string>{"looping", "again"}));
}

TEST_F(InterpTest, StopLeavesTheLockForAScriptWaitingForItAndRollsItsTransactionBack)
{
    ConsoleDirectory("console", "");
    // Held by this thread so that the script's xa_OMStartTransaction has to wait; the stop can
    // join the worker only by leaving this level.
    omLock();
    Queue("record waiting; xa_OMStartTransaction; while 1 {}");
    records.waitFor(1);
    ScriptQueue::instance().stop();  // the script takes the lock, is cancelled, its level is undone
    // The one level left for the join has been entered again.
    EXPECT_EQ(omLockSection().depth(), 1);
    omAbort();
    // The lock is free for another thread.
    std::thread other([] {
        omLock();
        omAbort();
    });
    other.join();
}

}  // namespace
