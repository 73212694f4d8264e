// Helpers shared by the definition files of the tuning session's objects.
#include "zeob_session_file.h"

#include <filesystem>
#include <string_view>

#include "zefl_file.h"
#include "zeob_database.h"
#include "zest_visible.h"
#include "zeut_settings.h"
#include "zewr_report_writer.h"

namespace {
// Both pointers stay null until zess_install_rule_files is called. Until then, exporting and
// importing rules do nothing.
zess_rules_writer_t g_writer = nullptr;
zess_rules_reader_t g_reader = nullptr;

// -999 marks a repository value that is not set.
bool IsSet(long value)
{
    return value != -999;
}

bool IsSet(const ZEST_String& text)
{
    // The text form of the same mark. An empty text counts as set and is written out.
    return text.View() != "-999";
}
}  // namespace

std::string zess_quote(const ZEST_String& text)
{
    // A literal stays on its line: control characters are written visible
    // (the reader would drop a line break and keep nothing of it).
    std::string out = "'";
    // Quotes are doubled after the text has been made visible, so a quote in that result is
    // doubled too: O'Brien becomes 'O''Brien'.
    for (char c : zest_visible(text.View())) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

void zess_begin_file(ZEWR_Report_writer& writer, long title, const ZEST_String& session, const ZEST_String* database)
{
    const ZEST_String none("");
    // Without a database, the label is 0 and its value an empty text, so one header call serves
    // both cases.
    const long database_label = database != nullptr ? static_cast<long>(ZESS_MSG_LABEL_DATABASE) : 0;
    writer.Standard_header(title, 0, ZEST_String("--"), ZESS_MSG_LABEL_SESSION, session, database_label,
                           database != nullptr ? *database : none, 0, none);
    // The header is defined before the file is opened, and the blank lines can only follow once it
    // is open.
    writer.Open();
    writer.Blank_line();
    writer.Blank_line();
}

std::vector<std::string> zess_model_options(const ZEOB_Database& db)
{
    // A value that is not set gives no option at all, so the result may be empty. Numbers are
    // written bare and the version as a quoted literal, for example MODEL_TYPE IS 2 but
    // MODEL_VERSION IS '7.3'.
    std::vector<std::string> options;
    if (IsSet(db.ModelType()))
        options.push_back("MODEL_TYPE IS " + std::to_string(db.ModelType()));
    if (IsSet(db.ModelVersion()))
        options.push_back("MODEL_VERSION IS " + zess_quote(db.ModelVersion()));
    if (IsSet(db.TotalDatafiles()))
        options.push_back("TOTAL_DATAFILES IS " + std::to_string(db.TotalDatafiles()));
    return options;
}

std::vector<std::string> zess_installed_options(const ZEOB_Database& db)
{
    const struct {
        const char* keyword;
        const ZEST_String& value;
    } installed[] = {{"PQO_INSTALLED IS ", db.PqoInstalled()},
                     {"RGS_INSTALLED IS ", db.RgsInstalled()},
                     {"DISTRIBUTED_INSTALLED IS ", db.DistributedInstalled()},
                     {"PROCEDURAL_INSTALLED IS ", db.ProceduralInstalled()}};
    std::vector<std::string> options;
    for (const auto& o : installed) {
        if (!IsSet(o.value))
            continue;
        const std::string_view v = o.value.View();
        // Only the exact upper-case words are written bare: TRUE gives PQO_INSTALLED IS TRUE,
        // while "true" or any other text is quoted, as in PQO_INSTALLED IS 'true'.
        options.push_back(o.keyword + (v == "TRUE" || v == "FALSE" ? std::string(v) : zess_quote(o.value)));
    }
    return options;
}

// Builds the full name from the given one and the default_kwf setting, which is read anew on each
// call. A caller that needs the setting as well passes default_kwf; null leaves it out.
ZEST_String zess_file_name(const ZEST_String& file, long writing, ZEST_String* default_kwf)
{
    ZEST_String setting;
    zeut_getenv(ZEST_String("default_kwf"), setting);
    ZEST_String full;
    zefl_construct_filename(full, file, setting, writing ? 1 : 0);
    if (default_kwf != nullptr)
        default_kwf->Copy(setting);
    return full;
}

ZEST_String zess_input_file(ZEPR_Parser& parser, const ZEST_String& file)
{
    ZEST_String default_kwf;
    const ZEST_String full = zess_file_name(file, 0, &default_kwf);
    // The parser gets the same setting the full name was built with, so both work from one
    // default.
    parser.Default_file(default_kwf);
    parser.Input_file(full);
    return full;
}

void zess_setup_parser(ZEPR_Parser& parser, const char* prompt)
{
    parser.Set_noabbreviations();
    parser.Set_release_tree();
    parser.Set_nosingle_line();
    parser.Set_noquote_idents();
    parser.Set_noupcase_data();
    parser.Set_nocompound_opers();
    parser.Set_noremarks();
    parser.Set_nohints();
    parser.Set_noxlate_controls();
    parser.Start_comment(ZEST_String("--"));
    parser.End_comment(ZEST_String(""));
    parser.Prompt(ZEST_String(prompt));
    // First and continuation lines show the same prompt.
    parser.Continuation_prompt(ZEST_String(prompt));
    parser.Goal(ZEST_String("goal"));
}

// Replaces both functions at once. A null argument switches that direction off again.
void zess_install_rule_files(zess_rules_writer_t writer, zess_rules_reader_t reader)
{
    g_writer = writer;
    g_reader = reader;
}

void zess_export_rules(const ZEST_String& file, const std::vector<long>& owners)
{
    // With no writer installed, no file is written and no error is raised, so a caller cannot tell
    // from this call whether the rules went out.
    if (g_writer != nullptr)
        g_writer(file, owners);
}

void zess_import_rules(const ZEST_String& file, long owner)
{
    if (g_reader != nullptr)
        g_reader(file, owner);
}

std::string zess_udr_statement(const ZEST_String& rules_file)
{
    // Only the last part of the path is kept: /work/out/rules.txt gives UDR FILE IS 'rules.txt'.
    // zess_rule_file_in looks a name up beside the definition file, which suits a name without
    // directories.
    const std::filesystem::path name = std::filesystem::path(std::string(rules_file.View())).filename();
    return "UDR FILE IS " + zess_quote(ZEST_String(name.string().c_str()));
}

// Turns a rule file name found in a definition into a path beside that definition. The name is
// first judged as text, then by where it leads on disk, and a name that fails either test raises
// ZESS_MSG_RULE_FILE_OUTSIDE.
ZEST_String zess_rule_file_in(const ZEST_String& definition, const ZEST_String& named)
{
    namespace fs = std::filesystem;
    const fs::path name(std::string(named.View()));
    // An empty name or one with a root is refused. The loop below also refuses ".." anywhere, so
    // a/../b fails although it would stay inside.
    bool inside = !name.empty() && name.is_relative() && !name.has_root_name();
    for (const fs::path& part : name) {
        if (part == "..")
            inside = false;
    }
    std::error_code ec;
    // weakly_canonical accepts parts that do not exist yet. The directory has to be resolved as
    // well, because it is compared with a resolved path below.
    const fs::path dir = fs::weakly_canonical(fs::absolute(std::string(definition.View()), ec).parent_path(), ec);
    const fs::path file = dir / name;
    if (inside && !ec) {
        // Links are followed: where the file really is counts.
        const fs::path real = fs::weakly_canonical(file, ec);
        // For the directory /d, the file /d/sub/r.txt gives sub/r.txt and passes. A link that
        // leads to /e/r.txt gives ../e/r.txt and is refused, and "." would be the directory
        // itself.
        const fs::path below = real.lexically_relative(dir);
        inside = !ec && !below.empty() && *below.begin() != ".." && *below.begin() != ".";
    }
    if (!inside)
        zeex_signal_throw(ZESS_MSG_RULE_FILE_OUTSIDE, named, definition);
    return ZEST_String(file.string().c_str());
}
