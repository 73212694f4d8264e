// Start and stop of the object model with a scripted management console,
// the lock and transactions, the transaction commands, the console services
// and event notification with the usage thread.
#include "om_test_env.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "om_console.h"
#include "om_events.h"
#include "om_start.h"
#include "om_tcl_commands.h"
#include "zeconsole_console.h"

namespace {

using zeconsole::ConsoleObjectKind;

// A scripted console stands in for the management console: each test sets what it answers or
// refuses, starts the object model against it, and then looks at the recorded calls, the start
// count and the committed rows. Begin and End wrap a start or stop in a transaction scope, so the
// lock is free again once they return. Starts are counted, and only the last stop drops the
// repository.
class Start : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        omSetSynchronizeHosts({});  // the start alone: the scripted console lists no hosts
        RegisterTestClasses();
        Connect();  // the fixture's own connection: sees only what was committed
        // The middle part contains a slash and an at sign, the characters that also separate the
        // parts of the connect string, so the tests show that it is passed on unchanged.
        console.RepositoryCtrl().SetLogonInfo("kitvane", "s/e@cret", "kt");
    }
    void TearDown() override
    {
        // Some tests finish with a start still open, and a failed assertion can leave more. Each
        // is ended here while the console member still exists, so that the process-wide count is
        // back at zero for the next test.
        while (omInitializationCount() > 0) {
            omLock();
            omTerminate();
            omCommit();
        }
        OmTest::TearDown();
    }
    // A scoped start as the task controls make it.
    void Begin(long consoleMode = 0, const std::string& user = "")
    {
        // The scope must enclose the call: it commits on a normal return, and if omInitialize
        // throws, unwinding rolls back and releases the lock.
        OMTransactionScope scope;
        omInitialize({}, nullptr, user, consoleMode);
    }
    void End()
    {
        OMTransactionScope scope;
        omTerminate();
    }
    std::vector<std::string> Methods()
    {
        std::vector<std::string> out;
        // Error lookups are left out, so the list has the same shape whether or not a call was
        // refused. Only the first argument is kept, which makes registrations of different paths
        // by one handler look alike.
        for (const auto& c : console.Calls().Calls())
            if (c.method != "GetErrorInfo")
                out.push_back(c.method + (c.arguments.empty() ? "" : " " + c.arguments[0]));
        return out;
    }
    zeconsole::ManagementConsole console;
};

TEST_F(Start, TwoStartsLogOnOnceAndTheLastStopLogsOff)
{
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    // The first start logs on and fixes the console user; the second only raises the count, so
    // "bob" is not taken over.
    Begin(0, "alice");
    Begin(0, "bob");
    EXPECT_EQ(omInitializationCount(), 2);
    EXPECT_EQ(console.Calls().Calls("GetRepLogonInfo").size(), 1u);
    EXPECT_EQ(Repository::connectString(), "kitvane/s/e@cret@kt");
    EXPECT_EQ(consoleUser(), "alice");
    EXPECT_EQ(omConsoleMode(), 0);
    ASSERT_NE(::repository(), nullptr);
    End();
    EXPECT_NE(::repository(), nullptr);
    End();
    EXPECT_EQ(::repository(), nullptr);
    End();  // one stop too many changes nothing
    EXPECT_EQ(omInitializationCount(), 0);

    console.RepositoryCtrl().SetLogonInfo("kitvane", "s/e@cret", "");
    // Appending keeps the services already listed and adds a default for the connect string below,
    // which names no service.
    std::ofstream(services, std::ios::app) << "default = " << dir << "/kt.db\n";
    Begin();
    EXPECT_EQ(Repository::connectString(), "kitvane/s/e@cret");  // no service part
}

TEST_F(Start, FailedFirstStartResetsTheCountAndTheNextStartRetries)
{
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    console.RepositoryCtrl().RefuseLogonInfo("The repository is locked");
    OMMessage m = ExpectMessage(226, [&] { Begin(); });
    EXPECT_NE(m.text().find("The repository is locked"), std::string::npos);
    EXPECT_EQ(omInitializationCount(), 0);
    EXPECT_EQ(::repository(), nullptr);
    {
        // Work without a repository is refused with a message.
        Repository::setCurrent(nullptr);
        // With the current repository set to null just before, the cursor has nothing to run on,
        // and constructing it raises message 91.
        ExpectMessage(91, [] { CorvanCursor cursor; });
    }
    console.RepositoryCtrl().SetLogonInfo("kitvane", "s/e@cret", "kt");
    Begin();
    EXPECT_EQ(omInitializationCount(), 1);
    EXPECT_NE(::repository(), nullptr);
}

TEST_F(Start, MissingConsoleAsksRetryThenCancelGives226)
{
    int boxes = 0;
    omSetPromptHook([&](const OMPrompt& p) {
        ++boxes;
        EXPECT_EQ(p.buttons, OMPromptButtons::RetryCancel);
        if (boxes == 1) {
            // Only the repository control is started, so Begin succeeds on the retry while the
            // object list call further down still finds its console object missing and asks a
            // second time.
            console.Start(ConsoleObjectKind::RepositoryCtrl);  // the user starts the console
            return OMPromptAnswer::Retry;
        }
        return OMPromptAnswer::Cancel;
    });
    Begin();
    EXPECT_EQ(boxes, 1);
    EXPECT_NE(::repository(), nullptr);
    OMMessage m = ExpectMessage(226, [] {
        zeole::Variant list;
        GetObjectList(16385, "", 1, 0, &list);
    });
    // The counter runs on from the first box, so 2 means one more question, answered with Cancel.
    EXPECT_EQ(boxes, 2);
    EXPECT_NE(m.text().find(nlsString(246)), std::string::npos);
}

TEST_F(Start, ObjectListAndRefusalsCarryTheConsoleText)
{
    console.DiscoveryCache().SetObjectList(16385, {"h1", "h2", "h3"});
    console.EventCtrl().RefuseEventInterest("/corvan/zask/usageinfo", "Unknown event path");
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    // The variant starts out holding a number to show that the call replaces earlier content with
    // the array.
    zeole::Variant list{std::int32_t{5}};
    GetObjectList(16385, "", 1, 0, &list);
    ASSERT_TRUE(list.IsArray());
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < 3; ++i) {
        zeole::Variant e;
        std::int32_t index[] = {i};
        ASSERT_EQ(list.Array().GetElement(index, e), zeole::Status::Ok);
        names.push_back(e.Deref().BStr().Text());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"h1", "h2", "h3"}));
    EXPECT_EQ(console.Calls().Calls("GetObjectList").back().arguments,
              (std::vector<std::string>{"16385", "", "1", "0"}));
    OMMessage m = ExpectMessage(226, [] { RegisterEventInterest("/corvan/zask/usageinfo"); });
    EXPECT_NE(m.text().find("Unknown event path"), std::string::npos);
}

TEST_F(Start, ConsoleModeRegistersTwoPathsAndFlushesAndRefusalsAreIgnored)
{
    console.EventCtrl().RefuseEventInterest("/corvan/host/fault/updown", "Unknown event path");
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    Begin(1);
    // The order matters: logon first, then both registrations, then the flush. The refused path is
    // recorded like the accepted one and does not end the start.
    EXPECT_EQ(Methods(),
              (std::vector<std::string>{"GetRepLogonInfo", "RegisterEventInterest PXN.EVENTNOTIFICATIONHANDLER",
                                        "RegisterEventInterest PXN.EVENTNOTIFICATIONHANDLER",
                                        "FlushNotificationQueue PXN.EVENTNOTIFICATIONHANDLER"}));
    EXPECT_FALSE(usageThreadRunning());
    End();

    // A refused flush ends the start.
    console.Calls().Clear();
    console.EventCtrl().RefuseFlush("The queue is gone");
    ExpectMessage(226, [&] { Begin(1); });
    EXPECT_EQ(omInitializationCount(), 0);
    EXPECT_EQ(::repository(), nullptr);
}

TEST_F(Start, UsageThreadRunsItsOwnInterpreterAndIsJoinedAtTheStop)
{
    std::string marker = dir + "/usage";
    // The procedure first runs a transaction, which needs the lock, then writes the marker file,
    // and then loops for good. The marker thus proves that the thread got the lock, and the loop
    // that the stop can interrupt a running script.
    std::ofstream(dir + "/console.tcl") << "proc zask_processTcl {} {\n"
                                           "  xa_OMStartTransaction\n  xa_OMCommitTransaction\n"
                                           "  set f [open {"
                                        << marker
                                        << "} w]; puts $f ran; close $f\n"
                                           "  while 1 { incr ::i }\n}\n";
    Settings("zask on = 1", "Console Directory = " + dir);
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    Begin(1);
    EXPECT_EQ(Methods().back(), "RegisterEventInterest PXN.ZASKEVENTHANDLER");
    EXPECT_EQ(Methods()[3], "FlushNotificationQueue PXN.EVENTNOTIFICATIONHANDLER");
    EXPECT_EQ(eventHandlerProgId(), "PXN.ZASKEVENTHANDLER");
    // Polls for at most 500 times 10 ms, about five seconds, and goes on as soon as the marker
    // appears.
    for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker));  // it took the lock once the start's scope ended
    EXPECT_TRUE(usageThreadRunning());
    End();  // cancels the endless procedure and waits for the thread
    EXPECT_FALSE(usageThreadRunning());
}

// ------------------------------------------------------------------ lock

TEST_F(Start, TwoThreadsSerialiseOnTheLock)
{
    // A plain long, so nothing but the lock protects it from the two threads.
    long shared = 0;
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            omLock();
            omLock();  // recursive on one thread
            // Yielding between the read and the write invites the other thread in; without the
            // lock, updates would be lost and the sum would fall short of 2 times 2000. Both
            // commits are needed, since each omLock adds one level.
            long seen = shared;
            std::this_thread::yield();
            shared = seen + 1;
            omCommit();
            omCommit();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(shared, 4000);
    EXPECT_EQ(omLockSection().depth(), 0);
    ExpectMessage(254, [] { omCommit(); });  // more ends than starts
}

TEST_F(Start, NestedScopesCommitAtTheOutermostAndExceptionsRollBack)
{
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    Begin(1);
    ObjectID outerID;
    {
        OMTransactionScope outer;
        NamedObject o = NewHost("outer");
        o.insertRow();
        outerID = o.objectID();
        {
            OMTransactionScope inner;
            NewHost("inner").insertRow();
        }
        // Rows reads through the fixture's separate connection, which sees committed data only. A
        // count of 0 therefore shows that leaving the inner scope committed nothing.
        EXPECT_EQ(Rows("select count(*) from KTHost_s"), "0");  // nothing committed early
    }
    EXPECT_EQ(Rows("select Host_hostName_ from KTHost_s order by 1"), "inner;outer");

    try {
        OMTransactionScope scope;
        NewHost("lost").insertRow();
        NamedObject h(outerID);
        // The rollback has to undo two kinds of work: a row already inserted, and a change that is
        // merely queued. Afterwards "lost" is gone, the stored state is still 0 and the queue is
        // empty.
        HostOf(h)->state_ = 9;
        h.markModified();
        throw std::runtime_error("half-way");
    } catch (const std::runtime_error&) { }
    EXPECT_EQ(omLockSection().depth(), 0);
    EXPECT_EQ(ObjectCache::instance().queued(), 0u);
    OMTransactionScope check;
    EXPECT_EQ(Rows("select Host_hostName_, Host_state_ from KTHost_s order by 1"), "inner|0;outer|0");
}

TEST_F(Start, TransactionCommandsStartCommitAndAbort)
{
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    Begin(1);
    Tcl_Interp* interp = Tcl_CreateInterp();
    omRegisterTransactionCommands(interp);
    ASSERT_EQ(Tcl_Eval(interp, "xa_OMStartTransaction"), TCL_OK);
    NewHost("aborted").insertRow();
    ASSERT_EQ(Tcl_Eval(interp, "xa_OMAbortTransaction"), TCL_OK);
    std::atomic<bool> took{false};
    // The lock is recursive, so only another thread can show that the abort released it. If it
    // were still held, the join would hang.
    std::thread other([&] {
        omLock();
        took = true;
        omCommit();
    });
    other.join();
    EXPECT_TRUE(took);
    ASSERT_EQ(Tcl_Eval(interp, "xa_OMStartTransaction"), TCL_OK);
    NewHost("kept").insertRow();
    ASSERT_EQ(Tcl_Eval(interp, "xa_OMCommitTransaction"), TCL_OK);
    EXPECT_EQ(Rows("select Host_hostName_ from KTHost_s"), "kept");
    ASSERT_EQ(Tcl_Eval(interp, "xa_OMAbortTransaction"), TCL_ERROR);  // no transaction of this thread
    EXPECT_EQ(omMessageFromTcl(interp).id(), 254);
    Tcl_DeleteInterp(interp);
}

TEST(ConsoleTexts, ReplaceEveryOccurrence)
{
    struct Case {
        std::string text, pattern, replacement, expected;
        long count;
    };
    // Replacing "a" by "aa" gives one replacement, because inserted text is not searched again;
    // otherwise it would never end. An empty pattern matches nothing and leaves the text as it is.
    for (const Case& c : std::vector<Case>{
             {"a", "a", "aa", "aa", 1},
             {"x", "y", "z", "x", 0},
             {"C:\\a\\b", "\\", "/", "C:/a/b", 2},
             {std::string(13, '\\'), "\\", "/", std::string(13, '/'), 13},
             {"abab", "", "x", "abab", 0},
         }) {
        // The replacement happens in place, so each case works on a copy.
        std::string text = c.text;
        EXPECT_EQ(replaceAll(text, c.pattern, c.replacement), c.count) << c.text;
        EXPECT_EQ(text, c.expected);
    }
    EXPECT_EQ(backslashesToSlashes("C:\\console\\dir\\x\\y\\z\\1\\2\\3\\4\\5\\6\\7"),
              "C:/console/dir/x/y/z/1/2/3/4/5/6/7");
    // Every occurrence, also past the eleventh.
    EXPECT_EQ(slashesToBackslashes("/a/b/c/d/e/f/g/h/i/j/k/l/m"), "\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m");
}

}  // namespace
