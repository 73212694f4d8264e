// The database's and the instance's sections of the session data report:
// the database's name, version and options, its storage objects, and each
// instance with how it is reached (never its user name or password), its
// parameters and its statistics.
#include <string>

#include "zeob_database.h"
#include "zeob_hierarchy.h"
#include "zeob_instance.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zess_msgids.h"
#include "zess_parts.h"
#include "zess_report_section.h"
#include "zest_visible.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

ZEST_String Text(long id)
{
    ZEST_String s;
    s.Format(id);
    return s;
}

// The page header of a section: the database's label and name on the
// second labelled line, the third empty.
void SectionHeader(ZEWR_Report_writer& w, long id)
{
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(id, &hierarchy);
    // The label ends with a colon, as the standard header writes its labels.
    std::string label(Text(ZESS_MSG_LABEL_DATABASE).View());
    if (label.empty() || label.back() != ':')
        label += ':';
    w.Set(ZEWR_STYLE_FIRST_HEADER, 8, ZEST_String(label.c_str()));
    w.Set(ZEWR_STYLE_FIRST_HEADER, 9, zest_visible(hierarchy.names[1]));
    w.Set(ZEWR_STYLE_FIRST_HEADER, 10, ZEST_String(""));
    w.Set(ZEWR_STYLE_FIRST_HEADER, 11, ZEST_String(""));
}

struct Column {
    long line, column, width;
    zewr_field_just_t just;
    zewr_field_attr_t attr;
};

void DefineColumns(ZEWR_Report_writer& w, long style, const Column* columns, long count)
{
    for (long f = 1; f <= count; ++f) {
        const Column& c = columns[f - 1];
        w.Define_field(style, f, ZEWR_FT_STRING, c.line, c.column, c.width, 0, 0, c.just, ZEWR_JUST_NONE, c.attr);
    }
}

ZEST_String Hundredths(const ZEVA_Int& value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value.Int() * 0.01);
    return ZEST_String(buffer);
}

}  // namespace

void ZEOB_Database::Name_Version_Report(ZEWR_Report_writer& w)
{
    zeut_wip_message(ZESS_MSG_DB_NV_REPORT, ZEST_String(""), ZEST_String(""), ZEST_String(""), ZEST_String(""),
                     ZEST_String(""));
    SelectById();
    SectionHeader(w, Id());
    zess_begin_section(w, Text(ZESS_MSG_DB_NV_TITLE), Text(ZESS_MSG_DB_NV_TITLE), 0);
    // The column headings stand on line -3, so that a heading of two lines
    // (the options') keeps its first line clear of the spanning headings on
    // line -1 above them.
    const Column heads[] = {
        {-3, 1, 33, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},  {-3, 35, 10, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},
        {-3, 46, 10, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE}, {-1, 57, 23, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE},
        {-3, 57, 11, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE}, {-3, 69, 11, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},
        {-1, 81, 45, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE},       {-3, 81, 10, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},
        {-3, 92, 10, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE}, {-3, 103, 11, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},
        {-3, 115, 11, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE}};
    const Column row[] = {
        {-1, 1, 33, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},    {-1, 35, 10, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},
        {-1, 46, 10, ZEWR_JUST_RIGHT, ZEWR_ATTR_NONE},  {-1, 57, 11, ZEWR_JUST_RIGHT, ZEWR_ATTR_NONE},
        {-1, 69, 11, ZEWR_JUST_RIGHT, ZEWR_ATTR_NONE},  {-1, 81, 10, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE},
        {-1, 92, 10, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE}, {-1, 103, 11, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE},
        {-1, 115, 11, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE}};
    w.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    w.Define_style(2, ZEWR_DATA);
    DefineColumns(w, 1, heads, 11);
    DefineColumns(w, 2, row, 9);
    for (long f = 1; f <= 11; ++f)
        w.Set(1, f, Text(ZESS_MSG_DB_COL_NAME + f - 1));
    w.Write(1);
    ZEST_String name;
    zeob_sql_name(name, Name());
    w.Set(2, 1, zest_visible(name));
    if (IsValid(ModelVersion()))
        w.Set(2, 2, zest_visible(ModelVersion()));
    if (IsValid(TotalDatafiles()))
        w.Set(2, 3, ZEST_String(std::to_string(TotalDatafiles()).c_str()));
    if (!AddrDegreeOfParallelism()->IsMissing())
        w.Set(2, 4, Hundredths(*AddrDegreeOfParallelism()));
    if (!AddrParallelPercentage()->IsMissing())
        w.Set(2, 5, Hundredths(*AddrParallelPercentage()));
    const ZEST_String* options[] = {&PqoInstalled(), &RgsInstalled(), &DistributedInstalled(), &ProceduralInstalled()};
    for (long f = 0; f < 4; ++f) {
        if (IsValid(*options[f]))
            w.Set(2, 6 + f, *options[f]);
    }
    w.Write(2);
    zess_delete_style(w, 1, 11);
    zess_delete_style(w, 2, 9);
}

void ZEOB_Database::Object_Report(ZEWR_Report_writer& w)
{
    SectionHeader(w, Id());
    // The tablespace (0x4000), public synonym (0x2000) and database user
    // (0x800) sections are written by those kinds' report writers, which the
    // storage folder installs.
    const ZESS_Parts& parts = zess_parts();
    if (parts.ReportStorage != nullptr &&
        (Flags() & (ZELS_K_TABLESPACES | ZELS_K_PUBLIC_SYNONYMS | ZELS_K_DB_USERS)) != 0)
        parts.ReportStorage(Id(), Flags(), w);
}

void ZEOB_Instance::Instance_Report(ZEWR_Report_writer& w)
{
    ZEOB_Instance i;
    i.Id(Id());
    i.ZEOB_Base::SelectById();
    SectionHeader(w, i.Id());
    ZEST_String heading;
    heading.Format(ZESS_MSG_INST_HEADING, i.Name());
    zess_begin_section(w, Text(ZESS_MSG_INST_REPORT_TITLE), heading, 0);
    const Column heads[] = {{-1, 1, 20, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},
                            {-1, 22, 20, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},
                            {-1, 43, 20, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},
                            {-1, 64, 20, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE}};
    const Column row[] = {{-1, 1, 20, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},
                          {-1, 22, 20, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},
                          {-1, 43, 20, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},
                          {-1, 64, 20, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE}};
    w.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    w.Define_style(2, ZEWR_DATA);
    DefineColumns(w, 1, heads, 4);
    DefineColumns(w, 2, row, 4);
    for (long f = 1; f <= 4; ++f)
        w.Set(1, f, Text(ZESS_MSG_INST_COL_NAME + f - 1));
    w.Write(1);
    // The user name and the password are not part of the report.
    const ZEST_String* values[] = {&i.Name(), &i.ServiceName(), &i.LinkName(), &i.SystemName()};
    for (long f = 1; f <= 4; ++f) {
        const ZEST_String& v = *values[f - 1];
        w.Set(2, f, IsValid(v) && v.IsNotEmpty() ? v : ZEST_String(" "));
    }
    w.Write(2);
    w.Blank_line();
    zess_delete_style(w, 1, 4);
    zess_delete_style(w, 2, 4);
    ZEOB_InstanceParams params;
    params.Instance(i.Id());
    params.InstancePara_Report(w);
    ZEOB_InstanceStats stats;
    stats.Instance(i.Id());
    stats.InstanceStat_Report(w);
}
