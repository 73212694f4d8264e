// The Schema page of Setup Collection without windows, on a copy of the
// setting zetune ran on: the status line over the source, the choices and
// the inputs; statistics and SQL ANALYZE as the session and the instance
// allow; the scan extent kept across unrelated checks; what OK writes; and
// collections through the Collect tab with the page's choices: exactly the
// chosen schemas and tables are collected, directly and through the demo's
// link, nothing of another instance's choice survives, and the definition
// file gives the tables and columns the target gives.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cvn_secret.h"
#include "zeco_collect.h"
#include "zeco_services.h"
#include "zedb_connection.h"
#include "zedb_fault.h"
#include "zedb_txn.h"
#include "zedm_directory.h"
#include "zels_lschema.h"
#include "zeli_list.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zeob_types.h"
#include "zepages_logic_env.h"
#include "zeui_collect.h"
#include "zeui_collect_msgids.h"
#include "zeui_collect_schema.h"
#include "zeui_schema_msgids.h"
#include "zeui_schema_options.h"
#include "zeui_ts_sheet.h"

namespace {

using Page = ZEUI_CollectSchema;

class SchemaPage : public PagesLogicTest {
protected:
    void SetUp() override
    {
        PagesLogicTest::SetUp();
        ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
        m_frontend.shown.clear();
    }

    // A page of ROAD_1's sheet, shown.
    Page& NewPage()
    {
        m_driver.SessionId(m_road);
        m_driver.DatabaseId(m_document.Session().GetDatabaseId());
        m_sheet = std::make_unique<ZEUI_CollectSheet>(m_document.Session(), m_driver);
        auto& page = static_cast<Page&>(m_sheet->AddSchemaPage());
        page.Shown();
        return page;
    }
    static bool On(const Page& page, int id) { return page.Control(id).check == 1; }
    static void Click(Page& page, int id, bool on = true)
    {
        page.SetCheck(id, on);
        page.Clicked(id);
    }
    static ZECO_CollectItem* Named(ZELI_List& list, const std::string& name)
    {
        for (const ZELI_ListEntry* e = list.Head(); e; e = e->Next())
            if (static_cast<ZECO_CollectItem*>(e->Element())->Name().View() == name)
                return static_cast<ZECO_CollectItem*>(e->Element());
        return nullptr;
    }
    static ZEDM_Directory* Child(ZECO_CollectItem& schema, const std::string& name)
    {
        for (const ZELI_ListEntry* e = schema.Children()->Head(); e; e = e->Next())
            if (static_cast<ZEDM_Directory*>(e->Element())->Name().View() == name)
                return static_cast<ZEDM_Directory*>(e->Element());
        return nullptr;
    }
    // Moves a node of the page's trees from one side to the other as the
    // user does: select, then the button.
    static void Move(Page& page, ZEUI_ChoiceTree from, ZEDM_Directory& node)
    {
        page.Choice().Selected(from, &node);
        page.TreesChanged();
        page.Clicked(from == ZEUI_ChoiceTree::DoNotCollect ? zeres::ctl::kMoveToCollect
                                                           : zeres::ctl::kMoveToDoNotCollect);
    }

    static std::string DemoPassword()
    {
        const char* p = std::getenv("CVN_DEMO_PASSWORD");
        return p && *p ? p : "manager";
    }
    // A session made as New Session makes it (the instance "direct"
    // logging on to the demo), and a second instance through the demo's
    // link; the session's id.
    long SessionWithTwoInstances(const char* name)
    {
        ZEUI_TS_Values v;
        v.name = name;
        v.connection.user = "SYSTEM";
        v.connection.password = DemoPassword();
        v.connection.service = "demo";
        const long session = zeui_create_session(v, [](long) {});
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_Instance linked;
        linked.Parent(Database(session));
        linked.Name(ZEST_String("linked"));
        linked.LinkName(ZEST_String("DEMOLINK"));
        linked.Insert();
        txn.Commit();
        return session;
    }
    long Database(long session) const
    {
        return std::stol(
            Rows("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 100 AND ZE_PARENT = " + std::to_string(session))[0]);
    }
    // The schemas of the session's database and their tables, "OWNER" or
    // "OWNER.TABLE", sorted.
    std::vector<std::string> Collected(long session) const
    {
        return Rows("SELECT s.ZE_NAME || IFNULL('.' || t.ZE_NAME, '') FROM ZE_OBJECT s LEFT JOIN ZE_OBJECT t ON "
                    "t.ZE_PARENT = s.ZE_ID AND t.ZE_TYPE = 401 WHERE s.ZE_TYPE = 400 AND s.ZE_PARENT = " +
                    std::to_string(Database(session)) + " ORDER BY 1");
    }
    // Runs Setup Collection of the schema class only on the session, the
    // page's choices made by choose; then the collection.
    void CollectSchemas(long session, const char* name, const std::function<void(Page&)>& choose)
    {
        ASSERT_TRUE(m_document.Open(session, name));
        ZEUI_CollectLogic tab(m_document);
        tab.Init();
        for (int i = 0; i < ZEUI_COLLECT_CLASSES; ++i)
            tab.SetClassChecked(i, i == 2);
        bool ran = false;
        tab.SetupCollection([&](ZEUI_CollectSheet& sheet) {
            EXPECT_EQ(sheet.PageCount(), 1);
            auto& page = static_cast<Page&>(*sheet.Slot(ZEUI_CollectSlot::Schema));
            page.Shown();
            choose(page);
            ran = true;
            EXPECT_TRUE(sheet.OkEnabled());
            return sheet.Ok() == -1;
        });
        EXPECT_TRUE(ran);
    }

    ZECO_Collect m_driver;
    std::unique_ptr<ZEUI_CollectSheet> m_sheet;
};

}  // namespace

// The status line over the source, the choices and the inputs.
TEST_F(SchemaPage, TheStatusFollowsTheSourceTheChoicesAndTheInputs)
{
    Page& page = NewPage();
    // ROAD_1 has instances: the instance source, nothing fetched yet.
    EXPECT_TRUE(page.InstanceSource());
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_MOVE_A_SCHEMA);
    EXPECT_FALSE(page.Ready());
    Click(page, zeres::ctl::kGetSchemas);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_PAGE_READY);  // HR, OE, SALES collected before
    EXPECT_FALSE(page.Control(zeres::ctl::kGetSchemas).enabled);
    Click(page, zeres::ctl::kSchemaDefinitions, false);
    Click(page, zeres::ctl::kStatistics, false);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_CHOOSE_WHAT);
    Click(page, zeres::ctl::kStatistics, true);
    EXPECT_TRUE(page.Ready());

    // The files source: each missing input in turn.
    Click(page, zeres::ctl::kSourceSchemaFiles);
    EXPECT_FALSE(page.InstanceSource());
    const struct {
        bool schema, statistics;
        const char *name, *sql, *kwf;
        long message;
    } cases[] = {
        {true, true, "", "", "", ZEUI_MSG_ENTER_SCHEMA_NAME},
        {true, true, "\"\"", "a.sql", "a.kwf", ZEUI_MSG_ENTER_SCHEMA_NAME},
        {true, true, "oe", "", "a.kwf", ZEUI_MSG_ENTER_SQL_FILE},
        {true, true, "oe", "a.sql", "", ZEUI_MSG_ENTER_KWF_FILE},
        {false, true, "", "", "", ZEUI_MSG_ENTER_KWF_FILE},
        {false, false, "oe", "a.sql", "a.kwf", ZEUI_MSG_CHOOSE_WHAT},
        {true, false, "oe", "a.sql", "", ZEUI_MSG_PAGE_READY},
        {false, true, "", "", "a.kwf", ZEUI_MSG_PAGE_READY},
    };
    for (const auto& c : cases) {
        Click(page, zeres::ctl::kSchemaDefinitions, c.schema);
        Click(page, zeres::ctl::kStatistics, c.statistics);
        page.Edited(zeres::ctl::kSchemaNameEdit, c.name, ZEUI_EditNotice::None);
        page.Edited(zeres::ctl::kSqlFile, c.sql, ZEUI_EditNotice::None);
        page.Edited(zeres::ctl::kKwfFile, c.kwf, ZEUI_EditNotice::None);
        EXPECT_EQ(page.StatusMessage(), c.message) << c.name << " " << c.sql << " " << c.kwf;
        EXPECT_EQ(m_sheet->OkEnabled(), c.message == ZEUI_MSG_PAGE_READY);
    }
    // Back to the instance: the trees kept what they held.
    Click(page, zeres::ctl::kSourceInstance);
    EXPECT_EQ(page.Choice().ItemCount(ZEUI_ChoiceTree::Collect), 3);
    EXPECT_TRUE(page.Ready());
}

// Statistics need the access-method or sizing focus; without them the box
// starts unticked and disabled.
TEST_F(SchemaPage, StatisticsFollowTheSessionsFocus)
{
    EXPECT_TRUE(On(NewPage(), zeres::ctl::kStatistics));
    m_document.Session().Focus_AccessMethods(0);
    m_document.Session().Focus_Sizing(0);
    Page& page = NewPage();
    EXPECT_FALSE(On(page, zeres::ctl::kStatistics));
    EXPECT_FALSE(page.Control(zeres::ctl::kStatistics).enabled);
    EXPECT_FALSE(page.Control(zeres::ctl::kTunivarScan).enabled);
}

// SQL ANALYZE on an instance reached through a link: 23018, and the
// Tunivar scan stays with Scan Columns ticked; on the direct one it is
// taken.
TEST_F(SchemaPage, SqlAnalyzeIsRefusedThroughALink)
{
    Page& page = NewPage();
    const auto& instances = page.Control(zeres::ctl::kInstanceCombo).items;
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0].first, "direct");
    Click(page, zeres::ctl::kSqlAnalyze);
    EXPECT_TRUE(m_frontend.shown.empty());
    EXPECT_TRUE(On(page, zeres::ctl::kSqlAnalyze));
    EXPECT_FALSE(On(page, zeres::ctl::kScanColumns));
    Click(page, zeres::ctl::kTunivarScan);
    page.Selected(zeres::ctl::kInstanceCombo, {1});
    Click(page, zeres::ctl::kSqlAnalyze);
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text.rfind("The instance is reached through a database link", 0), 0u);
    EXPECT_TRUE(On(page, zeres::ctl::kTunivarScan));
    EXPECT_FALSE(On(page, zeres::ctl::kSqlAnalyze));
    EXPECT_TRUE(On(page, zeres::ctl::kScanColumns));
    EXPECT_FALSE(page.Choices().sqlAnalyze);
}

// The instances are sorted by name but for case in any script, as the
// repository upper-cases names: äa comes before Äb.
TEST_F(SchemaPage, InstancesAreSortedByNameButForCaseInAnyScript)
{
    const std::string type = std::to_string(ZE_K_OBJ_INSTANCE);
    const std::string direct = "UPDATE ZE_OBJECT SET ZE_NAME = 'Äb' WHERE ZE_NAME = 'direct' AND ZE_TYPE = " + type;
    const std::string linked = "UPDATE ZE_OBJECT SET ZE_NAME = 'äa' WHERE ZE_NAME = 'linked' AND ZE_TYPE = " + type;
    RepositorySql({direct.c_str(), linked.c_str()});
    std::vector<std::string> names;
    for (const auto& item : NewPage().Control(zeres::ctl::kInstanceCombo).items)
        names.push_back(item.first);
    EXPECT_EQ(names, (std::vector<std::string>{"äa", "Äb"}));
}

// The estimate and its row limit survive status checks that do not change
// the source; a change of source starts again from a full scan; choosing
// the estimate again starts from 100 rows.
TEST_F(SchemaPage, TheScanExtentChangesOnlyWithTheSource)
{
    Page& page = NewPage();
    Click(page, zeres::ctl::kEstimated);
    EXPECT_EQ(page.Control(zeres::ctl::kRowLimit).text.value_or(""), "100");
    page.Edited(zeres::ctl::kRowLimit, "5000", ZEUI_EditNotice::None);
    Click(page, zeres::ctl::kSchemaDefinitions, false);
    Click(page, zeres::ctl::kSchemaDefinitions, true);
    Click(page, zeres::ctl::kStatistics, true);
    page.Selected(zeres::ctl::kInstanceCombo, {1});
    Click(page, zeres::ctl::kSourceInstance);
    EXPECT_TRUE(page.Choices().estimate);
    EXPECT_EQ(page.Choices().rowLimit, 5000);
    EXPECT_TRUE(page.Control(zeres::ctl::kRowLimit).enabled);
    Click(page, zeres::ctl::kSourceSchemaFiles);
    EXPECT_FALSE(page.Choices().estimate);
    EXPECT_TRUE(On(page, zeres::ctl::kFullScan));
    Click(page, zeres::ctl::kSourceInstance);
    Click(page, zeres::ctl::kEstimated);
    EXPECT_EQ(page.Control(zeres::ctl::kRowLimit).text.value_or(""), "100");
}

// What OK writes: the schema flags of the choices, recomputed on every OK
// (nothing of a refused one stays); the row limit within 1..1,000,000; the
// files checked in the order KWF, schema name, SQL; an unopened page's
// defaults.
TEST_F(SchemaPage, OkWritesTheChoicesAndRefusesWhatCannotBeCollected)
{
    Page& page = NewPage();
    Click(page, zeres::ctl::kGetSchemas);
    Click(page, zeres::ctl::kEstimated);
    for (const auto& [limit, accepted] : std::vector<std::pair<std::string, bool>>{
             {"0", false}, {"1000001", false}, {"12x", false}, {"", false}, {"1", true}, {"1000000", true}}) {
        m_frontend.shown.clear();
        page.Edited(zeres::ctl::kRowLimit, limit, ZEUI_EditNotice::None);
        EXPECT_EQ(page.ApplyCollectOptions(m_driver), accepted) << limit;
        EXPECT_EQ(m_frontend.shown.empty(), accepted) << limit;
        if (!accepted) {
            EXPECT_EQ(page.FocusControl(), zeres::ctl::kRowLimit);
        }
    }
    EXPECT_EQ(m_driver.SchemaFlags(),
              ZECO_S_KINDS | ZECO_S_SHARE_CONNECTION | ZECO_S_REPLACE_SCHEMA | ZECO_S_OWN_STATS |
                  ZECO_S_TABLE_ESTIMATE | ZECO_S_TABLE_OPTION_1);
    EXPECT_EQ(m_driver.CollSchemaCardLimit(), 1000000);
    EXPECT_EQ(m_driver.CollSchemaInstanceId(), page.SelectedInstance());
    EXPECT_EQ(m_driver.CollectSchemas(), 1);

    // The files: a missing KWF file is named first, the SQL file only
    // afterwards; the flags of the instance source are gone.
    const std::string kwf = m_scratch.Path("stats.kwf");
    const std::string sql = m_scratch.Path("oe.sql");
    Click(page, zeres::ctl::kSourceSchemaFiles);
    page.Edited(zeres::ctl::kSchemaNameEdit, "oe", ZEUI_EditNotice::None);
    page.Edited(zeres::ctl::kSqlFile, sql, ZEUI_EditNotice::None);
    page.Edited(zeres::ctl::kKwfFile, kwf, ZEUI_EditNotice::None);
    m_frontend.shown.clear();
    EXPECT_FALSE(page.ApplyCollectOptions(m_driver));
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "The KWF file " + kwf + " does not exist.");
    EXPECT_EQ(page.FocusControl(), zeres::ctl::kKwfFile);
    EXPECT_FALSE(m_driver.IsSchemaFlag(ZECO_S_SHARE_CONNECTION));
    EXPECT_EQ(m_driver.CollSchemaCardLimit(), ZEVA_MISSING);
    std::ofstream(kwf) << "\n";
    page.Edited(zeres::ctl::kSchemaNameEdit, "\"oe", ZEUI_EditNotice::None);
    m_frontend.shown.clear();
    EXPECT_FALSE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(page.FocusControl(), zeres::ctl::kSchemaNameEdit);
    EXPECT_EQ(m_frontend.shown.at(0).text.rfind("The schema name has a double quote", 0), 0u);
    page.Edited(zeres::ctl::kSchemaNameEdit, "oe", ZEUI_EditNotice::None);
    m_frontend.shown.clear();
    EXPECT_FALSE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(page.FocusControl(), zeres::ctl::kSqlFile);
    std::ofstream(sql) << "\n";
    m_frontend.shown.clear();
    EXPECT_TRUE(page.ApplyCollectOptions(m_driver));
    EXPECT_TRUE(m_frontend.shown.empty());
    EXPECT_EQ(m_driver.SchemaFlags(),
              ZECO_S_KINDS | ZECO_S_VOLUME_FILE | ZECO_S_SQL_FILE | ZECO_S_REPLACE_SCHEMA | ZECO_S_OWN_STATS |
                  ZECO_S_TABLE_COMPUTE);
    EXPECT_EQ(std::string(m_driver.CollSchemaImportName().View()), "OE");
    EXPECT_EQ(std::string(m_driver.CollSchemaSqlFilename().View()), sql);
    EXPECT_EQ(std::string(m_driver.CollSchemaKwfFilename().View()), kwf);

    // A page whose tab was never opened applies its defaults: the instance
    // source, definitions and statistics.
    ZECO_Collect fresh;
    ZEUI_CollectSheet sheet(m_document.Session(), fresh);
    EXPECT_TRUE(sheet.AddSchemaPage().ApplyCollectOptions(fresh));
    EXPECT_EQ(fresh.SchemaFlags(),
              ZECO_S_KINDS | ZECO_S_SHARE_CONNECTION | ZECO_S_REPLACE_SCHEMA | ZECO_S_OWN_STATS | ZECO_S_TABLE_COMPUTE |
                  ZECO_S_TABLE_OPTION_1);
}

// Each option of the page through the three encodings it travels: the
// schema flags the page writes, the collect flags and modification mask the
// driver gives the schema, and the collect words the schema hands its tables
// and clusters. The numbers are spelled here because the repository keeps
// them: a renamed bit must not change one.
TEST_F(SchemaPage, EachOptionReachesItsStoredFlagAndCollectWord)
{
    const auto with = [](auto change) {
        ZEUI_SchemaChoices c;
        c.overwriteSchema = false;
        c.instanceSource = true;
        change(c);
        return c;
    };
    const struct {
        const char* option;
        ZEUI_SchemaChoices choices;
        long schemaFlags;
        long collectFlags;
        unsigned long mod;
        long tableWord, clusterWord;
    } cases[] = {
        {"the instance", with([](ZEUI_SchemaChoices&) {}), 0x1, 0, 0x40, 0, 0},
        {"the definitions", with([](ZEUI_SchemaChoices& c) { c.schema = true; }), 0x3F0001,
         0x10 | 0x8 | 0x2 | 0x100 | 0x40 | 0x80, 0x40, 0x40, 0x20},
        {"schema overwrite", with([](ZEUI_SchemaChoices& c) { c.schema = c.overwriteSchema = true; }), 0x3F0009, 0x1DA,
         0x41, 0x40, 0x20},
        {"table overwrite", with([](ZEUI_SchemaChoices& c) { c.schema = c.overwriteTable = true; }), 0x3F0011, 0x1DA,
         0x200040, 0x40, 0x20},
        {"statistics, the own scan", with([](ZEUI_SchemaChoices& c) { c.statistics = true; }), 0x21, 0x20000, 0x40, 0x1,
         0x1},
        {"SQL ANALYZE", with([](ZEUI_SchemaChoices& c) { c.statistics = c.sqlAnalyze = true; }), 0x41, 0x40000, 0x40,
         0x2, 0x2},
        {"estimate", with([](ZEUI_SchemaChoices& c) { c.statistics = c.estimate = true; }), 0xA1, 0x120000, 0x40, 0x9,
         0x1},
        {"full scan", with([](ZEUI_SchemaChoices& c) { c.statistics = c.fullScan = true; }), 0x121, 0xA0000, 0x40, 0x5,
         0x1},
        {"scan the columns", with([](ZEUI_SchemaChoices& c) { c.statistics = c.scanColumns = true; }), 0x221, 0x220000,
         0x40, 0x21, 0x1},
        {"the files", with([](ZEUI_SchemaChoices& c) {
             c.instanceSource = false;
             c.schema = c.statistics = true;
         }),
         0x3F0026, 0x201DA, 0x40, 0x41, 0x21},
    };
    for (const auto& k : cases) {
        const ZECO_SchemaFlags flags = zeui_schema_flags(k.choices);
        EXPECT_EQ(static_cast<long>(flags.Word()), k.schemaFlags) << k.option;
        ZECO_Collect driver;
        driver.SetSchemaFlag(flags);
        driver.CollSchemaCardLimit(100);
        ZECO_SchemaRequest schema;
        schema.Database = m_document.Session().GetDatabaseId();
        driver.SetSchemaCollectFlags(&schema);
        EXPECT_EQ(schema.Flags, k.collectFlags) << k.option;
        EXPECT_EQ(schema.Mod, k.mod) << k.option;
        EXPECT_EQ(static_cast<long>(ZELS_Lschema::Table_stats(schema.Flags).Word()), k.tableWord) << k.option;
        EXPECT_EQ(static_cast<long>(ZELS_Lschema::Cluster_stats(schema.Flags).Word()), k.clusterWord) << k.option;
    }
}

// Collections through the Collect tab. Session A: another instance chosen
// after Get Schemas and moves leaves nothing of the first choice; its
// schemas come through the demo's link: only SALES. Session B: OE whole
// and two tables of HR, directly: exactly those. Session C: OE from its
// definition file gives the tables and columns the target gave B.
TEST_F(SchemaPage, ExactlyTheChosenSchemasAndTablesAreCollected)
{
    const long a = SessionWithTwoInstances("SCHEMA_A");
    CollectSchemas(a, "SCHEMA_A", [&](Page& page) {
        Click(page, zeres::ctl::kGetSchemas);
        ZECO_CollectItem* oe = Named(*page.Sheet().Driver().TargetSchemas(), "OE");
        ASSERT_NE(oe, nullptr);
        Move(page, ZEUI_ChoiceTree::DoNotCollect, *oe);
        EXPECT_EQ(page.Sheet().Driver().CollSchemaCount(), 1);
        // The link's instance: the trees and the lists start again.
        page.Selected(zeres::ctl::kInstanceCombo, {1});
        EXPECT_EQ(page.Choice().ItemCount(ZEUI_ChoiceTree::Collect), 0);
        EXPECT_EQ(page.Sheet().Driver().TargetSchemas()->Count(), 0);
        EXPECT_TRUE(page.Control(zeres::ctl::kGetSchemas).enabled);
        EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_MOVE_A_SCHEMA);
        Click(page, zeres::ctl::kGetSchemas);
        ZECO_CollectItem* sales = Named(*page.Sheet().Driver().TargetSchemas(), "SALES");
        ASSERT_NE(sales, nullptr);
        Move(page, ZEUI_ChoiceTree::DoNotCollect, *sales);
    });
    std::vector<std::string> collected = Collected(a);
    ASSERT_FALSE(collected.empty());
    for (const std::string& row : collected)
        EXPECT_EQ(row.rfind("SALES", 0), 0u) << row;

    const long b = SessionWithTwoInstances("SCHEMA_B");
    int logons = 0;
    zedb_set_fault_hook(
        [](ZEDB_Call call, int, void* user) {
            *static_cast<int*>(user) += call == ZEDB_Call::LogOn ? 1 : 0;
            return 0;
        },
        &logons);
    CollectSchemas(b, "SCHEMA_B", [&](Page& page) {
        Click(page, zeres::ctl::kGetSchemas);
        ZELI_List& target = *page.Sheet().Driver().TargetSchemas();
        Move(page, ZEUI_ChoiceTree::DoNotCollect, *Named(target, "OE"));
        ZECO_CollectItem& hr = *Named(target, "HR");
        page.Choice().Expanding(ZEUI_ChoiceTree::DoNotCollect, hr);
        Move(page, ZEUI_ChoiceTree::DoNotCollect, *Child(hr, "EMPLOYEES"));
        Move(page, ZEUI_ChoiceTree::DoNotCollect, *Child(hr, "JOBS"));
        EXPECT_EQ(page.Sheet().Driver().CollSchemaCount(), 2);
    });
    zedb_set_fault_hook(nullptr);
    // Get Schemas, the expansion and the collection share one log-on; the
    // run closes it.
    EXPECT_EQ(logons, 1);
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
    std::vector<std::string> oe;
    std::vector<std::string> rest;
    for (const std::string& row : Collected(b))
        (row.rfind("OE", 0) == 0 ? oe : rest).push_back(row);
    EXPECT_EQ(rest, (std::vector<std::string>{"HR.EMPLOYEES", "HR.JOBS"}));
    // OE whole: every table zetune's road collected of it.
    std::vector<std::string> road;
    for (const std::string& row : Collected(m_road))
        if (row.rfind("OE", 0) == 0)
            road.push_back(row);
    EXPECT_EQ(oe, road);

    const long c = SessionWithTwoInstances("SCHEMA_C");
    CollectSchemas(c, "SCHEMA_C", [&](Page& page) {
        Click(page, zeres::ctl::kSourceSchemaFiles);
        Click(page, zeres::ctl::kStatistics, false);
        page.Edited(zeres::ctl::kSchemaNameEdit, "OE", ZEUI_EditNotice::None);
        page.Edited(zeres::ctl::kSqlFile, m_demo + "/ROAD_1_OE.sql", ZEUI_EditNotice::None);
    });
    EXPECT_EQ(Collected(c), oe);
    const auto columns = [&](long session) {
        return Rows("SELECT t.ZE_NAME || '.' || c.ZE_NAME FROM ZE_OBJECT s, ZE_OBJECT t, ZE_OBJECT c WHERE "
                    "s.ZE_TYPE = 400 AND s.ZE_NAME = 'OE' AND s.ZE_PARENT = " +
                    std::to_string(Database(session)) +
                    " AND t.ZE_PARENT = s.ZE_ID AND t.ZE_TYPE = 401 AND c.ZE_PARENT = t.ZE_ID AND c.ZE_TYPE = 402 "
                    "ORDER BY 1");
    };
    EXPECT_FALSE(columns(b).empty());
    EXPECT_EQ(columns(c), columns(b));
}
