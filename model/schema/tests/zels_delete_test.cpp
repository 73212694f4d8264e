// Deleting a schema collected from the demo instance (clusters with their
// indexes, tables and views, keys with their indexes and lookup statements,
// indexes, segments, sequences), beside another session's schema of the same
// name and another schema of the same database, with user rules, journal
// entries and statement uses on the objects: the deletion removes exactly
// the rows the objects' own cascade removes, leaves every other row alone,
// and a deletion that fails half-way leaves the repository as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "zecl_cluster.h"
#include "zeco_collect.h"
#include "zeco_services.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zefn_function.h"
#include "zeid_index.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zesc_test_env.h"
#include "zesq_sequence.h"
#include "zesy_synonym.h"
#include "zetb_table.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"

class SchemaDeleteTest : public SchemaTargetTest {
protected:
    void SetUp() override
    {
        SchemaTargetTest::SetUp();
        m_otherSession = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S2");
        m_otherDatabase = zeob_insert_row(m_otherSession, ZE_K_OBJ_DATABASE, "DB");
    }

    static long Count(const std::string& table, const std::string& where)
    {
        return Number("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    void CollectInto(long database, const char* owner)
    {
        ZECO_SchemaRequest request;
        request.Name = ZEST_String(owner);
        request.Database = database;
        request.Flags = ZELS_K_KINDS;
        request.Mod = ZEOB_K_MOD_ADDED;
        const Thrown t = Catch([&] { zeco_services().SchemaCollect(request); });
        ASSERT_EQ(t.status, 0) << PendingText(0);
    }

    long SchemaOf(long database, const char* owner)
    {
        return Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_PARENT = " + Id(database) +
                      " AND ZE_NAME = '" + owner + "'");
    }

    // OE and HR of the first database, OE of the other session, each with
    // a user rule on the schema, a table, a column, a key, an index, and on a
    // segment of the table and one of the index, a journal entry and a
    // statement use of the index;
    // HR gets an index on OE.ORDERS and OE one on HR.EMPLOYEES. Returns the
    // first database's OE.
    long Fixture()
    {
        CollectInto(m_rows.database, "OE");
        CollectInto(m_rows.database, "HR");
        CollectInto(m_otherDatabase, "OE");
        const long oe = SchemaOf(m_rows.database, "OE");
        const long hr = SchemaOf(m_rows.database, "HR");
        EXPECT_GT(Count("ZE_OBJECT", "ZE_TYPE = 413 AND ZE_PARENT = " + Id(oe)), 0);  // clusters
        EXPECT_GT(Count("ZE_OBJECT", "ZE_TYPE = 401 AND ZE_NUM_ATTR_01 = 2 AND ZE_PARENT = " + Id(oe)), 0);  // views
        EXPECT_GT(Count("ZE_OBJECT", "ZE_TYPE = 403 AND ZE_NUM_ATTR_02 = 4 AND ZE_NUM_ATTR_04 > 0"), 0);  // lookups
        ExtraIndex(900001, hr, "HR", "OE", "ORDERS", m_rows.database);
        ExtraIndex(900003, oe, "OE", "HR", "EMPLOYEES", m_rows.database);
        long rule = 1;
        for (long schema : {oe, hr, SchemaOf(m_otherDatabase, "OE")}) {
            const std::string s = Id(schema);
            const std::string table = "SELECT MIN(ZE_ID) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " + s;
            const std::string index = "SELECT MIN(ZE_ID) FROM ZE_OBJECT WHERE ZE_TYPE = 408 AND ZE_PARENT = " + s;
            // A segment for the table and one for the index (storage's
            // collection links them; here by hand).
            const long segment = 910000 + rule;
            for (long seg : {segment, segment + 1})
                Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (" + Id(seg) + ", " +
                    Id(m_rows.database) + ", " + Id(ZE_K_OBJ_SEGMENT) + ", 'SEG" + Id(seg) + "')");
            Sql("UPDATE ZE_TABLE SET ZE_NUM_08 = " + Id(segment) + " WHERE ZE_TABLE = (" + table + ")");
            Sql("UPDATE ZE_INDEX SET ZE_NUM_06 = " + Id(segment + 1) + " WHERE ZE_INDEX = (" + index + ")");
            const std::vector<long> owners = {
                schema,
                Number(table),
                Number(index),
                segment,
                segment + 1,
                Number("SELECT MIN(ZE_ID) FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND ZE_PARENT = (" + table + ")"),
                Number("SELECT MIN(ZE_ID) FROM ZE_OBJECT WHERE ZE_TYPE = 403 AND ZE_PARENT IN (SELECT ZE_ID FROM "
                       "ZE_OBJECT WHERE ZE_PARENT = " +
                       s + ")"),
            };
            for (long id : owners) {
                EXPECT_GT(id, 0);
                Sql("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_TYPE, ZE_RULE_NAME, ZE_INT, ZE_RULE_ID) VALUES (" +
                    Id(id) + ", 100, 'R" + Id(rule) + "', 1, " + Id(rule) + ")");
                ++rule;
            }
            Sql("INSERT INTO ZE_JOURNAL (ZE_JOURNAL, ZE_ID, ZE_REASON) VALUES (" + Id(rule++) + ", (" + index +
                "), 1)");
            Sql("INSERT INTO ZE_SQL_INDEX (ZE_INDEX, ZE_SQL_ID, ZE_IMP) VALUES ((" + index + "), 1, 5)");
        }
        return oe;
    }

    // An index object id of schema (owner) on table_owner.table, with a
    // segment object id + 1 under the database.
    void ExtraIndex(long id, long schema, const char* owner, const char* table_owner, const char* table, long database)
    {
        Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME, ZE_STR_ATTR_01, ZE_STR_ATTR_02) VALUES (" +
            Id(id) + ", " + Id(schema) + ", 408, 'X_" + table + "', '" + owner + "', '" + table + "')");
        Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (" + Id(id + 1) + ", " + Id(database) +
            ", " + Id(ZE_K_OBJ_SEGMENT) + ", 'X_" + table + "')");
        Sql("INSERT INTO ZE_INDEX (ZE_DATABASE, ZE_LSCHEMA, ZE_INDEX, ZE_TABLE_LSCHEMA_NAME, ZE_TABLE_NAME, ZE_NUM_06) "
            "VALUES (" +
            Id(database) + ", " + Id(schema) + ", " + Id(id) + ", '" + table_owner + "', '" + table + "', " +
            Id(id + 1) + ")");
        Sql("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_TYPE, ZE_RULE_NAME, ZE_INT, ZE_RULE_ID) VALUES (" +
            Id(id + 1) + ", 100, 'SEG', 1, 99)");
    }

    // Every row of every repository table as the repository's connection
    // sees it (its own uncommitted changes too), sorted per table; dates and
    // the new-object flag left out (marking rewrites them).
    static std::vector<std::string> Dump()
    {
        ZEDB_ReadOnlyRepositoryTxn txn;
        std::vector<std::string> tables;
        {
            ZEST_String name;
            ZEDB_Values results{&name};
            txn.OpenStream(ZEST_String("SELECT TABLE_NAME FROM USER_TABLES WHERE TABLE_NAME LIKE 'ZE%' ORDER BY 1"),
                           nullptr, results);
            while (txn.Select() == ZEDB_K_ROW)
                tables.emplace_back(name.View());
            txn.CloseStream();
        }
        std::vector<std::string> rows;
        for (const std::string& table : tables) {
            std::vector<std::string> columns;
            {
                ZEST_String key(table.c_str()), column;
                ZEDB_Values binds{&key};
                ZEDB_Values results{&column};
                txn.OpenStream(ZEST_String("SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = :1 AND "
                                           "DATA_TYPE <> 'DATE' AND COLUMN_NAME <> 'ZE_NEW_OBJECT' ORDER BY COLUMN_ID"),
                               binds, results);
                while (txn.Select() == ZEDB_K_ROW)
                    columns.emplace_back(column.View());
                txn.CloseStream();
            }
            std::string sql = "SELECT ";
            for (std::size_t i = 0; i < columns.size(); ++i)
                sql += (i == 0 ? "" : ", ") + columns[i];
            sql += " FROM " + table;
            std::vector<ZEST_String> values(columns.size());
            ZEDB_Values results{};
            for (ZEST_String& v : values)
                results.Add(&v);
            std::vector<std::string> own;
            txn.OpenStream(ZEST_String(sql.c_str()), nullptr, results);
            while (txn.Select() == ZEDB_K_ROW) {
                std::string row = table + ":";
                for (const ZEST_String& v : values)
                    row += std::string(v.View()) + "|";
                own.push_back(row);
            }
            txn.CloseStream();
            std::sort(own.begin(), own.end());
            rows.insert(rows.end(), own.begin(), own.end());
        }
        txn.Commit();
        return rows;
    }

    // The rows of a that b lacks.
    static std::vector<std::string> Minus(const std::vector<std::string>& a, const std::vector<std::string>& b)
    {
        std::vector<std::string> out;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
        return out;
    }

    static std::string Lines(const std::vector<std::string>& rows)
    {
        std::string s;
        for (std::size_t i = 0; i < rows.size() && i < 20; ++i)
            s += rows[i] + "\n";
        return s;
    }

    // The objects' own cascade, kind by kind as the schema's deletion went
    // before it was done set-wise, then the schema's row.
    static void Cascade(long schema)
    {
        ZECL_CvnCluster clusters;
        ZETB_CvnTable tables;
        ZEID_CvnIndex indexes;
        ZESY_CvnSynonym synonyms;
        ZESQ_CvnSequence sequences;
        ZEFN_CvnFunction functions;
        for (ZEOB_Base* kind :
             std::initializer_list<ZEOB_Base*>{&clusters, &tables, &indexes, &synonyms, &sequences, &functions}) {
            kind->Parent(schema);
            kind->DeleteByParent(0);
        }
        ZEOB_Base row;
        row.Id(schema);
        row.ZEOB_Base::Delete(1);
    }

    void DeleteSchema(long schema, long verbose = 0)
    {
        ZELS_Lschema doomed;
        doomed.Id(schema);
        doomed.Delete(verbose);
    }

    long m_otherSession = 0, m_otherDatabase = 0;
};

namespace {

std::string g_cancelAtLine;

void CancelAt(const ZEST_String& text)
{
    if (text.View() == g_cancelAtLine)
        zeut_set_ctrl_c();
}

}  // namespace

TEST_F(SchemaDeleteTest, TakesExactlyTheRowsTheObjectsCascadeTakesAndNothingOfAnotherSchemaOrSession)
{
    const long oe = Fixture();
    const long hr = SchemaOf(m_rows.database, "HR");
    const long otherOe = SchemaOf(m_otherDatabase, "OE");
    const std::vector<std::string> before = Dump();
    std::vector<std::string> cascaded;
    {
        ZEOB_CommitHold hold;
        ZEDB_ReadWriteRepositoryTxn txn;
        Cascade(oe);
        cascaded = Dump();
        txn.Rollback();
    }
    ASSERT_EQ(Dump(), before);
    const std::vector<std::string> gone = Minus(before, cascaded);
    ZEUR_User_rule::Load_cache();
    ZEMM_Message::Purge();
    ASSERT_GT(ZEUR_User_rule::Cache_count(), 0);

    DeleteSchema(oe, 1);
    const std::vector<std::string> after = Dump();
    EXPECT_EQ(Lines(Minus(after, cascaded)), "");
    EXPECT_EQ(Lines(Minus(cascaded, after)), "");
    EXPECT_EQ(after.size(), cascaded.size());
    // The rules of the objects that went are no longer cached.
    EXPECT_EQ(ZEUR_User_rule::Cache_loaded(), 0);

    // What went: every kind under OE with its own rows, the index HR has on
    // OE.ORDERS and OE's index on HR.EMPLOYEES with their segments, the user
    // rules, journal entries and statement uses of them.
    auto went = [&](const std::string& prefix) {
        return std::count_if(gone.begin(), gone.end(), [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
    };
    for (const char* table :
         {"ZE_TABLE:", "ZE_COLUMN:", "ZE_CONSTRAINT:", "ZE_CONSTRAINT_COLUMN:", "ZE_INDEX:", "ZE_INDEX_COLUMN:",
          "ZE_CLUSTER:", "ZE_CLUSTER_COLUMN:", "ZE_USER_RULE:", "ZE_JOURNAL:", "ZE_SQL_INDEX:", "ZE_SQL:"})
        EXPECT_GT(went(table), 0) << table;
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID BETWEEN 900001 AND 900004"), 0);
    EXPECT_EQ(Count("ZE_INDEX", "ZE_INDEX IN (900001, 900003)"), 0);
    // The other schemas keep everything.
    for (long schema : {hr, otherOe}) {
        EXPECT_GT(Count("ZE_OBJECT", "ZE_TYPE = 401 AND ZE_PARENT = " + Id(schema)), 0);
        EXPECT_EQ(Count("ZE_USER_RULE", "ZE_OWNER_ID = " + Id(schema)), 1);
    }
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_PARENT = " + Id(oe) + " OR ZE_ID = " + Id(oe)), 0);
    EXPECT_EQ(Count("ZE_TABLE", "ZE_LSCHEMA = " + Id(otherOe)),
              Count("ZE_OBJECT", "ZE_TYPE = 401 AND ZE_PARENT = " + Id(otherOe)));
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(m_rows.session)) & 0x100, 0);
}

// A deletion that fails half-way (a table it deletes from gone, or a cancel
// at a table's progress line) is rolled back whole: every row as before, no
// incomplete mark on the schema or the session.
TEST_F(SchemaDeleteTest, ADeletionFailingHalfWayLeavesTheRepositoryAsItWas)
{
    const long oe = Fixture();
    struct Case {
        const char* drop;
        const char* cancelAt;
    } cases[] = {
        {nullptr, "Deleting table OE.ORDERS ..."},
        {"ZE_SQL_INDEX", nullptr},
        {"ZE_JOURNAL", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop != nullptr ? c.drop : c.cancelAt);
        if (c.drop != nullptr)
            Sql(std::string("DROP TABLE ") + c.drop);
        g_cancelAtLine = c.cancelAt != nullptr ? c.cancelAt : "";
        zeut_set_wip(CancelAt);
        const std::vector<std::string> before = Dump();
        const Thrown t = Catch([&] { DeleteSchema(oe, 1); });
        zeut_set_wip(nullptr);
        zeut_clear_ctrl_c();
        ZEMM_Message::Purge();
        EXPECT_NE(t.status, 0);
        EXPECT_EQ(Lines(Minus(before, Dump())), "");
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(oe)) & 0x100, 0);
        EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(m_rows.session)) & 0x100, 0);
    }
    // With the tables back the deletion goes through.
    Sql("CREATE TABLE ZE_SQL_INDEX (ZE_INDEX NUMBER(10) NOT NULL, ZE_SQL_ID NUMBER(10), ZE_EXPRESSION NUMBER, "
        "ZE_CONTEXT NUMBER, ZE_IMP NUMBER)");
    Sql("CREATE TABLE ZE_JOURNAL (ZE_JOURNAL NUMBER(10) NOT NULL, ZE_ID NUMBER(10), ZE_REASON NUMBER, ZE_SEGMENTS "
        "NUMBER, ZE_SEGMENT_NUM NUMBER, ZE_DATA VARCHAR2(1024), ZE_ENTRY_TIME DATE, ZE_TUNE NUMBER(10))");
    const Thrown t = Catch([&] { DeleteSchema(oe); });
    EXPECT_EQ(t.status, 0) << PendingText(0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_PARENT = " + Id(oe) + " OR ZE_ID = " + Id(oe)), 0);
}
