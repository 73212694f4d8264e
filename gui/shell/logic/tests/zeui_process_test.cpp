// Busy markers and progress: the running processes as a stack, the
// process-running check, nested wait cursors, the progress and refresh
// callbacks, a quit while pumping, and Cancel Process's flag reaching the
// running action.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zemm_message.h"
#include "zeshell_fake_frontend.h"
#include "zeui_command.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeut_workbench.h"

namespace {

class Markers : public ::testing::Test {
protected:
    void TearDown() override
    {
        zeut_set_wip(nullptr);
        zeut_set_refresh(nullptr);
        zeui_set_refresh_interval(std::chrono::milliseconds(20));
        zeut_clear_ctrl_c();
        ZEMM_Message::Purge();
    }
    FakeFrontend m_frontend;
};

// A report started while a collection runs: refused while either runs;
// when the inner one ends the outer one is the running process again.
TEST_F(Markers, RunningProcessesNestAsAStack)
{
    EXPECT_FALSE(zeui_is_process_running(true));
    EXPECT_TRUE(m_frontend.shown.empty());
    {
        ZEUI_RunningProcess collection(ZEUI_PROCESS_COLLECTION);
        EXPECT_EQ(ZEUI_RunningProcess::Current(), ZEUI_PROCESS_COLLECTION);
        {
            ZEUI_RunningProcess report(ZEUI_PROCESS_ANALYSIS_REPORT);
            EXPECT_EQ(ZEUI_RunningProcess::Current(), ZEUI_PROCESS_ANALYSIS_REPORT);
            EXPECT_EQ(ZEUI_RunningProcess::Depth(), 2u);
        }
        EXPECT_EQ(ZEUI_RunningProcess::Current(), ZEUI_PROCESS_COLLECTION);
        EXPECT_TRUE(zeui_is_process_running(true));
        ASSERT_EQ(m_frontend.shown.size(), 1u);
        EXPECT_EQ(m_frontend.shown[0].text, "Please wait until the collection has ended.");
        EXPECT_EQ(m_frontend.shown[0].style, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS);
    }
    EXPECT_EQ(ZEUI_RunningProcess::Current(), 0);
    EXPECT_FALSE(zeui_is_process_running(true));
    EXPECT_EQ(m_frontend.processTexts,
              (std::vector<std::string>{"the collection", "the analysis report", "the collection", ""}));
    // The busy cursor and Cancel Process follow the outermost marker only.
    EXPECT_EQ(m_frontend.runningChanges, (std::vector<bool>{true, false}));
}

TEST_F(Markers, AProcessWithoutANameIsSomeProcess)
{
    EXPECT_EQ(std::string(zeui_process_text(ZEUI_PROCESS_SAMPLE).View()), "loading the sample");
    ZEUI_RunningProcess unknown(23997);
    EXPECT_EQ(m_frontend.processTexts.back(), "a background process");
    zeui_is_process_running(true);
    EXPECT_EQ(m_frontend.shown.back().text, "Please wait until a background process has ended.");
}

TEST_F(Markers, WaitCursorsAreCounted)
{
    {
        ZEUI_WaitCursor outer;
        {
            ZEUI_WaitCursor inner;
            EXPECT_EQ(ZEUI_WaitCursor::Depth(), 2u);
            EXPECT_EQ(m_frontend.cursors, 2);
        }
        // The inner one's end leaves the outer one's cursor.
        EXPECT_EQ(ZEUI_WaitCursor::Depth(), 1u);
        EXPECT_EQ(m_frontend.cursors, 1);
    }
    EXPECT_EQ(m_frontend.cursors, 0);
}

// Progress before the status bar exists is dropped, the events are pumped
// all the same; a quit seen while pumping ends the program after the
// action.
TEST_F(Markers, ProgressGoesToTheStatusBarAndPumps)
{
    zeut_set_wip(ZEUI_StatusTextCallback);
    zeut_set_refresh(ZEUI_PumpMessages);
    zeut_wip_message(ZEUI_MSG_LOADING_SAMPLE);
    EXPECT_EQ(m_frontend.status, "");
    EXPECT_EQ(m_frontend.pumps, 1);
    m_frontend.statusBar = true;
    zeut_wip_message(ZEUI_MSG_LOADING_SAMPLE);
    EXPECT_EQ(m_frontend.status, "Loading the sample ...");
    EXPECT_EQ(m_frontend.pumps, 2);
    zeut_refresh();
    EXPECT_EQ(m_frontend.pumps, 3);
    EXPECT_FALSE(zeui_quit_requested());

    m_frontend.quitWhilePumping = true;
    bool after = false;
    EXPECT_TRUE(ZEUI_Command(ZEUI_MSG_CTX_SAMPLE).Run([&] {
        zeut_refresh();
        after = true;
    }));
    EXPECT_TRUE(after);
    EXPECT_TRUE(zeui_quit_requested());
    EXPECT_EQ(zeui_quit_status(), 0);
}

// Cancel Process sets the flag from inside the pump; the running action
// stops at its next progress call with 7011, which its handler reports.
TEST_F(Markers, ACancelFromThePumpStopsTheRunningAction)
{
    zeut_set_wip(ZEUI_StatusTextCallback);
    zeut_set_refresh(ZEUI_PumpMessages);
    int steps = 0;
    m_frontend.Answer({ZEUI_ID_CONTINUE});
    const bool ok = ZEUI_Command(ZEUI_MSG_CTX_SAMPLE).Run([&] {
        ZEUI_RunningProcess sample(ZEUI_PROCESS_SAMPLE);
        for (;;) {
            ++steps;
            if (steps == 3)
                zeut_set_ctrl_c();  // what Cancel Process does when answered Yes
            zeut_wip_message(ZEUI_MSG_LOADING_SAMPLE);
        }
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(ZEUI_RunningProcess::Current(), 0);
    EXPECT_EQ(m_frontend.shown.at(0).text, "Loading the sample was cancelled.");
    EXPECT_EQ(zeut_ctrl_c_pressed(), 0);
}

// The program's refresh callback pumps only once its interval has passed
// since the last pump of any kind; progress pumps at every message, and a
// cancel is seen at every refresh all the same.
TEST_F(Markers, TheRefreshPumpsOnceItsIntervalHasPassed)
{
    zeut_set_wip(ZEUI_StatusTextCallback);
    zeut_set_refresh(ZEUI_RefreshCallback);
    zeui_set_refresh_interval(std::chrono::hours(1));
    zeut_wip_message(ZEUI_MSG_LOADING_SAMPLE);
    EXPECT_EQ(m_frontend.pumps, 1);
    for (int i = 0; i < 100; ++i)
        zeut_refresh();
    EXPECT_EQ(m_frontend.pumps, 1);
    zeut_wip_message(ZEUI_MSG_LOADING_SAMPLE);
    EXPECT_EQ(m_frontend.pumps, 2);
    zeui_set_refresh_interval(std::chrono::milliseconds(0));
    zeut_refresh();
    zeut_refresh();
    EXPECT_EQ(m_frontend.pumps, 4);

    zeui_set_refresh_interval(std::chrono::hours(1));
    m_frontend.Answer({ZEUI_ID_CONTINUE});
    int refreshes = 0;
    EXPECT_FALSE(ZEUI_Command(ZEUI_MSG_CTX_SAMPLE).Run([&] {
        for (;; ++refreshes) {
            if (refreshes == 3)
                zeut_set_ctrl_c();
            zeut_refresh();
        }
    }));
    EXPECT_EQ(refreshes, 3);
    // No refresh pumped; the status line saying the action was cancelled
    // pumps once, as every status text does.
    EXPECT_EQ(m_frontend.pumps, 5);
}

// The work-in-progress callback sends its text where the view says, and
// pumps.
TEST_F(Markers, TheWorkInProgressCallbackFeedsItsWindow)
{
    static std::vector<std::string> texts;
    texts.clear();
    ZEUI_WipDialogCallback(ZEST_String("dropped"));
    zeui_set_wip_sink([](const ZEST_String& text) { texts.emplace_back(text.View()); });
    ZEUI_WipDialogCallback(ZEST_String("Upgrading"));
    zeui_set_wip_sink(nullptr);
    EXPECT_EQ(texts, std::vector<std::string>{"Upgrading"});
    EXPECT_EQ(m_frontend.pumps, 2);
}

}  // namespace
