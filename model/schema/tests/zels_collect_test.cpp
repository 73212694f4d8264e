// Schema collection from the demo instance through the collection driver's
// services: the statistics words handed down, a new schema with every kind,
// an existing one again (tables only, updated or replaced), a replaced
// schema, chosen objects, the target's owners, a failing table, a table
// left out when its replacement is refused (its rows kept), a cancel
// with the interrupted schema found and purged, and the database-wide group
// through the database's collection, validation and deletion.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zeco_collect.h"
#include "zeco_services.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_database.h"
#include "zeob_tunesession.h"
#include "zesc_test_env.h"
#include "zeut_workbench.h"

namespace {

std::vector<std::string> g_progress;
std::string g_cancelAt;

// Records each progress line; asks for a cancel at the line g_cancelAt.
void Record(const ZEST_String& text)
{
    g_progress.emplace_back(text.View());
    if (!g_cancelAt.empty() && g_progress.back() == g_cancelAt)
        zeut_set_ctrl_c();
}

}  // namespace

TEST(SchemaStatistics, TheWordsHandedToClustersAndTables)
{
    struct Case {
        long flags;
        ZELS_CollectWord cluster, table;
    } cases[] = {
        {0, {}, {}},
        {ZELS_K_ANALYZE, ZELS_W_ANALYZE, ZELS_W_ANALYZE},
        {ZELS_K_OWN_STATS, ZELS_W_OWN_STATS, ZELS_W_OWN_STATS},
        {ZELS_K_OWN_STATS | ZELS_K_ANALYZE, ZELS_W_ANALYZE, ZELS_W_ANALYZE},  // ANALYZE wins over the own scan
        {ZELS_K_CLUSTER_ESTIMATE, ZELS_W_ESTIMATE, {}},
        {ZELS_K_CLUSTER_COMPUTE, ZELS_W_COMPUTE, {}},
        {ZELS_K_CLUSTER_COMPUTE | ZELS_K_CLUSTER_ESTIMATE, ZELS_W_ESTIMATE, {}},  // estimate wins over the full scan
        {ZELS_K_CLUSTER_OPTION, ZELS_W_CLUSTER_OPTION, {}},
        {ZELS_K_CLUSTERS, ZELS_W_CLUSTERS, {}},
        {ZELS_K_TABLE_ESTIMATE, {}, ZELS_W_ESTIMATE},
        {ZELS_K_TABLE_COMPUTE, {}, ZELS_W_COMPUTE},
        {ZELS_K_TABLE_COMPUTE | ZELS_K_TABLE_ESTIMATE, {}, ZELS_W_ESTIMATE},
        {ZELS_K_TABLE_OPTION_2, {}, ZELS_W_TABLE_OPTION_2},
        {ZELS_K_TABLE_OPTION_1, {}, ZELS_W_TABLE_OPTION_1},
        {ZELS_K_TABLES, {}, ZELS_W_TABLES},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZELS_Lschema::Cluster_stats(c.flags), c.cluster) << std::hex << c.flags;
        EXPECT_EQ(ZELS_Lschema::Table_stats(c.flags), c.table) << std::hex << c.flags;
    }
}

class SchemaCollectTest : public SchemaTargetTest {
protected:
    void SetUp() override
    {
        SchemaTargetTest::SetUp();
        g_progress.clear();
        g_cancelAt.clear();
        zeut_set_wip(Record);
    }

    // Collects owner through the driver's service; returns what it threw.
    Thrown Collect(const char* owner, long flags, unsigned long mod = ZEOB_K_MOD_ADDED,
                   std::vector<ZECO_SchemaObject> chosen = {})
    {
        ZECO_SchemaRequest request;
        request.Name = ZEST_String(owner);
        request.Database = m_rows.database;
        request.Flags = flags;
        request.Mod = mod;
        request.Objects = std::move(chosen);
        return Catch([&] { zeco_services().SchemaCollect(request); });
    }

    long SchemaId(const char* owner)
    {
        return Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = '" + std::string(owner) + "'");
    }
    long Status(long id) { return Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(id)); }
    std::string Names(long parent, long type)
    {
        return Text("SELECT GROUP_CONCAT(ZE_NAME, ',') FROM (SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_PARENT = " +
                    Id(parent) + " AND ZE_TYPE = " + Id(type) + " ORDER BY ZE_NAME)");
    }
    bool Saw(const std::string& line) const
    {
        for (const std::string& p : g_progress)
            if (p == line)
                return true;
        return false;
    }
};

TEST_F(SchemaCollectTest, ANewSchemaGetsEveryKindAndAgainOnlyItsTables)
{
    ASSERT_EQ(Collect("HR", ZELS_K_TABLES).status, 0);
    const long hr = SchemaId("HR");
    ASSERT_GT(hr, 0);
    EXPECT_EQ(Status(hr), 0x800);  // collected, complete and valid
    EXPECT_EQ(Status(m_rows.session) & 0x100, 0);
    EXPECT_EQ(Names(hr, ZE_K_OBJ_TABLE), "DEPARTMENTS,EMPLOYEES,EMP_DETAILS,JOBS");
    EXPECT_EQ(Names(hr, ZE_K_OBJ_CLUSTER), "JOB_HASH");
    EXPECT_EQ(Names(hr, ZE_K_OBJ_SEQUENCE), "EMPLOYEES_SEQ");
    EXPECT_EQ(Names(hr, ZE_K_OBJ_SYNONYM), "CATALOGUE,ORDERS");
    EXPECT_GE(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 408 AND ZE_PARENT = " + Id(hr)), 4);
    EXPECT_EQ(Number("SELECT MIN(ZE_STATUS & 2048) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " + Id(hr)),
              0x800);
    const long jobs = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NAME = 'JOBS'");

    // Again, without replace: only the tables, updated in place (no 7058).
    Sql("DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 414 AND ZE_PARENT = " + Id(hr));
    ASSERT_EQ(Collect("HR", ZELS_K_CLUSTERS | ZELS_K_TABLES | ZELS_K_SEQUENCES).status, 0);
    EXPECT_EQ(SchemaId("HR"), hr);
    EXPECT_EQ(Names(hr, ZE_K_OBJ_TABLE), "DEPARTMENTS,EMPLOYEES,EMP_DETAILS,JOBS");
    EXPECT_EQ(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NAME = 'JOBS'"), jobs);
    EXPECT_EQ(Names(hr, ZE_K_OBJ_SEQUENCE), "-999");  // not collected again

    // With the tables' replacement asked for, each table gets a new row.
    ASSERT_EQ(Collect("HR", ZELS_K_TABLES, ZEOB_K_MOD_ADDED | ZELS_K_MOD_REPLACE_TABLES).status, 0);
    EXPECT_EQ(SchemaId("HR"), hr);
    const long jobs2 = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NAME = 'JOBS'");
    EXPECT_NE(jobs2, jobs);

    // Replacing the schema: deleted (10079), then a new row with every kind.
    g_progress.clear();
    ASSERT_EQ(Collect("HR", ZELS_K_TABLES, ZEOB_K_MOD_ADDED | ZEOB_K_MOD_REPLACE).status, 0);
    EXPECT_TRUE(Saw("Deleting schema HR ..."));
    const long hr2 = SchemaId("HR");
    EXPECT_NE(hr2, hr);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = " + Id(hr)), 0);
    EXPECT_EQ(Names(hr2, ZE_K_OBJ_SEQUENCE), "EMPLOYEES_SEQ");
}

TEST_F(SchemaCollectTest, ChosenObjectsAreCollectedExactly)
{
    ASSERT_EQ(Collect("HR", ZELS_K_TABLES | ZELS_K_SEQUENCES | ZELS_K_SYNONYMS, ZEOB_K_MOD_ADDED,
                      {{ZE_K_OBJ_TABLE, ZEST_String("JOBS")},
                       {ZE_K_OBJ_TABLE, ZEST_String("EMP_DETAILS")},
                       {ZE_K_OBJ_SYNONYM, ZEST_String("ORDERS")}})
                  .status,
              0);
    const long hr = SchemaId("HR");
    EXPECT_EQ(Names(hr, ZE_K_OBJ_TABLE), "EMP_DETAILS,JOBS");
    EXPECT_EQ(Number("SELECT MIN(ZE_STATUS & 2048) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " + Id(hr)),
              0x800);
    EXPECT_EQ(Names(hr, ZE_K_OBJ_SYNONYM), "ORDERS");
    // No sequence was chosen: the kind collects every one of the owner.
    EXPECT_EQ(Names(hr, ZE_K_OBJ_SEQUENCE), "EMPLOYEES_SEQ");
}

TEST_F(SchemaCollectTest, TheTargetsOwnersButPublicWithTheirTablesAndViews)
{
    ZELI_List items(ZELI_CLONE);
    zeco_services().TargetSchemas(items);
    std::string listed;
    for (const ZELI_ListEntry* e = items.Head(); e != nullptr; e = e->Next()) {
        auto* item = static_cast<ZECO_CollectItem*>(e->Element());
        listed += std::string(item->Name().View()) + ":" + std::to_string(item->ChildCount()) + " ";
    }
    // By name; PUBLIC owns synonyms only and is no schema.
    EXPECT_EQ(listed, "HR:4 OE:14 SALES:2 SYS:68 ");
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

// Owners whose names hold a zero byte, which ends a text of this tool: each
// is left out by name (10272, its whole name made visible), neither stands
// for the owner of the name before the zero (HR) or for one of its own (Q);
// two cut to one name get a warning each.
TEST_F(SchemaCollectTest, AnOwnerWhoseNameHoldsAZeroByteIsLeftOutByName)
{
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_dir + "/demo.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "INSERT INTO CVN_OBJECT (OWNER, NAME, TYPE, CREATED, ENGINE_NAME) SELECT o, NAME, TYPE, "
                               "CREATED, ENGINE_NAME FROM CVN_OBJECT, (SELECT 'HR' || char(0) || 'X' AS o UNION ALL "
                               "SELECT 'Q' || char(0) || 'Y' UNION ALL SELECT 'Q' || char(0) || 'Z') WHERE OWNER = "
                               "'HR' AND NAME = 'JOBS' AND TYPE = 'TABLE'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    ZELI_List items(ZELI_CLONE);
    zeco_services().TargetSchemas(items);
    std::string listed;
    for (const ZELI_ListEntry* e = items.Head(); e != nullptr; e = e->Next()) {
        auto* item = static_cast<ZECO_CollectItem*>(e->Element());
        listed += std::string(item->Name().View()) + ":" + std::to_string(item->ChildCount()) + " ";
    }
    EXPECT_EQ(listed, "HR:4 OE:14 SALES:2 SYS:68 ");
    std::string messages;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        messages += PendingText(i) + "\n";
    ZEMM_Message::Purge();
    const auto told = [](const char* whole, const char* cut) {
        return "The name " + std::string(whole) +
            " of an owner on the target holds a zero byte, where a text of this tool ends, so " + cut +
            " is not its whole name: the owner and its objects are left out of the collection.\n";
    };
    EXPECT_EQ(messages, told("HR\\0X", "HR") + told("Q\\0Y", "Q") + told("Q\\0Z", "Q"));
}

TEST_F(SchemaCollectTest, AFailingTableLeavesTheOthersCollectedAndEndsIn7042)
{
    // The dictionary names a foreign-key column that COUNTRIES does not have.
    {
        ZEDB_ReadWriteTargetTxn txn;
        txn.ExecuteSql(ZEST_String("UPDATE CVN_CONSTRAINT SET COLUMNS = '[\"NO_SUCH_COLUMN\"]' WHERE OWNER = 'OE' AND "
                                   "NAME = 'COUNTRIES_REGION_FK'"),
                       nullptr);
        txn.Commit();
    }
    const Thrown t = Collect("OE", ZELS_K_TABLES);
    EXPECT_EQ(t.status, 7042);
    EXPECT_TRUE(t.warning);
    const long oe = SchemaId("OE");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " + Id(oe)), 14);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_TYPE = 403 AND ZE_NAME = 'COUNTRIES_REGION_FK'") & 1, 1);
    EXPECT_EQ(Status(oe) & 0x101, 0x1);  // complete, to be validated
    EXPECT_EQ(Status(m_rows.session) & 0x100, 0);
}

// A table or an index with an extent the repository cannot hold (2 GB or
// more) is left out by name; the schema's other objects are collected and
// the collection ends with its warning. 2147483647 bytes fit and are kept.
TEST_F(SchemaCollectTest, AnObjectTooBigForTheRepositoryIsLeftOutByName)
{
    {
        ZEDB_ReadWriteTargetTxn txn;
        txn.ExecuteSql(ZEST_String("CREATE TABLE OE.BIG_INITIAL (A NUMBER) STORAGE (INITIAL 2048M)"), nullptr);
        txn.ExecuteSql(ZEST_String("CREATE TABLE OE.LARGEST (A NUMBER) STORAGE (INITIAL 2147483647)"), nullptr);
        txn.ExecuteSql(ZEST_String("CREATE INDEX OE.BIG_IX ON OE.ORDERS (ORDER_MODE) STORAGE (NEXT 2147483648)"),
                       nullptr);
        txn.Commit();
    }
    const Thrown t = Collect("OE", ZELS_K_TABLES | ZELS_K_INDEXES);
    EXPECT_EQ(t.status, 7042);
    EXPECT_TRUE(t.warning);
    const long oe = SchemaId("OE");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_NAME IN ('BIG_INITIAL', 'BIG_IX')"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " + Id(oe)), 15);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_NAME = 'ORDERS_DATE_IX'"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_NAME = 'LARGEST'"), 1);  // fits: collected
    std::string messages;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        messages += PendingText(i) + "\n";
    EXPECT_NE(messages.find("INITIAL extent of OE.BIG_INITIAL, 2147483648 bytes"), std::string::npos) << messages;
    EXPECT_NE(messages.find("NEXT extent of OE.BIG_IX, 2147483648 bytes"), std::string::npos) << messages;
    ZEMM_Message::Purge();
}

// Names the repository cannot hold (more than 30 characters; the target
// takes up to 128): each object with one is left out by name (10271), a
// table with a column or a key of such a name as a whole (10270), and the
// schema's other objects are collected (the schema ended in 7087 and the
// whole road stopped). A name of 30 characters is kept whole.
TEST_F(SchemaCollectTest, AnObjectWhoseNameTheRepositoryCannotHoldIsLeftOutByName)
{
    const auto named = [](const char* prefix, std::size_t length) {
        std::string name(prefix);
        name.resize(length, 'X');
        return name;
    };
    const std::string t30 = named("T30_", 30), t31 = named("T31_", 31), t128 = named("T128_", 128);
    const std::string c30 = named("C30_", 30), c31 = named("C31_", 31), k31 = named("K31_", 31);
    const std::string i30 = named("I30_", 30), i31 = named("I31_", 31), v31 = named("V31_", 31);
    const std::string s31 = named("S31_", 31), y31 = named("Y31_", 31);
    {
        ZEDB_ReadWriteTargetTxn txn;
        for (const std::string& sql :
             {"CREATE TABLE OE." + t30 + " (" + c30 + " NUMBER)", "CREATE TABLE OE." + t31 + " (A NUMBER)",
              "CREATE TABLE OE." + t128 + " (A NUMBER)", "CREATE TABLE OE.WIDE_COLUMN (" + c31 + " NUMBER)",
              "CREATE TABLE OE.LONG_KEY (A NUMBER CONSTRAINT " + k31 + " PRIMARY KEY)",
              "CREATE INDEX OE." + i30 + " ON OE." + t30 + " (" + c30 + ")",
              "CREATE INDEX OE." + i31 + " ON OE.ORDERS (ORDER_MODE)",
              "CREATE VIEW OE." + v31 + " AS SELECT ORDER_ID FROM OE.ORDERS", "CREATE SEQUENCE OE." + s31,
              "CREATE SYNONYM OE." + y31 + " FOR OE.ORDERS"})
            txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
        txn.Commit();
    }
    const Thrown t = Collect("OE", ZELS_K_KINDS);
    EXPECT_EQ(t.status, 7042);
    EXPECT_TRUE(t.warning);
    const long oe = SchemaId("OE");
    ASSERT_GT(oe, 0);
    // The other objects of OE are all there, the 30-character ones whole.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " + Id(oe)), 15);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NAME = '" + t30 + "'"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT C, ZE_OBJECT T WHERE C.ZE_TYPE = 402 AND C.ZE_NAME = '" + c30 +
                     "' AND C.ZE_PARENT = T.ZE_ID AND T.ZE_NAME = '" + t30 + "'"),
              1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 408 AND ZE_NAME = '" + i30 + "'"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 408 AND ZE_NAME = 'ORDERS_DATE_IX'"), 1);
    EXPECT_EQ(Names(oe, ZE_K_OBJ_SEQUENCE).find(s31.substr(0, 30)), std::string::npos);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_NAME IN ('WIDE_COLUMN', 'LONG_KEY') OR ZE_NAME LIKE "
                     "'%31_XX%' OR ZE_NAME LIKE 'T128%'"),
              0);
    std::vector<std::string> messages;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        messages.push_back(PendingText(i));
    ZEMM_Message::Purge();
    const auto own = [](const char* kind, const std::string& name) {
        return "The " + std::string(kind) + " OE." + name + " on the target has a name of " +
            std::to_string(name.size()) +
            " characters, more than the repository keeps (30): it is left out of the "
            "collection.";
    };
    const auto inner = [](const char* kind, const std::string& object, const std::string& name) {
        return "The " + std::string(kind) + " OE." + object +
            " on the target is left out of the collection: the name " + name +
            " in its definition has more characters than the repository keeps (30).";
    };
    for (const std::string& expected :
         {own("table", t128), own("table", t31), own("view", v31), inner("table", "LONG_KEY", k31),
          inner("table", "WIDE_COLUMN", c31), own("index", i31), own("sequence", s31), own("synonym", y31)})
        EXPECT_EQ(std::count(messages.begin(), messages.end(), expected), 1) << expected << "\n"
                                                                             << ::testing::PrintToString(messages);
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) {
                                return m.find("ZE-07087") != std::string::npos ||
                                    m.find("is longer than") != std::string::npos;
                            }),
              0)
        << ::testing::PrintToString(messages);
}

// A figure kept at its bound (an index's distinct keys past what its
// cardinality holds: 7851) is a warning about an object collected whole: the
// schema ends valid, the warning pending.
TEST_F(SchemaCollectTest, AFigureKeptAtItsBoundLeavesTheSchemaValid)
{
    {
        ZEDB_ReadWriteTargetTxn txn;
        txn.ExecuteSql(ZEST_String("UPDATE CVN_IND_STATS SET DISTINCT_KEYS = 1e300 WHERE INDEX_NAME = (SELECT "
                                   "ENGINE_NAME FROM SYS.CVN_LIVE_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME = "
                                   "'ORDERS_DATE_IX')"),
                       nullptr);
        txn.Commit();
    }
    const Thrown t = Collect("OE", ZELS_K_TABLES | ZELS_K_INDEXES);
    EXPECT_EQ(t.status, 0);
    const long oe = SchemaId("OE");
    ASSERT_GT(oe, 0);
    EXPECT_EQ(Status(oe) & 0x101, 0);  // complete and valid
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7851);
    ZEMM_Message::Purge();
}

// A table collected again with its replacement asked for, whose new
// definition the repository cannot hold, is left out by name and keeps every
// row it had (it used to be deleted before its definition was read): over
// the whole walk of the owner, where the other tables are replaced, and as
// the one table chosen.
TEST_F(SchemaCollectTest, AReplacedTableWhoseNewDefinitionIsRefusedKeepsItsRows)
{
    const struct {
        const char* name;
        std::vector<ZECO_SchemaObject> chosen;
    } cases[] = {{"every table", {}}, {"ORDERS chosen", {{ZE_K_OBJ_TABLE, ZEST_String("ORDERS")}}}};
    // The target's own INITIAL of ORDERS, put back after each case.
    ZEST_String initial;
    {
        ZEDB_ReadOnlyTargetTxn txn;
        ASSERT_EQ(txn.Select(ZEST_String("SELECT INITIAL_EXTENT FROM CVN_STORAGE WHERE OWNER = 'OE' AND SEGMENT_NAME = "
                                         "'ORDERS'"),
                             ZEDB_Values{}, ZEDB_Values{&initial}),
                  ZEDB_K_ROW);
        txn.Commit();
    }
    const auto set_initial = [](const std::string& value) {
        ZEDB_ReadWriteTargetTxn txn;
        txn.ExecuteSql(ZEST_String(("UPDATE CVN_STORAGE SET INITIAL_EXTENT = " + value +
                                    " WHERE OWNER = 'OE' AND SEGMENT_NAME = 'ORDERS'")
                                       .c_str()),
                       nullptr);
        txn.Commit();
    };
    for (const auto& c : cases) {
        // A new schema OE (the last case's replaced).
        ASSERT_EQ(Collect("OE", ZELS_K_TABLES, ZEOB_K_MOD_ADDED | ZEOB_K_MOD_REPLACE).status, 0) << c.name;
        const long oe = SchemaId("OE");
        const std::string table = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " + Id(oe);
        const long orders = Number(table + " AND ZE_NAME = 'ORDERS'");
        const long customers = Number(table + " AND ZE_NAME = 'CUSTOMERS'");
        // The table's rows copied aside: its object and table rows, its
        // children, its indexes and constraints with their columns.
        const std::string t = Id(orders);
        Sql("CREATE TABLE KEPT_IDS AS SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_ID = " + t + " OR ZE_PARENT = " + t +
            " OR ZE_ID IN (SELECT ZE_INDEX FROM ZE_INDEX WHERE ZE_TABLE = " + t + ")");
        const std::string ids = " IN (SELECT ZE_ID FROM KEPT_IDS)";
        const std::vector<std::pair<std::string, std::string>> rows = {
            {"ZE_OBJECT", "ZE_ID" + ids + " OR ZE_PARENT" + ids},
            {"ZE_TABLE", "ZE_TABLE" + ids},
            {"ZE_COLUMN", "ZE_COLUMN" + ids},
            {"ZE_INDEX", "ZE_INDEX" + ids},
            {"ZE_INDEX_COLUMN", "ZE_INDEX" + ids},
            {"ZE_CONSTRAINT", "ZE_CONSTRAINT" + ids + " OR ZE_TABLE" + ids},
            {"ZE_CONSTRAINT_COLUMN", "ZE_CONSTRAINT" + ids},
        };
        long copied = 0;
        for (const auto& [name, where] : rows) {
            Sql("CREATE TABLE KEPT_" + name + " AS SELECT * FROM " + name + " WHERE " + where);
            copied += Number("SELECT COUNT(*) FROM KEPT_" + name);
        }
        ASSERT_GT(copied, 20) << c.name;
        set_initial("2147483648");
        const Thrown thrown = Collect("OE", ZELS_K_TABLES, ZEOB_K_MOD_ADDED | ZELS_K_MOD_REPLACE_TABLES, c.chosen);
        EXPECT_EQ(thrown.status, 7042) << c.name;
        EXPECT_TRUE(thrown.warning) << c.name;
        std::string messages;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            messages += PendingText(i) + "\n";
        EXPECT_NE(messages.find("INITIAL extent of OE.ORDERS, 2147483648 bytes"), std::string::npos) << messages;
        ZEMM_Message::Purge();
        for (const auto& [name, where] : rows) {
            const std::string now = "SELECT * FROM " + name + " WHERE " + where;
            const std::string kept = "SELECT * FROM KEPT_" + name;
            EXPECT_EQ(Number("SELECT COUNT(*) FROM (" + now + " EXCEPT " + kept + ")"), 0) << c.name << ": " << name;
            EXPECT_EQ(Number("SELECT COUNT(*) FROM (" + kept + " EXCEPT " + now + ")"), 0) << c.name << ": " << name;
            Sql("DROP TABLE KEPT_" + name);
        }
        Sql("DROP TABLE KEPT_IDS");
        // The walk went on and replaced the other tables.
        if (c.chosen.empty())
            EXPECT_NE(Number(table + " AND ZE_NAME = 'CUSTOMERS'"), customers);
        else
            EXPECT_EQ(Number(table + " AND ZE_NAME = 'CUSTOMERS'"), customers);
        set_initial(initial.IsMissing() ? "NULL" : std::string(initial.View()));
    }
}

TEST_F(SchemaCollectTest, ACancelLeavesTheMarksAndTheSessionFindsAndPurgesTheSchema)
{
    ASSERT_EQ(Collect("HR", ZELS_K_TABLES).status, 0);
    g_cancelAt = "Collecting table OE.CUSTOMERS ...";
    const Thrown t = Collect("OE", ZELS_K_TABLES);
    EXPECT_EQ(t.status, 7011);
    zeut_clear_ctrl_c();
    g_cancelAt.clear();
    ZEMM_Message::Purge();
    const long oe = SchemaId("OE");
    EXPECT_EQ(Status(oe) & 0x100, 0x100);
    EXPECT_EQ(Status(m_rows.session) & 0x100, 0x100);
    // The tables committed before the cancel stay.
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " + Id(oe)), 0);

    ZEOB_Tunesession session;
    session.Id(m_rows.session);
    ZELI_List list(ZELI_CLONE);
    ASSERT_EQ(session.IsIncomplete(&list), 1);
    ASSERT_EQ(list.Count(), 1);
    auto* listed = dynamic_cast<ZELS_Lschema*>(list.First());
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->Id(), oe);
    EXPECT_EQ(listed->Name().View(), "OE");

    // Another interrupted schema keeps the session's mark while it lasts.
    const long hr = SchemaId("HR");
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 256 WHERE ZE_ID = " + Id(hr));
    session.PurgeIncomplete(oe, 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = " + Id(oe) + " OR ZE_PARENT = " + Id(oe)), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TABLE WHERE ZE_LSCHEMA = " + Id(oe)), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX WHERE ZE_LSCHEMA = " + Id(oe)), 0);
    EXPECT_EQ(Status(m_rows.session) & 0x100, 0x100);
    session.PurgeIncomplete(hr, 0);
    EXPECT_EQ(Status(m_rows.session) & 0x100, 0);
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = " + Id(hr)), 0);
}

TEST_F(SchemaCollectTest, TheDatabaseWideGroupThroughTheDatabasesCollectionValidationAndDelete)
{
    ZEOB_Database database;
    database.Id(m_rows.database);
    database.Parent(m_rows.session);
    database.Mod(ZEOB_K_MOD_ADDED);
    database.Flags(ZELS_K_TABLESPACES | ZELS_K_DB_USERS | ZELS_K_PUBLIC_SYNONYMS);
    const long session = Status(m_rows.session);
    database.Collect();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 400"), 0);
    EXPECT_EQ(Status(m_rows.session), session);
    EXPECT_TRUE(Saw("Collecting the database-wide objects ..."));
    EXPECT_EQ(Names(m_rows.database, ZE_K_OBJ_SYNONYM + 1), "CATALOGUE,COUNTRIES,PRODUCTS");  // PUBLIC (505)
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 500 AND ZE_PARENT = " + Id(m_rows.database)), 0);
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 506 AND ZE_PARENT = " + Id(m_rows.database)), 0);

    // Validation runs on a database marked invalid over its marked
    // tablespaces and users (every one shown, the unmarked too), and clears
    // its mark.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 1 WHERE ZE_ID = " + Id(m_rows.database) +
        " OR (ZE_TYPE = 500 AND ZE_NAME = 'USERS') OR (ZE_TYPE = 506 AND ZE_NAME = 'OE')");
    g_progress.clear();
    database.Validate();
    EXPECT_TRUE(Saw("Validating the database-wide objects ..."));
    EXPECT_TRUE(Saw("Validating tablespace USERS ..."));
    EXPECT_TRUE(Saw("Validating database user OE ..."));
    EXPECT_TRUE(Saw("Validating database user HR ..."));
    EXPECT_EQ(Status(m_rows.database) & 1, 0);

    // A schema and the group go with the database.
    ASSERT_EQ(Collect("SALES", ZELS_K_TABLES).status, 0);
    database.Delete(0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID <> " + Id(m_rows.session) +
                     " AND ZE_TYPE <> 9999 AND ZE_PARENT <> 0"),
              0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TABLE"), 0);
}
