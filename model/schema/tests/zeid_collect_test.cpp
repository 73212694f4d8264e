// Index collection from the demo instance: a table's indexes in name order
// without the key constraints' own, their definition, segment figures and
// key columns in key order; directly and through the link; an index already
// stored is rewritten from the repository; 0x8000 stores nothing; the older
// dictionary without the free-list columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zeco_target.h"
#include "zeid_index.h"
#include "zesc_test_env.h"

// Collects indexes from a demo database into the repository and checks both the objects and the
// stored rows. A test opens a target session, takes an index from Template, and collects either
// all indexes of a table or the one it names; the results are read back by SQL or through
// LoadRepositoryIndexes. The flags set on the index steer whether it is stored. The tests of
// distinct keys also change the demo's statistics over a separate connection before each
// collection, and remove or avoid stored rows so that every case starts afresh.
class IndexCollectTest : public SchemaDemoTest {
protected:
    // Leaves the index name empty: CollectTargetIndexes is called on it as it is, while a test of
    // a single index adds the name. Calling Flags afterwards replaces ZEID_K_NEW instead of adding
    // to it. The repository table id is the same whichever table name is passed.
    ZEID_CvnIndex Template(const char* table)
    {
        ZEID_CvnIndex t;
        t.Lschema(m_rows.schema);
        t.Database(m_rows.database);
        t.Lschema_name(ZEST_String("OE"));
        t.Default_lschema_name(ZEST_String("OE"));
        t.Table_name(ZEST_String(table));
        t.Table(m_rows.table);
        t.Status(0x801);
        t.Flags(ZEID_K_NEW);
        t.Mod(ZEOB_K_MOD_DEPENDENTS);
        return t;
    }

    // name: key columns, initrans, tablespace, initial, freelists, size > 0,
    // duplicates, as the repository holds them.
    std::vector<std::string> Stored()
    {
        // The probe only carries the search terms, here the schema; the indexes found go into the
        // list.
        ZEID_CvnIndex probe;
        probe.Lschema(m_rows.schema);
        probe.Mod(ZEOB_K_MOD_DEPENDENTS);
        ZELI_List list;
        probe.LoadRepositoryIndexes(list, 0);
        std::vector<std::string> rows;
        for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
            auto* i = static_cast<ZEID_CvnIndex*>(e->Element());
            std::string row = std::string(i->Name().View()) + ":";
            for (const ZELI_ListEntry* c = i->Columns().Head(); c != nullptr; c = c->Next()) {
                auto* column = static_cast<ZEID_Index_column*>(c->Element());
                row += " " + std::string(column->Column_name().View()) + "/" + std::to_string(column->Datatype());
            }
            // The tail of each line holds the initrans figure, the duplicates mark and the owner
            // and name of the table, which is all the expected strings compare besides the key
            // columns.
            row += " initrans=" + std::to_string(i->Initrans()) + " dup=" + std::to_string(i->Duplicates()) +
                " table=" + std::string(i->Table_lschema_name().View()) + "." + std::string(i->Table_name().View());
            rows.push_back(row);
        }
        // The lines hold copies of the text, so the loaded indexes can be freed before returning.
        ZEID_CvnIndex::Purge_list(list);
        return rows;
    }
};

TEST_F(IndexCollectTest, ATablesIndexesDirectAndThroughTheLink)
{
    std::vector<std::string> direct, linked;
    {
        // The block ends the direct session before the one through the link is opened.
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        ZEID_CvnIndex t = Template("ORDERS");
        t.CollectTargetIndexes();
        direct = Stored();
    }
    // The row number of each index within its table, from 0.
    EXPECT_EQ(Number("SELECT ZE_POSITION FROM ZE_OBJECT WHERE ZE_NAME = 'ORDERS_DATE_IX'"), 0);
    // The positions follow name order: ORDERS_DATE_IX sorts before ORDERS_STATUS_DATE_IX, hence 0
    // and 1.
    EXPECT_EQ(Number("SELECT ZE_POSITION FROM ZE_OBJECT WHERE ZE_NAME = 'ORDERS_STATUS_DATE_IX'"), 1);
    // Empties the repository of indexes, dependent rows first, so that the second collection
    // cannot pass on what the first one left behind.
    Sql("DELETE FROM ZE_INDEX_COLUMN");
    Sql("DELETE FROM ZE_INDEX");
    Sql("DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 408");
    {
        ZECO_TargetSession target;
        target.OpenLink(ZEST_String("DEMOLINK"));
        ZEID_CvnIndex t = Template("ORDERS");
        t.CollectTargetIndexes();
        linked = Stored();
    }
    // Both ways are held to the same list, so the link may not change names, data types or key
    // order.
    const std::vector<std::string> expected = {
        "ORDERS_DATE_IX: ORDER_DATE/7 initrans=2 dup=1 table=OE.ORDERS",
        "ORDERS_STATUS_DATE_IX: ORDER_STATUS/3 ORDER_DATE/7 initrans=2 dup=1 table=OE.ORDERS"};
    EXPECT_EQ(direct, expected);
    EXPECT_EQ(linked, expected);
}

TEST_F(IndexCollectTest, ANewIndexGetsItsStorageAndKeyOrderAndAStoredOneIsNotReadAgain)
{
    ZECO_TargetSession target;
    target.Open(ZEST_String(DemoConnect().c_str()));
    ZEID_CvnIndex index = Template("CUSTOMERS");
    index.Name(ZEST_String("CUSTOMERS_NAME_IX"));
    index.Flags(0);
    index.Collect();
    // Fatal on failure, since the id is used in the SQL below and the column count is needed
    // before columns are selected.
    ASSERT_GT(index.Index(), 0);
    ASSERT_EQ(index.Column_count(), 2);
    EXPECT_EQ(static_cast<ZEID_Index_column*>(index.Columns().Select(1))->Column_name().View(), "CUST_LAST_NAME");
    EXPECT_EQ(static_cast<ZEID_Index_column*>(index.Columns().Select(2))->Column_name().View(), "CUST_FIRST_NAME");
    EXPECT_EQ(static_cast<ZEID_Index_column*>(index.Columns().Select(1))->Size(), 20);  // VARCHAR2(20)
    EXPECT_EQ(index.Segment().Segment_type(), ZESG_INDEX);
    EXPECT_EQ(index.Segment().Storage(), 1);
    EXPECT_GT(index.Segment().Size(), 0);
    EXPECT_EQ(index.Segment().Storage_freelists(), 1);
    EXPECT_FALSE(index.Tablespace_name().IsEmpty());
    EXPECT_EQ(index.Maxtrans(), 255);
    // Checks the stored row as well as the object, so key order has to survive the write.
    EXPECT_EQ(Text("SELECT ZE_COLUMN_NAME FROM ZE_INDEX_COLUMN WHERE ZE_POSITION = 1 AND ZE_INDEX = " +
                   std::to_string(index.Index())),
              "CUST_LAST_NAME");

    // Stored: collecting again rewrites what the repository holds.
    Sql("UPDATE ZE_INDEX SET ZE_NUM_01 = 7 WHERE ZE_INDEX = " + std::to_string(index.Index()));
    ZEID_CvnIndex again = Template("CUSTOMERS");
    again.Name(ZEST_String("CUSTOMERS_NAME_IX"));
    again.Flags(0x1000);
    again.Collect();
    EXPECT_EQ(again.Index(), index.Index());
    EXPECT_EQ(again.Initrans(), 7);
    // Still one index and its two columns: collecting again updates the rows in place and adds no
    // second set.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX_COLUMN"), 2);

    // 0x8000: everything read, nothing stored.
    ZEID_CvnIndex dry = Template("CUSTOMERS");
    dry.Name(ZEST_String("CUSTOMERS_COUNTRY_CITY_IX"));
    // 0xc000 is 0x8000 plus 0x4000; the first of these is the bit that keeps the index out of the
    // repository.
    dry.Flags(0xc000);
    dry.Collect();
    EXPECT_EQ(dry.Column_count(), 2);
    // The one row is still CUSTOMERS_NAME_IX from above.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX"), 1);

    ZEID_CvnIndex missing = Template("CUSTOMERS");
    missing.Name(ZEST_String("NO_SUCH_IX"));
    try {
        missing.Collect();
        FAIL() << "a missing index was collected";
    } catch (const ZEEX_Error& e) {
        EXPECT_EQ(e.Status(), 7022);
    }
    ClearMessages();
}

// An index's DISTINCT_KEYS as the target counts them: whole up to what
// its cardinality holds (an unsigned 32-bit count: a unique index of a
// table of 3,000,000,000 rows), beyond it that bound with 7851 naming the
// index (they ended the collection with 7034, 1e300 with 7017); none is
// missing.
TEST_F(IndexCollectTest, DistinctKeysAreKeptWholeOrBoundedByName)
{
    // The values sit on both sides of two limits. 2147483647 and 2147483648 straddle the signed
    // 32-bit limit and must both be kept; 4294967295 is the last value kept whole, and 4294967296
    // the first to be bounded and reported. NULL leaves the cardinality at -999, which keeps it
    // apart from a real 0.
    const struct {
        const char* keys;
        // This needs a long of 64 bits; a 32-bit one could not hold 4294967295.
        long cardinality;
        const char* named;  // the figure 7851 names, as the target gave it
    } cases[] = {
        {"NULL", -999, nullptr},
        {"0", 0, nullptr},
        {"2147483647", 2147483647UL, nullptr},
        {"2147483648", 2147483648UL, nullptr},
        {"3000000000", 3000000000UL, nullptr},
        {"4294967295", 4294967295UL, nullptr},
        {"4294967296", 4294967295UL, "4294967296"},
        {"9007199254740992", 4294967295UL, "9007199254740992"},
        {"9223372036854775807", 4294967295UL, "9223372036854775807"},
        {"1e300", 4294967295UL, "1e+300"},
    };
    ZECO_TargetSession target;
    target.Open(ZEST_String(DemoConnect().c_str()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        {
            // The statistics are changed over a connection of their own that lives only for this
            // block, while the target session stays open across all the cases.
            ZEDB_Connection demo;
            demo.Open(nullptr, ZEST_String(DemoConnect().c_str()));
            ReadWriteOn txn(demo);
            // The value goes into the statement without quotes, so NULL and 1e300 reach the
            // database as SQL literals and not as text. The subquery turns the index name into the
            // ENGINE_NAME under which its statistics are kept.
            txn.ExecuteSql(ZEST_String((std::string("UPDATE CVN_IND_STATS SET DISTINCT_KEYS = ") + c.keys +
                                        " WHERE INDEX_NAME = (SELECT ENGINE_NAME FROM SYS.CVN_LIVE_SEGMENTS WHERE "
                                        "OWNER = 'OE' AND SEGMENT_NAME = 'CUSTOMERS_NAME_IX')")
                                           .c_str()),
                           nullptr);
            // Without the commit the target session, being another connection, would not see the
            // new figure.
            txn.Commit();
        }
        ZEID_CvnIndex index = Template("CUSTOMERS");
        index.Name(ZEST_String("CUSTOMERS_NAME_IX"));
        // Because nothing is stored, no case can find the index of the case before it in the
        // repository; each figure comes from the target.
        index.Flags(ZEID_K_NEW | ZEID_K_NO_STORE);
        index.Collect();
        EXPECT_EQ(index.Cardinality(), c.cardinality);
        // The texts are copied out before the queue is cleared, so a failed comparison below does
        // not leave messages for the next case.
        std::vector<std::string> pending;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            pending.push_back(PendingText(i));
        ClearMessages();
        if (c.named != nullptr)
            EXPECT_EQ(pending,
                      std::vector<std::string>{"The index OE.CUSTOMERS_NAME_IX has " + std::string(c.named) +
                                               " distinct keys, more than its cardinality holds: "
                                               "4294967295 is kept."});
        else
            EXPECT_TRUE(pending.empty()) << ::testing::PrintToString(pending);
    }
}

// The figure the collection keeps is the one its rows hold: ZE_INDEX's
// ZE_CARDINALITY and the object row's ZE_NUM_ATTR_13 as SQL reads them,
// after the first collection (insert) and the next one (the stored index
// read and written back), and read back by the repository's walks; never
// a negative.
TEST_F(IndexCollectTest, TheStoredRowsHoldDistinctKeysWhole)
{
    const struct {
        const char* keys;
        // Kept as text and compared with what SQL returns, so a wrapped value would show at once:
        // 3000000000 forced into a signed 32-bit number would read -1294967296.
        const char* stored;
    } cases[] = {
        {"2147483648", "2147483648"},
        {"3000000000", "3000000000"},
        {"4294967295", "4294967295"},
        {"4294967296", "4294967295"},  // bounded, with 7851
    };
    ZECO_TargetSession target;
    target.Open(ZEST_String(DemoConnect().c_str()));
    const std::string row = "FROM ZE_INDEX WHERE ZE_NAME = 'CUSTOMERS_NAME_IX'";
    const std::string object = "FROM ZE_OBJECT WHERE ZE_TYPE = 408 AND ZE_NAME = 'CUSTOMERS_NAME_IX'";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Every case begins without a stored index, which makes the first collection an insert and
        // the second an update.
        Sql("DELETE FROM ZE_INDEX_COLUMN");
        Sql("DELETE FROM ZE_INDEX");
        Sql("DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 408");
        {
            ZEDB_Connection demo;
            demo.Open(nullptr, ZEST_String(DemoConnect().c_str()));
            ReadWriteOn txn(demo);
            txn.ExecuteSql(ZEST_String((std::string("UPDATE CVN_IND_STATS SET DISTINCT_KEYS = ") + c.keys +
                                        " WHERE INDEX_NAME = (SELECT ENGINE_NAME FROM SYS.CVN_LIVE_SEGMENTS WHERE "
                                        "OWNER = 'OE' AND SEGMENT_NAME = 'CUSTOMERS_NAME_IX')")
                                           .c_str()),
                           nullptr);
            txn.Commit();
        }
        ZEID_CvnIndex fresh = Template("CUSTOMERS");
        fresh.Name(ZEST_String("CUSTOMERS_NAME_IX"));
        fresh.Collect();
        // Drops the message that the bounded case leaves; its wording is checked in the test
        // before this one.
        ClearMessages();
        EXPECT_EQ(Text("SELECT ZE_CARDINALITY " + row), c.stored);
        EXPECT_EQ(Text("SELECT ZE_NUM_ATTR_13 " + object), c.stored);

        ZEID_CvnIndex again = Template("CUSTOMERS");
        again.Name(ZEST_String("CUSTOMERS_NAME_IX"));
        // With flags of 0 in place of ZEID_K_NEW the collection meets the stored index, and the
        // equal ids below confirm that it was reused.
        again.Flags(0);
        again.Collect();
        EXPECT_EQ(again.Index(), fresh.Index());
        EXPECT_EQ(std::to_string(again.Cardinality()), c.stored);
        // The rows are read a second time because the update writes the figure again, and could
        // spoil a value that the insert had stored correctly.
        EXPECT_EQ(Text("SELECT ZE_CARDINALITY " + row), c.stored);
        EXPECT_EQ(Text("SELECT ZE_NUM_ATTR_13 " + object), c.stored);

        ZEID_CvnIndex probe;
        probe.Lschema(m_rows.schema);
        ZELI_List list;
        probe.LoadRepositoryIndexes(list, 0);
        // Fatal on failure, since the next line uses the head of the list without testing it.
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(std::to_string(static_cast<ZEID_CvnIndex*>(list.Head()->Element())->Cardinality()), c.stored);
        ZEID_CvnIndex::Purge_list(list);
        ZEID_CvnIndex many;
        many.Index(fresh.Index());
        // SelectMany fills the objects it is given pointers to and returns one flag for each. Here
        // many has nothing but its id beforehand, so the cardinality checked next comes from the
        // repository.
        EXPECT_EQ(ZEID_Index::SelectMany({&many}), std::vector<bool>{true});
        EXPECT_EQ(std::to_string(many.Cardinality()), c.stored);
    }
}

TEST_F(IndexCollectTest, TheOlderDictionaryLacksTheFreeListColumns)
{
    ZECO_TargetSession target;
    target.Open(ZEST_String(DemoConnect("demo_older").c_str()));
    ZEID_CvnIndex index = Template("ORDERS");
    index.Name(ZEST_String("ORDERS_DATE_IX"));
    index.Flags(0);
    index.Collect();
    // The absent columns must not be reported: for an older dictionary this is a normal
    // collection.
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    // -999 marks the figure as not known, where the newer dictionary gave 1 for CUSTOMERS_NAME_IX.
    // The initial extent and the tablespace must still be read, so only the free lists are given
    // up.
    EXPECT_EQ(index.Segment().Storage_freelists(), -999);
    EXPECT_EQ(index.Segment().Storage_initial(), 51200);
    EXPECT_EQ(index.Tablespace_name().View(), "OE_INDEX");
    EXPECT_EQ(index.Column_count(), 1);
}
