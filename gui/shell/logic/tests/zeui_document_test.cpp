// The document on a copy of the setting zetune ran on: stale pages, open,
// a failed open that keeps the previous session, close, delete (and a
// delete that fails half-way keeping everything), the interrupted schemas
// of a session, File Open's flow, the reports written as zetune writes
// them, and the automation object.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zedb_fault.h"
#include "zeole_dispatch.h"
#include "zeole_objects.h"
#include "zeshell_demo_env.h"
#include "zeshell_fake_frontend.h"
#include "zeui_document.h"
#include "zeui_logon.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeui_reports.h"
#include "zeui_sessions.h"
#include "zeui_startup.h"

namespace {

// Each window is handed the document it works on: there is none to look up.
template <class Document>
concept LooksUpTheDocument = requires
{
    Document::The();
};
static_assert(!LooksUpTheDocument<ZEUI_Document>);

// The view as the document sees it.
class FakeView : public ZEUI_DocumentObserver {
public:
    void DocumentChanged() override { ++changes; }
    int ActivePage() const override { return active; }
    void RefreshPage(int index) override { refreshed.push_back(index); }
    int changes = 0;
    int active = -1;
    std::vector<int> refreshed;
};

class Document : public ShellRoadTest {
protected:
    void SetUp() override
    {
        ShellRoadTest::SetUp();
        // As the program starts: the workbench registers the product the
        // reports name.
        ASSERT_TRUE(zeui_init_workbench());
        ASSERT_TRUE(LogOnAnalyst());
        ASSERT_TRUE(zeui_check_repository());
        m_document.SetObserver(&m_view);
        m_road = SessionId("ROAD_1");
        ASSERT_GT(m_road, 0);
    }

    // A session with nothing in it.
    static long EmptySession(const char* name)
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_Tunesession session;
        session.Name(ZEST_String(name));
        session.Insert();
        txn.Commit();
        return session.Id();
    }

    // Rows of every ZE_ table of the copy's repository.
    std::map<std::string, long> Counts() const
    {
        std::map<std::string, long> counts;
        sqlite3* db = nullptr;
        sqlite3_open_v2((m_demo + "/repo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::vector<std::string> tables;
        sqlite3_exec(
            db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'ZE\\_%' ESCAPE '\\'",
            [](void* out, int, char** values, char**) {
                static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
                return 0;
            },
            &tables, nullptr);
        for (const std::string& t : tables) {
            sqlite3_exec(
                db, ("SELECT COUNT(*) FROM " + t).c_str(),
                [](void* out, int, char** values, char**) {
                    *static_cast<long*>(out) = std::stol(values[0]);
                    return 0;
                },
                &counts[t], nullptr);
        }
        sqlite3_close(db);
        return counts;
    }

    FakeFrontend m_frontend;
    ZEUI_Document m_document;
    FakeView m_view;
    long m_road = -999;
};

// Which pages a change makes stale, and the shown page refreshed for the
// scope and the rules.
TEST_F(Document, MarkPagesStaleFollowsItsTable)
{
    const struct {
        int changed;
        std::vector<int> stale;
        bool refresh;
    } cases[] = {
        {161, {187, 166, 172, 164}, false},
        {166, {172, 164}, false},
        {187, {166, 172, 164}, false},
        {191, {161, 166, 164}, true},
        {242, {166}, true},
        {172, {}, false},
        {286, {}, false},
    };
    for (const auto& c : cases) {
        for (int page : ZEUI_WORK_PAGES)
            m_document.ClearStale(page);
        m_view.refreshed.clear();
        m_view.active = 1;
        m_document.MarkPagesStale(c.changed);
        std::vector<int> stale;
        for (int page : ZEUI_WORK_PAGES) {
            if (m_document.Stale(page))
                stale.push_back(page);
        }
        std::vector<int> expected = c.stale;
        std::sort(expected.begin(), expected.end(), [](int a, int b) {
            auto at = [](int p) { return std::find(std::begin(ZEUI_WORK_PAGES), std::end(ZEUI_WORK_PAGES), p); };
            return at(a) < at(b);
        });
        EXPECT_EQ(stale, expected) << c.changed;
        EXPECT_EQ(m_view.refreshed, c.refresh ? std::vector<int>{1} : std::vector<int>{}) << c.changed;
    }
    // No page shown (the no-session page): nothing to refresh.
    m_view.active = -1;
    m_view.refreshed.clear();
    m_document.MarkPagesStale(191);
    EXPECT_TRUE(m_view.refreshed.empty());
}

// Open, then a session whose read fails: the first stays open with its id
// and name, the view is not rebuilt; close goes back to no session.
TEST_F(Document, AFailedOpenKeepsThePreviousSession)
{
    EXPECT_FALSE(m_document.HasSession());
    EXPECT_EQ(m_document.Title(), "No tuning session");
    ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
    EXPECT_EQ(m_view.changes, 1);
    EXPECT_EQ(m_document.Session().Id(), m_road);
    EXPECT_EQ(m_document.Title(), "ROAD_1");
    EXPECT_EQ(m_document.Session().Analysis_status(), ZEOBTS_COMPLETE);

    const long broken = EmptySession("BROKEN");
    RepositorySql({("DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(broken)).c_str()});
    m_frontend.Answer({ZEUI_ID_IGNORE});
    EXPECT_FALSE(m_document.Open(broken, "BROKEN"));
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Opening the tuning session did not succeed.");
    EXPECT_EQ(m_document.Session().Id(), m_road);
    EXPECT_EQ(m_document.SessionName(), "ROAD_1");
    EXPECT_EQ(m_view.changes, 1);

    // A running process blocks the close.
    {
        ZEUI_RunningProcess collection(ZEUI_PROCESS_COLLECTION);
        EXPECT_FALSE(m_document.Close());
        EXPECT_EQ(m_frontend.shown.back().text, "Please wait until the collection has ended.");
        EXPECT_TRUE(m_document.HasSession());
        EXPECT_TRUE(ZEUI_Document::IsCollecting(false));
        EXPECT_FALSE(ZEUI_Document::IsAnalyzing(true));
    }
    EXPECT_TRUE(m_document.Close());
    EXPECT_FALSE(m_document.HasSession());
    EXPECT_EQ(m_view.changes, 2);
}

// Delete Session: No keeps everything; Yes removes the session's rows; a
// delete that fails half-way (a trigger on the copy) removes nothing and
// keeps the session open.
TEST_F(Document, DeleteRemovesTheSessionOrNothing)
{
    const long empty = EmptySession("EMPTY");
    ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
    const std::map<std::string, long> before = Counts();
    ASSERT_GT(before.at("ZE_INSTANCE_PARAMS"), 0);
    ASSERT_GT(before.at("ZE_KB_AUDIT"), 0);

    m_frontend.Answer({ZEUI_ID_NO});
    EXPECT_FALSE(m_document.Delete());
    EXPECT_EQ(Counts(), before);

    ZEDB_ConnectionMgr::DisconnectRepository();
    RawRepositorySql(
        "CREATE TRIGGER ZE_KEEP_AUDIT BEFORE DELETE ON ZE_KB_AUDIT BEGIN SELECT RAISE(ABORT, 'kept'); END");
    {
        ASSERT_TRUE(LogOnAnalyst());
    }
    m_frontend.shown.clear();
    m_frontend.Answer({ZEUI_ID_YES, ZEUI_ID_IGNORE});
    EXPECT_FALSE(m_document.Delete());
    EXPECT_EQ(Counts(), before);
    EXPECT_TRUE(m_document.HasSession());
    ASSERT_EQ(m_frontend.shown.size(), 3u);
    EXPECT_EQ(m_frontend.shown[1].text, "Deleting the tuning session did not succeed.");
    EXPECT_EQ(m_frontend.shown[2].text,
              "The tuning session ROAD_1 was not deleted: nothing of it was removed, and it stays open.");

    RawRepositorySql("DROP TRIGGER ZE_KEEP_AUDIT");
    m_frontend.Answer({ZEUI_ID_YES});
    EXPECT_TRUE(m_document.Delete());
    EXPECT_FALSE(m_document.HasSession());
    const std::map<std::string, long> after = Counts();
    for (const char* table : {"ZE_INSTANCE_PARAMS", "ZE_INSTANCE_STATS", "ZE_VALIDATE", "ZE_KB_AUDIT", "ZE_ANALYSIS",
                              "ZE_TABLE", "ZE_INDEX", "ZE_COLUMN", "ZE_TABLESPACE"})
        EXPECT_EQ(after.at(table), 0) << table;
    EXPECT_EQ(after.at("ZE_TUNING_SESSION"), 1);
    EXPECT_EQ(SessionId("ROAD_1"), -999);
    EXPECT_EQ(SessionId("EMPTY"), empty);
}

// The open session deleted by another window (a second document on the
// same repository), then replaced by a session of the same name (as Load
// Sample replaces its own): this window says so once, by name, and closes
// it; a session that still exists is left alone without a word.
TEST_F(Document, ASessionDeletedOrReplacedElsewhereIsClosedHereWithOneMessage)
{
    ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
    m_frontend.shown.clear();
    EXPECT_FALSE(m_document.SessionGone());
    EXPECT_FALSE(m_document.LeaveIfGone());
    EXPECT_TRUE(m_document.HasSession());
    EXPECT_TRUE(m_frontend.shown.empty());

    {
        ZEUI_Document other;
        ASSERT_TRUE(other.Open(m_road, "ROAD_1"));
        m_frontend.Answer({ZEUI_ID_YES});
        ASSERT_TRUE(other.Delete());
    }
    m_frontend.shown.clear();
    const int changes = m_view.changes;
    EXPECT_TRUE(m_document.SessionGone());
    EXPECT_TRUE(m_document.LeaveIfGone());
    EXPECT_FALSE(m_document.HasSession());
    EXPECT_EQ(m_view.changes, changes + 1);
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text,
              "The tuning session ROAD_1 no longer exists: another window or program deleted or replaced it. It is "
              "closed here; nothing was written.");
    EXPECT_FALSE(m_document.LeaveIfGone());
    EXPECT_EQ(m_frontend.shown.size(), 1u);

    // Replaced: the row of the same name is another session.
    const long first = EmptySession("SAMPLE");
    ASSERT_TRUE(m_document.Open(first, "SAMPLE"));
    {
        ZEUI_Document other;
        ASSERT_TRUE(other.Open(first, "SAMPLE"));
        m_frontend.Answer({ZEUI_ID_YES});
        ASSERT_TRUE(other.Delete());
    }
    const long second = EmptySession("SAMPLE");
    ASSERT_NE(second, first);
    m_frontend.shown.clear();
    EXPECT_TRUE(m_document.LeaveIfGone());
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_NE(m_frontend.shown[0].text.find("SAMPLE no longer exists"), std::string::npos);
    EXPECT_FALSE(m_document.HasSession());
}

// Two schemas whose collection was interrupted: 23058 for each in order;
// Yes deletes the first, No keeps the second's rows.
TEST_F(Document, InterruptedSchemasAreSettledInOrder)
{
    const std::string road = std::to_string(m_road);
    RepositorySql({("UPDATE ZE_OBJECT SET ZE_STATUS = ZE_STATUS + 256 WHERE ZE_TYPE = 400 AND ZE_NAME IN "
                    "('HR', 'SALES') AND ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " +
                    road + ")")
                       .c_str(),
                   ("UPDATE ZE_OBJECT SET ZE_STATUS = ZE_STATUS + 256 WHERE ZE_ID = " + road).c_str()});
    m_frontend.Answer({ZEUI_ID_YES, ZEUI_ID_NO});
    ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
    ASSERT_EQ(m_frontend.shown.size(), 2u);
    EXPECT_EQ(m_frontend.shown[0].text,
              "The collection of schema HR was interrupted. Delete what was collected of it? (No keeps its rows.)");
    EXPECT_NE(m_frontend.shown[1].text.find("schema SALES"), std::string::npos);
    EXPECT_EQ(RepositoryNumber("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = 'HR'"), 0);
    EXPECT_EQ(RepositoryNumber("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = 'SALES'") & 0x100, 0);
    EXPECT_EQ(RepositoryNumber(("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + road).c_str()) & 0x100, 0);
}

// File Open: 23015 and no dialog without sessions; the chosen session is
// opened; Cancel opens nothing.
TEST_F(Document, FileOpenListsTheSessionsAndOpensTheChosenOne)
{
    int dialogs = 0;
    EXPECT_FALSE(zeui_file_open(m_document, [&](const std::vector<ZEUI_SessionEntry>& sessions) {
        ++dialogs;
        EXPECT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions.at(0).name, "ROAD_1");
        return std::nullopt;
    }));
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(m_document.HasSession());
    EXPECT_TRUE(
        zeui_file_open(m_document, [](const std::vector<ZEUI_SessionEntry>& sessions) { return sessions.front(); }));
    EXPECT_EQ(m_document.SessionName(), "ROAD_1");

    m_document.Close();
    RepositorySql({"DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 10"});
    EXPECT_FALSE(zeui_file_open(m_document, [&](const std::vector<ZEUI_SessionEntry>&) {
        ++dialogs;
        return std::nullopt;
    }));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(m_frontend.shown.back().text, "The repository holds no tuning session.");
    EXPECT_EQ(m_frontend.shown.back().style, 0x10000101u);
}

// A listing that fails and is given up (Ignore) ends File Open with its
// error alone: no dialog, no word about an empty repository.
TEST_F(Document, AFailedListingEndsFileOpenWithItsError)
{
    zedb_set_fault_hook([](ZEDB_Call call, int, void*) { return call == ZEDB_Call::Execute ? -1 : 0; });
    m_frontend.Answer({ZEUI_ID_IGNORE});
    int dialogs = 0;
    EXPECT_FALSE(zeui_file_open(m_document, [&](const std::vector<ZEUI_SessionEntry>&) {
        ++dialogs;
        return std::nullopt;
    }));
    zedb_set_fault_hook(nullptr);
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_NE(m_frontend.shown[0].text.find("did not succeed"), std::string::npos) << m_frontend.shown[0].text;
    EXPECT_FALSE(m_document.HasSession());
}

// The reports written through the commands equal the ones zetune wrote for
// the same session, apart from the dates.
std::string Undated(std::string text)
{
    static const std::regex dates(R"(\d\d[-/]\w{2,3}[-/]\d{2,4}[ T]?\d\d:\d\d(:\d\d)?)");
    return std::regex_replace(text, dates, "<date>");
}

TEST_F(Document, TheReportsEqualZetunes)
{
    ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
    const std::string sessionReport = m_scratch.Path("session.lis");
    // zetune's sections: all of them, the workload included.
    const long sections = zeui_section_word([](int) { return true; });
    EXPECT_EQ(sections, 0x1FF);
    EXPECT_TRUE(zeui_session_data_report(
        m_document.Session(), [&] { return std::optional<std::string>(sessionReport); }, [&] { return sections; }));
    EXPECT_EQ(Undated(FileText(sessionReport)), Undated(FileText(m_demo + "/ROAD_1.lis")));

    const std::string analysisReport = m_scratch.Path("analysis.lis");
    EXPECT_TRUE(zeui_analysis_report(m_document.Session(), [&] { return std::optional<std::string>(analysisReport); }));
    EXPECT_EQ(Undated(FileText(analysisReport)), Undated(FileText(m_demo + "/ROAD_1_analysis.lis")));
    EXPECT_TRUE(m_frontend.shown.empty());
}

TEST_F(Document, SectionWordsFollowTheBoxes)
{
    EXPECT_EQ(zeui_section_word([](int) { return true; }), 0x1FF);
    EXPECT_EQ(zeui_section_word([](int) { return false; }), 0);
    EXPECT_EQ(zeui_section_word([](int box) { return box == 1236; }), 0x010);  // Public Synonyms
    EXPECT_EQ(zeui_section_word([](int box) { return box == 5016; }), 0x020);  // Database Users
}

// The analysis report's questions and refusals; Cancel writes nothing.
TEST_F(Document, TheAnalysisReportAsksBeforeAnIncompleteOrRejectedAnalysis)
{
    ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
    ZEOB_Tunesession& session = m_document.Session();
    int chosen = 0;
    const ZEUI_ChooseFile choose = [&] {
        ++chosen;
        return std::optional<std::string>();
    };
    session.Analysis_status(ZEOBTS_INVALID);
    session.RejectedRecommendationCount(2);
    m_frontend.Answer({ZEUI_ID_OK, ZEUI_ID_CANCEL});
    EXPECT_FALSE(zeui_analysis_report(session, choose));
    ASSERT_EQ(m_frontend.shown.size(), 2u);
    EXPECT_EQ(m_frontend.shown[0].text.rfind("The analysis of this session is incomplete", 0), 0u);
    EXPECT_EQ(m_frontend.shown[1].text.rfind("Some recommendations of this session were rejected", 0), 0u);
    EXPECT_EQ(chosen, 0);
    session.Analysis_status(ZEOBTS_EMPTY);
    session.RejectedRecommendationCount(0);
    m_frontend.shown.clear();
    EXPECT_FALSE(zeui_analysis_report(session, choose));
    EXPECT_TRUE(m_frontend.shown.empty());
    EXPECT_EQ(chosen, 1);
    // Refused while any process runs; after the inner one ends the outer
    // one still refuses.
    ZEUI_RunningProcess collection(ZEUI_PROCESS_COLLECTION);
    {
        ZEUI_RunningProcess sample(ZEUI_PROCESS_SAMPLE);
    }
    EXPECT_FALSE(zeui_session_data_report(session, choose, [] { return 0x1FFL; }));
    EXPECT_EQ(m_frontend.shown.back().text, "Please wait until the collection has ended.");
    EXPECT_FALSE(zeui_analysis_report(session, choose));
    EXPECT_EQ(chosen, 1);
}

// The automation object: SetLogonInfo changes nothing; JobNotification
// shows the job's line from values of any type, never taking text for a
// format, each value capped.
TEST_F(Document, TheAutomationObjectTakesAnyValueSafely)
{
    std::shared_ptr<zeole::Dispatch> object;
    ASSERT_EQ(zeole::GetActiveObject("Zeui.Document", object), zeole::Status::Ok);
    zeole::DispatchDriver driver(object);
    std::vector<zeole::Variant> logon{zeole::Variant("u"), zeole::Variant("secret"), zeole::Variant("s"),
                                      zeole::Variant(std::int16_t{1})};
    driver.CallMethod("SetLogonInfo", logon);
    EXPECT_FALSE(m_document.HasSession());
    EXPECT_EQ(ZEDB_ConnectionMgr::Repository().Who().View(), "ANALYST@repo");
    EXPECT_TRUE(m_frontend.shown.empty());

    const std::string huge(1024 * 1024, 'x');
    const struct {
        const char* what;
        zeole::Variant notification;
        std::string line;
    } cases[] = {
        {"values of their types",
         zeole::SafeArray::Vector(zeole::VarType::Variant,
                                  {zeole::Variant(std::int32_t{12}), zeole::Variant(std::int32_t{7}),
                                   zeole::Variant("PROD"), zeole::Variant("node1"), zeole::Variant(std::int32_t{255})}),
         "Got job notification for job id 12\n            (now job id 7 on agent)\non PROD from node node1\n"
         "with status 0xff\n"},
        {"numbers as text, formats in the text",
         zeole::SafeArray::Vector(zeole::VarType::Variant,
                                  {zeole::Variant("13"), zeole::Variant("%s%n%1"), zeole::Variant("%s%d\n%x"),
                                   zeole::Variant(std::int32_t{5}), zeole::Variant(true)}),
         "Got job notification for job id 13\n            (now job id ? on agent)\non %s%d\\n%x from node 5\n"
         "with status 0x1\n"},
        {"not an array", zeole::Variant(std::int32_t{3}),
         "Got job notification for job id ?\n            (now job id ? on agent)\non ? from node ?\nwith status 0x?\n"},
        {"too short", zeole::SafeArray::Vector(zeole::VarType::I4, {zeole::Variant(std::int32_t{1})}),
         "Got job notification for job id 1\n            (now job id ? on agent)\non ? from node ?\nwith status 0x?\n"},
    };
    for (const auto& c : cases) {
        m_frontend.shown.clear();
        std::vector<zeole::Variant> args{c.notification};
        driver.CallMethod("JobNotification", args);
        ASSERT_EQ(m_frontend.shown.size(), 1u) << c.what;
        EXPECT_EQ(m_frontend.shown[0].text, c.line) << c.what;
        EXPECT_EQ(m_frontend.shown[0].style, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS);
    }
    m_frontend.shown.clear();
    std::vector<zeole::Variant> args{
        zeole::SafeArray::Vector(zeole::VarType::Variant,
                                 {zeole::Variant(std::int32_t{1}), zeole::Variant(std::int32_t{2}),
                                  zeole::Variant(huge), zeole::Variant("n"), zeole::Variant(std::int32_t{0})})};
    driver.CallMethod("JobNotification", args);
    EXPECT_NE(m_frontend.shown.at(0).text.find("on " + std::string(ZEUI_JOB_TEXT_MAX, 'x') + " from"),
              std::string::npos);
    EXPECT_LT(m_frontend.shown[0].text.size(), 600u);
}

}  // namespace
