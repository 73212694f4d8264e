// Columns: datatype names and texts, copies, the two repository rows, the
// loader, the DDL and volume-file lines and the cardinality attribute.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zecn_column.h"
#include "zesc_test_env.h"
#include "zeut_workbench.h"

// Takes a column object from its static text helpers through to its stored rows. The plain tests
// stay in memory and cover type names to codes, codes to type texts, copying, and the lines built
// from status and cardinality. The ColumnTest cases store columns under the table and schema rows
// of the fixture. They then look at the result from two sides, through a second object that reads
// the rows back and through direct queries. A column is one ZE_OBJECT row plus one ZE_COLUMN
// statistics row under the same id, so the queries check both tables.
TEST(ColumnDatatype, NamesMapToCodes)
{
    // The lookup ignores case and surrounding blanks, so "  Varchar2 " is found. The text must
    // otherwise match a whole name: "NUMBER(10)" is not cut at the parenthesis, and double
    // precision is known only in its underscore spelling. Unknown and empty names give
    // ZECN_UNDEFINED rather than an error.
    const struct {
        const char* name;
        zecn_datatype_t code;
    } cases[] = {
        {"long raw", ZECN_LONG_RAW},
        {"  Varchar2 ", ZECN_VARCHAR2},
        {"NUMBER", ZECN_NUMBER},
        {"DOUBLE PRECISION", ZECN_UNDEFINED},
        {"NUMBER(10)", ZECN_UNDEFINED},
        {"", ZECN_UNDEFINED},
        {"double_precision", ZECN_NUMBER},
        {"LONG VARCHAR", ZECN_LONG_VARCHAR},
        {"char", ZECN_CHAR},
        {"VARCHAR", ZECN_VARCHAR},
        {"date", ZECN_DATE},
        {"MLSLABEL", ZECN_MLSLABEL},
        {"rowid", ZECN_ROWID},
        {"RAW", ZECN_RAW},
        {"LONG", ZECN_LONG},
        {"integer", ZECN_NUMBER},
        {"CLOB", ZECN_UNDEFINED},
    };
    // The message puts the name in quotes, so a failing case with blanks or an empty name can
    // still be recognised.
    for (const auto& c : cases)
        EXPECT_EQ(ZECN_CvnColumn::Get_datatype(ZEST_String(c.name)), c.code) << "'" << c.name << "'";
}

TEST(ColumnDatatype, TextsCarrySizePrecisionAndScale)
{
    // For NUMBER the precision decides: 10 and 2 give (10,2), a scale of 0 drops the second
    // figure, and without a precision the scale is ignored, so 0 and 2 give plain NUMBER. CHAR
    // leaves out a size of 1. DATE and LONG RAW leave out the size even when one is passed. A code
    // that names no type gives UNDEFINED.
    const struct {
        zecn_datatype_t type;
        long size, precision, scale;
        const char* text;
    } cases[] = {
        {ZECN_NUMBER, 0, 10, 2, "NUMBER(10,2)"},
        {ZECN_NUMBER, 0, 10, 0, "NUMBER(10)"},
        {ZECN_NUMBER, 0, 0, 2, "NUMBER"},
        {ZECN_NUMBER, -999, -999, -999, "NUMBER"},
        {ZECN_CHAR, 1, 0, 0, "CHAR"},
        {ZECN_CHAR, 5, 0, 0, "CHAR(5)"},
        {ZECN_VARCHAR, 0, 0, 0, "VARCHAR"},
        {ZECN_VARCHAR2, 30, 0, 0, "VARCHAR2(30)"},
        {ZECN_RAW, 16, 0, 0, "RAW(16)"},
        {ZECN_LONG_RAW, 16, 0, 0, "LONG RAW"},
        {ZECN_DATE, 7, 0, 0, "DATE"},
        {static_cast<zecn_datatype_t>(12), 5, 1, 1, "UNDEFINED"},
        {ZECN_UNDEFINED, 5, 1, 1, "UNDEFINED"},
        {ZECN_LONG_VARCHAR, 8, 0, 0, "LONG VARCHAR(8)"},
    };
    for (const auto& c : cases) {
        // Starting from "x " shows that the type text is appended and the caller's text is kept.
        ZEST_String text("x ");
        ZECN_CvnColumn::Format_datatype(text, c.type, c.size, c.precision, c.scale);
        EXPECT_EQ(text.View(), std::string("x ") + c.text);
    }
    ZEST_String name;
    // The short call relies on default size, precision and scale. Both calls append to the same
    // string, which is why the two words run together.
    ZECN_CvnColumn::Format_datatype(name, ZECN_NUMBER);
    ZECN_CvnColumn::Format_datatype(name, static_cast<zecn_datatype_t>(-3));
    EXPECT_EQ(name.View(), "NUMBERUNDEFINED");
}

TEST(ColumnCopy, StatisticsStartAtZeroAndACloneIsAPlainColumn)
{
    // Values are set away from zero, so a zero in the copy below must come from a reset.
    ZECN_CvnColumn column;
    column.Name(ZEST_String("ORDER_ID"));
    column.Datatype(ZECN_NUMBER);
    column.Size(22);
    column.Precision(12);
    column.Scale(2);
    column.Table(7);
    column.Database(3);
    column.Cardinality(5000);
    column.Upd_max(4);
    column.Upd_sum(9);
    column.AddrCollected_datatype()->Copy("NUMBER");
    // The copy constructor takes over the description and the table id, but the statistics and the
    // database id start again at 0.
    ZECN_CvnColumn copy(column);
    EXPECT_EQ(copy.Name().View(), "ORDER_ID");
    EXPECT_EQ(copy.Datatype(), ZECN_NUMBER);
    EXPECT_EQ(copy.Precision(), 12);
    EXPECT_EQ(copy.Scale(), 2);
    EXPECT_EQ(copy.Table(), 7);
    EXPECT_EQ(copy.Cardinality(), 0.0);
    EXPECT_EQ(copy.Upd_max(), 0.0);
    EXPECT_EQ(copy.Upd_sum(), 0.0);
    EXPECT_EQ(copy.Database(), 0);
    EXPECT_EQ(copy.Collected_datatype().View(), "NUMBER");
    // Clone hands over a new object that the caller must free, hence the unique_ptr. It yields the
    // base class even when called on a ZECN_CvnColumn, so code that needs the derived type cannot
    // get it back by a cast.
    std::unique_ptr<ZEEL_Element> clone(column.Clone());
    auto* plain = dynamic_cast<ZECN_Column*>(clone.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<ZECN_CvnColumn*>(clone.get()), nullptr);
    EXPECT_EQ(plain->Size(), 22);
    EXPECT_EQ(plain->Cardinality(), 0.0);
    // The cluster position is the stored attribute of the statement id.
    column.Cluster_position(3);
    EXPECT_EQ(column.Sql_id(), 3);
}

class ColumnTest : public SchemaTest {
protected:
    // Builds a column that is not stored yet, with only its table id, name and position set; each
    // test adds what it needs.
    ZECN_CvnColumn Column(const char* name, long position = 0)
    {
        ZECN_CvnColumn c;
        c.Table(m_rows.table);
        c.Name(ZEST_String(name));
        c.Position(position);
        return c;
    }
};

TEST_F(ColumnTest, InsertSelectUpdateAndDeleteKeepBothRowsInStep)
{
    ZECN_CvnColumn column = Column("ORDER_ID");
    column.Datatype(ZECN_NUMBER);
    column.Precision(12);
    column.Lschema(m_rows.schema);
    column.Table_name(ZEST_String("ORDERS"));
    column.Cardinality(20000);
    column.Upd_avg(1.5);
    // Insert assigns the id that Column() returns afterwards, and the queries below use that id
    // for both tables.
    column.Insert();
    ASSERT_GT(column.Column(), 0);
    EXPECT_EQ(Number("SELECT ZE_CARD FROM ZE_COLUMN WHERE ZE_COLUMN = " + std::to_string(column.Column())), 20000);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(column.Column())), 3);

    ZECN_CvnColumn read;
    // Only the id is set before Select, so the values checked next can only have come from the
    // rows.
    read.Column(column.Column());
    read.Select(0);
    EXPECT_EQ(read.Name().View(), "ORDER_ID");
    EXPECT_EQ(read.Precision(), 12);
    EXPECT_EQ(read.Table_name().View(), "ORDERS");
    EXPECT_EQ(read.Cardinality(), 20000.0);
    EXPECT_EQ(read.Upd_avg(), 1.5);

    // One value from each row is changed: the cardinality lives in ZE_COLUMN, the precision in
    // ZE_NUM_ATTR_10 of ZE_OBJECT. An Update that wrote just one of the rows would fail one of the
    // two checks.
    read.Cardinality(-1);
    read.Precision(14);
    read.Update();
    EXPECT_EQ(Number("SELECT ZE_CARD FROM ZE_COLUMN WHERE ZE_COLUMN = " + std::to_string(column.Column())), -1);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_10 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(column.Column())), 14);

    // Table id and name are enough here; SelectByName fills in the id.
    ZECN_CvnColumn byName = Column("ORDER_ID");
    byName.SelectByName();
    EXPECT_EQ(byName.Column(), column.Column());

    // Duplicate names are refused by the object row.
    ZECN_CvnColumn twin = Column("ORDER_ID");
    EXPECT_THROW(twin.Insert(), ZEEX_DatabaseException);

    column.Delete(0);
    EXPECT_EQ(Count("ZE_COLUMN", "ZE_COLUMN = " + std::to_string(column.Column())), 0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + std::to_string(column.Column())), 0);
    column.Delete(0);  // nothing left: no error
    ZECN_CvnColumn gone = Column("ORDER_ID");
    // A lookup by name that finds nothing throws a warning, unlike the repeated Delete above.
    EXPECT_THROW(gone.SelectByName(), ZEEX_Warning);
}

TEST_F(ColumnTest, MissingStatisticsRowKeepsTheValues)
{
    ZECN_CvnColumn column = Column("NOTE");
    column.Insert();
    // Only the statistics row goes. The ZE_OBJECT row stays, so the Select below still finds the
    // column.
    Sql("DELETE FROM ZE_COLUMN");
    ZECN_CvnColumn read;
    read.Column(column.Column());
    // The 77 is set before Select to show that a missing statistics row leaves the old value alone
    // instead of zeroing it.
    read.Cardinality(77);
    read.Select(0);
    EXPECT_EQ(read.Cardinality(), 77.0);
    read.Cardinality(5);
    read.Update_cardinality();  // no row: nothing, no error
    EXPECT_EQ(Count("ZE_COLUMN", "1 = 1"), 0);
}

TEST_F(ColumnTest, LoadInPositionOrderWithAStatusMask)
{
    // Insertion order is C, A, B while the positions give A, B, C, so a list that came back in
    // insertion order would be noticed.
    const char* names[] = {"C", "A", "B"};
    const long positions[] = {3, 1, 2};
    // Insert validates (clears bit 0x1): the marks are set afterwards.
    const long marks[] = {0x1, 0, 0x801};
    for (int i = 0; i < 3; ++i) {
        ZECN_CvnColumn c = Column(names[i], positions[i]);
        // C gets 10, A gets 11 and B gets 12, which is why the first loaded column is expected to
        // have 11.
        c.Cardinality(i + 10);
        c.Insert();
        if (marks[i] != 0)
            c.Set_status(marks[i]);
    }
    // The probe only supplies the table id. A mask of 0 means no filter, so all three columns are
    // loaded.
    ZECN_Column probe;
    probe.Table(m_rows.table);
    ZELI_List all;
    probe.LoadRepositoryColumns(all, 0);
    ASSERT_EQ(all.Count(), 3);
    std::string order;
    for (const ZELI_ListEntry* e = all.Head(); e != nullptr; e = e->Next())
        order += std::string(static_cast<ZECN_Column*>(e->Element())->Name().View());
    EXPECT_EQ(order, "ABC");
    EXPECT_EQ(static_cast<ZECN_Column*>(all.Select(1))->Cardinality(), 11.0);
    // The class of the loaded elements follows the class of the probe: plain columns here,
    // ZECN_CvnColumn objects from cvnProbe below.
    EXPECT_EQ(dynamic_cast<ZECN_CvnColumn*>(static_cast<ZECN_Column*>(all.Select(1))), nullptr);
    ZECN_Column::Purge_list(all);
    EXPECT_EQ(all.Count(), 0);

    ZECN_CvnColumn cvnProbe;
    cvnProbe.Table(m_rows.table);
    ZELI_List marked;
    // One shared bit is enough to match: B has 0x801, and 0x801 & 0x1 is 1. A has no mark and
    // drops out, and B and C keep their position order.
    cvnProbe.LoadRepositoryColumns(marked, 0x1);
    ASSERT_EQ(marked.Count(), 2);
    EXPECT_EQ(static_cast<ZECN_Column*>(marked.Select(1))->Name().View(), "B");
    EXPECT_EQ(static_cast<ZECN_Column*>(marked.Select(2))->Name().View(), "C");
    EXPECT_NE(dynamic_cast<ZECN_CvnColumn*>(static_cast<ZECN_Column*>(marked.Select(1))), nullptr);
    ZECN_Column::Purge_list(marked);

    // A list that clones keeps its own copies; the loaded originals go.
    ZELI_List clones(ZELI_CLONE);
    cvnProbe.LoadRepositoryColumns(clones, 0);
    EXPECT_EQ(clones.Count(), 3);
    ZECN_Column::Purge_list(clones);
}

TEST_F(ColumnTest, LongNamesAreRefusedBeforeAnythingIsStored)
{
    ZECN_CvnColumn column = Column("C");
    // Thirty characters is the longest name accepted, so the tests sit on both sides of that
    // limit.
    const std::string name30(30, 'N');
    EXPECT_EQ(column.Name(ZEST_String(name30.c_str())).CharCount(), 30u);
    try {
        column.Name(ZEST_String((name30 + "X").c_str()));
        FAIL() << "a 31-character name was taken";
    } catch (const ZEEX_Error& e) {
        EXPECT_EQ(e.Status(), 7087);
    }
    // The two bytes c3 a9 are one character in UTF-8. Thirty letters plus this one make 31
    // characters and are refused; 29 plus this one make 30 characters in 31 bytes and are
    // accepted, so the limit counts characters, not bytes.
    EXPECT_THROW(column.Table_name(ZEST_String((name30 + "\xc3\xa9").c_str())), ZEEX_Error);
    EXPECT_EQ(column.Table_name(ZEST_String((std::string(29, 'T') + "\xc3\xa9").c_str())).CharCount(), 30u);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 402"), 0);
}

TEST(ColumnText, DdlAndVolumeLines)
{
    ZECN_CvnColumn column;
    column.Name(ZEST_String("ORDER_ID"));
    column.Datatype(ZECN_NUMBER);
    column.Precision(10);
    column.Scale(0);
    // The name is padded to 40 places: 8 letters plus 32 blanks.
    const std::string padded40 = "ORDER_ID" + std::string(32, ' ');
    // Status and modifier decide together how much is written. With 0x8, or 0x800 together with
    // modifier 0x40000, name and type appear; 0x10, 0x20 or modifier 0x20000 alone give the padded
    // name without a type; with neither set the text stays empty.
    const struct {
        long status;
        unsigned long mod;
        std::string text;
    } cases[] = {
        {0x8, 0, padded40 + "NUMBER(10)"},
        {0x20, 0, padded40},
        {0x10, 0, padded40},
        {0x10008, 0, padded40 + "NUMBER(10)"},  // bits above the low 16 do not count
        {0, 0, ""},
        {0, 0x20000, padded40},
        {0x800, 0x40000, padded40 + "NUMBER(10)"},
    };
    for (const auto& c : cases) {
        column.Status(c.status);
        column.Mod(c.mod);
        ZEST_String text;
        column.Format(text);
        EXPECT_EQ(text.View(), c.text) << c.status << " " << c.mod;
    }
    // Clears the modifier left by the last case, since the same column is used again for the
    // volume lines.
    column.Mod(0);

    // Names that need quoting are quoted in both lines.
    ZECN_CvnColumn odd;
    odd.Name(ZEST_String("order id"));
    odd.Status(0x8);
    odd.Datatype(ZECN_DATE);
    ZEST_String ddl;
    odd.Format(ddl);
    // The quotes count towards the width: 10 characters plus 30 blanks again make 40.
    EXPECT_EQ(ddl.View(), "\"order id\"" + std::string(30, ' ') + "DATE");

    // The figure is rounded to a whole number, so 1234.6 becomes 1235. Only -1 turns into the
    // keyword TABLE; another negative such as -999 is printed as it is.
    const struct {
        double cardinality;
        const char* tail;
    } volumes[] = {{1234.6, "CARDINALITY (1235)"},
                   {-1, "CARDINALITY (TABLE)"},
                   {-999, "CARDINALITY (-999)"},
                   {0, "CARDINALITY (0)"}};
    for (const auto& v : volumes) {
        column.Cardinality(v.cardinality);
        ZEST_String text("(");
        column.ExportStats(text);
        EXPECT_EQ(text.View(), "(ORDER_ID" + std::string(35, ' ') + v.tail);
    }
}

TEST_F(ColumnTest, CardinalityAttributeAcceptsTheKeywordAndAValidRange)
{
    ZEVAFloat value(12);
    // The keyword is taken in any case and stored as -1. Numbers are valid from 0 to 2000000000
    // inclusive; typing -5 is refused, so -1 is reached through the keyword.
    const struct {
        const char* typed;
        bool ok;
        double stored;
    } cases[] = {{"table", true, -1},       {"TaBlE", true, -1}, {"0", true, 0},       {"2000000000", true, 2000000000},
                 {"2000000001", false, 12}, {"-5", false, 12},   {"tables", false, 12}};
    for (const auto& c : cases) {
        // Set back to 12 in each round, so a refused text can be seen to leave the earlier value
        // in place.
        value.Set(12.0);
        ZEST_String text(c.typed);
        bool ok = true;
        try {
            ZECN_CvnColumn::Validate_cardinality(&value, text);
        } catch (const ZEEX_Exception&) {
            ok = false;
        }
        ClearMessages();
        EXPECT_EQ(ok, c.ok) << c.typed;
        EXPECT_EQ(value.Float(), c.stored) << c.typed;
    }
    ZEST_String shown;
    value.Set(0.0);
    // Display_cardinality is the way back from number to text. It replaces what the string held:
    // the second call gives "TABLE", not "0TABLE".
    ZECN_CvnColumn::Display_cardinality(&value, shown);
    EXPECT_EQ(shown.View(), "0");
    value.Set(-1.0);
    ZECN_CvnColumn::Display_cardinality(&value, shown);
    EXPECT_EQ(shown.View(), "TABLE");

    ZECN_CvnColumn column = Column("QTY");
    column.Datatype(ZECN_NUMBER);
    column.Precision(8);
    // The bit is set by hand so that its clearing by AddFromUI can be seen further down.
    column.Status(0x1);
    column.AttributesOnEdit(0);
    ASSERT_GE(column.Attributes().Count(), 2);
    // Select counts from 1, so Count() - 1 is the last attribute but one. The assertion above
    // makes sure that position exists.
    auto* datatype = static_cast<ZEUI_Attribute*>(column.Attributes().Select(column.Attributes().Count() - 1));
    EXPECT_EQ(static_cast<ZEST_String*>(datatype->Value())->View(), "NUMBER(8)");

    column.AddFromUI();
    EXPECT_EQ(column.Status() & 0x1, 0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 402"), 1);
}
