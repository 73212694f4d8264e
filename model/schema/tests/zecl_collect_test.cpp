// Cluster collection from the demo instance: every cluster of an owner, an
// index cluster and one of each hash kind, with definition, segment figures,
// key columns and hash expression, directly and through the link; a stored
// cluster rewritten without dictionary reads; flag 0x40 stores nothing; the
// older dictionary without the free-list columns; a clustered table's
// columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zecl_cluster.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zesc_test_env.h"

namespace {

// Clusters made by DDL on the test's copy, one of each hash kind (the
// instance has its own too): their key columns show where the dictionary
// lists a cluster's columns. HASHKEYS is set to the figures the expectations
// name (DDL rounds it up to a prime); DEFAULT2 is no DDL's.
const char* const kHashClusters[] = {
    "CREATE CLUSTER OE.HC_COLUMN (ORDER_ID NUMBER(12), LINE_NO NUMBER(3)) SIZE 512 HASHKEYS 1000 HASH IS ORDER_ID "
    "TABLESPACE USERS INITRANS 2 STORAGE (INITIAL 100K NEXT 100K PCTINCREASE 0)",
    "CREATE CLUSTER OE.HC_DEFAULT (CUSTOMER_ID NUMBER(6)) SIZE 512 HASHKEYS 300 TABLESPACE USERS INITRANS 2 "
    "STORAGE (INITIAL 100K NEXT 100K PCTINCREASE 0)",
    "CREATE CLUSTER OE.HC_DEFAULT2 (CUSTOMER_ID NUMBER(6)) SIZE 512 HASHKEYS 300 TABLESPACE USERS INITRANS 2 "
    "STORAGE (INITIAL 100K NEXT 100K PCTINCREASE 0)",
    "CREATE CLUSTER OE.HC_EXPR (WAREHOUSE_ID NUMBER(3), PRODUCT_ID NUMBER(6)) SIZE 512 HASHKEYS 101 "
    "HASH IS MOD(WAREHOUSE_ID * 7, 'x;y') TABLESPACE USERS INITRANS 2 STORAGE (INITIAL 100K NEXT 100K PCTINCREASE 0)",
    "UPDATE CVN_CLUSTER SET FUNCTION = 'DEFAULT2' WHERE OWNER = 'OE' AND NAME = 'HC_DEFAULT2'",
    "UPDATE CVN_CLUSTER SET HASHKEYS = 1000 WHERE OWNER = 'OE' AND NAME = 'HC_COLUMN'",
    "UPDATE CVN_CLUSTER SET HASHKEYS = 300 WHERE OWNER = 'OE' AND NAME IN ('HC_DEFAULT', 'HC_DEFAULT2')",
};
}  // namespace

class ClusterCollectTest : public SchemaDemoTest {
protected:
    void SetUp() override
    {
        SchemaDemoTest::SetUp();
        for (const char* service : {"demo", "demo_older"}) {
            ZECO_TargetSession target;
            target.Open(ZEST_String(DemoConnect(service).c_str()));
            ZEDB_ReadWriteTargetTxn txn;
            for (const char* sql : kHashClusters)
                txn.ExecuteSql(ZEST_String(sql), nullptr);
            txn.Commit();
        }
    }

    ZECL_CvnCluster Template()
    {
        ZECL_CvnCluster t;
        t.Lschema(m_rows.schema);
        t.Database(m_rows.database);
        t.Lschema_name(ZEST_String("OE"));
        t.Default_lschema_name(ZEST_String("OE"));
        t.Status(0x801);
        return t;
    }

    // name: type, hash type, expression, keys, size, free lists, columns.
    std::vector<std::string> Stored()
    {
        ZECL_CvnCluster probe;
        probe.Lschema(m_rows.schema);
        probe.Mod(ZEOB_K_MOD_DEPENDENTS);
        ZELI_List list;
        probe.LoadRepositoryClusters(list, 0);
        std::vector<std::string> rows;
        for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
            auto* c = static_cast<ZECL_CvnCluster*>(e->Element());
            std::string row = std::string(c->Name().View()) + ": " + std::to_string(c->Cluster_type()) + " " +
                std::to_string(c->Hash_type()) + " [" + std::string(c->Hash_expression().View()) + "] " +
                std::to_string(c->Hash_keys()) + " size=" + std::to_string(c->Size()) +
                " pctused=" + std::to_string(c->Pctused()) + " status=" + std::to_string(c->Status()) + " (";
            for (const ZELI_ListEntry* k = c->Columns().Head(); k != nullptr; k = k->Next()) {
                auto* column = static_cast<ZECL_CvnCluster_column*>(k->Element());
                row += " " + std::to_string(column->Position()) + std::string(column->Column_name().View()) + "/" +
                    std::to_string(column->Datatype()) + "/" + std::to_string(column->Precision());
            }
            rows.push_back(row + " )");
        }
        ZECL_CvnCluster::Purge_list(list);
        return rows;
    }
};

TEST_F(ClusterCollectTest, EveryClusterOfTheOwnerDirectAndThroughTheLink)
{
    std::vector<std::string> direct, linked;
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        ZECL_CvnCluster t = Template();
        t.CollectTargetClusters();
        direct = Stored();
    }
    // New clusters are collected with their definition, which takes the
    // index clusters' own indexes (PRODUCT_CLUSTER_IX, STOCK_CLUSTER_IX).
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX"), 2);
    EXPECT_EQ(Number("SELECT ZE_POSITION FROM ZE_OBJECT WHERE ZE_NAME = 'HC_EXPR'"), 4);
    for (const char* table : {"ZE_INDEX_COLUMN", "ZE_INDEX", "ZE_CLUSTER_COLUMN", "ZE_CLUSTER", "ZE_SQL"})
        Sql(std::string("DELETE FROM ") + table);
    Sql("DELETE FROM ZE_OBJECT WHERE ZE_TYPE IN (408, 413)");
    {
        ZECO_TargetSession target;
        target.OpenLink(ZEST_String("DEMOLINK"));
        ZECL_CvnCluster t = Template();
        t.CollectTargetClusters();
        linked = Stored();
    }
    const std::vector<std::string> expected = {
        "CUSTOMER_HASH: 2 1 [] 503 size=256 pctused=40 status=2048 ( 1CUSTOMER_ID/3/6 )",
        "HC_COLUMN: 2 0 [ORDER_ID] 1000 size=512 pctused=40 status=2048 ( 1ORDER_ID/3/12 2LINE_NO/3/3 )",
        "HC_DEFAULT: 2 1 [] 300 size=512 pctused=40 status=2048 ( 1CUSTOMER_ID/3/6 )",
        "HC_DEFAULT2: 2 3 [] 300 size=512 pctused=40 status=2048 ( 1CUSTOMER_ID/3/6 )",
        "HC_EXPR: 2 2 [MOD(WAREHOUSE_ID * 7, 'x;y')] 101 size=512 pctused=40 status=2048 ( 1WAREHOUSE_ID/3/3 "
        "2PRODUCT_ID/3/6 )",
        "ITEM_HASH: 2 2 [MOD(ORDER_ID * 1000 + LINE_ITEM_ID, 2003)] 2003 size=128 pctused=40 status=2048 "
        "( 1ORDER_ID/3/12 2LINE_ITEM_ID/3/3 )",
        "ORDER_HASH: 2 0 [ORDER_ID] 1009 size=512 pctused=40 status=2048 ( 1ORDER_ID/3/12 )",
        "PRODUCT_CLUSTER: 1 -1 [] 0 size=2048 pctused=40 status=2048 ( 1CATEGORY_ID/3/4 )",
        "STOCK_CLUSTER: 1 -1 [] 0 size=1024 pctused=40 status=2048 ( 1PRODUCT_ID/3/6 2WAREHOUSE_ID/3/3 )"};
    EXPECT_EQ(direct, expected);
    EXPECT_EQ(linked, expected);
}

TEST_F(ClusterCollectTest, OneClusterNewStoredDryAndOnTheOlderDictionary)
{
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        ZECL_CvnCluster cluster = Template();
        cluster.Name(ZEST_String("PRODUCT_CLUSTER"));
        cluster.Collect();
        ASSERT_GT(cluster.Cluster(), 0);
        EXPECT_EQ(cluster.Segment().Segment_type(), ZESG_CLUSTER);
        EXPECT_GT(cluster.Segment().Size(), 0);
        EXPECT_EQ(cluster.Segment().Storage_freelists(), 1);
        EXPECT_EQ(cluster.Segment().Storage_initial(), 102400);
        EXPECT_EQ(cluster.Tablespace_name().View(), "USERS");
        EXPECT_EQ(cluster.Maxtrans(), 255);

        // Stored: collected again without the definition flag, the stored
        // values are kept (no dictionary read).
        Sql("UPDATE ZE_CLUSTER SET ZE_NUM_01 = 9");
        ZECL_CvnCluster again = Template();
        again.Name(ZEST_String("PRODUCT_CLUSTER"));
        again.Collect();
        EXPECT_EQ(again.Cluster(), cluster.Cluster());
        EXPECT_EQ(again.Initrans(), 9);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_CLUSTER_COLUMN"), 1);

        // 0x40: read into memory, nothing stored.
        ZECL_CvnCluster dry = Template();
        dry.Name(ZEST_String("HC_EXPR"));
        dry.Flags(ZELS_W_CLUSTER_NO_STORE);
        dry.Collect();
        EXPECT_EQ(dry.Hash_expression_length(), 28);
        EXPECT_EQ(dry.Column_count(), 2);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 413"), 1);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL"), 0);

        // A clustered table's columns that map to the key.
        ZECL_CvnCluster_column probe;
        probe.Lschema_name(ZEST_String("OE"));
        probe.Cluster_name(ZEST_String("PRODUCT_CLUSTER"));
        probe.Table_name(ZEST_String("PRODUCTS"));
        ZELI_List columns;
        probe.CollectTargetTableColumns(columns);
        ASSERT_EQ(columns.Count(), 1);
        EXPECT_EQ(static_cast<ZECL_CvnCluster_column*>(columns.Head()->Element())->Column_name().View(), "CATEGORY_ID");
        ZECL_CvnCluster_column::Purge_list(columns);
    }
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect("demo_older").c_str()));
        ZECL_CvnCluster older = Template();
        older.Name(ZEST_String("HC_DEFAULT"));
        older.Collect();
        EXPECT_EQ(ZEMM_Message::Count(), 0);
        EXPECT_EQ(older.Segment().Storage_freelists(), -999);
        EXPECT_EQ(older.Segment().Storage_initial(), 102400);
        EXPECT_EQ(older.Hash_type(), 1);
    }
}
