// The workload section of the session data report (ZEWK_Workload::
// Workload_Report): the requests of the session by importance with the
// tables their statements read, then the columns of the WHERE clauses per
// table and retrieval mode with the summed importance and frequency of the
// requests that compare them. Both read ZE_REQUEST and the analysis rows.
#include <algorithm>
#include <cmath>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeob_hierarchy.h"
#include "zeut_workbench.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"

namespace {

constexpr long kHeadings = 1;
constexpr long kRows = 2;
constexpr long kSection = 7;

// A request with each table its statement reads and each statement part's
// kind (a request without analysis rows once, with neither).
const ZEDB_Statement kDetail(
    "SELECT C.ZE_TABLE,E.ZE_VERB,R.ZE_ABS_FREQ,R.ZE_ABS_IMP,R.ZE_REQUEST FROM ZE_REQUEST R, ZE_SQL_EXPRESSION E, "
    "ZE_SQL_CONTEXT C WHERE  R.ZE_TUNE   = :1 AND R.ZE_SQL_ID = C.ZE_SQL_ID (+)  AND R.ZE_SQL_ID = E.ZE_SQL_ID (+) "
    "ORDER BY R.ZE_IMP DESC,R.ZE_ABS_IMP DESC,C.ZE_TABLE ASC");
// Ordered by table first, so that the rows of one table stay together
// under the blank line that starts them.
const ZEDB_Statement
    kSummary("SELECT WC.ZE_TABLE,WC.ZE_RETR_MODE, SUM(R.ZE_ABS_FREQ), SUM(R.ZE_ABS_IMP), WC.ZE_COLUMN FROM "
             "ZE_SQL_WHERE_COLUMN WC,ZE_REQUEST R WHERE R.ZE_TUNE   = :1 AND R.ZE_SQL_ID = WC.ZE_SQL_ID GROUP BY "
             "WC.ZE_TABLE, WC.ZE_RETR_MODE,WC.ZE_COLUMN ORDER BY WC.ZE_TABLE ASC,WC.ZE_RETR_MODE ASC,WC.ZE_COLUMN ASC");

// A summed or absolute figure (a float column) as the whole number the
// report shows: truncated toward zero, a missing one 0; a busy workload's
// frequencies pass 32 bits, and nothing the repository holds passes what
// the report's whole numbers show.
double Whole(const ZEVAFloat& value)
{
    if (value.IsMissing() != 0)
        return 0.0;
    const double whole = std::trunc(static_cast<double>(value));
    return std::isfinite(whole) ? std::clamp(whole, -9.2e18, 9.2e18) : 0.0;
}

ZEST_String Text(long id)
{
    ZEST_String text;
    text.LoadMessage(id);
    return text;
}

const ZEDB_Statement kName("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = :1");

// The name of the table or column an analysis row names; "" when that
// object is no longer in the repository: the rows of a statement analysed
// before its schema was collected again name the tables and columns the
// new collection replaced (the statement's next analysis names the new
// ones). The report goes on without the name.
ZEST_String Name_of(long id)
{
    ZEVA_Int key(static_cast<int32_t>(id));
    ZEST_String name("");
    ZEDB_ReadOnlyRepositoryTxn txn;
    if (txn.Select(kName, ZEDB_Values{&key}, ZEDB_Values{&name}) != ZEDB_K_ROW)
        name.Copy("");
    txn.Commit();
    name.TrimTrailing();
    return name;
}

const char* Verb(long verb)
{
    static const char* const verbs[] = {"SELECT", "INSERT", "DELETE", "UPDATE", "OTHER"};
    return verb >= 1 && verb <= 5 ? verbs[verb - 1] : "";
}

const char* Mode(long mode)
{
    switch (mode) {
    case 0: return "ALL";
    case 1: return "SEQUENTIAL";
    case 2: return "DIRECT";
    case 3: return "RANGE";
    case 6: return "DBKEY";
    default: return "";
    }
}

struct Field_place {
    long field;
    long line;
    long column;
    long width;
};

void Define(ZEWR_Report_writer& w, long style, const Field_place& f, zewr_field_type_t type, long just, long flags)
{
    w.Define_field(style, f.field, type, f.line, f.column, f.width, 0, 0, static_cast<zewr_field_just_t>(just),
                   ZEWR_JUST_NONE, static_cast<zewr_field_attr_t>(flags));
}

void Drop_styles(ZEWR_Report_writer& w, long fields)
{
    for (const long style : {kHeadings, kRows}) {
        for (long f = 1; f <= fields; ++f)
            w.Delete_field(style, f);
        w.Delete_style(style);
    }
}

void Heading(ZEWR_Report_writer& w, long level, long text)
{
    w.Set(kSection, 1, level);
    w.Set(kSection, 1, Text(text));
    w.Write(kSection);
}

}  // namespace

void ZEWK_Workload::Workload_Report(ZEWR_Report_writer& writer)
{
    Heading(writer, 0, ZEWK_MSG_REPORT_WORKLOAD);
    writer.Reset_level(1);
    Heading(writer, 1, ZEWK_MSG_REPORT_REQUESTS);
    zeut_wip_message(ZEWK_MSG_REPORT_DETAIL);
    Workload_detail(writer);
    Heading(writer, 1, ZEWK_MSG_REPORT_WHERE);
    writer.Set_subtitle(ZEWK_MSG_REPORT_WHERE);
    writer.New_page();
    zeut_wip_message(ZEWK_MSG_REPORT_SUMMARY);
    Workload_summary(writer);
}

void ZEWK_Workload::Workload_detail(ZEWR_Report_writer& w)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    // The importance (at most 9999) takes the width of its heading; the
    // frequency, whole, takes every digit of the largest figure the
    // repository holds (Whole: 19), printed as text: a numeric field of the
    // writer keeps 32 bits. A table's name has at most 30 characters.
    const Field_place places[] = {{1, -1, 1, 31},  {2, -2, 1, 31},  {3, -1, 33, 30}, {4, -2, 33, 30},
                                  {5, -2, 64, 10}, {6, -2, 75, 19}, {7, -2, 95, 6},  {8, -2, 102, 30}};
    w.Define_style(kHeadings, ZEWR_DEFAULT_COL_HEADER);
    w.Define_style(kRows, ZEWR_DATA);
    const long heading_flags[] = {0, 1, 0, 1, 1, 1, 1, 1};
    const long heading_just[] = {2, 2, 2, 2, 2, 2, 1, 1};
    const long row_just[] = {1, 1, 1, 1, 3, 3, 3, 1};
    for (int i = 0; i < 8; ++i) {
        Define(w, kHeadings, places[i], ZEWR_FT_STRING, heading_just[i], heading_flags[i]);
        Define(w, kRows, places[i], ZEWR_FT_STRING, row_just[i], 0);
        w.Set(kHeadings, places[i].field, Text(ZEWK_MSG_COL_APPLICATION + i));
    }
    w.Write(kHeadings);
    ZEVA_Int session(static_cast<int32_t>(Parent()));
    ZEVA_Int table(0), verb(0), request(0);
    ZEVAFloat frequency(0.0), importance(0.0);
    ZEDB_Values binds{&session};
    ZEDB_Values results{&table, &verb, &frequency, &importance, &request};
    txn.OpenStream(kDetail, binds, results);
    long previous = 0;
    for (;;) {
        for (ZEVA_Int* v : {&table, &verb, &request})
            v->Set(0);
        frequency.Set(0.0);
        importance.Set(0.0);
        if (txn.Select() != ZEDB_K_ROW)
            break;
        const long table_id = table.IsMissing() ? 0 : table.Int();
        zeob_hier_t hierarchy;
        zeob_load_hierarchy(request.Int(), &hierarchy);
        ZEST_String table_name("");
        if (table_id != 0 && table_id != previous)
            table_name = Name_of(table_id);
        zeut_wip_message(ZEWK_MSG_REPORT_REQUEST, hierarchy.names[4]);
        for (long level = 1; level <= 4; ++level)
            w.Set(kRows, level, level < hierarchy.count ? hierarchy.names[level] : ZEST_String(""));
        w.Set(kRows, 5, static_cast<long>(Whole(importance)));
        w.Set(kRows, 6, static_cast<long>(Whole(frequency)));
        w.Set(kRows, 7, ZEST_String(Verb(verb.IsMissing() ? 0 : verb.Int())));
        w.Set(kRows, 8, table_name);
        w.Write(kRows);
        w.Blank_line();
        previous = table_id;
    }
    txn.CloseStream();
    Drop_styles(w, 8);
    txn.Commit();
}

void ZEWK_Workload::Workload_summary(ZEWR_Report_writer& w)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    // The sums take every digit they may have, with two decimals: the
    // importance that of 9999 for each of a billion requests, the frequency
    // the largest figure the repository holds (Whole: 19).
    const Field_place places[] = {{1, -1, 1, 31}, {2, -1, 34, 14}, {3, -1, 50, 17}, {4, -1, 68, 22}, {5, -1, 92, 31}};
    const long headings[] = {ZEWK_MSG_COL_APPLICATION + 7, ZEWK_MSG_COL_APPLICATION + 8, ZEWK_MSG_COL_APPLICATION + 4,
                             ZEWK_MSG_COL_APPLICATION + 5, ZEWK_MSG_COL_APPLICATION + 9};
    const long row_just[] = {1, 2, 3, 3, 1};
    w.Define_style(kHeadings, ZEWR_DEFAULT_COL_HEADER);
    w.Define_style(kRows, ZEWR_DATA);
    for (int i = 0; i < 5; ++i) {
        Define(w, kHeadings, places[i], ZEWR_FT_STRING, 2, 1);
        Define(w, kRows, places[i], i == 2 || i == 3 ? ZEWR_FT_FLOAT : ZEWR_FT_STRING, row_just[i], 0);
        w.Set(kHeadings, places[i].field, Text(headings[i]));
    }
    w.Write(kHeadings);
    ZEVA_Int session(static_cast<int32_t>(Parent()));
    ZEVA_Int table(0), mode(0), column(0);
    ZEVAFloat frequency(0.0), importance(0.0);
    ZEDB_Values binds{&session};
    ZEDB_Values results{&table, &mode, &frequency, &importance, &column};
    txn.OpenStream(kSummary, binds, results);
    long previous = 0;
    bool first = true;
    while (txn.Select() == ZEDB_K_ROW) {
        const long table_id = table.IsMissing() ? 0 : table.Int();
        if (table_id == 0)
            continue;
        ZEST_String table_name = Name_of(table_id);
        // A table replaced since the statement's analysis: its rows go.
        if (table_name.View().empty())
            continue;
        if (table_id != previous) {
            if (!first)
                w.Blank_line();
        } else {
            table_name.Copy("");
        }
        first = false;
        const long column_id = column.IsMissing() ? 0 : column.Int();
        w.Set(kRows, 1, table_name);
        w.Set(kRows, 2, ZEST_String(Mode(mode.IsMissing() ? -1 : mode.Int())));
        w.Set(kRows, 3, Whole(importance));
        w.Set(kRows, 4, Whole(frequency));
        w.Set(kRows, 5, column_id > 0 ? Name_of(column_id) : ZEST_String(""));
        w.Write(kRows);
        previous = table_id;
    }
    txn.CloseStream();
    Drop_styles(w, 5);
    txn.Commit();
}
