// The tuning session's status display (what the analysis will look at: the
// focus, the collection dates, the control parameters of the database) and
// its session data report, which writes the summary page and the control
// parameters itself and calls the sections of the database, its instances,
// the environment and the user rules.
#include <strings.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "zedb_values.h"
#include "zedb_txn.h"
#include "zedt_date.h"
#include "zeev_environment.h"
#include "zeob_database.h"
#include "zeob_hierarchy.h"
#include "zeob_hwenvironment.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zess_msgids.h"
#include "zess_parts.h"
#include "zess_report_section.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// Gives the message text of an id as a string, for fields of type ZEWR_FT_STRING. Fields of type
// ZEWR_FT_EXTERNAL_STRING are given the id itself.
ZEST_String Text(long id)
{
    ZEST_String s;
    s.Format(id);
    return s;
}

// A date, or the text of "never" when it was never set.
ZEST_String DateOrNever(const ZEST_String& date)
{
    // A date never set is stored as a fixed text, not as an empty string, so it is recognised by
    // comparing with that text.
    if (date.View() == ZEDT_Date::MissingDateText().View())
        return Text(ZESS_MSG_ST_NEVER);
    return date;
}

// A session date ("DD-Mon-YYYY HH24:MI:SS") in the form of the dates the
// report writer shows (its page headers, the sections' dates); the text of
// "never" for a date never set, and a text of another form as it stands.
ZEST_String ReportDate(const ZEST_String& date)
{
    // The index of a name is the month number std::tm expects, so the order matters: "Mar" is at
    // 2.
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The copy guarantees the terminating null that sscanf needs.
    const std::string text(date.View());
    std::tm t{};
    // Three letters and the terminating null, matching the %3 limit in the scan.
    char month[4] = "";
    // All six parts must be read. "05-Mar-2021 14:30" yields only five, so it goes to DateOrNever
    // and comes back as it stands, as does any other text that is not the missing-date text.
    if (std::sscanf(text.c_str(), "%2d-%3[A-Za-z]-%4d %2d:%2d:%2d", &t.tm_mday, month, &t.tm_year, &t.tm_hour,
                    &t.tm_min, &t.tm_sec) != 6)
        return DateOrNever(date);
    t.tm_mon = -1;
    for (int m = 0; m < 12; ++m) {
        // Case is ignored, so "MAR" and "Mar" both give 2.
        if (strcasecmp(month, kMonths[m]) == 0)
            t.tm_mon = m;
    }
    // "05-Xyz-2021 10:00:00" passes the scan but names no month, and is returned unchanged.
    if (t.tm_mon < 0)
        return date;
    // std::tm counts years from 1900, so 2021 becomes 121.
    t.tm_year -= 1900;
    // A negative value lets mktime work out whether daylight saving applies; with 0, a summer time
    // could be shown an hour off. The date is taken as local time.
    t.tm_isdst = -1;
    ZEDT_Date shown(std::mktime(&t));
    ZEST_String out;
    shown.Display(out);
    return out;
}

// Returns a message id, not a text, so the status display can set it directly while the report
// passes it through Text. Any flag other than 0 is a yes.
long YesNo(long flag)
{
    return flag ? ZESS_MSG_ST_YES : ZESS_MSG_ST_NO;
}

// A focus group in focus: its heading and its items (label, flag).
struct FocusGroup {
    // A message id, like the first value of each pair in items; the second value is the flag,
    // which both displays pass to YesNo.
    long heading;
    std::vector<std::pair<long, long>> items;
};

// The groups in focus, in the order application, instance, structure; the
// application group lists access methods first when access_first is set.
std::vector<FocusGroup> FocusGroups(const ZEOB_Tunesession& s, bool access_first)
{
    std::vector<FocusGroup> groups;
    // A group appears only if its kind of tuning is on. Its items are then all listed, those with
    // flag 0 as a no, so the reader sees what is left out.
    if (s.ApplicationTuning()) {
        std::vector<std::pair<long, long>> items = {{ZESS_MSG_ST_SQL, s.Focus_SQLTuning()},
                                                    {ZESS_MSG_ST_ACCESS, s.Focus_AccessMethods()}};
        // Only the order changes: each pair carries its label and flag together, so swapping
        // cannot mix them up.
        if (access_first)
            std::swap(items[0], items[1]);
        groups.push_back({ZESS_MSG_ST_APPLICATION, items});
    }
    if (s.InstanceTuning())
        groups.push_back({ZESS_MSG_ST_INSTANCE,
                          {{ZESS_MSG_ST_SGA, s.Focus_SGA()},
                           {ZESS_MSG_ST_IO, s.Focus_IO()},
                           {ZESS_MSG_ST_PQ, s.Focus_ParallelQuery()},
                           {ZESS_MSG_ST_SORT, s.Focus_Sort()}}});
    if (s.StructureTuning())
        groups.push_back({ZESS_MSG_ST_STRUCTURE,
                          {{ZESS_MSG_ST_SIZING, s.Focus_Sizing()}, {ZESS_MSG_ST_PLACEMENT, s.Focus_Placement()}}});
    return groups;
}

// The control parameters of the database, in the order shown.
struct Control {
    // Type and name, together with the owner id, are what ControlRule looks the rule up by.
    ze_type_t type;
    const char* name;
    bool flag;  // shown as yes / no, else by its text value
};
// The order here is the row order in both the status display and the report. For a "current" entry
// the rule's value is itself the name of another rule of the same type.
const Control kControls[] = {{ZE_K_OBJ_CTRL_DESIGN, "initial_design", true},
                             {ZE_K_OBJ_CTRL_WORKLOAD, "current", false},
                             {ZE_K_OBJ_CTRL_UNSDOWNTIME, "current", false},
                             {ZE_K_OBJ_CTRL_PEAKWRITE, "current", false},
                             {ZE_K_OBJ_CTRL_VELDSAPP, "present", true}};

// The control parameter looked up from the database upward.
ZEUR_User_rule ControlRule(long database, const Control& c)
{
    // Owner, type and name form the search key and must all be set before Select.
    ZEUR_User_rule rule;
    rule.Owner_id(database);
    rule.Rule_type(c.type);
    rule.Rule_name(ZEST_String(c.name));
    rule.Select();
    return rule;
}

// The description of the base rule of the type that a "current" rule's
// value names.
ZEST_String NamedBaseDescription(ze_type_t type, const ZEST_String& name)
{
    ZEUR_User_rule base;
    // Base rules are looked up under owner 0, not under the database.
    base.Owner_id(0);
    base.Rule_type(type);
    base.Rule_name(name);
    base.Select();
    return base.Description();
}

// Supplies the arguments that are the same for all fields defined through it: the -1 after the
// type and the two zeros after the width.
void Field(ZEWR_Report_writer& w, long style, long field, zewr_field_type_t type, long column, long width,
           zewr_field_just_t data_just, zewr_field_just_t column_just, zewr_field_attr_t attr = ZEWR_ATTR_NONE)
{
    w.Define_field(style, field, type, -1, column, width, 0, 0, data_just, column_just, attr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Status display

void ZEOB_Tunesession::DisplayStatus(ZEWR_Report_writer* writer)
{
    // Works on a writer that the caller opens and closes. Styles 1 to 4 are defined here and
    // deleted at the end, so the caller must not be using those numbers for its own.
    ZEWR_Report_writer& w = *writer;
    w.Define_style(1, ZEWR_DATA);
    w.Define_style(2, ZEWR_DATA);
    w.Define_style(3, ZEWR_DATA);
    w.Define_style(4, ZEWR_DATA);
    Field(w, 1, 1, ZEWR_FT_EXTERNAL_STRING, 1, 65, ZEWR_JUST_NONE, ZEWR_JUST_LEFT);
    Field(w, 2, 1, ZEWR_FT_EXTERNAL_STRING, 5, 60, ZEWR_JUST_LEFT, ZEWR_JUST_NONE);
    // Style 3 has four fields in two columns: 1 and 4 share column 10, 2 and 3 share column 40.
    // Fields 1 and 2 take message ids, 3 and 4 strings. Whoever fills one field of a column must
    // blank the other.
    Field(w, 3, 1, ZEWR_FT_EXTERNAL_STRING, 10, 30, ZEWR_JUST_LEFT, ZEWR_JUST_NONE);
    Field(w, 3, 2, ZEWR_FT_EXTERNAL_STRING, 40, 30, ZEWR_JUST_LEFT, ZEWR_JUST_NONE);
    Field(w, 3, 3, ZEWR_FT_STRING, 40, 30, ZEWR_JUST_LEFT, ZEWR_JUST_NONE);
    Field(w, 3, 4, ZEWR_FT_STRING, 10, 30, ZEWR_JUST_LEFT, ZEWR_JUST_NONE);
    Field(w, 4, 1, ZEWR_FT_EXTERNAL_STRING, 15, 25, ZEWR_JUST_LEFT, ZEWR_JUST_NONE);
    // Yes and No begin in one column.
    Field(w, 4, 2, ZEWR_FT_EXTERNAL_STRING, 42, 10, ZEWR_JUST_LEFT, ZEWR_JUST_NONE);
    auto line = [&](long style, long field, long id) {
        w.Set(style, field, id);
        w.Write(style);
    };
    // Writes the heading in style 3 and the items in style 4, which starts further right, so they
    // appear indented below it.
    auto group = [&](long heading, const std::vector<std::pair<long, long>>& items) {
        line(3, 1, heading);
        w.Blank_line();
        for (const auto& [label, flag] : items) {
            w.Set(4, 1, label);
            w.Set(4, 2, YesNo(flag));
            w.Write(4);
        }
        w.Blank_line();
    };

    w.Blank_line();
    line(1, 1, ZESS_MSG_ST_FOCUS);
    w.Blank_line();
    line(2, 1, ZESS_MSG_ST_FOCUS_INTRO);
    w.Blank_line();
    if (InitialDesign()) {
        line(2, 1, ZESS_MSG_ST_INITIAL_DESIGN);
        w.Blank_line();
    }
    // The status display lists access methods before SQL tuning; the report passes false and gets
    // the opposite order.
    for (const FocusGroup& g : FocusGroups(*this, true))
        group(g.heading, g.items);

    line(1, 1, ZESS_MSG_ST_COLLECTIONS);
    w.Blank_line();
    line(2, 1, ZESS_MSG_ST_COLL_INTRO);
    w.Blank_line();
    line(2, 1, ZESS_MSG_ST_COLL_HINT);
    w.Blank_line();
    // Only sets the first column heading; the call after it sets the second and writes both as one
    // line.
    w.Set(3, 1, static_cast<long>(ZESS_MSG_ST_COL_CLASS));
    line(3, 2, ZESS_MSG_ST_COL_DATE);
    w.Blank_line();
    // The date heading in field 2 would otherwise share column 40 with the dates, which go into
    // field 3.
    w.Set(3, 2, ZEST_String(""));
    // The table holds the addresses of this object's own strings, not copies, and its order is
    // that of the rows. The report lists the same dates in another order.
    const std::pair<long, const ZEST_String*> dates[] = {{ZESS_MSG_ST_DATABASE, &DatabaseCollDate()},
                                                         {ZESS_MSG_ST_INSTANCE_CLASS, &InstanceCollDate()},
                                                         {ZESS_MSG_ST_SCHEMA, &SchemaCollDate()},
                                                         {ZESS_MSG_ST_ENVIRONMENT, &EnvironmentCollDate()},
                                                         {ZESS_MSG_ST_WORKLOAD, &WorkloadCollDate()}};
    for (const auto& [label, date] : dates) {
        w.Set(3, 1, label);
        w.Set(3, 3, DateOrNever(*date));
        w.Write(3);
    }
    w.Blank_line();
    line(1, 1, ZESS_MSG_ST_CONTROL);
    w.Blank_line();
    line(2, 1, ZESS_MSG_ST_CTRL_INTRO);
    w.Blank_line();
    w.Set(3, 1, static_cast<long>(ZESS_MSG_ST_COL_PARAM));
    w.Set(3, 2, static_cast<long>(ZESS_MSG_ST_COL_VALUE));
    // Field 3 still holds the last collection date, in the same column as the value heading, so it
    // is blanked along with field 4.
    w.Set(3, 3, ZEST_String(""));
    w.Set(3, 4, ZEST_String(""));
    w.Write(3);
    w.Blank_line();
    // Now the other way round: the rows use fields 3 and 4, so the headings in 1 and 2 have to go.
    w.Set(3, 1, ZEST_String(""));
    w.Set(3, 2, ZEST_String(""));
    // The database id is used as it is, whereas the report falls back to the session's id when
    // there is no valid database.
    const long database = GetDatabaseId();
    for (const Control& c : kControls) {
        ZEUR_User_rule rule = ControlRule(database, c);
        w.Set(3, 4, rule.Description());
        // A flag is shown as true or false. Any other value is the name of a base rule, whose
        // description is looked up and shown instead.
        w.Set(3, 3,
              c.flag ? Text(rule.Int() ? ZESS_MSG_ST_TRUE : ZESS_MSG_ST_FALSE)
                     : NamedBaseDescription(c.type, rule.String()));
        w.Write(3);
    }
    w.Blank_line();
    for (long style = 1; style <= 4; ++style)
        w.Delete_style(style);
}

// Renders the status into a buffer instead of a file and keeps the text in m_display. Buffering is
// switched on before Open, and the text is fetched after Close.
void ZEOB_Tunesession::DisplayStatus()
{
    ZEWR_Report_writer writer(ZEST_String(""), 0, 80, 0, 0);
    writer.WriteBuffer(1);
    writer.Open();
    DisplayStatus(&writer);
    writer.Close();
    ZEST_String text;
    writer.ReportBuffer(text);
    m_display.Copy(text);
}

// ---------------------------------------------------------------------------
// Session data report

void ZEOB_Tunesession::Control_Parameters_Report(ZEWR_Report_writer& w)
{
    // Defines the heading and row styles for itself and deletes them at the end, so a caller using
    // the same style numbers must have deleted its own first.
    w.Define_style(ZESS_STYLE_HEADING, ZEWR_DATA);
    w.Define_style(ZESS_STYLE_ROW, ZEWR_DATA);
    // Both styles get the same columns, 10 to 49 and 51 to 70, so headings stand above their
    // values; only justification and underscore differ.
    for (long style : {ZESS_STYLE_HEADING, ZESS_STYLE_ROW}) {
        const bool heading = style == ZESS_STYLE_HEADING;
        const zewr_field_just_t just = heading ? ZEWR_JUST_CENTRE : ZEWR_JUST_LEFT;
        const zewr_field_attr_t attr = heading ? ZEWR_ATTR_UNDERSCORE : ZEWR_ATTR_NONE;
        Field(w, style, 1, ZEWR_FT_STRING, 10, 40, just, ZEWR_JUST_NONE, attr);
        Field(w, style, 2, ZEWR_FT_STRING, 51, 20, just, ZEWR_JUST_NONE, attr);
    }
    w.Write(4, Text(ZESS_MSG_TS_CTRL_TITLE), 1);
    w.Blank_line();
    w.Set(ZESS_STYLE_HEADING, 1, Text(ZESS_MSG_TS_COL_PARAM));
    w.Set(ZESS_STYLE_HEADING, 2, Text(ZESS_MSG_TS_COL_VALUE));
    w.Write(ZESS_STYLE_HEADING);
    // A session without a database shows the rules found from the session.
    const long database = IsValid(GetDatabaseId()) ? GetDatabaseId() : Id();
    for (const Control& c : kControls) {
        ZEUR_User_rule rule = ControlRule(database, c);
        w.Set(ZESS_STYLE_ROW, 1, rule.Description());
        // The raw text of a "current" rule (the status display shows the
        // description of the rule it names).
        w.Set(ZESS_STYLE_ROW, 2, c.flag ? Text(rule.Int() ? ZESS_MSG_ST_TRUE : ZESS_MSG_ST_FALSE) : rule.String());
        w.Write(ZESS_STYLE_ROW);
    }
    w.Blank_line();
    w.Delete_style(ZESS_STYLE_HEADING);
    w.Delete_style(ZESS_STYLE_ROW);
}

namespace {
// The ids of the rows of a parent and type, in the order the query gives.
std::vector<long> Children(long parent, ze_type_t type)
{
    // The result is a complete list, read in a transaction of its own with the stream closed
    // before returning, so callers can run further queries while they go through the ids.
    ZEVA_Int p(static_cast<int32_t>(parent));
    ZEVA_Int t(static_cast<int32_t>(type));
    ZEVA_Int id;
    std::vector<long> ids;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&p, &t};
    ZEDB_Values results{&id};  // the stream keeps both lists until it is closed
    txn.OpenStream(ZEST_String("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_ID"),
                   binds, results);
    // Each Select overwrites the one variable id, so its value is copied into the list before the
    // next row is read.
    while (txn.Select() == ZEDB_K_ROW)
        ids.push_back(id.Int());
    txn.CloseStream();
    txn.Commit();
    return ids;
}
}  // namespace

// The summary, the control parameters and the database's Object_Report are written whatever the
// mask; its bits add the other sections and choose what Object_Report covers. The order of the
// blocks is the order of the report.
void ZEOB_Tunesession::Session_Data_Report(const ZEST_String& file, long mask)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEWR_Report_writer w(file, 0, 132, 0, 0x35);
    w.Define_style(ZESS_STYLE_SECTION, ZEWR_DATA);
    w.Define_field(ZESS_STYLE_SECTION, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE,
                   ZEWR_ATTR_SILENT);
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Id(), &hierarchy);
    zeut_wip_message(ZESS_MSG_TS_REPORT, hierarchy.names[0]);
    // The header's database and instance values are given as 70 blanks; only the session is named
    // there.
    const ZEST_String blanks(std::string(70, ' ').c_str());
    w.Standard_header(ZESS_MSG_TS_REPORT_TITLE, ZESS_MSG_TS_REPORT_SUBTITLE, ZEST_String("--"), ZESS_MSG_LABEL_SESSION,
                      hierarchy.names[0], ZESS_MSG_LABEL_DATABASE, blanks, ZESS_MSG_LABEL_INSTANCE, blanks);
    w.Open();
    w.Set_subtitle(ZESS_MSG_TS_REPORT_SUBTITLE);
    // Fields 8 to 11 of the first header start empty, set before the first page begins. The
    // workload section fills 8 and 9 later.
    for (long f = 8; f <= 11; ++f)
        w.Set(ZEWR_STYLE_FIRST_HEADER, f, ZEST_String(""));
    w.New_page();
    w.Set(ZESS_STYLE_SECTION, 1, 0L);
    w.Set(ZESS_STYLE_SECTION, 1, Text(ZESS_MSG_TS_REPORT_SUBTITLE));
    w.Write(ZESS_STYLE_SECTION);

    // Summary: collections, last analysis, focus.
    w.Define_style(ZESS_STYLE_HEADING, ZEWR_DATA);
    w.Define_style(ZESS_STYLE_ROW, ZEWR_DATA);
    Field(w, ZESS_STYLE_HEADING, 1, ZEWR_FT_STRING, 10, 40, ZEWR_JUST_CENTRE, ZEWR_JUST_NONE, ZEWR_ATTR_UNDERSCORE);
    Field(w, ZESS_STYLE_HEADING, 2, ZEWR_FT_STRING, 51, 20, ZEWR_JUST_CENTRE, ZEWR_JUST_NONE, ZEWR_ATTR_UNDERSCORE);
    Field(w, ZESS_STYLE_ROW, 1, ZEWR_FT_STRING, 10, 40, ZEWR_JUST_LEFT, ZEWR_JUST_NONE);
    Field(w, ZESS_STYLE_ROW, 2, ZEWR_FT_STRING, 51, 20, ZEWR_JUST_LEFT, ZEWR_JUST_NONE);
    w.Write(4, Text(ZESS_MSG_TS_SUMMARY), 1);
    w.Blank_line();
    w.Set(ZESS_STYLE_HEADING, 1, Text(ZESS_MSG_ST_COL_CLASS));
    w.Set(ZESS_STYLE_HEADING, 2, Text(ZESS_MSG_ST_COL_DATE));
    w.Write(ZESS_STYLE_HEADING);
    const std::pair<long, const ZEST_String*> dates[] = {{ZESS_MSG_ST_DATABASE, &DatabaseCollDate()},
                                                         {ZESS_MSG_ST_SCHEMA, &SchemaCollDate()},
                                                         {ZESS_MSG_ST_INSTANCE_CLASS, &InstanceCollDate()},
                                                         {ZESS_MSG_ST_WORKLOAD, &WorkloadCollDate()},
                                                         {ZESS_MSG_ST_ENVIRONMENT, &EnvironmentCollDate()}};
    for (const auto& [label, date] : dates) {
        w.Set(ZESS_STYLE_ROW, 1, Text(label));
        w.Set(ZESS_STYLE_ROW, 2, ReportDate(*date));
        w.Write(ZESS_STYLE_ROW);
    }
    w.Blank_line();
    w.Blank_line();
    // Also needed for the page header of the workload section, so it is worked out once here.
    const bool analysed = LastAnalysisDate().View() != ZEDT_Date::MissingDateText().View();
    ZEST_String last;
    if (analysed)
        last.Format(ZESS_MSG_TS_LAST_ANALYSIS, ReportDate(LastAnalysisDate()));
    else
        last.Format(ZESS_MSG_TS_NEVER_ANALYSED);
    w.Write(4, last, 1);
    w.Blank_line();
    // The row style still holds the last date of the table above. A group heading sets only field
    // 1, so without this the environment date would appear beside the first group.
    w.Set(ZESS_STYLE_ROW, 1, ZEST_String(""));
    w.Set(ZESS_STYLE_ROW, 2, ZEST_String(""));
    w.Set(ZESS_STYLE_HEADING, 1, Text(ZESS_MSG_ST_FOCUS));
    w.Set(ZESS_STYLE_HEADING, 2, Text(ZESS_MSG_TS_FOCUS_STATE));
    w.Write(ZESS_STYLE_HEADING);
    auto group = [&](long heading, const std::vector<std::pair<long, long>>& items) {
        // The group before has left field 1 at column 12 for its items, so the heading moves it
        // back to 10.
        w.Set_column(ZESS_STYLE_ROW, 1, 10);
        w.Set(ZESS_STYLE_ROW, 1, Text(heading));
        w.Write(ZESS_STYLE_ROW);
        w.Blank_line();
        w.Set_column(ZESS_STYLE_ROW, 1, 12);
        for (const auto& [label, flag] : items) {
            w.Set(ZESS_STYLE_ROW, 1, Text(label));
            w.Set(ZESS_STYLE_ROW, 2, Text(YesNo(flag)));
            w.Write(ZESS_STYLE_ROW);
            // Clearing both fields after each item keeps its yes or no from showing beside the
            // heading of the next group.
            w.Set(ZESS_STYLE_ROW, 1, ZEST_String(""));
            w.Set(ZESS_STYLE_ROW, 2, ZEST_String(""));
        }
        w.Blank_line();
    };
    for (const FocusGroup& g : FocusGroups(*this, false))
        group(g.heading, g.items);
    // Control_Parameters_Report, called next, defines styles with these same numbers, so they are
    // released first.
    w.Delete_style(ZESS_STYLE_HEADING);
    w.Delete_style(ZESS_STYLE_ROW);
    for (int i = 0; i < 4; ++i)
        w.Blank_line();

    Control_Parameters_Report(w);

    // The database and the sections below it.
    ZEOB_Database database;
    database.Id(GetDatabaseId());
    // The temporary object serves only to raise the message. The report then goes on with the
    // database object and its id as they are.
    if (!IsValid(database.Id())) {
        ZEOB_Database missing;
        missing.Id(0);
        missing.SelectById();  // the not-found warning of the database kind
    }
    // The flags start at 0 and gather one bit for each section the mask asks for. All of them must
    // be set before Object_Report is called.
    database.Flags(0);
    if (mask & ZEOB_K_REPORT_DATABASE)
        database.Name_Version_Report(w);
    if (mask & ZEOB_K_REPORT_TABLESPACES)
        database.FlagsOr(ZELS_K_TABLESPACES);
    if (mask & ZEOB_K_REPORT_PUBLIC_SYNONYMS)
        database.FlagsOr(ZELS_K_PUBLIC_SYNONYMS);
    if (mask & ZEOB_K_REPORT_USERS)
        database.FlagsOr(ZELS_K_DB_USERS);
    database.Object_Report(w);
    if (mask & ZEOB_K_REPORT_INSTANCES) {
        for (long id : Children(database.Id(), ZE_K_OBJ_INSTANCE)) {
            zeut_wip_message(ZESS_MSG_TS_REPORT_INSTANCE);
            ZEOB_Instance instance;
            instance.Id(id);
            instance.Instance_Report(w);
        }
    }
    if (mask & ZEOB_K_REPORT_SCHEMAS) {
        // The schema report is reached through a function pointer that may be null, in which case
        // the section is left out without a message.
        const ZESS_Parts& parts = zess_parts();
        if (parts.ReportSchema != nullptr)
            for (long id : Children(database.Id(), ZE_K_OBJ_LSCHEMA))
                parts.ReportSchema(id, w);
    }
    if (mask & ZEOB_K_REPORT_ENVIRONMENT) {
        // Hardware systems hang below the session, not the database, hence Id() as parent. With
        // none stored the whole environment section is skipped, the disk summary included.
        if (!Children(Id(), ZE_K_OBJ_HW_SYSTEM).empty()) {
            zeut_wip_message(ZESS_MSG_TS_REPORT_ENV);
            // Every system of the session, then the disks.
            ZEOB_HWEnvironment systems;
            systems.Parent(Id());
            systems.HW_Report(w);
            ZEEV_Environment environment;
            environment.Id(Id());
            environment.Disk_Summary(w);
        }
    }
    if (mask & ZEOB_K_REPORT_WORKLOAD) {
        w.Set_subtitle(ZESS_MSG_TS_WORKLOAD_SUBTITLE);
        ZEST_String label;
        // Formatting with an empty date leaves just the label for field 8; the date itself goes
        // into field 9.
        label.Format(ZESS_MSG_TS_LAST_ANALYSIS, ZEST_String(""));
        // The header fields are set before New_page so that the new page already carries them.
        w.Set(ZEWR_STYLE_FIRST_HEADER, 8, label);
        w.Set(ZEWR_STYLE_FIRST_HEADER, 9, analysed ? ReportDate(LastAnalysisDate()) : Text(ZESS_MSG_TS_NEVER_ANALYSED));
        w.Set(ZEWR_STYLE_FIRST_HEADER, 10, ZEST_String(""));
        w.Set(ZEWR_STYLE_FIRST_HEADER, 11, ZEST_String(""));
        w.New_page();
        zeut_wip_message(ZESS_MSG_TS_REPORT_WORKLOAD);
        // The page has been started by now, so without a workload report it stays with its header
        // only.
        if (zess_parts().ReportWorkload != nullptr)
            zess_parts().ReportWorkload(Id(), w);
    }
    if (mask & ZEOB_K_REPORT_RULES) {
        zeut_wip_message(ZESS_MSG_TS_REPORT_RULES);
        ZEUR_User_rule rules;
        rules.Udr_Report(w, Id());
    }
    // The writer is closed while the transaction is still open, so all reading for the report
    // falls within it.
    w.Close();
    txn.Commit();
}
