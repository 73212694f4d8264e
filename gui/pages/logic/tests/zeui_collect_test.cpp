// The Collect tab's logic, without windows, on a copy of the setting zetune
// ran on: a collection through the tab (a new session made as New Session
// makes it, Setup Collection with the database, instance and schema pages,
// every owner chosen) writes
// the rows zetune's road writes for the same choices, directly and through
// the demo's database link; a class that fails half-way keeps its last date
// while the classes that ended record theirs; the refusals before the
// sheet.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "cvn_admin.h"
#include "cvn_secret.h"
#include "zeco_collect.h"
#include "zeco_process.h"
#include "zess_msgids.h"
#include "zedb_txn.h"
#include "zeob_base.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zepages_logic_env.h"
#include "zetu_road.h"
#include "zeui_collect.h"
#include "zeui_collect_msgids.h"
#include "zeui_logon.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeui_reports.h"
#include "zeui_ts_sheet.h"
#include "zeut_workbench.h"
#include "zewk_objects.h"

namespace {

using RowSet = std::multiset<std::string>;

class CollectTab : public PagesLogicTest {
protected:
    static std::string DemoPassword()
    {
        const char* p = std::getenv("CVN_DEMO_PASSWORD");
        return p && *p ? p : "manager";
    }

    // A session made as New Session makes it: one instance, direct or
    // through the demo's link; its id.
    static long GuiSession(const char* name, bool linked)
    {
        ZEUI_TS_Values v;
        v.name = name;
        if (linked) {
            v.connection.linkMode = true;
            v.connection.link = "DEMOLINK";
        } else {
            v.connection.user = "SYSTEM";
            v.connection.password = DemoPassword();
            v.connection.service = "demo";
        }
        return zeui_create_session(v, [](long) {});
    }
    // zetune's road: the same session and its collection (instance,
    // database, every schema).
    static long RoadSession(const char* name, bool linked)
    {
        ZEOB_Instance target;
        if (linked) {
            target.LinkName(ZEST_String("DEMOLINK"));
        } else {
            target.Username(ZEST_String("SYSTEM"));
            target.Password(ZEST_String(DemoPassword().c_str()));
            target.ServiceName(ZEST_String("demo"));
        }
        ZETU_Road road;
        road.NewSession(name, {{linked ? "DEMOLINK (DBlink)" : "demo", target}});
        road.Collect();
        return road.Session();
    }

    // Sets up the collection of the database and the instances only, as a
    // user does on the sheet: every page shown, Overwrite Existing of the
    // database unticked (the road replaces nothing), OK.
    static bool DatabaseAndInstances(ZEUI_CollectSheet& sheet)
    {
        EXPECT_EQ(sheet.PageCount(), 2);
        for (int i = 0; i < sheet.PageCount(); ++i)
            sheet.Page(i).Shown();
        ZEUI_CollectOptionsPage* database = sheet.Slot(ZEUI_CollectSlot::Database);
        database->SetCheck(zeres::ctl::kOverwrite, false);
        database->Clicked(zeres::ctl::kOverwrite);
        EXPECT_TRUE(sheet.OkEnabled());
        return sheet.Ok() == -1;
    }

    // The same with the schemas as zetune's road collects them: every
    // owner of the target, every kind, nothing replaced, the tool's own
    // statistics with the columns scanned.
    static bool DatabaseInstancesAndEveryOwner(ZEUI_CollectSheet& sheet)
    {
        EXPECT_EQ(sheet.PageCount(), 3);
        for (int i = 0; i < sheet.PageCount(); ++i)
            sheet.Page(i).Shown();
        ZEUI_CollectOptionsPage* database = sheet.Slot(ZEUI_CollectSlot::Database);
        database->SetCheck(zeres::ctl::kOverwrite, false);
        database->Clicked(zeres::ctl::kOverwrite);
        auto& schema = static_cast<ZEUI_CollectSchema&>(*sheet.Slot(ZEUI_CollectSlot::Schema));
        const auto click = [&](int id, bool on) {
            schema.SetCheck(id, on);
            schema.Clicked(id);
        };
        click(zeres::ctl::kGetSchemas, true);
        std::vector<ZECO_CollectItem*> owners;
        for (const ZELI_ListEntry* e = sheet.Driver().TargetSchemas()->Head(); e; e = e->Next())
            owners.push_back(static_cast<ZECO_CollectItem*>(e->Element()));
        // Every owner but the dictionary's, as the road chooses them.
        long chosen = 0;
        for (ZECO_CollectItem* owner : owners) {
            if (std::find(std::begin(ZETU_DICTIONARY_OWNERS), std::end(ZETU_DICTIONARY_OWNERS), owner->Name().View()) !=
                std::end(ZETU_DICTIONARY_OWNERS))
                continue;
            schema.Choice().Selected(ZEUI_ChoiceTree::DoNotCollect, owner);
            schema.TreesChanged();
            schema.Clicked(zeres::ctl::kMoveToCollect);
            ++chosen;
        }
        EXPECT_GE(chosen, 3);
        EXPECT_EQ(sheet.Driver().CollSchemaCount(), chosen);
        click(zeres::ctl::kOverwriteNone, true);
        click(zeres::ctl::kTunivarScan, true);
        click(zeres::ctl::kFullScan, true);
        click(zeres::ctl::kScanColumns, true);
        EXPECT_TRUE(sheet.OkEnabled());
        return sheet.Ok() == -1;
    }

    // The collection's rows of a session, each as its values joined by "|"
    // with ids replaced by the object's type and name path and dates left
    // out, by table: the objects under the session, the schemas and all
    // that lies under them among them (the session, system and instance
    // rows but their type and status), the instances' parameters, statistics and
    // sort statistics, the tablespaces, the session's collection dates
    // (whether each is set).
    std::map<std::string, RowSet> Collected(long session) const
    {
        std::map<long, std::string> key;
        std::map<std::string, RowSet> out;
        // Every object under the session with its key (its type and name
        // path), first; then its values, ids that point at another object
        // given as that object's key.
        std::vector<std::pair<std::string, std::map<std::string, std::string>>> objects;
        const std::function<void(long, const std::string&)> walk = [&](long parent, const std::string& path) {
            sqlite3* db = Open();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT * FROM ZE_OBJECT WHERE ZE_PARENT = ?", -1, &st, nullptr);
            sqlite3_bind_int64(st, 1, parent);
            std::vector<std::pair<long, std::string>> children;
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::map<std::string, std::string> row = Row(st);
                const long type = std::stol(row["ZE_TYPE"]);
                const bool named = type != 10 && type != 200 && type != 601;
                const std::string k = path + "/" + row["ZE_TYPE"] + (named ? ":" + row["ZE_NAME"] : "");
                objects.emplace_back(k, row);
                children.emplace_back(std::stol(row["ZE_ID"]), k);
            }
            sqlite3_finalize(st);
            sqlite3_close(db);
            for (const auto& [id, k] : children) {
                key[id] = k;
                walk(id, k);
            }
        };
        key[session] = "session";
        walk(session, "session");
        for (auto& [k, row] : objects) {
            const long type = std::stol(row["ZE_TYPE"]);
            std::string values = k;
            if (type != 10 && type != 200 && type != 601) {
                // The columns that hold another object's id (a column's,
                // constraint's or index's schema, a constraint's index, a
                // table's, index's, segment's or synonym's owner) give that
                // object's key.
                static const std::set<std::pair<long, std::string>> references = {
                    {402, "ZE_NUM_ATTR_01"}, {403, "ZE_NUM_ATTR_01"}, {403, "ZE_NUM_ATTR_05"}, {401, "ZE_NUM_ATTR_15"},
                    {408, "ZE_NUM_ATTR_01"}, {408, "ZE_NUM_ATTR_15"}, {414, "ZE_NUM_ATTR_01"}, {416, "ZE_NUM_ATTR_01"},
                    {501, "ZE_NUM_ATTR_01"}, {504, "ZE_NUM_ATTR_02"}, {505, "ZE_NUM_ATTR_02"},
                };
                // A constraint's and a cluster's statement: its text.
                static const std::set<std::pair<long, std::string>> statements = {{403, "ZE_NUM_ATTR_04"},
                                                                                  {413, "ZE_NUM_ATTR_05"}};
                for (auto& [column, value] : row) {
                    if (column == "ZE_ID" || column == "ZE_PARENT" || column.find("DATE") != std::string::npos)
                        continue;
                    if (references.count({type, column}) && value != "<null>")
                        value = key.count(std::atol(value.c_str())) ? key[std::atol(value.c_str())] : "?" + value;
                    if (statements.count({type, column}) && value != "<null>" && value != "0")
                        value = "[" + Statement(std::atol(value.c_str())) + "]";
                    // The page always names how statistics are taken (a
                    // full scan here), the road leaves it to the default:
                    // the index's mark of a computed statistic.
                    if (type == 408 && column == "ZE_NUM_ATTR_02")
                        value = std::to_string(std::atol(value.c_str()) & ~0x1000L);
                    values += "|" + column + "=" + value;
                }
            } else {
                values += "|status=" + row["ZE_STATUS"];
            }
            out["ZE_OBJECT"].insert(values);
        }

        const std::pair<const char*, std::vector<const char*>> tables[] = {
            {"ZE_INSTANCE_PARAMS", {"ZE_INSTANCE"}},
            {"ZE_INSTANCE_STATS", {"ZE_INSTANCE", "ZE_DATABASE"}},
            {"ZE_INSTANCE_SORT_STATS", {"ZE_INSTANCE", "ZE_DATABASE"}},
            {"ZE_TABLESPACE", {"ZE_TABLESPACE", "ZE_DATABASE"}},
            {"ZE_TUNING_SESSION", {"ZE_TUNING_SESSION"}},
        };
        for (const auto& [table, ids] : tables) {
            sqlite3* db = Open();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::map<std::string, std::string> row = Row(st);
                if (!key.count(std::stol(row[ids.front()])))
                    continue;
                std::string values;
                for (auto& [column, value] : row) {
                    if (std::find(ids.begin(), ids.end(), column) != ids.end())
                        value = key.count(std::stol(value)) ? key[std::stol(value)] : "?" + value;
                    // Dates: whether set. The demo's live counters move
                    // between two readings: their ratios are left out.
                    if (column.find("DATE") != std::string::npos)
                        value = value == "<null>" ? "never" : "set";
                    if (column.find("RATIO") != std::string::npos || column.find("QUEUE_LEN") != std::string::npos)
                        continue;
                    values += column + "=" + value + "|";
                }
                out[table].insert(values);
            }
            sqlite3_finalize(st);
            sqlite3_close(db);
        }
        return out;
    }

    // The text of a stored statement.
    std::string Statement(long id) const
    {
        const std::vector<std::string> rows = const_cast<CollectTab*>(this)->PagesRoadTest::Rows(
            "SELECT ZE_STATEMENT FROM ZE_SQL WHERE ZE_SQL_ID = " + std::to_string(id));
        return rows.empty() ? "?" + std::to_string(id) : rows.front();
    }

    // The rows only one side has ("" when none).
    static std::string Difference(const RowSet& gui, const RowSet& road)
    {
        std::string out;
        for (const std::string& r : gui) {
            if (!road.count(r))
                out += "gui only:  " + r + "\n";
        }
        for (const std::string& r : road) {
            if (!gui.count(r))
                out += "road only: " + r + "\n";
        }
        return out;
    }

    sqlite3* Open() const
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2((m_demo + "/repo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        return db;
    }
    static std::map<std::string, std::string> Row(sqlite3_stmt* st)
    {
        std::map<std::string, std::string> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const unsigned char* v = sqlite3_column_text(st, i);
            row[sqlite3_column_name(st, i)] = v ? reinterpret_cast<const char*>(v) : "<null>";
        }
        return row;
    }
    std::string Date(long session, const char* column) const
    {
        const std::vector<std::string> rows =
            const_cast<CollectTab*>(this)->PagesRoadTest::Rows(std::string("SELECT IFNULL(") + column +
                                                               ", 'never') FROM ZE_TUNING_SESSION WHERE "
                                                               "ZE_TUNING_SESSION = " +
                                                               std::to_string(session));
        return rows.empty() ? "" : rows.front();
    }
};

}  // namespace

TEST_F(CollectTab, ACollectionThroughTheTabWritesTheRowsZetunesWrites)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "through DEMOLINK" : "direct");
        const std::string suffix = linked ? "L" : "D";
        const long gui = GuiSession(("GUI_" + suffix).c_str(), linked);
        ASSERT_NE(gui, ZEVA_MISSING);
        ASSERT_TRUE(m_document.Open(gui, "GUI_" + suffix));
        ZEUI_CollectLogic tab(m_document);
        std::vector<std::string> labelsSeen;
        bool sawProcess = false;
        tab.OnChanged([&] {
            labelsSeen.push_back(tab.DateLabel(0) + "," + tab.DateLabel(1));
            sawProcess = sawProcess || ZEUI_RunningProcess::Current() == ZEUI_PROCESS_COLLECTION;
        });
        tab.Init();
        for (int i = 0; i < ZEUI_COLLECT_CLASSES; ++i) {
            EXPECT_TRUE(tab.ClassEnabled(i));
            EXPECT_EQ(tab.DateLabel(i), "Never");
        }
        EXPECT_FALSE(tab.ClassChecked(3)) << "the environment starts unticked";
        tab.SetClassChecked(4, false);
        tab.SetupCollection(DatabaseInstancesAndEveryOwner);
        EXPECT_TRUE(m_frontend.shown.empty()) << m_frontend.shown.front().text;
        EXPECT_TRUE(sawProcess);
        EXPECT_TRUE(tab.ButtonEnabled());
        EXPECT_EQ(tab.RemainingClasses(), 0);
        // While each class ran its label said so.
        EXPECT_NE(std::find(labelsSeen.begin(), labelsSeen.end(), "Never,Running ..."), labelsSeen.end());
        // The labels show the dates the rows hold.
        EXPECT_NE(Date(gui, "ZE_DATABASE_COLLDATE"), "never");
        EXPECT_NE(Date(gui, "ZE_INSTANCE_COLLDATE"), "never");
        EXPECT_NE(Date(gui, "ZE_SCHEMA_COLLDATE"), "never");
        EXPECT_EQ(tab.DateLabel(1), std::string(m_document.Session().InstanceCollDate().View()));
        EXPECT_EQ(tab.DateLabel(0), std::string(m_document.Session().DatabaseCollDate().View()));
        EXPECT_EQ(tab.DateLabel(2), std::string(m_document.Session().SchemaCollDate().View()));
        EXPECT_NE(tab.DateLabel(0), "Never");
        EXPECT_NE(tab.DateLabel(2), "Never");
        // A page shows the session's dates in the one form of the pages,
        // the month by its name (the reports' form is the setting's).
        const std::regex pageDate(R"(\d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{4} \d\d:\d\d:\d\d)");
        for (int i : {0, 1, 2})
            EXPECT_TRUE(std::regex_match(tab.DateLabel(i), pageDate)) << tab.DateLabel(i);
        EXPECT_TRUE(m_document.Stale(zeres::dlg::kNavigatorPage));

        const long road = RoadSession(("ROAD_" + suffix).c_str(), linked);
        std::map<std::string, RowSet> guiRows = Collected(gui);
        std::map<std::string, RowSet> roadRows = Collected(road);
        EXPECT_GT(guiRows["ZE_INSTANCE_PARAMS"].size(), 10u);
        EXPECT_EQ(guiRows["ZE_INSTANCE_STATS"].size(), 1u);
        EXPECT_GT(guiRows["ZE_TABLESPACE"].size(), 3u);
        EXPECT_GT(guiRows["ZE_OBJECT"].size(), 100u);
        for (const auto& [table, rows] : roadRows)
            EXPECT_EQ(Difference(guiRows[table], rows), "") << table;
    }
}

TEST_F(CollectTab, AClassThatFailsHalfWayKeepsItsLastDate)
{
    const long gui = GuiSession("GUI_F", false);
    ASSERT_NE(gui, ZEVA_MISSING);
    ASSERT_TRUE(m_document.Open(gui, "GUI_F"));
    // The target loses a view the database step reads.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_demo + "/demo.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP VIEW DBA_USERS", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ZEUI_CollectLogic tab(m_document);
    tab.Init();
    tab.SetClassChecked(2, false);
    tab.SetClassChecked(4, false);
    tab.SetupCollection(DatabaseAndInstances);
    // The instances ended first; the database was the last class left: the
    // one-button question, whose answer keeps what was collected.
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Collecting the database failed. What was collected before it is kept.");
    EXPECT_EQ(m_frontend.shown[0].style, ZEUI_MB_CONTINUE | ZEUI_MB_EXCLAMATION);
    EXPECT_NE(m_frontend.shown[0].details.find("DBA_USERS"), std::string::npos) << m_frontend.shown[0].details;
    EXPECT_EQ(Date(gui, "ZE_DATABASE_COLLDATE"), "never");
    EXPECT_NE(Date(gui, "ZE_INSTANCE_COLLDATE"), "never");
    EXPECT_EQ(tab.DateLabel(0), "Never");
    EXPECT_EQ(tab.DateLabel(1), std::string(m_document.Session().InstanceCollDate().View()));
    EXPECT_EQ(tab.RemainingClasses(), 0);
    EXPECT_TRUE(tab.ButtonEnabled());
    // The instances' rows were committed.
    const std::string instance = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 200 AND ZE_PARENT = (SELECT ZE_ID FROM "
                                 "ZE_OBJECT WHERE ZE_TYPE = 100 AND ZE_PARENT = " +
        std::to_string(gui) + "))";
    EXPECT_GT(
        std::stol(
            PagesRoadTest::Rows("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = " + instance).front()),
        10);
}

// Two tabs over one document (a sheet made while the old one still
// lives): a collection's reports reach the tab that runs it, never the tab
// made last.
TEST_F(CollectTab, EachTabReceivesTheReportsOfItsOwnCollection)
{
    const long gui = GuiSession("GUI_T", false);
    ASSERT_NE(gui, ZEVA_MISSING);
    ASSERT_TRUE(m_document.Open(gui, "GUI_T"));
    ZEUI_CollectLogic tab(m_document);
    ZEUI_CollectLogic later(m_document);
    tab.Init();
    later.Init();
    int laterChanges = 0;
    later.OnChanged([&] { ++laterChanges; });
    tab.SetClassChecked(2, false);
    tab.SetClassChecked(4, false);
    tab.SetupCollection(DatabaseAndInstances);
    EXPECT_TRUE(m_frontend.shown.empty()) << m_frontend.shown.front().text;
    // Each class of the run counted off in the tab that ran it.
    EXPECT_EQ(tab.RemainingClasses(), 0);
    EXPECT_EQ(tab.DateLabel(1), std::string(m_document.Session().InstanceCollDate().View()));
    EXPECT_EQ(laterChanges, 0);
    EXPECT_EQ(later.DateLabel(0), "Never");
    EXPECT_EQ(later.DateLabel(1), "Never");
}

// ROAD_1 (collected, its workload analysed, as zetune left it) collected
// again with the sheet's defaults (its schemas replaced), then the session
// data report: the report is whole, and only the chosen file is left.
TEST_F(CollectTab, TheSessionDataReportAfterACollectionWithTheDefaults)
{
    ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
    ZEUI_CollectLogic tab(m_document);
    tab.Init();
    m_frontend.Answer({ZEUI_ID_YES});  // collect the analysed session again
    tab.SetupCollection([](ZEUI_CollectSheet& sheet) {
        for (int i = 0; i < sheet.PageCount(); ++i)
            sheet.Page(i).Shown();
        // The schemas as a user chooses them: Get Schemas, every
        // application owner moved to Collect; the rest as the sheet offers.
        auto& schema = static_cast<ZEUI_CollectSchema&>(*sheet.Slot(ZEUI_CollectSlot::Schema));
        schema.SetCheck(zeres::ctl::kGetSchemas, true);
        schema.Clicked(zeres::ctl::kGetSchemas);
        for (const ZELI_ListEntry* e = sheet.Driver().TargetSchemas()->Head(); e; e = e->Next()) {
            auto* owner = static_cast<ZECO_CollectItem*>(e->Element());
            for (const char* name : {"HR", "OE", "SALES"}) {
                if (owner->Name().View() == name) {
                    schema.Choice().Selected(ZEUI_ChoiceTree::DoNotCollect, owner);
                    schema.TreesChanged();
                    schema.Clicked(zeres::ctl::kMoveToCollect);
                }
            }
        }
        for (int i = 0; i < sheet.PageCount(); ++i)
            EXPECT_TRUE(sheet.Page(i).Ready()) << sheet.Page(i).TemplateId() << " " << sheet.Page(i).StatusMessage();
        EXPECT_TRUE(sheet.OkEnabled());
        return sheet.Ok() == -1;
    });
    EXPECT_NE(Date(m_road, "ZE_SCHEMA_COLLDATE"), "never");
    ASSERT_EQ(m_frontend.shown.size(), 1u) << m_frontend.shown.back().text << m_frontend.shown.back().details;
    m_frontend.shown.clear();

    const std::string dir = m_scratch.Path("reports");
    std::filesystem::create_directory(dir);
    const std::string file = dir + "/ROAD_1.lis";
    EXPECT_TRUE(zeui_session_data_report(
        m_document.Session(), [&] { return std::optional<std::string>(file); }, [] { return 0x1FFL; }));
    for (const auto& shown : m_frontend.shown)
        ADD_FAILURE() << shown.text << "\n" << shown.details;
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* part : {"Schema report: HR", "Workload", "WHERE"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The requests name the tables of the new collection at once, not only
    // after the next analysis: no statement's analysis names a table the
    // collection replaced, and the report's rows name theirs.
    const std::string road = std::to_string(m_road);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZE_SQL_CONTEXT C WHERE C.ZE_SQL_ID IN (SELECT ZE_SQL_ID FROM ZE_REQUEST "
                   "WHERE ZE_TUNE = " +
                   road + ") AND C.ZE_TABLE NOT IN (SELECT ZE_ID FROM ZE_OBJECT)"),
              std::vector<std::string>{"0"});
    EXPECT_NE(Rows("SELECT COUNT(*) FROM ZE_SQL_CONTEXT C WHERE C.ZE_SQL_ID IN (SELECT ZE_SQL_ID FROM ZE_REQUEST "
                   "WHERE ZE_TUNE = " +
                   road + ")"),
              std::vector<std::string>{"0"});
    for (const char* row : {"400 SELECT CUSTOMERS", "400 INSERT ORDERS", "1200 UPDATE INVENTORIES"})
        EXPECT_NE(text.find(row), std::string::npos) << row;
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(dir))
        files.push_back(f.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"ROAD_1.lis"});
}

TEST_F(CollectTab, RefusalsBeforeTheSheet)
{
    ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
    ZEUI_CollectLogic tab(m_document);
    tab.Init();
    int sheets = 0;
    const auto cancel = [&](ZEUI_CollectSheet& sheet) {
        ++sheets;
        EXPECT_EQ(sheet.PageCount(), 4);
        return false;
    };
    // ROAD_1 was analysed: the question first; No ends the command.
    ASSERT_EQ(m_document.Session().Analysis_status(), ZEOBTS_COMPLETE);
    m_frontend.Answer({ZEUI_ID_NO});
    tab.SetupCollection(cancel);
    EXPECT_EQ(sheets, 0);
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].style, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION);
    // Yes, then Cancel in the sheet: the analysis stays complete.
    m_frontend.Answer({ZEUI_ID_YES});
    tab.SetupCollection(cancel);
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(AnalysisState(m_road).substr(0, 1), "2");
    EXPECT_NE(tab.Collector(), nullptr);

    // Another process runs: 23020 and nothing else.
    m_frontend.shown.clear();
    {
        ZEUI_RunningProcess other(ZEUI_PROCESS_EXPORT);
        tab.SetupCollection(cancel);
    }
    EXPECT_EQ(sheets, 1);
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text,
              std::string(zeui_message_text(ZEUI_MSG_PROCESS_RUNNING, zeui_process_text(ZEUI_PROCESS_EXPORT)).View()));

    // The session's duration collector still runs on this computer: the
    // instances are left out (23201) and the sheet has no Instance page.
    ZECO_StartTime stamp;
    ASSERT_TRUE(zeco_process_start_time(getpid(), &stamp));
    {
        ZEOB_Tunesession& s = m_document.Session();
        s.InstDurationProcessId(getpid());
        s.InstDurationComputer(zeco_computer_name(30));
        s.InstDurationCrTimeLow(static_cast<int32_t>(stamp.Low));
        s.InstDurationCrTimeHigh(static_cast<int32_t>(stamp.High));
        s.ZEOB_Base::Update();
    }
    m_frontend.shown.clear();
    m_frontend.Answer({ZEUI_ID_YES});
    tab.SetupCollection([&](ZEUI_CollectSheet& sheet) {
        ++sheets;
        EXPECT_EQ(sheet.PageCount(), 3);
        EXPECT_EQ(sheet.Slot(ZEUI_CollectSlot::Instance), nullptr);
        return false;
    });
    EXPECT_EQ(sheets, 2);
    EXPECT_FALSE(tab.ClassChecked(1));
    ASSERT_EQ(m_frontend.shown.size(), 2u);
    EXPECT_EQ(m_frontend.shown[1].text, std::string(zeui_message_text(ZEUI_MSG_NO_INSTANCE_CLASS).View()));
    EXPECT_EQ(m_frontend.shown[1].style, ZEUI_MB_CONTINUE);

    // A scope without any area: every class off, nothing shown.
    ZEOB_Tunesession& s = m_document.Session();
    s.Focus_SGA(0), s.Focus_ParallelQuery(0), s.Focus_IO(0), s.Focus_Sort(0);
    s.Focus_SQLTuning(0), s.Focus_AccessMethods(0), s.Focus_Sizing(0), s.Focus_Placement(0);
    tab.Init();
    for (int i = 0; i < ZEUI_COLLECT_CLASSES; ++i) {
        EXPECT_FALSE(tab.ClassEnabled(i));
        EXPECT_FALSE(tab.ClassChecked(i));
    }
    m_frontend.Answer({ZEUI_ID_YES});
    tab.SetupCollection(cancel);
    EXPECT_EQ(sheets, 2);
}
// The duration collector started from the Instance page logs on with the
// program's repository log-on, which the successful Connect Repository
// kept sealed and the program hands the tab as its log-on
// source: its samples reach the repository, and the password (with a "/"
// and an "@" in it) stands in none of its arguments, its environment or any
// file. Without a kept log-on the collection says why and starts nothing.
class DurationFromThePage : public CollectTab {
protected:
    void TearDown() override
    {
        if (m_pid > 0)
            kill(static_cast<pid_t>(m_pid), SIGKILL);
        ZEUI_Logon::ForgetRepository();
        zeut_set_wip(nullptr);
        CollectTab::TearDown();
    }

    long Number(const std::string& sql) const
    {
        const std::vector<std::string> rows = PagesRoadTest::Rows(sql);
        return rows.empty() || rows.front().empty() ? 0 : std::stol(rows.front());
    }
    long Recorded(long session, int n) const
    {
        return Number("SELECT ZE_NUM_ATTR_0" + std::to_string(n) +
                      " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(session));
    }
    bool Running(long session) const
    {
        ZECO_StartTime start;
        start.Low = static_cast<uint32_t>(Recorded(session, 4));
        start.High = static_cast<uint32_t>(Recorded(session, 5));
        return zeco_process_running(Recorded(session, 3), start, zeco_computer_name(30), 30) == 1;
    }
    // Statistics samples of the session's instances.
    long Samples(long session) const
    {
        return Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS WHERE ZE_COLLECT_DATE IS NOT NULL AND ZE_INSTANCE IN "
                      "(SELECT i.ZE_ID FROM ZE_OBJECT i JOIN ZE_OBJECT d ON i.ZE_PARENT = d.ZE_ID WHERE i.ZE_TYPE = "
                      "200 AND d.ZE_PARENT = " +
                      std::to_string(session) + ")");
    }
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Setup Collection with only the Instance page: statistics for the
    // first duration, the frequency as offered.
    void CollectForAnHour(ZEUI_CollectLogic& tab)
    {
        tab.Init();
        for (const int i : {0, 2, 3, 4})
            tab.SetClassChecked(i, false);
        tab.SetupCollection([](ZEUI_CollectSheet& sheet) {
            EXPECT_EQ(sheet.PageCount(), 1);
            ZEUI_CollectOptionsPage& page = sheet.Page(0);
            page.Shown();
            page.Selected(zeres::ctl::kDuration, {1});
            return sheet.Ok() == -1;
        });
    }

    long m_pid = -1;
};

// The window is slow to paint after the collector has started (a loaded
// machine): the run's transaction commits only after the collector's first
// period. The collector's first sample still closes the duration's first
// interval, against the start's own first sample: every interval has its
// row. Six minutes at 30 an hour (two-second periods) in place of the
// page's hour, so that the whole run fits in a few seconds.
TEST_F(DurationFromThePage, ARunThatCommitsAfterTheCollectorsFirstPeriodKeepsEveryInterval)
{
    // The collector's period, injected: an interval of two of its minutes,
    // each minute one second (zecoin_time_unit).
    constexpr int kIntervalMinutes = 2;
    constexpr auto kSecondsPerMinute = std::chrono::seconds(1);
    constexpr auto kPeriod = kIntervalMinutes * kSecondsPerMinute;
    setenv("corvan_home", ZEPAGES_COLLECTOR_HOME, 1);
    setenv("zecoin_time_unit", std::to_string(kSecondsPerMinute.count()).c_str(), 1);
    zeut_set_wip(ZEUI_StatusTextCallback);
    m_frontend.statusBar = true;
    const long gui = GuiSession("GUI_LATE", false);
    ASSERT_NE(gui, ZEVA_MISSING);
    ASSERT_TRUE(m_document.Open(gui, "GUI_LATE"));
    ZEUI_CollectLogic tab(m_document, zeui_collector_logon());
    const std::string started(zeui_message_text(ZESS_MSG_DURATION_STARTED).View());
    bool delayed = false;
    m_frontend.onPump = [&] {
        if (delayed || m_frontend.status.find(started) == std::string::npos)
            return;
        delayed = true;
        std::this_thread::sleep_for(2 * kPeriod);
    };
    tab.Init();
    for (const int i : {0, 2, 3, 4})
        tab.SetClassChecked(i, false);
    tab.SetupCollection([&](ZEUI_CollectSheet& sheet) {
        sheet.Page(0).Shown();
        sheet.Page(0).Selected(zeres::ctl::kDuration, {1});
        if (sheet.Ok() != -1)
            return false;
        tab.Collector()->CollInstStatDuration(6);
        tab.Collector()->CollInstStatFrequency(30);
        tab.Collector()->CollInstStatInterval(kIntervalMinutes);
        return true;
    });
    m_frontend.onPump = nullptr;
    EXPECT_TRUE(delayed);
    EXPECT_TRUE(m_frontend.shown.empty()) << m_frontend.shown.front().details;
    m_pid = Recorded(gui, 3);
    ASSERT_GT(m_pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Running(gui) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(Running(gui));
    m_pid = -1;
    // Three intervals of two minutes, each with its own row; the run closed.
    EXPECT_EQ(Samples(gui), 3);
    const std::string instances = "(SELECT i.ZE_ID FROM ZE_OBJECT i JOIN ZE_OBJECT d ON i.ZE_PARENT = d.ZE_ID WHERE "
                                  "i.ZE_TYPE = 200 AND d.ZE_PARENT = " +
        std::to_string(gui) + ")";
    EXPECT_EQ(Number("SELECT COUNT(DISTINCT ZE_COLLECT_DATE) FROM ZE_INSTANCE_STATS WHERE ZE_COLLECT_INTERVAL = 2 AND "
                     "ZE_INSTANCE IN " +
                     instances),
              3);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS_BEGIN WHERE ZE_INSTANCE IN " + instances), 0);
}

TEST_F(DurationFromThePage, TheCollectorLogsOnWithTheProgramsLogonFromItsInputOnly)
{
    setenv("corvan_home", ZEPAGES_COLLECTOR_HOME, 1);
    setenv("zecoin_time_unit", "1", 1);
    const long gui = GuiSession("GUI_Z", false);
    ASSERT_NE(gui, ZEVA_MISSING);
    ASSERT_TRUE(m_document.Open(gui, "GUI_Z"));
    ZEUI_CollectLogic tab(m_document, zeui_collector_logon());

    // Nothing kept: the instances are collected, the collector is refused.
    ZEUI_Logon::ForgetRepository();
    CollectForAnHour(tab);
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_NE(m_frontend.shown[0].details.find("ZE-" + std::to_string(ZESS_MSG_COLLECTOR_NO_LOGON) + ":"),
              std::string::npos)
        << m_frontend.shown[0].details;
    EXPECT_EQ(Recorded(gui, 3), 0);
    EXPECT_FALSE(m_document.Session().InstDurationCollRunning());

    // The analyst's password becomes one with "/" and "@"; Connect
    // Repository keeps it.
    const std::string password = "Zc0/in@p4ss";
    std::string error;
    ASSERT_EQ(CVN_SetPassword(m_demo + "/repo.db", kUser, password, &error), 0) << error;
    ZEDB_ConnectionMgr::DisconnectRepository();
    {
        ZEUI_Logon logon;
        logon.User() = kUser;
        logon.Password() = password;
        logon.Service() = kService;
        ASSERT_TRUE(logon.Ok());
    }
    m_frontend.shown.clear();
    const long before = Samples(gui);
    CollectForAnHour(tab);
    EXPECT_TRUE(m_frontend.shown.empty()) << m_frontend.shown.front().details;
    EXPECT_EQ(tab.Collector()->Flags() & ZECO_F_DURATION, ZECO_F_DURATION);
    m_pid = Recorded(gui, 3);
    ASSERT_GT(m_pid, 0);
    EXPECT_TRUE(m_document.Session().InstDurationCollRunning());
    const std::string proc = "/proc/" + std::to_string(m_pid);
    std::string cmdline = ReadAll(proc + "/cmdline");
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    EXPECT_EQ(cmdline,
              std::string(ZEPAGES_COLLECTOR_HOME) + "bin/zecoin " +
                  std::to_string(tab.Collector()->CollInstStatDuration()) + " " +
                  std::to_string(tab.Collector()->CollInstStatFrequency()) + " " + std::to_string(gui) + " ");
    const std::string environment = ReadAll(proc + "/environ");
    EXPECT_FALSE(environment.empty());
    EXPECT_EQ(environment.find(password), std::string::npos);

    // Its samples arrive; the files it has open meanwhile are noted.
    std::set<std::string> files;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Samples(gui) == before && std::chrono::steady_clock::now() < deadline && Running(gui)) {
        // The process may end meanwhile: errors end the listing, no throw.
        std::error_code ec;
        for (std::filesystem::directory_iterator fd(proc + "/fd", ec), end; !ec && fd != end; fd.increment(ec)) {
            std::error_code link;
            const std::filesystem::path target = std::filesystem::read_symlink(fd->path(), link);
            if (!link && std::filesystem::is_regular_file(target, link))
                files.insert(target.string());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_GT(Samples(gui), before) << "the collector logged on and sampled";
    // At the page's frequency: the interval the page gave the driver.
    EXPECT_EQ(Number("SELECT MAX(ZE_COLLECT_INTERVAL) FROM ZE_INSTANCE_STATS WHERE ZE_DATABASE = " +
                     std::to_string(tab.Collector()->DatabaseId())),
              tab.Collector()->CollInstStatInterval());
    EXPECT_TRUE(Running(gui));
    kill(static_cast<pid_t>(m_pid), SIGTERM);
    for (int i = 0; i < 100 && Running(gui); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(Running(gui));
    m_pid = -1;
    EXPECT_NE(files.count(m_demo + "/repo.db"), 0u);
    // No file of the setting holds the password: neither those the
    // collector had open nor any other.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_scratch.Path()))
        if (entry.is_regular_file())
            files.insert(entry.path().string());
    for (const std::string& file : files)
        EXPECT_EQ(ReadAll(file).find(password), std::string::npos) << file;
}

// The collector is found beside the running program when no setting names
// an installation's home, whatever the working directory.
TEST_F(DurationFromThePage, TheCollectorIsFoundBesideTheProgramFromAnyWorkingDirectory)
{
    unsetenv("corvan_home");
    setenv("zecoin_time_unit", "1", 1);
    const long gui = GuiSession("GUI_CWD", false);
    ASSERT_NE(gui, ZEVA_MISSING);
    ASSERT_TRUE(m_document.Open(gui, "GUI_CWD"));
    ZEUI_CollectLogic tab(m_document, zeui_collector_logon());
    const std::filesystem::path home = std::filesystem::current_path();
    const std::string elsewhere = m_scratch.Path("elsewhere");
    std::filesystem::create_directories(elsewhere);
    std::filesystem::current_path(elsewhere);
    CollectForAnHour(tab);
    std::filesystem::current_path(home);
    EXPECT_TRUE(m_frontend.shown.empty()) << m_frontend.shown.front().details;
    m_pid = Recorded(gui, 3);
    ASSERT_GT(m_pid, 0);
    std::string cmdline = ReadAll("/proc/" + std::to_string(m_pid) + "/cmdline");
    cmdline = cmdline.substr(0, cmdline.find('\0'));
    EXPECT_EQ(std::filesystem::canonical(cmdline),
              std::filesystem::canonical(std::string(ZEPAGES_RULES_DIR) + "/zecoin"));
    EXPECT_NE(Date(gui, "ZE_INSTANCE_COLLDATE"), "never");
}

// A collector that cannot be started: the instance class did not end (its
// date stays), and the marks the run set for the collector are taken back.
TEST_F(DurationFromThePage, AStartThatFailsKeepsTheDateAndTakesBackTheMarks)
{
    setenv("corvan_home", (m_scratch.Path("nowhere") + "/").c_str(), 1);
    const long gui = GuiSession("GUI_NOCOIN", false);
    ASSERT_NE(gui, ZEVA_MISSING);
    ASSERT_TRUE(m_document.Open(gui, "GUI_NOCOIN"));
    const std::string marks = "SELECT SUM((i.ZE_STATUS & 16384) != 0) FROM ZE_OBJECT i JOIN ZE_OBJECT d ON "
                              "i.ZE_PARENT = d.ZE_ID WHERE i.ZE_TYPE = 200 AND d.ZE_PARENT = " +
        std::to_string(gui);
    ASSERT_EQ(Number(marks), 0);
    ZEUI_CollectLogic tab(m_document, zeui_collector_logon());
    CollectForAnHour(tab);
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Collecting the instances failed. What was collected before it is kept.");
    EXPECT_NE(m_frontend.shown[0].details.find("ZE-07029:"), std::string::npos) << m_frontend.shown[0].details;
    EXPECT_EQ(Recorded(gui, 3), 0);
    EXPECT_EQ(Date(gui, "ZE_INSTANCE_COLLDATE"), "never");
    EXPECT_EQ(tab.DateLabel(1), "Never");
    EXPECT_EQ(Number(marks), 0);
    EXPECT_EQ(tab.RemainingClasses(), 0);
    EXPECT_TRUE(tab.ButtonEnabled());
}

class CollectWorkload : public CollectTab {
protected:
    // The workload of a session: each request by its application, program,
    // transaction and name.
    std::vector<std::string> Workload(long session)
    {
        // Each request with its statement and the figures of it and of its
        // transaction, program and application (a request's statement id
        // and the id of the request it belongs to, new with every import,
        // left out; so is a shared SQL area program's seconds since its
        // instance's start-up, which each import reads at its own moment).
        std::string figures;
        for (const char* o : {"a", "p", "t", "r"}) {
            for (int n = 1; n <= 15; ++n) {
                if ((std::string(o) == "r" && (n == 4 || n == 5)) || (std::string(o) == "p" && n == 4))
                    continue;
                figures += std::string(", ") + o + ".ZE_NUM_ATTR_" + (n < 10 ? "0" : "") + std::to_string(n);
            }
            figures += std::string(", ") + o + ".ZE_STATUS, " + o + ".ZE_POSITION";
        }
        return PagesRoadTest::Rows(
            "SELECT a.ZE_NAME || '/' || p.ZE_NAME || '/' || t.ZE_NAME || '/' || r.ZE_NAME, "
            "q.ZE_IMP, q.ZE_FREQ, q.ZE_ABS_IMP, q.ZE_ABS_FREQ, s.ZE_STATEMENT" +
            figures +
            " FROM ZE_OBJECT a JOIN ZE_OBJECT p ON p.ZE_PARENT = a.ZE_ID JOIN ZE_OBJECT t ON t.ZE_PARENT = p.ZE_ID "
            "JOIN ZE_OBJECT r ON r.ZE_PARENT = t.ZE_ID LEFT JOIN ZE_REQUEST q ON q.ZE_REQUEST = r.ZE_ID "
            "LEFT JOIN ZE_SQL s ON s.ZE_SQL_ID = q.ZE_SQL_ID WHERE a.ZE_TYPE = 701 AND a.ZE_PARENT = " +
            std::to_string(session) + " ORDER BY 1");
    }
};

// The workload the driver imports into ROAD_1 with zetune's road's way
// (the source, the workload replaced, invalid requests dropped), then the
// same through the Workload page as a user chooses it: the same requests,
// statements and figures; the workload's date recorded, the analysis out of
// date.
class WorkloadThroughThePage : public CollectWorkload {
protected:
    std::vector<std::string> DriverImport(ZECO_WorkloadFlags source, const std::string& file,
                                          const std::string& trace = "")
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_CommitHold hold;
        ZECO_Collect driver;
        driver.SessionId(m_road);
        driver.DatabaseId(ZEOB_Tunesession::GetDatabaseId(m_road));
        driver.CollectWorkload(1);
        driver.SetWorkloadFlag(source | ZECO_W_DISCARD_INVALID);
        driver.CollWkldKwfFilename(ZEST_String(file.c_str()));
        driver.CollWkldTraceConnect(ZEST_String(trace.c_str()));
        driver.Collect();
        txn.Commit();
        return Workload(m_road);
    }
    // choose: the user's clicks on the page (Overwrite and the source's own).
    void PageImport(ZECO_WorkloadFlags source, const std::function<void(ZEUI_CollectOptionsPage&)>& choose)
    {
        ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
        ZEUI_CollectLogic tab(m_document);
        tab.Init();
        for (const int i : {0, 1, 2, 3})
            tab.SetClassChecked(i, false);
        m_frontend.Answer({ZEUI_ID_YES});
        tab.SetupCollection([&](ZEUI_CollectSheet& sheet) {
            EXPECT_EQ(sheet.PageCount(), 1);
            ZEUI_CollectOptionsPage& page = sheet.Page(0);
            page.Shown();
            choose(page);
            page.Clicked(zeres::ctl::kOverwrite);
            return sheet.Ok() == -1;
        });
        ASSERT_EQ(m_frontend.shown.size(), 1u) << m_frontend.shown.back().text;
        EXPECT_EQ(tab.Collector()->WorkloadFlags(), source | ZECO_W_DISCARD_INVALID);
        m_traceConnect = std::string(tab.Collector()->CollWkldTraceConnect().View());
        EXPECT_EQ(tab.DateLabel(4), std::string(m_document.Session().WorkloadCollDate().View()));
        EXPECT_NE(tab.DateLabel(4), "Never");
        EXPECT_EQ(AnalysisState(m_road).substr(0, 1), "3");
    }

    // The trace log-on the page gave the driver.
    std::string m_traceConnect;
};

TEST_F(WorkloadThroughThePage, TheDemosKwfFile)
{
    const std::string file = std::string(ZEPAGES_RULES_DIR) + "/zetune_workload.kwf";
    const std::vector<std::string> road = DriverImport(ZECO_W_KWF_FILE, file);
    ASSERT_GT(road.size(), 10u);
    PageImport(ZECO_W_KWF_FILE, [&](ZEUI_CollectOptionsPage& page) {
        page.Clicked(zeres::ctl::kSourceFiles);
        page.Edited(zeres::ctl::kKwfFile, file, ZEUI_EditNotice::None);
        // Like requests kept apart, as the road imports.
        page.SetCheck(zeres::ctl::kCollapse, false);
        page.Clicked(zeres::ctl::kCollapse);
    });
    EXPECT_EQ(Workload(m_road), road);
}

TEST_F(WorkloadThroughThePage, TheSharedSqlAreaOfTheInstances)
{
    const std::vector<std::string> road = DriverImport(ZECO_W_SHARED_SQL, "");
    ASSERT_GT(road.size(), 5u);
    // The page's default source with instances: the shared SQL area.
    PageImport(ZECO_W_SHARED_SQL, [](ZEUI_CollectOptionsPage& page) {
        EXPECT_EQ(static_cast<ZEUI_CollectWorkload&>(page).CurrentSource(), ZEUI_CollectWorkload::Source::SharedSql);
    });
    // A request of the area is named after the statement's place in it,
    // which the first import's own statements move: compared by statement.
    const auto unnamed = [](const std::vector<std::string>& rows) {
        RowSet out;
        for (const std::string& r : rows)
            out.insert(std::regex_replace(r, std::regex("/REQ_[0-9]+\\|"), "/REQ|"));
        return out;
    };
    EXPECT_EQ(Difference(unnamed(Workload(m_road)), unnamed(road)), "");
}

TEST_F(WorkloadThroughThePage, TheTraceOfTheDemoWorkload)
{
    // The demo's trace database holds the demo workload traced while it
    // ran; the import's log goes into the test's directory.
    setenv("trace_log_filename", m_scratch.Path("trace").c_str(), 1);
    const ZECO_WorkloadFlags flags = ZECO_W_TRACE | ZECO_W_COLLAPSE | ZECO_W_TRACE_STATISTICS;
    const std::vector<std::string> road = DriverImport(flags, "", "SYSTEM/" + DemoPassword() + "@demo_trace");
    // The demo workload's orders, each request a traced statement.
    ASSERT_GT(road.size(), 20u);
    EXPECT_TRUE(std::any_of(road.begin(), road.end(), [](const std::string& r) {
        return r.find(
                   "|SELECT CUST_FIRST_NAME, CUST_LAST_NAME, CREDIT_LIMIT FROM OE.CUSTOMERS WHERE CUSTOMER_ID = :1|") !=
            std::string::npos;
    }));
    // The log-on typed on the page, its three parts apart.
    PageImport(flags, [](ZEUI_CollectOptionsPage& page) {
        page.Clicked(zeres::ctl::kTrace);
        EXPECT_EQ(static_cast<ZEUI_CollectWorkload&>(page).CurrentSource(), ZEUI_CollectWorkload::Source::Trace);
        page.Edited(zeres::ctl::kTraceUser, "SYSTEM", ZEUI_EditNotice::None);
        page.Edited(zeres::ctl::kTracePassword, DemoPassword(), ZEUI_EditNotice::None);
        page.Edited(zeres::ctl::kTraceService, "demo_trace", ZEUI_EditNotice::None);
    });
    EXPECT_EQ(m_traceConnect, "SYSTEM/" + DemoPassword() + "@demo_trace");
    // The page's import replaced the driver's with the same tree.
    EXPECT_EQ(Workload(m_road), road);
}

// The workload class is one unit of the run: a Cancel Process while its KWF
// import runs leaves nothing of it (the workload as before, its date kept)
// while the class collected before it keeps its rows and its date, and the
// question says so.
TEST_F(CollectWorkload, ACancelledKwfImportKeepsNothingOfTheWorkload)
{
    ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
    const std::vector<std::string> before = Workload(m_road);
    ASSERT_GT(before.size(), 10u);
    const std::string workloadDate = Date(m_road, "ZE_WORKLOAD_COLLDATE");
    const std::string instanceDate = Date(m_road, "ZE_INSTANCE_COLLDATE");
    ZEUI_CollectLogic tab(m_document);
    tab.Init();
    for (const int i : {0, 2, 3})
        tab.SetClassChecked(i, false);
    // The import's progress reaches the window, which pumps.
    zeut_set_wip(ZEUI_StatusTextCallback);
    zeut_set_refresh(ZEUI_PumpMessages);
    struct Quiet {
        ~Quiet()
        {
            zeut_set_wip(nullptr);
            zeut_set_refresh(nullptr);
        }
    } quiet;
    const std::string running(zeui_message_text(ZEUI_MSG_RUNNING).View());
    long importedAtCancel = 0;
    m_frontend.onPump = [&] {
        if (importedAtCancel == 0 && tab.DateLabel(4) == running && ZEWK_Workload::Req_count() >= 5) {
            importedAtCancel = ZEWK_Workload::Req_count();
            zeut_set_ctrl_c();
        }
    };
    m_frontend.Answer({ZEUI_ID_YES});
    tab.SetupCollection([&](ZEUI_CollectSheet& sheet) {
        EXPECT_EQ(sheet.PageCount(), 2);
        for (int i = 0; i < sheet.PageCount(); ++i)
            sheet.Page(i).Shown();
        ZEUI_CollectOptionsPage& workload = *sheet.Slot(ZEUI_CollectSlot::Workload);
        workload.Clicked(zeres::ctl::kSourceFiles);
        workload.Edited(zeres::ctl::kKwfFile, std::string(ZEPAGES_RULES_DIR) + "/zetune_workload.kwf",
                        ZEUI_EditNotice::None);
        return sheet.Ok() == -1;
    });
    m_frontend.onPump = nullptr;
    EXPECT_GE(importedAtCancel, 5);
    ASSERT_EQ(m_frontend.shown.size(), 2u);
    EXPECT_EQ(m_frontend.shown[1].text,
              "Collecting the workload was cancelled; nothing of it is kept. What was collected before it is kept.");
    EXPECT_EQ(m_frontend.shown[1].style, ZEUI_MB_CONTINUE | ZEUI_MB_EXCLAMATION);
    EXPECT_EQ(Workload(m_road), before);
    EXPECT_EQ(Date(m_road, "ZE_WORKLOAD_COLLDATE"), workloadDate);
    EXPECT_NE(Date(m_road, "ZE_INSTANCE_COLLDATE"), instanceDate);
    EXPECT_EQ(tab.DateLabel(1), std::string(m_document.Session().InstanceCollDate().View()));
    EXPECT_TRUE(tab.ButtonEnabled());
    EXPECT_EQ(zeut_ctrl_c_pressed(), 0);
}

// A KWF import into a session without a schema, where no statement can be
// checked: with Save Invalid Requests the class ends and says how many
// requests it kept marked invalid; without, it says how many it left out;
// both say why (the session has no schema), with a count per reason in
// the details in place of every request's messages.
TEST_F(CollectWorkload, ImportOutcomesSayWhatWasKeptInvalidOrLeftOut)
{
    const std::string file = std::string(ZEPAGES_RULES_DIR) + "/zetune_workload.kwf";
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved invalid" : "left out");
        m_frontend.shown.clear();
        const std::string name = save ? "GUI_SAVE" : "GUI_DROP";
        const long gui = GuiSession(name.c_str(), false);
        ASSERT_NE(gui, ZEVA_MISSING);
        ASSERT_TRUE(m_document.Open(gui, name));
        ZEUI_CollectLogic tab(m_document);
        tab.Init();
        for (const int i : {0, 1, 2, 3})
            tab.SetClassChecked(i, false);
        tab.SetupCollection([&](ZEUI_CollectSheet& sheet) {
            ZEUI_CollectOptionsPage& page = sheet.Page(0);
            page.Shown();
            page.Clicked(zeres::ctl::kSourceFiles);
            page.Edited(zeres::ctl::kKwfFile, file, ZEUI_EditNotice::None);
            page.SetCheck(zeres::ctl::kSaveInvalidRequests, save);
            page.Clicked(zeres::ctl::kSaveInvalidRequests);
            // Like requests kept apart: each request of the file stored.
            page.SetCheck(zeres::ctl::kCollapse, false);
            page.Clicked(zeres::ctl::kCollapse);
            return sheet.Ok() == -1;
        });
        ASSERT_EQ(m_frontend.shown.size(), 1u);
        const FakeFrontend::Shown& shown = m_frontend.shown[0];
        const std::vector<std::string> stored = Workload(gui);
        const long requests = 16;
        const std::string count = std::to_string(requests);
        if (save) {
            EXPECT_EQ(stored.size(), static_cast<size_t>(requests));
            EXPECT_EQ(
                shown.text.rfind("The workload was imported; " + count + " of its requests are kept marked invalid", 0),
                0u)
                << shown.text;
            EXPECT_EQ(shown.style, ZEUI_MB_OK | ZEUI_MB_INFORMATION);
            EXPECT_NE(Date(gui, "ZE_WORKLOAD_COLLDATE"), "never");
        } else {
            EXPECT_TRUE(stored.empty());
            EXPECT_EQ(shown.text.rfind("The workload import left out " + count + " requests", 0), 0u) << shown.text;
            EXPECT_EQ(shown.style, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
        }
        EXPECT_NE(shown.text.find("The session has no schema collected"), std::string::npos) << shown.text;
        // The details: one count and one example per reason, all the
        // requests counted.
        EXPECT_EQ(shown.details.find("ZE-"), shown.details.find("ZE-23347: Requests for the reason below: "))
            << shown.details;
        EXPECT_NE(shown.details.find("ZE-07073:"), std::string::npos) << shown.details;
        EXPECT_EQ(shown.details.find("ZE-07092:"), std::string::npos) << shown.details;
        long counted = 0;
        const std::regex reason("Requests for the reason below: ([0-9]+)\\.");
        for (std::sregex_iterator m(shown.details.begin(), shown.details.end(), reason), end; m != end; ++m)
            counted += std::stol((*m)[1]);
        EXPECT_EQ(counted, requests);
        EXPECT_EQ(tab.DateLabel(4), std::string(m_document.Session().WorkloadCollDate().View()));
        m_document.Close();
    }
}

// The same KWF file imported again with the default Append To Existing:
// the applications it had to number are named in the outcome, with what
// it means (was: numbered without a word, every request counted twice).
TEST_F(CollectWorkload, AnAppendThatNumbersApplicationsSaysSoByName)
{
    const std::string file = std::string(ZEPAGES_RULES_DIR) + "/zetune_workload.kwf";
    const long gui = GuiSession("GUI_TWICE", false);
    ASSERT_NE(gui, ZEVA_MISSING);
    ASSERT_TRUE(m_document.Open(gui, "GUI_TWICE"));
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(reading);
        m_frontend.shown.clear();
        ZEUI_CollectLogic tab(m_document);
        tab.Init();
        for (const int i : {0, 1, 2, 3})
            tab.SetClassChecked(i, false);
        tab.SetupCollection([&](ZEUI_CollectSheet& sheet) {
            ZEUI_CollectOptionsPage& page = sheet.Page(0);
            page.Shown();
            page.Clicked(zeres::ctl::kSourceFiles);
            page.Edited(zeres::ctl::kKwfFile, file, ZEUI_EditNotice::None);
            page.SetCheck(zeres::ctl::kSaveInvalidRequests, true);
            page.Clicked(zeres::ctl::kSaveInvalidRequests);
            return sheet.Ok() == -1;
        });
        ASSERT_EQ(m_frontend.shown.size(), 1u);
        const FakeFrontend::Shown& shown = m_frontend.shown[0];
        const std::size_t told = shown.text.find(" applications of the file were added beside applications");
        if (reading == 0) {
            EXPECT_EQ(told, std::string::npos) << shown.text;
            continue;
        }
        EXPECT_NE(shown.text.find("2 applications of the file were added beside applications of the same name, "
                                  "under numbered names: ORDER_ENTRY as ORDER_ENTRY_1, HR as HR_1. If the file was "
                                  "read before, their requests now count twice"),
                  std::string::npos)
            << shown.text;
        EXPECT_EQ(shown.style, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
    }
    m_document.Close();
}
