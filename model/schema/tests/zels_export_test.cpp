// A schema and the database-wide group written as definition files: the
// header, the sections in their order (goldens), the kinds a schema's file
// never holds, ".sql" by default with the ".kr" file beside it, the file
// read back by the import; failures leave no file and no older file changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "zedb_txn.h"
#include "zedbu_dbuser.h"
#include "zedf_datafile.h"
#include "zesg_segment.h"
#include "zets_tablespace.h"
#include "zeut_workbench.h"
#include "zeex_exception.h"
#include "zeid_index.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zesc_test_env.h"
#include "zesy_synonym.h"
#include "zetb_table.h"
#include "zewr_report_writer.h"

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A progress callback that cancels at the first table statement.
void CancelAtTheFirstTable(const ZEST_String& text)
{
    if (text.View().starts_with("Writing the statement of table"))
        zeut_set_ctrl_c();
}

class SchemaExportTest : public SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        m_out = std::filesystem::path(m_dir) / "out";
        std::filesystem::create_directories(m_out);
    }
    void TearDown() override
    {
        ZEMM_Message::Purge();
        SchemaTest::TearDown();
    }

    // NEW_OE read from the small definition file, every schema kind.
    long ImportSchema()
    {
        const std::filesystem::path file = m_out / "source.sql";
        std::ofstream(file) << zesc_small_schema();
        ZELS_Lschema schema;
        schema.Name(ZEST_String("NEW_OE"));
        schema.Database(m_rows.database);
        schema.Flags(ZELS_K_KINDS);
        schema.Import(ZEST_String(file.c_str()));
        std::filesystem::remove(file);
        return schema.Id();
    }

    // Exports the schema (or with group the database-wide objects) with the
    // flags and Mod; the status of what it threw (0: none).
    long Export(long id, long flags, unsigned long mod, const std::filesystem::path& file, bool group = false)
    {
        ZELS_Lschema schema;
        if (group)
            schema.Database(m_rows.database);
        else
            schema.Id(id);
        schema.Flags(flags);
        schema.Mod(mod);
        try {
            schema.Export(ZEST_String(file.c_str()));
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return 0;
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Golden(const char* name) { return ReadText(std::string(ZE_TEST_DATA) + "/" + name); }

    std::filesystem::path m_out;
};

TEST_F(SchemaExportTest, ASchemaWithEveryKindAndItsRules)
{
    const long id = ImportSchema();
    ASSERT_GT(id, 0);
    // Flags 0 (the navigator's schema): every kind of the schema, none of
    // the database's although it has its SYSTEM tablespace.
    ASSERT_EQ(Export(id, 0, ZEOB_K_MOD_EXPORT_RULES, m_out / "new_oe"), 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"new_oe.kr", "new_oe.sql"}));
    const std::string text = ReadText(m_out / "new_oe.sql");
    EXPECT_EQ(text, Golden("schema_export.golden"));
    EXPECT_EQ(text.find("TABLESPACE SYSTEM"), std::string::npos);
    EXPECT_NE(ReadText(m_out / "new_oe.kr").find("user_rule::init();"), std::string::npos);

    // Read back into another database and written again: the same file
    // but for the database's name.
    const long other = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, "DB2");
    ZELS_Lschema copy;
    copy.Name(ZEST_String("NEW_OE"));
    copy.Database(other);
    copy.Flags(ZELS_K_KINDS);
    copy.Import(ZEST_String((m_out / "new_oe.sql").c_str()));
    ASSERT_EQ(Export(copy.Id(), 0, ZEOB_K_MOD_EXPORT_RULES, m_out / "again.sql"), 0);
    std::string again = ReadText(m_out / "again.sql");
    again.replace(again.find("DB2\n"), 4, "DB\n");
    again.replace(again.find("again.kr"), 8, "new_oe.kr");
    EXPECT_EQ(again, text);

    // Tables and indexes only, without rules: those two sections in order,
    // no rule line, no rule file; an older file of that name is replaced.
    ASSERT_EQ(Export(id, ZELS_K_TABLES | ZELS_K_INDEXES, 0, m_out / "two.sql"), 0);
    const std::string two = ReadText(m_out / "two.sql");
    EXPECT_EQ(two.find("UDR FILE"), std::string::npos);
    EXPECT_EQ(two.find("CLUSTER NEW_OE.CL ("), std::string::npos);
    EXPECT_EQ(two.find("SEQUENCE"), std::string::npos);
    EXPECT_LT(two.find("CREATE TABLE NEW_OE.ORDERS"), two.find("CREATE INDEX NEW_OE.ORDERS_CUST"));
    EXPECT_FALSE(std::filesystem::exists(m_out / "two.kr"));
}

TEST_F(SchemaExportTest, TheDatabaseWideGroup)
{
    // The database gets the SYSTEM tablespace of a schema's import: a
    // placeholder, not taken from the target, never exported.
    ASSERT_GT(ImportSchema(), 0);
    ZETS_CvnTablespace tablespace;
    tablespace.Parent(m_rows.database);
    tablespace.Name(ZEST_String("USERS"));
    tablespace.Status(0x800);
    auto* datafile = new ZEDF_CvnDatafile;
    datafile->Full_datafile_name(ZEST_String("/data/users01.dbf"));
    datafile->Size(1024);
    tablespace.Datafiles()->Append(datafile, ZELI_REFERENCE);  // freed by the tablespace
    tablespace.Insert();
    ZEDBU_CvnDbUser user;
    user.Parent(m_rows.database);
    user.Name(ZEST_String("CLERK"));
    user.Status(0x800);
    user.Insert();
    ZESY_CvnSynonym synonym;
    synonym.Public(1);
    synonym.Database(m_rows.database);
    synonym.Parent(m_rows.database);
    synonym.Name(ZEST_String("ORDERS"));
    synonym.Ref_object_owner_name(ZEST_String("NEW_OE"));
    synonym.Ref_object_name(ZEST_String("ORDERS"));
    synonym.Status(0x800);
    synonym.Insert();
    ZESG_CvnSegment rbs;
    rbs.Database(m_rows.database);
    rbs.Segment_type(ZESG_ROLLBACK);
    rbs.Segment_name(ZEST_String("RBS1"));
    rbs.Tablespace_name(ZEST_String("SYSTEM"));
    rbs.Status(0x800);
    rbs.Insert();

    // Every database-wide kind, in the order the import reads them; the
    // schema's kinds of the same flag word are not the group's.
    ASSERT_EQ(Export(0, ZELS_K_DATABASE_WIDE | ZELS_K_KINDS, 0, m_out / "db.sql", true), 0);
    EXPECT_EQ(ReadText(m_out / "db.sql"), Golden("database_export.golden"));
    // Without 0x8000 no rollback segment, without 0x2000 no public synonym.
    ASSERT_EQ(Export(0, ZELS_K_TABLESPACES | ZELS_K_DB_USERS, 0, m_out / "two.sql", true), 0);
    const std::string two = ReadText(m_out / "two.sql");
    EXPECT_LT(two.find("CREATE TABLESPACE USERS"), two.find("CREATE USER CLERK"));
    EXPECT_EQ(two.find("CREATE TABLESPACE SYSTEM"), std::string::npos);
    EXPECT_EQ(two.find("ROLLBACK SEGMENT"), std::string::npos);
    EXPECT_EQ(two.find("SYNONYM"), std::string::npos);
}

// The segment rows of the schema's owner in database: tablespace, name,
// INITIAL, NEXT, MAXEXTENTS, size, sorted.
std::vector<std::string> SegmentRows(long database, const char* owner)
{
    std::vector<std::string> rows;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int key(static_cast<int32_t>(database)), initial(0), next(0), maxextents(0), size(0);
    ZEST_String tablespace, name, who(owner);
    ZEDB_Values binds{&key, &who}, results{&tablespace, &name, &initial, &next, &maxextents, &size};
    txn.OpenStream(ZEST_String("SELECT t.ZE_NAME, s.ZE_NAME, s.ZE_NUM_ATTR_06, s.ZE_NUM_ATTR_07, s.ZE_NUM_ATTR_09, "
                               "s.ZE_NUM_ATTR_03 FROM ZE_OBJECT s, ZE_OBJECT t WHERE s.ZE_PARENT = t.ZE_ID AND "
                               "t.ZE_PARENT = :1 AND s.ZE_TYPE = 501 AND s.ZE_STR_ATTR_02 = :2"),
                   binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        rows.push_back(std::string(tablespace.View()) + " " + std::string(name.View()) + " " +
                       std::to_string(initial.Int()) + " " + std::to_string(next.Int()) + " " +
                       std::to_string(maxextents.Int()) + " " + std::to_string(size.Int()));
    txn.CloseStream();
    txn.Commit();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Views whose queries hold natural joins, joins in parentheses and a number
// of more digits than a double holds: read from a definition file, written
// with the query texts laid out as the file had them, and that file read
// into another database and written again to the same file.
TEST_F(SchemaExportTest, ViewsWithNaturalAndParenthesisedJoinsComeBackAsWritten)
{
    const std::string natural = "CREATE VIEW NEW_OE.ORDER_ITEMS\n"
                                "    AS SELECT ORDER_ID, QTY\n"
                                "    FROM NEW_OE.ORDERS\n"
                                "         NATURAL LEFT JOIN NEW_OE.ITEMS;";
    const std::string nested = "CREATE VIEW NEW_OE.ORDER_CUSTOMERS\n"
                               "    AS SELECT O.ORDER_ID, C.NAME, 999999999999999999999999999 TOP\n"
                               "    FROM ((NEW_OE.ORDERS O\n"
                               "           JOIN NEW_OE.ITEMS I\n"
                               "               ON I.ORDER_ID = O.ORDER_ID)\n"
                               "          NATURAL JOIN NEW_OE.LINES)\n"
                               "         LEFT JOIN NEW_OE.CUSTOMERS C\n"
                               "             USING (CUSTOMER_ID);";
    const std::filesystem::path source = m_out / "views.sql";
    std::ofstream(source) << "CREATE TABLE NEW_OE.ORDERS (ORDER_ID NUMBER(12), CUSTOMER_ID NUMBER(6));\n"
                             "CREATE TABLE NEW_OE.ITEMS (ORDER_ID NUMBER(12), QTY NUMBER);\n"
                             "CREATE TABLE NEW_OE.LINES (ORDER_ID NUMBER(12), QTY NUMBER);\n"
                             "CREATE TABLE NEW_OE.CUSTOMERS (CUSTOMER_ID NUMBER(6), NAME VARCHAR2(20));\n"
                          << natural << "\n"
                          << nested << "\n";
    ZELS_Lschema schema;
    schema.Name(ZEST_String("NEW_OE"));
    schema.Database(m_rows.database);
    schema.Flags(ZELS_K_KINDS);
    schema.Import(ZEST_String(source.c_str()));
    ASSERT_EQ(Export(schema.Id(), ZELS_K_TABLES, 0, m_out / "first.sql"), 0);
    const std::string first = ReadText(m_out / "first.sql");
    EXPECT_NE(first.find(natural), std::string::npos) << first;
    EXPECT_NE(first.find(nested), std::string::npos) << first;

    const long other = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, "DB2");
    ZELS_Lschema copy;
    copy.Name(ZEST_String("NEW_OE"));
    copy.Database(other);
    copy.Flags(ZELS_K_KINDS);
    copy.Import(ZEST_String((m_out / "first.sql").c_str()));
    ASSERT_EQ(Export(copy.Id(), ZELS_K_TABLES, 0, m_out / "again.sql"), 0);
    std::string again = ReadText(m_out / "again.sql");
    again.replace(again.find("DB2\n"), 4, "DB\n");
    EXPECT_EQ(again, first);
}

TEST_F(SchemaExportTest, StorageClausesComeBackThroughTheSegments)
{
    // USERS is known with a collected segment of SEG.T (its size stays, the
    // file's values replace its storage values); INDX is not: it is added
    // by name as SYSTEM is. SEG.U names no tablespace: the owner is not
    // known, so its segment goes to SYSTEM.
    ZETS_CvnTablespace users;
    users.Parent(m_rows.database);
    users.Name(ZEST_String("USERS"));
    users.Status(0x800);
    users.Insert();
    ZESG_CvnSegment collected;
    collected.Database(m_rows.database);
    collected.Segment_type(ZESG_TABLE);
    collected.Owner_name(ZEST_String("SEG"));
    collected.Segment_name(ZEST_String("T"));
    collected.Tablespace_name(ZEST_String("USERS"));
    collected.Tablespace(users.Id());
    collected.Size(77);
    collected.Storage(1);
    collected.Storage_initial(8192);
    collected.Status(0x800);
    collected.Insert();

    const std::filesystem::path source = m_out / "seg_source.sql";
    std::ofstream(source)
        << R"(CREATE CLUSTER SEG.CL (K NUMBER(6)) SIZE 2 K INDEX TABLESPACE USERS STORAGE (INITIAL 20 K);
CREATE TABLE SEG.T (ID NUMBER(12), N NUMBER,
  CONSTRAINT T_PK PRIMARY KEY (ID) USING INDEX TABLESPACE INDX STORAGE (INITIAL 40 K NEXT 40 K))
  TABLESPACE USERS STORAGE (INITIAL 100 K NEXT 50 K MAXEXTENTS UNLIMITED);
CREATE TABLE SEG.U (A NUMBER, CONSTRAINT U_UK UNIQUE (A) USING INDEX TABLESPACE INDX) STORAGE (INITIAL 10 K);
CREATE INDEX SEG.T_N ON SEG.T (N) TABLESPACE INDX STORAGE (INITIAL 30 K);
)";
    const auto import = [&](long database, const std::filesystem::path& file) {
        ZELS_Lschema schema;
        schema.Name(ZEST_String("SEG"));
        schema.Database(database);
        schema.Flags(ZELS_K_KINDS);
        schema.Import(ZEST_String(file.c_str()));
        return schema.Id();
    };
    const long first = import(m_rows.database, source);
    const std::vector<std::string> segments = SegmentRows(m_rows.database, "SEG");
    EXPECT_EQ(segments,
              (std::vector<std::string>{
                  "INDX SEG.T_N_IDX 30720 -999 -999 -999",
                  "INDX SEG.T_PK_IDX 40960 40960 -999 -999",
                  "SYSTEM SEG.U_TBL 10240 -999 -999 -999",
                  "USERS SEG.CL_CLU 20480 -999 -999 -999",
                  "USERS SEG.T_TBL 102400 51200 -1 77",
              }));
    ASSERT_EQ(Export(first, 0, 0, m_out / "seg.sql"), 0);
    const std::string text = ReadText(m_out / "seg.sql");
    for (const char* clause : {"TABLESPACE INDX", "INITIAL 102400", "MAXEXTENTS UNLIMITED", "INITIAL 40960",
                               "INITIAL 30720", "INITIAL 20480", "INITIAL 10240"})
        EXPECT_NE(text.find(clause), std::string::npos) << clause;
    // The key index without STORAGE keeps its tablespace too.
    EXPECT_NE(text.find("UNIQUE (A) USING INDEX\n            TABLESPACE INDX)"), std::string::npos);

    // Read into an empty database and written again: the same file, the
    // same segments but for the collected size.
    const long other = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, "DB2");
    const long second = import(other, m_out / "seg.sql");
    ASSERT_EQ(Export(second, 0, 0, m_out / "seg_again.sql"), 0);
    std::string again = ReadText(m_out / "seg_again.sql");
    again.replace(again.find("DB2\n"), 4, "DB\n");
    EXPECT_EQ(again, text);
    std::vector<std::string> expected = segments;
    expected.back().replace(expected.back().rfind(" 77"), 3, " -999");
    EXPECT_EQ(SegmentRows(other, "SEG"), expected);
}

TEST_F(SchemaExportTest, AFailedExportLeavesNoFile)
{
    const long id = ImportSchema();
    ASSERT_GT(id, 0);
    std::ofstream(m_out / "old.sql") << "older\n";
    std::ofstream(m_out / "old.kr") << "older rules\n";
    const long incomplete = id;
    const struct {
        const char* name;
        std::string change;  // applied before the export
        std::filesystem::path file;
        long status;
    } cases[] = {
        {"incomplete", "UPDATE ZE_OBJECT SET ZE_STATUS = 256 WHERE ZE_ID = " + std::to_string(incomplete),
         m_out / "old.sql", 7033},
        {"no directory", "", m_out / "absent" / "x.sql", 0},
        // A cancel in the middle of the file (at the first table).
        {"cancel", "", m_out / "old.sql", 7011},
    };
    const std::vector<std::string> before = Files();
    for (const auto& c : cases) {
        if (!c.change.empty())
            Sql(c.change);
        zeut_set_wip(c.status == 7011 ? &CancelAtTheFirstTable : nullptr);
        const long status = Export(id, 0, ZEOB_K_MOD_EXPORT_RULES, c.file);
        zeut_set_wip(nullptr);
        zeut_clear_ctrl_c();
        if (c.status != 0)
            EXPECT_EQ(status, c.status) << c.name;
        else
            EXPECT_NE(status, 0) << c.name;
        EXPECT_EQ(Files(), before) << c.name;
        EXPECT_EQ(ReadText(m_out / "old.sql"), "older\n") << c.name;
        EXPECT_EQ(ReadText(m_out / "old.kr"), "older rules\n") << c.name;
        if (c.status == 7033)
            Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 0 WHERE ZE_ID = " + std::to_string(incomplete));
        ZEMM_Message::Purge();
    }
    // The rule file of the failed export was closed: the next one writes its own.
    ASSERT_EQ(Export(id, 0, ZEOB_K_MOD_EXPORT_RULES, m_out / "old.sql"), 0);
    EXPECT_NE(ReadText(m_out / "old.kr").find("user_rule::init();"), std::string::npos);
    EXPECT_NE(ReadText(m_out / "old.sql").find("UDR FILE IS 'old.kr';"), std::string::npos);
}

// More tables than one reading batch, with one to four columns, keys of one
// and two columns, a table with two keys and some with storage values: each
// table is written as the same table read on its own and written by its
// writer (a table of the next batch given the children of the last one's,
// or a child lost at the seam, shows).
TEST_F(SchemaExportTest, MoreTablesThanOneReadingBatch)
{
    const long count = static_cast<long>(ZEOB_IdBatch::kSize) + 12;
    std::string source;
    for (long i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "T%03ld", i);
        const std::string table(name);
        std::string columns;
        for (long c = 1; c <= i % 4 + 1; ++c)
            columns +=
                (c > 1 ? ", " : "") + table + "_C" + std::to_string(c) + " NUMBER(" + std::to_string(c + 2) + ")";
        if (i % 3 == 0)
            columns += ", CONSTRAINT " + table + "_PK PRIMARY KEY (" + table + "_C1" +
                (i % 4 > 0 ? ", " + table + "_C2" : "") + ")";
        if (i % 6 == 1)
            columns += ", CONSTRAINT " + table + "_UK UNIQUE (" + table + "_C2), CONSTRAINT " + table + "_U1 UNIQUE (" +
                table + "_C1)";
        source += "CREATE TABLE NEW_OE." + table + " (" + columns + ")" +
            (i % 7 == 2 ? " TABLESPACE USERS STORAGE (INITIAL " + std::to_string(i + 1) + " K)" : "") + ";\n";
    }
    const std::filesystem::path file = m_out / "many_source.sql";
    std::ofstream(file) << source;
    ZELS_Lschema schema;
    schema.Name(ZEST_String("NEW_OE"));
    schema.Database(m_rows.database);
    schema.Flags(ZELS_K_TABLES);
    schema.Import(ZEST_String(file.c_str()));
    ASSERT_EQ(Export(schema.Id(), ZELS_K_TABLES, 0, m_out / "many.sql"), 0);

    // The reference: each table read by its own Select into a new object.
    const std::filesystem::path reference = m_out / "reference.sql";
    {
        ZEWR_Report_writer writer(ZEST_String(reference.c_str()), 0, 80, 0, ZEWR_FLAG_CONTINUOUS);
        writer.Open();
        for (long i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "T%03ld", i);
            ZETB_CvnTable table;
            table.Mod(ZEOB_K_MOD_DEPENDENTS | 0x40000);
            table.Id(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NAME = '" + std::string(name) +
                            "' AND ZE_PARENT = " + std::to_string(schema.Id())));
            table.Select(0, 0);
            table.Export(writer);
        }
        writer.Close();
    }
    const std::string text = ReadText(m_out / "many.sql");
    const std::string expected = ReadText(reference);
    ASSERT_EQ(static_cast<long>(std::count(expected.begin(), expected.end(), ';')), count);
    EXPECT_NE(expected.find("CONSTRAINT T261_PK\n        PRIMARY KEY (T261_C1,T261_C2))"), std::string::npos);
    EXPECT_NE(expected.find("CONSTRAINT T253_U1\n        UNIQUE (T253_C1));"), std::string::npos);
    EXPECT_NE(expected.find("STORAGE"), std::string::npos);
    ASSERT_NE(text.find("CREATE TABLE"), std::string::npos);
    EXPECT_EQ(text.substr(text.find("CREATE TABLE")), expected.substr(expected.find("CREATE TABLE")));
}

// What the batched reads find missing or shared: each schema gets one
// change to its rows, and the export gives what reading each table and
// index alone gives: the same statements, or the same failure and
// messages (a segment row gone, a key's index or its segment gone, a
// segment or an index shared by two objects).
TEST_F(SchemaExportTest, ABatchedReadGivesWhatEachObjectReadAloneGives)
{
    const auto source = [](const std::string& owner) {
        return "CREATE TABLE " + owner + ".A (ID NUMBER(12), N NUMBER, CONSTRAINT A_PK PRIMARY KEY (ID)" +
            " USING INDEX TABLESPACE INDX STORAGE (INITIAL 40 K)) TABLESPACE USERS STORAGE (INITIAL 100 K);\n" +
            "CREATE TABLE " + owner + ".B (ID NUMBER(12), CONSTRAINT B_PK PRIMARY KEY (ID)" +
            " USING INDEX TABLESPACE INDX STORAGE (INITIAL 20 K)) TABLESPACE USERS STORAGE (INITIAL 200 K);\n" +
            "CREATE TABLE " + owner + ".C (ID NUMBER(12)) TABLESPACE USERS STORAGE (INITIAL 300 K);\n" +
            "CREATE INDEX " + owner + ".A_N ON " + owner + ".A (N) TABLESPACE INDX STORAGE (INITIAL 30 K);\n" +
            "CREATE INDEX " + owner + ".C_ID ON " + owner + ".C (ID);\n";
    };
    const unsigned long mod = ZEOB_K_MOD_DEPENDENTS | 0x40000;
    struct Outcome {
        long status = 0;
        std::vector<std::string> messages;
        std::string text;  // from the first statement
    };
    const auto caught = [](Outcome& outcome, const std::function<void()>& run) {
        try {
            run();
        } catch (const ZEEX_Exception& e) {
            outcome.status = e.Status();
        }
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            outcome.messages.push_back(PendingText(i));
        ZEMM_Message::Purge();
    };
    const auto from_first_statement = [](const std::string& text) {
        const auto at = text.find("\nCREATE ");
        return at == std::string::npos ? std::string() : text.substr(at);
    };
    const struct {
        const char* name;
        // The change, given the schema's id; the named objects' ids are
        // found by the statements of `Of`.
        std::function<std::string(const std::function<long(const char*)>&)> change;
        bool fails;
    } cases[] = {
        {"a table's segment is another's",
         [](const auto& of) {
             return "UPDATE ZE_TABLE SET ZE_NUM_08 = " + std::to_string(of("segment A")) +
                 " WHERE ZE_TABLE = " + std::to_string(of("table B"));
         },
         false},
        {"a table's segment row is gone",
         [](const auto& of) { return "DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(of("segment B")); }, true},
        {"a key's index is another key's",
         [](const auto& of) {
             return "UPDATE ZE_OBJECT SET ZE_NUM_ATTR_05 = " + std::to_string(of("key index A")) +
                 " WHERE ZE_ID = " + std::to_string(of("key B"));
         },
         false},
        // The key's index read alone keeps the values it had before.
        {"a key's index row is gone",
         [](const auto& of) { return "DELETE FROM ZE_INDEX WHERE ZE_INDEX = " + std::to_string(of("key index A")); },
         false},
        {"a key index's segment row is gone",
         [](const auto& of) {
             return "DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(of("key index segment B"));
         },
         true},
        {"an index's segment row is gone",
         [](const auto& of) {
             return "DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(of("index segment A_N"));
         },
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string owner = "BATCH" + std::to_string(++n);
        const std::filesystem::path file = m_out / (owner + "_source.sql");
        std::ofstream(file) << source(owner);
        ZELS_Lschema schema;
        schema.Name(ZEST_String(owner.c_str()));
        schema.Database(m_rows.database);
        schema.Flags(ZELS_K_TABLES | ZELS_K_INDEXES);
        schema.Import(ZEST_String(file.c_str()));
        const std::string parent = std::to_string(schema.Id());
        const auto id = [&](const std::string& type, const std::string& name) {
            return Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = " + type + " AND ZE_NAME = '" + name +
                          "' AND ZE_PARENT = " + parent);
        };
        const auto of = [&](const char* what) -> long {
            const std::string w(what);
            const std::string last = w.substr(w.rfind(' ') + 1);
            if (w.starts_with("table "))
                return id("401", last);
            if (w.starts_with("segment "))
                return Number("SELECT ZE_NUM_08 FROM ZE_TABLE WHERE ZE_TABLE = " + std::to_string(id("401", last)));
            if (w.starts_with("key index segment "))
                return Number("SELECT ZE_NUM_06 FROM ZE_INDEX WHERE ZE_INDEX = (SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT "
                              "WHERE ZE_TYPE = 403 AND ZE_NAME = '" +
                              last + "_PK' AND ZE_PARENT = " + std::to_string(id("401", last)) + ")");
            if (w.starts_with("key index "))
                return Number("SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_TYPE = 403 AND ZE_NAME = '" + last +
                              "_PK' AND ZE_PARENT = " + std::to_string(id("401", last)));
            if (w.starts_with("key "))
                return Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 403 AND ZE_NAME = '" + last +
                              "_PK' AND ZE_PARENT = " + std::to_string(id("401", last)));
            return Number("SELECT ZE_NUM_06 FROM ZE_INDEX WHERE ZE_INDEX = " + std::to_string(id("408", last)));
        };
        const std::string change = c.change(of);
        ASSERT_EQ(change.find(" = 0"), std::string::npos) << c.name << ": " << change;
        Sql(change);

        Outcome exported;
        caught(exported, [&] {
            ZELS_Lschema again;
            again.Id(schema.Id());
            again.Flags(ZELS_K_TABLES | ZELS_K_INDEXES);
            again.Export(ZEST_String((m_out / (owner + ".sql")).c_str()));
        });
        if (exported.status == 0)
            exported.text = from_first_statement(ReadText(m_out / (owner + ".sql")));

        // Each table, then each index, read by its own Select and written.
        Outcome alone;
        const std::filesystem::path reference = m_out / (owner + "_alone.sql");
        caught(alone, [&] {
            ZEWR_Report_writer writer(ZEST_String(reference.c_str()), 0, 80, 0, ZEWR_FLAG_CONTINUOUS);
            writer.Open();
            writer.Blank_line();
            for (const char* name : {"A", "B", "C"}) {
                ZETB_CvnTable table;
                table.Mod(mod);
                table.Id(id("401", name));
                table.Select(0, 0);
                table.Export(writer);
            }
            for (const char* name : {"A_N", "C_ID"}) {
                ZEID_CvnIndex index;
                index.Mod(mod);
                index.Id(id("408", name));
                index.Select();
                index.Export(writer);
            }
            writer.Close();
        });
        if (alone.status == 0)
            alone.text = from_first_statement(ReadText(reference));

        EXPECT_EQ(exported.status != 0, c.fails) << c.name;
        EXPECT_EQ(exported.status, alone.status) << c.name;
        EXPECT_EQ(exported.messages, alone.messages) << c.name;
        EXPECT_EQ(exported.text, alone.text) << c.name;
        if (!c.fails) {
            EXPECT_EQ(std::count(exported.text.begin(), exported.text.end(), ';'), 5) << c.name << exported.text;
        }
    }
    // The shared rows show: B is written with A's segment, and B's key with
    // A's key index.
    const std::string shared = ReadText(m_out / "BATCH1.sql");
    const std::string b = shared.substr(shared.find("CREATE TABLE BATCH1.B"));
    EXPECT_NE(b.find("INITIAL 102400"), std::string::npos) << b;
    const std::string key = ReadText(m_out / "BATCH3.sql");
    const std::string b_key = key.substr(key.find("CREATE TABLE BATCH3.B"));
    EXPECT_NE(b_key.find("INITIAL 40960"), std::string::npos) << b_key;
}

}  // namespace

// A key's own index with unlimited extents and free-list groups is written
// in the form the import reads, and read back it is written the same.
TEST_F(SchemaExportTest, AKeysIndexOfUnlimitedExtentsReadsBack)
{
    const std::filesystem::path file = m_out / "key.sql";
    std::ofstream(file) << "CREATE TABLE NEW_OE.T (A NUMBER, CONSTRAINT T_PK PRIMARY KEY (A) USING INDEX "
                           "STORAGE (INITIAL 10K MAXEXTENTS UNLIMITED FREELISTS 3 FREELIST GROUPS 2));\n";
    ZELS_Lschema schema;
    schema.Name(ZEST_String("NEW_OE"));
    schema.Database(m_rows.database);
    schema.Flags(ZELS_K_KINDS);
    schema.Import(ZEST_String(file.c_str()));
    ASSERT_EQ(Export(schema.Id(), 0, 0, m_out / "first.sql"), 0);
    const std::string first = ReadText(m_out / "first.sql");
    EXPECT_NE(first.find("MAXEXTENTS UNLIMITED\n"), std::string::npos) << first;
    EXPECT_NE(first.find("FREELISTS 3\n"), std::string::npos) << first;
    EXPECT_NE(first.find("FREELIST GROUPS 2));"), std::string::npos) << first;

    const long other = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, "DB2");
    ZELS_Lschema copy;
    copy.Name(ZEST_String("NEW_OE"));
    copy.Database(other);
    copy.Flags(ZELS_K_KINDS);
    copy.Import(ZEST_String((m_out / "first.sql").c_str()));
    ASSERT_EQ(Export(copy.Id(), 0, 0, m_out / "again.sql"), 0);
    std::string again = ReadText(m_out / "again.sql");
    again.replace(again.find("DB2\n"), 4, "DB\n");
    EXPECT_EQ(again, first);
}
