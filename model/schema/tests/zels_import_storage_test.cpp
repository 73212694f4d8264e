// A definition file's users, tablespaces and rollback segments: read into
// the repository under the database with their datafiles, quotas and storage
// (sizes in 2 KB units, storage in bytes), skipped without their import
// flags, the password kept nowhere; bad files store nothing; the storage
// classes' own statements read back to the same rows; the collection
// driver's database file step stores them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "zeco_collect.h"
#include "zedb_txn.h"
#include "zedbu_dbuser.h"
#include "zeex_exception.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_tunesession.h"
#include "zesc_test_env.h"
#include "zesg_segment.h"
#include "zets_tablespace.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

const char* const kStorageFile = R"(-- the database-wide group
CREATE TABLESPACE TS1 DATAFILE '/d/ts1_a.dbf' SIZE 2 M, '/d/o''brien.dbf' SIZE 512 K REUSE
    DEFAULT STORAGE (INITIAL 10 K) ONLINE OFFLINE;
CREATE TABLESPACE TS2 DATAFILE '/d/ts2.dbf' SIZE 4096 M AUTOEXTEND OFF TEMPORARY READ ONLY;
CREATE TABLESPACE TS3 DATAFILE '/d/ts3.dbf'
    DEFAULT STORAGE (INITIAL 1 M NEXT 64 K MINEXTENTS 2 MAXEXTENTS UNLIMITED PCTINCREASE 0 FREELISTS 3
    FREELIST GROUPS 4) OFFLINE ONLINE PERMANENT;
CREATE USER SCOTT IDENTIFIED BY tiger_secret DEFAULT TABLESPACE TS1 TEMPORARY TABLESPACE TS2
    PROFILE APP QUOTA 10 M ON TS1 QUOTA UNLIMITED ON TS2 QUOTA 4097 ON TS3;
CREATE USER "Mixed Case" IDENTIFIED EXTERNALLY;
CREATE PUBLIC ROLLBACK SEGMENT R1 TABLESPACE TS1
    STORAGE (INITIAL 100 K NEXT 1 M MAXEXTENTS UNLIMITED OPTIMAL NULL);
CREATE ROLLBACK SEGMENT R2;
CREATE ROLLBACK SEGMENT R3 STORAGE (OPTIMAL 4 M MINEXTENTS 2);
)";

constexpr long kStorageFlags = ZELS_K_DB_USERS | ZELS_K_TABLESPACES | ZELS_K_RBS;

std::vector<std::string> g_storageProgress;

void StorageProgress(const ZEST_String& text)
{
    g_storageProgress.emplace_back(text.View());
}

class StorageImportTest : public SchemaFileTest {
protected:
    StorageImportTest() : SchemaFileTest("zels_import_storage_") { }

    void SetUp() override
    {
        SchemaFileTest::SetUp();
        g_storageProgress.clear();
        zeut_set_wip(StorageProgress);
    }
    void TearDown() override
    {
        zeut_set_wip(nullptr);
        zeut_save_wip();
        SchemaFileTest::TearDown();
    }

    // Imports file as the database-wide group of database; the status of
    // the exception (0 when none).
    static long Import(const std::string& file, long database, long flags = kStorageFlags)
    {
        ZELS_Lschema group;
        group.Database(database);
        group.Flags(flags);
        try {
            group.Import(ZEST_String(file.c_str()));
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return 0;
    }

    // The columns of the object row of the type named name under parent,
    // joined with "|".
    static std::string Row(long parent, long type, const std::string& name, const std::string& columns)
    {
        std::string joined;
        std::istringstream in(columns);
        for (std::string column; in >> column;)
            joined += (joined.empty() ? "" : " || '|' || ") + column;
        std::string literal;
        for (char c : name)
            literal += c == '\'' ? std::string("''") : std::string(1, c);
        return Text("SELECT " + joined + " FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(parent) +
                    " AND ZE_TYPE = " + std::to_string(type) + " AND ZE_NAME = '" + literal + "'");
    }
    static long Id(long parent, long type, const std::string& name)
    {
        return std::stol(Row(parent, type, name, "ZE_ID"));
    }
    // The rollback segment's columns (segments hang under their tablespace).
    static std::string Segment(long database, const std::string& name, const std::string& columns)
    {
        std::string joined;
        std::istringstream in(columns);
        for (std::string column; in >> column;)
            joined += (joined.empty() ? "" : " || '|' || ") + column;
        return Text("SELECT " + joined + " FROM ZE_OBJECT WHERE ZE_TYPE = 501 AND ZE_NUM_ATTR_01 = " +
                    std::to_string(database) + " AND ZE_STR_ATTR_03 = '" + name + "'");
    }

    // Every storage-side row of database as text, ids and dates left out,
    // in a stable order.
    static std::string Rows(long database)
    {
        const std::string db = std::to_string(database);
        // Positions of datafiles only: the others' follow the order of reading.
        const std::string columns = "o.ZE_TYPE || ':' || o.ZE_NAME || ':' || "
                                    "CASE WHEN o.ZE_TYPE = 503 THEN o.ZE_POSITION ELSE '' END || ':' || "
                                    "o.ZE_STATUS || ':' || o.ZE_HIDDEN";
        std::string numbers, strings;
        // The database's own id (a segment's and a quota's first number) as "DB".
        numbers += " || ':' || IFNULL(CASE WHEN o.ZE_NUM_ATTR_01 = " + db + " THEN 'DB' ELSE o.ZE_NUM_ATTR_01 END, '')";
        for (int n = 2; n <= 15; ++n) {
            char column[40];
            std::snprintf(column, sizeof column, " || ':' || IFNULL(o.ZE_NUM_ATTR_%02d, '')", n);
            numbers += column;
        }
        for (int n = 1; n <= 7; ++n) {
            char column[40];
            std::snprintf(column, sizeof column, " || ':' || IFNULL(o.ZE_STR_ATTR_%02d, '')", n);
            strings += column;
        }
        return Text("SELECT group_concat(r, '\n') FROM (SELECT " + columns + numbers + strings +
                    " AS r FROM ZE_OBJECT o WHERE o.ZE_TYPE IN (500, 501, 503, 506, 507) AND (o.ZE_PARENT = " + db +
                    " OR o.ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + db +
                    ")) ORDER BY o.ZE_TYPE, o.ZE_NAME)");
    }

    // The file the storage classes write for database: tablespaces,
    // rollback segments, users, as a definition file's sections.
    std::string Export(long database, const std::string& name)
    {
        const std::string file = (m_dir / name).string();
        const unsigned long mod = 0x40000 | 0x4000;  // every collected object as CREATE, with its children
        ZEWR_Report_writer writer(ZEST_String(file.c_str()), 60, 80, 0, 2);
        writer.Open();
        ZETS_CvnTablespace tablespaces;
        tablespaces.Parent(database);
        tablespaces.Type(500);
        tablespaces.Mod(mod);
        tablespaces.ExportRepositoryTablespaces(writer);
        ZESG_CvnSegment segments;
        segments.Database(database);
        segments.Mod(mod);
        segments.ExportRepositoryRBSs(writer);
        ZEDBU_CvnDbUser users;
        users.Parent(database);
        users.Type(506);
        users.Mod(mod);
        users.ExportRepositoryDbUsers(writer);
        writer.Close();
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(StorageImportTest, StatementsBecomeTablespacesUsersAndRollbackSegments)
{
    const long db = m_rows.database;
    ASSERT_EQ(Import(Write("db.sql", kStorageFile), db), 0);

    // Flags (0x1 online, 0x2 read only, 0x4 permanent) in file order from
    // the new tablespace's 0x5; DEFAULT STORAGE in bytes, the rest missing.
    const struct {
        const char* name;
        const char* row;
    } tablespaces[] = {
        {"TS1", "4|1|10240|-999|-999|-999|-999|-999|-999"},
        {"TS2", "3|0|-999|-999|-999|-999|-999|-999|-999"},
        {"TS3", "5|1|1048576|65536|2|-1|0|3|4"},
    };
    for (const auto& t : tablespaces) {
        EXPECT_EQ(Row(db, 500, t.name,
                      "ZE_NUM_ATTR_01 ZE_NUM_ATTR_02 ZE_NUM_ATTR_03 ZE_NUM_ATTR_04 ZE_NUM_ATTR_05 ZE_NUM_ATTR_06 "
                      "ZE_NUM_ATTR_07 ZE_NUM_ATTR_08 ZE_NUM_ATTR_09"),
                  t.row)
            << t.name;
    }
    // Datafiles in file order, sizes in 2 KB units (2 M, 512 K; 4096 M is
    // past 32-bit bytes but fits the units; none given: 0).
    const long ts1 = Id(db, 500, "TS1");
    EXPECT_EQ(Row(ts1, 503, "/d/ts1_a.dbf", "ZE_POSITION ZE_NUM_ATTR_01 ZE_STR_ATTR_07"), "1|1024|/d/ts1_a.dbf");
    EXPECT_EQ(Row(ts1, 503, "/d/o'brien.dbf", "ZE_POSITION ZE_NUM_ATTR_01"), "2|256");
    EXPECT_EQ(Row(Id(db, 500, "TS2"), 503, "/d/ts2.dbf", "ZE_POSITION ZE_NUM_ATTR_01"), "1|2097152");
    EXPECT_EQ(Row(Id(db, 500, "TS3"), 503, "/d/ts3.dbf", "ZE_POSITION ZE_NUM_ATTR_01"), "1|0");

    // Users: tablespaces as written (none: SYSTEM), quotas in 2 KB units
    // with UNLIMITED -1.
    EXPECT_EQ(Row(db, 506, "SCOTT", "ZE_STR_ATTR_01 ZE_STR_ATTR_02"), "TS1|TS2");
    EXPECT_EQ(Row(db, 506, "Mixed Case", "ZE_STR_ATTR_01 ZE_STR_ATTR_02"), "SYSTEM|SYSTEM");
    const long scott = Id(db, 506, "SCOTT");
    EXPECT_EQ(Row(scott, 507, "TS1", "ZE_NUM_ATTR_03 ZE_STR_ATTR_01 ZE_HIDDEN"), "5120|SCOTT|1");
    EXPECT_EQ(Row(scott, 507, "TS2", "ZE_NUM_ATTR_03"), "-1");
    // 4097 bytes: a part unit of a quota counts whole, so that it is never
    // written as QUOTA 0K, which takes the quota away.
    EXPECT_EQ(Row(scott, 507, "TS3", "ZE_NUM_ATTR_03"), "3");

    // Rollback segments: PUBLIC, tablespace (SYSTEM when none), storage
    // with OPTIMAL NULL 0 and MAXEXTENTS UNLIMITED -1.
    const std::string rbs = "ZE_NUM_ATTR_02 ZE_NUM_ATTR_14 ZE_STR_ATTR_01 ZE_NUM_ATTR_06 ZE_NUM_ATTR_07 "
                            "ZE_NUM_ATTR_08 ZE_NUM_ATTR_09 ZE_NUM_ATTR_15";
    EXPECT_EQ(Segment(db, "R1", rbs), "4|1|TS1|102400|1048576|-999|-1|0");
    EXPECT_EQ(Segment(db, "R2", rbs), "4|0|SYSTEM|-999|-999|-999|-999|-999");
    EXPECT_EQ(Segment(db, "R3", rbs), "4|0|SYSTEM|-999|-999|2|-999|4194304");
    EXPECT_EQ(Segment(db, "R1", "ZE_PARENT"), std::to_string(ts1));

    // The password is in no column of any row and in no progress text.
    std::string anyColumn;
    const std::string names = Text("SELECT group_concat(name, ' ') FROM pragma_table_info('ZE_OBJECT')");
    std::istringstream in(names);
    for (std::string column; in >> column;)
        anyColumn += (anyColumn.empty() ? "" : " OR ") + ("CAST(" + column + " AS TEXT) LIKE '%tiger%'");
    EXPECT_EQ(Count("ZE_OBJECT", anyColumn), 0);
    ASSERT_FALSE(g_storageProgress.empty());
    for (const std::string& text : g_storageProgress)
        EXPECT_EQ(text.find("tiger"), std::string::npos) << text;
}

TEST_F(StorageImportTest, KindsWithoutTheirFlagAreSkippedSilently)
{
    const struct {
        long flags;
        long users, tablespaces, segments;
    } cases[] = {
        {ZELS_K_DB_USERS, 2, 0, 0},
        {ZELS_K_TABLESPACES, 0, 3, 0},
        {ZELS_K_TABLESPACES | ZELS_K_RBS, 0, 3, 3},
    };
    for (const auto& c : cases) {
        const std::string name = "FLAGS_" + std::to_string(c.flags);
        const long db = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, name.c_str());
        ASSERT_EQ(Import(Write("db.sql", kStorageFile), db, c.flags), 0) << std::hex << c.flags;
        const std::string under = "ZE_PARENT = " + std::to_string(db);
        EXPECT_EQ(Count("ZE_OBJECT", under + " AND ZE_TYPE = 506"), c.users) << std::hex << c.flags;
        EXPECT_EQ(Count("ZE_OBJECT", under + " AND ZE_TYPE = 500 AND ZE_NAME <> 'SYSTEM'"), c.tablespaces)
            << std::hex << c.flags;
        EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 501 AND ZE_NUM_ATTR_01 = " + std::to_string(db)), c.segments)
            << std::hex << c.flags;
        EXPECT_EQ(ZEMM_Message::Count(), 0) << std::hex << c.flags;
    }
    // A schema's import reads none of them.
    const long stored = Count("ZE_OBJECT", "ZE_TYPE IN (501, 506, 507) OR (ZE_TYPE = 500 AND ZE_NAME <> 'SYSTEM')");
    ZELS_Lschema schema;
    schema.Name(ZEST_String("NEW_OE"));
    schema.Database(m_rows.database);
    schema.Flags(ZELS_K_KINDS);
    schema.Import(ZEST_String(Write("schema.sql", kStorageFile).c_str()));
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE IN (501, 506, 507) OR (ZE_TYPE = 500 AND ZE_NAME <> 'SYSTEM')"), stored);
}

TEST_F(StorageImportTest, BadFilesStoreNothing)
{
    const std::string good = "CREATE TABLESPACE OK DATAFILE 'ok.dbf' SIZE 1 M;\nCREATE USER FINE IDENTIFIED BY x;\n";
    const std::string long31(31, 'N');
    const struct {
        const char* name;
        std::string text;
        long status;
    } cases[] = {
        // 2^42 bytes and more do not fit the 2 KB units; a number past the
        // parser's integers is refused, not taken as the largest one.
        {"units.sql", good + "CREATE TABLESPACE T DATAFILE 'a.dbf' SIZE 4194304 M;\n", 7088},
        {"huge.sql", good + "CREATE TABLESPACE T DATAFILE 'a.dbf' SIZE 99999999999999999999 K;\n", 7088},
        {"quota.sql", good + "CREATE USER U IDENTIFIED BY x QUOTA 8388608 M ON USERS;\n", 7088},
        {"user.sql", good + "CREATE USER " + long31 + " IDENTIFIED BY x;\n", 7087},
        {"ts.sql", good + "CREATE USER U IDENTIFIED BY x DEFAULT TABLESPACE " + long31 + ";\n", 7087},
        {"quotats.sql", good + "CREATE USER U IDENTIFIED BY x QUOTA 1 K ON " + long31 + ";\n", 7087},
        {"rbs.sql", good + "CREATE ROLLBACK SEGMENT " + long31 + ";\n", 7087},
        {"file.sql", good + "CREATE TABLESPACE T DATAFILE '/" + std::string(257, 'f') + "';\n", 7087},
        {"syntax.sql", good + "CREATE USER U IDENTIFIED BY x QUOTA ON USERS;\n", 7064},
    };
    const long objects = Count("ZE_OBJECT", "1 = 1");
    for (const auto& c : cases) {
        EXPECT_EQ(Import(Write(c.name, c.text), m_rows.database), c.status) << c.name;
        EXPECT_EQ(Count("ZE_OBJECT", "1 = 1"), objects) << c.name;
        ZEMM_Message::Purge();
    }
}

// Sizes in bytes at and past 2^31 are read as written, without a unit and
// with K (the largest 32-bit integer is a size too, not a sign of a number
// cut to fit).
TEST_F(StorageImportTest, SizesPastSignedThirtyTwoBitsAreReadAsWritten)
{
    const std::string file =
        Write("big.sql",
              "CREATE TABLESPACE BIG DATAFILE 'big.dbf' SIZE 3000000000, 'k.dbf' SIZE 4294967295 K,\n"
              "    'max.dbf' SIZE 2147483647;\n"
              "CREATE USER Q IDENTIFIED BY x QUOTA 2147483648 ON BIG;\n");
    ASSERT_EQ(Import(file, m_rows.database), 0);
    const long db = m_rows.database;
    const long big = Id(db, 500, "BIG");
    EXPECT_EQ(Row(big, 503, "big.dbf", "ZE_NUM_ATTR_01"), std::to_string(3000000000LL / 2048));
    EXPECT_EQ(Row(big, 503, "k.dbf", "ZE_NUM_ATTR_01"), std::to_string(4294967295LL * 1024 / 2048));
    EXPECT_EQ(Row(big, 503, "max.dbf", "ZE_NUM_ATTR_01"), std::to_string(2147483647LL / 2048));
    EXPECT_EQ(Row(Id(db, 506, "Q"), 507, "BIG", "ZE_NUM_ATTR_03"), std::to_string(2147483648LL / 2048));
}

// What the storage classes write for a database reads back into another
// database as the same rows, and writes the same file again; the file holds
// no password.
TEST_F(StorageImportTest, ExportedStatementsReadBackToTheSameRows)
{
    ASSERT_EQ(Import(Write("db.sql", kStorageFile), m_rows.database), 0);
    const std::string first = Export(m_rows.database, "first.sql");
    EXPECT_NE(first.find("CREATE TABLESPACE TS1"), std::string::npos) << first;
    EXPECT_NE(first.find("CREATE PUBLIC ROLLBACK SEGMENT R1"), std::string::npos) << first;
    EXPECT_NE(first.find("CREATE USER SCOTT"), std::string::npos) << first;
    EXPECT_EQ(first.find("tiger"), std::string::npos) << first;

    const long again = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, "AGAIN");
    ASSERT_EQ(Import((m_dir / "first.sql").string(), again), 0) << first;
    EXPECT_EQ(Rows(again), Rows(m_rows.database));
    EXPECT_EQ(Export(again, "second.sql"), first);
}

// The collection driver's database step read from files stores the
// database-wide group of its database file.
TEST_F(StorageImportTest, TheDriversDatabaseFileStepStoresThem)
{
    const std::string file = Write("db.sql", kStorageFile);
    // A sizing focus keeps the rollback segments in the database step: the
    // session's focus rules, from their class rules.
    ZEUR_User_rule::Clear_cache();
    for (const char* name :
         {"sga_parameter_tuning", "pquery_parameter_tuning", "io_parameter_tuning", "sort_parameter_tuning",
          "instance_tuning", "sql_tuning", "access_method_tuning", "sizing_tuning", "placement_tuning"}) {
        ZEUR_User_rule rule;
        rule.Rule_type(ZE_K_OBJ_TUNE_SESSION);
        rule.Rule_name(ZEST_String(name));
        rule.Datatype(ZEUR_K_DT_TF);
        rule.Int(0);
        rule.Insert();
    }
    ZEOB_Tunesession session;
    session.Id(m_rows.session);
    session.Focus_Sizing(1);
    session.UpdateTuningFocus();
    ZECO_Collect run;
    run.SessionId(m_rows.session);
    run.DatabaseId(m_rows.database);
    run.CollectDatabase(1);
    run.SetFlag(ZECO_F_DB_SQL_FILE | ZECO_F_DB_INFO | ZECO_F_DB_TABLESPACES | ZECO_F_DB_USERS);
    run.CollDbSqlFilename(ZEST_String(file.c_str()));
    long status = 0;
    try {
        ZEDB_ReadWriteRepositoryTxn txn;
        run.Collect();
        txn.Commit();
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    ZEUR_User_rule::Clear_cache();
    ASSERT_EQ(status, 0);
    const long db = m_rows.database;
    EXPECT_EQ(Row(db, 506, "SCOTT", "ZE_STR_ATTR_01"), "TS1");
    EXPECT_EQ(Row(Id(db, 500, "TS1"), 503, "/d/ts1_a.dbf", "ZE_NUM_ATTR_01"), "1024");
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_PARENT = " + std::to_string(db) + " AND ZE_TYPE = 500"), 4);  // + SYSTEM
    EXPECT_EQ(Segment(db, "R1", "ZE_NUM_ATTR_14"), "1");
}

}  // namespace
