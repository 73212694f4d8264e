// Clusters in the repository: defaults and copies, the rows with key columns
// numbered on insert, the hash expression stored as a statement and read
// back, a missing statement or segment tolerated on request, replace on a
// duplicate, the delete with the cluster's own index and segment (and
// without its ZE_CLUSTER row), the segment's unlink, validation, the
// schema's loader and an unsafe hash expression refused with nothing
// stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "zecl_cluster.h"
#include "zedb_txn.h"
#include "zeid_index.h"
#include "zesc_test_env.h"
#include "zesg_segment.h"

// Fixture for clusters stored under the schema and database rows in m_rows. The tests write
// through the cluster methods and then check with plain SQL, so a fault in Select cannot hide one
// in Insert.
class ClusterTest : public SchemaTest {
protected:
    static std::string Id(long id) { return std::to_string(id); }

    // Builds a cluster of OE in memory; nothing is stored until the caller inserts it. A test that
    // needs a second cluster with the same key calls this again instead of copying the first,
    // because a copy comes out without key columns (DefaultsAndCopies).
    ZECL_CvnCluster Cluster(const char* name, std::initializer_list<const char*> columns)
    {
        ZECL_CvnCluster cluster;
        cluster.Name(ZEST_String(name));
        cluster.Lschema(m_rows.schema);
        cluster.Database(m_rows.database);
        cluster.Lschema_name(ZEST_String("OE"));
        cluster.Default_lschema_name(ZEST_String("OE"));
        // Three columns get 7, 8 and 9 here, while the stored rows are expected as 1, 2 and 3.
        // Starting at 1 would let the tests pass even if Insert kept the positions it was given.
        long position = 7;
        for (const char* c : columns) {
            auto* column = new ZECL_CvnCluster_column;
            column->Column_name(ZEST_String(c));
            column->Datatype(2);
            column->Size(22);
            column->Position(position++);  // insert numbers them again
            cluster.Columns().Append(column, ZELI_REFERENCE);
        }
        return cluster;
    }
};

// A number that was not set holds -999 rather than 0, so that 0 stays usable as a real value; the
// hash type has -1 for the same purpose.
TEST_F(ClusterTest, DefaultsAndCopies)
{
    ZECL_CvnCluster cluster;
    EXPECT_EQ(cluster.Type(), ZE_K_OBJ_CLUSTER);
    EXPECT_EQ(cluster.Cluster_type(), ZECL_INDEX_CLUSTER);
    EXPECT_EQ(cluster.Size(), -999);
    EXPECT_EQ(cluster.Hash_type(), -1);
    EXPECT_EQ(cluster.Flags(), ZELS_CollectWord());
    EXPECT_EQ(cluster.Segment_id(), 0);
    for (long v : {cluster.Pctfree(), cluster.Pctused(), cluster.Initrans(), cluster.Maxtrans()})
        EXPECT_EQ(v, -999);
    // A name may have 30 characters; the setter itself refuses the 31st, before there is anything
    // to store.
    EXPECT_THROW(cluster.Name(ZEST_String(std::string(31, 'C').c_str())), ZEEX_Exception);
    ClearMessages();

    ZECL_CvnCluster model = Cluster("C", {"A", "B"});
    model.Flags(ZELS_W_OWN_STATS | ZELS_W_COMPUTE | ZELS_W_CLUSTERS);
    model.Hash_type(2);
    model.Hash_expression(ZEST_String("MOD(A, 7)"));
    ZECL_CvnCluster copy(model);
    EXPECT_EQ(copy.Flags(), ZELS_W_OWN_STATS | ZELS_W_COMPUTE | ZELS_W_CLUSTERS);
    // The model has columns A and B, but its copy has none, while flags, name and hash expression
    // are carried over. Code that copies a cluster has to supply the key columns itself.
    EXPECT_EQ(copy.Column_count(), 0);
    // MOD(A, 7) is nine characters, the blank after the comma included.
    EXPECT_EQ(copy.Hash_expression_length(), 9);
    EXPECT_EQ(copy.Name().View(), "C");
}

TEST_F(ClusterTest, HashClustersStoreAndReadTheirExpression)
{
    // Not given status 0x1, so no tablespace row is set up for this cluster and no segment is
    // expected.
    ZECL_CvnCluster hashed = Cluster("ORDER_HASH", {"ORDER_ID", "LINE_NO", "REGION"});
    hashed.Cluster_type(ZECL_HASH_CLUSTER);
    hashed.Hash_type(ZECL_CvnCluster::HASH_EXPRESSION);
    hashed.Hash_expression(ZEST_String("MOD(ORDER_ID, 'a;b')"));  // a ";" inside quotes is harmless
    hashed.Hash_keys(101);
    hashed.Pctfree(10);
    hashed.Insert();
    ASSERT_GT(hashed.Cluster(), 0);
    ASSERT_GT(hashed.Hash_expression_id(), 0);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_POSITION || ZE_COLUMN_NAME, ',') FROM ZE_CLUSTER_COLUMN WHERE ZE_PARENT = " +
                   Id(hashed.Cluster())),
              "1ORDER_ID,2LINE_NO,3REGION");
    // The expression is kept as a row of ZE_SQL, and the cluster refers to it by
    // Hash_expression_id. The text must come back character for character, quotes and semicolon
    // included.
    EXPECT_EQ(Text("SELECT ZE_STATEMENT FROM ZE_SQL WHERE ZE_SQL_ID = " + Id(hashed.Hash_expression_id())),
              "MOD(ORDER_ID, 'a;b')");

    // A fresh object that knows only the id, so each value checked below must have come from the
    // repository.
    ZECL_CvnCluster read;
    read.Cluster(hashed.Cluster());
    read.Select();
    EXPECT_EQ(read.Column_count(), 0);  // without Mod 0x4000
    EXPECT_EQ(read.Hash_expression().View(), "MOD(ORDER_ID, 'a;b')");
    EXPECT_EQ(read.Hash_keys(), 101);
    EXPECT_EQ(read.Pctfree(), 10);
    // Pctused was not set before the insert; it has to return as -999 and not as 0, or the DDL
    // would later print a value nobody chose.
    EXPECT_EQ(read.Pctused(), -999);
    EXPECT_EQ(read.Database(), m_rows.database);

    // A column hash: the key columns are loaded all the same, the first is
    // the expression.
    ZECL_CvnCluster column = Cluster("ID_HASH", {"CUSTOMER_ID", "X"});
    column.Cluster_type(ZECL_HASH_CLUSTER);
    column.Hash_type(ZECL_CvnCluster::HASH_COLUMN);
    column.Insert();
    ZECL_CvnCluster readColumn;
    readColumn.Cluster(column.Cluster());
    readColumn.Select();
    EXPECT_EQ(readColumn.Column_count(), 2);
    // No hash expression was set on this cluster, so CUSTOMER_ID can only come from the key column
    // at position 1; X plays no part in it.
    EXPECT_EQ(readColumn.Hash_expression().View(), "CUSTOMER_ID");

    // The stored statement gone: tolerated only with Mod 0x40.
    Sql("DELETE FROM ZE_SQL");
    // The cluster row still carries the id of the deleted statement. By default Select treats that
    // dangling reference as an error.
    ZECL_CvnCluster strict;
    strict.Cluster(hashed.Cluster());
    EXPECT_THROW(strict.Select(), ZEEX_Exception);
    // The failed Select must not leave messages behind, since the count checked at the end of this
    // test is meant for the tolerant read alone.
    ClearMessages();
    ZECL_CvnCluster tolerant;
    tolerant.Cluster(hashed.Cluster());
    tolerant.Mod(ZEOB_K_MOD_ADDED);
    tolerant.Select();
    // With the statement missing, the hash type falls back to -1, the value of a new cluster, so
    // that type and empty expression agree. The tolerated case queues no message either.
    EXPECT_EQ(tolerant.Hash_type(), -1);
    EXPECT_TRUE(tolerant.Hash_expression().IsEmpty());
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

TEST_F(ClusterTest, AnUnsafeHashExpressionIsRefusedWithNothingStored)
{
    // One case for each rule: a semicolon outside quotes, a line break outside quotes, and a quote
    // that is not closed.
    const char* refused[] = {"MOD(A, 7); DROP TABLE OE.ORDERS", "MOD(A,\n7)", "MOD(A, 'open)"};
    for (const char* text : refused) {
        ZECL_CvnCluster hashed = Cluster("H", {"A"});
        hashed.Cluster_type(ZECL_HASH_CLUSTER);
        hashed.Hash_type(ZECL_CvnCluster::HASH_EXPRESSION);
        // The setter takes the text as it is; the check comes with Insert, which is why the setter
        // stands outside the try block.
        hashed.Hash_expression(ZEST_String(text));
        // Caught by hand instead of with EXPECT_THROW because the status matters: another error
        // would also throw, but not with 7805.
        try {
            hashed.Insert();
            ADD_FAILURE() << text;
        } catch (const ZEEX_Error& e) {
            EXPECT_EQ(e.Status(), 7805) << text;
        }
        ClearMessages();
    }
    // Object row, statement and cluster row are counted separately, since a refusal that came too
    // late could leave one of them without the others.
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 413"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_CLUSTER"), 0);
    // The characters refused above are accepted within quotes: the semicolon in a double-quoted
    // name and the line break in a string literal. 0 means accepted.
    EXPECT_EQ(ZECL_CvnCluster::Check_hash_expression(ZEST_String("\"a;b\" + 'c\nd'")), 0);
}

TEST_F(ClusterTest, ReplaceOnADuplicateAndUpdateByPosition)
{
    ZECL_CvnCluster first = Cluster("C", {"A"});
    first.Insert();
    ZECL_CvnCluster second = Cluster("C", {"B", "C"});
    // Same name in the same schema: without the replace flag the database refuses the second row,
    // and the first cluster stays.
    EXPECT_THROW(second.Insert(), ZEEX_DatabaseException);
    ClearMessages();
    ZECL_CvnCluster replacing = Cluster("C", {"B", "C"});
    replacing.Mod(ZEOB_K_MOD_REPLACE);
    replacing.Insert();
    // Replacing removes the old cluster and stores a new one under a new id, so an id kept from
    // before the replace no longer leads to a cluster. The old key columns go as well.
    EXPECT_NE(replacing.Cluster(), first.Cluster());
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 413"), 1);
    EXPECT_EQ(Count("ZE_CLUSTER_COLUMN", "ZE_PARENT = " + Id(first.Cluster())), 0);

    // Update rewrites by position; a column added in memory follows.
    ZECL_CvnCluster edited;
    edited.Cluster(replacing.Cluster());
    // Without this flag Select would leave the column list empty, and the update below would have
    // no stored columns to work on.
    edited.Mod(ZEOB_K_MOD_DEPENDENTS);
    edited.Select();
    ASSERT_EQ(edited.Column_count(), 2);
    // The list counts from 1: this is the first column, B, which becomes 1B2 in the result.
    static_cast<ZECL_CvnCluster_column*>(edited.Columns().Select(1))->Column_name(ZEST_String("B2"));
    // No position is set on the new column; Update numbers it from its place in the list, giving 3
    // after B2 and C.
    auto* added = new ZECL_CvnCluster_column;
    added->Column_name(ZEST_String("D"));
    edited.Columns().Append(added, ZELI_REFERENCE);
    edited.Initrans(4);
    edited.Update();
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_POSITION || ZE_COLUMN_NAME, ',') FROM ZE_CLUSTER_COLUMN WHERE ZE_PARENT = " +
                   Id(edited.Cluster())),
              "1B2,2C,3D");
    EXPECT_EQ(Number("SELECT ZE_NUM_01 FROM ZE_CLUSTER WHERE ZE_CLUSTER = " + Id(edited.Cluster())), 4);
}

TEST_F(ClusterTest, DeleteTakesItsOwnIndexAndSegmentEvenWithoutItsClusterRow)
{
    // The tablespace has to exist before the insert, because the cluster's segment row is created
    // beneath it.
    zeob_insert_row(m_rows.database, ZE_K_OBJ_TABLESPACE, "USERS");
    const long otherSchema = zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "HR");
    ZECL_CvnCluster cluster = Cluster("PC", {"CATEGORY_ID"});
    cluster.Tablespace_name(ZEST_String("USERS"));
    cluster.Cluster_type(ZECL_HASH_CLUSTER);
    cluster.Hash_type(2);
    cluster.Hash_expression(ZEST_String("CATEGORY_ID * 3"));
    // Status 0x1 asks for validation, and it is during validation that the segment is made and
    // linked to the cluster.
    cluster.Status(0x1);
    cluster.Insert();
    ASSERT_GT(cluster.Segment_id(), 0);
    // The segment's name is built from owner, cluster name and the suffix _CLU.
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = " + Id(cluster.Segment_id())), "OE.PC_CLU");
    // The cluster's index, and an index of the same name in another schema.
    for (long schema : {m_rows.schema, otherSchema}) {
        ZEID_CvnIndex index;
        index.Name(ZEST_String("PC_IX"));
        index.Lschema(schema);
        index.Index_type(ZEID_ON_CLUSTER);
        // With table id 0 the index is tied to its cluster by name alone. Both indexes carry the
        // same names, so the delete must also compare the schema, or it would take HR's index too.
        index.Table(0);
        index.Table_name(ZEST_String("PC"));
        index.Insert();
    }
    Sql("DELETE FROM ZE_CLUSTER");  // stored in part only
    // Delete gets nothing but the id. The link to the segment was in the ZE_CLUSTER row just
    // removed, so the segment, the index and the statement have to be found without it.
    ZECL_CvnCluster gone;
    gone.Cluster(cluster.Cluster());
    gone.Delete(1);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID IN (" + Id(cluster.Cluster()) + ", " + Id(cluster.Segment_id()) + ")"), 0);
    EXPECT_EQ(Count("ZE_CLUSTER_COLUMN", "1 = 1"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL"), 0);
    EXPECT_EQ(Count("ZE_INDEX", "ZE_LSCHEMA = " + Id(m_rows.schema)), 0);
    EXPECT_EQ(Count("ZE_INDEX", "ZE_LSCHEMA = " + Id(otherSchema)), 1);
}

TEST_F(ClusterTest, DeletingTheSegmentUnlinksItsCluster)
{
    zeob_insert_row(m_rows.database, ZE_K_OBJ_TABLESPACE, "USERS");
    ZECL_CvnCluster cluster = Cluster("PC", {"CATEGORY_ID"});
    cluster.Tablespace_name(ZEST_String("USERS"));
    cluster.Status(0x1);
    cluster.Insert();
    ASSERT_GT(cluster.Segment_id(), 0);
    ZESG_CvnSegment segment;
    segment.Id(cluster.Segment_id());
    segment.Delete(0);
    // ZE_NUM_05 holds the cluster's segment id. It must go back to 0, or the cluster would point
    // to a row that no longer exists.
    EXPECT_EQ(Number("SELECT ZE_NUM_05 FROM ZE_CLUSTER WHERE ZE_CLUSTER = " + Id(cluster.Cluster())), 0);
    // The cluster is marked for validation, the step that can give it a segment again.
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(cluster.Cluster())) & 0x1, 1);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 501"), 0);
}

TEST_F(ClusterTest, ValidationOwnerKeyAndSegment)
{
    // No owner: the schema's; the segment row is made under the tablespace.
    const long tablespace = zeob_insert_row(m_rows.database, ZE_K_OBJ_TABLESPACE, "USERS");
    ZECL_CvnCluster cluster = Cluster("PC", {"CATEGORY_ID"});
    cluster.Lschema_name(ZEST_String(""));
    cluster.Tablespace_name(ZEST_String("USERS"));
    cluster.Status(0x801);
    cluster.Validate();
    EXPECT_EQ(cluster.Lschema_name().View(), "OE");
    // Validation clears 0x1 when it succeeds and leaves the other bits alone: 0x801 becomes 0x800.
    EXPECT_EQ(cluster.Status(), 0x800);
    ASSERT_GT(cluster.Segment_id(), 0);
    EXPECT_EQ(Number("SELECT ZE_PARENT FROM ZE_OBJECT WHERE ZE_ID = " + Id(cluster.Segment_id())), tablespace);

    // Another owner: 7070 as a collection abort, even when failures are
    // only to be recorded; the cluster is left as found (still to be
    // validated) and its schema's row is not marked: the abort ends the
    // operation, and a mark written outside its transaction would stay.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 0 WHERE ZE_ID = " + Id(m_rows.schema));
    for (unsigned long mod : {0UL, ZEOB_K_MOD_ADDED}) {
        ZECL_CvnCluster foreign = Cluster("PC", {"CATEGORY_ID"});
        foreign.Lschema_name(ZEST_String("HR"));
        foreign.Status(0x1);
        foreign.Mod(mod);
        try {
            foreign.Validate();
            ADD_FAILURE() << mod;
        } catch (const ZEEX_CollectionAborted& e) {
            EXPECT_EQ(e.Status(), 7070);
        }
        EXPECT_EQ(foreign.Status() & 0x1, 1);
        EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(m_rows.schema)), 0);
        ClearMessages();
    }

    // No key: refused; with Mod 0x40 the message waits for the caller.
    ZECL_CvnCluster keyless = Cluster("K", {});
    // Insert validates a cluster with status 0x1 first, so the missing key stops it before an
    // object row for K exists.
    keyless.Status(0x1);
    EXPECT_THROW(keyless.Insert(), ZEEX_Error);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_NAME = 'K'"), 0);
    // Unlike the foreign owner above, a missing key does mark the schema for validation. The
    // schema's status was set to 0 earlier in this test, so the bit comes from this insert.
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(m_rows.schema)) & 0x1, 1);
    ClearMessages();
    ZECL_CvnCluster added = Cluster("K", {});
    added.Status(0x1);
    added.Mod(ZEOB_K_MOD_ADDED);
    added.Validate();
    EXPECT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7806);
    ClearMessages();
}

TEST_F(ClusterTest, TheSchemaLoaderAndTheValidationWalk)
{
    // Inserted out of order on purpose: the loader is expected to return the clusters by name.
    for (const char* name : {"C2", "C1", "C3"}) {
        ZECL_CvnCluster cluster = Cluster(name, {"K"});
        cluster.Insert();
    }
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 1 WHERE ZE_TYPE = 413 AND ZE_NAME <> 'C2'");
    ZECL_CvnCluster probe;
    probe.Lschema(m_rows.schema);
    probe.Mod(ZEOB_K_MOD_DEPENDENTS);
    ZELI_List list;
    // The second argument is a status mask. C2 lacks bit 0x1 and is left out; a mask of 0 loads
    // clusters whatever their status.
    probe.LoadRepositoryClusters(list, 0x1);
    std::vector<std::string> names;
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
        auto* c = static_cast<ZECL_CvnCluster*>(e->Element());
        // Name and column count are copied into a string here, because the elements must not be
        // used after Purge_list.
        names.push_back(std::string(c->Name().View()) + ":" + std::to_string(c->Column_count()));
    }
    ZECL_CvnCluster::Purge_list(list);
    EXPECT_EQ(names, (std::vector<std::string>{"C1:1", "C3:1"}));

    ZECL_CvnCluster walk;
    walk.Lschema(m_rows.schema);
    walk.ValidateRepositoryClusters(0x1);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 413 AND ZE_STATUS <> 0"), 0);
}

TEST_F(ClusterTest, ValidationCommitsEveryIntervalButNotUnderAHold)
{
    // Seven clusters, so that an interval of 3 does not divide the number evenly and a remainder
    // is left for the rollback.
    std::vector<long> ids;
    for (int i = 0; i < 7; ++i) {
        ZECL_CvnCluster cluster = Cluster(("C" + std::to_string(i)).c_str(), {"K"});
        cluster.Insert();
        ids.push_back(cluster.Cluster());
    }
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 1 WHERE ZE_TYPE = 413");
    auto status = [&](long id) { return Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(id)); };
    // The figures fit a commit made on reaching every n-th cluster, before it is validated. With
    // 3, the commits come at the third and sixth, so five are kept and the last two are rolled
    // back; with 1, the last commit comes at the seventh and keeps six. An empty setting acts like
    // 1, and a hold prevents the commits, so none is kept.
    const struct {
        const char* interval;
        bool hold;
        int validated;  // committed before the failure's rollback
    } cases[] = {{"3", false, 5}, {"1", false, 6}, {"", false, 6}, {"3", true, 0}};
    for (const auto& c : cases) {
        setenv("commit_interval", c.interval, 1);
        {
            ZEDB_ReadWriteRepositoryTxn outer;
            // Declared after the transaction and therefore released before it; the hold is still
            // in force when Rollback runs.
            std::unique_ptr<ZEOB_CommitHold> hold(c.hold ? new ZEOB_CommitHold : nullptr);
            ZECL_CvnCluster cursor;
            cursor.Lschema(m_rows.schema);
            cursor.ValidateRepositoryClusters(1);
            outer.Rollback();
        }
        int validated = 0;
        for (long id : ids)
            validated += status(id) == 0 ? 1 : 0;
        EXPECT_EQ(validated, c.validated) << c.interval << " " << c.hold;
        // The committed clusters now have status 0. They are marked again so that the next case
        // also starts with seven to validate.
        Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 1 WHERE ZE_TYPE = 413");
    }
    // The environment belongs to the whole process; a leftover interval would change tests that
    // run later.
    unsetenv("commit_interval");
}
