// ZEUR_User_rule: the user-rule export script, a ".kr" file of the rule
// language that recreates the exported rules when it is run (Import). One
// file is open per process: Open_export writes the header and the prologue,
// each Export_object the block of one owner, Close_export the epilogue.
//
// Texts that reach the script are written so that the rule language reads
// them back unchanged: inside string literals quotes, backslashes and
// control characters are escaped; in comment lines "*/" and line ends are
// neutralised.
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "zeob_hierarchy.h"
#include "zeex_signal.h"
#include "zeob_msgids.h"
#include "zeur_user_rule.h"
#include "zefl_file.h"
#include "zeut_settings.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

const std::string kStars(79, '*');
const std::string kOpenBanner = "/" + kStars;
const std::string kCloseBanner = kStars + "/";
const std::string kFullStars(80, '*');
const std::string kCreatePrefix(19, ' ');  // the width of "user_rule::create ("
const std::string kInstantiatePrefix(28, ' ');  // the width of "    user_rule::instantiate ("

// The text inside a single-quoted literal of the rule language.
std::string Literal(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\f': out += "\\f"; break;
        case '\v': out += "\\v"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        default: out += c; break;
        }
    }
    return out;
}

// A text inside a block comment: it can neither end the comment nor start
// a new line.
ZEST_String Comment_text(const ZEST_String& text)
{
    std::string out(text.View());
    for (char& c : out)
        if (c == '\n' || c == '\r')
            c = ' ';
    for (std::size_t at = out.find("*/"); at != std::string::npos; at = out.find("*/", at + 2))
        out.replace(at, 2, "* /");
    return ZEST_String(out);
}

ZEST_String Quoted(const ZEST_String& text)
{
    return ZEST_String("'" + Literal(text.View()) + "'");
}

void Line(ZEWR_Report_writer& w, const std::string& text)
{
    w.Printf(ZEST_String(text + "\n"));
}

ZEST_String Symbol_name(long kind)
{
    ZEST_String name;
    zeut_symbol_name(static_cast<int32_t>(kind), name);
    return name;
}

// A float as the script writes it: with two decimals ("92.50") when that
// text reads back as the same number, else the shortest text that does
// ("0.125", "1e+20"), so that an import gets every value and bound exactly.
ZEST_String Float_text(double value)
{
    char text[400];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    double back = 0;
    if (r.ec != std::errc() || r.ptr - text > 20 || std::from_chars(text, r.ptr, back).ptr != r.ptr || back != value)
        r = std::to_chars(text, text + sizeof text, value);
    return ZEST_String(std::string(text, r.ptr).c_str());
}

ZEST_String Bound(double bound)
{
    if (bound == ZEUR_NO_BOUND)
        return ZEST_String("missing");
    return Float_text(bound);
}

const char* Word(long flag)
{
    return flag ? "true" : "false";
}

const char* Datatype_name(long datatype)
{
    switch (datatype) {
    case ZEUR_K_DT_INT: return "ZEUR_K_DT_INT";
    case ZEUR_K_DT_FLOAT: return "ZEUR_K_DT_FLOAT";
    case ZEUR_K_DT_STRING: return "ZEUR_K_DT_STRING";
    case ZEUR_K_DT_ED: return "ZEUR_K_DT_ED";
    case ZEUR_K_DT_TF: return "ZEUR_K_DT_TF";
    default: return nullptr;
    }
}

// The value of a non-string datatype as the script writes it (a missing
// number as -999 / -999.00); empty for a datatype outside the five.
ZEST_String Number_value(const ZEUR_User_rule& rule)
{
    ZEST_String text;
    switch (rule.Datatype()) {
    case ZEUR_K_DT_INT:
    case ZEUR_K_DT_ED:
    case ZEUR_K_DT_TF: text.Format(ZEST_String("%1"), ZEST_Arg(rule.Int())); break;
    case ZEUR_K_DT_FLOAT: text = Float_text(rule.Float()); break;
    default: break;
    }
    return text;
}

// A quoted value cut into pieces that fill lines of 80 columns, each piece
// on its own line after the prefix, the suffix after the last one.
void zeur_export_string(ZEWR_Report_writer& w, const ZEST_String& prefix, const ZEST_String& value,
                        const ZEST_String& suffix)
{
    const int piece = 78 - static_cast<int>(prefix.CharCount());
    const int length = static_cast<int>(value.CharCount());
    if (length == 0) {
        w.Printf(ZEST_String("%1''%2\n"), ZEST_Arg(prefix), ZEST_Arg(suffix));
        return;
    }
    for (int at = 0; at < length; at += piece) {
        if (at > 0)
            w.Printf(ZEST_String("\n"));
        w.Printf(ZEST_String("%1%2"), ZEST_Arg(prefix), ZEST_Arg(Quoted(value.Mid(at, piece))));
    }
    w.Printf(ZEST_String("%1\n"), ZEST_Arg(suffix));
}

void Write_base_call(ZEWR_Report_writer& w, ZEUR_User_rule& rule)
{
    const ZEST_String prefix(kCreatePrefix);
    w.Printf(ZEST_String("user_rule::create (%1, \n"), ZEST_Arg(Symbol_name(rule.Rule_type())));
    w.Printf(ZEST_String("%1%2,\n"), ZEST_Arg(prefix), ZEST_Arg(Quoted(rule.Rule_name())));
    const char* datatype = Datatype_name(rule.Datatype());
    if (rule.Datatype() == ZEUR_K_DT_STRING) {
        w.Printf(ZEST_String("%1ZEUR_K_DT_STRING,\n"), ZEST_Arg(prefix));
        if (rule.String().IsMissing())
            w.Printf(ZEST_String("%1missing,\n"), ZEST_Arg(prefix));
        else
            zeur_export_string(w, prefix, rule.String(), ZEST_String(","));
    } else if (datatype) {
        w.Printf(ZEST_String("%1%2, %3,\n"), ZEST_Arg(prefix), ZEST_Arg(datatype), ZEST_Arg(Number_value(rule)));
    } else {
        w.Printf(ZEST_String("%1\n"), ZEST_Arg(prefix));
    }
    zeur_export_string(w, prefix, rule.Description(), ZEST_String(","));
    zeur_export_string(w, prefix, rule.Help(), ZEST_String(","));
    w.Printf(ZEST_String("%1%2, %3, %4, \n"), ZEST_Arg(prefix), ZEST_Arg(Word(rule.Hidden())),
             ZEST_Arg(Word(rule.Readonly())), ZEST_Arg(Word(rule.Advanced())));
    w.Printf(ZEST_String("%1%2, %3, %4);\n"), ZEST_Arg(prefix), ZEST_Arg(Bound(rule.ValueMin())),
             ZEST_Arg(Bound(rule.ValueMax())), ZEST_Arg(rule.Edit_flags()));
}

void Write_instance_call(ZEWR_Report_writer& w, const ZEUR_User_rule& rule)
{
    const ZEST_String prefix(kInstantiatePrefix);
    Line(w, "if (id)");
    Line(w, "  {");
    w.Printf(ZEST_String("    user_rule::instantiate (id, %1,\n"), ZEST_Arg(Symbol_name(rule.Rule_type())));
    w.Printf(ZEST_String("%1%2,\n"), ZEST_Arg(prefix), ZEST_Arg(Quoted(rule.Rule_name())));
    if (rule.Datatype() == ZEUR_K_DT_STRING) {
        if (rule.String().IsMissing())
            w.Printf(ZEST_String("%1missing);\n"), ZEST_Arg(prefix));
        else
            zeur_export_string(w, prefix, rule.String(), ZEST_String(");"));
    } else {
        w.Printf(ZEST_String("%1%2);\n"), ZEST_Arg(prefix), ZEST_Arg(Number_value(rule)));
    }
    Line(w, "  }");
}

}  // namespace

void ZEUR_User_rule::Open_export(const ZEST_String& file)
{
    if (m_export_writer)
        return;
    ZEST_String defaults;
    zeut_getenv(ZEST_String("default_kwf"), defaults);
    ZEST_String name;
    zefl_construct_filename(name, file, defaults, 1);
    zeut_wip_message(ZEUR_MSG_EXPORTING, ZEST_Arg(name));
    // The owner's ancestry before the file is made: an owner that is gone
    // leaves no file behind.
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Owner_id(), &hierarchy);
    long labels[3] = {0, 0, 0};
    if (Owner_id() != 0) {
        labels[0] = ZEUR_MSG_LABEL_SESSION;
        if (hierarchy.count > 1 && hierarchy.ids[1] != 0)
            labels[1] = ZEUR_MSG_LABEL_DATABASE;
        if (hierarchy.count > 2 && hierarchy.ids[2] != 0)
            labels[2] = zeut_map_symbol(hierarchy.types[2]);
    }
    auto writer = std::make_unique<ZEWR_Report_writer>(name, 0, 80, 0, ZEWR_FLAG_CONTINUOUS | ZEWR_FLAG_BESIDE);
    writer->Set_c_header();
    writer->Standard_header(ZEUR_MSG_EXPORT_TITLE, 0, ZEST_String("**"), labels[0], Comment_text(hierarchy.names[0]),
                            labels[1], Comment_text(hierarchy.names[1]), labels[2], Comment_text(hierarchy.names[2]));
    writer->Open();
    writer->Blank_line();
    writer->Blank_line();
    ZEWR_Report_writer& w = *writer;
    m_export_writer = writer.release();
    m_export_owner = 1;

    Line(w, kOpenBanner);
    Line(w, "**  Set up KBL");
    Line(w, kCloseBanner);
    Line(w, "");
    Line(w, "add_package ('user_rule', 'zeglue');");
    Line(w, "add_package ('common', 'zeglue');");
    if (Owner_id() != 0) {
        Line(w, "add_package ('db', 'zeglue');");
        Line(w, "enable_package ('*');");
        Line(w, "");
        Line(w, "common::init();");
        Line(w, "user_rule::init();");
        Line(w, "db::init();");
        Line(w, "");
        Line(w, "ze_int_t id;");
        Line(w, "ze_char_t *exec =  'SELECT ZE_ID FROM ZE_OBJECT '");
        Line(w, kCreatePrefix + "'WHERE ZE_NAME = :1 AND ZE_TYPE = :2 AND '");
        Line(w, kCreatePrefix + "'ZE_PARENT = :3';");
    } else {
        Line(w, "");
        Line(w, "enable_package ('*');");
        Line(w, "");
        Line(w, "common::init();");
        Line(w, "user_rule::init();");
    }
}

void ZEUR_User_rule::Export_object()
{
    if (!m_export_writer)
        return;
    ZEWR_Report_writer& w = *m_export_writer;
    ZEUR_User_rule lister(*this);
    lister.Set_owner();  // 7121 before anything is written when the owner is gone
    lister.Flags_or(ZEUR_F_ADVANCED_RULES);
    lister.Load(0, 1);
    std::vector<std::unique_ptr<ZEUR_User_rule>> rules;
    for (int32_t i = 0; i < lister.List().Count(); ++i)
        rules.emplace_back(static_cast<ZEUR_User_rule*>(lister.List().Select(i + 1)));
    lister.List().Purge();
    if (rules.empty())
        return;

    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Owner_id(), &hierarchy);
    Line(w, "");
    Line(w, kOpenBanner);
    Line(w, kFullStars);
    if (Owner_id() != 0) {
        const long level = hierarchy.count - 1;
        ZEST_String kind;
        zeut_symbol(hierarchy.types[level], kind);
        ZEST_String name(hierarchy.names[level]);
        if (name.View() == kind.View())
            name = "";
        w.Printf(ZEST_String("**  User rules for %1 %2\n"), ZEST_Arg(Comment_text(kind)), ZEST_Arg(Comment_text(name)));
        Line(w, kFullStars);
        Line(w, kCloseBanner);
        Line(w, "");
        for (long i = 0; i < hierarchy.count; ++i)
            w.Printf(ZEST_String("id = db::integer (exec, %1, %2, %3);\n"), ZEST_Arg(Quoted(hierarchy.names[i])),
                     ZEST_Arg(Symbol_name(hierarchy.types[i])), ZEST_Arg(i == 0 ? "0" : "id"));
    } else {
        Line(w, "**  Base User rules");
        Line(w, kFullStars);
        Line(w, kCloseBanner);
    }

    long previous = -999;
    for (const auto& rule : rules) {
        Line(w, "");
        if (rule->Rule_type() != previous) {
            Line(w, kOpenBanner);
            w.Printf(ZEST_String("**  %1 rules\n"), ZEST_Arg(Comment_text(rule->Rule_type_name())));
            Line(w, kCloseBanner);
            Line(w, "");
            previous = rule->Rule_type();
        }
        if (Owner_id() != 0)
            Write_instance_call(w, *rule);
        else
            Write_base_call(w, *rule);
    }
}

void ZEUR_User_rule::Export_object(long owner, long flags)
{
    ZEUR_User_rule rule;
    rule.Owner_id(owner);
    rule.Flags(flags);
    rule.Export_object();
}

void ZEUR_User_rule::Close_export()
{
    if (!m_export_owner)
        return;
    ZEWR_Report_writer& w = *m_export_writer;
    Line(w, "");
    Line(w, kOpenBanner);
    Line(w, "**  Release local data");
    Line(w, kCloseBanner);
    Line(w, "");
    Line(w, "common::release();");
    Line(w, "user_rule::release();");
    if (Owner_id() != 0) {
        Line(w, "db::release();");
        Line(w, "");
        Line(w, "release variable id;");
        Line(w, "release variable exec;");
    }
    // The writer's destructor closes the file.
    std::unique_ptr<ZEWR_Report_writer> done(m_export_writer);
    m_export_writer = nullptr;
    m_export_owner = 0;
    done->Close();
}

void ZEUR_User_rule::Export(ZEST_String& file)
{
    if (m_export_writer)
        return;
    Open_export(file);
    Export_object();
    Close_export();
}
