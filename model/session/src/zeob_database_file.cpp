// The database definition file: ZEOB_Database::Export writes the stored row
// as one DATABASE FOR TUNING_SESSION statement, ZEOB_Database::Import reads
// such statements with ZEOB_DatabaseParser and stores them through Update.
#include <cstdio>
#include <string>
#include <string_view>

#include "zedb_txn.h"
#include "zefl_file.h"
#include "zeob_database.h"
#include "zeob_database_grammar.h"
#include "zeob_database_parser.h"
#include "zeob_hierarchy.h"
#include "zeex_signal.h"
#include "zess_msgids.h"
#include "zeob_session_file.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// Node kinds of the grammar.
enum : int32_t {
    kExit = 1,
    kStatement = 2,
    kDatabase = 3,
    kSessionName = 4,
    kDatabaseName = 5,
    kModelType = 6,
    kTotalDatafiles = 7,
    kDegree = 8,
    kPercentage = 9,
    kPqo = 10,
    kRgs = 11,
    kDistributed = 12,
    kProcedural = 13,
    kModelVersion = 14,
    kUdrFile = 15,
    kTrue = 16,
    kFalse = 17,
    kText = 18,
};

// The import's working object; one database import runs at a time.
ZEOB_Database* g_current = nullptr;

struct Registers {
    long integer = 0;
    double real = 0;
    ZEST_String text;
};
Registers g_registers;

void Walk(zepr_tree* node);

void WalkChildren(zepr_tree* node)
{
    for (unsigned i = 0; i < node->count; ++i)
        Walk(node->Child(i));
}

void WalkFirst(zepr_tree* node)
{
    if (node->count > 0)
        Walk(node->Child(0));
}

// Hundredths of the current real, truncated toward zero.
long Hundredths()
{
    return static_cast<long>(g_registers.real * 100);
}

void Leaf(const zepr_tree* leaf)
{
    switch (leaf->count) {
    case ZEPR_LEAF_INT:
        g_registers.integer = leaf->int_value;
        g_registers.real = leaf->int_value;
        break;
    case ZEPR_LEAF_FLOAT:
        g_registers.real = leaf->float_value;
        g_registers.integer = static_cast<long>(leaf->float_value);
        break;
    case ZEPR_LEAF_STRING: g_registers.text.Copy(*leaf->string_value); break;
    default: break;
    }
}

void Option(zepr_tree* node)
{
    ZEOB_Database& db = *g_current;
    WalkFirst(node);
    switch (node->opcode) {
    case kDatabaseName: db.Name(g_registers.text); break;
    case kModelType: db.ModelType(g_registers.integer); break;
    case kTotalDatafiles: db.TotalDatafiles(g_registers.integer); break;
    case kDegree: db.AddrDegreeOfParallelism()->Set(static_cast<int32_t>(Hundredths())); break;
    case kPercentage: db.AddrParallelPercentage()->Set(static_cast<int32_t>(Hundredths())); break;
    case kPqo: db.PqoInstalled(g_registers.text); break;
    case kRgs: db.RgsInstalled(g_registers.text); break;
    case kDistributed: db.DistributedInstalled(g_registers.text); break;
    case kProcedural: db.ProceduralInstalled(g_registers.text); break;
    case kModelVersion: db.ModelVersion(g_registers.text); break;
    case kUdrFile: db.UDR_file(g_registers.text); break;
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
    case kDatabase:
        WalkChildren(node);
        if (g_current->Flag_is_set(ZEOB_K_DB_INFO))
            zess_at_line(node, [] { g_current->Update(); });
        break;
    case kSessionName: break;
    case kText: WalkChildren(node); break;
    case kTrue:
        g_registers.text.Copy("TRUE");
        g_registers.integer = 1;
        break;
    case kFalse:
        g_registers.text.Copy("FALSE");
        g_registers.integer = 0;
        break;
    default: zess_at_line(node, [node] { Option(node); }); break;
    }
}

void Interp(void*, zepr_tree* tree)
{
    Walk(tree);
}

// Clears the current-database pointer when the import ends.
struct CurrentDatabase {
    explicit CurrentDatabase(ZEOB_Database* db) { g_current = db; }
    ~CurrentDatabase() { g_current = nullptr; }
};

std::string Fixed(double value, bool percent)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, percent ? "%.2f%%" : "%.2f", value);
    return buffer;
}

}  // namespace

ZEOB_DatabaseParser::ZEOB_DatabaseParser(zepr_src_enum source) : ZEPR_Parser(source)
{
    Grammar(zeob_database_grammar);
    zess_setup_parser(*this, "db> ");
}

void ZEOB_Database::Export(const ZEST_String& file)
{
    ZEOB_Database db;
    ZEST_String default_kwf;
    zeut_getenv(ZEST_String("default_kwf"), default_kwf);
    ZEST_String full;
    zefl_construct_filename(full, file, default_kwf, 1);
    db.Id(Id());
    db.SelectById();
    ZEST_String sql_name;
    zeob_sql_name(sql_name, db.Name());
    zeut_wip_message(ZESS_MSG_DB_EXPORT, sql_name, full);
    ZEST_String rules_file;
    if (Mod_is_set(ZEOB_K_MOD_EXPORT_RULES))
        zefl_copy_filespec(rules_file, full, ZEST_String(".kr"));
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(db.Id(), &hierarchy);
    const ZEST_String& session = hierarchy.names[0];

    ZEWR_Report_writer writer(full, 0, 80, 0, 2);
    writer.Standard_header(ZESS_MSG_DB_FILE_TITLE, 0, ZEST_String("--"), ZESS_MSG_LABEL_SESSION, session,
                           ZESS_MSG_LABEL_DATABASE, db.Name(), 0, ZEST_String(""));
    writer.Open();
    writer.Blank_line();
    writer.Blank_line();
    writer.Write(0, ZEST_String(("DATABASE FOR TUNING_SESSION " + zess_quote(session)).c_str()), 1);
    writer.Blank_line();
    writer.Write(4, ZEST_String(("NAME IS " + zess_quote(db.Name())).c_str()), 1);
    bool first = true;
    auto line = [&](const std::string& text) {
        if (first)
            writer.Blank_line();
        else
            writer.Write(0, ZEST_String(""), 1);
        first = false;
        writer.Write(4, ZEST_String(text.c_str()), 0);
    };
    if (IsValid(db.ModelType()))
        line("MODEL_TYPE IS " + std::to_string(db.ModelType()));
    if (IsValid(db.ModelVersion()))
        line("MODEL_VERSION IS " + zess_quote(db.ModelVersion()));
    if (IsValid(db.TotalDatafiles()))
        line("TOTAL_DATAFILES IS " + std::to_string(db.TotalDatafiles()));
    if (!db.AddrDegreeOfParallelism()->IsMissing())
        line("DEGREE_OF_PARALLELISM IS " + Fixed(db.DegreeOfParallelism(), false));
    if (!db.AddrParallelPercentage()->IsMissing())
        line("PARALLEL_PERCENTAGE IS " + Fixed(db.ParallelPercentage(), true));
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
        line(o.keyword + (v == "TRUE" || v == "FALSE" ? std::string(v) : zess_quote(o.value)));
    }
    if (Mod_is_set(ZEOB_K_MOD_EXPORT_RULES)) {
        writer.Write(0, ZEST_String(""), 1);
        writer.Write(0, ZEST_String(""), 1);
        writer.Write(4, ZEST_String(("UDR FILE IS " + zess_quote(rules_file)).c_str()), 0);
        zess_export_rules(rules_file, {db.Id()});
    }
    writer.Write(0, ZEST_String(";"), 1);
    writer.Close();
}

void ZEOB_Database::Import(const ZEST_String& file)
{
    ZEOB_DatabaseParser parser(ZEPR_SRC_FILE);
    ZEOB_Database working;
    working.Mod(Mod());
    working.Flags(Flags());
    working.Parent(Parent());
    CurrentDatabase current(&working);
    ZEST_String default_kwf;
    zeut_getenv(ZEST_String("default_kwf"), default_kwf);
    ZEST_String full;
    zefl_construct_filename(full, file, default_kwf, 0);
    zeut_wip_message(ZESS_MSG_DB_IMPORT, full);
    parser.Default_file(default_kwf);
    parser.Goal(ZEST_String("goal"));
    if (Verify())
        parser.Set_verify();
    parser.Input_file(full);
    parser.Interp_cb(Interp);

    ZEDB_ReadWriteRepositoryTxn txn;
    g_registers = Registers();
    parser.Parse();
    if (working.UDR_file().IsNotEmpty())
        zess_import_rules(working.UDR_file(), working.Id());
    Id(working.Id());
    txn.Commit();
}
