// End to end on the demo instance: the users with their quotas and the
// tablespaces with their datafiles, segments and rollback segments
// collected directly and through the repository's link DEMOLINK into a
// fresh repository (the same rows both ways), and the older server whose
// tablespace view has no CONTENTS.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedbu_dbuser.h"
#include "zedm_nodes.h"
#include "zemm_message.h"
#include "zeob_database.h"
#include "zefn_function.h"
#include "zesg_segment.h"
#include "zeso_test_env.h"
#include "zets_tablespace.h"

class StorageEndToEnd : public StorageDemoTest {
protected:
    // Collects users and tablespaces of the open target under a database
    // row of its own; returns its id.
    long CollectAll(const char* database)
    {
        const long id = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, database);
        ZEDBU_CvnDbUser users;
        users.Parent(id);
        users.Status(0x801);
        users.Mod(ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_ADDED);
        users.CollectTargetDbUsers();
        ZETS_CvnTablespace tablespaces;
        tablespaces.Parent(id);
        tablespaces.Status(0x801);
        tablespaces.Mod(ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_ADDED);
        tablespaces.CollectTargetTablespaces();
        return id;
    }

    // Every row under the database as text lines (names, positions, status
    // and the generic values; not the ids).
    static std::string Rows(long database)
    {
        const std::string d = std::to_string(database);
        return Text("SELECT GROUP_CONCAT(line, '|') FROM (SELECT o.ZE_TYPE || ' ' || o.ZE_NAME || ' ' || "
                    "o.ZE_POSITION || ' ' || o.ZE_STATUS || ' ' || o.ZE_HIDDEN || ' ' || "
                    "IFNULL(o.ZE_STR_ATTR_01, '') || ' ' || IFNULL(o.ZE_STR_ATTR_02, '') || ' ' || "
                    "IFNULL(o.ZE_STR_ATTR_07, '') || ' ' || "
                    "CASE o.ZE_TYPE WHEN 501 THEN 'db' ELSE o.ZE_NUM_ATTR_01 END || ' ' || o.ZE_NUM_ATTR_02 || ' ' || "
                    "o.ZE_NUM_ATTR_03 || ' ' || o.ZE_NUM_ATTR_06 || ' ' || o.ZE_NUM_ATTR_13 || ' ' || "
                    "o.ZE_NUM_ATTR_14 AS line FROM ZE_OBJECT o WHERE o.ZE_PARENT = " +
                    d + " OR o.ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + d +
                    ") ORDER BY o.ZE_TYPE, o.ZE_NAME, o.ZE_POSITION, o.ZE_STR_ATTR_01)");
    }

    static long Value(const std::string& column, const std::string& where)
    {
        return Number("SELECT " + column + " FROM ZE_OBJECT WHERE " + where);
    }
};

TEST_F(StorageEndToEnd, DirectAndThroughTheLinkGiveTheSameRows)
{
    long direct, linked;
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        direct = CollectAll("DIRECT");
    }
    {
        ZECO_TargetSession target;
        target.OpenLink(ZEST_String("DEMOLINK"));
        linked = CollectAll("LINKED");
    }
    EXPECT_EQ(Rows(direct), Rows(linked));
    const std::string d = " AND ZE_PARENT = " + std::to_string(direct);

    // Users in name order with positions from 0 and status 0x800; quotas
    // hidden under their user, an unlimited one kept.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_NAME || ':' || ZE_POSITION || ':' || ZE_STATUS, ' ') FROM (SELECT * FROM "
                   "ZE_OBJECT WHERE ZE_TYPE = 506" +
                   d + " ORDER BY ZE_POSITION)"),
              Text("SELECT GROUP_CONCAT(n || ':' || (r - 1) || ':2048', ' ') FROM (SELECT ZE_NAME n, ROW_NUMBER() "
                   "OVER (ORDER BY ZE_NAME) r FROM ZE_OBJECT WHERE ZE_TYPE = 506" +
                   d + ")"));
    const std::string oe = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 506 AND ZE_NAME = 'OE'" + d + ")";
    EXPECT_EQ(Value("COUNT(*)", "ZE_TYPE = 507 AND ZE_HIDDEN = 1 AND ZE_STR_ATTR_01 = 'OE' AND ZE_PARENT = " + oe), 2);
    EXPECT_EQ(Value("ZE_NUM_ATTR_03", "ZE_TYPE = 507 AND ZE_NAME = 'USERS' AND ZE_PARENT = " + oe), -1);
    EXPECT_EQ(Value("ZE_NUM_ATTR_03", "ZE_TYPE = 507 AND ZE_NAME = 'OE_INDEX' AND ZE_PARENT = " + oe), 25600);

    // Tablespaces: flags of the whole grid, datafiles, sizes rounded down.
    const struct {
        const char* name;
        long flags;
    } grid[] = {{"USERS", 0x5},   {"TEMP", 0x1},       {"ARCHIVE", 0x7},
                {"HISTORY", 0x4}, {"TEMP_BATCH", 0x0}, {"TEMP_FROZEN", 0x3}};
    for (const auto& g : grid)
        EXPECT_EQ(Value("ZE_NUM_ATTR_01", "ZE_TYPE = 500 AND ZE_NAME = '" + std::string(g.name) + "'" + d), g.flags)
            << g.name;
    const std::string history = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 500 AND ZE_NAME = 'HISTORY'" + d + ")";
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 503 AND ZE_PARENT = " + history),
              "/u06/corvan/demo/history/hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh.dbf");
    EXPECT_EQ(Value("ZE_NUM_ATTR_01", "ZE_TYPE = 503 AND ZE_PARENT = " + history), 2560);  // 5243904 / 2048
    EXPECT_EQ(Value("ZE_POSITION", "ZE_TYPE = 503 AND ZE_PARENT = " + history), 1);
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 503 AND ZE_STR_ATTR_01 = 'TEMP_BATCH' AND "
                   "ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " +
                   std::to_string(direct) + ")"),
              "TEMP_BATCH_0000000001");  // 71 characters: the template's name

    // Segments: rollback segments with owner and state, an unknown kind.
    const std::string rbs = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 500 AND ZE_NAME = 'RBS'" + d + ")";
    const struct {
        const char *name, *owner;
        long state, isPublic;
    } rollback[] = {
        {"RBS01", "PUBLIC", 2, 1}, {"RBS03", "SYS", 1, 0}, {"RBS05", "PUBLIC", 4, 1}, {"RBS06", "SYS", 5, 0}};
    for (const auto& r : rollback) {
        const std::string w = "ZE_TYPE = 501 AND ZE_NAME = '" + std::string(r.name) + "' AND ZE_PARENT = " + rbs;
        EXPECT_EQ(Text("SELECT ZE_STR_ATTR_02 FROM ZE_OBJECT WHERE " + w), r.owner) << r.name;
        EXPECT_EQ(Value("ZE_NUM_ATTR_13", w), r.state) << r.name;
        EXPECT_EQ(Value("ZE_NUM_ATTR_14", w), r.isPublic) << r.name;
        EXPECT_EQ(Value("ZE_NUM_ATTR_02", w), 4) << r.name;
    }
    EXPECT_EQ(Value("COUNT(*)", "ZE_TYPE = 501 AND ZE_NAME = 'RBS04' AND ZE_PARENT = " + rbs), 0);  // no segment
    EXPECT_EQ(Value("ZE_NUM_ATTR_02", "ZE_TYPE = 501 AND ZE_NAME = '1.417'"), 0);  // SPACE HEADER: kind 0
    EXPECT_EQ(
        Value("COUNT(*)", "ZE_TYPE = 501 AND ZE_NAME = 'OE.ORDERS_TBL' AND ZE_NUM_ATTR_01 = " + std::to_string(direct)),
        1);
}

TEST_F(StorageEndToEnd, OlderServerWithoutContentsKeepsTablespacesPermanent)
{
    ZECO_TargetSession target;
    target.Open(ZEST_String(DemoConnect("demo_older").c_str()));
    ZETS_CvnTablespace tablespaces;
    tablespaces.Parent(m_rows.database);
    tablespaces.Include_segments(0);
    tablespaces.CollectTargetTablespaces();
    EXPECT_EQ(Value("ZE_NUM_ATTR_01", "ZE_TYPE = 500 AND ZE_NAME = 'TEMP'"), 0x5);  // CONTENTS unknown
    EXPECT_EQ(Value("ZE_NUM_ATTR_01", "ZE_TYPE = 500 AND ZE_NAME = 'ARCHIVE'"), 0x7);
    EXPECT_EQ(Value("COUNT(*)", "ZE_TYPE = 501"), 0);  // segments left out
    EXPECT_EQ(Value("COUNT(*)", "ZE_TYPE = 503"), 0);  // Mod without 0x4000: no datafiles

    ZETS_CvnTablespace one;
    one.Name(ZEST_String("TEMP_FROZEN"));
    one.Collect(1);
    EXPECT_EQ(one.Flags(), 0x7);
    EXPECT_EQ(one.Storage_initial(), 65536);
    ZETS_CvnTablespace missing;
    missing.Name(ZEST_String("NOWHERE"));
    EXPECT_THROW(missing.Collect(1), ZEEX_Error);
    EXPECT_EQ(PendingIds().size(), 0u);  // what the query signalled is dropped
}

TEST_F(StorageEndToEnd, NavigatorLoadsThemAndTheDatabaseDeleteRemovesEveryRow)
{
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        CollectAll("UNUSED");  // a second database's rows must stay
    }
    long id;
    {
        ZECO_TargetSession target;
        target.OpenLink(ZEST_String("DEMOLINK"));
        id = CollectAll("DB2");
    }
    const std::string d = std::to_string(id);
    const std::string users = "ZE_TYPE = 506 AND ZE_PARENT = " + d;
    const std::string tablespaces = "ZE_TYPE = 500 AND ZE_PARENT = " + d;
    const long oe = Value("ZE_ID", users + " AND ZE_NAME = 'OE'");
    const long usersTs = Value("ZE_ID", tablespaces + " AND ZE_NAME = 'USERS'");
    Sql("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_ID, ZE_RULE_NAME) VALUES (" + std::to_string(oe) + ", 1, 'u')");
    Sql("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_ID, ZE_RULE_NAME) VALUES (" + std::to_string(usersTs) +
        ", 2, 't')");

    // The navigator's nodes load the full objects.
    {
        ZEDM_DIR_CvnDbUser node;
        node.Id(oe);
        node.Type(ZE_K_OBJ_DB_USER);
        auto* user = dynamic_cast<ZEDBU_CvnDbUser*>(node.LoadObject(0));
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->Quota_count(), 2);
        ASSERT_NE(user->AddrUnlimited(), nullptr);
        EXPECT_EQ(user->AddrUnlimited()->View(), "UNLIMITED");
    }
    {
        ZEDM_DIR_CvnTablespace node;
        node.Id(usersTs);
        node.Type(ZE_K_OBJ_TABLESPACE);
        auto* tablespace = dynamic_cast<ZETS_CvnTablespace*>(node.LoadObject(0));
        ASSERT_NE(tablespace, nullptr);
        EXPECT_EQ(tablespace->Name().View(), "USERS");
        EXPECT_EQ(tablespace->Flags(), 0x5);
    }

    // Everything under the database, by table.
    const std::string under = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + d + ")";
    const auto counts = [&] {
        return std::vector<long>{Value("COUNT(*)", "ZE_PARENT = " + d + " OR ZE_PARENT IN " + under),
                                 Number("SELECT COUNT(*) FROM ZE_TABLESPACE WHERE ZE_DATABASE = " + d),
                                 Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID IN (" +
                                        std::to_string(oe) + ", " + std::to_string(usersTs) + ")")};
    };
    const std::vector<long> before = counts();
    EXPECT_GT(before[0], 100);
    EXPECT_EQ(before[1], 11);
    EXPECT_EQ(before[2], 2);
    const long others = Value("COUNT(*)", "ZE_TYPE IN (500, 501, 503, 506, 507)") - before[0];

    // Inside a caller's transaction that then fails, nothing goes.
    {
        ZEDB_ReadWriteRepositoryTxn outer;
        ZEOB_CommitHold hold;
        ZEOB_Database database;
        database.Id(id);
        database.SelectById();
        database.Delete(1);
        outer.Rollback();
    }
    EXPECT_EQ(counts(), before);

    ZEOB_Database database;
    database.Id(id);
    database.SelectById();
    database.Delete(1);
    EXPECT_EQ(counts(), (std::vector<long>{0, 0, 0}));
    EXPECT_EQ(Value("COUNT(*)", "ZE_ID = " + d), 0);
    EXPECT_EQ(Value("COUNT(*)", "ZE_TYPE IN (500, 501, 503, 506, 507)"), others);  // the other database's stay
}

// The older server's DBA_SEGMENTS has no FREELISTS or FREELIST_GROUPS: its
// segments are collected with the other storage values and those two
// missing, where the current server gives them; nothing stays pending.
TEST_F(StorageEndToEnd, SegmentsOfTheOlderServerHaveNoFreelists)
{
    for (const char* service : {"demo", "demo_older"}) {
        SCOPED_TRACE(service);
        Sql("DELETE FROM ZE_OBJECT WHERE ZE_TYPE IN (500, 501, 503)");
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect(service).c_str()));
        ZETS_CvnTablespace tablespaces;
        tablespaces.Parent(m_rows.database);
        tablespaces.Status(0x801);
        tablespaces.Mod(ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_ADDED);
        tablespaces.Include_segments(1);
        tablespaces.CollectTargetTablespaces();
        EXPECT_EQ(PendingIds().size(), 0u);
        const std::string items = "ZE_TYPE = 501 AND ZE_NAME = 'OE.ORDER_ITEMS_TBL'";
        const bool older = std::string(service) == "demo_older";
        EXPECT_EQ(Value("ZE_NUM_ATTR_10", items), 0);  // PCTINCREASE
        EXPECT_EQ(Value("ZE_NUM_ATTR_11", items), older ? ZEVA_MISSING : 4);
        EXPECT_EQ(Value("ZE_NUM_ATTR_12", items), older ? ZEVA_MISSING : 2);
    }
}

// A cancel inside an optional statement (the query with CONTENTS or
// FREELISTS that an older server refuses, and the query run in its place)
// passes on with its message after the one pending before; no saved
// message list is left behind.
TEST_F(StorageEndToEnd, CancelInsideAnOptionalQueryKeepsTheEarlierMessage)
{
    const auto tablespace = [] {
        ZETS_CvnTablespace one;
        one.Name(ZEST_String("USERS"));
        one.Collect(1);
    };
    const auto tablespaces = [this] {
        ZETS_CvnTablespace all;
        all.Parent(m_rows.database);
        all.Include_segments(0);
        all.CollectTargetTablespaces();
    };
    const auto segments = [] {
        ZESG_CvnSegment cursor;
        cursor.Tablespace_name(ZEST_String("USERS"));
        ZELI_List list;
        cursor.CollectTargetSegments(list);
        ZESG_CvnSegment::Purge_list(list);
    };
    const struct {
        const char* what;
        const char* service;
        ZEDB_Call call;
        int n;
        std::function<void()> run;
    } cases[] = {
        {"tablespace", "demo", ZEDB_Call::Execute, 1, tablespace},
        {"tablespace, older server", "demo_older", ZEDB_Call::Execute, 1, tablespace},
        {"tablespaces", "demo", ZEDB_Call::Parse, 1, tablespaces},
        {"tablespaces, older server", "demo_older", ZEDB_Call::Parse, 2, tablespaces},
        {"segments", "demo", ZEDB_Call::Fetch, 1, segments},
        {"segments, older server", "demo_older", ZEDB_Call::Fetch, 1, segments},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect(c.service).c_str()));
        ZEMM_Message::InitSignal(7029);
        Thrown t;
        {
            ZeFailingCall cancel(c.call, c.n);
            t = Catch(c.run);
            EXPECT_EQ(cancel.Seen(), c.n);
        }
        EXPECT_EQ(t.status, 7011);
        EXPECT_TRUE(t.warning);
        EXPECT_EQ(PendingIds(), (std::vector<long>{7029, 7011}));
        EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
        ClearMessages();
    }
}

// A quota of less than a 2 KB unit is kept as one unit: written back as
// QUOTA 0K it would take the user's quota away.
TEST_F(StorageEndToEnd, AQuotaOfAPartUnitStaysAQuota)
{
    long database;
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        {
            ZEDB_ReadWriteTargetTxn txn;
            txn.ExecuteSql(ZEST_String("ALTER USER HR QUOTA 1000 ON TOOLS"), nullptr);
            txn.Commit();
        }
        database = CollectAll("DIRECT");
    }
    const std::string hr = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 506 AND ZE_NAME = 'HR' AND ZE_PARENT = " +
        std::to_string(database) + ")";
    EXPECT_EQ(Value("ZE_NUM_ATTR_03", "ZE_TYPE = 507 AND ZE_NAME = 'TOOLS' AND ZE_PARENT = " + hr), 1);
}

// A size the repository cannot hold (a default INITIAL past 2^31 bytes, a
// datafile of 4 TB) leaves its tablespace out by name; the other
// tablespaces and the users are collected, and the collection goes on.
TEST_F(StorageEndToEnd, ATablespaceTooBigForTheRepositoryIsLeftOutByName)
{
    long database;
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        {
            ZEDB_ReadWriteTargetTxn txn;
            txn.ExecuteSql(ZEST_String("ALTER TABLESPACE TOOLS DEFAULT STORAGE (INITIAL 3000M)"), nullptr);
            txn.ExecuteSql(ZEST_String("ALTER TABLESPACE HISTORY ADD DATAFILE '/u06/huge.dbf' SIZE 4194304M"), nullptr);
            txn.ExecuteSql(ZEST_String("ALTER TABLESPACE USERS DEFAULT STORAGE (NEXT 2147483647)"), nullptr);
            txn.Commit();
        }
        database = CollectAll("DIRECT");
    }
    const std::string d = " AND ZE_PARENT = " + std::to_string(database);
    EXPECT_EQ(Value("COUNT(*)", "ZE_TYPE = 500 AND ZE_NAME IN ('TOOLS', 'HISTORY')" + d), 0);
    EXPECT_EQ(Value("COUNT(*)", "ZE_TYPE = 500" + d), 9);
    EXPECT_EQ(Value("ZE_NUM_ATTR_04", "ZE_TYPE = 500 AND ZE_NAME = 'USERS'" + d), 2147483647);  // kept whole
    EXPECT_GT(Value("COUNT(*)", "ZE_TYPE = 506" + d), 0);
    std::string messages;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        messages += PendingText(i) + "\n";
    EXPECT_NE(messages.find("INITIAL extent of TOOLS, 3145728000 bytes"), std::string::npos) << messages;
    EXPECT_NE(messages.find("/u06/huge.dbf, 4398046511104 bytes"), std::string::npos) << messages;
    ClearMessages();
}

// Two functions whose names differ only after a zero byte, which ends a
// text of this tool: each is left out by name (10255), neither becomes the
// function of the name before the zero; the other functions are collected.
TEST_F(StorageEndToEnd, AFunctionNameHoldingAZeroByteIsLeftOutByName)
{
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_dir + "/demo.db").c_str(), &db), SQLITE_OK);
        const char* plant = "INSERT INTO \"SYS.CVN_OTHER_OBJECTS\" SELECT 'HR', 'F9' || char(0) || x, 'FUNCTION', "
                            "90100 + length(x), '1997-03-05 14:20:13', 'VALID' FROM (SELECT 'A' AS x UNION ALL SELECT "
                            "'BB')";
        char* engine = nullptr;
        ASSERT_EQ(sqlite3_exec(
                      db, "SELECT ENGINE_NAME FROM CVN_OBJECT WHERE OWNER = 'SYS' AND NAME = 'CVN_OTHER_OBJECTS'",
                      [](void* out, int, char** values, char**) {
                          *static_cast<char**>(out) = sqlite3_mprintf("%s", values[0]);
                          return 0;
                      },
                      &engine, nullptr),
                  SQLITE_OK);
        ASSERT_NE(engine, nullptr);
        std::string sql = plant;
        sql.replace(sql.find("SYS.CVN_OTHER_OBJECTS"), 21, engine);
        sqlite3_free(engine);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    const long schema =
        zeob_insert_row(zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, "DIRECT"), ZE_K_OBJ_LSCHEMA, "HR");
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        ZEFN_CvnFunction functions;
        functions.Parent(schema);
        functions.Lschema_name(ZEST_String("HR"));
        functions.Status(0x801);
        functions.CollectTargetFunctions();
    }
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_NAME, ' ') FROM ZE_OBJECT WHERE ZE_TYPE = " +
                   std::to_string(ZE_K_OBJ_STORED_FUNCTION) + " AND ZE_PARENT = " + std::to_string(schema)),
              "YEARS_OF_SERVICE");
    std::string messages;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        messages += PendingText(i) + "\n";
    ClearMessages();
    EXPECT_EQ(messages,
              "The name F9\\0A of a function of HR on the target holds a zero byte, where a text of this tool ends, "
              "so F9 is not its whole name: it is left out of the collection.\n"
              "The name F9\\0BB of a function of HR on the target holds a zero byte, where a text of this tool ends, "
              "so F9 is not its whole name: it is left out of the collection.\n");
}
