// The table, constraint and index sections of the schema report: per table
// its cardinality, row length and columns (with their cardinality, the
// primary key mark and the datatype), per table its constraints with their
// kind and columns, per index its table or cluster, kind and key columns.
#include <cstdio>
#include <limits>
#include <vector>

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeid_index.h"
#include "zesc_ddl.h"
#include "zesc_msgids.h"
#include "zetb_table.h"
#include "zeur_msgids.h"
#include "zeur_user_rule.h"
#include "zevl_volume.h"
#include "zemm_message.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// Prints three sections of a schema report: the tables with their columns, the constraints, and
// the indexes. The Write methods each describe their layout as a list of Field, collect object ids
// with ChildIds and pass both to WriteSection, together with a lambda that loads one object and
// prints its rows. Rows are built in the fields of style 2, whose text stays from one write to the
// next, so the summary methods must empty whatever the next row should not repeat. Those methods
// address fields by number, and the number is the position in the Field list, so the list and the
// Set calls must change together.
struct Field {
    long column, title_width, row_width;
    zewr_field_just_t row_just;
    long title;
};

// The ids of the schema's objects of a type, by the query's order.
std::vector<long> ChildIds(long schema, ze_type_t kind, const char* query)
{
    // The ids are read to the end and the stream is closed before anything is returned, so the
    // queries that later load each object do not run inside this open stream.
    std::vector<long> ids;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int parent(static_cast<int32_t>(schema)), type(static_cast<int32_t>(kind)), id(0);
    // The order matters: the query receives the schema id first and the type second.
    ZEDB_Values binds{&parent, &type};
    ZEDB_Values results{&id};
    txn.OpenStream(ZEST_String(query), binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        ids.push_back(id.Int());
    txn.CloseStream();
    txn.Commit();
    return ids;
}

// A section: its heading, the titles (style 1) and the row fields (style 2);
// summary called with each id; the styles removed.
template <class Summary>
void WriteSection(ZEWR_Report_writer& writer, long title_id, bool reset_level, const std::vector<Field>& fields,
                  const std::vector<long>& ids, Summary summary)
{
    const ZEST_String title = zesc_text(title_id);
    // The title goes into both the first and the next header, so pages after the first carry it
    // too.
    writer.Set(ZEWR_STYLE_FIRST_HEADER, 4, title);
    writer.Set(ZEWR_STYLE_NEXT_HEADER, 4, title);
    writer.New_page();
    if (reset_level)
        writer.Reset_level(1);
    // Style 7 is not defined here, unlike styles 1 and 2, so the writer must know it before a
    // section starts.
    writer.Set(7, 1, 1L);
    writer.Set(7, 1, title);
    writer.Write(7);
    writer.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    writer.Define_style(2, ZEWR_DATA);
    long n = 0;
    for (const Field& f : fields) {
        // Numbers start at 1 and follow the list. In the tables section the fifth entry, at column
        // 90, thus becomes field 5, the one Table_Summary fills with the distinct count. The title
        // and its row field share number and start column but may differ in width, there 11
        // against 10.
        ++n;
        writer.Define_field(1, n, ZEWR_FT_STRING, -1, f.column, f.title_width, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_NONE,
                            ZEWR_ATTR_UNDERSCORE);
        writer.Define_field(2, n, ZEWR_FT_STRING, -1, f.column, f.row_width, 0, 0, f.row_just, ZEWR_JUST_NONE,
                            ZEWR_ATTR_NONE);
        writer.Set(1, n, zesc_text(f.title));
    }
    // The titles are written once, before the first summary, so a section without ids still shows
    // its heading and titles.
    writer.Write(1);
    for (long id : ids)
        summary(id);
    // n still holds the number of fields defined above. Both styles go, because the next section
    // defines 1 and 2 again with a different layout.
    for (long style : {1L, 2L}) {
        for (long f = 1; f <= n; ++f)
            writer.Delete_field(style, f);
        writer.Delete_style(style);
    }
}

// The table of id with its children, in place of the one table holds.
void LoadTable(ZETB_CvnTable& table, long id, unsigned long mod)
{
    // The same table object serves a whole section, so the previous table's content must go before
    // the next id is set.
    table.Purge();
    table.Table(id);
    // Without the dependents flag load_children returns at once, and the table would come back
    // with no columns or constraints to report.
    table.Mod(mod | ZEOB_K_MOD_DEPENDENTS);
    // The second 0 leaves a view's query as stored, since the report does not print it and needs
    // no parsing or formatting.
    table.Select(0, 0);
}

// Blanks the style 2 fields from through to, both included. Nothing is written; the effect shows
// in the next Write(2).
void Empty(ZEWR_Report_writer& writer, long from, long to)
{
    const ZEST_String empty("");
    for (long f = from; f <= to; ++f)
        writer.Set(2, f, empty);
}

// The widest column whose distinct values the measurement counts in the
// table (its rule max_card_scan_size); no limit in a repository without the
// rule, where nothing can be told of the column's count.
long MaxCardScanSize(long table)
{
    ZEMM_OptionalScope scope;
    try {
        ZEUR_User_rule rule;
        rule.Owner_id(table);
        rule.Rule_type(ZE_K_OBJ_TABLE);
        rule.Rule_name(ZEST_String("max_card_scan_size"));
        rule.Select();
        return rule.Int();
    } catch (const ZEEX_Exception& e) {
        // Only a missing rule means that there is no limit. Other failures go on to the caller, so
        // that a repository error is not taken for an unlimited scan size.
        if (e.Status() != ZEUR_MSG_NOT_FOUND)
            throw;
        scope.DropFailure(e);
        return std::numeric_limits<long>::max();
    }
}

// Rounds to a whole number without exponent or decimals, so 1234.6 becomes 1235. A result longer
// than 63 characters would be cut by snprintf, not overrun the buffer.
ZEST_String Whole(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return ZEST_String(text);
}

}  // namespace

void ZETB_CvnTable::WriteTables(ZEWR_Report_writer& writer)
{
    // Each entry gives start column, title width, row width, alignment and title. The first field
    // covers columns 1 to 31 and the next starts at 33, which leaves one blank between them; a
    // wider field means moving those after it.
    const std::vector<Field> fields = {{1, 31, 31, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_TABLE},
                                       {33, 11, 11, ZEWR_JUST_RIGHT, ZESC_MSG_REPORT_CARDINALITY},
                                       {45, 12, 12, ZEWR_JUST_RIGHT, ZESC_MSG_REPORT_ROW_LENGTH},
                                       {58, 31, 31, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_COLUMN},
                                       {90, 11, 10, ZEWR_JUST_RIGHT, ZESC_MSG_REPORT_DISTINCT},
                                       {102, 12, 12, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_PRIMARY_KEY},
                                       {115, 15, 15, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_DATATYPE}};
    // This object only supplies the schema id and the Mod flags. The rows come from a separate
    // table, so the caller's own columns and constraints stay as they are.
    ZETB_CvnTable table;
    const auto ids = ChildIds(Lschema(), ZE_K_OBJ_TABLE, ZEOB_Base::Select_02);
    WriteSection(writer, ZESC_MSG_TABLES_TITLE, true, fields, ids, [&](long id) {
        LoadTable(table, id, Mod());
        ZEST_String qualified;
        zesm_build_sql_name(qualified, table.Lschema_name(), table.Name(), 0);
        zeut_wip_message(table.Is_table() ? ZESC_MSG_TABLE_REPORT : ZESC_MSG_VIEW_REPORT, qualified);
        table.Table_Summary(writer);
    });
}

// Writes one row per column. For a table with three columns, the first row carries name,
// cardinality, row length and the first column, and the other two rows carry column data alone. A
// view shows only its name and column names. The columns and constraints must have been loaded
// with the table.
void ZETB_CvnTable::Table_Summary(ZEWR_Report_writer& writer)
{
    // All seven fields are cleared because the previous table's last row is still in them. A view
    // relies on this for fields 2, 3, 5, 6 and 7, which it never sets.
    Empty(writer, 1, 7);
    writer.Set(2, 1, zesc_shown_name(Name()));
    if (Is_table()) {
        writer.Set(2, 2, Whole(Cardinality()));
        writer.Set(2, 3, Avg_row_len());
    }
    // The key columns of the table's first primary key.
    const ZECT_Constraint* key = nullptr;
    // The test of key in the loop condition ends the search at the first primary key found.
    for (const ZELI_ListEntry* e = Constraints().Head(); e != nullptr && key == nullptr; e = e->Next())
        if (static_cast<ZECT_Constraint*>(e->Element())->Constraint_type() == ZECT_PRIMARY)
            key = static_cast<ZECT_Constraint*>(e->Element());
    // Compares the stored names, not the form zesc_shown_name prints. Without a primary key no
    // column is marked.
    const auto inKey = [key](const ZEST_String& name) {
        if (key == nullptr)
            return false;
        for (const ZELI_ListEntry* e = const_cast<ZECT_Constraint*>(key)->Columns().Head(); e != nullptr; e = e->Next())
            if (static_cast<ZECT_Constraint_column*>(e->Element())->Column_name().View() == name.View())
                return true;
        return false;
    };
    // The loop below writes nothing for an empty column list, so this row is the one that shows
    // the table at all.
    if (Column_count() == 0)
        writer.Write(2);
    // The rule is looked up once per table rather than per column. The 0 given to a view is never
    // used, as counts are handled only for tables.
    const long max_scan = Is_table() && Column_count() > 0 ? MaxCardScanSize(Id()) : 0;
    for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZECN_Column*>(e->Element());
        writer.Set(2, 4, zesc_shown_name(column->Name()));
        if (Is_table()) {
            // A count the measurement skipped (a LONG column, one too wide)
            // stays 0: the cell stays empty rather than say no values.
            const bool unmeasured =
                column->Cardinality() == 0 && !zevl_counts_distinct(column->Datatype(), column->Size(), max_scan);
            // Three cases are kept apart: -1 prints the unknown text, a 0 that was never measured
            // prints nothing, and other values print as numbers. A measured 0 therefore appears as
            // 0.
            writer.Set(2, 5,
                       column->Cardinality() == -1 ? zesc_text(ZESC_MSG_REPORT_UNKNOWN)
                           : unmeasured            ? ZEST_String("")
                                                   : Whole(column->Cardinality()));
            ZEST_String type;
            ZECN_CvnColumn::Format_datatype(type, column->Datatype(), column->Size(), column->Precision(),
                                            column->Scale());
            writer.Set(2, 7, type);
            writer.Set(2, 6, inKey(column->Name()) ? zesc_text(ZESC_MSG_REPORT_KEY_MARK) : ZEST_String(""));
        }
        writer.Write(2);
        // Clearing fields 1 to 4 is enough: for a table 5, 6 and 7 are set anew for each column,
        // and for a view they are still empty.
        Empty(writer, 1, 4);
    }
    writer.Blank_line();
}

void ZETB_CvnTable::WriteConstraints(ZEWR_Report_writer& writer)
{
    const std::vector<Field> fields = {{1, 31, 31, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_CONSTRAINT_TABLE},
                                       {33, 31, 31, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_CONSTRAINT},
                                       {66, 12, 12, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_KIND},
                                       {80, 31, 31, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_CONSTRAINT_COLUMN}};
    ZETB_CvnTable table;
    const auto ids = ChildIds(Lschema(), ZE_K_OBJ_TABLE, ZEOB_Base::Select_03);
    WriteSection(writer, ZESC_MSG_CONSTRAINTS_TITLE, false, fields, ids, [&](long id) {
        LoadTable(table, id, Mod());
        // Tables without constraints are passed over before the progress message, so they leave
        // neither a row nor a blank line.
        if (table.Constraint_count() == 0)
            return;
        ZEST_String qualified;
        zesm_build_sql_name(qualified, table.Lschema_name(), table.Name(), 0);
        zeut_wip_message(table.Is_table() ? ZESC_MSG_TABLE_KEYS_REPORT : ZESC_MSG_VIEW_KEYS_REPORT, qualified);
        table.Constraint_Summary(writer);
    });
}

// Writes one row per constraint column. A key over two columns gives a first row with constraint
// name, kind and first column, then a row with the second column alone.
void ZETB_CvnTable::Constraint_Summary(ZEWR_Report_writer& writer)
{
    Empty(writer, 1, 4);
    // The table name comes from the first constraint, so the list must not be empty when Head is
    // followed.
    if (Constraint_count() > 0)
        writer.Set(2, 1, zesc_shown_name(static_cast<ZECT_Constraint*>(Constraints().Head()->Element())->Table_name()));
    for (const ZELI_ListEntry* e = Constraints().Head(); e != nullptr; e = e->Next()) {
        auto* constraint = static_cast<ZECT_Constraint*>(e->Element());
        writer.Set(2, 2, zesc_shown_name(constraint->Name()));
        // A constraint type the switch does not list keeps this kind and is still reported.
        long kind = ZESC_MSG_REPORT_KIND_OTHER;
        switch (constraint->Constraint_type()) {
        case ZECT_CHECK: kind = ZESC_MSG_REPORT_KIND_CHECK; break;
        case ZECT_PRIMARY: kind = ZESC_MSG_REPORT_KIND_PRIMARY; break;
        case ZECT_UNIQUE: kind = ZESC_MSG_REPORT_KIND_UNIQUE; break;
        case ZECT_FOREIGN: kind = ZESC_MSG_REPORT_KIND_FOREIGN; break;
        case ZECT_VIEW_CHECK: kind = ZESC_MSG_REPORT_KIND_VIEW_CHECK; break;
        default: break;
        }
        writer.Set(2, 3, zesc_text(kind));
        if (constraint->Column_count() == 0) {
            // Field 4 can still hold the last column of the constraint before, because the loop
            // below clears only fields 1 to 3.
            writer.Set(2, 4, ZEST_String(""));
            writer.Write(2);
            writer.Blank_line();
        }
        for (const ZELI_ListEntry* c = constraint->Columns().Head(); c != nullptr; c = c->Next()) {
            writer.Set(2, 4, zesc_shown_name(static_cast<ZECT_Constraint_column*>(c->Element())->Column_name()));
            writer.Write(2);
            Empty(writer, 1, 3);
        }
        writer.Blank_line();
    }
}

void ZEID_CvnIndex::WriteIndexes(ZEWR_Report_writer& writer)
{
    const std::vector<Field> fields = {{1, 61, 61, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_INDEX_TABLE},
                                       {63, 31, 31, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_INDEX},
                                       {96, 10, 10, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_INDEX_KIND},
                                       {108, 30, 30, ZEWR_JUST_LEFT, ZESC_MSG_REPORT_KEY_COLUMN}};
    const auto ids = ChildIds(Lschema(), ZE_K_OBJ_INDEX, ZEOB_Base::Select_02);
    WriteSection(writer, ZESC_MSG_INDEXES_TITLE, false, fields, ids, [&](long id) {
        // A fresh index is made for each id, so no purge is needed between them as there is with
        // LoadTable.
        ZEID_CvnIndex index;
        index.Id(id);
        index.Mod(Mod() | ZEOB_K_MOD_DEPENDENTS);
        index.Select();
        // A proposed index is no index of the schema yet.
        if (index.Flag_is_set(ZEID_K_PROPOSED))
            return;
        zeut_wip_message(ZESC_MSG_INDEX_REPORT, zesc_sql_name(index.Lschema_name(), index.Name()));
        index.Index_Summary(writer);
    });
}

// An index on a cluster gets a single row that names the cluster and lists no key columns. Other
// indexes get one row per key column, with table, index name and kind on the first row only.
void ZEID_CvnIndex::Index_Summary(ZEWR_Report_writer& writer)
{
    Empty(writer, 1, 4);
    writer.Set(2, 2, zesc_shown_name(Name()));
    // The table kind is the default and stays for every type not tested below.
    long kind = ZESC_MSG_REPORT_INDEX_KIND_TABLE;
    if (Index_type() == 2)
        kind = ZESC_MSG_REPORT_INDEX_KIND_2;
    else if (Index_type() == 3)
        kind = ZESC_MSG_REPORT_INDEX_KIND_3;
    else if (Index_type() == ZEID_ON_CLUSTER)
        kind = ZESC_MSG_REPORT_INDEX_KIND_CLUSTER;
    writer.Set(2, 3, zesc_text(kind));
    if (Index_type() == ZEID_ON_CLUSTER) {
        writer.Set(2, 1, zesc_shown_name(Cluster_lschema_name(), Cluster_name()));
        writer.Write(2);
    } else {
        writer.Set(2, 1, zesc_shown_name(Table_lschema_name(), Table_name()));
        for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next()) {
            writer.Set(2, 4, zesc_shown_name(static_cast<ZEID_Index_column*>(e->Element())->Column_name()));
            writer.Write(2);
            Empty(writer, 1, 4);
        }
    }
    writer.Blank_line();
}
