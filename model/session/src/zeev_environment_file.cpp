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

// The walk's state, shared by the statements of one file.
struct WalkState {
    double number = 0;
    ZEST_String text;
    long integer = 0;
};
WalkState g_state;

void Leaf(const zepr_tree* leaf)
{
    switch (leaf->count) {
    case ZEPR_LEAF_INT: g_state.number = leaf->int_value; break;
    case ZEPR_LEAF_FLOAT: g_state.number = leaf->float_value; break;
    case ZEPR_LEAF_STRING:
        g_state.text.Copy(*leaf->string_value);
        g_state.number = 0;
        break;
    default: break;
    }
    if (g_state.number < 0)
        g_state.number = 0;
    g_state.integer = static_cast<long>(g_state.number);
}

void WalkFirst(zepr_tree* n, ZEEV_Environment* env, ZEEV_Disk* d, ZEOB_HWEnvironment* s)
{
    if (n->count > 0)
        zeev_env_walk(n->Child(0), env, d, s);
}

// Applies a disk or system option whose value the first child holds.
void Option(zepr_tree* n, ZEEV_Environment* env, ZEEV_Disk* d, ZEOB_HWEnvironment* s)
{
    WalkFirst(n, env, d, s);
    const long hundredths = static_cast<long>(g_state.number * 100);
    switch (n->opcode) {
    case kUdrFile: env->UDR_file(g_state.text); break;
    case kPhysical:
        if (d)
            d->Physical_location(g_state.text);
        break;
    case kPercent:
        if (d)
            d->Percent(g_state.integer);
        break;
    case kRating:
        if (d)
            d->Rating(g_state.integer);
        break;
    case kSize:
        if (d)
            d->Size(g_state.integer);
        break;
    case kSystemName:
        if (s)
            s->Name(g_state.text);
        break;
    case kTotalMemory:
        if (s)
            s->TotalMemory(g_state.integer);
        break;
    case kAvgMemory:
        if (s)
            s->AddrAvgMemoryUtil()->Set(static_cast<int32_t>(hundredths));
        break;
    case kMaxMemory:
        if (s)
            s->AddrMaxMemoryUtil()->Set(static_cast<int32_t>(hundredths));
        break;
    case kAvgCpu:
        if (s)
            s->AddrAvgCpuUtil()->Set(static_cast<int32_t>(hundredths));
        break;
    case kMaxCpu:
        if (s)
            s->AddrMaxCpuUtil()->Set(static_cast<int32_t>(hundredths));
        break;
    case kCpuCount:
        if (s)
            s->NumberOfCpus(g_state.integer);
        break;
    case kBlockSize:
        if (s)
            s->OsBlockSize(g_state.integer);
        break;
    default: break;
    }
}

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
    if (n == nullptr)
        return;
    if (n->IsLeaf()) {
        Leaf(n);
        return;
    }
    switch (n->opcode) {
    case kExit:
        // Ends the import without storing anything of the file.
        zeex_signal_throw(ZESS_MSG_END_OF_INPUT);
    case kSystem: {
        auto system = std::make_unique<ZEOB_HWEnvironment>();
        for (unsigned i = 0; i < n->count; ++i)
            zeev_env_walk(n->Child(i), env, d, system.get());
        env->Systems().Append(system.release(), ZELI_REFERENCE);
        break;
    }
    case kDisk: {
        auto disk = std::make_unique<ZEEV_Disk>();
        zess_at_line(n, [&] {
            WalkFirst(n, env, disk.get(), s);
            disk->Name(g_state.text);
        });
        for (unsigned i = 1; i < n->count; ++i)
            zeev_env_walk(n->Child(i), env, disk.get(), s);
        env->Disks().Append(disk.release(), ZELI_REFERENCE);
        break;
    }
    case kWriteOnce:
        if (d)
            d->Disk_type(ZEEV_WRITE_ONCE);
        break;
    case kReadWrite:
        if (d)
            d->Disk_type(ZEEV_READ_WRITE);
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
    case kBlockSize: zess_at_line(n, [&] { Option(n, env, d, s); }); break;
    default:
        for (unsigned i = 0; i < n->count; ++i)
            zeev_env_walk(n->Child(i), env, d, s);
        break;
    }
}

void ZEEV_Environment::Export(const ZEST_String& file)
{
    ZEEV_Environment stored;
    stored.Id(Id());
    stored.Mod(ZEOB_K_MOD_DEPENDENTS);
    stored.Select();
    ZEST_String default_kwf;
    zeut_getenv(ZEST_String("default_kwf"), default_kwf);
    ZEST_String full;
    zefl_construct_filename(full, file, default_kwf, 1);
    ZEWR_Report_writer writer(full, 0, 80, 0, 2);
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
    writer.Standard_header(ZESS_MSG_ENV_FILE_TITLE, 0, ZEST_String("--"), ZESS_MSG_LABEL_SESSION, session, 0,
                           ZEST_String(""), 0, ZEST_String(""));
    writer.Open();
    writer.Blank_line();
    writer.Blank_line();
    writer.Write(0, ZEST_String(("ENVIRONMENT FOR TUNING SESSION " + zess_quote(session)).c_str()), 0);
    if (rules) {
        writer.Blank_line();
        writer.Blank_line();
        writer.Write(4, ZEST_String(("UDR FILE IS " + zess_quote(stored.UDR_file())).c_str()), 0);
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
        if (disk->Physical_location().IsNotEmpty())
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
    ZEST_String default_kwf;
    zeut_getenv(ZEST_String("default_kwf"), default_kwf);
    ZEST_String full;
    zefl_construct_filename(full, file, default_kwf, 0);
    zeut_wip_message(ZESS_MSG_ENV_IMPORT, full);
    parser.Input_file(full);
    parser.Default_file(default_kwf);
    parser.Interp_cb(zeev_env_interp);
    parser.Data(this);
    g_state = WalkState();
    parser.Parse();
    // The disks, systems and user rules are stored together: a failing
    // user-rule file leaves the repository as it was.
    ZEDB_ReadWriteRepositoryTxn txn;
    Insert();
    if (UDR_file().IsNotEmpty())
        zess_import_rules(UDR_file(), Id());
    txn.Commit();
}
