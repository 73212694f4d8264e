// Helpers shared by the definition files of the tuning session's objects.
#include "zeob_session_file.h"

#include "zefl_file.h"
#include "zeut_settings.h"

namespace {
zess_rules_writer_t g_writer = nullptr;
zess_rules_reader_t g_reader = nullptr;
}  // namespace

std::string zess_quote(const ZEST_String& text)
{
    std::string out = "'";
    for (char c : text.View()) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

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
    parser.Continuation_prompt(ZEST_String(prompt));
    parser.Goal(ZEST_String("goal"));
}

void zess_install_rule_files(zess_rules_writer_t writer, zess_rules_reader_t reader)
{
    g_writer = writer;
    g_reader = reader;
}

void zess_export_rules(const ZEST_String& file, const std::vector<long>& owners)
{
    if (g_writer != nullptr)
        g_writer(file, owners);
}

void zess_import_rules(const ZEST_String& file, long owner)
{
    if (g_reader != nullptr)
        g_reader(file, owner);
}
