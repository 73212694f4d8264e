// The table and constraint sections of the schema report: a table's name,
// cardinality and row length on its first line only, a line per column with
// its cardinality ("unknown" for -1, nothing for a count the measurement
// skipped), primary-key mark and datatype; a view
// without figures; each key with its kind and columns, a constraint without
// columns on one line; each index with its table or cluster, kind and key
// columns, a proposed index left out; quoted names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zeid_index.h"
#include "zesc_test_env.h"
#include "zetb_table.h"
#include "zeur_user_rule.h"
#include "zewr_report_writer.h"

namespace {

// A report line: each (column, width, text, right-justified) placed, the
// trailing blanks dropped.
struct Cell {
    // Columns count from 1 as in the report layout. The width matters only for right-justified
    // text; left-justified text is placed whole, whatever its width.
    size_t column, width;
    std::string text;
    bool right;
};

std::string Line(std::initializer_list<Cell> cells)
{
    // 140 is also the figure Report gives the writer, so every cell position used by the tests
    // fits in the line.
    std::string line(140, ' ');
    for (const Cell& c : cells) {
        // A right-justified text ends in the last column of its cell: {33, 11, "1234"} gives 32 +
        // (11 - 4) = 39, so the digits fill columns 40 to 43.
        const size_t at = c.column - 1 + (c.right ? c.width - c.text.size() : 0);
        line.replace(at, c.text.size(), c.text);
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

}  // namespace

class TableReportTest : public SchemaTest {
protected:
    // The column is made on the heap and belongs to no table yet; the callers in SetUp append it
    // at once and keep no pointer.
    ZECN_CvnColumn* Column(const char* name, zecn_datatype_t type, long size, long precision, double cardinality)
    {
        auto* column = new ZECN_CvnColumn;
        column->Name(ZEST_String(name));
        column->Datatype(type);
        column->Size(size);
        column->Precision(precision);
        // -999 stands for a figure that is not set. A NUMBER with precision 6 gets scale 0 and is
        // expected as NUMBER(6); the other types carry neither figure.
        column->Scale(precision > 0 ? 0 : -999);
        column->Cardinality(cardinality);
        return column;
    }

    // The section is a pointer to a member, and Cursor is deduced from its class, so one body
    // serves the table, constraint and index sections.
    template <class Cursor>
    std::string Report(void (Cursor::*section)(ZEWR_Report_writer&))
    {
        const std::string path = m_dir + "/report.txt";
        {
            // The writer lives only in this inner block: it is closed and destroyed before the
            // file is opened for reading, so nothing written is still held back.
            ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 140, 1, ZEWR_FLAG_CONTINUOUS);
            writer.Standard_header(10102, 0, ZEST_String("--"), 0, ZEST_String(""), 0, ZEST_String(""), 0,
                                   ZEST_String(""));
            writer.Define_style(7, ZEWR_DATA);
            writer.Define_field(7, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
            writer.Open();
            Cursor cursor;
            // The cursor gets nothing but the schema, so a section can show only what is already
            // stored; tests must insert their rows before calling Report.
            cursor.Lschema(m_rows.schema);
            (cursor.*section)(writer);
            writer.Close();
        }
        // A file that could not be opened gives an empty string, which then fails the searches for
        // expected lines.
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void SetUp() override
    {
        SchemaTest::SetUp();
        // The fixture's own table goes first, otherwise it would turn up in the sections beside
        // the table and the view stored below.
        Sql("DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_rows.table));
        ZETB_CvnTable table;
        table.Name(ZEST_String("ITEMS"));
        table.Lschema(m_rows.schema);
        table.Database(m_rows.database);
        table.Lschema_name(ZEST_String("OE"));
        table.Cardinality(1234.0);
        table.Avg_row_len(40);
        table.Columns().Append(Column("A", ZECN_NUMBER, 22, 6, 1234.0), ZELI_REFERENCE);
        table.Columns().Append(Column("b col", ZECN_VARCHAR2, 10, -999, -1.0), ZELI_REFERENCE);
        // Counts of 0: measured for a narrow column, skipped by the
        // measurement for a LONG and for one wider than max_card_scan_size.
        table.Columns().Append(Column("NONE_YET", ZECN_VARCHAR2, 100, -999, 0.0), ZELI_REFERENCE);
        table.Columns().Append(Column("REMARKS", ZECN_LONG, 0, -999, 0.0), ZELI_REFERENCE);
        table.Columns().Append(Column("NOTES", ZECN_VARCHAR2, 1000, -999, 0.0), ZELI_REFERENCE);
        // The limit of 255 lies between NONE_YET (100), whose 0 is printed as a count, and NOTES
        // (1000), whose 0 is left blank. REMARKS has size 0, under the limit, so its blank comes
        // from the LONG type alone.
        ZEUR_User_rule scan;
        scan.Owner_id(0);
        scan.Rule_type(ZE_K_OBJ_TABLE);
        scan.Rule_name(ZEST_String("max_card_scan_size"));
        scan.Datatype(ZEUR_K_DT_INT);
        scan.Int(255);
        scan.Insert();
        auto* key = new ZECT_CvnConstraint;
        key->Name(ZEST_String("ITEMS_PK"));
        key->Constraint_type(ZECT_PRIMARY);
        // The key refers to its column by name. This is what gives A the PK mark in the table
        // section and its place in the constraint section.
        auto* keyColumn = new ZECT_Constraint_column;
        keyColumn->Column_name(ZEST_String("A"));
        key->Columns().Append(keyColumn, ZELI_REFERENCE);
        table.Constraints().Append(key, ZELI_REFERENCE);
        auto* check = new ZECT_CvnConstraint;
        check->Name(ZEST_String("ITEMS_CK"));
        check->Constraint_type(ZECT_CHECK);
        table.Constraints().Append(check, ZELI_REFERENCE);
        table.Insert();

        ZETB_CvnTable view;
        view.Name(ZEST_String("BIG_ITEMS"));
        view.Lschema(m_rows.schema);
        view.Database(m_rows.database);
        view.Lschema_name(ZEST_String("OE"));
        view.Table_type(ZETB_VIEW);
        view.View(ZEST_String("SELECT A FROM OE.ITEMS"));
        // These figures, 5 here and 7 for the column below, are stored but must not be printed: a
        // view's line shows names only.
        view.Cardinality(5.0);
        view.Columns().Append(Column("A", ZECN_NUMBER, 22, 6, 7.0), ZELI_REFERENCE);
        view.Insert();
    }
};

TEST_F(TableReportTest, TheTableSectionListsTablesViewsAndColumns)
{
    const std::string report = Report(&ZETB_CvnTable::WriteTables);
    // The table's own figures share the line of its first column; the following columns leave
    // everything before column 58 blank.
    const std::string items = Line({{1, 31, "ITEMS", false},
                                    {33, 11, "1234", true},
                                    {45, 12, "40", true},
                                    {58, 31, "A", false},
                                    {90, 10, "1234", true},
                                    {102, 12, "PK", false},
                                    {115, 15, "NUMBER(6)", false}});
    const std::string quoted =
        Line({{58, 31, "\"b col\"", false}, {90, 10, "unknown", true}, {115, 15, "VARCHAR2(10)", false}});
    // The view's column shows no datatype either, although it is stored as NUMBER with precision
    // 6.
    const std::string view = Line({{1, 31, "BIG_ITEMS", false}, {58, 31, "A", false}});
    const std::string counted =
        Line({{58, 31, "NONE_YET", false}, {90, 10, "0", true}, {115, 15, "VARCHAR2(100)", false}});
    // No cell at 90 means blank there, unlike the "0" of NONE_YET above.
    const std::string skipped = Line({{58, 31, "REMARKS", false}, {115, 15, "LONG", false}});
    const std::string wide = Line({{58, 31, "NOTES", false}, {115, 15, "VARCHAR2(1000)", false}});
    // The line breaks on both sides make this a comparison of whole lines, so a figure printed
    // where none belongs fails as surely as a missing one.
    for (const std::string& expected : {items, quoted, view, counted, skipped, wide})
        EXPECT_NE(report.find("\n" + expected + "\n"), std::string::npos) << "[" << expected << "]\n" << report;
    // Name order: the view before the table; the titles once.
    EXPECT_LT(report.find("BIG_ITEMS"), report.find("ITEMS "));
    EXPECT_NE(report.find("Row length"), std::string::npos) << report;
}

TEST_F(TableReportTest, TheConstraintSectionListsKeysWithTheirColumns)
{
    const std::string report = Report(&ZETB_CvnTable::WriteConstraints);
    const std::string key =
        Line({{1, 31, "ITEMS", false}, {33, 31, "ITEMS_PK", false}, {66, 12, "Primary", false}, {80, 31, "A", false}});
    // The second constraint of the same table does not repeat the table's name, so columns 1 to 32
    // stay blank.
    const std::string check = Line({{33, 31, "ITEMS_CK", false}, {66, 12, "Check", false}});
    for (const std::string& expected : {key, check})
        EXPECT_NE(report.find("\n" + expected + "\n"), std::string::npos) << "[" << expected << "]\n" << report;
    // The view has no constraints: it is left out.
    EXPECT_EQ(report.find("BIG_ITEMS"), std::string::npos) << report;
}

TEST_F(TableReportTest, TheIndexSectionListsIndexesWithTheirKeyColumns)
{
    // Keys may be empty, as for the cluster index. Flag 0x10 marks a proposed index, which the
    // section leaves out.
    struct Ix {
        const char* name;
        std::initializer_list<const char*> keys;
        long type, flags;
    };
    for (const Ix& ix : {Ix{"ITEMS_AB_IX", {"A", "b col"}, ZEID_ON_TABLE, 0},
                         Ix{"PROPOSED_IX", {"A"}, ZEID_ON_TABLE, 0x10}, Ix{"CLU_IX", {}, ZEID_ON_CLUSTER, 0}}) {
        ZEID_CvnIndex index;
        index.Name(ZEST_String(ix.name));
        index.Lschema(m_rows.schema);
        index.Database(m_rows.database);
        index.Lschema_name(ZEST_String("OE"));
        index.Index_type(ix.type);
        index.Flags(ix.flags);
        // Table and cluster have separate fields for owner and name, but the report shows either
        // one in the same first cell as owner.name.
        if (ix.type == ZEID_ON_CLUSTER) {
            index.Cluster_lschema_name(ZEST_String("OE"));
            index.Cluster_name(ZEST_String("ITEMS_CLU"));
        } else {
            index.Table_lschema_name(ZEST_String("OE"));
            index.Table_name(ZEST_String("ITEMS"));
        }
        for (const char* key : ix.keys) {
            auto* column = new ZEID_Index_column;
            column->Column_name(ZEST_String(key));
            index.Columns().Append(column, ZELI_REFERENCE);
        }
        index.Insert();
    }
    const std::string report = Report(&ZEID_CvnIndex::WriteIndexes);
    const std::string first = Line(
        {{1, 61, "OE.ITEMS", false}, {63, 31, "ITEMS_AB_IX", false}, {96, 10, "Table", false}, {108, 30, "A", false}});
    // A further key column takes a line of its own with only the name, quoted because of its blank
    // and lower case.
    const std::string second = Line({{108, 30, "\"b col\"", false}});
    const std::string cluster =
        Line({{1, 61, "OE.ITEMS_CLU", false}, {63, 31, "CLU_IX", false}, {96, 10, "Cluster", false}});
    for (const std::string& expected : {first, second, cluster})
        EXPECT_NE(report.find("\n" + expected + "\n"), std::string::npos) << "[" << expected << "]\n" << report;
    // This index has the same table and a valid key column, so only its flag can keep it out.
    EXPECT_EQ(report.find("PROPOSED_IX"), std::string::npos) << report;
    // The order is that of the index names: by table, OE.ITEMS would come before OE.ITEMS_CLU and
    // the cluster index would be last.
    EXPECT_LT(report.find("CLU_IX"), report.find("ITEMS_AB_IX"));
}
