// The command error pattern: what each kind of failure is reported as
// (message, saved status, style, whether the program ends), what the
// clicked button does (Retry runs again, Escape and 5024 give up, Abort
// ends), the cancel flag, the pending messages in the details, and the
// workbench start's deviation.
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "ze_scratch_dir.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zeshell_fake_frontend.h"
#include "zeui_command.h"
#include "zeui_exit.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeut_workbench.h"

namespace {

class CommandPattern : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZEMM_Message::Purge();
        zeut_clear_ctrl_c();
    }
    void TearDown() override
    {
        ZEMM_Message::Purge();
        zeut_clear_ctrl_c();
    }
    FakeFrontend m_frontend;
};

struct CatchCase {
    const char* what;
    std::function<void()> thrower;
    ZEUI_Caught caught;
    long saved;
    long message;
    uint32_t style;  // for the button set 0x70
    bool ends;
    const char* text;
};

// One row per category of the catch table, in catch order.
TEST_F(CommandPattern, EachKindOfFailureHasItsReport)
{
    const std::string long_text(400, 'x');
    const CatchCase cases[] = {
        {"fault", [] { throw ZEEX_CException(ZEEX_CException::kIntDivideByZero); }, ZEUI_Caught::Fault, 7003, 23011,
         0x810, true, "Loading the sample ended with a fatal error: "},
        {"error", [] { throw ZEEX_Error(7026); }, ZEUI_Caught::Error, 7026, 23012, 0x810, true,
         "Loading the sample did not succeed."},
        // a file error is not an error of the ZEEX_Error kind
        {"file error", [] { throw ZEEX_FileError(7029); }, ZEUI_Caught::Recoverable, 7029, 23012, 0x470, false,
         "Loading the sample did not succeed."},
        {"cancel", [] { throw ZEEX_Warning(7011); }, ZEUI_Caught::Cancel, 7011, 23013, 0x480, false,
         "Loading the sample was cancelled."},
        {"database", [] { throw ZEEX_DatabaseException(7015, 1017); }, ZEUI_Caught::Recoverable, 7015, 23012, 0x470,
         false, "Loading the sample did not succeed."},
        {"framework", [&] { throw std::runtime_error(long_text); }, ZEUI_Caught::Framework, 23019, 23019, 0x810, true,
         "The window system failed: "},
        {"memory", [] { throw std::bad_alloc(); }, ZEUI_Caught::Framework, 23019, 23019, 0x810, true,
         "The window system failed: std::bad_alloc"},
        {"other", [] { throw 42; }, ZEUI_Caught::Other, 23014, 23014, 0x810, true,
         "An unexpected error occurred. The program ends."},
    };
    for (const CatchCase& c : cases) {
        ZEUI_ErrorReport r;
        try {
            c.thrower();
        } catch (...) {
            r = zeui_error_report(ZEUI_MSG_CTX_SAMPLE, ZEUI_Command::kDefaultButtons);
        }
        EXPECT_EQ(r.caught, c.caught) << c.what;
        EXPECT_EQ(r.savedStatus, c.saved) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.style, c.style) << c.what;
        EXPECT_EQ(r.endsProgram, c.ends) << c.what;
        EXPECT_EQ(r.byButton, !c.ends) << c.what;
        EXPECT_EQ(r.clearsCancel, c.caught == ZEUI_Caught::Cancel) << c.what;
        EXPECT_EQ(std::string(r.text.View()).rfind(c.text, 0), 0u) << c.what << ": " << r.text.Text();
    }
    // The framework's text is cut to 254 characters.
    try {
        throw std::runtime_error(long_text);
    } catch (...) {
        const ZEUI_ErrorReport r = zeui_error_report(ZEUI_MSG_CTX_SAMPLE, 0x70);
        EXPECT_NE(std::string(r.text.View()).find(std::string(254, 'x')), std::string::npos);
        EXPECT_EQ(std::string(r.text.View()).find(std::string(255, 'x')), std::string::npos);
    }
}

// Run: the shown message, the saved status and what each answer does.
TEST_F(CommandPattern, TheClickedButtonDecidesARecoverableError)
{
    struct Case {
        const char* what;
        long answer;
        int runs;  // how often the action ran
        bool quit;
    } cases[] = {
        {"retry", ZEUI_ID_RETRY, 2, false},
        {"ignore", ZEUI_ID_IGNORE, 1, false},
        // Escape or the close box gives up: it never repeats an action
        {"escape", ZEUI_ID_CANCEL, 1, false},
        {"abort", ZEUI_ID_ABORT, 1, true},
    };
    for (const Case& c : cases) {
        zeui_clear_quit();
        m_frontend.shown.clear();
        m_frontend.quits.clear();
        int runs = 0, resets = 0;
        m_frontend.ClearAnswers();
        m_frontend.Answer({c.answer, ZEUI_ID_IGNORE});
        ZEUI_Command command(ZEUI_MSG_CTX_SAMPLE);
        command.OnRetry([&] { ++resets; });
        const bool ok = command.Run([&] {
            ++runs;
            zeex_signal_throw<ZEEX_FileError>(7029, "zeps.krl");
        });
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(runs, c.runs) << c.what;
        EXPECT_EQ(resets, c.runs - 1) << c.what;
        EXPECT_EQ(ZEEX_Exception::SavedStatus(), 7029) << c.what;
        EXPECT_FALSE(ZEEX_Exception::Success()) << c.what;
        EXPECT_EQ(zeui_quit_requested(), c.quit) << c.what;
        if (c.quit) {
            EXPECT_EQ(zeui_quit_status(), ZEUI_EXIT_ENDED);
            EXPECT_EQ(m_frontend.quits, std::vector<int>{ZEUI_EXIT_ENDED});
        }
        ASSERT_FALSE(m_frontend.shown.empty()) << c.what;
        EXPECT_EQ(m_frontend.shown[0].style, 0x470u) << c.what;
        EXPECT_NE(m_frontend.shown[0].details.find("ZE-07029"), std::string::npos) << c.what;
    }
    // A retry that succeeds: Success again.
    zeui_clear_quit();
    int runs = 0;
    m_frontend.ClearAnswers();
    m_frontend.Answer({ZEUI_ID_RETRY});
    EXPECT_TRUE(ZEUI_Command(ZEUI_MSG_CTX_SAMPLE).Run([&] {
        if (++runs == 1)
            throw ZEEX_FileError(7029);
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(ZEEX_Exception::Success());
}

// An error never offers a retry, whatever the set: it ends the program
// with the handler's status.
TEST_F(CommandPattern, AnErrorEndsTheProgramWhateverTheButtonSet)
{
    int runs = 0;
    m_frontend.Answer({ZEUI_ID_RETRY});
    EXPECT_FALSE(ZEUI_Command(ZEUI_MSG_CTX_CHECK, 0x90).EndStatus(ZEUI_EXIT_REPOSITORY).Run([&] {
        ++runs;
        zeex_signal_throw(7032, "Corvan Tunivar", "4.0.7");
    }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(m_frontend.shown.at(0).style, 0x810u);
    EXPECT_EQ(m_frontend.shown[0].text, "Checking the repository did not succeed.");
    EXPECT_NE(m_frontend.shown[0].details.find("ZE-07032"), std::string::npos);
    EXPECT_TRUE(zeui_quit_requested());
    EXPECT_EQ(zeui_quit_status(), ZEUI_EXIT_REPOSITORY);
}

// A cancel during a long action: 23013 with the action's context, the
// cancel flag cleared before the message, 5024 leaves the action, and the
// next action starts with the flag clear.
TEST_F(CommandPattern, ACancelClearsTheFlagAndLeavesTheAction)
{
    zeut_set_wip([](const ZEST_String&) {});
    bool flagWhileShown = true;
    m_frontend.OnShow([&](const FakeFrontend::Shown&) { flagWhileShown = zeut_ctrl_c_pressed() != 0; });
    EXPECT_FALSE(ZEUI_Command(ZEUI_MSG_CTX_SAMPLE).Run([] {
        zeut_set_ctrl_c();
        zeut_wip_message(ZEUI_MSG_LOADING_SAMPLE);
    }));
    zeut_set_wip(nullptr);
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Loading the sample was cancelled.");
    EXPECT_EQ(m_frontend.shown[0].style, 0x480u);
    EXPECT_FALSE(flagWhileShown);
    EXPECT_TRUE(ZEEX_Exception::CtrlCAbort());
    EXPECT_FALSE(zeui_quit_requested());
    EXPECT_TRUE(ZEUI_Command(ZEUI_MSG_CTX_SAMPLE).Run([] { zeut_refresh(); }));
}

// The workbench start: an error shows the start log too and ends the
// program; another failure (a cancel too) only fails the start, without a
// retry and with the cancel flag kept.
TEST_F(CommandPattern, TheWorkbenchStartDeviates)
{
    const std::string noLog;
    EXPECT_FALSE(ZEUI_Command(ZEUI_MSG_CTX_WORKBENCH).WorkbenchStart(noLog).EndStatus(ZEUI_EXIT_WORKBENCH).Run([] {
        throw ZEEX_Error(7026);
    }));
    EXPECT_EQ(m_frontend.shown.at(0).style, 0x20000810u);
    EXPECT_EQ(zeui_quit_status(), ZEUI_EXIT_WORKBENCH);
    zeui_clear_quit();

    int runs = 0;
    zeut_set_ctrl_c();
    m_frontend.Answer({ZEUI_ID_RETRY});
    EXPECT_FALSE(ZEUI_Command(ZEUI_MSG_CTX_WORKBENCH).WorkbenchStart(noLog).Run([&] {
        ++runs;
        throw ZEEX_Warning(7011);
    }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(m_frontend.shown.at(1).text, "Starting the workbench did not succeed.");
    EXPECT_EQ(m_frontend.shown[1].style, 0x810u);
    EXPECT_NE(zeut_ctrl_c_pressed(), 0);
    EXPECT_FALSE(zeui_quit_requested());
}

// The start log is read when the error is shown: the one the action
// recorded before it failed is appended; an action failing before it
// recorded one appends none.
TEST_F(CommandPattern, TheWorkbenchStartAppendsTheLogItsActionRecorded)
{
    ZeScratchDir dir;
    const std::string text = "workbench started\n";
    const std::string written = dir.Write("zestart.log", text);
    std::string log;
    EXPECT_FALSE(ZEUI_Command(ZEUI_MSG_CTX_WORKBENCH).WorkbenchStart(log).Run([] { throw ZEEX_Error(7026); }));
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].details.find(text), std::string::npos) << m_frontend.shown[0].details;
    zeui_clear_quit();

    EXPECT_FALSE(ZEUI_Command(ZEUI_MSG_CTX_WORKBENCH).WorkbenchStart(log).Run([&] {
        log = written;
        throw ZEEX_Error(7026);
    }));
    ASSERT_EQ(m_frontend.shown.size(), 2u);
    EXPECT_EQ(m_frontend.shown[1].style, 0x20000810u);
    const std::string& details = m_frontend.shown[1].details;
    ASSERT_GE(details.size(), text.size()) << details;
    EXPECT_EQ(details.substr(details.size() - text.size()), text) << details;
    zeui_clear_quit();
}

}  // namespace

// An action given up leaves the status line saying so, not showing its
// progress as if it still ran; a retry that succeeds keeps what the action
// wrote last.
TEST_F(CommandPattern, AnActionGivenUpSaysSoOnTheStatusLine)
{
    zeut_set_wip(ZEUI_StatusTextCallback);
    m_frontend.statusBar = true;
    struct Case {
        const char* what;
        std::vector<long> answers;
        bool cancel;
        const char* status;
    } cases[] = {
        {"ignore", {ZEUI_ID_IGNORE}, false, "Writing the session data report did not succeed."},
        {"escape", {ZEUI_ID_CANCEL}, false, "Writing the session data report did not succeed."},
        {"retry, then ignore",
         {ZEUI_ID_RETRY, ZEUI_ID_IGNORE},
         false,
         "Writing the session data report did not succeed."},
        {"cancelled", {ZEUI_ID_CONTINUE}, true, "Writing the session data report was cancelled."},
    };
    for (const Case& c : cases) {
        m_frontend.ClearAnswers();
        for (long answer : c.answers)
            m_frontend.Answer({answer});
        EXPECT_FALSE(ZEUI_Command(ZEUI_MSG_CTX_SESSION_REPORT).Run([&] {
            zeut_wip_message(ZEUI_MSG_SESSION_REPORT_PROGRESS, "/full/disk/ROAD_1.lis");
            if (c.cancel)
                throw ZEEX_Warning(7011);
            zeex_signal_throw<ZEEX_FileError>(7029, "ROAD_1.lis");
        })) << c.what;
        EXPECT_EQ(m_frontend.status, c.status) << c.what;
    }
    m_frontend.ClearAnswers();
    m_frontend.Answer({ZEUI_ID_RETRY});
    int runs = 0;
    EXPECT_TRUE(ZEUI_Command(ZEUI_MSG_CTX_SESSION_REPORT).Run([&] {
        zeut_wip_message(ZEUI_MSG_SESSION_REPORT_PROGRESS, "ROAD_1.lis");
        if (++runs == 1)
            throw ZEEX_FileError(7029);
        zeut_wip_message(ZEUI_MSG_DONE);
    }));
    EXPECT_EQ(m_frontend.status, std::string(zeui_message_text(ZEUI_MSG_DONE).View()));
    zeut_set_wip(nullptr);
}
