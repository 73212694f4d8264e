// The walks over stored indexes: validation with a status mask and interval
// commits, the definition and implementation exports, the index script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "zeid_index.h"
#include "zesc_test_env.h"
#include "zewr_report_writer.h"

class IndexWalkTest : public SchemaTest {
protected:
    long Store(const char* name, long status, long flags = 0, const char* original = "", long schema = -1,
               const char* key = "ORDER_ID")
    {
        ZEID_CvnIndex index;
        index.Lschema(schema < 0 ? m_rows.schema : schema);
        index.Database(m_rows.database);
        index.Name(ZEST_String(name));
        index.Lschema_name(ZEST_String("OE"));
        index.Table_lschema_name(ZEST_String("OE"));
        index.Table_name(ZEST_String("ORDERS"));
        index.Original_name(ZEST_String(original));
        index.Flags(flags);
        index.Duplicates(1);
        auto* column = new ZEID_Index_column;
        column->Column_name(ZEST_String(key));
        index.Columns().Append(column, ZELI_REFERENCE);
        index.Insert();
        Sql("UPDATE ZE_OBJECT SET ZE_STATUS = " + std::to_string(status) +
            " WHERE ZE_ID = " + std::to_string(index.Index()));
        return index.Index();
    }

    std::string Export(long definition)
    {
        const std::string path = m_dir + "/export.sql";
        {
            ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 80, 0, 0);
            writer.Open();
            ZEID_CvnIndex cursor;
            cursor.Lschema(m_rows.schema);
            // The definition export runs with the schema's mask, whose bit
            // 0x40000 asks for the committed design's CREATE statements.
            cursor.Mod(ZEOB_K_MOD_DEPENDENTS | (definition != 0 ? 0x40000 : 0));
            cursor.ExportRepositoryIndexes(writer, definition);
            writer.Close();
        }
        return ReadFile(path);
    }

    static long Status(long id)
    {
        return Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id));
    }
};

TEST_F(IndexWalkTest, ValidationTouchesTheMarkedIndexesAndCommitsAtItsInterval)
{
    long ids[7];
    for (int i = 0; i < 7; ++i)
        ids[i] = Store(("I" + std::to_string(i)).c_str(), 0x801);
    const long untouched = Store("J", 0x800);
    setenv("commit_interval", "3", 1);
    {
        // Inside a caller's transaction only the interval commits last.
        ZEDB_ReadWriteRepositoryTxn outer;
        ZEID_CvnIndex cursor;
        cursor.Lschema(m_rows.schema);
        cursor.Mod(ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_ADDED);
        cursor.ValidateRepositoryIndexes(1);
        outer.Rollback();
    }
    // Committed before the 3rd and the 6th: the first five are validated.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Status(ids[i]), i < 5 ? 0x800 : 0x801) << i;
    EXPECT_EQ(Status(untouched), 0x800);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX_COLUMN"), 8);

    // A commit hold keeps them all back.
    {
        ZEDB_ReadWriteRepositoryTxn outer;
        ZEOB_CommitHold hold;
        ZEID_CvnIndex cursor;
        cursor.Lschema(m_rows.schema);
        cursor.Mod(ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_ADDED);
        cursor.ValidateRepositoryIndexes(1);
        outer.Rollback();
    }
    EXPECT_EQ(Status(ids[6]), 0x801);
    unsetenv("commit_interval");
    ZEID_CvnIndex cursor;
    cursor.Lschema(m_rows.schema);
    cursor.Mod(ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_ADDED);
    cursor.ValidateRepositoryIndexes(0);
    EXPECT_EQ(Status(ids[6]), 0x800);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX_COLUMN"), 8);  // columns stored again
}

TEST_F(IndexWalkTest, DefinitionAndImplementationExportsWriteTheirOwnIndexes)
{
    Store("B_IX", 0x800);
    Store("A_IX", 0x800);
    Store("Z_NEW", 0x8, 0, "A_FIRST");
    Store("Y_GONE", 0x20, 0, "B_SECOND");
    Store("X_RENAMED", 0x8, 0x80, "C_ORIGINAL");
    Store("W_KEY", 0x8, 0x62, "D_KEY");
    EXPECT_EQ(Export(1),
              "\nCREATE INDEX OE.A_IX\n     ON OE.ORDERS\n        (ORDER_ID);\n"
              "\nCREATE INDEX OE.B_IX\n     ON OE.ORDERS\n        (ORDER_ID);\n");
    // In Original_name order; the renamed index keeps its original name and
    // loses its create mark (nothing left to write); the key's implicit
    // index is never written.
    EXPECT_EQ(Export(0),
              "\nCREATE INDEX OE.Z_NEW\n     ON OE.ORDERS\n        (ORDER_ID);\n"
              "\nDROP INDEX OE.Y_GONE;\n");
}

TEST_F(IndexWalkTest, TheIndexScriptNamesEachSchema)
{
    Store("A_IX", 0x8);
    const long hr = zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "HR");
    Store("E_IX", 0x20, 0, "", hr);
    const std::string path = m_dir + "/indexes.sql";
    {
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 80, 0, 2);
        ZEID_CvnIndex index;
        index.Database(m_rows.database);
        index.Mod(ZEOB_K_MOD_DEPENDENTS);
        index.Implement(writer);
    }
    const std::string text = ReadFile(path);
    const auto hr_line = text.find("-- Schema    OE");
    const auto first = text.find("CREATE INDEX OE.A_IX");
    const auto second = text.find("-- Schema    HR");  // HR sorts first: it is the header's schema
    EXPECT_NE(text.find("S1"), std::string::npos) << text;
    EXPECT_NE(text.find("DROP INDEX OE.E_IX;"), std::string::npos) << text;
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(hr_line, std::string::npos) << text;
    EXPECT_EQ(second, std::string::npos) << text;
    EXPECT_LT(hr_line, first);

    // A database without schemas: the header alone.
    const long empty = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, "EMPTY");
    const std::string bare = m_dir + "/bare.sql";
    {
        ZEWR_Report_writer writer(ZEST_String(bare.c_str()), 0, 80, 0, 2);
        ZEID_CvnIndex index;
        index.Database(empty);
        index.Implement(writer);
    }
    const std::string header = ReadFile(bare);
    EXPECT_NE(header.find("EMPTY"), std::string::npos) << header;
    EXPECT_EQ(header.find("INDEX"), std::string::npos) << header;
}

// Schemas with nothing to write (only committed indexes, or none) are not
// in the script: its header names the schema of its first index (here OE,
// though AA and HR sort before it), and no "-- Schema" line names another.
TEST_F(IndexWalkTest, TheIndexScriptNamesOnlyTheSchemasWhoseIndexesItHolds)
{
    const long aa = zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "AA");
    Store("AA_KEPT_IX", 0x800, 0, "", aa);
    zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "HR");
    Store("A_IX", 0x8);
    const long zz = zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "ZZ");
    Store("ZZ_KEPT_IX", 0x800, 0, "", zz);
    const std::string path = m_dir + "/indexes.sql";
    {
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 80, 0, 2);
        ZEID_CvnIndex index;
        index.Database(m_rows.database);
        index.Mod(ZEOB_K_MOD_DEPENDENTS);
        index.Implement(writer);
    }
    const std::string text = ReadFile(path);
    const std::size_t create = text.find("\nCREATE INDEX OE.A_IX\n");
    ASSERT_NE(create, std::string::npos) << text;
    EXPECT_NE(text.find("\n-- Schema:         OE\n"), std::string::npos) << text;  // the header's
    for (const char* other : {"AA", "HR", "ZZ", "-- Schema "})
        EXPECT_EQ(text.find(other), std::string::npos) << other << "\n" << text;
}

// More indexes than one batch of reads: each is written in its place with
// its own key column; an index without a segment that follows one with a
// segment writes no storage clause of it.
TEST_F(IndexWalkTest, TheExportReadsIndexesInBatchesEachWithItsOwnRows)
{
    std::string expected;
    long withSegment = 0;
    for (int i = 0; i < 260; ++i) {
        char name[8], key[8];
        std::snprintf(name, sizeof name, "X%03d", i);
        std::snprintf(key, sizeof key, "C%03d", 259 - i);
        const long id = Store(name, 0x8, 0, name, -1, key);
        if (i == 100)
            withSegment = id;
        expected += std::string("\nCREATE INDEX OE.") + name + "\n     ON OE.ORDERS\n        (" + key + ");\n";
    }
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME, ZE_NUM_ATTR_05, ZE_NUM_ATTR_06) VALUES (990001, " +
        std::to_string(m_rows.database) + ", 501, 'X100_SEG', 1, 40960)");
    Sql("UPDATE ZE_INDEX SET ZE_NUM_06 = 990001 WHERE ZE_INDEX = " + std::to_string(withSegment));
    std::string text = Export(0);
    for (auto at = text.find("\f\n"); at != std::string::npos; at = text.find("\f\n"))
        text.erase(at, 2);  // page breaks
    // X100's storage clause, alone of its kind, then every index in its
    // place with its own key column.
    const auto key = text.find("(C159)") + 6;
    const auto end = text.find(";", key);
    const std::string storage = text.substr(key, end - key);
    EXPECT_NE(storage.find("STORAGE ("), std::string::npos) << storage;
    EXPECT_NE(storage.find("INITIAL 40960"), std::string::npos) << storage;
    text.erase(key, end - key);
    EXPECT_EQ(text.find("STORAGE"), std::string::npos);
    EXPECT_EQ(text, expected);
}
