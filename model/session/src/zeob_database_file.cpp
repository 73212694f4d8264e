// The database definition file: ZEOB_Database::Export writes the stored row
// as one DATABASE FOR TUNING_SESSION statement, ZEOB_Database::Import reads
// such statements with ZEOB_DatabaseParser and stores them through Update.
#include <cstdio>
#include <string>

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
#include "zess_tree_walk.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// Node kinds of the grammar.
enum : int32_t {
    // Node compares these numbers with the opcodes in the parse tree, so they must change together
    // with zeob_database_grammar.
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

// The walk of one import: fills the working database and updates its row
// after each DATABASE statement (when the caller's flags ask for it).
class DatabaseWalk : public ZESS_TreeWalker<DatabaseWalk> {
public:
    // Only a reference is kept, so the working database must outlive the walk.
    explicit DatabaseWalk(ZEOB_Database& db) : m_db(db) { }

    // Leaf values collect in the registers, from which Option reads them once the nodes below it
    // have been walked.
    void Leaf(const zepr_tree* leaf) { m_registers.Take(leaf); }

    void Node(zepr_tree* node)
    {
        switch (node->opcode) {
        // EXIT leaves the walk by exception, so nothing after it is handled.
        case kExit: throw ZEPR_End_of_file();
        case kStatement: WalkChildren(node); break;
        case kDatabase:
            // The children go first because they fill the working database that Update then
            // stores. Without the DB_INFO flag the statement is read but no row is written.
            WalkChildren(node);
            if (m_db.Flag_is_set(ZELS_K_DB_INFO))
                zess_at_line(node, [this] { m_db.Update(); });
            break;
        // The session name in the file is not looked at: the row goes below the parent that Import
        // has set.
        case kSessionName: break;
        case kText: WalkChildren(node); break;
        case kTrue: m_registers.Truth(true); break;
        case kFalse: m_registers.Truth(false); break;
        default: zess_at_line(node, [this, node] { Option(node); }); break;
        }
    }

private:
    void Option(zepr_tree* node)
    {
        // The operand must be walked before the registers are read, or the option would get the
        // value of an earlier one.
        WalkFirst(node);
        const ZEST_String& text = m_registers.text;
        switch (node->opcode) {
        case kDatabaseName: m_db.Name(text); break;
        case kModelType: m_db.ModelType(m_registers.Int32()); break;
        case kTotalDatafiles: m_db.TotalDatafiles(m_registers.Int32()); break;
        // The register already gives hundredths, so the value is set directly in the field: 2.50
        // becomes 250. The DegreeOfParallelism setter would multiply by 100 once more.
        case kDegree: m_db.AddrDegreeOfParallelism()->Set(m_registers.Hundredths()); break;
        case kPercentage: m_db.AddrParallelPercentage()->Set(m_registers.Hundredths()); break;
        case kPqo: m_db.PqoInstalled(text); break;
        case kRgs: m_db.RgsInstalled(text); break;
        case kDistributed: m_db.DistributedInstalled(text); break;
        case kProcedural: m_db.ProceduralInstalled(text); break;
        case kModelVersion: m_db.ModelVersion(text); break;
        case kUdrFile: m_db.UDR_file(text); break;
        default: break;
        }
    }

    ZEOB_Database& m_db;
    ZESS_Registers m_registers;
};

// Gives two decimals and, for a percentage, the sign: 37.5 becomes 37.50%.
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
    // The row is read afresh into a separate object, so the file shows what the repository holds.
    // Unsaved changes here do not reach it, and this object is not altered; it supplies only the
    // id and the modifiers.
    ZEOB_Database db;
    const ZEST_String full = zess_file_name(file, 1);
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
    // Entry 0 of the hierarchy is the session above the database; its name heads the statement.
    const ZEST_String& session = hierarchy.names[0];

    ZEWR_Report_writer writer(full, 0, 80, 0, ZEWR_FLAG_CONTINUOUS | ZEWR_FLAG_BESIDE);
    zess_begin_file(writer, ZESS_MSG_DB_FILE_TITLE, session, &db.Name());
    writer.Write(0, ZEST_String(("DATABASE FOR TUNING_SESSION " + zess_quote(session)).c_str()), 1);
    writer.Blank_line();
    writer.Write(4, ZEST_String(("NAME IS " + zess_quote(db.Name())).c_str()), 1);
    bool first = true;
    // The line break is written before each option and not after it, so the last option's line
    // stays open and the closing semicolon follows directly. The NAME line has already ended, so
    // the first option needs only a blank line.
    auto line = [&](const std::string& text) {
        if (first)
            writer.Blank_line();
        else
            writer.Write(0, ZEST_String(""), 1);
        first = false;
        writer.Write(4, ZEST_String(text.c_str()), 0);
    };
    for (const std::string& option : zess_model_options(db))
        line(option);
    // A missing figure leaves its clause out, so the marker never appears in the file as a number.
    if (!db.AddrDegreeOfParallelism()->IsMissing())
        line("DEGREE_OF_PARALLELISM IS " + Fixed(db.DegreeOfParallelism(), false));
    if (!db.AddrParallelPercentage()->IsMissing())
        line("PARALLEL_PERCENTAGE IS " + Fixed(db.ParallelPercentage(), true));
    for (const std::string& option : zess_installed_options(db))
        line(option);
    if (Mod_is_set(ZEOB_K_MOD_EXPORT_RULES)) {
        // The first break ends the open option line and the second leaves an empty one before the
        // rule file clause, which still belongs to the statement and so precedes the semicolon.
        writer.Write(0, ZEST_String(""), 1);
        writer.Write(0, ZEST_String(""), 1);
        writer.Write(4, ZEST_String(zess_udr_statement(rules_file).c_str()), 0);
        zess_export_rules(rules_file, {db.Id()});
    }
    writer.Write(0, ZEST_String(";"), 1);
    writer.Close();
}

void ZEOB_Database::Import(const ZEST_String& file)
{
    ZEOB_DatabaseParser parser(ZEPR_SRC_FILE);
    // Takes over the modifiers, flags and parent, which decide how, whether and where rows are
    // stored. The object being imported into receives only the resulting id.
    ZEOB_Database working;
    working.Mod(Mod());
    working.Flags(Flags());
    working.Parent(Parent());
    DatabaseWalk walk(working);
    const ZEST_String full = zess_input_file(parser, file);
    zeut_wip_message(ZESS_MSG_DB_IMPORT, full);
    if (Verify())
        parser.Set_verify();
    // The walk must be attached before Parse, since it handles the statements as they are parsed.
    walk.Attach(parser);

    // One transaction spans the statements and the rule file; an exception from either leaves
    // before the commit.
    ZEDB_ReadWriteRepositoryTxn txn;
    parser.Parse();
    // The rule file the definition file names is run only from its own
    // directory.
    if (working.UDR_file().IsNotEmpty())
        zess_import_rules(zess_rule_file_in(full, working.UDR_file()), working.Id());
    Id(working.Id());
    txn.Commit();
}
