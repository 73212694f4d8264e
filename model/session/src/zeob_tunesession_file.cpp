// The tuning-session definition file: ZEOB_Tunesession::Export writes a
// stored session and its database as one TUNING SESSION statement,
// ZEOB_Tunesession::Import reads such statements with ZEOB_TunesessionParser
// and stores a new session and database for each.
#include <memory>
#include <string>
#include <string_view>

#include "zedb_txn.h"
#include "zedt_date.h"
#include "zefl_file.h"
#include "zeob_database.h"
#include "zeob_hierarchy.h"
#include "zeob_session_file.h"
#include "zeob_tunesession.h"
#include "zeob_tunesession_grammar.h"
#include "zeob_tunesession_parser.h"
#include "zess_msgids.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// Node kinds of the grammar.
enum : int32_t {
    kExit = 1,
    kStatement = 2,
    kSession = 3,
    kSessionName = 4,
    kDescription = 5,
    kLastAnalysis = 6,
    kDatabaseDate = 7,
    kDatabasePermit = 8,
    kInstanceDate = 9,
    kInstancePermit = 10,
    kSchemaDate = 11,
    kSchemaPermit = 12,
    kEnvironmentDate = 13,
    kEnvironmentPermit = 14,
    kWorkloadDate = 15,
    kWorkloadPermit = 16,
    kUdrFile = 17,
    kDatabaseName = 18,
    kModelType = 19,
    kTotalDatafiles = 20,
    kModelVersion = 21,
    kPqo = 22,
    kRgs = 23,
    kDistributed = 24,
    kProcedural = 25,
    kTrue = 26,
    kFalse = 27,
    kText = 28,
    kPermitted = 29,
    kNotPermitted = 30,
    kDate = 31,
    kNever = 32,
};

// The state of one import; one session import runs at a time.
struct ImportState {
    unsigned long mod = 0;
    long last = -999;  // id of the last session stored
    std::unique_ptr<ZEOB_Tunesession> session;
    std::unique_ptr<ZEOB_Database> database;
    long integer = 0;
    ZEST_String text;
};
ImportState* g_import = nullptr;

void Walk(zepr_tree* node);

void WalkChildren(zepr_tree* node)
{
    for (unsigned i = 0; i < node->count; ++i)
        Walk(node->Child(i));
}

void Leaf(const zepr_tree* leaf)
{
    switch (leaf->count) {
    case ZEPR_LEAF_INT: g_import->integer = leaf->int_value; break;
    case ZEPR_LEAF_FLOAT: g_import->integer = static_cast<long>(leaf->float_value); break;
    case ZEPR_LEAF_STRING: g_import->text.Copy(*leaf->string_value); break;
    default: break;
    }
}

// Every statement starts from the constructors' state with the caller's
// modification mask: nothing carries over from the statement before.
void FreshObjects()
{
    g_import->session = std::make_unique<ZEOB_Tunesession>();
    g_import->session->Mod(g_import->mod);
    g_import->database = std::make_unique<ZEOB_Database>();
    g_import->database->Mod(g_import->mod);
}

void Option(zepr_tree* node)
{
    ZEOB_Tunesession& s = *g_import->session;
    ZEOB_Database& db = *g_import->database;
    WalkChildren(node);
    const ZEST_String& text = g_import->text;
    const long n = g_import->integer;
    switch (node->opcode) {
    case kSessionName: s.Name(text); break;
    case kDescription: s.SessionDesc(text); break;
    case kLastAnalysis: s.LastAnalysisDate(text); break;
    case kDatabaseDate: s.DatabaseCollDate(text); break;
    case kDatabasePermit: s.DatabaseCollStatus(n); break;
    case kInstanceDate: s.InstanceCollDate(text); break;
    case kInstancePermit: s.InstanceCollStatus(n); break;
    case kSchemaDate: s.SchemaCollDate(text); break;
    case kSchemaPermit: s.SchemaCollStatus(n); break;
    case kEnvironmentDate: s.EnvironmentCollDate(text); break;
    case kEnvironmentPermit: s.EnvironmentCollStatus(n); break;
    case kWorkloadDate: s.WorkloadCollDate(text); break;
    case kWorkloadPermit: s.WorkloadCollStatus(n); break;
    case kUdrFile: s.UDR_file(text); break;
    case kDatabaseName: db.Name(text); break;
    case kModelType: db.ModelType(n); break;
    case kTotalDatafiles: db.TotalDatafiles(n); break;
    case kModelVersion: db.ModelVersion(text); break;
    case kPqo: db.PqoInstalled(text); break;
    case kRgs: db.RgsInstalled(text); break;
    case kDistributed: db.DistributedInstalled(text); break;
    case kProcedural: db.ProceduralInstalled(text); break;
    default: break;
    }
}

void Walk(zepr_tree* node)
{
    if (node == nullptr)
        return;
    if (node->IsLeaf()) {
        Leaf(node);
        return;
    }
    switch (node->opcode) {
    case kExit: throw ZEPR_End_of_file();
    case kStatement: WalkChildren(node); break;
    case kSession:
        FreshObjects();
        WalkChildren(node);
        zess_at_line(node, [] {
            ZEOB_Tunesession& s = *g_import->session;
            s.Insert();
            g_import->database->Parent(s.Id());
            g_import->database->Insert();
            g_import->last = s.Id();
        });
        break;
    case kText: WalkChildren(node); break;
    case kTrue:
        g_import->text.Copy("TRUE");
        g_import->integer = 1;
        break;
    case kFalse:
        g_import->text.Copy("FALSE");
        g_import->integer = 0;
        break;
    case kPermitted: g_import->integer = 1; break;
    case kNotPermitted: g_import->integer = 0; break;
    case kDate: WalkChildren(node); break;
    case kNever: g_import->text.Copy(ZEDT_Date::MissingDateText()); break;
    default: zess_at_line(node, [node] { Option(node); }); break;
    }
}

void Interp(void*, zepr_tree* tree)
{
    Walk(tree);
}

// Clears the import state when the import ends.
struct CurrentImport {
    explicit CurrentImport(ImportState* state) { g_import = state; }
    ~CurrentImport() { g_import = nullptr; }
};

std::string Line(const char* keyword, const ZEST_String& value)
{
    return std::string(keyword) + zess_quote(value);
}

// "<KEY> IS NEVER" for a date never set, else the quoted date.
std::string DateLine(const char* keyword, const ZEST_String& date)
{
    if (date.View() == ZEDT_Date::MissingDateText().View())
        return std::string(keyword) + "NEVER";
    return Line(keyword, date);
}

std::string PermitLine(const char* keyword, long status)
{
    return std::string(keyword) + (status != 0 ? "PERMITTED" : "NOT PERMITTED");
}

}  // namespace

ZEOB_TunesessionParser::ZEOB_TunesessionParser(zepr_src_enum source) : ZEPR_Parser(source)
{
    Grammar(zeob_tunesession_grammar);
    zess_setup_parser(*this, "Tune> ");
}

void ZEOB_Tunesession::Export(const ZEST_String& file)
{
    const ZEST_String full = zess_file_name(file, 1);
    ZEOB_Tunesession s;
    s.Id(Id());
    s.SelectById();
    zeut_wip_message(ZESS_MSG_TS_EXPORT, full, s.Name());
    ZEOB_Database db;
    db.Id(s.GetDatabaseId());
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(db.Id(), &hierarchy);
    db.SelectById();
    ZEST_String rules_file;
    const bool rules = Mod_is_set(ZEOB_K_MOD_EXPORT_RULES);
    if (rules)
        zefl_copy_filespec(rules_file, full, ZEST_String(".kr"));

    ZEWR_Report_writer writer(full, 0, 80, 0, 2);
    writer.Standard_header(ZESS_MSG_TS_FILE_TITLE, 0, ZEST_String("--"), ZESS_MSG_LABEL_SESSION, hierarchy.names[0],
                           ZESS_MSG_LABEL_DATABASE, hierarchy.names[1], 0, ZEST_String(""));
    writer.Open();
    writer.Blank_line();
    writer.Blank_line();
    auto line = [&](long indent, const std::string& text) { writer.Write(indent, ZEST_String(text.c_str()), 1); };
    line(0, Line("TUNING SESSION IS ", s.Name()));
    writer.Blank_line();
    line(4, Line("DESCRIPTION IS ", s.SessionDesc()));
    writer.Blank_line();
    if (rules) {
        line(4, Line("UDR FILE IS ", rules_file));
        writer.Blank_line();
        zess_export_rules(rules_file, {s.Id(), db.Id()});
    }
    line(4, DateLine("LAST_ANALYSIS_DATE IS ", s.LastAnalysisDate()));
    line(4, DateLine("DATABASE_COLLECT_DATE IS ", s.DatabaseCollDate()));
    line(4, PermitLine("DATABASE_COLLECTIONS ARE ", s.DatabaseCollStatus()));
    line(4, DateLine("INSTANCE_COLLECT_DATE IS ", s.InstanceCollDate()));
    line(4, PermitLine("INSTANCE_COLLECTIONS ARE ", s.InstanceCollStatus()));
    line(4, DateLine("SCHEMA_COLLECT_DATE IS ", s.SchemaCollDate()));
    line(4, PermitLine("SCHEMA_COLLECTIONS ARE ", s.SchemaCollStatus()));
    line(4, DateLine("ENVIRONMENT_COLLECT_DATE IS ", s.EnvironmentCollDate()));
    line(4, PermitLine("ENVIRONMENT_COLLECTIONS ARE ", s.EnvironmentCollStatus()));
    line(4, DateLine("WORKLOAD_COLLECT_DATE IS ", s.WorkloadCollDate()));
    line(4, PermitLine("WORKLOAD_COLLECTIONS ARE ", s.WorkloadCollStatus()));
    writer.Blank_line();
    writer.Write(4, ZEST_String(Line("DATABASE IS ", db.Name()).c_str()), 0);
    auto option = [&](const std::string& text) {
        writer.Write(0, ZEST_String(""), 1);
        writer.Write(8, ZEST_String(text.c_str()), 0);
    };
    if (IsValid(db.ModelType()))
        option("MODEL_TYPE IS " + std::to_string(db.ModelType()));
    if (IsValid(db.ModelVersion()))
        option(Line("MODEL_VERSION IS ", db.ModelVersion()));
    if (IsValid(db.TotalDatafiles()))
        option("TOTAL_DATAFILES IS " + std::to_string(db.TotalDatafiles()));
    const struct {
        const char* keyword;
        const ZEST_String& value;
    } options[] = {{"PQO_INSTALLED IS ", db.PqoInstalled()},
                   {"RGS_INSTALLED IS ", db.RgsInstalled()},
                   {"DISTRIBUTED_INSTALLED IS ", db.DistributedInstalled()},
                   {"PROCEDURAL_INSTALLED IS ", db.ProceduralInstalled()}};
    for (const auto& o : options) {
        if (!IsValid(o.value))
            continue;
        // TRUE and FALSE are keywords; any other value is written as a text
        // so that it reads back.
        const std::string_view v = o.value.View();
        option(o.keyword + (v == "TRUE" || v == "FALSE" ? std::string(v) : zess_quote(o.value)));
    }
    writer.Write(0, ZEST_String(";"), 1);
    writer.Close();
}

void ZEOB_Tunesession::Import(const ZEST_String& file)
{
    ZEOB_TunesessionParser parser(ZEPR_SRC_FILE);
    ImportState state;
    state.mod = Mod();
    CurrentImport current(&state);
    ZEST_String default_kwf;
    const ZEST_String full = zess_file_name(file, 0, &default_kwf);
    zeut_wip_message(ZESS_MSG_TS_IMPORT, full);
    parser.Default_file(default_kwf);
    parser.Goal(ZEST_String("goal"));
    parser.Input_file(full);
    parser.Interp_cb(Interp);

    ZEDB_ReadWriteRepositoryTxn txn;
    parser.Parse();
    if (state.last != -999)
        Id(state.last);
    // Only a user-rule file the caller names is run, never one the file
    // names (that one is only stored with the session).
    if (UDR_file().IsNotEmpty() && IsValid(UDR_file()))
        zess_import_rules(UDR_file(), state.last != -999 ? state.last : 0);
    if (state.last != -999)
        SetCollectDate(ZE_K_OBJ_DATABASE);
    txn.Commit();
}
