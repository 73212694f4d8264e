// Segments: defaults, the qualified name by kind, the STORAGE clause, the
// lookup of a schema object's segment and the replacing insert.
#include <gtest/gtest.h>

#include <string>

#include "../../core/tests/zeob_test_env.h"
#include "zeob_types.h"
#include "zesg_segment.h"

// Checks segments first as plain objects, whose names, storage clauses and rollback statements are
// built as text from their fields, and then as rows of a repository. SegmentTest stores a database
// row in SetUp, and its Segment() hands out equal, unsaved segments, so that one can act as the
// lookup, one as the stored row and one as its duplicate. Fields have to be set before the call
// that uses them: the owner, name and kind before Set_qualified_name, the status before Format_RBS
// or Insert.
TEST(Segment, QualifiedNamesByKind)
{
    // The owner is set in every case, yet a rollback segment and kind 0 keep the bare name. The
    // other three add the owner and a suffix, which keeps a table and an index both named ORDERS
    // apart.
    const struct {
        long kind;
        const char* name;
    } cases[] = {{ZESG_TABLE, "SALES.ORDERS_TBL"},
                 {ZESG_INDEX, "SALES.ORDERS_IDX"},
                 {ZESG_CLUSTER, "SALES.ORDERS_CLU"},
                 {ZESG_ROLLBACK, "ORDERS"},
                 {0, "ORDERS"}};
    for (const auto& c : cases) {
        ZESG_CvnSegment segment;
        segment.Owner_name(ZEST_String("SALES"));
        segment.Segment_name(ZEST_String("ORDERS"));
        segment.Segment_type(c.kind);
        segment.Set_qualified_name();
        EXPECT_EQ(segment.Qualified_name().View(), c.name);
        // The expected value is worked out from the kind's number, 1 for kinds 1 to 3 and 0
        // otherwise, so renumbering the constants changes what is expected here.
        EXPECT_EQ(segment.Is_schema_object_segment(), c.kind >= 1 && c.kind <= 3 ? 1 : 0);
    }
    ZESG_CvnSegment fresh;
    EXPECT_EQ(fresh.Type(), 501);
    EXPECT_EQ(fresh.NameLength(), 65);
    EXPECT_TRUE(fresh.AddrStorage_initial()->IsMissing());
    EXPECT_TRUE(fresh.AddrStorage_initial()->UseDefaulted());
    EXPECT_EQ(fresh.Storage(), 0);
}

TEST(Segment, StorageClauseWritesTheValuesThatAreSet)
{
    ZESG_CvnSegment segment;
    // Starts with a character, so that a text left alone can be told from one that was emptied.
    ZEST_String none("X");
    segment.Format_storage_clause(none, 0);
    EXPECT_EQ(none.View(), "X");  // Storage 0: not even the line break

    segment.Storage(1);
    segment.Storage_initial(10240);
    segment.Storage_next(10240);
    // Maxextents of -1 is written as UNLIMITED, while the 121 set further down is written as a
    // number. Minextents is never set and so has no line in the clause.
    segment.Storage_maxextents(-1);
    segment.Storage_freelist_groups(2);
    ZEST_String text;
    text.EnableFormatting(0);
    text += ZEST_String("CREATE INDEX I ON T (C)");
    segment.Format_storage_clause(text, 0);
    EXPECT_EQ(text.View(),
              "CREATE INDEX I ON T (C)\nSTORAGE (\n    INITIAL 10240\n    NEXT 10240\n"
              "    MAXEXTENTS UNLIMITED\n    FREELIST GROUPS 2)");
    ZEST_String defaults;
    segment.Storage_maxextents(121);
    // The second argument of 1 turns the heading into DEFAULT STORAGE. The 18 characters compared
    // are that heading with its leading line break and opening bracket.
    segment.Format_storage_clause(defaults, 1);
    EXPECT_EQ(defaults.View().substr(0, 18), "\nDEFAULT STORAGE (");
    EXPECT_NE(defaults.View().find("MAXEXTENTS 121"), std::string_view::npos);

    // Storage set but every value missing: no empty clause.
    ZESG_CvnSegment empty;
    empty.Storage(1);
    for (long form : {0L, 1L}) {
        ZEST_String nothing("X");
        empty.Format_storage_clause(nothing, form);
        EXPECT_EQ(nothing.View(), "X") << form;
    }
}

class SegmentTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        ZEOB_Base database;
        database.Parent(0);
        database.Type(ZE_K_OBJ_DATABASE);
        database.Name(ZEST_String("DB"));
        database.Insert();
        m_database = database.Id();
    }

    // Returned by value and not yet stored. It names its tablespace but carries no tablespace id,
    // which the lookup or the validation on insert has to find.
    ZESG_CvnSegment Segment()
    {
        ZESG_CvnSegment s;
        s.Database(m_database);
        s.Segment_type(ZESG_TABLE);
        s.Owner_name(ZEST_String("OE"));
        s.Segment_name(ZEST_String("ORDERS"));
        s.Tablespace_name(ZEST_String("USERS"));
        return s;
    }

    long m_database = -999;
};

TEST_F(SegmentTest, FindsItsRowThroughTheTablespaceAndReplacesOnRequest)
{
    // The same probe is asked three times as the rows appear: without a tablespace, without a
    // segment, and with both.
    ZESG_CvnSegment probe = Segment();
    EXPECT_EQ(probe.SelectIdBySchemaObject(), 7053);  // no tablespace row yet
    ZEOB_Base tablespace;
    tablespace.Parent(m_database);
    tablespace.Type(ZE_K_OBJ_TABLESPACE);
    tablespace.Name(ZEST_String("USERS"));
    tablespace.Insert();
    EXPECT_EQ(probe.SelectIdBySchemaObject(), 7053);  // no segment row yet
    // The status is 7053 as before, so this id is what shows that the lookup now got past the
    // tablespace and failed only at the segment.
    EXPECT_EQ(probe.Tablespace(), tablespace.Id());

    ZESG_CvnSegment stored = Segment();
    stored.Size(64);
    stored.Status(0x1);  // validation finds the tablespace by name
    stored.Insert();
    EXPECT_EQ(stored.Tablespace(), tablespace.Id());
    EXPECT_EQ(probe.SelectIdBySchemaObject(), 7083);
    EXPECT_EQ(probe.Id(), stored.Id());

    ZESG_CvnSegment again = Segment();
    // Status 0x1 is not set on this one, so the tablespace id is given by hand.
    again.Tablespace(tablespace.Id());
    // A second row for the same segment is refused while no replace is asked for. The messages
    // this leaves are cleared before the same object is inserted again.
    EXPECT_THROW(again.Insert(), ZEEX_DatabaseException);
    ClearMessages();
    again.Mod(ZEOB_K_MOD_REPLACE);
    again.Size(128);
    again.Insert();
    ZESG_CvnSegment read;
    read.Id(again.Id());
    read.Select();
    EXPECT_EQ(read.Size(), 128);
    // Reading 128 shows that the new row was stored; the count of one shows that it took the place
    // of the row with size 64 and was not added beside it.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 501"), 1);

    // Without its tablespace, validation names what is missing.
    ZESG_CvnSegment lost = Segment();
    lost.Tablespace_name(ZEST_String("NOWHERE"));
    lost.Status(0x1);
    // A tablespace that cannot be found ends in a ZEEX_Warning, unlike the duplicate above, which
    // ends in a database exception.
    EXPECT_THROW(lost.Insert(), ZEEX_Warning);
    ClearMessages();
}

TEST(Segment, RollbackSegmentStatements)
{
    // One object serves all the cases: the storage values are set once, and the loop changes only
    // the status, the public flag and the tablespace.
    ZESG_CvnSegment rbs;
    rbs.Segment_name(ZEST_String("RBS1"));
    rbs.Segment_type(ZESG_ROLLBACK);
    rbs.Tablespace_name(ZEST_String("RBS"));
    rbs.RBS_Public(1);
    rbs.Storage(1);
    rbs.Storage_initial(10240);
    rbs.Storage_next(10240);
    rbs.Storage_minextents(2);
    rbs.Storage_maxextents(121);
    rbs.RBS_Optimal(20480);
    // Collected from the segments' dictionary, which the server refuses in
    // a rollback segment's statement.
    rbs.Storage_freelists(1);
    rbs.Storage_freelist_groups(1);
    // The status picks the statement, 0x8 to create and 0x20 to drop. The drop case is public and
    // has a tablespace as well, but its text mentions neither.
    const struct {
        long status;
        long isPublic;
        const char* tablespace;
        const char* text;
    } cases[] = {
        {0x8, 1, "RBS",
         "\nCREATE PUBLIC ROLLBACK SEGMENT RBS1\n    TABLESPACE RBS\n    STORAGE (\n        INITIAL 10240\n"
         "        NEXT 10240\n        MINEXTENTS 2\n        MAXEXTENTS 121\n        OPTIMAL 20480);"},
        {0x8, 0, "",
         "\nCREATE ROLLBACK SEGMENT RBS1\n    STORAGE (\n        INITIAL 10240\n        NEXT 10240\n"
         "        MINEXTENTS 2\n        MAXEXTENTS 121\n        OPTIMAL 20480);"},
        {0x20, 1, "RBS", "\nDROP ROLLBACK SEGMENT RBS1;"},
        {0x10, 1, "RBS", "\n"},  // a change has no statement
        {0x800, 1, "RBS", ""},  // nothing to do
    };
    for (const auto& c : cases) {
        rbs.Status(c.status);
        rbs.RBS_Public(c.isPublic);
        rbs.Tablespace_name(ZEST_String(c.tablespace));
        // A new text for each case, since formatting adds to what a text already holds.
        ZEST_String text;
        text.RightMargin(76);
        text.EnableFormatting(0);
        rbs.Format_RBS(text);
        EXPECT_EQ(text.View(), c.text) << c.status;
    }
    // The kinds of the dictionary's texts; an unknown one keeps kind 0.
    EXPECT_EQ(ZESG_CvnSegment::Kind_of(ZEST_String("DEFERRED ROLLBACK")), ZESG_DEFERRED_ROLLBACK);
    EXPECT_EQ(ZESG_CvnSegment::Kind_of(ZEST_String("SPACE HEADER")), 0);
    EXPECT_EQ(ZESG_CvnSegment::Kind_of(ZEST_String("index")), 0);  // exact, case-sensitive
    EXPECT_EQ(ZESG_CvnSegment::Rbs_status_of(ZEST_String("NEEDS RECOVERY")), ZESG_RBS_NEEDS_RECOVERY);
    EXPECT_EQ(ZESG_CvnSegment::Rbs_status_of(ZEST_String("BROKEN")), 0);
    // Kind 0 is what Kind_of gives for a text it does not know, so such a segment still has
    // something to show.
    ZEVA_Int kind(0);
    ZEST_String shown;
    ZESG_CvnSegment::Display_type(&kind, shown);
    EXPECT_EQ(shown.View(), "Other");
    ZESG_CvnSegment longName;
    longName.Owner_name(ZEST_String(std::string(30, 'O').c_str()));
    longName.Segment_name(ZEST_String(std::string(30, 'S').c_str()));
    longName.Segment_type(ZESG_TABLE);
    longName.Set_qualified_name();  // the longest parts give 65 characters: the limit
    // 30 for the owner, 1 for the dot, 30 for the name and 4 for a suffix such as _TBL make 65,
    // the NameLength of a fresh segment.
    EXPECT_EQ(longName.Qualified_name().CharCount(), 65u);
}
