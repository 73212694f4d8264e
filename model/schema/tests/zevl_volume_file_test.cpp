// Volume files: the grammar's figures, the export (golden: quoted and
// lower-case names, CARDINALITY (TABLE), views left out, fractions without
// decimals), export then import into another database, and the import's
// rules and failures as a table (each failure leaves every cardinality as it
// was); the collection driver's SQL-file step reading the definition file
// and then its volume file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "zeco_collect.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zesc_test_env.h"
#include "zevl_volume.h"
#include "zevl_volume_grammar.h"

namespace {

const char* const kSchema = R"(CREATE TABLE VOL.ORDERS (ORDER_ID NUMBER(12), CUSTOMER_ID NUMBER(6), NOTE VARCHAR2(200));
CREATE TABLE VOL."line items" ("qty" NUMBER, K NUMBER(6));
CREATE TABLE VOL.EMPTY_T (A NUMBER);
CREATE VIEW VOL.BIG (ID) AS SELECT ORDER_ID FROM VOL.ORDERS;
)";

class VolumeFileTest : public SchemaFileTest {
protected:
    VolumeFileTest() : SchemaFileTest("zevl_volume_") { }

    // The schema VOL of kSchema read into database (a new one when 0).
    long MakeSchema(long database)
    {
        ZELS_Lschema schema;
        schema.Name(ZEST_String("VOL"));
        schema.Database(database);
        schema.Flags(ZELS_K_KINDS);
        schema.Import(ZEST_String(Write("vol.sql", kSchema).c_str()));
        return schema.Id();
    }

    // "table=card" and "table.column=card" of the schema's tables in name
    // order, columns in their order.
    static std::vector<std::string> Cards(long schema)
    {
        std::vector<std::string> out;
        for (const std::string& row :
             Rows("SELECT O.ZE_NAME || '=' || T.ZE_CARD FROM ZE_OBJECT O JOIN ZE_TABLE T ON T.ZE_TABLE = O.ZE_ID "
                  "WHERE O.ZE_PARENT = " +
                  std::to_string(schema) + " AND O.ZE_TYPE = 401 ORDER BY O.ZE_NAME"))
            out.push_back(row);
        for (const std::string& row :
             Rows("SELECT T.ZE_NAME || '.' || C.ZE_NAME || '=' || K.ZE_CARD FROM ZE_OBJECT T JOIN ZE_OBJECT C ON "
                  "C.ZE_PARENT = T.ZE_ID AND C.ZE_TYPE = 402 JOIN ZE_COLUMN K ON K.ZE_COLUMN = C.ZE_ID WHERE "
                  "T.ZE_PARENT = " +
                  std::to_string(schema) + " AND T.ZE_TYPE = 401 ORDER BY T.ZE_NAME, C.ZE_POSITION"))
            out.push_back(row);
        return out;
    }

    static std::vector<std::string> Rows(const std::string& sql)
    {
        std::vector<std::string> rows;
        const long n = Number("SELECT COUNT(*) FROM (" + sql + ")");
        for (long i = 0; i < n; ++i)
            rows.push_back(Text(sql + " LIMIT 1 OFFSET " + std::to_string(i)));
        return rows;
    }

    static void SetCard(long schema, const std::string& table, const std::string& column, double card)
    {
        const std::string owner = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(schema) +
            " AND ZE_TYPE = 401 AND ZE_NAME = '" + table + "')";
        if (column.empty())
            Sql("UPDATE ZE_TABLE SET ZE_CARD = " + std::to_string(card) + " WHERE ZE_TABLE = " + owner);
        else
            Sql("UPDATE ZE_COLUMN SET ZE_CARD = " + std::to_string(card) +
                " WHERE ZE_COLUMN = (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND ZE_PARENT = " + owner +
                " AND ZE_NAME = '" + column + "')");
    }

    static std::string FileText(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Imports text as a volume file into the schema name of database; the
    // status of what it threw (0: none) and whether it was an abort.
    long Import(long database, const char* name, const std::string& text, bool* aborted = nullptr)
    {
        ZEVL_Volume volume;
        volume.Database(database);
        volume.Name(ZEST_String(name));
        try {
            volume.Import(ZEST_String(Write("in.vol", text).c_str()));
        } catch (const ZEEX_CollectionAborted& e) {
            if (aborted != nullptr)
                *aborted = true;
            return e.Status();
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return 0;
    }
};

}  // namespace

TEST(VolumeGrammar, FiguresOfTheTables)
{
    const zepr_grammar& g = zevl_volume_grammar;
    EXPECT_EQ(g.NT, 16);
    EXPECT_EQ(g.NT1, 17);
    EXPECT_EQ(g.NSY, 34);
    EXPECT_EQ(g.Eofile, 6);
    EXPECT_EQ(g.Ident, 9);
    EXPECT_EQ(g.Strings, 15);
    EXPECT_EQ(g.Intconst, 16);
    EXPECT_EQ(g.Integer, 0);
}

TEST_F(VolumeFileTest, ExportWritesEveryTableAndImportReproducesItInAnotherDatabase)
{
    const long schema = MakeSchema(m_rows.database);
    SetCard(schema, "ORDERS", "", 1234.6);
    SetCard(schema, "ORDERS", "ORDER_ID", -1);
    SetCard(schema, "ORDERS", "CUSTOMER_ID", 87.4);
    SetCard(schema, "line items", "", 40);
    SetCard(schema, "line items", "qty", 7);
    SetCard(schema, "line items", "K", 40);
    SetCard(schema, "EMPTY_T", "", 0);

    ZEVL_Volume out;
    out.Lschema(schema);
    const std::string file = (m_dir / "vol.vol").string();
    out.Export(ZEST_String(file.c_str()));
    const std::string text = FileText(file);
    EXPECT_NE(text.find("-- Tuning session"), std::string::npos) << text;
    EXPECT_NE(text.find("S1"), std::string::npos) << text;
    const std::size_t start = text.find("VOLUME FOR SCHEMA");
    ASSERT_NE(start, std::string::npos) << text;
    // A blank line between the header and the statements.
    EXPECT_EQ(text.substr(start - 2, 2), "\n\n") << text;
    // Each statement after a line break at the left margin of 4; the
    // columns at 7, then 8; K is a keyword, so quoted.
    EXPECT_EQ(text.substr(start),
              "VOLUME FOR SCHEMA VOL;\n"
              "    \n"
              "    TABLE EMPTY_T                                  CARDINALITY (0)\n"
              "       (A                                          CARDINALITY (0));\n"
              "    \n"
              "    TABLE ORDERS                                   CARDINALITY (1235)\n"
              "       (ORDER_ID                                   CARDINALITY (TABLE),\n"
              "        CUSTOMER_ID                                CARDINALITY (87),\n"
              "        NOTE                                       CARDINALITY (0));\n"
              "    \n"
              "    TABLE \"line items\"                             CARDINALITY (40)\n"
              "       (\"qty\"                                      CARDINALITY (7),\n"
              "        \"K\"                                        CARDINALITY (40));\n")
        << text;

    // Another database of another session with the same schema, its
    // cardinalities 0: the file gives them all back (fractions as written).
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S2");
    const long database = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB2");
    const long copy = MakeSchema(database);
    ZEVL_Volume in;
    in.Database(database);
    in.Import(ZEST_String(file.c_str()));
    EXPECT_EQ(in.Name().View(), "VOL");  // no name given: the file's
    EXPECT_EQ(Cards(copy),
              std::vector<std::string>({"BIG=0", "EMPTY_T=0", "ORDERS=1235", "line items=40", "BIG.ID=0", "EMPTY_T.A=0",
                                        "ORDERS.ORDER_ID=-1", "ORDERS.CUSTOMER_ID=87", "ORDERS.NOTE=0",
                                        "line items.qty=7", "line items.K=40"}));
}

TEST_F(VolumeFileTest, ImportRulesAndFailures)
{
    const long schema = MakeSchema(m_rows.database);
    const std::vector<std::string> before = Cards(schema);
    const std::string head = "-- volumes\nVOLUME FOR SCHEMA VOL;\n";
    const std::string name31(31, 'T');
    const struct {
        const char* name;  // the schema the caller gives
        std::string text;
        long status;  // 0: stored
        bool aborted;
        std::vector<std::string> changed;  // the rows of Cards that differ from before, when stored
    } cases[] = {
        // TABLE stored as -1, a column above its table as the table's.
        {"VOL",
         head +
             "TABLE ORDERS CARDINALITY (50) (ORDER_ID CARDINALITY (TABLE), CUSTOMER_ID CARDINALITY (3),\n"
             "  NOTE CARDINALITY (70));",
         0,
         false,
         {"ORDERS=50", "ORDERS.ORDER_ID=-1", "ORDERS.CUSTOMER_ID=3", "ORDERS.NOTE=50"}},
        // A table without a column list: the table alone; names in any case
        // unless quoted.
        {"VOL",
         head + "TABLE \"line items\" CARDINALITY (12.5);\ntable empty_t cardinality (3);",
         0,
         false,
         {"EMPTY_T=3", "line items=12.5"}},
        // No schema given: the file's.
        {"", head + "TABLE EMPTY_T CARDINALITY (9) (A CARDINALITY (4));", 0, false, {"EMPTY_T=9", "EMPTY_T.A=4"}},
        // Failures: nothing changes, even what came before the failing line.
        {"OTHER", head, 7070, true, {}},
        {"", "VOLUME FOR SCHEMA NOPE;", 7053, false, {}},
        {"VOL", head + "TABLE EMPTY_T CARDINALITY (9);\nTABLE MISSING CARDINALITY (1);", 7046, false, {}},
        {"VOL",
         head + "TABLE ORDERS CARDINALITY (9) (ORDER_ID CARDINALITY (2), \"note\" CARDINALITY (1));",
         7046,
         false,
         {}},
        {"VOL", head + "TABLE " + name31 + " CARDINALITY (1);", 7087, false, {}},
        {"VOL", head + "TABLE EMPTY_T CARDINALITY (9);\nTABLE ORDERS CARDINALITY 3;", 7064, false, {}},
        // The language has no sign: a negative number is a syntax error.
        {"VOL", head + "TABLE EMPTY_T CARDINALITY (9) (A CARDINALITY (-4));", 7064, false, {}},
        // A quoted name that goes on on the next line: refused, never read
        // as the name without its break.
        {"VOL", head + "TABLE EMPTY_T CARDINALITY (9);\nTABLE \"line\nitems\" CARDINALITY (1);", 7199, false, {}},
        {"VOL",
         head + "TABLE ORDERS CARDINALITY (9) (ORDER_ID CARDINALITY (2),\n  'NO\nTE' CARDINALITY (1));",
         7199,
         false,
         {}},
    };
    // Alone and inside a caller's transaction that commits after it (a
    // collection run keeps what it collected before a failure).
    for (const bool inRun : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text + (inRun ? " (in a run)" : ""));
            bool aborted = false;
            {
                std::optional<ZEDB_ReadWriteRepositoryTxn> run;
                if (inRun)
                    run.emplace();
                EXPECT_EQ(Import(m_rows.database, c.name, c.text, &aborted), c.status);
                if (run)
                    run->Commit();
            }
            EXPECT_EQ(aborted, c.aborted);
            if (c.status != 0) {
                EXPECT_EQ(PendingIds().front(), c.status);
                EXPECT_EQ(Cards(schema), before);
            } else {
                std::vector<std::string> changed;
                const std::vector<std::string> now = Cards(schema);
                for (std::size_t i = 0; i < now.size(); ++i)
                    if (now[i] != before[i])
                        changed.push_back(now[i]);
                EXPECT_EQ(changed, c.changed);
                // Back to the state before for the next case.
                for (const std::string& row : before) {
                    const std::size_t eq = row.find('='), dot = row.find('.');
                    const std::string value = row.substr(eq + 1);
                    if (dot == std::string::npos || dot > eq)
                        SetCard(schema, row.substr(0, eq), "", std::stod(value));
                    else
                        SetCard(schema, row.substr(0, dot), row.substr(dot + 1, eq - dot - 1), std::stod(value));
                }
            }
            ZEMM_Message::Purge();
        }
    }
    // The unknown table's message names it and its line.
    EXPECT_EQ(Import(m_rows.database, "VOL", head + "\nTABLE MISSING CARDINALITY (1);"), 7046);
    EXPECT_NE(PendingText(0).find("MISSING"), std::string::npos) << PendingText(0);
    EXPECT_NE(PendingText(0).find("line 4"), std::string::npos) << PendingText(0);
    ZEMM_Message::Purge();
    EXPECT_EQ(Import(m_rows.database, "VOL", head + "\nTABLE \"line\nitems\" CARDINALITY (1);"), 7199);
    EXPECT_EQ(PendingText(0).rfind("Line 4 of file ", 0), 0u) << PendingText(0);
    EXPECT_NE(PendingText(0).find("\"line does not end on its line"), std::string::npos) << PendingText(0);
}

// A table or a column whose name holds a line break is left out of both
// files by name (7047), as the server takes no such name: the rest of each
// file reads back whole into another database.
TEST_F(VolumeFileTest, NamesWithALineBreakAreLeftOutOfBothFilesByName)
{
    const long schema = MakeSchema(m_rows.database);
    SetCard(schema, "ORDERS", "", 300);
    SetCard(schema, "ORDERS", "CUSTOMER_ID", 30);
    SetCard(schema, "ORDERS", "NOTE", 20);
    SetCard(schema, "line items", "", 40);
    SetCard(schema, "line items", "qty", 7);
    SetCard(schema, "EMPTY_T", "", 5);
    SetCard(schema, "EMPTY_T", "A", 3);
    Sql("UPDATE ZE_OBJECT SET ZE_NAME = 'line\nitems' WHERE ZE_NAME = 'line items'");
    Sql("UPDATE ZE_OBJECT SET ZE_NAME = 'A\nB' WHERE ZE_NAME = 'A' AND ZE_TYPE = 402");
    // The objects the pending 7047 messages name, as shown; cleared.
    const auto left_out = [] {
        std::vector<std::string> names;
        const std::vector<long> ids = PendingIds();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::string text = PendingText(static_cast<long>(i));
            if (ids[i] == 7047)
                names.push_back(text.substr(0, text.find(" is left out")));
            else
                ADD_FAILURE() << text;
        }
        ZEMM_Message::Purge();
        return names;
    };

    ZEVL_Volume out;
    out.Lschema(schema);
    const std::string volumes = (m_dir / "break.vol").string();
    out.Export(ZEST_String(volumes.c_str()));
    EXPECT_EQ(
        left_out(),
        std::vector<std::string>({"The statement of VOL.EMPTY_T.\"A\\nB\"", "The statement of VOL.\"line\\nitems\""}));
    const std::string text = FileText(volumes);
    EXPECT_EQ(text.substr(text.find("VOLUME FOR SCHEMA")),
              "VOLUME FOR SCHEMA VOL;\n"
              "    \n"
              "    TABLE EMPTY_T                                  CARDINALITY (5);\n"
              "    \n"
              "    TABLE ORDERS                                   CARDINALITY (300)\n"
              "       (ORDER_ID                                   CARDINALITY (0),\n"
              "        CUSTOMER_ID                                CARDINALITY (30),\n"
              "        NOTE                                       CARDINALITY (20));\n")
        << text;

    ZELS_Lschema definitions;
    definitions.Id(schema);
    definitions.Flags(ZELS_K_KINDS);
    const std::string sql = (m_dir / "break.sql").string();
    definitions.Export(ZEST_String(sql.c_str()));
    EXPECT_EQ(left_out(),
              std::vector<std::string>({"The statement of VOL.EMPTY_T", "The statement of VOL.\"line\\nitems\""}));

    // Each file reads back into another database: the definition file's
    // objects are there, the volume file's figures on the schema of the
    // original names (what it left out keeps its 0).
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S2");
    const long database = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB2");
    ZELS_Lschema copy;
    copy.Name(ZEST_String("VOL"));
    copy.Database(database);
    copy.Flags(ZELS_K_KINDS);
    copy.Import(ZEST_String(sql.c_str()));
    EXPECT_EQ(Cards(copy.Id()),
              std::vector<std::string>(
                  {"BIG=0", "ORDERS=0", "BIG.ID=0", "ORDERS.ORDER_ID=0", "ORDERS.CUSTOMER_ID=0", "ORDERS.NOTE=0"}));
    const long other = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB3");
    const long full = MakeSchema(other);
    ZEVL_Volume in;
    in.Database(other);
    in.Import(ZEST_String(volumes.c_str()));
    EXPECT_EQ(Cards(full),
              std::vector<std::string>({"BIG=0", "EMPTY_T=5", "ORDERS=300", "line items=0", "BIG.ID=0", "EMPTY_T.A=0",
                                        "ORDERS.ORDER_ID=0", "ORDERS.CUSTOMER_ID=30", "ORDERS.NOTE=20",
                                        "line items.qty=0", "line items.K=0"}));
}

// Cardinalities either side of 2^31 and 2^32, written as integers,
// decimals and exponents, keep their value (none wraps to a negative
// number read as 0), and go out and back unchanged; a byte order mark that
// starts the file is skipped.
TEST_F(VolumeFileTest, LargeCardinalitiesKeepTheirValueAndAByteOrderMarkIsSkipped)
{
    const long schema = MakeSchema(m_rows.database);
    const struct {
        const char* literal;
        std::string stored;
    } cases[] = {
        {"2147483647", "2147483647"},    {"2147483648", "2147483648"}, {"3000000000", "3000000000"},
        {"3000000000.00", "3000000000"}, {"3e9", "3000000000"},        {"4294967295", "4294967295"},
        {"4294967296", "4294967296"},    {"5000000000", "5000000000"},
    };
    const auto card = [&] {
        for (const std::string& row : Cards(schema))
            if (row.rfind("EMPTY_T=", 0) == 0)
                return row.substr(8, row.find_first_not_of("0123456789", 8) - 8);
        return std::string();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        ASSERT_EQ(Import(m_rows.database, "VOL",
                         "\xEF\xBB\xBF"
                         "VOLUME FOR SCHEMA VOL;\nTABLE EMPTY_T CARDINALITY (" +
                             std::string(c.literal) + ");"),
                  0)
            << PendingText(0);
        EXPECT_EQ(card(), c.stored);
        ZEVL_Volume out;
        out.Lschema(schema);
        const std::string file = (m_dir / "big.vol").string();
        std::filesystem::remove(file);
        out.Export(ZEST_String(file.c_str()));
        EXPECT_NE(FileText(file).find("CARDINALITY (" + c.stored + ")"), std::string::npos) << FileText(file);
        SetCard(schema, "EMPTY_T", "", 0);
        ZEVL_Volume in;
        in.Database(m_rows.database);
        in.Import(ZEST_String(file.c_str()));
        EXPECT_EQ(card(), c.stored);
    }
}

TEST_F(VolumeFileTest, AnIncompleteSchemaIsNotExported)
{
    const long schema = MakeSchema(m_rows.database);
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = ZE_STATUS | 256 WHERE ZE_ID = " + std::to_string(schema));
    ZEVL_Volume out;
    out.Lschema(schema);
    const std::filesystem::path file = m_dir / "inc.vol";
    EXPECT_THROW(out.Export(ZEST_String(file.c_str())), ZEEX_Exception);
    EXPECT_EQ(PendingIds().front(), 7033);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The collection from files: the definition file makes the schema, then the
// volume file gives its cardinalities.
TEST_F(VolumeFileTest, TheDriversSqlFileStepReadsTheVolumeFileAfterTheDefinitionFile)
{
    const long schema = MakeSchema(m_rows.database);
    SetCard(schema, "ORDERS", "", 500);
    SetCard(schema, "ORDERS", "CUSTOMER_ID", 25);
    ZEVL_Volume out;
    out.Lschema(schema);
    const std::string volumes = (m_dir / "vol.vol").string();
    out.Export(ZEST_String(volumes.c_str()));
    const std::vector<std::string> exported = Cards(schema);

    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S2");
    const long database = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB2");
    ZECO_Collect driver;
    driver.SessionId(session);
    driver.DatabaseId(database);
    driver.CollectSchemas(1);
    driver.SetSchemaFlag(ZECO_S_SQL_FILE | ZECO_S_VOLUME_FILE | ZECO_S_TABLES);
    driver.CollSchemaSqlFilename(ZEST_String(Write("def.sql", kSchema).c_str()));
    driver.CollSchemaKwfFilename(ZEST_String(volumes.c_str()));
    driver.CollSchemaImportName(ZEST_String("VOL"));
    driver.Collect();
    const long copy = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = 'VOL' AND ZE_PARENT = " +
                             std::to_string(database));
    EXPECT_EQ(Cards(copy), exported);
}
