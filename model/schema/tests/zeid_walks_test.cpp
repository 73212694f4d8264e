// The walks over stored indexes: validation with a status mask and interval
// commits, the definition and implementation exports, the index script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "zeex_exception.h"
#include "zeid_index.h"
#include "zemm_message.h"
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

    std::string Export(long definition, long schema = -1)
    {
        const std::string path = m_dir + "/export.sql";
        {
            ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 80, 0, 0);
            writer.Open();
            ZEID_CvnIndex cursor;
            cursor.Lschema(schema < 0 ? m_rows.schema : schema);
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

// The script holds each schema's implementation export as that export
// writes it alone, byte for byte: the first schema's right after the
// header, a schema with nothing to write left out, the next one after its
// "-- Schema" line.
TEST_F(IndexWalkTest, TheIndexScriptHoldsEachSchemasExportWhole)
{
    const long hr = zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "HR");
    Store("H_NEW_IX", 0x8, 0, "H1", hr);
    Store("H_GONE_IX", 0x20, 0, "H2", hr);
    Store("H_WIDE_IX", 0x8, 0, "H3", hr, "A_LONG_COLUMN_NAME_OF_30_CHARS");
    const long mid = zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "MID");
    Store("M_KEPT_IX", 0x800, 0, "", mid);
    Store("O_NEW_IX", 0x8);
    Store("O_GONE_IX", 0x20, 0, "O2");
    const std::string expected = Export(0, hr) + "\n-- Schema    OE\n" + Export(0);
    ASSERT_NE(Export(0, hr).find("H_WIDE_IX"), std::string::npos);
    const std::string path = m_dir + "/indexes.sql";
    {
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 80, 0, 2);
        ZEID_CvnIndex index;
        index.Database(m_rows.database);
        index.Mod(ZEOB_K_MOD_DEPENDENTS);
        index.Implement(writer);
    }
    const std::string text = ReadFile(path);
    ASSERT_GT(text.size(), expected.size()) << text;
    const std::string header = text.substr(0, text.size() - expected.size());
    EXPECT_EQ(text.substr(header.size()), expected) << text;
    EXPECT_NE(header.find("-- Schema:         HR\n"), std::string::npos) << header;
    EXPECT_EQ(header.find("INDEX"), std::string::npos) << header;
    EXPECT_EQ(text.find("MID"), std::string::npos) << text;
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

namespace {

// A target index the export reads whole, as any class but the target index
// itself is read (its rows through Select's statements).
class WholeReadIndex : public ZEID_CvnIndex {
public:
    ZEEL_Element* Clone() const override { return new WholeReadIndex(*this); }
};

}  // namespace

// The export reads only what a statement is made of: every kind of index
// writes what the whole rows give, in both modes, whatever index came
// before it (a segment, a cluster, key columns, a rename do not carry
// over to the next index nor to the next batch).
TEST_F(IndexWalkTest, TheExportWritesWhatTheWholeRowsGiveForEveryKindOfIndex)
{
    struct Kind {
        const char* name;
        long status, flags, duplicates;
        std::vector<std::pair<const char*, long>> keys;  // name, descending
        bool cluster, storage, segment;
    };
    const std::vector<Kind> kinds = {
        {"A_UNIQUE_COMPOSITE", 0x8, 0, 0, {{"ORDER_ID", 0}, {"ORDER_DATE", 1}, {"STATUS", 0}}, false, true, true},
        {"B_DESCENDING", 0x8, 0, 1, {{"ORDER_DATE", 1}}, false, false, false},
        {"C_CLUSTER", 0x10, 0x4, 1, {}, true, true, true},
        {"D_CHANGED", 0x10, 0, 0, {{"CUSTOMER_ID", 0}, {"ORDER_ID", 1}}, false, true, true},
        {"E_RENAMED", 0x8, 0x80, 1, {{"STATUS", 0}}, false, false, false},
        {"F_DROPPED", 0x20, 0, 1, {{"STATUS", 0}}, false, false, false},
        {"G_KEY", 0x8, 0x62, 0, {{"ORDER_ID", 0}}, false, false, false},
        {"H_COMMITTED_UNIQUE", 0x800, 0, 0, {{"ORDER_ID", 0}, {"STATUS", 1}}, false, true, true},
        {"I_COMMITTED", 0x800, 0, 1, {{"CUSTOMER_ID", 0}}, false, false, false},
        {"J_LOST_SEGMENT", 0x8, 0, 1, {{"ORDER_ID", 0}}, false, true, false},
    };
    long segment = 990100;
    long lost = 0;
    for (const Kind& kind : kinds) {
        ZEID_CvnIndex index;
        index.Lschema(m_rows.schema);
        index.Database(m_rows.database);
        index.Name(ZEST_String(kind.name));
        index.Lschema_name(ZEST_String("OE"));
        index.Table_lschema_name(ZEST_String("OE"));
        index.Table_name(ZEST_String("ORDERS"));
        index.Original_name(ZEST_String(kind.flags & ZEID_K_RENAME ? "E_ORIGINAL" : kind.name));
        index.Flags(kind.flags);
        index.Duplicates(kind.duplicates);
        if (kind.cluster) {
            index.Index_type(ZEID_ON_CLUSTER);
            index.Cluster_lschema_name(ZEST_String("OE"));
            index.Cluster_name(ZEST_String("ORDER_CLUSTER"));
        }
        if (kind.storage) {
            index.Tablespace_name(ZEST_String("USERS"));
            index.Pctfree(10);
            index.Initrans(2);
            index.Maxtrans(255);
            index.Nosort(1);
        }
        for (const auto& [name, descending] : kind.keys) {
            auto* column = new ZEID_Index_column;
            column->Column_name(ZEST_String(name));
            column->Descending(descending);
            index.Columns().Append(column, ZELI_REFERENCE);
        }
        index.Insert();
        Sql("UPDATE ZE_OBJECT SET ZE_STATUS = " + std::to_string(kind.status) +
            " WHERE ZE_ID = " + std::to_string(index.Index()));
        if (kind.storage) {
            ++segment;
            if (kind.segment)
                Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME, ZE_NUM_ATTR_05, ZE_NUM_ATTR_06, "
                    "ZE_NUM_ATTR_07) VALUES (" +
                    std::to_string(segment) + ", " + std::to_string(m_rows.database) + ", 501, '" + kind.name +
                    "', 1, " + std::to_string(segment - 990000) + ", 8192)");
            else
                lost = index.Index();
            Sql("UPDATE ZE_INDEX SET ZE_NUM_06 = " + std::to_string(segment) +
                " WHERE ZE_INDEX = " + std::to_string(index.Index()));
        }
    }
    // A second batch of reads whose first indexes follow those above in
    // their batch positions.
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        for (int i = 0; i < 250; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "K%03d", i);
            ZEID_CvnIndex index;
            index.Lschema(m_rows.schema);
            index.Database(m_rows.database);
            index.Name(ZEST_String(name));
            index.Lschema_name(ZEST_String("OE"));
            index.Table_lschema_name(ZEST_String("OE"));
            index.Table_name(ZEST_String("ORDERS"));
            index.Original_name(ZEST_String(name));
            index.Duplicates(1);
            index.Status(0x8);
            auto* column = new ZEID_Index_column;
            column->Column_name(ZEST_String("ORDER_ID"));
            index.Columns().Append(column, ZELI_REFERENCE);
            index.Insert();
        }
        txn.Commit();
    }

    const auto exported = [&](ZEID_CvnIndex& cursor, long definition, unsigned long mod) {
        const std::string path = m_dir + "/kinds.sql";
        {
            ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 80, 0, 0);
            writer.Open();
            cursor.Lschema(m_rows.schema);
            cursor.Mod(mod);
            cursor.ExportRepositoryIndexes(writer, definition);
            writer.Close();
        }
        return ReadFile(path);
    };
    const struct {
        long definition;
        unsigned long mod;
        std::vector<const char*> written;
    } runs[] = {
        {0,
         ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_ADDED,
         {"CREATE UNIQUE INDEX OE.A_UNIQUE_COMPOSITE", "(ORDER_ID,\n         ORDER_DATE DESC,\n         STATUS)",
          "(ORDER_DATE DESC)", "DROP INDEX OE.C_CLUSTER;", "ON CLUSTER OE.ORDER_CLUSTER", "DROP INDEX OE.D_CHANGED;",
          "CREATE UNIQUE INDEX OE.D_CHANGED", "INITIAL 101", "INITIAL 102", "INITIAL 103", "TABLESPACE USERS",
          "PCTFREE 10", "NOSORT", "INITRANS 2", "MAXTRANS 255", "DROP INDEX OE.F_DROPPED;",
          "CREATE INDEX OE.J_LOST_SEGMENT", "CREATE INDEX OE.K249\n     ON OE.ORDERS\n        (ORDER_ID);\n"}},
        {1,
         ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_ADDED | 0x40000,
         {"CREATE UNIQUE INDEX OE.H_COMMITTED_UNIQUE", "(ORDER_ID,\n         STATUS DESC)", "INITIAL 104",
          "CREATE INDEX OE.I_COMMITTED"}},
    };
    for (const auto& run : runs) {
        ZEID_CvnIndex narrow;
        WholeReadIndex whole;
        const std::string text = exported(narrow, run.definition, run.mod);
        EXPECT_EQ(text, exported(whole, run.definition, run.mod)) << run.definition;
        for (const char* piece : run.written)
            EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
        for (const char* absent : {"G_KEY", "E_RENAMED", "INITIAL 105"})
            EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
        // Exactly as many storage clauses as indexes with a segment row.
        std::size_t clauses = 0;
        for (auto at = text.find("STORAGE ("); at != std::string::npos; at = text.find("STORAGE (", at + 1))
            ++clauses;
        EXPECT_EQ(clauses, run.definition != 0 ? 1U : 3U) << text;
    }

    // Without Mod 0x40 a lost segment fails the export as the index's own
    // select fails.
    ZEID_CvnIndex narrow;
    EXPECT_THROW(exported(narrow, 0, ZEOB_K_MOD_DEPENDENTS), ZEEX_Warning);
    EXPECT_EQ(narrow.Id(), lost);
    ZEMM_Message::Purge();
    WholeReadIndex whole;
    EXPECT_THROW(exported(whole, 0, ZEOB_K_MOD_DEPENDENTS), ZEEX_Warning);
    ZEMM_Message::Purge();
}
