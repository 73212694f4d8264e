// Constraint collection from the demo instance: primary, unique and foreign
// keys only, with their columns in key order, the referenced key and the
// supporting index; stored and read back, directly and through the link;
// the supporting index found by its key columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zeco_target.h"
#include "zect_constraint.h"
#include "zeid_index.h"
#include "zesc_test_env.h"

// Reads constraints and indexes of the demo schema OE into objects and compares them with known
// results. Collect runs a probe over one table and turns each constraint found into a line of
// text, so a whole set compares in one step. When asked to store, it also inserts the constraints,
// and the first test then queries the repository for what was written. Both tests open a
// ZECO_TargetSession before they collect, since the dictionary is read through it.
class ConstraintCollectTest : public SchemaDemoTest {
protected:
    // The constraints of OE.<table> collected, each as one line of text;
    // stored when store is set.
    std::vector<std::string> Collect(const char* table, bool store)
    {
        // The two names pick the table on the target, while the three ids are those of the
        // fixture's repository rows.
        ZECT_CvnConstraint probe;
        probe.Lschema_name(ZEST_String("OE"));
        probe.Table_name(ZEST_String(table));
        probe.Table(m_rows.table);
        probe.Lschema(m_rows.schema);
        probe.Database(m_rows.database);
        ZELI_List list;
        probe.CollectTargetConstraints(list);
        std::vector<std::string> lines;
        for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
            auto* c = static_cast<ZECT_CvnConstraint*>(e->Element());
            std::string line = std::string(c->Name().View()) + " " + std::to_string(c->Constraint_type()) +
                (c->Disable() ? " disabled" : "") + ":";
            for (const ZELI_ListEntry* k = c->Columns().Head(); k != nullptr; k = k->Next()) {
                auto* column = static_cast<ZECT_Constraint_column*>(k->Element());
                line += " " + std::string(column->Column_name().View());
                // Only columns with a referenced partner get the second half, as in
                // "ORDER_ID>ORDER_ID" for a foreign key.
                if (column->Ref_column_name().IsNotEmpty())
                    line += ">" + std::string(column->Ref_column_name().View());
            }
            if (c->Constraint_type() == ZECT_FOREIGN)
                line +=
                    " ref " + std::string(c->Ref_lschema_name().View()) + "." + std::string(c->Ref_table_name().View());
            // Use_index is asked first, so foreign and disabled keys get no index part. The mask
            // keeps the low byte of the flags: 98 in the expected text is 0x62.
            if (c->Use_index())
                line += " index " + std::string(c->Get_cindex()->Name().View()) + " flags " +
                    std::to_string(c->Get_cindex()->Flags() & 0xff);
            // The text is taken before Insert, so it shows the constraint as collected.
            lines.push_back(line);
            if (store)
                c->Insert();
        }
        // The lines hold their own text, so the constraints can be freed here.
        ZECT_Constraint::Purge_list(list);
        // Sorting makes the comparison independent of the order in which constraints were
        // collected; the expected list is therefore written alphabetically.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST_F(ConstraintCollectTest, KeysOfATableDirectAndThroughTheLink)
{
    const std::vector<std::string> expected = {
        "ORDER_ITEMS_ORDER_FK 4: ORDER_ID>ORDER_ID ref OE.ORDERS",
        "ORDER_ITEMS_PK 2: ORDER_ID LINE_ITEM_ID index ORDER_ITEMS_PK flags 98",
        "ORDER_ITEMS_PRODUCT_FK 4: PRODUCT_ID>PRODUCT_ID ref OE.PRODUCTS",
    };
    {
        // The inner block ends the link session before the direct one is opened.
        ZECO_TargetSession target;
        target.OpenLink(ZEST_String("DEMOLINK"));
        // Nothing is stored in this round, so the counts further down come from the direct round
        // alone.
        EXPECT_EQ(Collect("ORDER_ITEMS", false), expected);
    }
    ZECO_TargetSession target;
    target.Open(ZEST_String(DemoConnect().c_str()));
    EXPECT_EQ(Collect("ORDER_ITEMS", true), expected);

    // Stored: the key with its implicit index, the foreign keys with their
    // lookup statements; nothing of the disabled check.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 403"), 3);
    // The implicit index carries the name of its key.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 408 AND ZE_NAME = 'ORDER_ITEMS_PK'"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX_COLUMN"), 2);
    // One statement for each of the two foreign keys; the primary key stores none.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL"), 2);
    EXPECT_EQ(Text("SELECT ZE_REF_TABLE_NAME FROM ZE_CONSTRAINT WHERE ZE_NAME = 'ORDER_ITEMS_ORDER_FK'"), "ORDERS");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_NAME = 'ORDER_ITEMS_QUANTITY_CK'"), 0);

    // One constraint named: its kind and status are read first.
    ZECT_CvnConstraint uk;
    uk.Lschema_name(ZEST_String("OE"));
    uk.Table_name(ZEST_String("PRODUCTS"));
    uk.Name(ZEST_String("PRODUCTS_NAME_UK"));
    uk.Collect(1);
    EXPECT_EQ(uk.Constraint_type(), ZECT_UNIQUE);
    EXPECT_EQ(uk.Column_count(), 1);
    // Comparing the masked value with the whole mask demands all three bits at once and ignores
    // the others.
    EXPECT_EQ(uk.Get_cindex()->Flags() & 0x62, 0x62);
    ZECT_CvnConstraint gone;
    gone.Lschema_name(ZEST_String("OE"));
    gone.Table_name(ZEST_String("PRODUCTS"));
    gone.Name(ZEST_String("NO_SUCH_UK"));
    try {
        // A constraint that is not in the dictionary is reported by an exception with status 7022.
        gone.Collect(1);
        FAIL() << "a missing constraint was collected";
    } catch (const ZEEX_Error& e) {
        EXPECT_EQ(e.Status(), 7022);
    }
    ClearMessages();
}

TEST_F(ConstraintCollectTest, TheIndexOfAKeyIsFoundByItsColumns)
{
    ZECO_TargetSession target;
    target.Open(ZEST_String(DemoConnect().c_str()));
    ZEID_CvnIndex index;
    index.Lschema_name(ZEST_String("OE"));
    index.Table_name(ZEST_String("CUSTOMERS"));
    index.Name(ZEST_String("SOME_UK"));
    index.Flags(0xc000);
    index.Mod(ZEOB_K_MOD_DEPENDENTS);
    // The list takes the pointer itself, so the new column must live until the list is purged.
    auto add = [&](const char* name) {
        auto* column = new ZEID_Index_column;
        column->Column_name(ZEST_String(name));
        index.Columns().Append(column, ZELI_REFERENCE);
    };
    add("CUST_FIRST_NAME");
    add("CUST_LAST_NAME");
    // The same two columns in the wrong order do not match. Here 7022 comes back as a return
    // value, not as an exception, and the index keeps its name.
    EXPECT_EQ(index.CollectExplicit(), 7022);  // the key order matters
    EXPECT_EQ(index.Name().View(), "SOME_UK");
    // The list must be emptied first, or the second search would run with four key columns.
    ZEID_Index_column::Purge_list(index.Columns());
    add("CUST_LAST_NAME");
    add("CUST_FIRST_NAME");
    // A match returns 7083 and replaces the name SOME_UK with that of the index found.
    EXPECT_EQ(index.CollectExplicit(), 7083);
    EXPECT_EQ(index.Name().View(), "CUSTOMERS_NAME_IX");
    EXPECT_EQ(index.Column_count(), 2);  // read again from the dictionary
    EXPECT_EQ(index.Duplicates(), 1);
    // Searching only fills the object; nothing is written to the repository.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX"), 0);
}
