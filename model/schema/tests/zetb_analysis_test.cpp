// The analysis set-up of a table through the package schema of zeglue, as
// a rule runs it: the indexes' key columns bound to the table's columns with
// their sizes summed, an index naming a column the table lacks marked (7073)
// while the others go on, a key without an index given its implicit one, a
// clustered table's cluster and lookup statement; an imported script cannot
// load the package.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "zecl_cluster.h"
#include "zecn_column.h"
#include "zect_constraint.h"
#include "zeid_index.h"
#include "zekb_engine.h"
#include "zemm_message.h"
#include "zesc_test_env.h"
#include "zetb_table.h"
#include "zeur_user_rule.h"

class TableAnalysisTest : public SchemaTest {
protected:
    static std::string Id(long id) { return std::to_string(id); }

    static long Run(const std::string& statements)
    {
        const std::string script =
            "add_package ('schema', 'zeglue');\nenable_package ('*');\nschema::init();\n" + statements;
        ClearMessages();
        try {
            ZEKB_Engine::Execute_buffer(ZEST_String(script.c_str()));
        } catch (const ZEEX_Exception& e) {
            return e.Status() != 0 ? e.Status() : -1;
        }
        return 0;
    }

    // OE.ITEMS (A size 10, B size 22, C size 7) with a primary key on A;
    // in a cluster, its key is (B, A): not the table's order.
    long Table(const char* cluster = nullptr)
    {
        ZETB_CvnTable table;
        table.Name(ZEST_String("ITEMS"));
        table.Lschema(m_rows.schema);
        table.Database(m_rows.database);
        table.Lschema_name(ZEST_String("OE"));
        long position = 0;
        for (const auto& [name, size] : {std::pair{"A", 10L}, {"B", 22L}, {"C", 7L}}) {
            auto* column = new ZECN_CvnColumn;
            column->Name(ZEST_String(name));
            column->Size(size);
            if (cluster != nullptr && position < 2)
                column->Cluster_position(2 - position++);
            table.Columns().Append(column, ZELI_REFERENCE);
        }
        if (cluster != nullptr) {
            table.Cluster_name(ZEST_String(cluster));
            table.Cluster_schema_name(ZEST_String("OE"));
            table.Cluster_column_count(2);
        }
        table.Insert();
        return table.Table();
    }

    long Index(const char* name, std::initializer_list<const char*> keys)
    {
        ZEID_CvnIndex index;
        index.Name(ZEST_String(name));
        index.Lschema(m_rows.schema);
        index.Database(m_rows.database);
        index.Lschema_name(ZEST_String("OE"));
        index.Table_lschema_name(ZEST_String("OE"));
        index.Table_name(ZEST_String("ITEMS"));
        for (const char* key : keys) {
            auto* column = new ZEID_Index_column;
            column->Column_name(ZEST_String(key));
            index.Columns().Append(column, ZELI_REFERENCE);
        }
        index.Insert();
        return index.Index();
    }
};

TEST_F(TableAnalysisTest, ARuleSetsUpATablesIndexesAndKeys)
{
    const long table = Table();
    const long good = Index("ITEMS_BA_IX", {"B", "A"});
    const long bad = Index("ITEMS_Z_IX", {"Z"});
    // A key on A with no index of its own yet.
    ZECT_CvnConstraint key;
    key.Name(ZEST_String("ITEMS_PK"));
    key.Table(table);
    key.Lschema(m_rows.schema);
    key.Database(m_rows.database);
    key.Lschema_name(ZEST_String("OE"));
    key.Table_name(ZEST_String("ITEMS"));
    key.Constraint_type(ZECT_PRIMARY);
    auto* keyColumn = new ZECT_Constraint_column;
    keyColumn->Column_name(ZEST_String("A"));
    key.Columns().Append(keyColumn, ZELI_REFERENCE);
    key.Status(0x1);
    key.Insert();

    ASSERT_EQ(Run("schema::table_setup (" + Id(table) + ");\n"), 0) << (ZEMM_Message::Count() ? PendingText(0) : "");
    // The good index: key columns bound in key order, sizes summed.
    const long a = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND ZE_NAME = 'A'");
    const long b = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND ZE_NAME = 'B'");
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_POSITION || ':' || ZE_COLUMN || ':' || ZE_SIZE, ',') FROM (SELECT * FROM "
                   "ZE_INDEX_COLUMN WHERE ZE_INDEX = " +
                   Id(good) + " ORDER BY ZE_POSITION)"),
              "1:" + Id(b) + ":22,2:" + Id(a) + ":10");
    EXPECT_EQ(Number("SELECT ZE_RECORD_SIZE FROM ZE_INDEX WHERE ZE_INDEX = " + Id(good)), 32);
    EXPECT_EQ(Number("SELECT ZE_TABLE FROM ZE_INDEX WHERE ZE_INDEX = " + Id(good)), table);
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_INDEX WHERE ZE_INDEX = " + Id(good)) & 0x1, 0);
    // The index naming a column the table lacks is marked, the rest went on.
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_INDEX WHERE ZE_INDEX = " + Id(bad)) & 0x1, 0x1);
    EXPECT_EQ(Number("SELECT ZE_RECORD_SIZE FROM ZE_INDEX WHERE ZE_INDEX = " + Id(bad)), 0);
    // The key got its implicit index on A.
    ZECT_CvnConstraint stored;
    stored.Id(key.Id());
    stored.Select();
    const long keyIndex = stored.Index_id();
    ASSERT_GT(keyIndex, 0);
    EXPECT_EQ(Text("SELECT ZE_COLUMN_NAME FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = " + Id(keyIndex)), "A");
}

TEST_F(TableAnalysisTest, AClusteredTableFindsItsClusterOrIsMarked)
{
    const long table = Table("ITEMS_CLU");
    // No cluster in the repository yet: marked, the set-up ends normally.
    ASSERT_EQ(Run("schema::table_setup (" + Id(table) + ");\n"), 0) << (ZEMM_Message::Count() ? PendingText(0) : "");
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_TABLE WHERE ZE_TABLE = " + Id(table)) & 0x1, 0x1);

    ZECL_CvnCluster cluster;
    cluster.Name(ZEST_String("ITEMS_CLU"));
    cluster.Lschema(m_rows.schema);
    cluster.Database(m_rows.database);
    cluster.Lschema_name(ZEST_String("OE"));
    auto* key = new ZECL_CvnCluster_column;
    key->Column_name(ZEST_String("K"));
    cluster.Columns().Append(key, ZELI_REFERENCE);
    cluster.Insert();
    Sql("UPDATE ZE_TABLE SET ZE_ANALYSIS_STATUS = 0 WHERE ZE_TABLE = " + Id(table));
    ASSERT_EQ(Run("schema::table_setup (" + Id(table) + ");\n"), 0) << (ZEMM_Message::Count() ? PendingText(0) : "");
    EXPECT_EQ(Number("SELECT ZE_NUM_05 FROM ZE_TABLE WHERE ZE_TABLE = " + Id(table)), cluster.Cluster());
    const long sql = Number("SELECT ZE_NUM_07 FROM ZE_TABLE WHERE ZE_TABLE = " + Id(table));
    EXPECT_EQ(Text("SELECT ZE_STATEMENT FROM ZE_SQL WHERE ZE_SQL_ID = " + Id(sql)),
              "SELECT ROWID FROM OE.ITEMS WHERE B = :1 AND A = :2");
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_TABLE WHERE ZE_TABLE = " + Id(table)) & 0x1, 0);
}

TEST_F(TableAnalysisTest, AnImportedScriptCannotLoadThePackage)
{
    const long table = Table();
    const long index = Index("ITEMS_B_IX", {"B"});
    const std::string before =
        Text("SELECT GROUP_CONCAT(ZE_INDEX || ZE_ANALYSIS_STATUS || ZE_RECORD_SIZE) FROM ZE_INDEX");
    const std::string file = m_dir + "/hostile.kr";
    std::ofstream(file) << "add_package ('schema', 'zeglue');\nenable_package ('*');\nschema::index_setup (" << index
                        << ");\nschema::table_setup (" << table << ");\n";
    ClearMessages();
    long status = 0;
    try {
        ZEUR_User_rule rule;
        rule.Owner_id(m_rows.session);
        rule.Import(ZEST_String(file.c_str()));
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    EXPECT_EQ(status, 8122);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_INDEX || ZE_ANALYSIS_STATUS || ZE_RECORD_SIZE) FROM ZE_INDEX"), before);
    EXPECT_EQ(ZEKB_Engine::Restricted(), 0);
}
