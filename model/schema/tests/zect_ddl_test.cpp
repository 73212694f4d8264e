// Constraint DDL, validation and analysis set-up: clause goldens (disabled
// key, USING INDEX with the values that are set, foreign keys with and
// without owner, unnamed columns), naming and column binding with its
// recovery, the key's supporting index found or created.
#include <gtest/gtest.h>

#include <string>

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zeid_index.h"
#include "zesc_test_env.h"

namespace {

// Checks constraint text and constraint set-up in two groups. The clause tests build constraints
// in memory with Key, render them through Clause and compare whole strings, so line breaks and
// indentation count as part of the result. The fixture tests work on a repository: Column stores
// the table's columns, Stored builds a key on column names, Insert binds those names to column
// ids, and Analysis_setup then links or creates the supporting index. Results are read both from
// the object and by SQL, so memory and rows are held to the same answer.
ZECT_CvnConstraint Key(const char* name, zect_type_t type,
                       std::initializer_list<std::pair<const char*, const char*>> columns)
{
    ZECT_CvnConstraint c;
    c.Name(ZEST_String(name));
    c.Constraint_type(type);
    for (const auto& [column, ref] : columns) {
        auto* k = new ZECT_Constraint_column;
        k->Column_name(ZEST_String(column));
        k->Ref_column_name(ZEST_String(ref));
        // Nothing here deletes the column after Append, so from then on the constraint's list is
        // the only holder of the pointer.
        c.Columns().Append(k, ZELI_REFERENCE);
    }
    return c;
}

std::string Clause(ZECT_CvnConstraint& c)
{
    ZEST_String text;
    text.EnableFormatting(0);
    c.Format(text);
    // The clause nests its indentation, up to twelve blanks inside STORAGE. The margin has to be
    // back at 0 when Format returns, or text added later to the same buffer would start indented.
    EXPECT_EQ(text.LeftMargin(), 0u);
    return std::string(text.View());
}

}  // namespace

TEST(ConstraintDdl, ClausesByKind)
{
    // ORDER_ID can stand bare, while the lower-case name with a blank must come out in double
    // quotes. The reference names stay empty because only a foreign key writes them.
    ZECT_CvnConstraint pk = Key("ORDERS_PK", ZECT_PRIMARY, {{"ORDER_ID", ""}, {"line no", ""}});
    EXPECT_EQ(Clause(pk), "CONSTRAINT ORDERS_PK\n    PRIMARY KEY (ORDER_ID,\"line no\")");
    pk.Disable(1);
    EXPECT_EQ(Clause(pk), "CONSTRAINT ORDERS_PK\n    PRIMARY KEY (ORDER_ID,\"line no\")\n    DISABLE");

    // An implicit index with a subset of storage values.
    ZECT_CvnConstraint uk = Key("Name UK", ZECT_UNIQUE, {{"NAME", ""}});
    uk.Index_id(42);
    // The test changes the constraint's own index through this pointer and keeps using it after
    // Clause has run, so each later change shows in the next rendering.
    ZEID_CvnIndex* index = uk.Get_cindex();
    // 0x62 is 0x22 plus 0x40. The same index with 0x22 loses its USING INDEX part further down, so
    // bit 0x40 is what brings it in.
    index->Flags(0x62);
    index->Pctfree(5);
    index->Segment().Tablespace_name(ZEST_String("OE_INDEX"));
    index->Segment().Storage(1);
    // Of the extent figures only INITIAL and MAXEXTENTS are given, and only these two appear in
    // the expected text: a value that is not set is left out instead of being written with a
    // placeholder.
    index->Segment().Storage_initial(51200);
    index->Segment().Storage_maxextents(121);
    EXPECT_EQ(Clause(uk),
              "CONSTRAINT \"Name UK\"\n    UNIQUE (NAME) USING INDEX\n        PCTFREE 5\n        "
              "TABLESPACE OE_INDEX\n        STORAGE (\n            INITIAL 51200\n            "
              "MAXEXTENTS 121)");
    // Unlimited extents are written as the index and table statements
    // write them; free lists and their groups each with its own value.
    index->Segment().Storage_maxextents(-1);
    index->Segment().Storage_freelists(4);
    index->Segment().Storage_freelist_groups(2);
    EXPECT_EQ(Clause(uk),
              "CONSTRAINT \"Name UK\"\n    UNIQUE (NAME) USING INDEX\n        PCTFREE 5\n        "
              "TABLESPACE OE_INDEX\n        STORAGE (\n            INITIAL 51200\n            "
              "MAXEXTENTS UNLIMITED\n            FREELISTS 4\n            FREELIST GROUPS 2)");
    index->Flags(0x22);  // created explicitly: no USING INDEX
    // The storage values are still in the index at this point, yet none is written: the flag
    // decides, not the presence of values.
    EXPECT_EQ(Clause(uk), "CONSTRAINT \"Name UK\"\n    UNIQUE (NAME)");

    // The third pair has no names and must vanish from both lists without leaving a stray comma.
    ZECT_CvnConstraint fk = Key("FK", ZECT_FOREIGN, {{"A", "X"}, {"B", "Y"}, {"", ""}});
    fk.Ref_lschema_name(ZEST_String("S"));
    fk.Ref_table_name(ZEST_String("T"));
    // Referenced columns after the first are aligned under it. "    REFERENCES " takes 15
    // characters and "S.T (" another 5, so Y is indented by 20.
    EXPECT_EQ(Clause(fk), "CONSTRAINT FK\n    FOREIGN KEY (A,B)\n    REFERENCES S.T (X,\n                    Y)");
    fk.Ref_lschema_name(ZEST_String(""));
    // An empty owner takes its dot with it. The prefix is two characters shorter, so Y moves from
    // 20 blanks to 18.
    EXPECT_EQ(Clause(fk), "CONSTRAINT FK\n    FOREIGN KEY (A,B)\n    REFERENCES T (X,\n                  Y)");

    ZECT_CvnConstraint empty = Key("E", ZECT_UNIQUE, {{"", ""}});
    // With no named column the parentheses are not written at all, but the blank after the keyword
    // is, and the comparison includes it.
    EXPECT_EQ(Clause(empty), "CONSTRAINT E\n    UNIQUE ");
}

TEST(ConstraintDdl, HostileNamesAreQuotedEverywhere)
{
    // The longest name that is accepted. With it the owner and its dot end at 15 + 30 + 1 = 46
    // characters, and the rest of the reference on the same line would reach 109; after the break
    // the second line has only 67.
    const std::string thirty(30, 'K');
    // Lower case alone is enough for quotes, as oe shows against OE. A double quote inside a name
    // is doubled, so SAY"HI is written "SAY""HI", while an apostrophe is left as it is.
    const struct {
        std::string name, column, owner, table, clause;
    } cases[] = {
        {"o'key", "a b", "oe", "My Table",
         "CONSTRAINT \"o'key\"\n    FOREIGN KEY (\"a b\")\n    REFERENCES \"oe\".\"My Table\" (\"a b\")"},
        {"SAY\"HI", "Col", "OE", "T",
         "CONSTRAINT \"SAY\"\"HI\"\n    FOREIGN KEY (\"Col\")\n    REFERENCES OE.T (\"Col\")"},
        {thirty, thirty, thirty, thirty,
         // The reference passes the right margin: the text wraps after the
         // owner's dot.
         "CONSTRAINT " + thirty + "\n    FOREIGN KEY (" + thirty + ")\n    REFERENCES " + thirty + ".\n    " + thirty +
             " (" + thirty + ")"},
    };
    for (const auto& c : cases) {
        ZECT_CvnConstraint fk = Key(c.name.c_str(), ZECT_FOREIGN, {{c.column.c_str(), c.column.c_str()}});
        fk.Ref_lschema_name(ZEST_String(c.owner.c_str()));
        fk.Ref_table_name(ZEST_String(c.table.c_str()));
        EXPECT_EQ(Clause(fk), c.clause) << c.name;
    }
    // 31 characters: refused, the old name kept.
    ZECT_CvnConstraint key = Key("K", ZECT_PRIMARY, {});
    EXPECT_THROW(key.Name(ZEST_String((thirty + "K").c_str())), ZEEX_Exception);
    EXPECT_EQ(key.Name().View(), "K");
    // This test has no fixture to clean up after it, so it empties the message queue itself after
    // the refused name.
    ZEMM_Message::Purge();
}

class ConstraintSetupTest : public SchemaTest {
protected:
    // Stores one column of the fixture's table and returns the id the repository gave it. The
    // default of -999 stands for a size that is not set.
    long Column(const char* name, long size = -999)
    {
        ZECN_CvnColumn c;
        c.Table(m_rows.table);
        c.Name(ZEST_String(name));
        c.Size(size);
        c.Insert();
        return c.Column();
    }

    // Builds the key in memory only; the test itself calls Insert, AddFromUI or Analysis_setup.
    // The columns carry names but no ids, because finding the ids is the work being tested. The
    // type is primary unless the test changes it afterwards.
    ZECT_CvnConstraint Stored(const char* name, std::initializer_list<const char*> columns)
    {
        ZECT_CvnConstraint c = Key(name, ZECT_PRIMARY, {});
        c.Table(m_rows.table);
        c.Lschema(m_rows.schema);
        c.Database(m_rows.database);
        c.Lschema_name(ZEST_String("OE"));
        c.Table_name(ZEST_String("ORDERS"));
        for (const char* n : columns) {
            auto* k = new ZECT_Constraint_column;
            k->Column_name(ZEST_String(n));
            c.Columns().Append(k, ZELI_REFERENCE);
        }
        c.Status(0x1);
        return c;
    }
};

TEST_F(ConstraintSetupTest, ValidationNamesTheKeyAndBindsItsColumns)
{
    // The columns must be stored before the key, since binding looks them up by name in the table.
    const long a = Column("A");
    const long b = Column("B");
    ZECT_CvnConstraint unnamed = Stored("", {"A", "B"});
    unnamed.Insert();
    // Only the 14 characters of the fixed prefix are compared; what follows them is generated.
    EXPECT_EQ(unnamed.Name().View().substr(0, 14), "ZE$CONSTRAINT_");
    // Select counts from 1, so 1 and 2 are the first and second key columns.
    EXPECT_EQ(static_cast<ZECT_Constraint_column*>(unnamed.Columns().Select(1))->Column(), a);
    EXPECT_EQ(static_cast<ZECT_Constraint_column*>(unnamed.Columns().Select(2))->Column(), b);
    EXPECT_EQ(Number("SELECT ZE_COLUMN FROM ZE_CONSTRAINT_COLUMN WHERE ZE_POSITION = 2"), b);

    ZECT_CvnConstraint wrong = Stored("BAD_PK", {"A", "NO_SUCH"});
    try {
        wrong.Insert();
        FAIL() << "a key on a missing column was stored";
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), 7073);
    }
    // One missing column, one message.
    long missing = 0;
    // The messages are counted by id, not by the queue's length, so other messages may be pending
    // without upsetting the check.
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        missing += ZEMM_Message::Pending(i)->Id() == 7073 ? 1 : 0;
    EXPECT_EQ(missing, 1);
    ClearMessages();
    // After the failed insert both the constraint and its table's row must carry bit 0x1, and no
    // object row may remain under the key's name.
    EXPECT_EQ(wrong.Status() & 0x1, 0x1);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_rows.table)) & 0x1, 1);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_NAME = 'BAD_PK'"), 0);

    // Through the property page the message waits and nothing is stored.
    ZECT_CvnConstraint page = Stored("PAGE_PK", {"NO_SUCH"});
    EXPECT_THROW(page.AddFromUI(), ZEEX_Warning);
    missing = 0;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        missing += ZEMM_Message::Pending(i)->Id() == 7073 ? 1 : 0;
    EXPECT_EQ(missing, 1);
    ClearMessages();
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_NAME = 'PAGE_PK'"), 0);
}

TEST_F(ConstraintSetupTest, AnalysisSetupLinksAnIndexWithTheKeyColumnsOrCreatesOne)
{
    // The sizes differ and add up to 30, the record size expected later of an index on both
    // columns.
    const long a = Column("A", 10);
    const long b = Column("B", 20);
    auto storeIndex = [&](const char* name, std::initializer_list<long> columns) {
        ZEID_CvnIndex index;
        index.Lschema(m_rows.schema);
        index.Database(m_rows.database);
        index.Table(m_rows.table);
        index.Name(ZEST_String(name));
        for (long c : columns) {
            auto* k = new ZEID_Index_column;
            k->Column(c);
            // The name is derived from the id: whatever is not a is called B, so this helper fits
            // just these two columns.
            k->Column_name(ZEST_String(c == a ? "A" : "B"));
            index.Columns().Append(k, ZELI_REFERENCE);
        }
        index.Insert();
        return index.Index();
    };
    // Stored ahead of the matching index, so a search that ignored the order of the key columns
    // could pick this one and fail the test.
    const long reversed = storeIndex("BA_IX", {b, a});
    const long same = storeIndex("AB_IX", {a, b});
    ZECT_CvnConstraint pk = Stored("PK", {"A", "B"});
    pk.Insert();
    pk.Analysis_setup();
    EXPECT_EQ(pk.Index_id(), same);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(pk.Constraint())), same);
    // Linking marks the chosen index with 0x22, and the index that was passed over keeps flags of
    // 0.
    EXPECT_EQ(Number("SELECT ZE_FLAGS FROM ZE_INDEX WHERE ZE_INDEX = " + std::to_string(same)) & 0x22, 0x22);
    EXPECT_EQ(Number("SELECT ZE_FLAGS FROM ZE_INDEX WHERE ZE_INDEX = " + std::to_string(reversed)), 0);

    // Only the reversed order left: a new implicit index.
    ZECT_CvnConstraint uk = Stored("UK", {"B", "A"});
    uk.Constraint_type(ZECT_UNIQUE);
    uk.Insert();
    // BA_IX has exactly this key's order and would be linked. Without its column rows it can no
    // longer match, and AB_IX has the columns the wrong way round.
    Sql("DELETE FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = " + std::to_string(reversed));
    uk.Analysis_setup();
    EXPECT_NE(uk.Index_id(), reversed);
    // A created index has the 0x22 of a linked one plus 0x40, the bit that makes the clause write
    // USING INDEX.
    EXPECT_EQ(Number("SELECT ZE_FLAGS FROM ZE_INDEX WHERE ZE_INDEX = " + std::to_string(uk.Index_id())) & 0x62, 0x62);
    // The new index is set up as the table's others were: its table, its
    // key columns bound to the table's in the key's order, its size.
    const std::string created = std::to_string(uk.Index_id());
    EXPECT_EQ(Number("SELECT ZE_TABLE FROM ZE_INDEX WHERE ZE_INDEX = " + created), m_rows.table);
    EXPECT_EQ(Number("SELECT ZE_RECORD_SIZE FROM ZE_INDEX WHERE ZE_INDEX = " + created), 30);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_COLUMN, ' ') FROM (SELECT ZE_COLUMN FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = " +
                   created + " ORDER BY ZE_POSITION)"),
              std::to_string(b) + " " + std::to_string(a));

    // A foreign key, a disabled key and a key with its index: no change.
    const long indexes = Count("ZE_INDEX", "1 = 1");
    // No index covers A alone, so if the foreign or the disabled key were not skipped, a new index
    // would have to appear in the count.
    ZECT_CvnConstraint fk = Stored("FK", {"A"});
    fk.Constraint_type(ZECT_FOREIGN);
    fk.Analysis_setup();
    ZECT_CvnConstraint off = Stored("OFF", {"A"});
    off.Disable(1);
    off.Analysis_setup();
    pk.Analysis_setup();
    EXPECT_EQ(Count("ZE_INDEX", "1 = 1"), indexes);
    EXPECT_EQ(fk.Index_id() + off.Index_id(), 0);
}
