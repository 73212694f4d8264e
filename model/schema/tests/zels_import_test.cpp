// A definition file read into a new schema: its objects stored under the
// schema, the later UDR FILE kept, the collection driver's SQL-file service;
// bad files (missing, syntax error, a name too long, a rule file outside the
// file's directory, cancel) store nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "zecl_cluster.h"
#include "zeco_services.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeev_environment.h"
#include "zeob_database.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zeur_user_rule.h"
#include "zesc_test_env.h"
#include "zeut_workbench.h"

namespace {

const std::string kSchemaFile = std::string("-- a small schema\n") + zesc_small_schema() +
    "CREATE TABLESPACE NOT_READ DATAFILE 'x.dbf' SIZE 2 M;\n"
    "UDR FILE IS 'first.kr';\n"
    "UDR FILE IS 'second.kr';\n";

class ImportTest : public SchemaFileTest {
protected:
    ImportTest() : SchemaFileTest("zels_import_") { }

    long Schemas() { return Count("ZE_OBJECT", "ZE_TYPE = 400"); }
    long Objects() { return Count("ZE_OBJECT", "1 = 1"); }

    // Import into a new schema NEW_OE with every schema kind; the status of
    // the exception (0 when none).
    long Import(const std::string& file, ZELS_Lschema& schema, long flags = 0x3ff)
    {
        schema.Name(ZEST_String("NEW_OE"));
        schema.Database(m_rows.database);
        schema.Flags(flags);
        try {
            schema.Import(ZEST_String(file.c_str()));
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return 0;
    }
};

TEST_F(ImportTest, StoresEveryObjectOfTheFileUnderTheSchema)
{
    // The schema file without the tablespace (a database-wide kind).
    std::string text = kSchemaFile;
    text.erase(text.find("CREATE TABLESPACE"), text.find("UDR FILE") - text.find("CREATE TABLESPACE"));
    Write("second.kr", "");
    ZELS_Lschema schema;
    Write("oe.sql", text);
    ASSERT_EQ(Import((m_dir / "oe").string(), schema), 0);  // ".sql" is the default extension
    ASSERT_GT(schema.Id(), 0);
    EXPECT_EQ(std::string(schema.UDR_file().View()), "second.kr");
    const std::string under = "ZE_PARENT = " + std::to_string(schema.Id());
    EXPECT_EQ(Count("ZE_OBJECT", under + " AND ZE_TYPE = 401"), 3);  // two tables and the view
    EXPECT_EQ(Count("ZE_OBJECT", under + " AND ZE_TYPE = 413"), 1);
    EXPECT_EQ(Count("ZE_OBJECT", under + " AND ZE_TYPE = 504"), 1);
    EXPECT_EQ(Count("ZE_OBJECT", under + " AND ZE_NAME = 'ORDER_SEQ'"), 1);
    EXPECT_EQ(Count("ZE_OBJECT", under + " AND ZE_NAME = 'TOTAL'"), 1);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_NAME = 'ORDERS_CUST' AND ZE_TYPE = 408"), 1);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_NAME = 'ORDERS_PK' AND ZE_TYPE = 403"), 1);

    ZELS_Lschema stored;
    stored.Id(schema.Id());
    stored.Mod(0x4000);
    stored.Select();
    EXPECT_EQ(stored.Table_count(), 3);
    EXPECT_EQ(stored.Index_count(), 1);
    EXPECT_EQ(stored.Cluster_count(), 1);
}

TEST_F(ImportTest, BadFilesStoreNothing)
{
    const std::string owner31(31, 'O');
    const std::string good = "CREATE TABLE NEW_OE.T (A NUMBER);\n";
    Write("rules.kr", "");
    const struct {
        std::string name, text;
        long status;
        long flags = 0x3ff;
    } cases[] = {
        {"", "", 7029},  // no such file
        {"syntax.sql", good + "CREATE TABLE NEW_OE.U (A NUMBER;\n", 7064},
        {"owner.sql", good + "CREATE TABLE " + owner31 + ".U (A NUMBER);\n", 7087},
        {"outside.sql", good + "UDR FILE IS '../rules.kr';\n", 11029},
        {"absolute.sql", good + "UDR FILE IS '" + (m_dir / "rules.kr").string() + "';\n", 11029},
        {"norules.sql", good + "UDR FILE IS 'absent.kr';\n", 7029},  // the rule file fails after the insert
        {"tablespace.sql", good + "CREATE TABLESPACE T DATAFILE 'x.dbf' SIZE 4194304 M;\n", 7088, 0x3ff | 0x4000},
        {"initial.sql", good + "CREATE TABLE NEW_OE.U (A NUMBER) STORAGE (INITIAL 2147483648);\n", 7808},
        // Another owner's objects in NEW_OE's file, a table or an index.
        {"table.sql", good + "CREATE TABLE OTHER.U (A NUMBER);\n", 7070},
        {"index.sql", good + "CREATE INDEX OTHER.I ON OTHER.T (A);\n", 7070},
        // A quoted name that goes on on the next line is no name of a file
        // the writers wrote: refused, not read without its line break.
        {"table_break.sql", good + "CREATE TABLE NEW_OE.\"U\nV\" (A NUMBER);\n", 7199},
        {"column_break.sql", good + "CREATE TABLE NEW_OE.U\n  (B NUMBER,\n   \"A\n\" NUMBER);\n", 7199},
    };
    const long schemas = Schemas(), objects = Objects();
    for (const auto& c : cases) {
        ZELS_Lschema schema;
        const std::string file = c.name.empty() ? (m_dir / "missing.sql").string() : Write(c.name, c.text);
        EXPECT_EQ(Import(file, schema, c.flags), c.status) << c.name;
        EXPECT_EQ(Schemas(), schemas) << c.name;
        EXPECT_EQ(Objects(), objects) << c.name;
        EXPECT_EQ(schema.Table_count(), 0) << c.name;
        ZEMM_Message::Purge();
    }
    // The refusal names the line where the name breaks.
    ZELS_Lschema schema;
    EXPECT_EQ(Import((m_dir / "column_break.sql").string(), schema), 7199);
    ASSERT_EQ(PendingIds(), std::vector<long>({7199}));
    EXPECT_EQ(PendingText(0).rfind("Line 4 of file ", 0), 0u) << PendingText(0);
    EXPECT_NE(PendingText(0).find("\"A does not end on its line"), std::string::npos) << PendingText(0);
}

// Inside a caller's transaction (a collection run, which keeps what it
// collected before a failure), a file that names another owner leaves
// nothing of itself: neither the objects stored before the mismatch nor the
// marks set on them, on their schema (a stored one replaced is there again,
// unmarked) and on its session; the schema object is as it was.
TEST_F(ImportTest, AnOwnerMismatchInACallersTransactionLeavesNothingStoredOrMarked)
{
    const struct {
        const char* what;
        const char* schema;
        std::string text;
        unsigned long mod;
    } cases[] = {
        {"another owner's table", "NEW_OE", "CREATE TABLE NEW_OE.T (A NUMBER);\nCREATE TABLE OTHER.U (A NUMBER);\n", 0},
        {"another owner's index", "NEW_OE", "CREATE TABLE NEW_OE.T (A NUMBER);\nCREATE INDEX OTHER.I ON OTHER.T (A);\n",
         0},
        {"the stored schema replaced", "OE", "CREATE TABLE OE.T (A NUMBER);\nCREATE TABLE OTHER.U (A NUMBER);\n",
         ZEOB_K_MOD_REPLACE},
    };
    const auto status = [&](long id) {
        return Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id));
    };
    const long objects = Objects();
    const long session = status(m_rows.session), stored = status(m_rows.schema);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Write("owner.sql", c.text);
        ZELS_Lschema schema;
        schema.Name(ZEST_String(c.schema));
        schema.Database(m_rows.database);
        schema.Flags(0x3ff);
        schema.Mod(c.mod | ZEOB_K_MOD_ADDED);  // as the collection driver asks
        const long id = schema.Id(), marks = schema.Status();
        {
            ZEDB_ReadWriteRepositoryTxn run;
            long thrown = 0;
            try {
                schema.Import(ZEST_String(file.c_str()));
            } catch (const ZEEX_Exception& e) {
                thrown = e.Status();
            }
            EXPECT_EQ(thrown, 7070);
            run.Commit();
        }
        EXPECT_EQ(Objects(), objects);
        EXPECT_EQ(Count("ZE_OBJECT",
                        "ZE_ID IN (" + std::to_string(m_rows.schema) + ", " + std::to_string(m_rows.table) + ")"),
                  2);
        EXPECT_EQ(status(m_rows.schema), stored);
        EXPECT_EQ(status(m_rows.session), session);
        EXPECT_EQ(schema.Id(), id);
        EXPECT_EQ(schema.Status(), marks);
        ZEMM_Message::Purge();
    }
}

TEST_F(ImportTest, ADatabaseFileReadsItsPublicSynonyms)
{
    const std::string file = Write("db.sql",
                                   "CREATE PUBLIC SYNONYM ORDERS FOR OE.ORDERS;\n"
                                   "CREATE SYNONYM OE.PRIVATE_ONE FOR OE.ORDERS;\n");
    ZELS_Lschema group;
    group.Database(m_rows.database);
    group.Flags(ZELS_K_PUBLIC_SYNONYMS);  // the database step's flags without the schema's synonyms
    group.Import(ZEST_String(file.c_str()));
    const std::string db = std::to_string(m_rows.database);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 505 AND ZE_NAME = 'ORDERS' AND ZE_PARENT = " + db), 1);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_NAME = 'PRIVATE_ONE'"), 0);
}

TEST_F(ImportTest, CancelIsAWarningAndStoresNothing)
{
    const std::string file = Write("cancel.sql", "CREATE TABLE NEW_OE.T (A NUMBER);\n");
    const long objects = Objects();
    ZELS_Lschema schema;
    schema.Name(ZEST_String("NEW_OE"));
    schema.Database(m_rows.database);
    schema.Flags(0x3ff);
    zeut_set_ctrl_c();
    try {
        schema.Import(ZEST_String(file.c_str()));
        ADD_FAILURE() << "not cancelled";
    } catch (const ZEEX_Warning& e) {
        EXPECT_EQ(e.Status(), 7011);
    }
    zeut_clear_ctrl_c();
    EXPECT_EQ(Objects(), objects);
}

// The objects are stored as they are read; what is stored is still what
// the kinds' store order gives when the file names an object after one
// whose store needs it: a tablespace after the table stored in it (not a
// second tablespace with an unknown file, nor a duplicate), an index after
// the table whose key index takes it in. Without a caller's transaction and
// inside one.
TEST_F(ImportTest, AFileOutOfTheStoreOrderStoresWhatTheOrderGives)
{
    for (const bool caller : {false, true}) {
        SCOPED_TRACE(caller ? "in a caller's transaction" : "alone");
        const std::string owner = caller ? "IN_RUN" : "ALONE", tablespace = owner + "_TS";
        const std::string late =
            Write(owner + "_late.sql",
                  "CREATE TABLE " + owner + "." + tablespace + " (A NUMBER) TABLESPACE " + tablespace +
                      " STORAGE (INITIAL 10 K);\n"
                      "CREATE TABLESPACE " +
                      tablespace + " DATAFILE '" + owner + ".dbf' SIZE 2 M;\n");
        const std::string keyed_owner = owner + "_K";
        const std::string key =
            Write(owner + "_key.sql",
                  "CREATE TABLE " + keyed_owner +
                      ".A (X NUMBER);\n"
                      "CREATE INDEX " +
                      keyed_owner + ".T_PK ON " + keyed_owner +
                      ".T (K);\n"
                      "CREATE TABLE " +
                      keyed_owner + ".T (K NUMBER, CONSTRAINT T_PK PRIMARY KEY (K) USING INDEX);\n");
        const auto import = [&](const std::string& file, const std::string& name, long flags) {
            ZELS_Lschema schema;
            schema.Name(ZEST_String(name.c_str()));
            schema.Database(m_rows.database);
            schema.Flags(flags);
            schema.Import(ZEST_String(file.c_str()));
            return schema.Id();
        };
        long stored = 0, keyed = 0;
        {
            // The counts read the repository through a connection of their
            // own: they see what the caller's transaction committed.
            std::optional<ZEDB_ReadWriteRepositoryTxn> run;
            if (caller)
                run.emplace();
            try {
                stored = import(late, owner, 0x3ff | ZELS_K_TABLESPACES);
                keyed = import(key, keyed_owner, 0x3ff);
            } catch (const ZEEX_Exception& e) {
                ADD_FAILURE() << e.Status() << ": " << (ZEMM_Message::Count() ? PendingText(0) : "");
            }
            if (run)
                run->Commit();
        }
        const std::string db = std::to_string(m_rows.database);
        EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 500 AND ZE_NAME = '" + tablespace + "' AND ZE_PARENT = " + db), 1);
        // Its file is the file's, not the unknown one of a tablespace added
        // for a segment; the table's segment is in it.
        const std::string in =
            "ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 500 AND ZE_NAME = '" + tablespace + "')";
        EXPECT_EQ(Count("ZE_OBJECT", in + " AND ZE_NAME = '" + owner + ".dbf'"), 1);
        EXPECT_EQ(Count("ZE_OBJECT", in + " AND ZE_NAME = 'UNKNOWN'"), 0);
        EXPECT_EQ(Count("ZE_OBJECT", in + " AND ZE_NAME <> '" + owner + ".dbf'"), 1);
        // With a database-wide kind the file is the group's: the table goes
        // under no schema row.
        EXPECT_EQ(stored, -999);
        EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 401 AND ZE_NAME = '" + tablespace + "'"), 1);
        EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 401 AND ZE_PARENT = " + std::to_string(keyed)), 2);
        EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 408 AND ZE_NAME = 'T_PK' AND ZE_PARENT = " + std::to_string(keyed)), 1);
        ZEMM_Message::Purge();
    }
}

TEST_F(ImportTest, TheDriversSqlFileServiceImportsTheSchema)
{
    const std::string file =
        Write("driver.sql", "CREATE TABLE NEW_OE.T (A NUMBER, B DATE);\nCREATE INDEX NEW_OE.TI ON NEW_OE.T (B);\n");
    ASSERT_NE(zeco_services().SchemaImport, nullptr);
    ZECO_SchemaRequest request;
    request.Name = ZEST_String("NEW_OE");
    request.Database = m_rows.database;
    request.Flags = 0x18;  // tables and indexes
    zeco_services().SchemaImport(request, ZEST_String(file.c_str()));
    ASSERT_GT(request.Lschema, 0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_PARENT = " + std::to_string(request.Lschema) + " AND ZE_TYPE = 401"), 1);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_NAME = 'TI' AND ZE_TYPE = 408"), 1);

    // A cancel reaches the driver as the end of the collection.
    zeut_set_ctrl_c();
    ZECO_SchemaRequest again;
    again.Name = ZEST_String("OTHER");
    again.Database = m_rows.database;
    again.Flags = 0x18;
    EXPECT_THROW(zeco_services().SchemaImport(again, ZEST_String(file.c_str())), ZEEX_CollectionAborted);
    zeut_clear_ctrl_c();
}

}  // namespace

// One object that fails its validation (a key of a column the table lacks)
// is stored marked invalid with its message naming it; the rest of the file
// is stored, and the warning comes after, for a schema that exists.
TEST_F(ImportTest, AnInvalidObjectIsMarkedAndTheRestIsStored)
{
    const std::string file = Write("one_bad.sql",
                                   "CREATE TABLE NEW_OE.T (A NUMBER, CONSTRAINT T_PK PRIMARY KEY (MISSING));\n"
                                   "CREATE TABLE NEW_OE.U (B NUMBER);\n"
                                   "CREATE INDEX NEW_OE.U_B ON NEW_OE.U (B);\n");
    ZELS_Lschema schema;
    EXPECT_EQ(Import(file, schema), 7042);
    ASSERT_GT(schema.Id(), 0);
    const std::string under = "ZE_PARENT = " + std::to_string(schema.Id());
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + std::to_string(schema.Id())), 1);
    EXPECT_EQ(Count("ZE_OBJECT", under + " AND ZE_TYPE = 401"), 2);
    EXPECT_EQ(Count("ZE_OBJECT", under + " AND ZE_NAME = 'U_B'"), 1);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_NAME = 'T' AND " + under) & 0x1, 0x1);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_NAME = 'U' AND " + under) & 0x1, 0);
    std::string messages;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        messages += PendingText(i) + "\n";
    EXPECT_NE(messages.find("T_PK"), std::string::npos) << messages;
    EXPECT_NE(messages.find("MISSING"), std::string::npos) << messages;
    EXPECT_NE(messages.find("NEW_OE"), std::string::npos) << messages;
    // The one missing key column is told once.
    const std::vector<long> ids = PendingIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 7073L), 1) << messages;
}

// A hash cluster keyed by its own column whose name needs quotes is the
// column kind (0), as a collected one is, and writes back as it was read;
// an index read ON CLUSTER goes with its cluster.
TEST_F(ImportTest, ClustersOfQuotedKeysAndTheirIndexes)
{
    const std::string file = Write("clusters.sql",
                                   "CREATE CLUSTER NEW_OE.HC (\"order id\" NUMBER) HASHKEYS 100 HASH IS \"order id\";\n"
                                   "CREATE CLUSTER NEW_OE.IC (K NUMBER) INDEX;\n"
                                   "CREATE INDEX NEW_OE.IC_IX ON CLUSTER NEW_OE.IC;\n");
    ZELS_Lschema schema;
    ASSERT_EQ(Import(file, schema), 0) << (ZEMM_Message::Count() ? PendingText(0) : "");
    ZECL_CvnCluster hash;
    hash.Lschema(schema.Id());
    hash.Name(ZEST_String("HC"));
    hash.SelectByName();
    EXPECT_EQ(hash.Hash_type(), 0);
    EXPECT_EQ(hash.Hash_expression().View(), "order id");
    ZEST_String statement;
    hash.Status(0x8);
    hash.Format(statement);
    EXPECT_NE(statement.View().find("HASH IS \"order id\" HASHKEYS 100"), std::string_view::npos) << statement.View();

    ZECL_CvnCluster indexed;
    indexed.Lschema(schema.Id());
    indexed.Name(ZEST_String("IC"));
    indexed.SelectByName();
    ASSERT_EQ(Count("ZE_INDEX", "ZE_NAME = 'IC_IX'"), 1);
    indexed.Delete(0);
    EXPECT_EQ(Count("ZE_INDEX", "ZE_NAME = 'IC_IX'"), 0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_NAME = 'IC_IX'"), 0);
}

// Every import reads its file as a regular file: a FIFO without a writer
// (which would hang the import with the repository locked) or a directory
// is refused at once with 7194 and nothing is stored; the repository stays
// open to writers.
TEST_F(ImportTest, NoImportReadsAFifoOrADirectory)
{
    const std::string fifo = (m_dir / "input.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (m_dir / "folder.sql").string();
    std::filesystem::create_directory(folder);
    const long session = m_rows.session;
    const struct {
        const char* kind;
        std::function<void(const ZEST_String&)> run;
    } imports[] = {
        {"schema",
         [&](const ZEST_String& f) {
             ZELS_Lschema s;
             s.Name(ZEST_String("NEW_OE"));
             s.Database(m_rows.database);
             s.Flags(0x3ff);
             s.Import(f);
         }},
        {"session", [](const ZEST_String& f) { ZEOB_Tunesession().Import(f); }},
        {"database",
         [&](const ZEST_String& f) {
             ZEOB_Database d;
             d.Parent(session);
             d.Import(f);
         }},
        {"instance", [](const ZEST_String& f) { ZEOB_Instance().Import(f); }},
        {"environment", [](const ZEST_String& f) { ZEEV_Environment().Import(f); }},
        {"user rules", [](const ZEST_String& f) { ZEUR_User_rule().Import(f); }},
    };
    const long objects = Objects();
    for (const auto& i : imports) {
        for (const std::string& path : {fifo, folder}) {
            long status = 0;
            try {
                i.run(ZEST_String(path.c_str()));
            } catch (const ZEEX_Exception& e) {
                status = e.Status();
            }
            EXPECT_EQ(status, 7194) << i.kind << " " << path;
            bool named = false;
            for (long m = 0; m < ZEMM_Message::Count(); ++m)
                named = named || (PendingIds()[m] == 7194 && PendingText(m).find(path) != std::string::npos);
            EXPECT_TRUE(named) << i.kind << " " << path;
            ZEMM_Message::Purge();
            EXPECT_EQ(Objects(), objects) << i.kind;
        }
    }
    Sql("UPDATE ZE_OBJECT SET ZE_NAME = ZE_NAME WHERE ZE_ID = " + std::to_string(m_rows.table));
}

// The largest extent the repository holds is read and kept whole.
TEST_F(ImportTest, TheLargestExtentIsKeptWhole)
{
    const std::string file =
        Write("largest.sql", "CREATE TABLE NEW_OE.T (A NUMBER) STORAGE (INITIAL 2147483647 NEXT 2097151 K);\n");
    ZELS_Lschema schema;
    ASSERT_EQ(Import(file, schema), 0) << (ZEMM_Message::Count() ? PendingText(0) : "");
    EXPECT_EQ(Text("SELECT ZE_NUM_ATTR_06 || ' ' || ZE_NUM_ATTR_07 FROM ZE_OBJECT WHERE ZE_TYPE = 501 AND "
                   "ZE_NAME = 'NEW_OE.T_TBL'"),
              "2147483647 2147482624");
}
