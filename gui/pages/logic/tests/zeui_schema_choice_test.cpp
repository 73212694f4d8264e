// The Schema page's choice trees without windows, on a copy of the setting
// zetune ran on (ROAD_1 collected every owner of the demo instance but the
// dictionary's): Get Schemas places the schemas by the earlier collection,
// move sequences against the trees and counts that must follow, the lazy
// reading of tables, another instance and Get Schemas again emptying both
// trees, names too long for the repository left out; then what the page
// hands the driver (the flags, the merge).
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cvn_codes.h"
#include "cvn_secret.h"
#include "zeco_collect.h"
#include "zedb_connection.h"
#include "zedb_fault.h"
#include "zedm_directory.h"
#include "zeli_list.h"
#include "zepages_logic_env.h"
#include "zeshell_fake_frontend.h"
#include "zeui_message.h"
#include "zeui_process.h"
#include "zeui_schema_choice.h"
#include "zeui_schema_options.h"
#include "zeut_workbench.h"

namespace {

// What the trees show, as the view is told it.
class Trees : public ZEUI_SchemaChoiceView {
public:
    void SchemaInserted(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema) override { Side(tree).push_back(Name(schema)); }
    void TablesInserted(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema,
                        const std::vector<ZEDM_Directory*>& tables) override
    {
        ++batches;
        for (ZEDM_Directory* t : tables) {
            Side(tree).push_back(Name(schema) + "." + Name(*t));
            images[Name(*t)] = zeui_choice_image(*t);
        }
    }
    void ItemRemoved(ZEUI_ChoiceTree tree, ZEDM_Directory& node) override
    {
        std::vector<std::string>& side = Side(tree);
        const std::string name = node.Type() == ZE_K_OBJ_LSCHEMA ? Name(node) : Name(*node.Parent()) + "." + Name(node);
        side.erase(std::remove_if(side.begin(), side.end(),
                                  [&](const std::string& s) { return s == name || s.rfind(name + ".", 0) == 0; }),
                   side.end());
    }
    void Cleared() override
    {
        ++cleared;
        collect.clear();
        doNotCollect.clear();
    }
    void Reading(bool on) override { reading.push_back(on); }

    // A tree's items sorted, as a line: "HR HR.EMPLOYEES OE".
    static std::string Line(std::vector<std::string> side)
    {
        std::sort(side.begin(), side.end());
        std::string out;
        for (const std::string& s : side)
            out += (out.empty() ? "" : " ") + s;
        return out;
    }
    std::string Collect() const { return Line(collect); }
    std::string DoNotCollect() const { return Line(doNotCollect); }

    std::vector<std::string> collect, doNotCollect;
    std::map<std::string, int> images;
    int cleared = 0;
    int batches = 0;
    std::vector<bool> reading;

private:
    std::vector<std::string>& Side(ZEUI_ChoiceTree tree)
    {
        return tree == ZEUI_ChoiceTree::Collect ? collect : doNotCollect;
    }
    static std::string Name(ZEDM_Directory& node) { return std::string(node.Name().View()); }
};

class SchemaChoice : public PagesLogicTest {
protected:
    void SetUp() override
    {
        PagesLogicTest::SetUp();
        m_database = std::stol(
            Rows("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 100 AND ZE_PARENT = " + std::to_string(m_road))[0]);
        m_direct = Id("direct", 200);
        m_driver.SessionId(m_road);
        m_driver.DatabaseId(m_database);
        m_choice.SetView(&m_trees);
        m_choice.OnChoiceChanged([this] { ++m_checks; });
        m_choice.ChooseInstance(m_direct);
    }

    long Id(const std::string& name, int type) const
    {
        return std::stol(Rows("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = " + std::to_string(type) +
                              " AND ZE_NAME = '" + name + "'")[0]);
    }
    // The target schema node of that name (the driver's TargetSchemas).
    ZECO_CollectItem& Schema(const std::string& name)
    {
        for (const ZELI_ListEntry* e = m_driver.TargetSchemas()->Head(); e; e = e->Next())
            if (e->Element() && static_cast<ZECO_CollectItem*>(e->Element())->Name().View() == name)
                return *static_cast<ZECO_CollectItem*>(e->Element());
        ADD_FAILURE() << "no schema " << name;
        return *static_cast<ZECO_CollectItem*>(m_driver.TargetSchemas()->Head()->Element());
    }
    static ZEDM_Directory& Table(ZECO_CollectItem& schema, const std::string& name)
    {
        for (const ZELI_ListEntry* e = schema.Children()->Head(); e; e = e->Next())
            if (static_cast<ZEDM_Directory*>(e->Element())->Name().View() == name)
                return *static_cast<ZEDM_Directory*>(e->Element());
        ADD_FAILURE() << "no table " << name;
        return *static_cast<ZEDM_Directory*>(schema.Children()->Head()->Element());
    }
    // The count the driver keeps equals the schemas standing in "Collect".
    void ExpectCount(long n)
    {
        EXPECT_EQ(m_driver.CollSchemaCount(), n);
        EXPECT_EQ(m_choice.CollectSchemaCount(), n);
    }
    void Move(ZEUI_ChoiceTree from, ZEDM_Directory& node)
    {
        m_choice.Selected(from, &node);
        if (from == ZEUI_ChoiceTree::Collect) {
            EXPECT_TRUE(m_choice.MoveToDoNotCollectEnabled());
            m_choice.MoveToDoNotCollect();
        } else {
            EXPECT_TRUE(m_choice.MoveToCollectEnabled());
            m_choice.MoveToCollect();
        }
    }
    // Runs statements on the copy's demo instance directly.
    void Target(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_demo + "/demo.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    static bool Chosen(ZEDM_Directory& node) { return node.UserFlag() == 1 && (node.Status() & 0x4000) != 0; }

    ZECO_Collect m_driver;
    ZEUI_SchemaChoice m_choice{m_driver};
    Trees m_trees;
    long m_database = 0;
    long m_direct = 0;
    int m_checks = 0;
};

}  // namespace

// The images: schema, table, view.
TEST(ChoiceImage, FollowsTheNodesType)
{
    const struct {
        long type;
        int image;
    } cases[] = {{400, ZEUI_CHOICE_IMAGE_SCHEMA},
                 {1, ZEUI_CHOICE_IMAGE_TABLE},
                 {401, ZEUI_CHOICE_IMAGE_TABLE},
                 {2, ZEUI_CHOICE_IMAGE_VIEW}};
    for (const auto& c : cases) {
        ZEDM_Directory node;
        node.Type(c.type);
        EXPECT_EQ(zeui_choice_image(node), c.image) << c.type;
    }
}

// Collected before: in "Collect", tables read and marked but placed only on
// the first expansion; the others in "Do Not Collect", nothing read.
TEST_F(SchemaChoice, GetSchemasPlacesTheSchemasByTheEarlierCollection)
{
    ASSERT_TRUE(m_choice.GetSchemas());
    EXPECT_EQ(m_trees.Collect(), "HR OE SALES");
    EXPECT_EQ(m_trees.DoNotCollect(), "SYS");
    ExpectCount(3);
    EXPECT_EQ(m_checks, 1);
    EXPECT_TRUE(m_frontend.shown.empty());
    ZECO_CollectItem& hr = Schema("HR");
    EXPECT_TRUE(hr.Loaded());
    EXPECT_TRUE(hr.PartialLoad());
    EXPECT_EQ(hr.Id(), Id("HR", 400));
    EXPECT_TRUE(hr.CollectFlag());
    EXPECT_TRUE(Chosen(Table(hr, "EMPLOYEES")));
    EXPECT_FALSE(Schema("SYS").Loaded());
    EXPECT_EQ(Schema("SYS").UserFlag(), 0);

    // The first expansion places HR's tables (all collected before).
    m_choice.Expanding(ZEUI_ChoiceTree::Collect, hr);
    EXPECT_FALSE(hr.PartialLoad());
    EXPECT_NE(m_trees.Collect().find("HR.EMPLOYEES"), std::string::npos);
    EXPECT_EQ(m_trees.DoNotCollect(), "SYS");
    // A view carries the view image.
    EXPECT_EQ(m_trees.images["EMP_DETAILS"], ZEUI_CHOICE_IMAGE_VIEW);
    EXPECT_EQ(m_trees.images["EMPLOYEES"], ZEUI_CHOICE_IMAGE_TABLE);
}

// A schema collected before with a table not collected stands in both
// trees; its first expansion, in either tree, splits its tables by their
// repository state.
TEST_F(SchemaChoice, APartlyCollectedSchemaStandsInBothTreesAndSplitsOnExpansion)
{
    Raw("UPDATE ZE_OBJECT SET ZE_STATUS = 2048 WHERE ZE_TYPE = 401 AND ZE_NAME = 'JOBS'");
    ASSERT_TRUE(m_choice.GetSchemas());
    EXPECT_EQ(m_trees.Collect(), "HR OE SALES");
    EXPECT_EQ(m_trees.DoNotCollect(), "HR SYS");
    ZECO_CollectItem& hr = Schema("HR");
    EXPECT_FALSE(Chosen(Table(hr, "JOBS")));
    m_choice.Expanding(ZEUI_ChoiceTree::DoNotCollect, hr);
    EXPECT_EQ(m_trees.DoNotCollect(), "HR HR.JOBS SYS");
    EXPECT_NE(m_trees.Collect().find("HR.EMPLOYEES"), std::string::npos);
    EXPECT_EQ(m_trees.Collect().find("HR.JOBS"), std::string::npos);
    // The other tree's expansion reads nothing again.
    const std::string before = m_trees.Collect();
    m_choice.Expanding(ZEUI_ChoiceTree::Collect, hr);
    EXPECT_EQ(m_trees.Collect(), before);

    // JOBS to "Collect": no table of HR is left out, so HR leaves "Do Not
    // Collect"; the count stays.
    Move(ZEUI_ChoiceTree::DoNotCollect, Table(hr, "JOBS"));
    EXPECT_EQ(m_trees.DoNotCollect(), "SYS");
    EXPECT_TRUE(Chosen(Table(hr, "JOBS")));
    EXPECT_TRUE(Chosen(hr));
    ExpectCount(3);
}

// Move sequences: the last chosen table moved back takes its schema out of
// "Collect" and the count drops; a schema moved whole takes all its tables.
TEST_F(SchemaChoice, TheLastTableMovedBackTakesItsSchemaAlong)
{
    ASSERT_TRUE(m_choice.GetSchemas());
    ZECO_CollectItem& sales = Schema("SALES");
    m_choice.Expanding(ZEUI_ChoiceTree::Collect, sales);
    std::vector<ZEDM_Directory*> tables;
    for (const ZELI_ListEntry* e = sales.Children()->Head(); e; e = e->Next())
        tables.push_back(static_cast<ZEDM_Directory*>(e->Element()));
    ASSERT_GE(tables.size(), 2u);
    for (std::size_t i = 0; i + 1 < tables.size(); ++i) {
        Move(ZEUI_ChoiceTree::Collect, *tables[i]);
        EXPECT_FALSE(Chosen(*tables[i]));
        ExpectCount(3);
        EXPECT_TRUE(m_choice.InTree(ZEUI_ChoiceTree::Collect, sales));
        EXPECT_TRUE(m_choice.InTree(ZEUI_ChoiceTree::DoNotCollect, sales));
    }
    Move(ZEUI_ChoiceTree::Collect, *tables.back());
    ExpectCount(2);
    EXPECT_FALSE(m_choice.InTree(ZEUI_ChoiceTree::Collect, sales));
    EXPECT_FALSE(Chosen(sales));
    EXPECT_EQ(m_trees.Collect().find("SALES"), std::string::npos);
    EXPECT_TRUE(m_choice.InTree(ZEUI_ChoiceTree::DoNotCollect, sales));
    // The selection went with the move; ">" is off until one is selected.
    EXPECT_EQ(m_choice.Selection(ZEUI_ChoiceTree::Collect), nullptr);
    EXPECT_FALSE(m_choice.MoveToDoNotCollectEnabled());

    // The whole schema back: every table chosen, one item in "Collect".
    Move(ZEUI_ChoiceTree::DoNotCollect, sales);
    ExpectCount(3);
    EXPECT_FALSE(m_choice.InTree(ZEUI_ChoiceTree::DoNotCollect, sales));
    for (ZEDM_Directory* t : tables) {
        EXPECT_TRUE(Chosen(*t));
        EXPECT_TRUE(m_choice.InTree(ZEUI_ChoiceTree::Collect, *t));
    }
    EXPECT_EQ(m_choice.ItemCount(ZEUI_ChoiceTree::DoNotCollect), 1);  // SYS
}

// A schema never expanded moves alone; its first expansion in "Collect"
// reads its tables and chooses all of them. A whole schema moved back
// leaves nothing of it in "Collect".
TEST_F(SchemaChoice, AnUnreadSchemaMovesAloneAndReadsItsTablesWhenExpanded)
{
    ASSERT_TRUE(m_choice.GetSchemas());
    ZECO_CollectItem& sys = Schema("SYS");
    Move(ZEUI_ChoiceTree::DoNotCollect, sys);
    EXPECT_FALSE(sys.Loaded());
    EXPECT_EQ(m_trees.Collect(), "HR OE SALES SYS");
    EXPECT_EQ(m_trees.DoNotCollect(), "");
    ExpectCount(4);
    EXPECT_TRUE(Chosen(sys));
    m_choice.Expanding(ZEUI_ChoiceTree::Collect, sys);
    EXPECT_TRUE(sys.Loaded());
    EXPECT_GT(sys.Children()->Count(), 10);
    EXPECT_EQ(ZEUI_SchemaChoice::CountUnmarkedTables(sys), 0);
    EXPECT_EQ(m_choice.ItemCount(ZEUI_ChoiceTree::Collect), 4 + sys.Children()->Count());

    // HR, read but still to distribute, moved whole: all its tables go, and
    // a later expansion does not split them again.
    ZECO_CollectItem& hr = Schema("HR");
    Move(ZEUI_ChoiceTree::Collect, hr);
    EXPECT_FALSE(hr.PartialLoad());
    ExpectCount(3);
    EXPECT_EQ(ZEUI_SchemaChoice::CountMarkedTables(hr), 0);
    EXPECT_EQ(m_trees.Collect().find("HR"), std::string::npos);
    m_choice.Expanding(ZEUI_ChoiceTree::DoNotCollect, hr);
    EXPECT_EQ(m_trees.Collect().find("HR"), std::string::npos);
    EXPECT_EQ(m_choice.ItemCount(ZEUI_ChoiceTree::DoNotCollect), 1 + hr.Children()->Count());
}

// A double click on an unexpanded schema: the expansion it makes reads
// nothing; the next one does. A double click on a table, or on an expanded
// schema, leaves the next expansion alone.
TEST_F(SchemaChoice, OnlyAnUnexpandedSchemasDoubleClickSkipsAnExpansion)
{
    ASSERT_TRUE(m_choice.GetSchemas());
    ZECO_CollectItem& sys = Schema("SYS");
    m_choice.DoubleClicked(sys, false);
    m_choice.Expanding(ZEUI_ChoiceTree::DoNotCollect, sys);
    EXPECT_FALSE(sys.Loaded());
    m_choice.Expanding(ZEUI_ChoiceTree::DoNotCollect, sys);
    EXPECT_TRUE(sys.Loaded());

    ZECO_CollectItem& oe = Schema("OE");
    m_choice.Expanding(ZEUI_ChoiceTree::Collect, oe);
    m_choice.DoubleClicked(Table(oe, "ORDERS"), false);
    EXPECT_FALSE(m_choice.DoubleClickPending());
    m_choice.DoubleClicked(oe, true);
    EXPECT_FALSE(m_choice.DoubleClickPending());
    ZECO_CollectItem& hr = Schema("HR");
    m_choice.Expanding(ZEUI_ChoiceTree::Collect, hr);
    EXPECT_FALSE(hr.PartialLoad());
}

// Another instance empties both trees, the selections and the driver's
// lists (nothing chosen on one is collected from the other); Get Schemas
// again empties the trees before the lists are refilled.
TEST_F(SchemaChoice, AnotherInstanceOrGetSchemasAgainEmptiesTheTrees)
{
    ASSERT_TRUE(m_choice.GetSchemas());
    m_choice.Selected(ZEUI_ChoiceTree::Collect, &Schema("OE"));
    EXPECT_FALSE(m_choice.ChooseInstance(m_direct));
    EXPECT_EQ(m_trees.cleared, 1);  // Get Schemas' own
    EXPECT_TRUE(m_choice.ChooseInstance(Id("linked", 200)));
    EXPECT_EQ(m_trees.cleared, 2);
    EXPECT_EQ(m_trees.Collect(), "");
    EXPECT_EQ(m_trees.DoNotCollect(), "");
    EXPECT_EQ(m_choice.Selection(ZEUI_ChoiceTree::Collect), nullptr);
    EXPECT_EQ(m_driver.TargetSchemas()->Count(), 0);
    EXPECT_EQ(m_driver.RepositorySchemas()->Count(), 0);
    ExpectCount(0);

    ASSERT_TRUE(m_choice.GetSchemas());
    EXPECT_EQ(m_trees.cleared, 3);
    ASSERT_TRUE(m_choice.GetSchemas());
    EXPECT_EQ(m_trees.cleared, 4);
    EXPECT_EQ(m_trees.Collect(), "HR OE SALES");
    ExpectCount(3);
}

namespace {

// The log-ons to the target and the link's attachments while it lives; a
// failure injected into the log-on while fail is not 0.
class TargetLogOns {
public:
    TargetLogOns()
    {
        zedb_set_fault_hook(
            [](ZEDB_Call call, int, void* user) {
                auto& self = *static_cast<TargetLogOns*>(user);
                if (call != ZEDB_Call::LogOn)
                    return 0;
                ++self.count;
                return self.fail;
            },
            this);
    }
    ~TargetLogOns() { zedb_set_fault_hook(nullptr); }
    TargetLogOns(const TargetLogOns&) = delete;
    TargetLogOns& operator=(const TargetLogOns&) = delete;

    int count = 0;
    int fail = 0;
};

// The program's progress and refresh callbacks (the events pumped) while it
// lives.
struct Pumping {
    Pumping()
    {
        zeut_set_wip(ZEUI_StatusTextCallback);
        zeut_set_refresh(ZEUI_PumpMessages);
    }
    ~Pumping()
    {
        zeut_set_wip(nullptr);
        zeut_set_refresh(nullptr);
    }
    Pumping(const Pumping&) = delete;
    Pumping& operator=(const Pumping&) = delete;
};

}  // namespace

// The trees log on once for their life: Get Schemas, an expansion and Get
// Schemas again share one log-on; another instance closes the target at
// once and its first reading opens its own; the trees' end closes it.
TEST_F(SchemaChoice, TheTargetIsLoggedOnToOnceForTheTreesLife)
{
    TargetLogOns logons;
    {
        ZECO_Collect driver;
        driver.SessionId(m_road);
        driver.DatabaseId(m_database);
        ZEUI_SchemaChoice page(driver);
        page.ChooseInstance(m_direct);
        ASSERT_TRUE(page.GetSchemas());
        EXPECT_EQ(driver.Connected(), 1);
    }
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
    EXPECT_EQ(logons.count, 1);

    logons.count = 0;
    ASSERT_TRUE(m_choice.GetSchemas());
    m_choice.Expanding(ZEUI_ChoiceTree::DoNotCollect, Schema("SYS"));
    EXPECT_GT(Schema("SYS").Children()->Count(), 0);
    ASSERT_TRUE(m_choice.GetSchemas());
    EXPECT_EQ(m_trees.Collect(), "HR OE SALES");
    EXPECT_EQ(logons.count, 1);
    EXPECT_EQ(m_driver.Connected(), 1);
    EXPECT_EQ(m_driver.TargetInstance(), m_direct);

    const long linked = Id("linked", 200);
    EXPECT_TRUE(m_choice.ChooseInstance(linked));
    EXPECT_EQ(m_driver.Connected(), 0);
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
    ASSERT_TRUE(m_choice.GetSchemas());
    EXPECT_EQ(m_driver.TargetInstance(), linked);
    ASSERT_NE(ZEDB_ConnectionMgr::LinkName(), nullptr);
    EXPECT_TRUE(m_choice.ChooseInstance(m_direct));
    EXPECT_EQ(ZEDB_ConnectionMgr::LinkName(), nullptr);
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
    const int before = logons.count;
    ASSERT_TRUE(m_choice.GetSchemas());
    EXPECT_EQ(logons.count, before + 1);
    EXPECT_EQ(m_driver.TargetInstance(), m_direct);
}

// A log-on that fails: the numbered message under Get Schemas' context,
// nothing left connected or listed, and the next Get Schemas logs on anew.
TEST_F(SchemaChoice, AFailedLogOnIsReportedAndTheNextGetSchemasLogsOnAgain)
{
    TargetLogOns logons;
    logons.fail = CVN_INTERNAL;
    m_frontend.Answer({ZEUI_ID_IGNORE});
    EXPECT_FALSE(m_choice.GetSchemas());
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    const std::string& text = m_frontend.shown[0].text;
    EXPECT_NE(text.find("Reading the schemas of the instance"), std::string::npos) << text;
    EXPECT_NE(m_frontend.shown[0].details.find("7012"), std::string::npos) << m_frontend.shown[0].details;
    EXPECT_EQ(m_driver.Connected(), 0);
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
    EXPECT_EQ(m_trees.Collect(), "");

    logons.fail = 0;
    ASSERT_TRUE(m_choice.GetSchemas());
    EXPECT_EQ(logons.count, 2);
    EXPECT_EQ(m_trees.Collect(), "HR OE SALES");
    EXPECT_EQ(m_driver.Connected(), 1);
}

// A reading pumps the events; what the user does meanwhile (Get Schemas,
// an expansion, a move, another instance) is ignored, so nothing the
// reading works on goes from under it.
TEST_F(SchemaChoice, ActionsArrivingWhileAReadingPumpsAreIgnored)
{
    const Pumping pumping;
    ASSERT_TRUE(m_choice.GetSchemas());
    m_trees.reading.clear();
    ZECO_CollectItem* oe = &Schema("OE");
    m_choice.Selected(ZEUI_ChoiceTree::Collect, oe);
    const long linked = Id("linked", 200);
    int taken = 0;
    int pumpedWhileReading = 0;
    m_frontend.onPump = [&] {
        if (!m_choice.Reading())
            return;
        ++pumpedWhileReading;
        taken += m_choice.GetSchemas() ? 1 : 0;
        taken += m_choice.ChooseInstance(linked) ? 1 : 0;
        m_choice.MoveToDoNotCollect();
        m_choice.Expanding(ZEUI_ChoiceTree::Collect, *oe);
    };
    m_choice.Expanding(ZEUI_ChoiceTree::DoNotCollect, Schema("SYS"));
    EXPECT_GT(pumpedWhileReading, 0);
    EXPECT_FALSE(m_choice.Reading());
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(m_choice.Instance(), m_direct);
    EXPECT_TRUE(m_choice.InTree(ZEUI_ChoiceTree::Collect, *oe));
    EXPECT_TRUE(oe->PartialLoad());
    EXPECT_EQ(m_trees.reading, (std::vector<bool>{true, false}));

    // Get Schemas pumps before it reads: the same there.
    m_trees.reading.clear();
    pumpedWhileReading = 0;
    ASSERT_TRUE(m_choice.GetSchemas());
    m_frontend.onPump = nullptr;
    EXPECT_GT(pumpedWhileReading, 0);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(m_trees.Collect(), "HR OE SALES");
    EXPECT_EQ(m_trees.DoNotCollect(), "SYS");
    ExpectCount(3);
    EXPECT_EQ(m_trees.reading, (std::vector<bool>{true, false}));
}

// Names longer than the repository keeps: reported once, left out of the
// trees, never chosen; the rest is placed.
TEST_F(SchemaChoice, NamesTooLongForTheRepositoryAreReportedAndLeftOut)
{
    const std::string owner(31, 'O');
    const std::string table = "T" + std::string(30, 'X');
    Target("INSERT INTO CVN_OBJECT (OWNER, NAME, TYPE, CREATED) VALUES ('" + owner +
           "', 'T1', 'TABLE', '1997-03-05 14:02:11'), ('HR', '" + table + "', 'TABLE', '1997-03-05 14:02:11')");
    ASSERT_TRUE(m_choice.GetSchemas());
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_NE(m_frontend.shown[0].text.find(owner), std::string::npos) << m_frontend.shown[0].text;
    EXPECT_NE(m_frontend.shown[0].text.find("HR." + table), std::string::npos) << m_frontend.shown[0].text;
    EXPECT_EQ(m_choice.Refused(), (std::vector<std::string>{"HR." + table, owner}));
    EXPECT_EQ(m_trees.DoNotCollect(), "SYS");
    EXPECT_EQ(Schema(owner).UserFlag(), 0);
    for (const ZELI_ListEntry* e = Schema("HR").Children()->Head(); e; e = e->Next())
        EXPECT_NE(std::string(static_cast<ZEDM_Directory*>(e->Element())->Name().View()), table);
}

// ---- What the page hands the driver

// The schema flags over the choices.
TEST(SchemaFlags, FollowTheChoices)
{
    const auto with = [](auto change) {
        ZEUI_SchemaChoices c;
        change(c);
        return zeui_schema_flags(c);
    };
    const struct {
        const char* what;
        ZECO_SchemaFlags flags;
        ZECO_SchemaFlags expected;
    } cases[] = {
        {"files, schema and statistics, schema overwrite, full scan",
         with([](ZEUI_SchemaChoices& c) { c.schema = c.statistics = c.fullScan = true; }),
         ZECO_S_KINDS | ZECO_S_VOLUME_FILE | ZECO_S_SQL_FILE | ZECO_S_REPLACE_SCHEMA | ZECO_S_OWN_STATS |
             ZECO_S_TABLE_COMPUTE},
        {"instance, statistics only",
         with([](ZEUI_SchemaChoices& c) { c.instanceSource = c.statistics = c.fullScan = c.scanColumns = true; }),
         ZECO_S_SHARE_CONNECTION | ZECO_S_OWN_STATS | ZECO_S_TABLE_COMPUTE | ZECO_S_TABLE_OPTION_1},
        {"estimate wins over the full scan, SQL ANALYZE", with([](ZEUI_SchemaChoices& c) {
             c.instanceSource = c.statistics = c.estimate = c.fullScan = c.sqlAnalyze = true;
         }),
         ZECO_S_SHARE_CONNECTION | ZECO_S_ANALYZE | ZECO_S_TABLE_ESTIMATE},
        {"table overwrite", with([](ZEUI_SchemaChoices& c) {
             c.instanceSource = c.schema = c.overwriteTable = true;
             c.overwriteSchema = false;
         }),
         ZECO_S_KINDS | ZECO_S_SHARE_CONNECTION | ZECO_S_REPLACE_TABLES},
        {"no overwrite", with([](ZEUI_SchemaChoices& c) {
             c.instanceSource = c.schema = true;
             c.overwriteSchema = false;
         }),
         ZECO_S_KINDS | ZECO_S_SHARE_CONNECTION},
        {"overwrite without the schema definitions",
         with([](ZEUI_SchemaChoices& c) { c.instanceSource = c.overwriteTable = true; }), ZECO_S_SHARE_CONNECTION},
        {"an unopened page's defaults", with([](ZEUI_SchemaChoices&) {}), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.flags, c.expected) << c.what;
        EXPECT_EQ(c.flags & ~ZEUI_SCHEMA_PAGE_FLAGS, ZECO_SchemaFlags()) << c.what;
    }
}

// The merge: a repository schema continues as the target's node, chosen or
// not; a new schema joins only when chosen; a repository schema the target
// lost stays; tables and views become type 401.
TEST_F(SchemaChoice, MergeMakesTheRepositoryListTheOneCollected)
{
    ASSERT_TRUE(m_choice.GetSchemas());
    Move(ZEUI_ChoiceTree::Collect, Schema("HR"));
    ZECO_CollectItem& oe = Schema("OE");
    ZECO_CollectItem& sys = Schema("SYS");
    auto* lost = new ZECO_CollectItem(ZEST_String("GONE"));
    m_driver.RepositorySchemas()->Append(lost, ZELI_REFERENCE);
    m_choice.Expanding(ZEUI_ChoiceTree::Collect, oe);
    zeui_merge_chosen_schemas(m_driver);
    std::vector<std::string> stored, target;
    for (const ZELI_ListEntry* e = m_driver.RepositorySchemas()->Head(); e; e = e->Next()) {
        auto* s = static_cast<ZECO_CollectItem*>(e->Element());
        stored.push_back(std::string(s->Name().View()) + (s->UserFlag() ? "+" : "-"));
    }
    for (const ZELI_ListEntry* e = m_driver.TargetSchemas()->Head(); e; e = e->Next())
        target.push_back(std::string(static_cast<ZECO_CollectItem*>(e->Element())->Name().View()));
    EXPECT_EQ(stored, (std::vector<std::string>{"GONE-", "HR-", "OE+", "SALES+"}));
    EXPECT_EQ(target, std::vector<std::string>{"SYS"});
    EXPECT_EQ(static_cast<ZECO_CollectItem*>((*m_driver.RepositorySchemas())[2]), &oe);
    EXPECT_EQ(oe.Id(), Id("OE", 400));
    EXPECT_EQ(static_cast<ZECO_CollectItem*>((*m_driver.TargetSchemas())[0]), &sys);
    for (const ZELI_ListEntry* e = oe.Children()->Head(); e; e = e->Next())
        EXPECT_EQ(static_cast<ZEDM_Directory*>(e->Element())->Type(), ZE_K_OBJ_TABLE);

    // SYS chosen now joins the list.
    Move(ZEUI_ChoiceTree::DoNotCollect, sys);
    zeui_merge_chosen_schemas(m_driver);
    EXPECT_EQ(m_driver.TargetSchemas()->Count(), 0);
    EXPECT_EQ(m_driver.RepositorySchemas()->Count(), 5);
}
