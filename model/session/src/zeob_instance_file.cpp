// The instance definition file: ZEOB_Instance::Export writes a stored
// instance (log-on data as placeholders, never the password) followed by its
// parameter, statistics and sort statements; ZEOB_Instance::Import reads such
// files with ZEOB_InstanceParser and stores the instances and, as the
// template's Flags ask, their parameters and samples.
#include <functional>
#include <memory>
#include <string>

#include "zeco_target.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zeob_hierarchy.h"
#include "zeob_instance.h"
#include "zeob_instance_grammar.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zeob_session_file.h"
#include "zeob_tunesession_parser.h"
#include "zess_msgids.h"
#include "zess_tree_walk.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// Node kinds of the grammar.
enum : int32_t {
    kExit = 1,
    kStatement = 2,
    kInstance = 3,
    kDatabaseName = 4,
    kName = 5,
    kUsername = 6,
    kPassword = 7,
    kService = 8,
    kLink = 9,
    kUdrFile = 10,
    kMts = 11,
    kTrue = 12,
    kFalse = 13,
    kParameter = 20,
    kParamName = 21,
    kParamDate = 22,
    kParamType = 23,
    kParamValue = 24,
    kDefault = 25,
    kNotDefault = 26,
    kStats = 30,
    kStatsDate = 31,
    kSort = 40,
    kSortDate = 41,
    kTablespace = 42,
    kStatsFirst = 100,
    kSortFirst = 200,
};

// The placeholder an export writes for the user name and the password; read
// back, it means "not given".
constexpr const char* kPlaceholder = "xxx";

using StatsSetter = std::function<void(ZEOB_InstanceStats&, const ZESS_Registers&)>;
#define ZEOB_BIG(f) [](ZEOB_InstanceStats& s, const ZESS_Registers& v) { s.f(v.Int64()); }
#define ZEOB_DBL(f) [](ZEOB_InstanceStats& s, const ZESS_Registers& v) { s.f(v.real); }
// The statistics options in the order of their opcodes.
const StatsSetter kStatsSetters[] = {
    ZEOB_BIG(PqMessageMemory),         ZEOB_BIG(PqoServersBusy),          ZEOB_BIG(TotalSgaSize),
    ZEOB_BIG(SharedPoolAllocFailSize), ZEOB_BIG(ReservedListLastMiss),    ZEOB_BIG(ReservedListMaxFree),
    ZEOB_BIG(ReservedListUsedCount),   ZEOB_BIG(MaxPoolSegmentSize),      ZEOB_DBL(AvgPoolSegmentSize),
    ZEOB_DBL(SdPoolSegmentSize),       ZEOB_DBL(AvgSqlRequestSize),       ZEOB_BIG(ConcurrentRequests),
    ZEOB_BIG(ConcurrentUsers),         ZEOB_BIG(MaxConcurrentUsers),      ZEOB_BIG(MaxOpenCursors),
    ZEOB_BIG(MaxTxnLogBufferSize),     ZEOB_DBL(BufferCacheHitRatio),     ZEOB_DBL(RedoLogAllocHitRatio),
    ZEOB_DBL(InMemorySortRatio),       ZEOB_DBL(SharedPoolAllocHitRatio), ZEOB_DBL(ReservedListHitRatio),
    ZEOB_DBL(CursorCacheHitRatio),     ZEOB_DBL(TableScanRowsRatio),      ZEOB_DBL(BlocksPerScanRatio),
    ZEOB_DBL(FreeBufferWaitsRatio),    ZEOB_DBL(AvgBufferQueueLength),
};
#undef ZEOB_BIG
#undef ZEOB_DBL

using SortSetter = long (ZEOB_InstanceSort::*)(long);
// The sort options after TABLESPACE in the order of their opcodes.
const SortSetter kSortSetters[] = {
    &ZEOB_InstanceSort::ExtentSize,    &ZEOB_InstanceSort::CurrentUsers, &ZEOB_InstanceSort::TotalExtents,
    &ZEOB_InstanceSort::TotalBlocks,   &ZEOB_InstanceSort::UsedExtents,  &ZEOB_InstanceSort::UsedBlocks,
    &ZEOB_InstanceSort::FreeExtents,   &ZEOB_InstanceSort::FreeBlocks,   &ZEOB_InstanceSort::AddedExtents,
    &ZEOB_InstanceSort::ExtentHits,    &ZEOB_InstanceSort::FreeRequests, &ZEOB_InstanceSort::FreedExtents,
    &ZEOB_InstanceSort::MaxSize,       &ZEOB_InstanceSort::MaxBlocks,    &ZEOB_InstanceSort::MaxUsedSize,
    &ZEOB_InstanceSort::MaxUsedBlocks, &ZEOB_InstanceSort::MaxSortSize,  &ZEOB_InstanceSort::MaxSortBlocks,
};

// The walk of one import: stores each INSTANCE statement's instance under
// the template's database and, as the template's flags ask, the parameter,
// statistics and sort statements that follow it.
class InstanceWalk : public ZESS_TreeWalker<InstanceWalk> {
public:
    explicit InstanceWalk(const ZEOB_Instance& templ) : m_templ(templ) { }

    // Id of the instance of the last INSTANCE statement; -999 before one.
    long Last() const { return m_last; }

    void Leaf(const zepr_tree* leaf) { m_registers.Take(leaf); }

    void Node(zepr_tree* node)
    {
        switch (node->opcode) {
        case kExit: throw ZEPR_End_of_file();
        case kStatement: WalkChildren(node); break;
        case kInstance:
            // Every statement starts from the constructor's state.
            m_instance = std::make_unique<ZEOB_Instance>();
            m_instance->Mod(m_templ.Mod() | ZEOB_K_MOD_REPLACE);
            m_instance->Parent(m_templ.Parent());
            m_instance->Flags(m_templ.Flags());
            WalkChildren(node);
            zess_at_line(node, [this] {
                m_instance->Insert();
                m_last = m_instance->Id();
            });
            break;
        case kDatabaseName: break;  // the instance goes under the template's database
        case kTrue: m_registers.real = 1; break;
        case kFalse: m_registers.real = 0; break;
        case kDefault: m_param->AddrIsDefault()->Set(static_cast<int32_t>(1)); break;
        case kNotDefault: m_param->AddrIsDefault()->Set(static_cast<int32_t>(0)); break;
        case kParameter:
            Sample(node, m_param, ZEOB_K_INST_PARAMS, [](ZEOB_InstanceParams& p, long) { p.Insert(); });
            break;
        case kStats:
            Sample(node, m_stats, ZEOB_K_INST_STATS, [](ZEOB_InstanceStats& s, long database) {
                s.Database(database);
                s.InsertStats();
            });
            break;
        case kSort:
            Sample(node, m_sort, ZEOB_K_INST_SORT, [](ZEOB_InstanceSort& s, long database) {
                s.Database(database);
                s.LoadSort();
            });
            break;
        case kName:
        case kUsername:
        case kPassword:
        case kService:
        case kLink:
        case kUdrFile:
        case kMts: zess_at_line(node, [this, node] { InstanceOption(node); }); break;
        default: zess_at_line(node, [this, node] { SampleOption(node); }); break;
        }
    }

private:
    // The text of a log-on option, "not given" for the export's placeholder.
    bool GivenText() const { return m_registers.text.View() != kPlaceholder; }

    // A statement that belongs to an instance needs one before it.
    long CurrentInstance() const
    {
        if (m_last == -999)
            zeex_signal_throw<ZEEX_Error>(ZESS_MSG_EMPTY_VALUE, ZEST_String("INSTANCE"));
        return m_last;
    }

    // A parameter, statistics or sort statement: a new sample filled from
    // its options and, when the template's flags have flag, stored by
    // store(sample, database) for the instance before it.
    template <class Sample_t, class Store>
    void Sample(zepr_tree* node, std::unique_ptr<Sample_t>& sample, long flag, Store store)
    {
        sample = std::make_unique<Sample_t>();
        WalkChildren(node);
        if (m_templ.Flag_is_set(flag)) {
            zess_at_line(node, [&] {
                sample->Instance(CurrentInstance());
                store(*sample, m_templ.Parent());
            });
        }
    }

    void InstanceOption(zepr_tree* node)
    {
        ZEOB_Instance& i = *m_instance;
        WalkChildren(node);
        ZEST_String& text = m_registers.text;
        switch (node->opcode) {
        case kName: i.Name(text); break;
        case kUsername:
            if (GivenText())
                i.Username(text);
            break;
        case kPassword:
            if (GivenText())
                i.Password(text);
            // The clear text goes no further than the sealed member.
            text.Copy(std::string(text.View().size(), ' ').c_str());
            break;
        case kService: i.ServiceName(text); break;
        case kLink:
            if (!ZECO_TargetSession::IsLinkName(text))
                zeex_signal_throw<ZEEX_Error>(ZESS_MSG_BAD_LINK_NAME, text);
            i.LinkName(text);
            break;
        case kUdrFile: i.UDR_file(text); break;
        case kMts: i.MtsEnabled(static_cast<long>(m_registers.real)); break;  // TRUE or FALSE
        default: break;
        }
    }

    void SampleOption(zepr_tree* node)
    {
        WalkChildren(node);
        const ZESS_Registers& v = m_registers;
        const ZEST_String& text = m_registers.text;
        const int32_t op = node->opcode;
        switch (op) {
        case kParamName: m_param->Name(text); break;
        case kParamDate: m_param->CollectDate(text); break;
        case kParamType: m_param->Type(text); break;
        case kParamValue: m_param->Value(text); break;
        case kStatsDate: m_stats->CollectDate(text); break;
        case kSortDate: m_sort->CollectDate(text); break;
        case kTablespace: m_sort->TablespaceName(text); break;
        default:
            if (op >= kStatsFirst && op < kStatsFirst + static_cast<int32_t>(std::size(kStatsSetters)))
                kStatsSetters[op - kStatsFirst](*m_stats, v);
            else if (op >= kSortFirst && op < kSortFirst + static_cast<int32_t>(std::size(kSortSetters)))
                (m_sort.get()->*kSortSetters[op - kSortFirst])(v.Int64());
            break;
        }
    }

    const ZEOB_Instance& m_templ;
    long m_last = -999;
    std::unique_ptr<ZEOB_Instance> m_instance;
    std::unique_ptr<ZEOB_InstanceParams> m_param;
    std::unique_ptr<ZEOB_InstanceStats> m_stats;
    std::unique_ptr<ZEOB_InstanceSort> m_sort;
    ZESS_Registers m_registers;
};

bool Given(const ZEST_String& text)
{
    return text.IsNotEmpty() && text.View() != "-999";
}

}  // namespace

ZEOB_InstanceParser::ZEOB_InstanceParser(zepr_src_enum source) : ZEPR_Parser(source)
{
    Grammar(zeob_instance_grammar);
    zess_setup_parser(*this, "Instance> ");
}

void ZEOB_Instance::Export(const ZEST_String& file)
{
    const ZEST_String full = zess_file_name(file, 1);
    ZEOB_Instance i;
    i.Id(Id());
    i.Select();
    zeut_wip_message(ZESS_MSG_INST_EXPORT, i.Name(), full, ZEST_String(""), ZEST_String(""), ZEST_String(""));
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(i.Id(), &hierarchy);
    ZEST_String rules_file;
    const bool rules = Mod_is_set(ZEOB_K_MOD_EXPORT_RULES);
    if (rules)
        zefl_copy_filespec(rules_file, full, ZEST_String(".kr"));

    ZEWR_Report_writer writer(full, 0, 80, 0, ZEWR_FLAG_CONTINUOUS | ZEWR_FLAG_BESIDE);
    zess_begin_file(writer, ZESS_MSG_INST_FILE_TITLE, hierarchy.names[0], &hierarchy.names[1]);
    writer.Write(0, ZEST_String(("INSTANCE FOR DATABASE " + zess_quote(hierarchy.names[1])).c_str()), 1);
    writer.Blank_line();
    writer.Write(4, ZEST_String(("NAME IS " + zess_quote(i.Name())).c_str()), 0);
    auto option = [&](const std::string& text) {
        writer.Write(0, ZEST_String(""), 1);
        writer.Write(4, ZEST_String(text.c_str()), 0);
    };
    const ZEST_String placeholder(kPlaceholder);
    if (Given(i.Username()))
        option("USERNAME IS " + zess_quote(placeholder));
    if (Given(i.Password()))
        option("PASSWORD IS " + zess_quote(placeholder));
    if (Given(i.ServiceName()))
        option("SERVICE NAME IS " + zess_quote(i.ServiceName()));
    if (Given(i.LinkName()))
        option("LINK NAME IS " + zess_quote(i.LinkName()));
    if (i.MtsEnabled() == 1)
        option("MTS_ENABLED IS TRUE");
    else if (IsValid(i.MtsEnabled()))
        option("MTS_ENABLED IS FALSE");
    if (rules) {
        option("UDR FILE IS " + zess_quote(rules_file));
        zess_export_rules(rules_file, {i.Id()});
    }
    writer.Write(0, ZEST_String(";"), 1);
    writer.Blank_line();

    ZEOB_InstanceParams params;
    params.Instance(i.Id());
    params.Export(writer);
    ZEOB_InstanceStats stats;
    stats.Instance(i.Id());
    stats.Export(writer);
    writer.Close();
}

void ZEOB_Instance::Import(const ZEST_String& file)
{
    ZEOB_InstanceParser parser(ZEPR_SRC_FILE);
    InstanceWalk walk(*this);
    const ZEST_String full = zess_input_file(parser, file);
    zeut_wip_message(ZESS_MSG_INST_IMPORT, full, ZEST_String(""), ZEST_String(""), ZEST_String(""), ZEST_String(""));
    if (Verify())
        parser.Set_verify();
    walk.Attach(parser);

    ZEDB_ReadWriteRepositoryTxn txn;
    parser.Parse();
    // Only a user-rule file the caller names is run, never one the file
    // names (that one is only stored with the instance).
    const long last = walk.Last();
    if (last != -999)
        Id(last);
    if (Given(UDR_file()))
        zess_import_rules(UDR_file(), last != -999 ? last : 0);
    txn.Commit();
}
