// The start on a copy of the demo setting, without windows: the logon's
// decisions and attempts (an empty user, a refused logon, the parts of a
// password kept whole, no password in any message), the repository states
// of the check, the workbench, and the start's steps with their exit
// statuses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_secret.h"
#include "zedb_fault.h"
#include "zeshell_demo_env.h"
#include "zeshell_fake_frontend.h"
#include "zeui_exit.h"
#include "zeui_logon.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeui_startup.h"

namespace {

class Startup : public ShellDemoTest {
protected:
    void TearDown() override
    {
        zedb_set_fault_hook(nullptr);
        zeut_set_wip(nullptr);
        zeut_set_refresh(nullptr);
        ShellDemoTest::TearDown();
    }

    // Every text the front end showed, and the start log.
    std::string Everything() const
    {
        std::string all;
        for (const FakeFrontend::Shown& s : m_frontend.shown)
            all += s.text + "\n" + s.details + "\n";
        return all + FileText(StartLog());
    }

    FakeFrontend m_frontend;
};

TEST_F(Startup, AnEmptyUserIsRefusedBeforeAnyAttempt)
{
    ZEUI_Logon logon;
    std::vector<bool> attempts;
    logon.OnAttempt([&](bool running) { attempts.push_back(running); });
    logon.Password() = kPassword;
    EXPECT_EQ(logon.FirstEmptyField(), 0);
    EXPECT_FALSE(logon.Ok());
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Enter a user name.");
    EXPECT_EQ(m_frontend.shown[0].style, ZEUI_MB_CONTINUE | ZEUI_MB_INFORMATION);
    EXPECT_TRUE(attempts.empty());
    EXPECT_EQ(ZEDB_ConnectionMgr::RepositoryConnected(), 0);
}

// A refused logon: 23012 with the logon's context, the client's reason in
// the details naming the user and service and never the password; OK and
// Cancel are disabled during the attempt; 5024 and Escape leave the dialog
// for a correction (one attempt each), Abort ends the program.
TEST_F(Startup, ARefusedLogonKeepsTheDialogAndNeverShowsThePassword)
{
    const struct {
        const char* what;
        long answer;
        bool quit;
    } cases[] = {{"5024", ZEUI_ID_CONTINUE, false}, {"escape", ZEUI_ID_CANCEL, false}, {"abort", ZEUI_ID_ABORT, true}};
    for (const auto& c : cases) {
        zeui_clear_quit();
        m_frontend.shown.clear();
        ZEUI_Logon logon;
        std::vector<bool> attempts;
        logon.OnAttempt([&](bool running) { attempts.push_back(running); });
        logon.User() = kUser;
        logon.Password() = "Sesame-7/x@y";
        logon.Service() = kService;
        m_frontend.Answer({c.answer});
        EXPECT_FALSE(logon.Ok()) << c.what;
        EXPECT_EQ(attempts, (std::vector<bool>{true, false})) << c.what;
        EXPECT_TRUE(logon.Password().empty()) << c.what;
        ASSERT_EQ(m_frontend.shown.size(), 1u) << c.what;
        EXPECT_EQ(m_frontend.shown[0].text, "Connecting to the repository did not succeed.");
        EXPECT_EQ(m_frontend.shown[0].style, 0x490u);
        EXPECT_NE(m_frontend.shown[0].details.find("ZE-07015"), std::string::npos) << m_frontend.shown[0].details;
        EXPECT_NE(m_frontend.shown[0].details.find("ANALYST@repo"), std::string::npos);
        EXPECT_EQ(Everything().find("Sesame"), std::string::npos);
        EXPECT_EQ(zeui_quit_requested(), c.quit) << c.what;
        if (c.quit) {
            EXPECT_EQ(zeui_quit_status(), ZEUI_EXIT_LOGON);
        }
        EXPECT_EQ(ZEDB_ConnectionMgr::RepositoryConnected(), 0);
    }
    // A service that is not there is the other refusal.
    ZEUI_Logon logon;
    logon.User() = kUser;
    logon.Password() = kPassword;
    logon.Service() = "nowhere";
    EXPECT_FALSE(logon.Ok());
    EXPECT_NE(m_frontend.shown.back().details.find("ZE-07014"), std::string::npos);
}

// The password reaches the connection as typed: "/" and "@" in it are part
// of it.
TEST_F(Startup, APasswordWithSlashAndAtLogsOn)
{
    std::string error;
    CVN_SetCheapPasswordHashing(true);
    ASSERT_EQ(CVN_SetPassword(m_demo + "/repo.db", kUser, "an/al@yst", &error), CVN_OK) << error;
    CVN_SetCheapPasswordHashing(false);
    ZEUI_Logon logon;
    logon.User() = kUser;
    logon.Password() = "an/al@yst";
    logon.Service() = kService;
    EXPECT_EQ(logon.FirstEmptyField(), 2);
    EXPECT_TRUE(logon.Ok());
    EXPECT_TRUE(m_frontend.shown.empty());
    EXPECT_EQ(logon.ConnectedUser(), kUser);
    EXPECT_TRUE(logon.Password().empty());
    EXPECT_STREQ(ZEDB_ConnectionMgr::Repository().Who().Text(), "ANALYST@repo");
}

// The repository states: a new repository is upgraded and initialised (and
// not again at the next start), 408 is upgraded, 407 and 410 are refused
// with one 23012 and end the program, an unreadable control table too.
TEST_F(Startup, TheRepositoryCheckFollowsTheRepositorysState)
{
    const struct {
        const char* what;
        std::function<void()> prepare;
        bool ok;
        long version;  // afterwards
        long pending;  // the message in the details
    } cases[] = {
        {"new", [] {}, true, 409, 0},
        {"408",
         [] {
             RepositorySql({"ALTER TABLE ZE_OBJECT MODIFY (ZE_STR_ATTR_03 VARCHAR2(30), ZE_STR_ATTR_05 VARCHAR2(30))",
                            "DROP INDEX ZE_OBJECT_PARENT",
                            "CREATE INDEX ZE_OBJECT_PARENT ON ZE_OBJECT (ZE_PARENT, ZE_TYPE, ZE_NAME)"});
             ControlRow(408, "4.0.8", 0);
         },
         true, 409, 0},
        {"407", [] { ControlRow(407, "4.0.7"); }, false, 407, 7032},
        {"410", [] { ControlRow(410, "1.3.0"); }, false, 410, 7124},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zeui_clear_quit();
        m_frontend.shown.clear();
        RepositorySql({"DELETE FROM ZE_REP_CONTROL", "DELETE FROM ZE_USER_RULE"});
        c.prepare();
        ASSERT_TRUE(LogOnAnalyst());
        EXPECT_EQ(zeui_check_repository(), c.ok);
        ZEDB_ConnectionMgr::DisconnectRepository();
        EXPECT_EQ(RepositoryNumber("SELECT COUNT(*) FROM ZE_REP_CONTROL"), 1);
        if (c.ok) {
            EXPECT_TRUE(m_frontend.shown.empty()) << (m_frontend.shown.empty() ? "" : m_frontend.shown[0].details);
            EXPECT_FALSE(zeui_quit_requested());
            EXPECT_EQ(RepositoryNumber("SELECT ZE_REPOS_VERSION FROM ZE_REP_CONTROL"), 409);
            EXPECT_EQ(RepositoryNumber("SELECT ZE_RULES_LOADED FROM ZE_REP_CONTROL"), 1);
            const long rules = RepositoryNumber("SELECT COUNT(*) FROM ZE_USER_RULE");
            EXPECT_GT(rules, 0);
            // The next start finds it prepared: the rules are not loaded again.
            RepositorySql({"UPDATE ZE_USER_RULE SET ZE_INT = 12345 WHERE ZE_OWNER_ID = 0"});
            ASSERT_TRUE(LogOnAnalyst());
            EXPECT_TRUE(zeui_check_repository());
            ZEDB_ConnectionMgr::DisconnectRepository();
            EXPECT_EQ(RepositoryNumber("SELECT COUNT(*) FROM ZE_USER_RULE"), rules);
            EXPECT_EQ(RepositoryNumber("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_INT <> 12345 AND ZE_OWNER_ID = 0"),
                      0);
        } else {
            ASSERT_EQ(m_frontend.shown.size(), 1u);
            EXPECT_EQ(m_frontend.shown[0].text, "Checking the repository did not succeed.");
            EXPECT_EQ(m_frontend.shown[0].style, 0x810u);
            EXPECT_NE(m_frontend.shown[0].details.find("ZE-0" + std::to_string(c.pending)), std::string::npos);
            EXPECT_EQ(zeui_quit_status(), ZEUI_EXIT_REPOSITORY);
            EXPECT_EQ(RepositoryNumber("SELECT ZE_REPOS_VERSION FROM ZE_REP_CONTROL"), c.version);
        }
    }
}

// An unreadable control table ends the program; another failure inside
// the check is recoverable: 5024 fails the check, Abort ends the program.
TEST_F(Startup, AFailingCheckIsRecoverableUnlessTheTableIsUnreadable)
{
    ASSERT_TRUE(LogOnAnalyst());
    RepositorySql({"DROP TABLE ZE_REP_CONTROL"});
    EXPECT_FALSE(zeui_check_repository());
    EXPECT_NE(m_frontend.shown.at(0).details.find("ZE-07041"), std::string::npos);
    EXPECT_EQ(zeui_quit_status(), ZEUI_EXIT_REPOSITORY);
}

TEST_F(Startup, ADatabaseFailureInTheCheckMayBeGivenUpOrEndTheProgram)
{
    ASSERT_TRUE(LogOnAnalyst());
    ASSERT_TRUE(zeui_check_repository());
    for (long answer : {ZEUI_ID_CONTINUE, ZEUI_ID_ABORT}) {
        zeui_clear_quit();
        m_frontend.shown.clear();
        zedb_set_fault_hook([](ZEDB_Call call, int, void*) { return call == ZEDB_Call::Commit ? CVN_INTERNAL : 0; });
        m_frontend.Answer({answer});
        EXPECT_FALSE(zeui_check_repository());
        zedb_set_fault_hook(nullptr);
        ASSERT_EQ(m_frontend.shown.size(), 1u);
        EXPECT_EQ(m_frontend.shown[0].style, 0x490u);
        EXPECT_EQ(zeui_quit_requested(), answer == ZEUI_ID_ABORT);
    }
}

// The start's steps in order, each failure with its own status.
class Steps : public ZEUI_Startup {
public:
    bool resources = true;
    std::function<bool()> logon = [] { return false; };
    std::vector<std::string> done;

protected:
    bool LoadResources() override
    {
        done.push_back("resources");
        return resources;
    }
    void CreateMainFrame() override { done.push_back("frame"); }
    bool RunLogon() override
    {
        done.push_back("logon");
        return logon();
    }
    void ShowMainFrame() override { done.push_back("show"); }
};

TEST_F(Startup, EachFailedStepHasItsExitStatus)
{
    Steps noResources;
    noResources.resources = false;
    EXPECT_EQ(noResources.Start(), ZEUI_EXIT_WINDOWS);
    EXPECT_EQ(noResources.done, std::vector<std::string>{"resources"});

    Steps cancelled;
    EXPECT_EQ(cancelled.Start(), ZEUI_EXIT_LOGON);
    EXPECT_EQ(cancelled.done, (std::vector<std::string>{"resources", "logon"}));
    EXPECT_TRUE(m_frontend.shown.empty());
    EXPECT_EQ(ZEDB_ConnectionMgr::RepositoryConnected(), 0);

    ControlRow(407, "4.0.7");
    Steps refused;
    refused.logon = [] { return LogOnAnalyst(); };
    EXPECT_EQ(refused.Start(), ZEUI_EXIT_REPOSITORY);
    ZEDB_ConnectionMgr::DisconnectRepository();

    zeui_clear_quit();
    RepositorySql({"DELETE FROM ZE_REP_CONTROL"});
    Steps started;
    started.logon = [] {
        // The logon and the check report progress in the work-in-progress
        // window.
        zeut_wip_message(ZEUI_MSG_LOADING_SAMPLE);
        return LogOnAnalyst();
    };
    static std::vector<std::string> wip;
    wip.clear();
    zeui_set_wip_sink([](const ZEST_String& text) { wip.emplace_back(text.View()); });
    EXPECT_EQ(started.Start(), std::nullopt);
    zeui_set_wip_sink(nullptr);
    EXPECT_EQ(started.done, (std::vector<std::string>{"resources", "logon", "frame", "show"}));
    EXPECT_FALSE(wip.empty());
    EXPECT_EQ(wip.front(), "Loading the sample ...");
    // From now on progress goes to the status bar.
    m_frontend.statusBar = true;
    zeut_wip_message(ZEUI_MSG_DONE);
    EXPECT_EQ(m_frontend.status, "Done.");
    // The start log is the workbench's, recorded for the details.
    EXPECT_EQ(started.StartLog(), StartLog());
    EXPECT_NE(FileText(StartLog()).find("Start-up complete."), std::string::npos);
}

// A start log that cannot be created fails the start: 23012 with the
// workbench's context and 7119 naming the file in the details.
TEST_F(Startup, AStartLogThatCannotBeCreatedFailsTheWorkbench)
{
    setenv("startlog", (m_demo + "/no/such/dir/zestart.log").c_str(), 1);
    Steps steps;
    EXPECT_EQ(steps.Start(), ZEUI_EXIT_WORKBENCH);
    EXPECT_EQ(steps.done, std::vector<std::string>{"resources"});
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Starting the workbench did not succeed.");
    EXPECT_EQ(m_frontend.shown[0].style, 0x810u);
    EXPECT_NE(m_frontend.shown[0].details.find("ZE-07119"), std::string::npos) << m_frontend.shown[0].details;
    EXPECT_NE(m_frontend.shown[0].details.find("no/such/dir/zestart.log"), std::string::npos);
}

}  // namespace
