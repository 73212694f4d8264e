// End to end on the demo instance: the columns of OE.ORDERS collected
// directly and through the repository's link DEMOLINK into a fresh
// repository and read back; ORDERS' indexes and key stored, read and
// deleted; the navigator nodes load the full objects; the index script run
// on a copy of the instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zecn_column.h"
#include "zeco_target.h"
#include "zect_constraint.h"
#include "zedm_nodes.h"
#include "zeid_index.h"
#include "zesc_test_env.h"
#include "zetb_table.h"
#include "zewr_report_writer.h"

namespace {

// Round trips between a live demo instance and a repository, checked by reading back what was
// stored. Each test starts from the database, schema and table rows made by the fixture's SetUp,
// fills objects through setters, and stores them with Insert or from the target with Collect. The
// collecting calls take no session argument, so they depend on a target session opened beforehand.
// Results are checked through fresh objects that know just an id or a name, or through SQL counts
// on the repository, so values left in memory cannot pass for stored ones.
struct Row {
    std::string name, datatype;
    long type, size, precision, scale;
    double cardinality;
    bool operator==(const Row&) const = default;
};

}  // namespace

class SchemaEndToEnd : public SchemaDemoTest {
protected:
    // Collects ORDERS' columns from the open target, analysis statistics
    // included, into a table row of its own; returns them as read back.
    std::vector<Row> CollectOrders(const char* table_row)
    {
        // Two runs share one repository and one schema row, so each needs its own table row; its
        // id is what keeps their columns apart when they are read back.
        const long table = zeob_insert_row(m_rows.schema, ZE_K_OBJ_TABLE, table_row);
        ZECN_CvnColumn probe;
        probe.Lschema_name(ZEST_String("OE"));
        probe.Table_name(ZEST_String("ORDERS"));
        // The loop below sets no table on the columns it inserts, so their parent id has to come
        // from this probe.
        probe.Table(table);
        ZELI_List collected;
        probe.CollectTargetColumns(collected);
        long position = 0;
        for (const ZELI_ListEntry* e = collected.Head(); e != nullptr; e = e->Next()) {
            auto* column = static_cast<ZECN_CvnColumn*>(e->Element());
            // Collecting the columns leaves the cardinality at zero; the statistics arrive only
            // with the separate call that follows, which must come before Insert to be stored.
            EXPECT_EQ(column->Cardinality(), 0.0);
            column->CollectANAStats();
            // Counts from 1 in list order, so the first column collected is stored at position 1
            // and the second at 2.
            column->Position(++position);
            column->Insert();
        }
        ZECN_Column::Purge_list(collected);

        // A second object that knows only the table id: what it loads comes from the repository,
        // not from the probe.
        ZECN_CvnColumn reader;
        reader.Table(table);
        ZELI_List loaded;
        reader.LoadRepositoryColumns(loaded, 0);
        std::vector<Row> rows;
        for (const ZELI_ListEntry* e = loaded.Head(); e != nullptr; e = e->Next()) {
            auto* c = static_cast<ZECN_CvnColumn*>(e->Element());
            ZEST_String type;
            ZECN_CvnColumn::Format_datatype(type, c->Datatype(), c->Size(), c->Precision(), c->Scale());
            // The strings are copied into the row, so the result stays valid after the list is
            // purged.
            rows.push_back({std::string(c->Name().View()), std::string(type.View()), c->Datatype(), c->Size(),
                            c->Precision(), c->Scale(), c->Cardinality()});
        }
        ZECN_Column::Purge_list(loaded);
        return rows;
    }
};

TEST_F(SchemaEndToEnd, OrdersColumnsDirectAndThroughTheLinkAreTheSame)
{
    std::vector<Row> direct;
    {
        // The block destroys this session before the next one opens, so each collection runs
        // against its own connection.
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        direct = CollectOrders("ORDERS_DIRECT");
    }
    std::vector<Row> linked;
    {
        ZECO_TargetSession target;
        target.OpenLink(ZEST_String("DEMOLINK"));
        linked = CollectOrders("ORDERS_LINKED");
    }
    // Guards the indexing below, and keeps two empty results from counting as equal.
    ASSERT_GE(direct.size(), 5u);
    // Compares all seven fields of each row in order, so the statistics too must come through the
    // link unchanged.
    EXPECT_EQ(direct, linked);
    // COLUMN_ID order; ORDERS is analysed, so NUM_DISTINCT is there.
    EXPECT_EQ(direct[0].name, "ORDER_ID");
    EXPECT_EQ(direct[0].datatype, "NUMBER(12)");
    EXPECT_EQ(direct[0].cardinality, 20000.0);
    EXPECT_EQ(direct[1].name, "ORDER_DATE");
    EXPECT_EQ(direct[1].type, ZECN_DATE);
    // Both collections are stored and nothing else is: if ORDERS had 8 columns, the count would
    // have to be 16.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_COLUMN"), static_cast<long>(2 * direct.size()));
}

TEST_F(SchemaEndToEnd, AnUnknownColumnHasNoStatisticsAndCollectNamesTheMissingRow)
{
    ZECO_TargetSession target;
    target.Open(ZEST_String(DemoConnect().c_str()));
    ZECN_CvnColumn column;
    column.Lschema_name(ZEST_String("OE"));
    column.Table_name(ZEST_String("ORDERS"));
    column.Name(ZEST_String("NO_SUCH"));
    // A non-zero start value: the zero expected afterwards shows that the call resets the field
    // for an unknown column instead of leaving it alone.
    column.Cardinality(8);
    column.CollectANAStats();
    EXPECT_EQ(column.Cardinality(), 0.0);
    // Missing statistics are no error: nothing is thrown and no message is left pending, unlike
    // the Collect of the same column below.
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    try {
        column.Collect();
        FAIL() << "a missing column was collected";
    } catch (const ZEEX_Error& e) {
        EXPECT_EQ(e.Status(), 7022);
    }
    // The same object is used again after the failed Collect, which must not stop it from
    // collecting a column that exists.
    column.Name(ZEST_String("ORDER_TOTAL"));
    column.Collect();
    EXPECT_EQ(column.Datatype(), ZECN_NUMBER);
    // A table with no columns (a wrong name) adds nothing.
    ZELI_List none;
    column.Table_name(ZEST_String("NO_TABLE"));
    column.CollectTargetColumns(none);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(SchemaEndToEnd, OrdersIndexesAndKeyAreStoredReadAndDeleted)
{
    ZEID_CvnIndex index;
    index.Lschema(m_rows.schema);
    index.Database(m_rows.database);
    index.Name(ZEST_String("ORDERS_STATUS_DATE_IX"));
    index.Table(m_rows.table);
    index.Table_name(ZEST_String("ORDERS"));
    index.Lschema_name(ZEST_String("OE"));
    index.Table_lschema_name(ZEST_String("OE"));
    // The order of the appends is the key order: ORDER_STATUS first, then ORDER_DATE.
    for (const char* name : {"ORDER_STATUS", "ORDER_DATE"}) {
        auto* column = new ZEID_Index_column;
        column->Column_name(ZEST_String(name));
        index.Columns().Append(column, ZELI_REFERENCE);
    }
    index.Insert();
    ZECT_CvnConstraint pk;
    pk.Table(m_rows.table);
    pk.Lschema(m_rows.schema);
    pk.Database(m_rows.database);
    pk.Name(ZEST_String("ORDERS_PK"));
    pk.Constraint_type(ZECT_PRIMARY);
    pk.Lschema_name(ZEST_String("OE"));
    pk.Table_name(ZEST_String("ORDERS"));
    auto* key = new ZECT_Constraint_column;
    key->Column_name(ZEST_String("ORDER_ID"));
    pk.Columns().Append(key, ZELI_REFERENCE);
    // The key carries an index object of its own, and pk.Insert stores it as a second row in
    // ZE_INDEX. Its columns are not filled in here.
    pk.Get_cindex()->Flags(0x62);
    pk.Insert();

    // The navigator's nodes load the full objects with their key columns.
    {
        ZEDM_DIR_Index node;
        node.Id(index.Index());
        node.Type(ZE_K_OBJ_INDEX);
        auto* loaded = dynamic_cast<ZEID_CvnIndex*>(node.LoadObject(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Column_count(), 2);
        // Compares addresses: the list published under the node's class name must be the loaded
        // object's own, not a copy. Checked while the node is still alive.
        EXPECT_EQ(ZEDM_DIR_Node::ColumnList("ZEDM_DIR_Index"), &loaded->Columns());
    }
    {
        ZEDM_DIR_Constraint node;
        node.Id(pk.Constraint());
        node.Type(ZE_K_OBJ_CONSTRAINT);
        auto* constraint = dynamic_cast<ZECT_CvnConstraint*>(node.LoadObject(0));
        ASSERT_NE(constraint, nullptr);
        EXPECT_EQ(constraint->Column_count(), 1);
        // Only the constraint was given a key column, so this one shows that the key's index takes
        // its columns from the constraint.
        EXPECT_EQ(constraint->Get_cindex()->Column_count(), 1);
        ZEDM_DIR_Column column;
        column.Type(ZE_K_OBJ_COLUMN);
        // This node and the table node below have a type but no id; just the class of the object
        // they return is checked.
        EXPECT_NE(dynamic_cast<ZECN_CvnColumn*>(column.LoadObject(1)), nullptr);
        ZEDM_DIR_Table table;
        table.Type(ZE_K_OBJ_TABLE);
        EXPECT_NE(dynamic_cast<ZETB_CvnTable*>(table.LoadObject(1)), nullptr);
    }

    // The key goes with its index, then the table's other indexes.
    pk.Delete(0);
    // Two indexes were stored, the key's and ORDERS_STATUS_DATE_IX; deleting the key takes its own
    // along and leaves one.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX"), 1);
    // Holds no index id: the rows to delete are found by database, table owner and table name.
    ZEID_CvnIndex table_indexes;
    table_indexes.Database(m_rows.database);
    table_indexes.Table_lschema_name(ZEST_String("OE"));
    table_indexes.Table_name(ZEST_String("ORDERS"));
    table_indexes.Delete_table_indexes(0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX"), 0);
    // The object rows must go together with the ZE_INDEX rows, or they would stay behind as
    // orphans.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE IN (403, 408)"), 0);
}

// The index script of a proposed index runs on a private copy of the
// instance, and collecting the index from the copy gives back its key
// columns in the proposed order and its physical attributes.
TEST_F(SchemaEndToEnd, TheIndexScriptRunsOnACopyAndTheIndexComesBack)
{
    ZEID_CvnIndex proposed;
    proposed.Lschema(m_rows.schema);
    proposed.Database(m_rows.database);
    proposed.Name(ZEST_String("ORDERS_CUST_STATUS_IX"));
    proposed.Lschema_name(ZEST_String("OE"));
    proposed.Table_lschema_name(ZEST_String("OE"));
    proposed.Table_name(ZEST_String("ORDERS"));
    proposed.Duplicates(1);
    // This and the next value differ from Oracle's index defaults of 10 and 2, so a clause lost
    // from the script would show in the final checks.
    proposed.Pctfree(20);
    proposed.Initrans(3);
    proposed.Maxtrans(100);
    proposed.Tablespace_name(ZEST_String("TOOLS"));
    for (const char* name : {"CUSTOMER_ID", "ORDER_STATUS"}) {
        auto* column = new ZEID_Index_column;
        column->Column_name(ZEST_String(name));
        proposed.Columns().Append(column, ZELI_REFERENCE);
    }
    proposed.Status(0x8);  // to be created, as an analysis stores it
    proposed.Insert();
    // Needs the id that Insert assigns, so it cannot run earlier; it puts the same value, 8,
    // directly into the object row.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 8 WHERE ZE_ID = " + std::to_string(proposed.Index()));

    const std::string script = m_dir + "/indexes.sql";
    {
        // The inner block destroys the writer before the script is read back and run, so the file
        // is complete by then.
        ZEWR_Report_writer writer(ZEST_String(script.c_str()), 0, 80, 0, 2);
        // Names no index: the proposed one has to be found through the database id and the status
        // stored above.
        ZEID_CvnIndex cursor;
        cursor.Database(m_rows.database);
        cursor.Mod(ZEOB_K_MOD_DEPENDENTS);
        cursor.Implement(writer);
    }
    const std::string text = ReadFile(script);
    // Stops here if the statement is absent, since a script without it could run with exit code 0
    // and create nothing.
    ASSERT_NE(text.find("CREATE INDEX OE.ORDERS_CUST_STATUS_IX"), std::string::npos) << text;

    const std::string copy = CopyDemo("demo_ix");
    ASSERT_FALSE(copy.empty());
    const std::string log = m_dir + "/cvnadm.log";
    ASSERT_EQ(RunProgram({CVNADM_PATH, "run", copy, script}, {}, log), 0) << ReadFile(log) << text;

    ZECO_TargetSession target;
    // Connects to the copy by the name given to CopyDemo; the index was created there, not in the
    // shared demo instance.
    target.Open(ZEST_String(DemoConnect("demo_ix").c_str()));
    const long table = zeob_insert_row(m_rows.schema, ZE_K_OBJ_TABLE, "ORDERS_AGAIN");
    ZEID_CvnIndex collected;
    // The collected index has the same name as the proposed one, so it is filed under a schema row
    // of its own. OE_COPY exists only in the repository; the owner looked up in the target is
    // still OE.
    collected.Lschema(zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "OE_COPY"));
    collected.Database(m_rows.database);
    collected.Table(table);
    collected.Name(ZEST_String("ORDERS_CUST_STATUS_IX"));
    collected.Lschema_name(ZEST_String("OE"));
    collected.Default_lschema_name(ZEST_String("OE"));
    collected.Table_name(ZEST_String("ORDERS"));
    collected.Collect();
    // Guards the two Select calls, which count from 1 and whose results are used without a null
    // check.
    ASSERT_EQ(collected.Column_count(), 2);
    EXPECT_EQ(static_cast<ZEID_Index_column*>(collected.Columns().Select(1))->Column_name().View(), "CUSTOMER_ID");
    EXPECT_EQ(static_cast<ZEID_Index_column*>(collected.Columns().Select(2))->Column_name().View(), "ORDER_STATUS");
    EXPECT_EQ(collected.Duplicates(), 1);
    EXPECT_EQ(collected.Table_name().View(), "ORDERS");
    EXPECT_EQ(collected.Tablespace_name().View(), "TOOLS");
    EXPECT_EQ(collected.Pctfree(), 20);
    EXPECT_EQ(collected.Initrans(), 3);
    EXPECT_EQ(collected.Maxtrans(), 100);
}
