// The Analyze page's logic on a copy of the setting zetune ran on, ROAD_1
// put back to collected and never analysed: the analysis through the page
// writes the rows zetune's analysis wrote; the question before analysing
// again; the duration collector still running; a cancel (the session stays
// incomplete and the label says so) and a retry after a failure.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cvn_call.h"
#include "zeco_process.h"
#include "zedb_txn.h"
#include "zedb_connection.h"
#include "zedt_date.h"
#include "zeex_exception.h"
#include "zepages_logic_env.h"
#include "zeshell_fake_frontend.h"
#include "zetb_table.h"
#include "zeui_analysis.h"
#include "zeui_document.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_pages_msgids.h"
#include "zeui_process.h"
#include "zeui_startup.h"
#include "zeut_workbench.h"

namespace {

class Analysis : public PagesLogicTest {
protected:
    void SetUp() override
    {
        PagesLogicTest::SetUp();
        zeut_set_wip(ZEUI_StatusTextCallback);
        zeut_set_refresh(ZEUI_PumpMessages);
        ExampleRules();
        m_reference = AnalysisRows(m_road);
        ASSERT_FALSE(m_reference.empty());
        Unanalyse(m_road);
        ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
        m_frontend.shown.clear();
        m_frontend.statusBar = true;
    }
    void TearDown() override
    {
        zeut_set_wip(nullptr);
        zeut_set_refresh(nullptr);
        PagesLogicTest::TearDown();
    }

    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto& s : m_frontend.shown)
            texts.push_back(s.text);
        return texts;
    }

    std::vector<std::string> m_reference;
};

}  // namespace

// The date label by the session's date and analysis status.
TEST(AnalysisDate, LabelFollowsTheDateAndTheStatus)
{
    const std::string never(ZEDT_Date::MissingDateText().View());
    const struct {
        std::string date;
        zeobts_status_t status;
        std::string text;
    } cases[] = {
        {never, ZEOBTS_EMPTY, "Never"},
        {never, ZEOBTS_INCOMPLETE, "Never (incomplete)"},
        {never, ZEOBTS_COMPLETE, "Never"},
        {"16-DEC-26 10:00", ZEOBTS_EMPTY, "16-DEC-26 10:00"},
        {"16-DEC-26 10:00", ZEOBTS_INCOMPLETE, "16-DEC-26 10:00 (incomplete)"},
        {"16-DEC-26 10:00", ZEOBTS_COMPLETE, "16-DEC-26 10:00"},
        {"16-DEC-26 10:00", ZEOBTS_INVALID, "16-DEC-26 10:00 (objects changed since)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeui_analysis_date_text(c.date, c.status), c.text) << c.date << " " << c.status;
}

// The status's count of findings takes the noun's form.
TEST(AnalysisStatus, TheFindingsCountTakesTheNounsForm)
{
    for (const auto& [count, text] : {std::pair{1L, "The last analysis made 1 recommendation."},
                                      std::pair{6L, "The last analysis made 6 recommendations."}})
        EXPECT_EQ(std::string(zeui_message_text(ZEUI_MSG_ANALYSIS_FOUND, ZEST_Arg(count)).View()), text);
}

// Perform Analysis on a never analysed session asks nothing, runs the
// analysis as zetune runs it (the same findings and audit rows), marks the
// session analysed, and marks the Recommendations and Implement pages
// stale; while it runs, the buttons are off, the label says so and the
// analysis is the running process.
TEST_F(Analysis, ThroughThePageTheRunWritesWhatZetunesWrote)
{
    Raw("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_06 = 3 WHERE ZE_ID = " + std::to_string(m_road));
    ZEUI_AnalysisLogic page(m_document);
    page.Init();
    EXPECT_EQ(page.DateText(), "Never");
    EXPECT_NE(page.StatusText().find("Tuning focus"), std::string::npos) << page.StatusText();
    m_document.ClearStale(zeres::dlg::kRecommendationPage);
    m_document.ClearStale(zeres::dlg::kImplementPage);
    std::vector<std::string> duringRun;
    page.OnChanged([&] { duringRun.push_back(page.DateText() + (page.ButtonsEnabled() ? " on" : " off")); });
    long running = 0;
    m_frontend.onPump = [&] { running = ZEUI_RunningProcess::Current(); };

    page.PerformAnalysis();

    EXPECT_TRUE(Shown().empty()) << Shown().front();
    EXPECT_EQ(running, ZEUI_PROCESS_ANALYSIS);
    EXPECT_EQ(ZEUI_RunningProcess::Depth(), 0u);
    EXPECT_EQ(AnalysisState(m_road), "2 1 0");
    EXPECT_EQ(AnalysisRows(m_road), m_reference);
    ASSERT_EQ(duringRun.size(), 2u);
    EXPECT_EQ(duringRun[0], "Running ... off");
    EXPECT_EQ(duringRun[1], std::string(m_document.Session().LastAnalysisDate().View()) + " on");
    EXPECT_EQ(page.DateText(), std::string(m_document.Session().LastAnalysisDate().View()));
    // In the pages' one form of a date, as the Collect page's.
    EXPECT_TRUE(std::regex_match(
        page.DateText(), std::regex(R"(\d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{4} \d\d:\d\d:\d\d)")))
        << page.DateText();
    EXPECT_EQ(m_document.Session().Analysis_status(), ZEOBTS_COMPLETE);
    EXPECT_TRUE(m_document.Stale(zeres::dlg::kRecommendationPage));
    EXPECT_TRUE(m_document.Stale(zeres::dlg::kImplementPage));
    EXPECT_EQ(m_frontend.status, "Done.");
}

// Analysed before: the question; No leaves the rows, the session, the label
// and the buttons as they were.
TEST_F(Analysis, AnalysingAgainAsksAndNoChangesNothing)
{
    ZEUI_AnalysisLogic page(m_document);
    page.Init();
    page.PerformAnalysis();
    ASSERT_EQ(AnalysisState(m_road), "2 1 0");
    const std::vector<std::string> rows = AnalysisRows(m_road);
    const std::string date = page.DateText();
    m_frontend.Answer({ZEUI_ID_NO});
    page.PerformAnalysis();
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text.rfind("The session was analysed before.", 0), 0u);
    EXPECT_EQ(m_frontend.shown[0].style, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_EXCLAMATION);
    EXPECT_EQ(AnalysisRows(m_road), rows);
    EXPECT_EQ(page.DateText(), date);
    EXPECT_TRUE(page.ButtonsEnabled());
    // Yes analyses again: the new findings replace the last ones (the
    // index proposed by the first run is in the repository now, so it is
    // not proposed again).
    m_frontend.Answer({ZEUI_ID_YES});
    page.PerformAnalysis();
    std::vector<std::string> again = AnalysisRows(m_road);
    EXPECT_EQ(std::set<std::string>(again.begin(), again.end()).size(), again.size());
    for (const std::string& row : again)
        EXPECT_NE(std::find(m_reference.begin(), m_reference.end(), row), m_reference.end()) << row;
}

// The session's duration collector still runs on this computer: message
// 23082 and nothing else; one recorded on another computer does not count.
TEST_F(Analysis, ARunningDurationCollectorRefusesTheRun)
{
    ZECO_StartTime stamp;
    ASSERT_TRUE(zeco_process_start_time(getpid(), &stamp));
    const std::string here(zeco_computer_name(30).View());
    for (const std::string& computer : {here, std::string("ELSEWHERE")}) {
        ZEOB_Tunesession& s = m_document.Session();
        s.InstDurationProcessId(getpid());
        s.InstDurationComputer(ZEST_String(computer.c_str()));
        s.InstDurationCrTimeLow(static_cast<int32_t>(stamp.Low));
        s.InstDurationCrTimeHigh(static_cast<int32_t>(stamp.High));
        s.ZEOB_Base::Update();
        m_frontend.shown.clear();
        ZEUI_AnalysisLogic page(m_document);
        page.Init();
        page.PerformAnalysis();
        if (computer == here) {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0].rfind("The duration collector of this session still runs", 0), 0u);
            EXPECT_EQ(AnalysisState(m_road), "0 0 0");
            EXPECT_TRUE(AnalysisRows(m_road).empty());
        } else {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(AnalysisState(m_road), "2 1 0");
        }
    }
}

// Cancel Process during the run: 23013 with the run's context, the cancel
// flag cleared, the session incomplete with its date as it was and the
// label saying so, the buttons on again, the other pages marked stale.
TEST_F(Analysis, ACancelLeavesTheSessionIncompleteAndSaysSo)
{
    ZEUI_AnalysisLogic page(m_document);
    page.Init();
    m_document.ClearStale(zeres::dlg::kRecommendationPage);
    m_frontend.onPump = [&] {
        if (m_frontend.status == "Analysing the session ...")
            zeut_set_ctrl_c();
    };
    page.PerformAnalysis();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "Analysing the session was cancelled.");
    EXPECT_EQ(m_frontend.shown[0].style, ZEUI_MB_CONTINUE | ZEUI_MB_EXCLAMATION);
    EXPECT_EQ(zeut_ctrl_c_pressed(), 0);
    EXPECT_EQ(AnalysisState(m_road), "1 0 0");
    EXPECT_EQ(page.DateText(), "Never (incomplete)");
    EXPECT_TRUE(page.ButtonsEnabled());
    EXPECT_TRUE(m_document.Stale(zeres::dlg::kRecommendationPage));
    EXPECT_EQ(ZEUI_RunningProcess::Depth(), 0u);
}

// Cancel Process while an analysis rule loops without calling anything:
// the loop lets the window pump and looks at the cancel as a call does, so
// the run ends as any cancelled one does, long before the loop would end.
TEST_F(Analysis, ACancelEndsARuleLoopThatCallsNothing)
{
    const std::string rules = m_scratch.Path("spin.krl");
    std::ofstream(rules) << "RULE spin ()\n{\n  ze_int_t i = 0;\n  MESSAGE ('spinning');\n"
                            "  WHILE (i < 100000000) { i++; }\n  MESSAGE ('looped');\n}\n";
    setenv("kb_rule_bootstrap_file", rules.c_str(), 1);
    setenv("kb_rule_bootstrap_command", "spin ();", 1);
    ZEUI_AnalysisLogic page(m_document);
    page.Init();
    // The first pump under the rule's message is its own; the next ones
    // come from the loop.
    int spinning = 0;
    m_frontend.onPump = [&] {
        if (m_frontend.status == "spinning" && ++spinning == 2)
            zeut_set_ctrl_c();
    };
    page.PerformAnalysis();
    ExampleRules();
    EXPECT_EQ(spinning, 2);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "Analysing the session was cancelled.");
    EXPECT_EQ(AnalysisState(m_road), "1 0 0");
    EXPECT_EQ(page.DateText(), "Never (incomplete)");
}

// A failed run offers Retry, which runs the whole analysis again; the
// failure keeps the last findings with their reject count, the run that
// succeeds sets it back to 0; a given-up failure marks no page stale.
TEST_F(Analysis, RetryRunsTheAnalysisAgainFromTheReset)
{
    ZEUI_AnalysisLogic page(m_document);
    page.Init();
    setenv("kb_rule_bootstrap_file", "no_such_rules", 1);
    Raw("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_06 = 2 WHERE ZE_ID = " + std::to_string(m_road));
    std::string stateAtFailure;
    m_frontend.Answer({ZEUI_ID_RETRY});
    m_frontend.OnShow([&](const FakeFrontend::Shown&) {
        stateAtFailure = AnalysisState(m_road);
        ExampleRules();
        Raw("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_06 = 5 WHERE ZE_ID = " + std::to_string(m_road));
    });
    page.PerformAnalysis();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "Analysing the session did not succeed.");
    EXPECT_EQ(m_frontend.shown[0].style, ZEUI_MB_ABORT | ZEUI_MB_RETRY | ZEUI_MB_IGNORE | ZEUI_MB_EXCLAMATION);
    EXPECT_EQ(stateAtFailure, "1 0 2");
    EXPECT_EQ(AnalysisState(m_road), "2 1 0");
    EXPECT_EQ(AnalysisRows(m_road), m_reference);

    // Ignore: the session stays incomplete, nothing marked stale.
    m_frontend.OnShow(nullptr);
    m_frontend.shown.clear();
    setenv("kb_rule_bootstrap_file", "no_such_rules", 1);
    m_document.ClearStale(zeres::dlg::kImplementPage);
    m_frontend.Answer({ZEUI_ID_YES, ZEUI_ID_IGNORE});
    page.PerformAnalysis();
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(AnalysisState(m_road), "1 1 0");
    EXPECT_NE(page.DateText().find("(incomplete)"), std::string::npos);
    EXPECT_FALSE(m_document.Stale(zeres::dlg::kImplementPage));
}

// Refused while another process runs (23020), before anything is read.
TEST_F(Analysis, RefusedWhileAnotherProcessRuns)
{
    ZEUI_AnalysisLogic page(m_document);
    page.Init();
    {
        ZEUI_RunningProcess other(ZEUI_PROCESS_EXPORT);
        page.PerformAnalysis();
    }
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "Please wait until the export has ended.");
    EXPECT_EQ(AnalysisState(m_road), "0 0 0");
}

// A table the workload's requests use is deleted: the analysis runs to its
// end without their statements, and one message says how many requests it
// left out, its details naming each one, what is missing and what to do.
TEST_F(Analysis, RequestsOfADeletedTableAreLeftOutAndNamed)
{
    const std::vector<std::string> table =
        Rows("SELECT o.ZE_ID FROM ZE_OBJECT o JOIN ZE_OBJECT s ON s.ZE_ID = o.ZE_PARENT WHERE o.ZE_TYPE = 401 AND "
             "o.ZE_NAME = 'EMPLOYEES' AND s.ZE_NAME = 'HR'");
    ASSERT_EQ(table.size(), 1u);
    const std::vector<std::string> requests =
        Rows("SELECT DISTINCT a.ZE_NAME || '.' || p.ZE_NAME || '.' || t.ZE_NAME || '.' || q.ZE_NAME FROM ZE_REQUEST r "
             "JOIN ZE_SQL_CONTEXT c ON c.ZE_SQL_ID = r.ZE_SQL_ID JOIN ZE_OBJECT q ON q.ZE_ID = r.ZE_REQUEST JOIN "
             "ZE_OBJECT t ON t.ZE_ID = q.ZE_PARENT JOIN ZE_OBJECT p ON p.ZE_ID = t.ZE_PARENT JOIN ZE_OBJECT a ON "
             "a.ZE_ID = p.ZE_PARENT WHERE c.ZE_TABLE = " +
             table[0] + " AND (q.ZE_STATUS & 1) = 0");
    ASSERT_FALSE(requests.empty());
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZETB_CvnTable employees;
        employees.Table(std::stol(table[0]));
        employees.Delete(1);
        txn.Commit();
    }
    ZEUI_AnalysisLogic page(m_document);
    page.Init();
    page.PerformAnalysis();

    EXPECT_EQ(AnalysisState(m_road), "2 1 0");
    ASSERT_EQ(m_frontend.shown.size(), 1u) << m_frontend.shown.back().details;
    const auto& shown = m_frontend.shown[0];
    EXPECT_EQ(shown.text.rfind("The analysis left out " + std::to_string(requests.size()) +
                                   (requests.size() == 1 ? " request whose" : " requests whose"),
                               0),
              0u)
        << shown.text;
    // The details without white space: their lines fold at 80 columns
    // wherever a blank was.
    const auto bare = [](const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), ""); };
    const std::string details = bare(shown.details);
    for (const std::string& request : requests)
        EXPECT_NE(details.find(bare("left out request '" + request + "': its statement names table 'HR.EMPLOYEES'")),
                  std::string::npos)
            << request << details;
    EXPECT_NE(details.find(bare("validate application HR")), std::string::npos) << details;
    EXPECT_EQ(m_document.Session().Analysis_status(), ZEOBTS_COMPLETE);
}

// Another window collects after this page was built: the page rebuilt by
// the analysis shows the collection date stored now.
TEST_F(Analysis, TheRebuiltPageShowsTheCollectionDatesStoredNow)
{
    ZEUI_AnalysisLogic page(m_document);
    page.Init();
    ASSERT_EQ(page.StatusText().find("2031"), std::string::npos) << page.StatusText();
    Raw("UPDATE ZE_TUNING_SESSION SET ZE_INSTANCE_COLLDATE = '2031-05-06 07:08:09' WHERE ZE_TUNING_SESSION = " +
        std::to_string(m_road));
    page.PerformAnalysis();
    ASSERT_EQ(AnalysisState(m_road), "2 1 0");
    EXPECT_NE(page.StatusText().find("2031"), std::string::npos) << page.StatusText();
}

// Another window or program writes the repository while the analysis
// starts: the window keeps being painted while the analysis waits for the
// write lock, and the status bar says why; once the other writer is done
// the analysis runs. A writer that stays past the wait's limit ends it
// with a message that says another window or program is writing.
TEST_F(Analysis, WaitingForAnotherWriterKeepsTheWindowPaintedAndSaysWhy)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((m_demo + "/repo.db").c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 5000);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string waiting = "Waiting for the database: another window or program is writing to it";
    int waitingPumps = 0;
    m_frontend.onPump = [&] {
        if (other == nullptr || m_frontend.status.rfind(waiting, 0) != 0)
            return;
        if (++waitingPumps == 5) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            other = nullptr;
        }
    };
    ZEUI_AnalysisLogic page(m_document);
    page.Init();
    page.PerformAnalysis();
    if (other != nullptr)
        sqlite3_close(other);
    EXPECT_GE(waitingPumps, 5);
    EXPECT_TRUE(Shown().empty()) << Shown().front();
    EXPECT_EQ(AnalysisState(m_road), "2 1 0");

    // A writer that does not finish within a second's limit.
    CVN_SetBusyTimeout(1000);
    ZEDB_ConnectionMgr::DisconnectRepository();
    const bool logged = LogOnAnalyst();
    CVN_SetBusyTimeout(30000);
    ASSERT_TRUE(logged);
    ASSERT_EQ(sqlite3_open((m_demo + "/repo.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    m_frontend.onPump = nullptr;
    m_frontend.Answer({ZEUI_ID_YES, ZEUI_ID_IGNORE});
    page.PerformAnalysis();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1], "Analysing the session did not succeed.");
    // The details fold long lines: their words compared on one line.
    std::string details = m_frontend.shown[1].details;
    std::replace(details.begin(), details.end(), '\n', ' ');
    details.erase(std::unique(details.begin(), details.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
                  details.end());
    EXPECT_NE(details.find("CVN-00054: resource busy: another window or program is writing to the database"),
              std::string::npos)
        << m_frontend.shown[1].details;
}
