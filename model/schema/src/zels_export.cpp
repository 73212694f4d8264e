// The schema definition file written from the repository: one schema (or a
// database's database-wide group) as the CREATE statements of its objects,
// each written by its family's own DDL writer, in the order the import reads
// them back, with the user-rule file beside it when the rules go too.
//
// Nothing reaches the final names until the whole export has succeeded: the
// files are written in a private directory beside the output and moved into
// place at the end, so a failed export leaves no partial file.
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zeex_signal.h"
#include "zefl_file.h"
#include "zels_kinds.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zesc_ddl.h"
#include "zesc_msgids.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// The flag word of the families' selects: with their dependent objects,
// and every object the repository holds as it stands in the target (status
// 0x800, collected or read from a definition file) written as CREATE.
constexpr unsigned long kCreateExisting = 0x40000;

[[noreturn]] void File_failed(const std::string& name, int error)
{
    throw ZEEX_FileError(zemm_signal_errno(error, ZEST_String(name.c_str())));
}

// The files of one export, written in a private directory beside the
// output; Publish moves them to their final names (replacing older files of
// those names). Whatever was not published is removed with the directory.
class Staging {
public:
    explicit Staging(const std::string& dir)
    {
        std::string tmpl = dir + ".zels-export-XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr)
            File_failed(dir, errno);
        m_dir = tmpl;
    }
    ~Staging()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    // The staged path of a file whose final name is final_name.
    std::string Path(const std::string& final_name)
    {
        const std::string base = std::filesystem::path(final_name).filename().string();
        m_moves.push_back({m_dir + "/" + base, final_name});
        return m_moves.back().from;
    }
    // Moves every staged file to its final name, the last staged first (the
    // definition file, staged first, arrives after the files it names).
    void Publish()
    {
        for (auto it = m_moves.rbegin(); it != m_moves.rend(); ++it) {
            if (::rename(it->from.c_str(), it->to.c_str()) != 0)
                File_failed(it->to, errno);
        }
        m_moves.clear();
    }

private:
    struct Move {
        std::string from, to;
    };
    std::string m_dir;
    std::vector<Move> m_moves;
};

// The open user-rule file of an export (one per process): closed on every
// path, so a failed export leaves no writer behind for the next one.
class Rule_export {
public:
    Rule_export(const ZEST_String& file, long owner)
    {
        m_rule.Owner_id(owner);
        m_rule.Flags(ZEUR_F_HIDDEN_RULES);
        m_rule.Open_export(file);
        m_open = true;
        m_rule.Export_object();
    }
    ~Rule_export()
    {
        if (!m_open)
            return;
        try {
            m_rule.Close_export();
        } catch (...) {
            // The export failed already: its own exception is what counts.
        }
    }
    Rule_export(const Rule_export&) = delete;
    Rule_export& operator=(const Rule_export&) = delete;
    void Close()
    {
        m_open = false;
        m_rule.Close_export();
    }

private:
    ZEUR_User_rule m_rule;
    bool m_open = false;
};

}  // namespace

void ZELS_Lschema::Export(const ZEST_String& file)
{
    const bool group = Is_database_wide() != 0;
    if (!group) {
        Mod(Mod() & ~ZEOB_K_MOD_DEPENDENTS);
        Select();
    }
    const bool rules = Mod_is_set(ZEOB_K_MOD_EXPORT_RULES) != 0;
    const unsigned long w = Mod() | ZEOB_K_MOD_DEPENDENTS | kCreateExisting;
    // The header is chosen on the flags as given; a schema is widened only
    // to its own kinds, the group exports only the database-wide ones: a
    // schema's file never carries the database's users or tablespaces.
    const long f = group ? (Flags() & ZELS_K_DATABASE_WIDE) : ((Flags() & ZELS_K_KINDS) != 0 ? Flags() : ZELS_K_KINDS);

    // Everything that can be checked is checked before a file is made.
    ZEST_String full;
    zefl_construct_filename(full, file, ZEST_String("*.sql"), 1);
    zeob_hier_t hierarchy;
    if (!group) {
        Test_incomplete(0);
        zeob_load_hierarchy(Id(), &hierarchy);
        zeut_wip_message(ZESC_MSG_SCHEMA_EXPORT, zesc_sql_name(Name()), full);
    } else {
        zeob_load_hierarchy(Database(), &hierarchy);
        zeut_wip_message(ZESC_MSG_DATABASE_EXPORT, hierarchy.names[hierarchy.count > 0 ? hierarchy.count - 1 : 0],
                         full);
    }
    ZEST_String rules_file;
    if (rules) {
        zefl_copy_filespec(rules_file, full, ZEST_String(".kr"));
        // Named relative to the definition file, as the import finds it.
        ZEST_String name, extension;
        zefl_extract_filename(name, rules_file, ZEST_String("NAME"));
        zefl_extract_filename(extension, rules_file, ZEST_String("TYPE"));
        name += extension;
        UDR_file(name);
    }
    ZEST_String directory;
    zefl_extract_filename(directory, full, ZEST_String("DIRECTORY"));

    Staging staging(std::string(directory.View()));
    const ZEST_String staged(staging.Path(std::string(full.View())).c_str());
    ZEWR_Report_writer writer(staged, 0, 80, 0, ZEWR_FLAG_CONTINUOUS);
    const ZEST_String none("");
    if (!group)
        writer.Standard_header(ZESC_MSG_SCHEMA_FILE_TITLE, 0, ZEST_String("--"), 7125, hierarchy.names[0], 7126,
                               hierarchy.names[1], ZESC_MSG_LABEL_SCHEMA, hierarchy.names[2]);
    else
        writer.Standard_header(ZESC_MSG_DATABASE_FILE_TITLE, 0, ZEST_String("--"), 7125, hierarchy.names[0], 7126,
                               hierarchy.names[1], 0, none);
    writer.Open();
    writer.Blank_line();

    std::unique_ptr<Rule_export> rule_file;
    if (rules) {
        const ZEST_String staged_rules(staging.Path(std::string(rules_file.View())).c_str());
        rule_file = std::make_unique<Rule_export>(staged_rules, group ? Database() : Id());
        writer.Printf(ZEST_String("\nUDR FILE IS '%1';\n"), ZEST_Arg(UDR_file()));
    }
    Export_sections(writer, f, w);
    if (rule_file)
        rule_file->Close();
    writer.Close();
    staging.Publish();
}

void ZELS_Lschema::Export_sections(ZEWR_Report_writer& writer, long f, unsigned long w)
{
    const bool group = Is_database_wide() != 0;
    for (long bit : ZELS_EXPORT_ORDER) {
        const ZELS_Kind* kind = zels_kind(bit);
        assert(kind != nullptr && kind->exportTo != nullptr);
        if ((f & bit) != 0 && (!group || kind->databaseWide))
            kind->exportTo(*this, writer, w);
    }
}
