// The Implement page's logic on a copy of the setting zetune ran on: the
// files listed and written are the ones zetune wrote for ROAD_1 (byte for
// byte apart from the dates); an incomplete analysis lists nothing and is
// refused; rejected recommendations ask first; typed locations that could
// leave the directory or that another row holds are refused; an existing
// file is replaced only when the user agrees; a database name that is no
// file name and a link or a directory in the way fail only their files; a
// new analysis brings the default locations back.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "zeim_implement.h"
#include "zemm_message.h"
#include "zeui_analysis.h"
#include "zepages_logic_env.h"
#include "zeshell_fake_frontend.h"
#include "zeui_document.h"
#include "zeui_edit_list.h"
#include "zeui_implement.h"
#include "zeui_message.h"
#include "zeui_process.h"
#include "zeui_recommendations.h"
#include "zeui_startup.h"
#include "zeut_workbench.h"
#include "zeob_types.h"
#include "zeur_user_rule.h"
#include "zevd_validate.h"

namespace {

std::string Undated(const std::string& text)
{
    static const std::regex dates(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)");
    return std::regex_replace(text, dates, "<date>");
}

class Implement : public PagesLogicTest {
protected:
    void SetUp() override
    {
        PagesLogicTest::SetUp();
        m_out = m_scratch.Path("out");
        std::filesystem::create_directory(m_out);
        setenv("implement_directory", m_out.c_str(), 1);
        ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
        m_frontend.shown.clear();
    }
    void TearDown() override
    {
        unsetenv("implement_directory");
        PagesLogicTest::TearDown();
    }

    std::vector<std::string> Locations() const
    {
        std::vector<std::string> names;
        for (int row = 0; row < m_list.RowCount(); ++row)
            names.push_back(m_list.CellText(row, 1));
        return names;
    }
    std::vector<std::string> Written() const
    {
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::directory_iterator(m_out))
            names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ZEUI_EditList m_list{[](const std::string& text) { return static_cast<int>(text.size()) * 7; }};
    std::string m_out;
};

}  // namespace

// The files of ROAD_1 as zetune planned and wrote them: the same names in
// the same order, the same contents apart from the dates.
TEST_F(Implement, TheFilesAreTheRoads)
{
    ZEUI_ImplementLogic page(m_document, m_list);
    page.Init();
    ASSERT_TRUE(page.GenerateEnabled());
    EXPECT_EQ(m_list.Column(0).flags, ZEUI_EDIT_READONLY);
    EXPECT_EQ(m_list.Column(1).flags, ZEUI_EDIT_SINGLE);
    const std::vector<std::string> names = Locations();
    EXPECT_EQ(names, (std::vector<std::string>{"DEMO_idx.sql", "init_DEMO.ora", "DEMO_ts.sql", "DEMO_usr.sql"}));
    EXPECT_EQ(m_list.CellText(0, 0), std::string(page.Header(0).Description().View()));
    ASSERT_TRUE(page.GenerateFiles());
    EXPECT_TRUE(m_frontend.shown.empty());
    for (const std::string& name : names)
        EXPECT_EQ(Undated(FileText(m_out + "/" + name)), Undated(FileText(m_demo + "/ROAD_1_" + name))) << name;

    // The administrator's part on the copy's instance: the scripts run, the
    // parameter files apply, and the instance has every change.
    const std::string target = m_demo + "/demo.db";
    for (const std::string& name : names) {
        const std::string log = m_scratch.Path(name + ".log");
        EXPECT_EQ(Cvnadm(name.ends_with(".ora") ? "params" : "run", target, m_out + "/" + name, log), 0)
            << name << FileText(log);
    }
    const auto target_rows = [&](const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::string out;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* o, int, char** v, char**) {
                *static_cast<std::string*>(o) += std::string(v[0] ? v[0] : "<null>") + ";";
                return 0;
            },
            &out, nullptr);
        sqlite3_close(db);
        return out;
    };
    EXPECT_EQ(target_rows("SELECT name FROM sqlite_master WHERE name = 'ORDERS_CUSTOMER_ID_IX'"),
              "ORDERS_CUSTOMER_ID_IX;");
    EXPECT_EQ(target_rows("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'open_cursors'"), "100;");
    EXPECT_EQ(target_rows("SELECT MIN_EXTENTS || ' ' || PCT_INCREASE FROM CVN_TABLESPACE WHERE NAME = 'USERS'"),
              "2 10;");
    EXPECT_EQ(target_rows("SELECT DEFAULT_TABLESPACE FROM CVN_USER_ATTR WHERE NAME = 'HR'"), "TOOLS;");
}

// An incomplete analysis: no rows, Generate off, and 23115 when reached
// anyway; nothing written.
TEST_F(Implement, AnIncompleteAnalysisListsNothing)
{
    Raw("UPDATE ZE_TUNING_SESSION SET ZE_ANALYSIS_STATUS = 1");
    m_document.Session().SelectById();
    ZEUI_ImplementLogic page(m_document, m_list);
    page.Init();
    EXPECT_EQ(m_list.RowCount(), 0);
    EXPECT_FALSE(page.GenerateEnabled());
    EXPECT_FALSE(page.GenerateFiles());
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text.rfind("The analysis of this session is not complete", 0), 0u);
    EXPECT_TRUE(Written().empty());
}

// Rejected recommendations: 23116; Cancel writes nothing; OK writes the
// files.
TEST_F(Implement, RejectedRecommendationsAskFirst)
{
    Raw("UPDATE ZE_VALIDATE SET ZE_STATUS = ZE_STATUS | 65536");
    ZEUI_RecommendationLogic review(m_document);
    review.Fill();
    ASSERT_TRUE(review.Toggle(*review.TopLevel()[1]));  // the tablespace USERS
    ZEUI_ImplementLogic page(m_document, m_list);
    page.Init();
    m_frontend.Answer({ZEUI_ID_CANCEL});
    EXPECT_FALSE(page.GenerateFiles());
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text.rfind("Some recommendations of this session were rejected", 0), 0u);
    EXPECT_TRUE(Written().empty());
    m_frontend.Answer({ZEUI_ID_OK});
    ASSERT_TRUE(page.GenerateFiles());
    EXPECT_FALSE(Written().empty());
}

// One rule for every kind of recommendation: a rejection made on the
// Review page is kept by the session and outlives the next analysis for
// the same proposal. Here the open_cursors change of one instance and the
// index on a table's columns (a new proposal object each analysis): the
// files leave them out (the parameter commented out, the index not
// created), the next analysis makes both again, rejected, and counts them;
// the other instance's change stays accepted. Accepted again, nothing is
// kept and the analysis after accepts them. The instance linked is taken
// for a running instance of its own here (its identity not recorded, as in
// a repository collected before identities were), so that both instances
// have a parameter recommendation.
TEST_F(Implement, ARejectionOfEitherKindOutlivesTheNextAnalysis)
{
    Raw("UPDATE ZE_OBJECT SET ZE_STR_ATTR_07 = NULL WHERE ZE_TYPE = 200 AND ZE_NAME = 'linked'");
    ExampleRules();
    const auto analyse = [&] {
        ZEUI_AnalysisLogic analysis(m_document);
        analysis.Init();
        m_frontend.Answer({ZEUI_ID_YES});
        analysis.PerformAnalysis();
        m_frontend.shown.clear();
        m_frontend.ClearAnswers();
    };
    analyse();
    const std::string session = std::to_string(m_road);
    // The findings' rejected bits: the parameter's by instance, the index's
    // by its table and columns.
    const auto rejected = [&] {
        return Rows("SELECT O.ZE_NAME, V.ZE_STATUS & 1 FROM ZE_VALIDATE V, ZE_OBJECT O WHERE V.ZE_ID = " + session +
                    " AND V.ZE_ATTRIBUTE_NAME = 'open_cursors' AND O.ZE_ID = V.ZE_OBJECT_ID "
                    "UNION ALL SELECT I.ZE_TABLE_NAME || '(' || (SELECT GROUP_CONCAT(ZE_COLUMN_NAME) FROM "
                    "ZE_INDEX_COLUMN C WHERE C.ZE_INDEX = I.ZE_INDEX) || ')', V.ZE_STATUS & 1 FROM ZE_VALIDATE V, "
                    "ZE_INDEX I WHERE V.ZE_ID = " +
                    session +
                    " AND V.ZE_OBJECT_TYPE = 408 AND I.ZE_INDEX = V.ZE_OBJECT_ID AND I.ZE_TABLE_NAME = 'ORDERS' "
                    "ORDER BY 1");
    };
    const std::vector<std::string> none = {"ORDERS(CUSTOMER_ID,ORDER_DATE)|0", "direct|0", "linked|0"};
    const std::vector<std::string> both = {"ORDERS(CUSTOMER_ID,ORDER_DATE)|1", "direct|1", "linked|0"};
    ASSERT_EQ(rejected(), none);
    const std::string kept =
        "SELECT ZE_RECOMMENDATION FROM ZE_VALIDATE WHERE ZE_OBJECT_TYPE = 9002 AND ZE_ID = " + session + " ORDER BY 1";
    ZEUI_RecommendationLogic review(m_document);
    const auto toggle = [&] {
        review.Fill();
        long toggled = 0;
        for (ZEVD_Validate* finding : review.TopLevel()) {
            const bool parameter = finding->AttributeName().View() == "open_cursors" &&
                finding->Recommendation().View().ends_with("instance direct");
            const bool index = finding->ObjectType() == ZE_K_OBJ_INDEX &&
                finding->Recommendation().View().find("(CUSTOMER_ID, ORDER_DATE)") != std::string_view::npos;
            if (parameter || index) {
                EXPECT_TRUE(review.Toggle(*finding)) << finding->Recommendation().View();
                ++toggled;
            }
        }
        EXPECT_EQ(toggled, 2);
        ASSERT_TRUE(m_frontend.shown.empty()) << m_frontend.shown[0].text << "\n" << m_frontend.shown[0].details;
    };
    toggle();
    EXPECT_EQ(rejected(), both);
    const std::vector<std::string> keys = Rows(kept);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].rfind("219 ", 0), 0u) << keys[0];
    EXPECT_NE(keys[1].find(" OE.ORDERS (CUSTOMER_ID, ORDER_DATE)"), std::string::npos) << keys[1];
    // No "override" rule keeps the parameter's value any more.
    EXPECT_TRUE(Rows("SELECT * FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'override'").empty());

    const auto generate = [&] {
        for (const auto& f : std::filesystem::directory_iterator(m_out))
            std::filesystem::remove(f.path());
        ZEUI_ImplementLogic page(m_document, m_list);
        page.Init();
        m_frontend.Answer({ZEUI_ID_OK});
        EXPECT_TRUE(page.GenerateFiles());
        m_frontend.shown.clear();
        m_frontend.ClearAnswers();
        return std::make_tuple(FileText(m_out + "/init_DEMO.ora"), FileText(m_out + "/init_DEMO_linked.ora"),
                               FileText(m_out + "/DEMO_idx.sql"));
    };
    const std::string left_out = "\n#rejected: open_cursors = 100           #current value: 50\n";
    const std::string changed = "\nopen_cursors = 100                      #current value: 50\n";
    const auto expect_left_out = [&] {
        auto [direct, linked, indexes] = generate();
        EXPECT_NE(direct.find(left_out), std::string::npos) << direct;
        EXPECT_EQ(direct.find(changed), std::string::npos) << direct;
        EXPECT_NE(linked.find(changed), std::string::npos) << linked;
        EXPECT_EQ(indexes.find("(CUSTOMER_ID"), std::string::npos) << indexes;
    };
    expect_left_out();

    // The next analysis: the same proposals, rejected again and counted;
    // the files leave them out as before.
    analyse();
    EXPECT_EQ(rejected(), both);
    EXPECT_EQ(Rows(kept), keys);
    EXPECT_EQ(AnalysisState(m_road), "2 1 2");
    review.Fill();
    long shown_rejected = 0;
    for (ZEVD_Validate* finding : review.TopLevel())
        shown_rejected += zeui_recommendation_image(*finding) == ZEUI_IMAGE_REJECTED ? 1 : 0;
    EXPECT_EQ(shown_rejected, 2);
    expect_left_out();

    // Accepted again on the page: nothing kept, and the analysis after it
    // accepts both; the files carry them.
    toggle();
    EXPECT_EQ(rejected(), none);
    EXPECT_TRUE(Rows(kept).empty());
    analyse();
    EXPECT_EQ(rejected(), none);
    EXPECT_EQ(AnalysisState(m_road), "2 1 0");
    auto [direct, linked, indexes] = generate();
    EXPECT_NE(direct.find(changed), std::string::npos) << direct;
    EXPECT_NE(indexes.find("(CUSTOMER_ID"), std::string::npos) << indexes;
    // The other instance's file keeps its own name: it never takes the
    // name of the first instance's file, which it would replace.
    ZEUI_ImplementLogic page(m_document, m_list);
    page.Init();
    const std::vector<std::string> names = Locations();
    EXPECT_NE(std::find(names.begin(), names.end(), "init_DEMO_linked.ora"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "init_DEMO.ora"), names.end());
}

// A rejection made before rejections were kept: the finding's rejected bit
// alone, or for a parameter the "override" rule an earlier version left on
// the instance. The next analysis keeps both as rejections of their
// proposals and removes the rule.
TEST_F(Implement, EarlierRejectionsAreKeptByTheNextAnalysis)
{
    Raw("UPDATE ZE_OBJECT SET ZE_STR_ATTR_07 = NULL WHERE ZE_TYPE = 200 AND ZE_NAME = 'linked'");
    ExampleRules();
    const std::string session = std::to_string(m_road);
    Raw("UPDATE ZE_VALIDATE SET ZE_STATUS = ZE_STATUS | 1 WHERE ZE_OBJECT_TYPE = 408 AND ZE_ID = " + session);
    Raw("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_TYPE, ZE_RULE_NAME, ZE_INT, ZE_DATATYPE, ZE_RULE_ID) "
        "SELECT ZE_ID, 219, 'override', 50, 1, " +
        std::to_string(zeur_rule_id(ZE_K_OBJ_IP_OPEN_CURSORS, ZEST_String("override"))) +
        " FROM ZE_OBJECT WHERE ZE_TYPE = 200 AND ZE_NAME = 'linked'");
    ZEUI_AnalysisLogic analysis(m_document);
    analysis.Init();
    m_frontend.Answer({ZEUI_ID_YES});
    analysis.PerformAnalysis();
    const std::vector<std::string> indexes =
        Rows("SELECT ZE_STATUS & 1 FROM ZE_VALIDATE WHERE ZE_OBJECT_TYPE = 408 AND ZE_ID = " + session);
    ASSERT_FALSE(indexes.empty());
    EXPECT_EQ(indexes, std::vector<std::string>(indexes.size(), "1"));
    EXPECT_EQ(Rows("SELECT O.ZE_NAME || ':' || (V.ZE_STATUS & 1) FROM ZE_VALIDATE V, ZE_OBJECT O WHERE V.ZE_ID = " +
                   session + " AND V.ZE_OBJECT_TYPE = 219 AND O.ZE_ID = V.ZE_OBJECT_ID ORDER BY 1"),
              (std::vector<std::string>{"direct:0", "linked:1"}));
    EXPECT_TRUE(Rows("SELECT * FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'override'").empty());
    EXPECT_EQ(AnalysisState(m_road), "2 1 " + std::to_string(indexes.size() + 1));
}

// The end of a location edit: names that could leave the directory are
// refused (23270) and change nothing; a plain name is stored and written.
TEST_F(Implement, TypedLocationsAreChecked)
{
    ZEUI_ImplementLogic page(m_document, m_list);
    page.Init();
    const std::string first = m_list.CellText(0, 1);
    for (const std::string& bad : {std::string(""), std::string("../x.sql"), std::string("sub/x.sql"),
                                   std::string("$HOME"), std::string(".."), std::string("a\\b")}) {
        m_frontend.shown.clear();
        EXPECT_FALSE(page.SetLocation(0, bad)) << bad;
        ASSERT_EQ(m_frontend.shown.size(), 1u) << bad;
        EXPECT_NE(m_frontend.shown[0].text.find("is not a file name the implementation files can take"),
                  std::string::npos);
        EXPECT_EQ(m_frontend.shown[0].details, "") << bad;
        EXPECT_EQ(m_list.CellText(0, 1), first);
        EXPECT_EQ(std::string(page.Header(0).Location().View()), first);
    }
    // A location another row holds: its file would replace that row's.
    m_frontend.shown.clear();
    EXPECT_FALSE(page.SetLocation(0, m_list.CellText(3, 1)));
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text,
              m_list.CellText(3, 1) +
                  " is the location of another file of the list already: give each file a "
                  "location of its own.");
    EXPECT_EQ(m_list.CellText(0, 1), first);
    EXPECT_TRUE(page.SetLocation(0, first));  // its own location stays its own
    m_frontend.shown.clear();
    EXPECT_TRUE(page.SetLocation(0, "my_indexes.sql"));
    EXPECT_EQ(std::string(page.Header(0).Location().View()), "my_indexes.sql");
    ASSERT_TRUE(page.GenerateFiles());
    EXPECT_EQ(Undated(FileText(m_out + "/my_indexes.sql")), Undated(FileText(m_demo + "/ROAD_1_DEMO_idx.sql")));
    // A new analysis brings the default locations back.
    m_document.MarkPagesStale(zeres::dlg::kAnalyzePage);
    EXPECT_TRUE(page.RefreshIfStale());
    EXPECT_EQ(m_list.CellText(0, 1), first);
}

// An existing file is replaced only after Yes (23271); No keeps it.
TEST_F(Implement, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    ZEUI_ImplementLogic page(m_document, m_list);
    page.Init();
    const std::string path = m_out + "/" + m_list.CellText(0, 1);
    std::ofstream(path) << "mine\n";
    m_frontend.Answer({ZEUI_ID_NO});
    ASSERT_TRUE(page.GenerateFiles());
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, path + " exists already. Replace it?");
    EXPECT_EQ(FileText(path), "mine\n");
    m_frontend.shown.clear();
    m_frontend.Answer({ZEUI_ID_YES});
    ASSERT_TRUE(page.GenerateFiles());
    EXPECT_NE(FileText(path), "mine\n");

    // Every file kept: the command says that nothing was written, and the
    // status bar does not say where files went; no warning is left over
    // for the next command's details.
    zeut_set_wip(ZEUI_StatusTextCallback);
    m_frontend.statusBar = true;
    m_frontend.status.clear();
    m_frontend.shown.clear();
    m_frontend.Answer({ZEUI_ID_NO, ZEUI_ID_NO, ZEUI_ID_NO, ZEUI_ID_NO});
    ASSERT_TRUE(page.GenerateFiles());
    ASSERT_EQ(m_frontend.shown.size(), 5u);
    EXPECT_EQ(m_frontend.shown[4].text,
              "No implementation file was written to " + m_out + ": the 4 existing files stayed as they were.");
    EXPECT_EQ(m_frontend.status, "Done.");
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    zeut_set_wip(nullptr);
}

// A database whose name is no file name (as the target or an initial
// design names it) gets safe default names, and the program goes on; a
// link and a directory at two planned places refuse those two files, by
// place and why, while the others are written, owner-only, and the status
// bar says where they went.
TEST_F(Implement, UnsafeNamesAndThingsInTheWayFailOnlyTheirFiles)
{
    zeut_set_wip(ZEUI_StatusTextCallback);
    m_frontend.statusBar = true;
    const std::string database =
        Rows("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 100 AND ZE_PARENT = " + std::to_string(m_road)).front();
    Raw("UPDATE ZE_OBJECT SET ZE_NAME = 'DE/MO$..' WHERE ZE_ID = " + database);
    ZEUI_ImplementLogic page(m_document, m_list);
    page.Init();
    EXPECT_TRUE(m_frontend.shown.empty()) << m_frontend.shown.front().text;
    EXPECT_TRUE(m_frontend.quits.empty());
    const std::string safe = "DE_MO____" + database;
    EXPECT_EQ(
        Locations(),
        (std::vector<std::string>{safe + "_idx.sql", "init_" + safe + ".ora", safe + "_ts.sql", safe + "_usr.sql"}));
    EXPECT_EQ(m_list.Column(1).title, "Location in " + m_out);

    const std::string target = m_scratch.Path("elsewhere.sql");
    std::ofstream(target) << "elsewhere\n";
    ASSERT_EQ(symlink(target.c_str(), (m_out + "/" + Locations()[0]).c_str()), 0);
    std::filesystem::create_directory(m_out + "/" + Locations()[3]);
    EXPECT_FALSE(page.GenerateFiles());
    EXPECT_TRUE(m_frontend.quits.empty());
    ASSERT_EQ(m_frontend.shown.size(), 1u);  // no question before either
    // What was written and what not, as an outcome to take note of: no
    // retry, the details saying why each was refused, each path whole on
    // its line however long the directory's name.
    const FakeFrontend::Shown& refused = m_frontend.shown[0];
    EXPECT_EQ(refused.text,
              "Written: 2 of 4 implementation files. Not written: " + Locations()[0] + ", " + Locations()[3] +
                  ". The details say why.");
    EXPECT_EQ(refused.style & (ZEUI_MB_RETRY | ZEUI_MB_ABORT), 0u);
    for (const int row : {0, 3})
        EXPECT_NE(refused.details.find(m_out + "/" + Locations()[row] + " is not a regular file"), std::string::npos)
            << refused.details;
    EXPECT_EQ(m_frontend.status, "The implementation files are in " + m_out + ".");
    EXPECT_EQ(FileText(target), "elsewhere\n");
    for (const int row : {1, 2}) {
        struct stat st { };
        ASSERT_EQ(stat((m_out + "/" + Locations()[row]).c_str(), &st), 0) << Locations()[row];
        EXPECT_EQ(st.st_mode & 0777, 0600u) << Locations()[row];
    }

    // Out of the way, the files are written and the status bar says where.
    std::filesystem::remove(m_out + "/" + Locations()[0]);
    std::filesystem::remove(m_out + "/" + Locations()[3]);
    m_frontend.shown.clear();
    m_frontend.Answer({ZEUI_ID_YES, ZEUI_ID_YES});  // the two written before
    EXPECT_TRUE(page.GenerateFiles());
    EXPECT_EQ(m_frontend.shown.size(), 2u);
    EXPECT_EQ(m_frontend.status, "The implementation files are in " + m_out + ".");
    EXPECT_EQ(Written().size(), 4u);
    zeut_set_wip(nullptr);
}

// With no setting, the files go to the program's default directory (the
// demo setting's with "zeui DIR"); the setting wins over it.
TEST_F(Implement, TheDefaultDirectoryComesAfterTheSetting)
{
    const std::string demo = m_scratch.Path("demo-dir");
    std::filesystem::create_directory(demo);
    ZEUI_ImplementLogic page(m_document, m_list, demo);
    EXPECT_EQ(page.OutputDirectory(), m_out);
    unsetenv("implement_directory");
    EXPECT_EQ(page.OutputDirectory(), demo);
    page.Init();
    ASSERT_TRUE(page.GenerateFiles());
    EXPECT_TRUE(std::filesystem::exists(demo + "/DEMO_idx.sql"));
    ZEUI_EditList list{[](const std::string& text) { return static_cast<int>(text.size()) * 7; }};
    const ZEUI_ImplementLogic none(m_document, list, "");
    EXPECT_EQ(none.OutputDirectory(), ".");
}

// Refused while a process runs.
TEST_F(Implement, RefusedWhileAProcessRuns)
{
    ZEUI_ImplementLogic page(m_document, m_list);
    page.Init();
    {
        ZEUI_RunningProcess analysis(ZEUI_PROCESS_ANALYSIS);
        EXPECT_FALSE(page.GenerateFiles());
    }
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Please wait until the analysis has ended.");
    EXPECT_TRUE(Written().empty());
}
