// The tuning-session definition file: ZEOB_Tunesession::Export writes a
// stored session and its database as one TUNING SESSION statement,
// ZEOB_Tunesession::Import reads such statements with ZEOB_TunesessionParser
// and stores a new session and database for each.
#include <memory>
#include <string>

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
#include "zess_tree_walk.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// Node kinds of the grammar.
enum : int32_t {
    // Node and Option compare these values with the opcode of each tree node, so they must stay in
    // step with the opcodes in zeob_tunesession_grammar.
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

// The walk of one import: stores a new session and its database for each
// TUNING SESSION statement.
class TunesessionWalk : public ZESS_TreeWalker<TunesessionWalk> {
public:
    // mod: the caller's modification mask, given to every object stored.
    explicit TunesessionWalk(unsigned long mod) : m_mod(mod) { }

    // Id of the last session stored; -999 before one.
    long Last() const { return m_last; }

    // A leaf only puts its token into the registers; the node above it reads the value once its
    // children have been walked.
    void Leaf(const zepr_tree* leaf) { m_registers.Take(leaf); }

    // Statement, text and date nodes just pass the walk down, keyword values fill the registers,
    // and every kind not listed here goes to Option, which stores the registers in one attribute.
    void Node(zepr_tree* node)
    {
        switch (node->opcode) {
        // EXIT leaves the walk by exception, so nothing after this node is walked or stored.
        case kExit: throw ZEPR_End_of_file();
        case kStatement: WalkChildren(node); break;
        case kSession:
            // The options among the children write through m_session and m_database, which are
            // null before the first call, so the objects must exist before the children are
            // walked.
            FreshObjects();
            WalkChildren(node);
            // The inserts wait until all options have been applied. The session goes first because
            // the database row needs its id as parent, and m_last changes only after both inserts
            // have returned.
            zess_at_line(node, [this] {
                m_session->Insert();
                m_database->Parent(m_session->Id());
                m_database->Insert();
                m_last = m_session->Id();
            });
            break;
        case kText: WalkChildren(node); break;
        case kTrue: m_registers.Truth(true); break;
        case kFalse: m_registers.Truth(false); break;
        // The opposite of PermitLine: PERMITTED becomes 1 and NOT PERMITTED 0 in the integer
        // register, which the permit options read.
        case kPermitted: m_registers.integer = 1; break;
        case kNotPermitted: m_registers.integer = 0; break;
        case kDate: WalkChildren(node); break;
        // NEVER becomes the missing-date text, so the date options handle it like a quoted date,
        // and DateLine turns the same text back into NEVER on export.
        case kNever: m_registers.text.Copy(ZEDT_Date::MissingDateText()); break;
        default: zess_at_line(node, [this, node] { Option(node); }); break;
        }
    }

private:
    // Every statement starts from the constructors' state with the caller's
    // modification mask: nothing carries over from the statement before.
    void FreshObjects()
    {
        // Assigning the new objects destroys those of the previous statement, which have been
        // inserted by then if that statement succeeded.
        m_session = std::make_unique<ZEOB_Tunesession>();
        m_session->Mod(m_mod);
        m_database = std::make_unique<ZEOB_Database>();
        m_database->Mod(m_mod);
    }

    // Applies one option: the walk below it leaves the value in the registers, and the opcode
    // selects the setter that takes it from there.
    void Option(zepr_tree* node)
    {
        ZEOB_Tunesession& s = *m_session;
        ZEOB_Database& db = *m_database;
        // The children must be walked before n is read, because n is a copy: taken earlier, it
        // would hold the number of the option before.
        WalkChildren(node);
        const ZEST_String& text = m_registers.text;
        const long n = m_registers.integer;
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
        case kModelType: db.ModelType(m_registers.Int32()); break;
        case kTotalDatafiles: db.TotalDatafiles(m_registers.Int32()); break;
        case kModelVersion: db.ModelVersion(text); break;
        case kPqo: db.PqoInstalled(text); break;
        case kRgs: db.RgsInstalled(text); break;
        case kDistributed: db.DistributedInstalled(text); break;
        case kProcedural: db.ProceduralInstalled(text); break;
        // A kind without a setter stores nothing, though its children have been walked and may
        // have changed the registers.
        default: break;
        }
    }

    const unsigned long m_mod;
    long m_last = -999;
    // Both objects are empty until the first session node and then hold the latest statement's
    // data until the next one replaces them.
    std::unique_ptr<ZEOB_Tunesession> m_session;
    std::unique_ptr<ZEOB_Database> m_database;
    // One set of registers serves all options and is not reset by FreshObjects, so a setter may
    // rely only on what its own children have just put there.
    ZESS_Registers m_registers;
};

// Nothing is put between keyword and value, so the keyword must bring its own trailing blank, as
// in "DATABASE IS ".
std::string Line(const char* keyword, const ZEST_String& value)
{
    return std::string(keyword) + zess_quote(value);
}

// "<KEY> IS NEVER" for a date never set, else the quoted date.
std::string DateLine(const char* keyword, const ZEST_String& date)
{
    // NEVER is written without quotes because the grammar knows it as a keyword with a node kind
    // of its own, not as text.
    if (date.View() == ZEDT_Date::MissingDateText().View())
        return std::string(keyword) + "NEVER";
    return Line(keyword, date);
}

// Any status other than 0 counts as permitted. Import stores 1 for it, so a status of 2 would come
// back as 1.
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

// The data comes from a second object loaded by id, so changes made to this object but not yet
// stored do not reach the file.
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
    // The flag is read from this object because s is a fresh one that is never given the caller's
    // modification mask.
    const bool rules = Mod_is_set(ZEOB_K_MOD_EXPORT_RULES);
    if (rules)
        zefl_copy_filespec(rules_file, full, ZEST_String(".kr"));

    ZEWR_Report_writer writer(full, 0, 80, 0, ZEWR_FLAG_CONTINUOUS | ZEWR_FLAG_BESIDE);
    zess_begin_file(writer, ZESS_MSG_TS_FILE_TITLE, hierarchy.names[0], &hierarchy.names[1]);
    // The last argument 1 ends the line. The database clause further down passes 0 to keep its
    // line open.
    auto line = [&](long indent, const std::string& text) { writer.Write(indent, ZEST_String(text.c_str()), 1); };
    line(0, Line("TUNING SESSION IS ", s.Name()));
    writer.Blank_line();
    line(4, Line("DESCRIPTION IS ", s.SessionDesc()));
    writer.Blank_line();
    if (rules) {
        line(4, Line("UDR FILE IS ", rules_file));
        writer.Blank_line();
        // The rules go to their own file, while the definition only names it in the UDR FILE line.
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
    // The line stays open because the semicolon must follow the last thing written: the name
    // itself if there are no options, else the last option.
    writer.Write(4, ZEST_String(Line("DATABASE IS ", db.Name()).c_str()), 0);
    // Each option first ends the line before it and then leaves its own open. With two options the
    // name and both options take three lines, the third ending in the semicolon.
    auto option = [&](const std::string& text) {
        writer.Write(0, ZEST_String(""), 1);
        writer.Write(8, ZEST_String(text.c_str()), 0);
    };
    for (const std::string& text : zess_model_options(db))
        option(text);
    for (const std::string& text : zess_installed_options(db))
        option(text);
    writer.Write(0, ZEST_String(";"), 1);
    writer.Close();
}

// Parsing drives the walk, which stores the sessions; afterwards this object takes over the id of
// the last one.
void ZEOB_Tunesession::Import(const ZEST_String& file)
{
    ZEOB_TunesessionParser parser(ZEPR_SRC_FILE);
    TunesessionWalk walk(Mod());
    const ZEST_String full = zess_input_file(parser, file);
    zeut_wip_message(ZESS_MSG_TS_IMPORT, full);
    // The walk must be attached before Parse, since it is what turns the parsed statements into
    // stored objects.
    walk.Attach(parser);

    // One transaction spans all statements of the file and the user rules, so Commit is reached
    // only when everything before it has succeeded.
    ZEDB_ReadWriteRepositoryTxn txn;
    parser.Parse();
    // A file with three statements stores three sessions, but only the third one's id is kept
    // here. Without any statement the result is -999 and this object's id stays unchanged.
    const long last = walk.Last();
    if (last != -999)
        Id(last);
    // Only a user-rule file the caller names is run, never one the file
    // names (that one is only stored with the session).
    if (UDR_file().IsNotEmpty() && IsValid(UDR_file()))
        zess_import_rules(UDR_file(), last != -999 ? last : 0);
    if (last != -999)
        SetCollectDate(ZE_K_OBJ_DATABASE);
    txn.Commit();
}
