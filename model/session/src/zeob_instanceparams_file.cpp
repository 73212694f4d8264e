// The written forms of an instance's parameters: the parameter file of the
// implementation scripts, the parameter statements of the instance
// definition file and the parameter section of the instance report.
#include <algorithm>
#include <string>

#include "zedb_values.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zeob_hierarchy.h"
#include "zeob_instance.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zeob_session_file.h"
#include "zess_msgids.h"
#include "zess_report_section.h"
#include "zest_visible.h"
#include "zetx_catalogue.h"
#include "zeut_workbench.h"
#include "zewr_field.h"
#include "zewr_report_writer.h"

namespace {

// A message number without catalogue text gives an empty string. A std::string must not be built
// from a null pointer, so callers can join the result without a test of their own.
std::string Text(long id)
{
    const char* text = ZETX_Catalogue::Text(id);
    return text ? text : "";
}

// One parameter of the parameter file, gathered over its recommendation
// rows.
struct FileLine {
    std::string name, value, current;
    // Starts true because Implement folds the rows in with a logical AND: the first row that is
    // not rejected turns it false for the whole parameter.
    bool rejected = true;
    // False until a row has been gathered, so that the empty starting state is not written as a
    // parameter, neither before the first row nor when the query returns none.
    bool any = false;
};

// A parameter's name as the file takes it: letters, digits, "_", "$", "#"
// and ".", nothing that could end the name or start a comment or a line.
bool Parameter_name(const std::string& name)
{
    // The ranges are compared directly, so the answer does not depend on the locale. The emptiness
    // test is needed because all_of is true for an empty string.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
            c == '#' || c == '.';
    });
}

// Writes the gathered parameter once. Nothing for a parameter without a
// value; one whose name is no parameter name, or whose value holds a
// control character, would add lines to the file or change another
// parameter: it is left out with message 12126 naming it as shown.
void WriteLine(ZEWR_Report_writer& writer, const FileLine& p, long mode)
{
    if (!p.any || p.value.empty())
        return;
    // The current value is tested in mode 1 only, because only that mode writes it to the line.
    if (!Parameter_name(p.name) || zest_has_control(p.value) || (mode == 1 && zest_has_control(p.current))) {
        zemm_signal(ZESS_MSG_PARAM_LINE_BREAK, ZEST_String(zest_visible(p.name).c_str()));
        return;
    }
    // The leading "#" turns a rejected parameter into a comment, which keeps its name and value
    // readable in the file.
    std::string line = p.rejected ? "#" + Text(ZESS_MSG_PARAM_FILE_REJECTED) + ": " : "";
    line += p.name + " = " + p.value;
    if (mode == 1) {
        // Lines up the trailing comments: a line of 25 characters gets 15 blanks, so its "#"
        // stands at column 41. Without the test the unsigned subtraction would wrap round for a
        // line longer than 40.
        if (line.size() < 40)
            line.append(40 - line.size(), ' ');
        line += "#" + Text(ZESS_MSG_PARAM_FILE_CURRENT) + ": " + p.current;
    }
    writer.Write(0, ZEST_String(line.c_str()), 1);
}

}  // namespace

// Mode 1 writes only parameters that have a recommendation, with the current value as a trailing
// comment. The other statement covers every parameter of the instance and falls back to the
// current value where no recommendation exists. The rows are fetched into this object's own
// attributes, so each fetch overwrites the one before.
void ZEOB_InstanceParams::Implement(ZEWR_Report_writer& writer, long mode)
{
    zeob_hier_t hier;
    zeob_load_hierarchy(Instance(), &hier);
    writer.Standard_header(mode == 0 ? ZESS_MSG_PARAM_FILE_TITLE : ZESS_MSG_PARAM_FILE_TUNED, 0, ZEST_String("#"),
                           ZESS_MSG_LABEL_SESSION, hier.names[0], ZESS_MSG_LABEL_DATABASE, hier.names[1],
                           ZESS_MSG_LABEL_INSTANCE, hier.names[2]);
    writer.Open();
    zeut_wip_message(ZESS_MSG_PARAM_WRITE);
    // Both statements must order by name, because the loop finds the end of a parameter by
    // comparing neighbouring rows. The inner join of mode 1 drops parameters without a validation
    // row; the outer join of the other keeps them with status 0.
    const char* sql = mode == 1
        ? "SELECT V.ZE_STATUS, P.ZE_NAME, P.ZE_VALUE_RECOM, NVL(P.ZE_VALUE, '<null>') "
          "FROM ZE_INSTANCE_PARAMS P, ZE_VALIDATE V WHERE P.ZE_INSTANCE = :1 AND P.ZE_VALUE_RECOM IS NOT NULL "
          "AND P.ZE_VALUE_RECOM <> '-999' AND V.ZE_ATTRIBUTE_NAME = P.ZE_NAME AND V.ZE_OBJECT_ID = P.ZE_INSTANCE "
          "ORDER BY P.ZE_NAME"
        : "SELECT NVL(V.ZE_STATUS, 0), P.ZE_NAME, CASE WHEN P.ZE_VALUE_RECOM IS NOT NULL AND "
          "P.ZE_VALUE_RECOM <> '-999' THEN P.ZE_VALUE_RECOM ELSE P.ZE_VALUE END, P.ZE_VALUE "
          "FROM ZE_INSTANCE_PARAMS P LEFT OUTER JOIN ZE_VALIDATE V ON V.ZE_ATTRIBUTE_NAME = P.ZE_NAME "
          "AND V.ZE_OBJECT_ID = P.ZE_INSTANCE WHERE P.ZE_INSTANCE = :1 ORDER BY P.ZE_NAME";
    ZEDB_Values binds{AddrInstance()};
    // The order follows the select list, and both statements have to keep the same four columns in
    // the same places.
    ZEDB_Values results{AddrStatus(), AddrName(), AddrValueRecom(), AddrValue()};
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String(sql), binds, results);
    // A parameter with several recommendations is written once, commented
    // out only when every one of them was rejected.
    FileLine p;
    while (txn.Select() == ZEDB_K_ROW) {
        const std::string name(Name().View());
        // A change of name closes the gathered parameter. The fresh FileLine also sets the
        // rejected flag back to true for the next one.
        if (p.any && name != p.name) {
            WriteLine(writer, p, mode);
            p = FileLine();
        }
        const std::string value(ValueRecom().View());
        p.name = name;
        // The missing marker becomes an empty value, which WriteLine skips. Value and current
        // value are taken from the latest row of the parameter; only the rejected flag is gathered
        // over all its rows.
        p.value = value == "-999" ? "" : value;
        p.current = Value().View() == "-999" ? "" : std::string(Value().View());
        // The marker has to be replaced before the bit test: -999 is odd, so its lowest bit is set
        // and a missing status would count as rejected.
        const long status = Status() == -999 ? 0 : Status();
        // Two rows with status 1 and 0 give false, so the parameter is written as active; with 1
        // and 1 it stays commented out.
        p.rejected = p.rejected && (status & 0x1) != 0;
        p.any = true;
    }
    // No further name follows the last parameter, so the loop leaves it unwritten.
    WriteLine(writer, p, mode);
    writer.Blank_line();
    txn.CloseStream();
    txn.Commit();
    writer.Close();
}

// Unlike Implement, this neither opens nor closes the writer, so the caller can place the
// statements within a larger file.
void ZEOB_InstanceParams::Export(ZEWR_Report_writer& writer)
{
    zeut_wip_message(ZESS_MSG_PARAM_WRITE);
    const std::string sql = std::string("SELECT ZE_NAME, TO_CHAR(ZE_COLLECT_DATE, '") + ZESS_DATE_MASK +
        "'), ZE_TYPE, ZE_VALUE, ZE_ISDEFAULT FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = :1 ORDER BY ZE_NAME";
    ZEDB_Values binds{AddrInstance()};
    ZEDB_Values results{AddrName(), AddrCollectDate(), AddrType(), AddrValue(), AddrIsDefault()};
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String(sql.c_str()), binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        // Stays for a type outside the cases below, so that the TYPE clause always has a word.
        const char* word = "UNKNOWN";
        switch (Type()) {
        case ZE_K_OBJ_INSTANCE_SGA: word = "SGA"; break;
        case ZE_K_OBJ_INSTANCE_SORT: word = "SORT"; break;
        case ZE_K_OBJ_INSTANCE_PARALLEL_QUERY: word = "PARALLEL QUERY"; break;
        case ZE_K_OBJ_INSTANCE_IO: word = "IO"; break;
        case ZE_K_OBJ_INSTANCE_OTHER: word = "OTHER"; break;
        default: break;
        }
        // Keeps the missing marker from being exported as if it were a real value.
        const ZEST_String value = Value().View() == "-999" ? ZEST_String("") : Value();
        // These writes form one statement. Only the last clause carries the semicolon, so a new
        // clause has to go before it.
        writer.Write(4, ZEST_String(("INSTANCE_PARAMETER IS " + zess_quote(Name())).c_str()), 1);
        writer.Write(8, ZEST_String(("LAST COLLECTED ON " + zess_quote(CollectDate())).c_str()), 1);
        writer.Write(8, ZEST_String((std::string("TYPE IS '") + word + "'").c_str()), 1);
        writer.Write(8, ZEST_String(("VALUE IS " + zess_quote(value)).c_str()), 1);
        writer.Write(8, ZEST_String(Isdefault() != 0 ? "CURRENT_VALUE IS DEFAULT;" : "CURRENT_VALUE IS NOT DEFAULT;"),
                     1);
        writer.Blank_line();
    }
    txn.CloseStream();
    txn.Commit();
}

void ZEOB_InstanceParams::InstancePara_Report(ZEWR_Report_writer& writer)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEOB_Instance instance;
    // The identifier has to be set before the name is selected by it; the name then fills the
    // second heading field.
    instance.Id(Instance());
    instance.SelectName();
    zeut_wip_message(ZESS_MSG_PARAM_REPORT);
    const ZEST_String title(Text(ZESS_MSG_PARAM_TITLE).c_str());
    zess_begin_section(writer, title, title, 1);
    writer.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    writer.Define_style(2, ZEWR_DATA);
    // A text of 0 stands for the instance's name instead of a catalogue text. The columns leave
    // one blank between them: the value column starts at 55 and is 35 wide, so it ends at 89 and
    // the next begins at 91.
    const struct {
        long line, column, width;
        zewr_field_just_t just;
        zewr_field_attr_t attr;
        long text;
    } heads[] = {
        {-1, 1, 16, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE, ZESS_MSG_PARAM_INSTANCE},
        {-1, 16, 32, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE, 0},
        {-2, 1, 33, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_PARAM_COL_NAME},
        {-2, 35, 19, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_PARAM_COL_DATE},
        {-2, 55, 35, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_PARAM_COL_VALUE},
        {-2, 91, 30, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_PARAM_COL_RECOM},
        {-2, 122, 7, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_PARAM_DEFAULT},
    };
    // Fields count from 1 and the array from 0. The 7 has to match the number of headings and the
    // count given when the style is deleted.
    for (int f = 1; f <= 7; ++f) {
        const auto& h = heads[f - 1];
        writer.Define_field(1, f, ZEWR_FT_STRING, h.line, h.column, h.width, 0, 0, h.just, ZEWR_JUST_NONE, h.attr);
        writer.Set(1, f, h.text != 0 ? ZEST_String(Text(h.text).c_str()) : instance.Name());
    }
    writer.Write(1);
    // Columns and widths repeat those of the last five headings, so a change to one table needs
    // the same change in the other. The date and time take 10 + 1 + 8 = 19 characters, exactly the
    // width of their field.
    const struct {
        long column, width;
        zewr_field_just_t just;
    } cells[] = {{1, 33, ZEWR_JUST_LEFT},
                 {35, 19, ZEWR_JUST_RIGHT},
                 {55, 35, ZEWR_JUST_RIGHT},
                 {91, 30, ZEWR_JUST_RIGHT},
                 {122, 7, ZEWR_JUST_RIGHT}};
    for (int f = 1; f <= 5; ++f)
        writer.Define_field(2, f, ZEWR_FT_STRING, -1, cells[f - 1].column, cells[f - 1].width, 0, 0, cells[f - 1].just,
                            ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    // The report's column holds a two-digit year.
    ZEDB_Values binds{AddrInstance()};
    ZEDB_Values results{AddrCollectDate(), AddrName(), AddrType(), AddrIsDefault(), AddrValue(), AddrValueRecom()};
    txn.OpenStream(ZEST_String("SELECT TO_CHAR(ZE_COLLECT_DATE, 'MM/DD/YYYY HH24:MI:SS'), ZE_NAME, ZE_TYPE, "
                               "ZE_ISDEFAULT, ZE_VALUE, ZE_VALUE_RECOM FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = :1 "
                               "ORDER BY ZE_NAME"),
                   binds, results);
    const ZEST_String empty("");
    while (txn.Select() == ZEDB_K_ROW) {
        // Parameter names and values as the target gave them: shown.
        writer.Set(2, 1, zest_visible(Name()));
        writer.Set(2, 2, CollectDate());
        // An empty value and the missing marker are shown alike, as the catalogue's word for a
        // default.
        const bool noValue = Value().View().empty() || Value().View() == "-999";
        writer.Set(2, 3, noValue ? ZEST_String(Text(ZESS_MSG_PARAM_DEFAULT).c_str()) : zest_visible(Value()));
        writer.Set(2, 4, ValueRecom().View() == "-999" ? empty : zest_visible(ValueRecom()));
        writer.Set(2, 5, ZEST_String(Text(Isdefault() != 0 ? ZESS_MSG_PARAM_YES : ZESS_MSG_PARAM_NO).c_str()));
        writer.Write(2);
    }
    txn.CloseStream();
    txn.Commit();
    // The field counts are those defined above, 7 for the headings and 5 for the data.
    zess_delete_style(writer, 1, 7);
    zess_delete_style(writer, 2, 5);
}
