// The environment definition file: ZEEV_Environment::Export writes the
// stored disks and systems of a session as one ENVIRONMENT statement,
// ZEEV_Environment::Import reads such statements with ZEEV_EnvironmentParser,
// then stores the disks and systems read and imports the user-rule file.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "zedb_txn.h"
#include "zefl_file.h"
#include "zeev_environment.h"
#include "zeev_environment_grammar.h"
#include "zeev_environment_parser.h"
#include "zeob_hierarchy.h"
#include "zeob_hwenvironment.h"
#include "zeob_session_file.h"
#include "zeex_signal.h"
#include "zess_msgids.h"
#include "zess_tree_walk.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// Node kinds of the grammar.
enum : int32_t {
    kExit = 1,
    kUdrFile = 4,
    kSystem = 5,
    kDisk = 6,
    kPhysical = 7,
    kPercent = 8,
    kRating = 9,
    kWriteOnce = 10,
    kReadWrite = 11,
    kSize = 12,
    kSystemName = 14,
    kTotalMemory = 15,
    kAvgMemory = 16,
    kMaxMemory = 17,
    kAvgCpu = 18,
    kMaxCpu = 19,
    kCpuCount = 20,
    kBlockSize = 21,
};

// The values of the leaves read last, shared by the statements of one file.
ZESS_Registers g_registers;

// The walk below one node with the current disk and system (null outside
// them); a DISK or SYSTEM statement walks its options with a walk of its own.
class EnvironmentWalk : public ZESS_TreeWalker<EnvironmentWalk> {
public:
    EnvironmentWalk(ZEEV_Environment* env, ZEEV_Disk* disk, ZEOB_HWEnvironment* system)
        : m_env(env), m_disk(disk), m_system(system)
    { }

    void Leaf(const zepr_tree* leaf)
    {
        // A text leaves the number 0.
        g_registers.Take(leaf);
        if (leaf->count == ZEPR_LEAF_STRING) {
            g_registers.real = 0;
            g_registers.integer = 0;
        }
    }

    void Node(zepr_tree* n)
    {
        switch (n->opcode) {
        case kExit:
            // Ends the import without storing anything of the file.
            zeex_signal_throw(ZESS_MSG_END_OF_INPUT);
        case kSystem: {
            auto system = std::make_unique<ZEOB_HWEnvironment>();
            EnvironmentWalk(m_env, m_disk, system.get()).WalkChildren(n);
            m_env->Systems().Append(system.release(), ZELI_REFERENCE);
            break;
        }
        case kDisk: {
            auto disk = std::make_unique<ZEEV_Disk>();
            EnvironmentWalk in_disk(m_env, disk.get(), m_system);
            zess_at_line(n, [&] {
                in_disk.WalkFirst(n);
                disk->Name(g_registers.text);
            });
            in_disk.WalkChildren(n, 1);
            m_env->Disks().Append(disk.release(), ZELI_REFERENCE);
            break;
        }
        case kWriteOnce:
            if (m_disk)
                m_disk->Disk_type(ZEEV_WRITE_ONCE);
            break;
        case kReadWrite:
            if (m_disk)
                m_disk->Disk_type(ZEEV_READ_WRITE);
            break;
        case kUdrFile:
        case kPhysical:
        case kPercent:
        case kRating:
        case kSize:
        case kSystemName:
        case kTotalMemory:
        case kAvgMemory:
        case kMaxMemory:
        case kAvgCpu:
        case kMaxCpu:
        case kCpuCount:
        case kBlockSize: zess_at_line(n, [&] { Option(n); }); break;
        default: WalkChildren(n); break;
        }
    }

private:
    // Applies an option whose value the first child holds: the user-rule
    // file to the environment, a disk's option to the current disk, a
    // system's to the current system (none outside them).
    void Option(zepr_tree* n)
    {
        WalkFirst(n);
        if (n->opcode == kUdrFile)
            m_env->UDR_file(g_registers.text);
        if (m_disk)
            DiskOption(*m_disk, n->opcode);
        if (m_system)
            SystemOption(*m_system, n->opcode);
    }

    static void DiskOption(ZEEV_Disk& d, int32_t opcode)
    {
        const ZESS_Registers& r = g_registers;
        switch (opcode) {
        case kPhysical: d.Physical_location(r.text); break;
        case kPercent: d.Percent(r.Int32()); break;
        case kRating: d.Rating(r.Int32()); break;
        case kSize: d.Size(r.Int32()); break;
        default: break;
        }
    }

    static void SystemOption(ZEOB_HWEnvironment& s, int32_t opcode)
    {
        const ZESS_Registers& r = g_registers;
        switch (opcode) {
        case kSystemName: s.Name(r.text); break;
        case kTotalMemory: s.TotalMemory(r.Int32()); break;
        case kAvgMemory: s.AddrAvgMemoryUtil()->Set(r.Hundredths()); break;
        case kMaxMemory: s.AddrMaxMemoryUtil()->Set(r.Hundredths()); break;
        case kAvgCpu: s.AddrAvgCpuUtil()->Set(r.Hundredths()); break;
        case kMaxCpu: s.AddrMaxCpuUtil()->Set(r.Hundredths()); break;
        case kCpuCount: s.NumberOfCpus(r.Int32()); break;
        case kBlockSize: s.OsBlockSize(r.Int32()); break;
        default: break;
        }
    }

    ZEEV_Environment* m_env;
    ZEEV_Disk* m_disk;
    ZEOB_HWEnvironment* m_system;
};

std::string Number(long v)
{
    // The grammar has no sign: a negative figure is written as 0, which is
    // what reading a negative value gives.
    return std::to_string(std::max(v, 0L));
}

}  // namespace

ZEEV_EnvironmentParser::ZEEV_EnvironmentParser(zepr_src_enum source) : ZEPR_Parser(source)
{
    Grammar(zeev_environment_grammar);
    zess_setup_parser(*this, "env> ");
}

void zeev_env_interp(void* data, zepr_tree* tree)
{
    zeev_env_walk(tree, static_cast<ZEEV_Environment*>(data), nullptr, nullptr);
}

void zeev_env_walk(zepr_tree* n, ZEEV_Environment* env, ZEEV_Disk* d, ZEOB_HWEnvironment* s)
{
    EnvironmentWalk(env, d, s).Walk(n);
}

void ZEEV_Environment::Export(const ZEST_String& file)
{
    ZEEV_Environment stored;
    stored.Id(Id());
    stored.Mod(ZEOB_K_MOD_DEPENDENTS);
    stored.Select();
    const ZEST_String full = zess_file_name(file, 1);
    ZEWR_Report_writer writer(full, 0, 80, 0, ZEWR_FLAG_CONTINUOUS | ZEWR_FLAG_BESIDE);
    zeut_wip_message(ZESS_MSG_ENV_EXPORT, full);
    const bool rules = Mod_is_set(ZEOB_K_MOD_EXPORT_RULES) != 0;
    if (rules) {
        ZEST_String rules_file;
        zefl_copy_filespec(rules_file, full, ZEST_String(".kr"));
        stored.UDR_file(rules_file);
    }
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Id(), &hierarchy);
    const ZEST_String& session = hierarchy.names[0];
    zess_begin_file(writer, ZESS_MSG_ENV_FILE_TITLE, session);
    writer.Write(0, ZEST_String(("ENVIRONMENT FOR TUNING SESSION " + zess_quote(session)).c_str()), 0);
    if (rules) {
        writer.Blank_line();
        writer.Blank_line();
        writer.Write(4, ZEST_String(zess_udr_statement(stored.UDR_file()).c_str()), 0);
    }
    std::vector<long> owners{Id()};
    ZELI_List& disks = stored.Disks();
    for (int32_t i = 0; i < disks.Count(); ++i) {
        auto* disk = static_cast<ZEEV_Disk*>(disks[i]);
        zeut_wip_message(ZESS_MSG_DISK_EXPORT, disk->Name());
        owners.push_back(disk->Id());
        writer.Blank_line();
        writer.Blank_line();
        writer.Write(4, ZEST_String(("LOGICAL_LOCATION " + zess_quote(disk->Name())).c_str()), 1);
        // A disk without a location reads back from its row as missing.
        if (disk->Physical_location().IsNotEmpty() && !disk->Physical_location().IsMissing())
            writer.Write(8, ZEST_String(("PHYSICAL_LOCATION " + zess_quote(disk->Physical_location())).c_str()), 1);
        writer.Write(8, ZEST_String(("PERFORMANCE_RATING IS " + Number(disk->Rating())).c_str()), 1);
        writer.Write(8, ZEST_String(("SIZE IS " + Number(disk->Size()) + "mb").c_str()), 1);
        writer.Write(8, ZEST_String(("PERCENT_AVAILABLE IS " + Number(disk->Percent())).c_str()), 1);
        writer.Write(8, ZEST_String(disk->Disk_type() == ZEEV_WRITE_ONCE ? "TYPE IS WRITE_ONCE" : "TYPE IS READ_WRITE"),
                     0);
    }
    ZELI_List& systems = stored.Systems();
    for (int32_t i = 0; i < systems.Count(); ++i) {
        auto* system = static_cast<ZEOB_HWEnvironment*>(systems[i]);
        owners.push_back(system->Id());
        system->Export(writer);
    }
    writer.Write(0, ZEST_String(";"), 1);
    writer.Close();
    if (rules)
        zess_export_rules(stored.UDR_file(), owners);
}

void ZEEV_Environment::Import(const ZEST_String& file)
{
    ZEEV_EnvironmentParser parser(ZEPR_SRC_FILE);
    const ZEST_String full = zess_input_file(parser, file);
    zeut_wip_message(ZESS_MSG_ENV_IMPORT, full);
    parser.Interp_cb(zeev_env_interp);
    parser.Data(this);
    g_registers = ZESS_Registers();
    parser.Parse();
    // The disks, systems and user rules are stored together: a failing
    // user-rule file leaves the repository as it was.
    ZEDB_ReadWriteRepositoryTxn txn;
    Insert();
    // The rule file the definition file names is run only from its own
    // directory.
    if (UDR_file().IsNotEmpty())
        zess_import_rules(zess_rule_file_in(full, UDR_file()), Id());
    txn.Commit();
}
