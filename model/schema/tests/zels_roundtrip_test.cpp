// The definition file end to end on the demo instance: a schema collected
// directly and through the repository's link DEMOLINK is written, read into
// a fresh repository and written again (the same file, the same rows), and
// the same file read through the collection driver's SQL-file step gives
// the same rows as the import; the database's collected rollback segments
// are written and read back as they were collected.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zeco_collect.h"
#include "zeco_services.h"
#include "zeco_target.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_database.h"
#include "zerc_repcontrol.h"
#include "zesc_test_env.h"
#include "zesg_segment.h"
#include "zeur_user_rule.h"

namespace {

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class DefinitionRoundTrip : public SchemaDemoTest {
protected:
    void SetUp() override
    {
        SchemaDemoTest::SetUp();
        // The database holds only what the test collects.
        Sql("DELETE FROM ZE_OBJECT WHERE ZE_ID IN (" + std::to_string(m_rows.table) + ", " +
            std::to_string(m_rows.schema) + ")");
        m_out = std::filesystem::path(m_dir) / "definitions";
        std::filesystem::create_directories(m_out);
    }
    void TearDown() override
    {
        ZEUR_User_rule::Clear_cache();
        ZEMM_Message::Purge();
        SchemaDemoTest::TearDown();
    }

    // owner collected with every kind into database through the open target.
    long CollectOwner(const char* owner, long database)
    {
        ZECO_SchemaRequest request;
        request.Name = ZEST_String(owner);
        request.Database = database;
        request.Flags = ZELS_K_KINDS;
        request.Mod = ZEOB_K_MOD_ADDED;
        zeco_services().SchemaCollect(request);
        return SchemaOf(owner, database);
    }

    // The database-wide kinds of the test's database collected from the
    // demo instance.
    void CollectDatabase(long kinds)
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        ZEOB_Database database;
        database.Id(m_rows.database);
        database.Parent(m_rows.session);
        database.Mod(ZEOB_K_MOD_ADDED);
        database.Flags(kinds);
        database.Collect();
    }

    // The schema row of owner under database in the connected repository.
    static long SchemaOf(const char* owner, long database)
    {
        ZELS_Lschema schema;
        schema.Database(database);
        schema.Name(ZEST_String(owner));
        schema.SelectIdByName();
        return schema.Id();
    }

    static void Export(long schema, const std::filesystem::path& file)
    {
        ZELS_Lschema s;
        s.Id(schema);
        s.Flags(ZELS_K_KINDS);
        s.Mod(ZEOB_K_MOD_EXPORT_RULES);
        s.Export(ZEST_String(file.c_str()));
    }

    // What the definition file carries of a schema, as the connected
    // repository holds it, without ids: every object below it (kind, the
    // parent's name, name, a column's position; the others' positions are
    // the order of the lists they were stored from), the key columns of its
    // indexes and constraints by name, sorted.
    static std::vector<std::string> Rows(long schema)
    {
        const std::string below = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1)";
        const std::vector<std::string> queries = {
            "SELECT o.ZE_TYPE, p.ZE_NAME, o.ZE_NAME, CASE WHEN o.ZE_TYPE = 402 THEN o.ZE_POSITION ELSE 0 END "
            "FROM ZE_OBJECT o, ZE_OBJECT p WHERE "
            "o.ZE_PARENT = p.ZE_ID AND (o.ZE_PARENT = :1 OR o.ZE_PARENT IN " +
                below + ")",
            "SELECT 1, i.ZE_NAME, c.ZE_COLUMN_NAME, c.ZE_POSITION * 10 + c.ZE_DESCENDING FROM ZE_INDEX i, "
            "ZE_INDEX_COLUMN c WHERE c.ZE_INDEX = i.ZE_INDEX AND i.ZE_INDEX IN " +
                below,
            "SELECT 2, k.ZE_NAME, c.ZE_COLUMN_NAME, c.ZE_POSITION FROM ZE_CONSTRAINT k, ZE_CONSTRAINT_COLUMN c "
            "WHERE c.ZE_CONSTRAINT = k.ZE_CONSTRAINT AND k.ZE_LSCHEMA = :1",
            "SELECT 3, k.ZE_NAME, c.ZE_REF_COLUMN_NAME, c.ZE_POSITION FROM ZE_CONSTRAINT k, ZE_CONSTRAINT_COLUMN c "
            "WHERE c.ZE_CONSTRAINT = k.ZE_CONSTRAINT AND k.ZE_LSCHEMA = :1",
        };
        return Listed(queries, schema);
    }

    // The database-wide objects of database (tablespaces with their
    // datafiles, users with their quotas, public synonyms) as kind, the
    // parent's name, name, position.
    static std::vector<std::string> GroupRows(long database)
    {
        return Listed({"SELECT o.ZE_TYPE, p.ZE_NAME, o.ZE_NAME, o.ZE_POSITION FROM ZE_OBJECT o, ZE_OBJECT p WHERE "
                       "o.ZE_PARENT = p.ZE_ID AND (o.ZE_PARENT = :1 OR o.ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT "
                       "WHERE ZE_PARENT = :1 AND ZE_TYPE IN (500, 506))) AND o.ZE_TYPE IN (500, 503, 505, 506, 507)"},
                      database);
    }

    // The rows of the queries (each of four columns: a number, two texts, a
    // number, with one bind :1 = id) as "number text text number", sorted.
    static std::vector<std::string> Listed(const std::vector<std::string>& queries, long id)
    {
        std::vector<std::string> rows;
        ZEDB_ReadOnlyRepositoryTxn txn;
        for (const std::string& sql : queries) {
            ZEVA_Int key(static_cast<int32_t>(id)), kind(0), position(0);
            ZEST_String parent, name;
            ZEDB_Values binds{&key}, results{&kind, &parent, &name, &position};
            txn.OpenStream(ZEST_String(sql.c_str()), binds, results);
            while (txn.Select() == ZEDB_K_ROW)
                rows.push_back(std::to_string(kind.Int()) + " " + std::string(parent.View()) + " " +
                               std::string(name.View()) + " " + std::to_string(position.Int()));
            txn.CloseStream();
        }
        txn.Commit();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // A new repository (service "fresh") made current, checked as at the
    // first log-on, with a session S1 and its database DB; returns the
    // database's id. The demo repository stays as it is.
    long FreshRepository()
    {
        MakeRepository("fresh");
        ZEDB_ConnectionMgr::DisconnectRepository();
        ZEUR_User_rule::Clear_cache();
        Connect("scott/tiger@fresh");
        // The first log-on's check makes the control row and loads the
        // default rules.
        ZERC_RepControl control;
        control.Validate();
        m_fresh_session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        return zeob_insert_row(m_fresh_session, ZE_K_OBJ_DATABASE, "DB");
    }

    std::filesystem::path m_out;
    long m_fresh_session = -999;
};

TEST_F(DefinitionRoundTrip, CollectedWrittenReadIntoAFreshRepositoryAndWrittenAgain)
{
    // OE collected directly and, into a second database, through the link;
    // the test's copy of the instance gets an index whose first key column
    // is descending and whose second is not.
    long direct = -999, linked = -999;
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        {
            ZEDB_ReadWriteTargetTxn txn;
            txn.ExecuteSql(ZEST_String("CREATE INDEX OE.ORDERS_TOTAL_IX ON OE.ORDERS (ORDER_TOTAL DESC, ORDER_ID)"),
                           nullptr);
            txn.Commit();
        }
        direct = CollectOwner("OE", m_rows.database);
    }
    const long database2 = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, "DB_LINKED");
    {
        ZECO_TargetSession target;
        target.OpenLink(ZEST_String("DEMOLINK"));
        linked = CollectOwner("OE", database2);
    }
    ASSERT_GT(direct, 0);
    ASSERT_GT(linked, 0);
    // A rule of a table goes into the rule file beside the definitions.
    const long orders =
        Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NAME = 'ORDERS' AND ZE_PARENT = " +
               std::to_string(direct));
    {
        ZEUR_User_rule rule;
        rule.Owner_id(orders);
        rule.Rule_type(ZE_K_OBJ_TABLE);
        rule.Rule_name(ZEST_String("card_loop_limit"));
        rule.Int(9);
        rule.Instantiate();
    }
    const std::vector<std::string> collected = Rows(direct);
    ASSERT_GT(collected.size(), 30u);
    // Key rows: position (from 1) * 10 + descending.
    for (const char* key : {"1 ORDERS_TOTAL_IX ORDER_TOTAL 11", "1 ORDERS_TOTAL_IX ORDER_ID 20"})
        EXPECT_NE(std::find(collected.begin(), collected.end(), key), collected.end()) << key;
    EXPECT_EQ(Rows(linked), collected);

    Export(direct, m_out / "oe.sql");
    Export(linked, m_out / "oe_linked.sql");
    const std::string first = FileText(m_out / "oe.sql");
    std::string through_link = FileText(m_out / "oe_linked.sql");
    through_link.replace(through_link.find("DB_LINKED"), 9, "DB");
    through_link.replace(through_link.find("oe_linked.kr"), 12, "oe.kr");
    EXPECT_EQ(through_link, first);
    for (const char* statement : {"CREATE TABLE OE.ORDERS", "CREATE VIEW OE.", "UDR FILE IS 'oe.kr';",
                                  "CREATE INDEX OE.ORDERS_TOTAL_IX\n     ON OE.ORDERS\n        (ORDER_TOTAL DESC,\n"
                                  "         ORDER_ID)\n"})
        EXPECT_NE(first.find(statement), std::string::npos) << statement;
    EXPECT_NE(FileText(m_out / "oe.kr").find("card_loop_limit"), std::string::npos);

    // Read into a fresh repository and written again: the same file, the
    // same rows, the table's rule with it.
    const long fresh_db = FreshRepository();
    ZELS_Lschema imported;
    imported.Name(ZEST_String("OE"));
    imported.Database(fresh_db);
    imported.Flags(ZELS_K_KINDS);
    imported.Mod(ZEOB_K_MOD_ADDED);
    imported.Import(ZEST_String((m_out / "oe.sql").c_str()));
    Export(imported.Id(), m_out / "again.sql");
    std::string again = FileText(m_out / "again.sql");
    again.replace(again.find("again.kr"), 8, "oe.kr");
    EXPECT_EQ(again, first);
    EXPECT_EQ(Rows(imported.Id()), collected);
    ZEOB_Base table;
    table.Parent(imported.Id());
    table.Type(ZE_K_OBJ_TABLE);
    table.Name(ZEST_String("ORDERS"));
    ASSERT_EQ(table.SelectChildByNameType(0), ZEDB_K_ROW);
    ZEUR_User_rule rule;
    rule.Owner_id(table.Id());
    rule.Rule_type(ZE_K_OBJ_TABLE);
    rule.Rule_name(ZEST_String("card_loop_limit"));
    rule.Select();
    EXPECT_EQ(rule.Owner_id(), table.Id());
    EXPECT_EQ(rule.Int(), 9);

    // The same file through the driver's SQL-file step, into a second
    // database of the fresh repository: the same rows.
    const long driver_db = zeob_insert_row(m_fresh_session, ZE_K_OBJ_DATABASE, "DB2");
    ZECO_Collect driver;
    driver.SessionId(m_fresh_session);
    driver.DatabaseId(driver_db);
    driver.CollectSchemas(1);
    driver.SetSchemaFlag(ZECO_S_SQL_FILE | ZECO_S_TABLES | ZECO_S_INDEXES | ZECO_S_CLUSTERS | ZECO_S_SYNONYMS |
                         ZECO_S_SEQUENCES | ZECO_S_FUNCTIONS);
    driver.CollSchemaSqlFilename(ZEST_String((m_out / "oe.sql").c_str()));
    driver.CollSchemaImportName(ZEST_String("OE"));
    driver.Collect();
    EXPECT_EQ(Rows(SchemaOf("OE", driver_db)), collected);
}

TEST_F(DefinitionRoundTrip, TheDatabaseWideGroupThroughTheDriversDatabaseStep)
{
    const long kinds = ZELS_K_TABLESPACES | ZELS_K_DB_USERS | ZELS_K_PUBLIC_SYNONYMS;
    CollectDatabase(kinds);
    const std::vector<std::string> collected = GroupRows(m_rows.database);
    ASSERT_GT(collected.size(), 5u);
    ZELS_Lschema group;
    group.Database(m_rows.database);
    group.Flags(kinds);
    group.Export(ZEST_String((m_out / "db.sql").c_str()));
    const std::string first = FileText(m_out / "db.sql");
    for (const char* statement : {"CREATE TABLESPACE USERS", "CREATE USER OE", "CREATE PUBLIC SYNONYM CATALOGUE"})
        EXPECT_NE(first.find(statement), std::string::npos) << statement;

    // The database step of a collection from files, in a fresh repository:
    // the same objects, written again the same file.
    const long fresh_db = FreshRepository();
    ZECO_Collect driver;
    driver.SessionId(m_fresh_session);
    driver.DatabaseId(fresh_db);
    driver.CollectDatabase(1);
    driver.SetFlag(ZECO_F_DB_SQL_FILE | ZECO_F_DB_TABLESPACES | ZECO_F_DB_USERS | ZECO_F_DB_PUBLIC_SYNONYMS);
    driver.CollDbSqlFilename(ZEST_String((m_out / "db.sql").c_str()));
    driver.Collect();
    EXPECT_EQ(GroupRows(fresh_db), collected);
    ZELS_Lschema again;
    again.Database(fresh_db);
    again.Flags(kinds);
    again.Export(ZEST_String((m_out / "again.sql").c_str()));
    EXPECT_EQ(FileText(m_out / "again.sql"), first);
}

// The rollback segments of the database-wide group, collected with their
// tablespaces, are written by the group's export and read back into another
// database as the same rows, with the owner the collection stores: SYS for a
// private one, PUBLIC for a public one.
TEST_F(DefinitionRoundTrip, RollbackSegmentsAreWrittenAndReadBackAsCollected)
{
    const long kinds = ZELS_K_TABLESPACES | ZELS_K_RBS;
    CollectDatabase(kinds);
    const std::filesystem::path file = m_out / "rbs.sql";
    ZELS_Lschema exported;
    exported.Database(m_rows.database);
    exported.Flags(kinds);
    exported.Export(ZEST_String(file.c_str()));
    const std::string text = FileText(file);
    for (const char* statement : {"CREATE ROLLBACK SEGMENT RBS03\n    TABLESPACE RBS\n",
                                  "CREATE PUBLIC ROLLBACK SEGMENT RBS01\n", "CREATE ROLLBACK SEGMENT SYSTEM\n"})
        EXPECT_NE(text.find(statement), std::string::npos) << statement << text;
    const long imported = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, "DB_FILE");
    ZELS_Lschema group;
    group.Database(imported);
    group.Flags(kinds);
    group.Import(ZEST_String(file.c_str()));

    // public, name, "owner|tablespace|storage", the type.
    const auto segments = [](long database) {
        return Listed({"SELECT ZE_NUM_ATTR_14, ZE_STR_ATTR_03, ZE_STR_ATTR_02 || '|' || ZE_STR_ATTR_01 || '|' || "
                       "ZE_NUM_ATTR_06 || '|' || ZE_NUM_ATTR_07 || '|' || ZE_NUM_ATTR_08 || '|' || "
                       "ZE_NUM_ATTR_09 || '|' || ZE_NUM_ATTR_10, ZE_NUM_ATTR_02 FROM ZE_OBJECT WHERE ZE_TYPE = 501 "
                       "AND ZE_NUM_ATTR_01 = :1 AND ZE_NUM_ATTR_02 = " +
                       std::to_string(ZESG_ROLLBACK)},
                      database);
    };
    // The demo's segments but the INVALID one, which has no segment.
    const std::vector<std::string> collected = segments(m_rows.database);
    ASSERT_EQ(collected.size(), 6u);
    EXPECT_EQ(collected[0], "0 RBS03 SYS|RBS|102400|102400|2|121|0 " + std::to_string(ZESG_ROLLBACK));
    EXPECT_EQ(segments(imported), collected);
}

// A schema collected after its database's tablespaces: every index is
// linked to its segment, the key's and the others alike, and the definition
// file carries the storage the instance gave each one.
TEST_F(DefinitionRoundTrip, CollectedIndexesKeepTheirSegmentsAndStorage)
{
    CollectDatabase(ZELS_K_TABLESPACES);
    long schema = -999;
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        schema = CollectOwner("OE", m_rows.database);
    }
    ASSERT_GT(schema, 0);
    // index: its segment's INITIAL (bytes) and tablespace, as stored.
    const auto segment_of = [&](const char* index) {
        return Text("SELECT s.ZE_NUM_ATTR_06 || ' ' || s.ZE_STR_ATTR_01 FROM ZE_INDEX i, ZE_OBJECT s WHERE "
                    "s.ZE_ID = i.ZE_NUM_06 AND i.ZE_NAME = '" +
                    std::string(index) + "' AND i.ZE_LSCHEMA = " + std::to_string(schema));
    };
    EXPECT_EQ(segment_of("ORDERS_DATE_IX"), "51200 OE_INDEX");  // STORAGE (INITIAL 50K)
    EXPECT_EQ(segment_of("ORDERS_PK"), "51200 OE_INDEX");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX WHERE ZE_NUM_06 = 0 AND ZE_TYPE <> 4 AND ZE_LSCHEMA = " +
                     std::to_string(schema)),
              0);
    Export(schema, m_out / "oe.sql");
    const std::string text = FileText(m_out / "oe.sql");
    const std::size_t date_ix = text.find("CREATE INDEX OE.ORDERS_DATE_IX");
    ASSERT_NE(date_ix, std::string::npos);
    const std::string statement = text.substr(date_ix, text.find(';', date_ix) - date_ix);
    EXPECT_NE(statement.find("TABLESPACE OE_INDEX"), std::string::npos) << statement;
    EXPECT_NE(statement.find("STORAGE (\n        INITIAL 51200\n        NEXT 51200"), std::string::npos) << statement;
}
