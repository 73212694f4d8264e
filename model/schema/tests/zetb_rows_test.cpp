// Tables and views in the repository: both rows written and read back with
// the children numbered, a view's query kept as a shared
// statement (re-formatted on request, replaced on update, a vanished one
// tolerated only on request), the single-column updates, replace on a
// duplicate, deletion of everything that belongs to a table (also without
// its ZE_TABLE row, and by the repository's values), lookups by name and by
// id, the cluster lookup statement and the segment's unlink.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zedm_nodes.h"
#include "zeid_index.h"
#include "zemm_message.h"
#include "zesc_test_env.h"
#include "zesg_segment.h"
#include "zesy_synonym.h"
#include "zetb_table.h"

class TableRowsTest : public SchemaTest {
protected:
    static std::string Id(long id) { return std::to_string(id); }

    // A table of OE with the columns named and a primary key and a check.
    ZETB_CvnTable Table(const char* name, std::initializer_list<const char*> columns)
    {
        // Only an object in memory: nothing is in the repository, and the table has no id to use,
        // until the caller inserts it.
        ZETB_CvnTable table;
        table.Name(ZEST_String(name));
        table.Lschema(m_rows.schema);
        table.Database(m_rows.database);
        table.Lschema_name(ZEST_String("OE"));
        table.Default_lschema_name(ZEST_String("OE"));
        for (const char* c : columns) {
            auto* column = new ZECN_CvnColumn;
            column->Name(ZEST_String(c));
            column->Position(9);  // insert numbers them again
            table.Columns().Append(column, ZELI_REFERENCE);
        }
        for (const char* k : {"PK", "CK"}) {
            auto* constraint = new ZECT_CvnConstraint;
            constraint->Name(ZEST_String((std::string(name) + "_" + k).c_str()));
            // The first letter picks the kind. The key is appended before the check, so for ITEMS
            // they become ITEMS_PK at position 1 and ITEMS_CK at position 2.
            constraint->Constraint_type(k[0] == 'P' ? ZECT_PRIMARY : ZECT_CHECK);
            table.Constraints().Append(constraint, ZELI_REFERENCE);
        }
        return table;
    }

    // The query is plain text here; Insert turns it into a statement row and sets View_id.
    ZETB_CvnTable View(const char* name, const char* query)
    {
        ZETB_CvnTable view;
        view.Name(ZEST_String(name));
        view.Lschema(m_rows.schema);
        view.Database(m_rows.database);
        view.Lschema_name(ZEST_String("OE"));
        view.Table_type(ZETB_VIEW);
        view.View(ZEST_String(query));
        return view;
    }
};

TEST_F(TableRowsTest, BothRowsAndTheChildrenAreWrittenAndReadBack)
{
    ZETB_CvnTable table = Table("ITEMS", {"A", "B", "C"});
    table.Pctfree(15);
    table.Avg_space(300);
    table.Cardinality(1234.0);
    table.Avg_row_len(40);
    table.Insert();
    // The id goes into every query below, so the test stops here if Insert did not set one.
    ASSERT_GT(table.Table(), 0);
    const std::string id = Id(table.Table());
    // Position and name are glued together, so one string checks both. All columns were given
    // position 9, and 1, 2, 3 show that Insert numbered them in list order. The inner ORDER BY
    // fixes the order of the parts.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_POSITION || ZE_NAME, ',') FROM "
                   "(SELECT * FROM ZE_OBJECT WHERE ZE_PARENT = " +
                   id + " AND ZE_TYPE = 402 ORDER BY ZE_POSITION)"),
              "1A,2B,3C");
    // Constraints are numbered from 1 on their own, not on from the three columns.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_POSITION || ZE_NAME, ',') FROM "
                   "(SELECT * FROM ZE_OBJECT WHERE ZE_PARENT = " +
                   id + " AND ZE_TYPE = 403 ORDER BY ZE_POSITION)"),
              "1ITEMS_PK,2ITEMS_CK");
    // After the two parent ids come -999 for a figure never set, then Pctfree 15, Avg_space 300
    // and the cardinality 1234.
    EXPECT_EQ(Text("SELECT ZE_DATABASE || ',' || ZE_LSCHEMA || ',' || ZE_NUM_01 || ',' || ZE_NUM_03 || ',' || "
                   "ZE_NUM_09 || ',' || ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE = " +
                   id),
              Id(m_rows.database) + "," + Id(m_rows.schema) + ",-999,15,300,1234");

    ZETB_CvnTable read;
    read.Table(table.Table());
    // The bit must be set before Select, which otherwise reads no columns or constraints, as the
    // second read below shows.
    read.Mod(ZEOB_K_MOD_DEPENDENTS);
    read.Select(0, 0);
    EXPECT_EQ(read.Name().View(), "ITEMS");
    EXPECT_EQ(read.Pctfree(), 15);
    EXPECT_EQ(read.Initrans(), -999);
    EXPECT_EQ(read.Cardinality(), 1234.0);
    EXPECT_EQ(read.Avg_row_len(), 40);
    EXPECT_EQ(read.Database(), m_rows.database);
    ASSERT_EQ(read.Column_count(), 3);
    // The list counts from 1, so Select(3) is the last of the three columns.
    EXPECT_EQ(static_cast<ZECN_Column*>(read.Columns().Select(3))->Name().View(), "C");
    // The columns read back must be of the derived class, not merely of the base class the list
    // hands out.
    EXPECT_NE(dynamic_cast<ZECN_CvnColumn*>(static_cast<ZECN_Column*>(read.Columns().Select(1))), nullptr);
    ASSERT_EQ(read.Constraint_count(), 2);
    EXPECT_EQ(static_cast<ZECT_Constraint*>(read.Constraints().Select(1))->Name().View(), "ITEMS_PK");

    // Without the children bit: the rows only.
    ZETB_CvnTable alone;
    alone.Table(table.Table());
    alone.Select(0, 0);
    EXPECT_EQ(alone.Column_count(), 0);

    // The single-column updates bind the id and the value to their own
    // placeholders.
    read.Cardinality(99.0);
    read.Update_cardinality();
    read.Analysis_status(0x6);
    read.Update_analysis_status();
    // 0x6 reads back as 6. If id and value were swapped, the update would miss this row and 1234
    // would remain.
    EXPECT_EQ(Text("SELECT ZE_CARD || ',' || ZE_ANALYSIS_STATUS FROM ZE_TABLE WHERE ZE_TABLE = " + id), "99,6");

    // An update rewrites both rows and the children.
    read.Pctused(70);
    // The child is renamed in the list of an object read with its children; Update must carry the
    // change to the child's row too, keeping its position 2.
    static_cast<ZECN_Column*>(read.Columns().Select(2))->Name(ZEST_String("B2"));
    read.Update();
    EXPECT_EQ(Number("SELECT ZE_NUM_04 FROM ZE_TABLE WHERE ZE_TABLE = " + id), 70);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_POSITION || ZE_NAME, ',') FROM "
                   "(SELECT * FROM ZE_OBJECT WHERE ZE_PARENT = " +
                   id + " AND ZE_TYPE = 402 ORDER BY ZE_POSITION)"),
              "1A,2B2,3C");
}

TEST_F(TableRowsTest, ADuplicateIsRefusedOrReplacedOnRequest)
{
    ZETB_CvnTable first = Table("DUP", {"A"});
    first.Insert();
    // Same name but other columns, so the rows left at the end show which of the two tables they
    // belong to.
    ZETB_CvnTable again = Table("DUP", {"X", "Y"});
    EXPECT_THROW(again.Insert(), ZEEX_Exception);
    // The refused insert leaves its messages pending; they are cleared before the next attempt.
    ClearMessages();
    again.Mod(ZEOB_K_MOD_REPLACE);
    again.Insert();
    // Replacing deletes the old table and stores a new one under a new id, so an id kept from
    // before no longer leads anywhere.
    EXPECT_NE(again.Table(), first.Table());
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + Id(first.Table())), 0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_PARENT = " + Id(first.Table())), 0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_PARENT = " + Id(again.Table()) + " AND ZE_TYPE = 402"), 2);
}

TEST_F(TableRowsTest, AViewKeepsItsQueryAsASharedStatement)
{
    // One line of far more than 60 characters, so the re-formatted text below has to be broken.
    const char* query = "SELECT ORDER_ID, CUSTOMER_ID, ORDER_DATE, ORDER_STATUS, ORDER_TOTAL FROM OE.ORDERS "
                        "WHERE ORDER_STATUS > 2 AND ORDER_TOTAL > 1000";
    ZETB_CvnTable view = View("BIG_ORDERS", query);
    view.Insert();
    ASSERT_GT(view.View_id(), 0);
    // The link to the statement is in the ZE_OBJECT row, not in ZE_TABLE.
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_06 FROM ZE_OBJECT WHERE ZE_ID = " + Id(view.Table())), view.View_id());
    EXPECT_EQ(ZETB_Table::IsViewS(view.Table()), 1);
    // The same text under another view name finds the existing statement and adds a reference
    // instead of a second row.
    ZETB_CvnTable twin = View("BIG_ORDERS_TOO", query);
    twin.Insert();
    EXPECT_EQ(twin.View_id(), view.View_id());
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_SQL_ID = " + Id(view.View_id())), 2);

    ZETB_CvnTable plain;
    plain.Table(view.Table());
    plain.Select(0, 0);
    // Without re-formatting the text comes back exactly as it was given.
    EXPECT_EQ(plain.View().View(), query);
    // Re-formatted from its parse tree within a right margin of 60.
    ZETB_CvnTable formatted;
    formatted.Table(view.Table());
    formatted.Select(0, 1);
    const std::string text(formatted.View().View());
    EXPECT_NE(text, query);
    EXPECT_NE(text.find("ORDER_TOTAL > 1000"), std::string::npos) << text;
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_LE(line.size(), 60u) << line;
    // More than one line shows that the text was really broken up.
    EXPECT_GT(count, 1);

    // An update replaces the statement: the old one loses a reference.
    const long old = view.View_id();
    view.View(ZEST_String("SELECT ORDER_ID FROM OE.ORDERS"));
    view.Update();
    EXPECT_NE(view.View_id(), old);
    // The twin still uses the old statement, so its count goes from 2 to 1 and the row stays.
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_SQL_ID = " + Id(old)), 1);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_06 FROM ZE_OBJECT WHERE ZE_ID = " + Id(view.Table())), view.View_id());

    // The statement gone: tolerated only with Mod 0x40.
    Sql("DELETE FROM ZE_SQL WHERE ZE_SQL_ID = " + Id(view.View_id()));
    ZETB_CvnTable strict;
    strict.Table(view.Table());
    EXPECT_THROW(strict.Select(0, 0), ZEEX_Exception);
    // Cleared here so that the count at the end sees only what the tolerant read leaves.
    ClearMessages();
    ZETB_CvnTable tolerant;
    tolerant.Table(view.Table());
    tolerant.Mod(ZEOB_K_MOD_ADDED);
    tolerant.Select(0, 0);
    // The view's row still holds the id of the deleted statement, yet the object reports 0, so a
    // caller can tell that there is no query.
    EXPECT_EQ(tolerant.View_id(), 0);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

TEST_F(TableRowsTest, DeleteTakesEverythingThatBelongsToTheTable)
{
    const long tablespace = zeob_insert_row(m_rows.database, ZE_K_OBJ_TABLESPACE, "USERS");
    ZETB_CvnTable table = Table("GONE", {"A", "B"});
    table.Insert();
    // The second table is the control: what remains at the end must be its rows and no others.
    ZETB_CvnTable kept = Table("KEPT", {"A"});
    kept.Insert();
    // Its index (found by owner and table name), its segment and its
    // cluster lookup statement.
    ZEID_CvnIndex index;
    index.Name(ZEST_String("GONE_IX"));
    index.Lschema(m_rows.schema);
    index.Database(m_rows.database);
    index.Lschema_name(ZEST_String("OE"));
    index.Table_lschema_name(ZEST_String("OE"));
    index.Table_name(ZEST_String("GONE"));
    index.Insert();
    ZESG_CvnSegment segment;
    segment.Parent(tablespace);
    segment.Database(m_rows.database);
    segment.Segment_type(ZESG_TABLE);
    segment.Owner_name(ZEST_String("OE"));
    segment.Segment_name(ZEST_String("GONE"));
    segment.Tablespace_name(ZEST_String("USERS"));
    segment.Insert();
    ASSERT_GT(segment.Id(), 0);
    // B, the second column, becomes the only cluster column. Position, cluster id and column count
    // must all be set before Update, which builds the lookup statement from them. No cluster 77 is
    // stored here, and Update does not need one.
    static_cast<ZECN_CvnColumn*>(table.Columns().Select(2))->Cluster_position(1);
    table.Cluster(77);
    table.Cluster_column_count(1);
    table.Segment_id(segment.Id());
    table.Update();
    ASSERT_GT(table.Cluster_sql(), 0);
    // The one cluster column gives one condition with the placeholder :1.
    EXPECT_EQ(Text("SELECT ZE_STATEMENT FROM ZE_SQL WHERE ZE_SQL_ID = " + Id(table.Cluster_sql())),
              "SELECT ROWID FROM OE.GONE WHERE B = :1");
    // The statement belongs to the tuning session, not to the table, so deleting the table's
    // children alone would not remove it.
    EXPECT_EQ(Number("SELECT ZE_ID FROM ZE_SQL WHERE ZE_SQL_ID = " + Id(table.Cluster_sql())), m_rows.session);

    // The caller's object is out of date: the repository's values decide.
    ZETB_CvnTable stale;
    stale.Table(table.Table());
    // The object knows only its id, and its segment is given as 0 against the repository's real
    // one; the segment must still be deleted.
    stale.Segment_id(0);
    stale.Delete(1);
    const std::string id = Id(table.Table());
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + id + " OR ZE_PARENT = " + id), 0);
    EXPECT_EQ(Count("ZE_TABLE", "ZE_TABLE = " + id), 0);
    EXPECT_EQ(Count("ZE_COLUMN", "1 = 1"), 1);  // KEPT's
    // KEPT_PK and KEPT_CK.
    EXPECT_EQ(Count("ZE_CONSTRAINT", "1 = 1"), 2);
    EXPECT_EQ(Count("ZE_INDEX", "ZE_TABLE_NAME = 'GONE'"), 0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + Id(segment.Id())), 0);
    // The cluster lookup was the only statement stored, so the whole table is empty once it is
    // gone.
    EXPECT_EQ(Count("ZE_SQL", "1 = 1"), 0);
    // The column A and the two constraints.
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_PARENT = " + Id(kept.Table())), 3);

    // A table whose ZE_TABLE row is gone is deleted all the same.
    Sql("DELETE FROM ZE_TABLE WHERE ZE_TABLE = " + Id(kept.Table()));
    ZETB_CvnTable partial;
    partial.Table(kept.Table());
    partial.Delete(0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + Id(kept.Table()) + " OR ZE_PARENT = " + Id(kept.Table())), 0);
}

TEST_F(TableRowsTest, LookupsByNameAndById)
{
    ZETB_CvnTable table = Table("FOUND", {"A"});
    table.Insert();
    ZETB_CvnTable byName;
    byName.Lschema(m_rows.schema);
    byName.Name(ZEST_String("FOUND"));
    byName.SelectByName();
    EXPECT_EQ(byName.Table(), table.Table());
    // Only the schema's id was given; its name is filled in by the read.
    EXPECT_EQ(byName.Lschema_name().View(), "OE");

    ZETB_CvnTable idOnly;
    idOnly.Lschema(m_rows.schema);
    idOnly.Name(ZEST_String("FOUND"));
    idOnly.SelectIdByName();
    EXPECT_EQ(idOnly.Table(), table.Table());

    ZETB_CvnTable missing;
    missing.Lschema(m_rows.schema);
    missing.Name(ZEST_String("NOT_THERE"));
    EXPECT_THROW(missing.SelectIdByName(), ZEEX_Exception);
    ClearMessages();
    EXPECT_THROW(missing.SelectByName(), ZEEX_Exception);
    ClearMessages();
    // A name that does not exist is an ordinary result for Lookup, which returns 0, while both
    // selects above throw.
    EXPECT_EQ(missing.Lookup(), 0);

    ZETB_CvnTable lookup;
    lookup.Lschema(m_rows.schema);
    lookup.Name(ZEST_String("FOUND"));
    EXPECT_EQ(lookup.Lookup(), 1);
    EXPECT_EQ(lookup.Table(), table.Table());
    // Through synonyms: a private one of the schema, a PUBLIC one of the
    // database, a chain of both; a loop and a synonym of a sequence give 0.
    const long sequence = zeob_insert_row(m_rows.schema, ZE_K_OBJ_SEQUENCE, "SEQ");
    ASSERT_GT(sequence, 0);
    struct Syn {
        const char *owner, *name, *refOwner, *refName;
    };
    // VIA_PUB leads to PUBLIC's PUB and from there to OE.FOUND. LOOP_A is stored before its target
    // LOOP_B exists, so inserting a synonym does not require the target.
    for (const Syn& syn : {Syn{"OE", "ALIAS", "OE", "FOUND"}, Syn{"PUBLIC", "PUB", "OE", "FOUND"},
                           Syn{"OE", "VIA_PUB", "PUBLIC", "PUB"}, Syn{"OE", "LOOP_A", "OE", "LOOP_B"},
                           Syn{"OE", "LOOP_B", "OE", "LOOP_A"}, Syn{"OE", "NUMBERS", "OE", "SEQ"}}) {
        ZESY_CvnSynonym s;
        s.Name(ZEST_String(syn.name));
        if (std::string(syn.owner) == "PUBLIC")
            s.Public(1);
        else
            s.Parent_name(ZEST_String(syn.owner));
        s.Ref_object_owner_name(ZEST_String(syn.refOwner));
        s.Ref_object_name(ZEST_String(syn.refName));
        s.Db_link(ZEST_String(""));
        s.Database(m_rows.database);
        // A PUBLIC synonym hangs under the database, a private one under the schema. Public must
        // be set before this line, since it decides the parent.
        s.Parent(s.Public() != 0 ? m_rows.database : m_rows.schema);
        s.Default_lschema_name(s.Parent_name());
        s.Status(0x801);
        s.Insert();
    }
    // Only the first entry names std::pair: the list's type is deduced from it and the others are
    // converted to it.
    for (const auto& [name, found] :
         {std::pair{"ALIAS", 1L}, {"PUB", 1L}, {"VIA_PUB", 1L}, {"LOOP_A", 0L}, {"NUMBERS", 0L}}) {
        ZETB_CvnTable named;
        named.Lschema(m_rows.schema);
        // The database is given as well as the schema because PUBLIC synonyms are stored under it.
        named.Database(m_rows.database);
        named.Name(ZEST_String(name));
        EXPECT_EQ(named.Lookup(), found) << name;
        if (found != 0) {
            EXPECT_EQ(named.Table(), table.Table()) << name;
        }
    }
    // The base class does not search the repository: its Lookup gives 0 even for a table that is
    // stored.
    ZETB_Table plain;
    plain.Lschema(m_rows.schema);
    plain.Name(ZEST_String("FOUND"));
    EXPECT_EQ(plain.Lookup(), 0);

    EXPECT_EQ(ZETB_Table::IsViewS(table.Table()), 0);
    // An id without a row also gives 0, so 0 does not prove that a table exists.
    EXPECT_EQ(ZETB_Table::IsViewS(987654), 0);

    // The navigator's table node reads both rows (its folders list the
    // children).
    Sql("UPDATE ZE_TABLE SET ZE_NUM_03 = 33 WHERE ZE_TABLE = " + Id(table.Table()));
    ZEDM_DIR_Table node;
    node.Id(table.Table());
    node.Type(ZE_K_OBJ_TABLE);
    auto* loaded = dynamic_cast<ZETB_CvnTable*>(node.LoadObject(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Name().View(), "FOUND");
    // 33 was written straight to ZE_TABLE, so finding it shows that the node read that row as well
    // as the name's row.
    EXPECT_EQ(loaded->Pctfree(), 33);
    EXPECT_EQ(loaded->Column_count(), 0);
}

TEST_F(TableRowsTest, DeletingTheSegmentUnlinksItsTable)
{
    const long tablespace = zeob_insert_row(m_rows.database, ZE_K_OBJ_TABLESPACE, "USERS");
    ZESG_CvnSegment segment;
    segment.Parent(tablespace);
    segment.Database(m_rows.database);
    segment.Segment_type(ZESG_TABLE);
    segment.Owner_name(ZEST_String("OE"));
    segment.Segment_name(ZEST_String("LINKED"));
    segment.Tablespace_name(ZEST_String("USERS"));
    segment.Insert();
    ZETB_CvnTable table = Table("LINKED", {"A"});
    // The link is kept on the table's side and must be set before Insert, as nothing in the
    // segment names the table's id.
    table.Segment_id(segment.Id());
    table.Insert();
    // A fresh object with nothing but the id, so the table to unlink has to be found in the
    // repository.
    ZESG_CvnSegment gone;
    gone.Id(segment.Id());
    gone.Delete(0);
    // The table itself stays; only its segment id in ZE_NUM_08 goes back to 0.
    EXPECT_EQ(Number("SELECT ZE_NUM_08 FROM ZE_TABLE WHERE ZE_TABLE = " + Id(table.Table())), 0);
    // The mask tests bit 0x1 alone, so other status bits may be set as well.
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(table.Table())) & 0x1, 1);
}
