// Indexes: the 46-column row, key positions, insert over an existing index
// (constraint index, replace), update keeping the key rows, select with the
// working bits and the segment, delete of partial rows, the schema loader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zeid_index.h"
#include "zesc_test_env.h"
#include "zesg_segment.h"

// The tests store through the index class and check the rows by direct SQL, so that an error in
// Select cannot hide one in Insert or Update.
class IndexTest : public SchemaTest {
protected:
    // Builds an unsaved index on ORDERS, tied to the fixture's schema, database and table rows.
    // Insert gives it its id. The status is left to the caller, because bit 0x1 makes Insert
    // validate.
    ZEID_CvnIndex Index(const char* name, std::initializer_list<const char*> columns)
    {
        ZEID_CvnIndex index;
        index.Lschema(m_rows.schema);
        index.Database(m_rows.database);
        index.Name(ZEST_String(name));
        index.Lschema_name(ZEST_String("OE"));
        index.Table_name(ZEST_String("ORDERS"));
        index.Table_lschema_name(ZEST_String("OE"));
        index.Table(m_rows.table);
        for (const char* c : columns) {
            auto* column = new ZEID_Index_column;
            column->Column_name(ZEST_String(c));
            // A wrong position on purpose: Insert has to number the key rows 1, 2, 3 by their
            // order in the list, whatever the columns hold.
            column->Position(99);
            index.Columns().Append(column, ZELI_REFERENCE);
        }
        // Return the one local by name here: a copied index would arrive without its columns.
        return index;
    }

    static std::string Id(long id) { return std::to_string(id); }
};

TEST_F(IndexTest, InsertWritesTheIndexRowAndNumbersTheKeyColumns)
{
    ZEID_CvnIndex index = Index("ORDERS_IX", {"CUSTOMER_ID", "ORDER_DATE", "STATUS"});
    index.Flags(0x802);
    index.Duplicates(1);
    // 4000000000 is above 2147483647, so a signed 32-bit step anywhere on the way to the row and
    // back would spoil it.
    index.Cardinality(4000000000L);
    // 2.5 has an exact binary form, so the exact comparison after reading it back is fair.
    index.Importance(2.5);
    index.Initrans(4);
    index.Cluster_name(ZEST_String("C1"));
    index.Status(0x9);
    index.Insert();
    const std::string id = Id(index.Index());
    EXPECT_EQ(Number("SELECT ZE_LSCHEMA FROM ZE_INDEX WHERE ZE_INDEX = " + id), m_rows.schema);
    EXPECT_EQ(Number("SELECT ZE_DATABASE FROM ZE_INDEX WHERE ZE_INDEX = " + id), m_rows.database);
    EXPECT_EQ(Text("SELECT ZE_TABLE_NAME FROM ZE_INDEX WHERE ZE_INDEX = " + id), "ORDERS");
    EXPECT_EQ(Number("SELECT ZE_FLAGS FROM ZE_INDEX WHERE ZE_INDEX = " + id), 0x802);
    EXPECT_EQ(Number("SELECT ZE_DUPLICATES FROM ZE_INDEX WHERE ZE_INDEX = " + id), 1);
    // The general columns carry index attributes: ZE_NUM_01 holds Initrans, and ZE_STR_01 below
    // holds the cluster name.
    EXPECT_EQ(Number("SELECT ZE_NUM_01 FROM ZE_INDEX WHERE ZE_INDEX = " + id), 4);
    EXPECT_EQ(Text("SELECT ZE_STR_01 FROM ZE_INDEX WHERE ZE_INDEX = " + id), "C1");
    // Validation took bit 0x1 away; the analysis status is the status then.
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_INDEX WHERE ZE_INDEX = " + id), 0x8);
    // One index is two rows under the same id: its name is in ZE_OBJECT, its attributes are in
    // ZE_INDEX.
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_06 FROM ZE_OBJECT WHERE ZE_ID = " + id), "ORDERS_IX");
    EXPECT_EQ(Text("SELECT ZE_COLUMN_NAME FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = " + id + " AND ZE_POSITION = 3"),
              "STATUS");
    EXPECT_EQ(Count("ZE_INDEX_COLUMN", "ZE_INDEX = " + id), 3);
    // A highest position of 3 shows that the 99 set by the fixture was not stored.
    EXPECT_EQ(Number("SELECT MAX(ZE_POSITION) FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = " + id), 3);

    ZEID_CvnIndex read;
    read.Index(index.Index());
    // Without this bit Select reads the index but leaves its column list alone.
    read.Mod(ZEOB_K_MOD_DEPENDENTS);
    read.Select();
    EXPECT_EQ(read.Name().View(), "ORDERS_IX");
    EXPECT_EQ(read.Cardinality(), 4000000000L);
    EXPECT_EQ(read.Importance(), 2.5);
    EXPECT_EQ(read.Initrans(), 4);
    // Maxtrans was never set, and -999 is how a number without a value reads back.
    EXPECT_EQ(read.Maxtrans(), -999);
    ASSERT_EQ(read.Column_count(), 3);
    // List positions count from 1, so this is ORDER_DATE.
    auto* second = static_cast<ZEID_Index_column*>(read.Columns().Select(2));
    EXPECT_EQ(second->Column_name().View(), "ORDER_DATE");
    EXPECT_EQ(second->Position(), 2);
    EXPECT_EQ(second->Size(), -999);

    // A key row that is not there: an update changes nothing silently, a
    // delete says so (7013).
    ZEID_Index_column ghost;
    // Index and Position together address a key row. Position 7 lies beyond the three stored ones.
    ghost.Index(index.Index());
    ghost.Position(7);
    ghost.Column_name(ZEST_String("GHOST"));
    ghost.Update();
    EXPECT_EQ(Count("ZE_INDEX_COLUMN", "ZE_INDEX = " + id), 3);
    try {
        ghost.Delete();
        // ADD_FAILURE lets the test go on, so the messages are still cleared and the checks below
        // still run.
        ADD_FAILURE() << "no error";
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), 7013);
    }
    ClearMessages();

    // An index without columns stores no key rows.
    ZEID_CvnIndex bare = Index("BARE_IX", {});
    bare.Insert();
    EXPECT_EQ(Count("ZE_INDEX_COLUMN", "ZE_INDEX = " + Id(bare.Index())), 0);
}

TEST_F(IndexTest, AnExistingIndexIsKeptForAConstraintAndReplacedWithTheCallersValues)
{
    ZEID_CvnIndex key = Index("ORDERS_PK", {"ORDER_ID"});
    // These flags make the stored index one that belongs to a constraint, which the second Insert
    // under the same name must not disturb.
    key.Flags(0x62);
    key.Insert();
    ZEID_CvnIndex again = Index("ORDERS_PK", {"OTHER"});
    again.Flags(0x2);
    again.Insert();  // the stored index belongs to a constraint: nothing changes
    // The caller gets the id of the stored index but keeps its own flags and columns in memory.
    // The row still has 0x62 and ORDER_ID, not 0x2 and OTHER.
    EXPECT_EQ(again.Index(), key.Index());
    EXPECT_EQ(again.Flags(), 0x2);
    EXPECT_EQ(Number("SELECT ZE_FLAGS FROM ZE_INDEX WHERE ZE_INDEX = " + Id(key.Index())), 0x62);
    EXPECT_EQ(Text("SELECT ZE_COLUMN_NAME FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = " + Id(key.Index())), "ORDER_ID");

    ZEID_CvnIndex plain = Index("DATE_IX", {"ORDER_DATE"});
    plain.Insert();
    ZEID_CvnIndex twin = Index("DATE_IX", {"X"});
    // DATE_IX belongs to no constraint and replacing was not asked for, so the second Insert under
    // that name is refused.
    EXPECT_THROW(twin.Insert(), ZEEX_DatabaseException);
    ClearMessages();

    ZEID_CvnIndex replacing = Index("DATE_IX", {"ORDER_DATE", "ORDER_MODE"});
    replacing.Mod(ZEOB_K_MOD_REPLACE);
    replacing.Flags(0x400);
    replacing.Nosort(1);
    replacing.Insert();
    // Replacing deletes the old index with its object row and stores a new one under a new id, so
    // an id remembered from before is no longer valid.
    EXPECT_NE(replacing.Index(), plain.Index());
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + Id(plain.Index())), 0);
    EXPECT_EQ(Count("ZE_INDEX", "ZE_INDEX = " + Id(plain.Index())), 0);
    EXPECT_EQ(Number("SELECT ZE_FLAGS FROM ZE_INDEX WHERE ZE_INDEX = " + Id(replacing.Index())), 0x400);
    EXPECT_EQ(Number("SELECT ZE_NUM_04 FROM ZE_INDEX WHERE ZE_INDEX = " + Id(replacing.Index())), 1);
    // Deleting the old index must not touch the caller's column list: both new columns are still
    // in memory and both are stored.
    EXPECT_EQ(replacing.Column_count(), 2);
    EXPECT_EQ(Count("ZE_INDEX_COLUMN", "ZE_INDEX = " + Id(replacing.Index())), 2);
}

TEST_F(IndexTest, UpdateReplacesOrKeepsTheKeyRows)
{
    ZEID_CvnIndex index = Index("STATUS_IX", {"ORDER_STATUS", "ORDER_DATE"});
    index.Insert();
    const std::string id = Id(index.Index());
    ZEID_Index_column::Purge_list(index.Columns());
    auto* only = new ZEID_Index_column;
    only->Column_name(ZEST_String("ORDER_MODE"));
    index.Columns().Append(only, ZELI_REFERENCE);
    index.Pctfree(20);
    // With this bit Update writes the index row, here Pctfree 20, and leaves the two stored key
    // rows alone although the list now holds one other column.
    index.Mod(ZEID_K_MOD_KEEP_COLUMNS);
    index.Update();
    EXPECT_EQ(Count("ZE_INDEX_COLUMN", "ZE_INDEX = " + id), 2);
    EXPECT_EQ(Number("SELECT ZE_NUM_03 FROM ZE_INDEX WHERE ZE_INDEX = " + id), 20);
    // Without the bit the same Update puts the list in place of the stored key rows, so two rows
    // become one.
    index.Mod(0);
    index.Update();
    EXPECT_EQ(Count("ZE_INDEX_COLUMN", "ZE_INDEX = " + id), 1);
    EXPECT_EQ(Text("SELECT ZE_COLUMN_NAME FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = " + id), "ORDER_MODE");
    index.Analysis_status(0x40);
    index.Update_analysis_status();
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_INDEX WHERE ZE_INDEX = " + id), 0x40);

    // Texts never set, read back (a NULL fetches as "-999") and written
    // whole again, stay NULL in both rows.
    ZEID_CvnIndex read;
    read.Index(index.Index());
    // The key columns are read too, because the Update below stores the object's own list again.
    read.Mod(ZEOB_K_MOD_DEPENDENTS);
    read.Select();
    read.Update();
    // The id matches one row, so a count of 1 means that all three texts are NULL. A "-999"
    // written back as text would make it 0.
    EXPECT_EQ(
        Count("ZE_INDEX", "ZE_INDEX = " + id + " AND ZE_STR_01 IS NULL AND ZE_STR_02 IS NULL AND ZE_STR_03 IS NULL"),
        1);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + id + " AND ZE_STR_ATTR_07 IS NULL"), 1);
    EXPECT_EQ(Count("ZE_INDEX_COLUMN", "ZE_INDEX = " + id), 1);
}

TEST_F(IndexTest, SelectKeepsTheWorkingBitsAndToleratesAMissingSegmentOnlyOnRequest)
{
    ZEID_CvnIndex index = Index("MODE_IX", {"ORDER_MODE"});
    index.Flags(0x5803);  // stored with working bits 0x1000 and 0x4000
    index.Insert();
    ZEID_CvnIndex read;
    read.Index(index.Index());
    // These two bits belong to the object in memory, and Select has to leave them set.
    read.Flags(0x8000 | 0x2000);
    read.Select();
    // The stored 0x5803 loses 0x1000 and 0x4000, which leaves 0x803. The object's own 0xA000 is
    // added, giving 0xA803.
    EXPECT_EQ(read.Flags(), 0x803 | 0x8000 | 0x2000);
    EXPECT_EQ(read.Column_count(), 0);  // without Mod 0x4000 the list stays

    // A segment id without its row.
    Sql("UPDATE ZE_INDEX SET ZE_NUM_06 = 987654 WHERE ZE_INDEX = " + Id(index.Index()));
    ZEID_CvnIndex strict;
    strict.Index(index.Index());
    // By default a segment id that leads to no row makes Select fail with a warning.
    EXPECT_THROW(strict.Select(), ZEEX_Warning);
    ClearMessages();
    ZEID_CvnIndex tolerant;
    tolerant.Index(index.Index());
    tolerant.Mod(ZEOB_K_MOD_ADDED);
    tolerant.Select();
    // With Mod ZEOB_K_MOD_ADDED the dangling id is reset to 0 in the object, and no message about
    // the lost segment stays behind.
    EXPECT_EQ(tolerant.Segment_id(), 0);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

TEST_F(IndexTest, DeleteToleratesMissingRowsAndRemovesTheSegment)
{
    // The tablespace row has to exist before Insert, because validation finds it by the name USERS
    // and puts the new segment under it.
    const long tablespace = zeob_insert_row(m_rows.database, ZE_K_OBJ_TABLESPACE, "USERS");
    ZEID_CvnIndex index = Index("DATE_IX", {"ORDER_DATE"});
    index.Tablespace_name(ZEST_String("USERS"));
    index.Status(0x1);
    index.Insert();
    // Validation made the index's segment row under its tablespace.
    ASSERT_GT(index.Segment_id(), 0);
    // The segment's name is made of the schema, the index name and _IDX.
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = " + Id(index.Segment_id())), "OE.DATE_IX_IDX");
    EXPECT_EQ(Number("SELECT ZE_PARENT FROM ZE_OBJECT WHERE ZE_ID = " + Id(index.Segment_id())), tablespace);
    // Takes the key rows away so that Delete meets an incomplete index. The row added next has to
    // disappear together with the index.
    Sql("DELETE FROM ZE_INDEX_COLUMN");
    Sql("INSERT INTO ZE_SQL_INDEX (ZE_INDEX, ZE_SQL_ID) VALUES (" + Id(index.Index()) + ", 1)");
    // This object knows the id alone, so Delete has to find the segment from the stored row and
    // not from values in memory.
    ZEID_CvnIndex gone;
    gone.Index(index.Index());
    gone.Delete(1);
    for (const char* table : {"ZE_INDEX", "ZE_SQL_INDEX", "ZE_INDEX_COLUMN"})
        EXPECT_EQ(Count(table, "ZE_INDEX = " + Id(index.Index())), 0) << table;
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID IN (" + Id(index.Index()) + ", " + Id(index.Segment_id()) + ")"), 0);
}

TEST_F(IndexTest, DeletingTheSegmentUnlinksItsIndex)
{
    zeob_insert_row(m_rows.database, ZE_K_OBJ_TABLESPACE, "USERS");
    ZEID_CvnIndex index = Index("DATE_IX", {"ORDER_DATE"});
    index.Tablespace_name(ZEST_String("USERS"));
    // Bit 0x1 makes Insert validate the index, and validation creates the segment that is deleted
    // below.
    index.Status(0x1);
    index.Insert();
    ZESG_CvnSegment segment;
    segment.Id(index.Segment_id());
    segment.Delete(0);
    // Deleting the segment sets the link to 0, so a later Select does not run into a segment id
    // without its row.
    EXPECT_EQ(Number("SELECT ZE_NUM_06 FROM ZE_INDEX WHERE ZE_INDEX = " + Id(index.Index())), 0);
    // The index is marked with 0x1 again and so is its schema, so that validation takes them up
    // once more.
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(index.Index())) & 0x1, 1);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(m_rows.schema)) & 0x1, 1);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 501"), 0);
}

TEST_F(IndexTest, LoadingASchemaLeavesProposedIndexesOutAndTheirRowsIn)
{
    // Stored out of name order, so that the sorted result below comes from the load. P_IX has flag
    // 0x10, which makes it a proposed index.
    const struct {
        const char* name;
        long flags, mark;
    } indexes[] = {{"C_IX", 0, 0x1}, {"A_IX", 0, 0}, {"P_IX", 0x10, 0x1}, {"B_IX", 0, 0x1}};
    for (const auto& i : indexes) {
        ZEID_CvnIndex index = Index(i.name, {"ORDER_ID"});
        index.Flags(i.flags);
        index.Insert();
        if (i.mark)
            index.Set_status(i.mark);
    }
    ZEID_CvnIndex probe;
    probe.Lschema(m_rows.schema);
    probe.Mod(ZEOB_K_MOD_DEPENDENTS);
    ZELI_List all;
    // A mask of 0 loads indexes of any status. The second load below passes 0x1 to get the marked
    // ones.
    probe.LoadRepositoryIndexes(all, 0);
    std::string names;
    for (const ZELI_ListEntry* e = all.Head(); e != nullptr; e = e->Next()) {
        auto* index = static_cast<ZEID_CvnIndex*>(e->Element());
        names += std::string(index->Name().View()) + "/" + std::to_string(index->Column_count()) + " ";
    }
    EXPECT_EQ(names, "A_IX/1 B_IX/1 C_IX/1 ");
    // The loaded indexes are the caller's to free. Purge_list removes the objects in memory and
    // leaves the stored rows, as the last two counts show.
    ZEID_CvnIndex::Purge_list(all);
    ZELI_List marked;
    probe.LoadRepositoryIndexes(marked, 0x1);
    // Three indexes carry the mark, but P_IX is proposed and stays out, which leaves B_IX and
    // C_IX.
    EXPECT_EQ(marked.Count(), 2);
    ZEID_CvnIndex::Purge_list(marked);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 408"), 4);
    EXPECT_EQ(Count("ZE_INDEX", "1 = 1"), 4);
}

TEST_F(IndexTest, ValidationFillsNamesAndRefusesTwoOwners)
{
    ZEID_CvnIndex index;
    index.Name(ZEST_String("X_IX"));
    index.Default_lschema_name(ZEST_String("HR"));
    index.Flags(0x10);
    index.Status(0x1);
    index.Validate();
    // Validation takes 0x1 away, and an index with no other mark ends as 0x800. The clustered one
    // below starts with 0x9 and keeps its create mark 0x8.
    EXPECT_EQ(index.Status(), 0x800);
    EXPECT_EQ(index.Hidden(), 1);
    // Names left unset are filled in: the original name from the name, and both schema names from
    // the default schema.
    EXPECT_EQ(index.Original_name().View(), "X_IX");
    EXPECT_EQ(index.Lschema_name().View(), "HR");
    EXPECT_EQ(index.Table_lschema_name().View(), "HR");

    ZEID_CvnIndex clustered;
    clustered.Index_type(ZEID_ON_CLUSTER);
    clustered.Default_lschema_name(ZEST_String("OE"));
    clustered.Status(0x9);
    clustered.Validate();
    // Validation derives the cluster flag from the index type, so a caller need not set it.
    EXPECT_EQ(clustered.Flags() & ZEID_K_CLUSTER, ZEID_K_CLUSTER);
    EXPECT_EQ(clustered.Cluster_lschema_name().View(), "OE");
    EXPECT_EQ(clustered.Status(), 0x8);

    // The index is owned by OE and its table by HR. Validation refuses the pair with 7070 and does
    // not pick one of them.
    ZEID_CvnIndex mixed;
    mixed.Lschema_name(ZEST_String("OE"));
    mixed.Table_lschema_name(ZEST_String("HR"));
    mixed.Status(0x1);
    try {
        mixed.Validate();
        FAIL() << "two owners were taken";
    } catch (const ZEEX_Error& e) {
        EXPECT_EQ(e.Status(), 7070);
    }
    ClearMessages();
}

TEST(IndexCopy, CopiesHaveNoColumnsAndADefaultSegment)
{
    ZEID_CvnIndex index;
    index.Name(ZEST_String("I"));
    index.Pctfree(10);
    index.Segment().Size(64);
    index.Columns().Append(new ZEID_Index_column, ZELI_REFERENCE);
    // The copy takes the index's own values but neither its columns nor its segment's values:
    // Pctfree is 10, while the segment size is back to the unset -999, not 64.
    ZEID_CvnIndex copy(index);
    EXPECT_EQ(copy.Name().View(), "I");
    EXPECT_EQ(copy.Pctfree(), 10);
    EXPECT_EQ(copy.Column_count(), 0);
    EXPECT_EQ(copy.Segment().Size(), -999);
    // Clone returns a new object that the caller has to delete. The cast checks that its real type
    // is still the index class.
    std::unique_ptr<ZEEL_Element> clone(index.Clone());
    EXPECT_NE(dynamic_cast<ZEID_CvnIndex*>(clone.get()), nullptr);
    ZEID_Index_column column;
    column.Column_name(ZEST_String("A"));
    column.Num(2, 7);
    ZEID_Index_column assigned;
    assigned = column;
    EXPECT_EQ(assigned.Column_name().View(), "A");
    EXPECT_EQ(assigned.Num(2), 7);
    // 31 characters are one too many. The setter throws before it changes anything, so the column
    // is still named A.
    EXPECT_THROW(column.Column_name(ZEST_String(std::string(31, 'c').c_str())), ZEEX_Error);
    EXPECT_EQ(column.Column_name().View(), "A");
}
