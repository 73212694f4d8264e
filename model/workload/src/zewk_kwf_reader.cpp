// The KWF reader: a workload definition file applied to the repository
// statement by statement (ZEWK_Workload::Work_import_kwf).
//
// The statement grammar reads the file from kwf_goal and hands each
// statement's tree over; the reader walks it and locates, inserts, updates
// or deletes the application, program, transaction or request it names.
// The objects nest by their order in the file: a program belongs to the
// application before it, and so on. A statement that fails (its syntax, a
// value out of range, a missing parent, a taken name) is counted and the
// next one goes on; with modification bit 0x8000 it is dropped, a progress
// line naming its line and why (9254). After a syntax error the parser
// skips the rest of the statement up to its ";" as the scanner reads it, so
// the lines of a literal the statement opened never run as statements.
// A file that ends inside a statement is refused whole (7066).
// The import runs in one transaction and one lookup scope; the reader's
// state lives in one object per import (one import at a time: the parser's
// error callback has no data pointer of its own).
#include <cmath>
#include <string>
#include <vector>

#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zeob_msgids.h"
#include "zeob_session_file.h"
#include "zepr_parser.h"
#include "zesm_grammar_tables.h"
#include "zesm_lookup.h"
#include "zesm_number_texts.h"
#include "zesm_sql.h"
#include "zest_utf8.h"
#include "zest_visible.h"
#include "zeut_settings.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"
#include "zewk_msgids.h"
#include "zewk_kwf_writer.h"
#include "zewk_objects.h"

namespace {

// Node opcodes of the workload definition language, by the grammar's names.
enum : int32_t {
    kExit = ZESM_OP_KWF_EXIT,
    kWorkload = ZESM_OP_KWF_WORKLOAD,
    kDeleteApplication = ZESM_OP_KWF_APPL_DELETE,
    kUpdateApplication = ZESM_OP_KWF_APPL_UPDATE,
    kApplication = ZESM_OP_KWF_APPLICATION,
    kApplicationName = ZESM_OP_KWF_APPL_NAME,
    kApplicationImportance = ZESM_OP_KWF_APPL_IMPORTANCE,
    kDeleteProgram = ZESM_OP_KWF_PROG_DELETE,
    kUpdateProgram = ZESM_OP_KWF_PROG_UPDATE,
    kProgram = ZESM_OP_KWF_PROGRAM,
    kProgramName = ZESM_OP_KWF_PROG_NAME,
    kProgramImportance = ZESM_OP_KWF_PROG_IMPORTANCE,
    kProgramFrequency = ZESM_OP_KWF_PROG_FREQUENCY,
    kCycleHour = ZESM_OP_KWF_PROG_CYCLE_HOUR,
    kCycleNone = ZESM_OP_KWF_PROG_CYCLE_NONE,
    kDeleteTransaction = ZESM_OP_KWF_TRANS_DELETE,
    kUpdateTransaction = ZESM_OP_KWF_TRANS_UPDATE,
    kTransaction = ZESM_OP_KWF_TRANSACTION,
    kTransactionName = ZESM_OP_KWF_TRANS_NAME,
    kTransactionType = ZESM_OP_KWF_TRANS_OPTION_TYPE,
    kTransactionId = ZESM_OP_KWF_TRANS_OPTION_ID,
    kCommitAbort = ZESM_OP_KWF_TRANS_OPTION_COMMIT_ABORT,
    kTransactionImportance = ZESM_OP_KWF_TRANS_IMPORTANCE,
    kTransactionFrequency = ZESM_OP_KWF_TRANS_FREQUENCY,
    kDeleteRequest = ZESM_OP_KWF_REQ_DELETE,
    kUpdateRequest = ZESM_OP_KWF_REQ_UPDATE,
    kRequest = ZESM_OP_KWF_REQUEST,
    kRequestName = ZESM_OP_KWF_REQUEST_NAME,
    kViewDml = ZESM_OP_KWF_REQ_OPTION_VIEW,
    kRequestImportance = ZESM_OP_KWF_REQ_IMPORTANCE,
    kRequestFrequency = ZESM_OP_KWF_REQ_FREQUENCY,
    kCursorNumber = ZESM_OP_KWF_REQ_OPTION_CURSOR_NUMBER,
    kDepth = ZESM_OP_KWF_REQ_OPTION_DEPTH,
    kMissed = ZESM_OP_KWF_REQ_OPTION_MISSED,
    kRowCount = ZESM_OP_KWF_REQ_OPTION_ROW_COUNT,
    kSqlHashId = ZESM_OP_KWF_REQ_OPTION_SQL_HASH_ID,
    kLibCacheAddr = ZESM_OP_KWF_REQ_OPTION_LIB_CACHE_ADDR,
    kCommandType = ZESM_OP_KWF_REQ_OPTION_CORVAN_CMD_TYPE,
    kOptimizerMode = ZESM_OP_KWF_REQ_OPTION_OPTIMIZER_MODE,
    kCurrentUid = ZESM_OP_KWF_REQ_OPTION_CURRENT_UID,
    kSchemaUid = ZESM_OP_KWF_REQ_OPTION_SCHEMA_UID,
    kStatement = ZESM_OP_KWF_REQ_STATEMENT,
    kStatistics = ZESM_OP_KWF_STATS,
    kFirstStatistic = ZESM_OP_KWF_STAT_UGA_MEMORY,
    kUgaMemory = ZESM_OP_KWF_STAT_UGA_MEMORY,
    kPgaMemory = ZESM_OP_KWF_STAT_PGA_MEMORY,
    kDbBlockChange = ZESM_OP_KWF_STAT_DB_BLOCK_CHANGE,
    kDbBlockGets = ZESM_OP_KWF_STAT_DB_BLOCK_GETS,
    kConsistentGets = ZESM_OP_KWF_STAT_CONSISTENT_GETS,
    kPhysicalReads = ZESM_OP_KWF_STAT_PHYSICAL_READS,
    kRedoEntries = ZESM_OP_KWF_STAT_REDO_ENTRIES,
    kRedoSize = ZESM_OP_KWF_STAT_REDO_SIZE,
    kTScanRowsGot = ZESM_OP_KWF_STAT_T_SCAN_ROWS_GOT,
    kSortMemory = ZESM_OP_KWF_STAT_SORT_MEMORY,
    kSortDisk = ZESM_OP_KWF_STAT_SORT_DISK,
    kSortRows = ZESM_OP_KWF_STAT_SORT_ROWS,
    kElapsed = ZESM_OP_KWF_STAT_ELAPSED,
    kTimestampStart = ZESM_OP_KWF_STAT_TIMESTAMP_START,
    kTimestampEnd = ZESM_OP_KWF_STAT_TIMESTAMP_END,
    kNanoStart = ZESM_OP_KWF_STAT_TIMESTAMP_NANO_START,
    kNanoEnd = ZESM_OP_KWF_STAT_TIMESTAMP_NANO_END,
    kSessionIndex = ZESM_OP_KWF_STAT_SESSION_INDEX,
    kSessionSerial = ZESM_OP_KWF_STAT_SESSION_SERIAL,
    kLastStatistic = ZESM_OP_KWF_STAT_SESSION_SERIAL,
};

constexpr long kMaxImportance = 9999;
constexpr double kMaxFrequency = 2000000000.0;
constexpr long kTextLimit = 30;

// The cycle of the words HOUR, SHIFT, DAY, WEEK, MONTH, QUARTER, YEAR, NONE.
constexpr long kCycles[] = {ZEWK_CYCLE_HOUR,  ZEWK_CYCLE_SHIFT,   ZEWK_CYCLE_DAY,  ZEWK_CYCLE_WEEK,
                            ZEWK_CYCLE_MONTH, ZEWK_CYCLE_QUARTER, ZEWK_CYCLE_YEAR, ZEWK_CYCLE_NONE};

[[noreturn]] void Value_error(long text_id, long line)
{
    ZEST_String text;
    text.LoadMessage(text_id);
    zeex_signal_throw<ZEEX_Error>(ZEWK_MSG_VALUE_RANGE, text, line);
}

ZEST_String Kind_text(long kind)
{
    ZEST_String text;
    zeut_symbol(kind, text);
    return text;
}

[[noreturn]] void No_parent(long parent_kind, long kind, const ZEST_String& name)
{
    std::string what = zest_utf8::LowerCase(Kind_text(kind).View());
    what += ' ';
    what += name.View();
    zeex_signal_throw<ZEEX_Error>(ZEWK_MSG_NO_PARENT, Kind_text(parent_kind), ZEST_String(what.c_str()));
}

class Kwf_reader {
public:
    explicit Kwf_reader(const ZEWK_Workload& workload) : m_workload_id(workload.Id()), m_mod(workload.Mod())
    {
        m_application.Parent(m_workload_id);
        m_application.Mod(m_mod);
        m_program.Mod(m_mod);
        m_transaction.Mod(m_mod);
        m_request.Mod(m_mod);
    }

    void Apply(zepr_tree* node);
    // A statement was applied or its failure told: the messages pending
    // now (its warnings, those before the import) are no part of a later
    // statement's refusal.
    void Statement_done() { m_first_message = ZEMM_Message::Count(); }
    // The error callback's answer for a statement that failed; line is the
    // line of the file the parser met it on.
    long Error(long status, const ZEST_String& line);
    // The collapse a stored transaction or request still waits for.
    void Finish_collapse();

private:
    ZEOB_Base& Object(long kind);
    // Readies the working object of kind for a statement, applies its name
    // and looks it up; returns whether an object of that name exists (its
    // id in m_found). With create, append mode numbers a taken name.
    bool Locate(long kind, zepr_tree* statement, bool create);
    bool Unique_name(ZEOB_Base& probe, bool create);
    void Statement(long kind, zepr_tree* statement, bool update);
    void Delete(long kind, zepr_tree* statement);
    void Walk(zepr_tree* node)
    {
        for (unsigned i = 0; i < node->count; ++i)
            Apply(node->Child(i));
    }
    // The clause's value leaf walked; the number, cut to a whole one of at
    // most bound. A clause kept in a 32-bit attribute (a request's
    // CURSOR_NUMBER, DEPTH ...) holds at most 2147483647, a request's
    // counts (MISSED, ROW_COUNT) 2^53.
    long Number(zepr_tree* clause, double bound = kLargestFigure)
    {
        Walk(clause);
        return Whole(clause, bound);
    }
    // The largest whole double below 2^63: it converts back to a 64-bit
    // integer and is written and read back unchanged.
    static constexpr double kLargestFigure = 9223372036854774784.0;
    static constexpr double kLargestAttribute = 2147483647.0;
    static constexpr double kLargestCount = static_cast<double>(ZEWK_Request::kLargestCount);
    // The last number read, cut to a whole one; one past what the figure
    // holds (bound) is kept at the bound with warning 9247 naming the
    // object and the item, a negative one at 0.
    long Whole(const zepr_tree* item, double bound = kLargestFigure);
    const ZEST_String& Text(zepr_tree* clause, long limit)
    {
        Walk(clause);
        m_last_text.CheckCharCount(static_cast<unsigned long>(limit));
        return m_last_text;
    }
    // The name a clause gives an object of kind: a text (as Text) without
    // a control character, which no file written here could carry back
    // (the writer shows one as a visible escape); else 9253 naming it.
    const ZEST_String& Name(zepr_tree* clause, long kind, long limit)
    {
        const ZEST_String& name = Text(clause, limit);
        if (zest_has_control(name.View()))
            zeex_signal_throw<ZEEX_Error>(ZEWK_MSG_NAME_CONTROL_CHARACTER, Kind_text(kind), zest_visible(name));
        return name;
    }
    void Importance(zepr_tree* clause, long message);
    void Frequency(zepr_tree* clause, long message);
    void Statistic(zepr_tree* item);
    void Store_request(bool update);
    ZEST_String Request_path();

    const long m_workload_id;
    const unsigned long m_mod;
    ZEWK_Application m_application;
    ZEWK_Program m_program;
    ZEWK_Transaction m_transaction;
    ZEWK_Request m_request;
    double m_last_number = 0;
    ZEST_String m_last_text;
    stats_struct* m_current_stats = nullptr;
    zepr_tree* m_request_statement = nullptr;
    bool m_stats_seen = false;
    bool m_collapse_pending = false;
    long m_found = 0;
    // The first pending message that belongs to the statement being read.
    long m_first_message = ZEMM_Message::Count();
    // The application whose failures Error has told of, and which.
    long m_told_of = 0;
    bool m_told_request = false;
    bool m_told_refused = false;
    // The qualified name of the transaction m_path_of names, for the
    // progress messages of its requests.
    long m_path_of = 0;
    ZEST_String m_path;
    ZESM_Sql m_format;
};

Kwf_reader* g_reader = nullptr;

long Error_callback(long status, const ZEST_String& line)
{
    if (g_reader == nullptr)
        return status;
    const long answer = g_reader->Error(status, line);
    g_reader->Statement_done();
    return answer;
}

void Interpret(void* data, zepr_tree* tree)
{
    if (tree == nullptr)
        return;
    auto* reader = static_cast<Kwf_reader*>(data);
    reader->Apply(tree);
    reader->Statement_done();
}

ZEOB_Base& Kwf_reader::Object(long kind)
{
    switch (kind) {
    case ZE_K_OBJ_APPLICATION: return m_application;
    case ZE_K_OBJ_PROGRAM: return m_program;
    case ZE_K_OBJ_TRANSACTION: return m_transaction;
    default: return m_request;
    }
}

void Kwf_reader::Apply(zepr_tree* node)
{
    if (node->IsLeaf()) {
        if (node->count == ZEPR_LEAF_STRING) {
            m_last_text.Copy(*node->string_value);
        } else {
            ZEPR_TreeOps::Get_count_leaf(node, &m_last_number);
            ZEPR_TreeOps::Get_count_leaf(node, m_last_text);
            // A floating leaf's figure as the file wrote it: its double may
            // have lost digits (9007199254740993 reads as 2^53).
            if (node->count == ZEPR_LEAF_FLOAT)
                if (const std::vector<zepr_number_text>* texts = zesm_lent_number_texts())
                    for (const zepr_number_text& t : *texts)
                        if (t.leaf == node) {
                            m_last_text.Copy(t.text.c_str());
                            break;
                        }
        }
        return;
    }
    const int32_t op = node->opcode;
    if (op >= kCycleHour && op <= kCycleNone) {
        m_program.Cycle_type(kCycles[op - kCycleHour]);
        return;
    }
    if (op >= kFirstStatistic && op <= kLastStatistic) {
        Statistic(node);
        return;
    }
    switch (op) {
    case kExit: throw ZEPR_End_of_file();
    case kWorkload: return;  // its session name and rule file are not applied
    case kApplication: Statement(ZE_K_OBJ_APPLICATION, node, false); return;
    case kUpdateApplication: Statement(ZE_K_OBJ_APPLICATION, node, true); return;
    case kProgram: Statement(ZE_K_OBJ_PROGRAM, node, false); return;
    case kUpdateProgram: Statement(ZE_K_OBJ_PROGRAM, node, true); return;
    case kTransaction: Statement(ZE_K_OBJ_TRANSACTION, node, false); return;
    case kUpdateTransaction: Statement(ZE_K_OBJ_TRANSACTION, node, true); return;
    case kRequest:
    case kUpdateRequest:
        // The view requests of a request are made when it is stored.
        if (ZEPR_TreeOps::Find_opcode(node, kViewDml) == nullptr)
            Statement(ZE_K_OBJ_REQUEST, node, op == kUpdateRequest);
        return;
    case kDeleteApplication: Delete(ZE_K_OBJ_APPLICATION, node); return;
    case kDeleteProgram: Delete(ZE_K_OBJ_PROGRAM, node); return;
    case kDeleteTransaction: Delete(ZE_K_OBJ_TRANSACTION, node); return;
    case kDeleteRequest: Delete(ZE_K_OBJ_REQUEST, node); return;
    case kApplicationName: m_application.Name(Name(node, ZE_K_OBJ_APPLICATION, m_application.NameLength())); return;
    case kProgramName: m_program.Name(Name(node, ZE_K_OBJ_PROGRAM, m_program.NameLength())); return;
    case kTransactionName: m_transaction.Name(Name(node, ZE_K_OBJ_TRANSACTION, m_transaction.NameLength())); return;
    case kRequestName: m_request.Name(Name(node, ZE_K_OBJ_REQUEST, m_request.NameLength())); return;
    case kApplicationImportance:
        Walk(node);
        if (m_last_number < 1 || m_last_number > kMaxImportance)
            Value_error(ZEWK_MSG_APPLICATION_IMPORTANCE, static_cast<long>(node->line));
        m_application.Importance(static_cast<long>(std::trunc(m_last_number)));
        return;
    case kProgramImportance: Importance(node, ZEWK_MSG_PROGRAM_IMPORTANCE); return;
    case kTransactionImportance: Importance(node, ZEWK_MSG_TRANSACTION_IMPORTANCE); return;
    case kRequestImportance: Importance(node, ZEWK_MSG_REQUEST_IMPORTANCE); return;
    case kProgramFrequency: Frequency(node, ZEWK_MSG_PROGRAM_FREQUENCY); return;
    case kTransactionFrequency: Frequency(node, ZEWK_MSG_TRANSACTION_FREQUENCY); return;
    case kRequestFrequency: Frequency(node, ZEWK_MSG_REQUEST_FREQUENCY); return;
    case kTransactionType:
        m_transaction.Txn_stats_defined(1);
        m_transaction.Stat_txn_type(Number(node, kLargestAttribute));
        return;
    case kCommitAbort:
        m_transaction.Txn_stats_defined(1);
        m_transaction.Stat_txn_commit_abort(Number(node, kLargestAttribute));
        return;
    case kTransactionId:
        m_transaction.Txn_stats_defined(1);
        m_transaction.Stat_txn_trans_id(Text(node, kTextLimit));
        return;
    case kCursorNumber:
    case kDepth:
    case kMissed:
    case kRowCount:
    case kCommandType:
    case kCurrentUid:
    case kSchemaUid: {
        m_request.Req_stats_defined(1);
        const long value = Number(node, op == kMissed || op == kRowCount ? kLargestCount : kLargestAttribute);
        switch (op) {
        case kCursorNumber: m_request.Stat_req_cursor_num(value); break;
        case kDepth: m_request.Stat_req_depth(value); break;
        case kMissed: m_request.Stat_req_missed(value); break;
        case kRowCount: m_request.Stat_req_row_cnt(value); break;
        case kCommandType: m_request.Stat_req_cmd_type(value); break;
        case kCurrentUid: m_request.Stat_req_cur_UID(value); break;
        default: m_request.Stat_req_schema_UID(value); break;
        }
        return;
    }
    case kSqlHashId:
        // Read, and replaced by 0 when the request is stored.
        m_request.Req_stats_defined(1);
        Walk(node);
        return;
    case kLibCacheAddr:
        m_request.Req_stats_defined(1);
        m_request.Stat_req_lib_cache_addr(Text(node, kTextLimit));
        return;
    case kOptimizerMode:
        m_request.Req_stats_defined(1);
        m_request.Stat_req_opt_mode(Text(node, kTextLimit));
        return;
    case kViewDml: m_request.View_req_flag(1); return;
    case kStatement: m_request_statement = node->count > 0 ? node->Child(0) : nullptr; return;
    case kStatistics:
        m_stats_seen = true;
        zewk_clear_stats(m_current_stats);
        Walk(node);
        return;
    default: Walk(node); return;
    }
}

void Kwf_reader::Importance(zepr_tree* clause, long message)
{
    Walk(clause);
    if (m_last_number < 1 || m_last_number > kMaxImportance)
        Value_error(message, static_cast<long>(clause->line));
    const long value = static_cast<long>(std::trunc(m_last_number));
    if (message == ZEWK_MSG_PROGRAM_IMPORTANCE)
        m_program.Importance(value);
    else if (message == ZEWK_MSG_TRANSACTION_IMPORTANCE)
        m_transaction.Importance(value);
    else
        m_request.Importance(value);
}

void Kwf_reader::Frequency(zepr_tree* clause, long message)
{
    Walk(clause);
    // A request's frequency past what it holds is kept at the bound with a
    // warning naming the request, as the shared SQL area keeps a count;
    // a program's or a transaction's is refused.
    if (message == ZEWK_MSG_REQUEST_FREQUENCY && m_last_number > kMaxFrequency) {
        zemm_signal(ZEWK_MSG_FIGURE_OUT_OF_RANGE, m_request.Name(), ZEST_String("FREQUENCY"), m_last_text,
                    ZEST_Arg(static_cast<long>(kMaxFrequency), "%ld"));
        m_request.Frequency(static_cast<long>(kMaxFrequency));
        return;
    }
    if (m_last_number < 0 || m_last_number > kMaxFrequency)
        Value_error(message, static_cast<long>(clause->line));
    const long value = static_cast<long>(std::trunc(m_last_number));
    if (message == ZEWK_MSG_PROGRAM_FREQUENCY)
        m_program.Frequency(value);
    else if (message == ZEWK_MSG_TRANSACTION_FREQUENCY)
        m_transaction.Frequency(value);
    else
        m_request.Frequency(value);
}

// The keyword of a clause or statistics item that holds a figure.
ZEST_String Item_word(int32_t opcode)
{
    static const char* const kStatistics[] = {"UGA_MEMORY",
                                              "PGA_MEMORY",
                                              "DB_BLOCK_CHANGE",
                                              "DB_BLOCK_GETS",
                                              "CONSISTENT_GETS",
                                              "PHYSICAL_READS",
                                              "REDO_ENTRIES",
                                              "REDO_SIZE",
                                              "T_SCAN_ROWS_GOT",
                                              "SORT_MEMORY",
                                              "SORT_DISK",
                                              "SORT_ROWS",
                                              "ELAPSED",
                                              "TIMESTAMP_START",
                                              "TIMESTAMP_END",
                                              "TIMESTAMP_NANO_START",
                                              "TIMESTAMP_NANO_END",
                                              "SESSION_INDEX",
                                              "SESSION_SERIAL"};
    if (opcode >= kFirstStatistic && opcode <= kLastStatistic)
        return ZEST_String(kStatistics[opcode - kFirstStatistic]);
    switch (opcode) {
    case kTransactionType: return ZEST_String("TYPE");
    case kCommitAbort: return ZEST_String("COMMIT_ABORT");
    case kCursorNumber: return ZEST_String("CURSOR_NUMBER");
    case kDepth: return ZEST_String("DEPTH");
    case kMissed: return ZEST_String("MISSED");
    case kRowCount: return ZEST_String("ROW_COUNT");
    case kCommandType: return ZEST_String("CORVAN_CMD_TYPE");
    case kCurrentUid: return ZEST_String("CURRENT_UID");
    default: return ZEST_String("SCHEMA_UID");
    }
}

long Kwf_reader::Whole(const zepr_tree* item, double bound)
{
    const double value = std::trunc(m_last_number);
    // At the bound the double may be a larger figure rounded down.
    if (value >= 0 && (value < bound || (value == bound && !zewk_written_past(m_last_text.View(), bound))))
        return static_cast<long>(value);
    const int32_t op = item->opcode;
    const bool of_transaction = op == kTransactionType || op == kCommitAbort ||
        (op >= kFirstStatistic && op <= kLastStatistic && m_current_stats == &m_transaction.Txn_stats());
    const long kept = value > 0 ? static_cast<long>(bound) : 0;
    zemm_signal(ZEWK_MSG_FIGURE_OUT_OF_RANGE, of_transaction ? m_transaction.Name() : m_request.Name(), Item_word(op),
                m_last_text, ZEST_Arg(kept, "%ld"));
    return kept;
}

void Kwf_reader::Statistic(zepr_tree* item)
{
    Walk(item);
    stats_struct& s = *m_current_stats;
    // The two times are texts: no figure to take.
    const bool time = item->opcode == kTimestampStart || item->opcode == kTimestampEnd;
    const long value = time ? 0 : Whole(item);
    switch (item->opcode) {
    case kUgaMemory: s.uga_memory = value; break;
    case kPgaMemory: s.pga_memory = value; break;
    case kDbBlockChange: s.db_block_change = value; break;
    case kDbBlockGets: s.db_block_gets = value; break;
    case kConsistentGets: s.consistent_gets = value; break;
    case kPhysicalReads: s.physical_reads = value; break;
    case kRedoEntries: s.redo_entries = value; break;
    case kRedoSize: break;  // the redo size is read and not kept
    case kTScanRowsGot: s.t_scan_rows_got = value; break;
    case kSortMemory: s.sort_memory = value; break;
    case kSortDisk: s.sort_disk = value; break;
    case kSortRows: s.sort_rows = value; break;
    case kElapsed: s.elapsed = value; break;
    case kTimestampStart: s.start_time.Copy(m_last_text); break;
    case kTimestampEnd: s.end_time.Copy(m_last_text); break;
    case kNanoStart: s.nano_start_time = value; break;
    case kNanoEnd: s.nano_end_time = value; break;
    case kSessionIndex: s.session_index = value; break;
    case kSessionSerial:
    default: s.session_serial = value; break;
    }
}

void Kwf_reader::Finish_collapse()
{
    if (!m_collapse_pending)
        return;
    if (ZEWK_Workload::Collapse_transactions() != 0) {
        if (m_program.Id() > 0)
            m_program.Collapse();
        m_collapse_pending = false;
    } else if (ZEWK_Workload::Collapse_requests() != 0) {
        if (m_transaction.Id() > 0)
            m_transaction.Collapse(0);
        m_collapse_pending = false;
    }
}

bool Kwf_reader::Locate(long kind, zepr_tree* statement, bool create)
{
    m_stats_seen = false;
    switch (kind) {
    case ZE_K_OBJ_APPLICATION:
        Finish_collapse();
        m_application.Reset();
        m_program.Id(0);
        m_transaction.Id(0);
        m_application.Parent(m_workload_id);
        m_application.Mod(m_mod);
        break;
    case ZE_K_OBJ_PROGRAM: {
        Finish_collapse();
        const long application = m_application.Id();
        m_program.Reset();
        m_program.Parent(application);
        m_program.Mod(m_mod);
        m_transaction.Id(0);
        break;
    }
    case ZE_K_OBJ_TRANSACTION: {
        Finish_collapse();
        const long program = m_program.Id();
        m_transaction.Reset();
        m_transaction.Parent(program);
        m_transaction.Tune(m_workload_id);
        m_transaction.Mod(m_mod);
        m_current_stats = &m_transaction.Txn_stats();
        break;
    }
    default: {
        const long transaction = m_transaction.Id();
        m_request.Reset();
        m_request.Parent(transaction);
        m_request.Tune(m_workload_id);
        m_request.Mod(m_mod);
        m_request_statement = nullptr;
        m_current_stats = &m_request.Req_stats();
        break;
    }
    }
    ZEOB_Base& object = Object(kind);
    Apply(statement->Child(0));
    if (kind != ZE_K_OBJ_APPLICATION && object.Parent() <= 0)
        No_parent(kind - 1, kind, object.Name());
    ZEOB_Base probe;
    probe.Type(kind);
    probe.Parent(object.Parent());
    probe.Name(object.Name());
    const bool found = Unique_name(probe, create);
    object.Name(probe.Name());
    m_found = found ? probe.Id() : 0;
    return found;
}

bool Kwf_reader::Unique_name(ZEOB_Base& probe, bool create)
{
    if (probe.Exists(0) == 0)
        return false;
    if (!create || (m_mod & ZEOB_K_MOD_REPLACE) != 0 || (m_mod & ZEWK_MOD_APPEND) == 0)
        return true;
    const ZEST_String base(probe.Name());
    for (long n = 1;; ++n) {
        ZEST_String number;
        number.Set(n, "%lx");
        ZEST_String candidate(base);
        candidate += "_";
        candidate += number;
        if (static_cast<long>(candidate.CharCount()) > kTextLimit) {
            ZEST_String phrase;
            zeut_get_name(probe.Type(), base, phrase);
            zeex_signal_throw<ZEEX_Error>(ZEOB_MSG_DUPLICATE, phrase);
        }
        probe.Name(candidate);
        if (probe.Exists(0) == 0) {
            // Never without a word: the same file read again counts each of
            // its requests twice.
            if (probe.Type() == ZE_K_OBJ_APPLICATION)
                ZEWK_Workload::Note_numbered(base, candidate);
            return false;
        }
    }
}

void Kwf_reader::Statement(long kind, zepr_tree* statement, bool update)
{
    const bool found = Locate(kind, statement, !update);
    ZEOB_Base& object = Object(kind);
    long stats_defined = 0;
    if (update && found) {
        object.Id(m_found);
        if (kind != ZE_K_OBJ_REQUEST && statement->count == 1)
            return;  // nothing to change
        object.SelectById();
        // What the statement does not say stays as it was: the stored
        // statistics too.
        if (kind == ZE_K_OBJ_TRANSACTION && m_transaction.Stats_defined() != 0) {
            stats_defined = 1;
            zewk_select_stats(m_found, m_current_stats);
        } else if (kind == ZE_K_OBJ_REQUEST && m_request.Stats_defined() != 0) {
            stats_defined = 1;
            zewk_select_stats(m_found, m_current_stats);
        }
    } else {
        update = false;
    }
    if (kind == ZE_K_OBJ_APPLICATION)
        m_application.Importance(5);
    for (unsigned i = 1; i < statement->count; ++i)
        Apply(statement->Child(i));
    switch (kind) {
    case ZE_K_OBJ_APPLICATION:
        m_application.Parent(m_workload_id);
        if (update)
            m_application.Update();
        else
            m_application.Insert();
        return;
    case ZE_K_OBJ_PROGRAM:
        if (update)
            m_program.Update();
        else
            m_program.Insert();
        return;
    case ZE_K_OBJ_TRANSACTION:
        m_transaction.Stats_defined(m_stats_seen ? 1 : stats_defined);
        if (update)
            m_transaction.Update();
        else
            m_transaction.Insert();
        m_collapse_pending = true;
        return;
    default:
        m_request.Stats_defined(m_stats_seen ? 1 : stats_defined);
        Store_request(update);
        return;
    }
}

ZEST_String Kwf_reader::Request_path()
{
    if (m_path_of != m_request.Parent()) {
        zeob_format_name(m_path, m_request.Parent(), 1, 0);
        m_path_of = m_request.Parent();
    }
    ZEST_String path(m_path);
    path += ".";
    path += m_request.Name();
    return path;
}

void Kwf_reader::Store_request(bool update)
{
    ZEWK_Workload::Inc_req_count();
    if (zeut_wip_is_enabled() != 0)
        zeut_wip_message(ZEWK_MSG_IMPORTING_REQUEST, Request_path());
    else
        zeut_refresh();
    m_collapse_pending = true;
    m_request.Abs_imp(static_cast<double>(m_request.Importance()));
    m_request.Abs_freq(static_cast<double>(m_request.Frequency()));
    if (update && m_request_statement == nullptr) {
        // Without a statement clause the stored statement stays.
        m_request.Update_clauses();
        return;
    }
    if (m_request_statement != nullptr)
        m_format.Format(m_request_statement);
    else
        m_format.Statement(ZEST_String(""));
    m_request.SQL_stmt(m_format.Statement());
    m_request.Validated(0);
    m_request.Stat_req_sql_hash_id(0);
    m_request.Stat_req_lib_cache_addr(ZEST_String(""));
    if (update)
        m_request.Update(0);
    else
        m_request.Insert();
}

void Kwf_reader::Delete(long kind, zepr_tree* statement)
{
    if (!Locate(kind, statement, false))
        return;
    ZEOB_Base& object = Object(kind);
    object.Id(m_found);
    if (kind == ZE_K_OBJ_REQUEST) {
        m_request.Select(0);
        if (m_request.View_req_flag() != 0)
            return;  // goes only with its request
    }
    // The request's own view requests go with it.
    object.Delete(1);
    // Nothing more may be stored under what is gone.
    object.Id(0);
}

long Kwf_reader::Error(long status, const ZEST_String& /*line*/)
{
    // A file that ends inside a statement was cut off (a copy or transfer
    // that stopped short): the import stops and rolls back, so that what
    // is left of the file replaces nothing. Never counted or dropped as
    // one bad statement.
    if (status == ZEUT_MSG_CANCELLED || status == ZEUT_MSG_ENDS_INSIDE_STATEMENT)
        return status;
    if ((m_mod & ZEWK_MOD_STRICT) != 0) {
        // Dropped from the import, but never without a word: a progress
        // line names the line and why (the refusal's own messages), and the
        // drop is counted by its cause.
        // The parser skips the rest of a statement with a syntax error (up
        // to its ";" as the scanner reads it): it is one statement dropped.
        const bool syntax = status == ZEUT_MSG_SYNTAX_ERROR || status == ZEUT_MSG_AMBIGUOUS_ABBREVIATION;
        ZEWK_Workload::Drop_cause cause = ZEWK_Workload::DROP_OTHER;
        if (status == ZEOB_MSG_DUPLICATE)
            cause = ZEWK_Workload::DROP_DUPLICATE;
        else if (status == ZEWK_MSG_INVALID_REQUEST)
            cause = ZEWK_Workload::DROP_MISFIT;
        // The refusal's own messages: the warnings of statements kept
        // before it stay pending, each told on its own.
        std::string why;
        for (long i = m_first_message; i < ZEMM_Message::Count(); ++i) {
            ZEMM_Message* message = ZEMM_Message::Pending(i);
            if (message->Id() == ZEUT_MSG_SYNTAX_ERROR || message->Id() == ZEUT_MSG_AMBIGUOUS_ABBREVIATION)
                cause = ZEWK_Workload::DROP_SYNTAX;
            why += (why.empty() ? "" : " ") + std::string(message->Message().View());
        }
        if (syntax)
            cause = ZEWK_Workload::DROP_SYNTAX;
        while (ZEMM_Message::Count() > m_first_message)
            ZEMM_Message::DeleteLast();
        ZEST_String told;
        told.Format(ZEWK_MSG_STATEMENT_DROPPED, ZESM_Sql::File_line(), ZEST_String(why.c_str()));
        ZEWK_Workload::Note_drop(cause, told);
        zeut_wip_message(ZEWK_MSG_STATEMENT_DROPPED, ZESM_Sql::File_line(), ZEST_String(why.c_str()));
        return ZEEX_SUCCESS;
    }
    ZEWK_Workload::Inc_syntax_error_count();
    ZEWK_Workload::Invalid(1);
    if (m_application.Id() <= 0)
        return ZEEX_SUCCESS;
    if (!m_application.Status_is_set(ZEOB_K_STATUS_INVALID)) {
        m_application.Set_status(ZEOB_K_STATUS_INVALID);
        m_application.StatusOr(ZEOB_K_STATUS_INVALID);
    }
    // Once per application and case: a request kept with a statement that
    // does not parse or fit (the request's own 7092 names it), or another
    // statement of the file refused (a syntax error, a refused statistics
    // clause), which stored nothing.
    const bool request = status == ZEWK_MSG_INVALID_REQUEST;
    if (m_told_of != m_application.Id()) {
        m_told_of = m_application.Id();
        m_told_request = false;
        m_told_refused = false;
    }
    bool& told = request ? m_told_request : m_told_refused;
    if (!told)
        zemm_signal(request ? ZEWK_MSG_INVALID_APPLICATION : ZEWK_MSG_STATEMENT_REFUSED, m_application.Name());
    told = true;
    return ZEEX_SUCCESS;
}

}  // namespace

void ZEWK_Workload::Work_import_kwf(const ZEST_String& file, long quiet)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // One transaction: the deletions a replace makes would otherwise commit
    // what the import has done so far, which a later failure (a cut file, a
    // cancel) could then no longer take back.
    const ZEOB_CommitHold hold;
    ZEWK_Workload copy(*this);
    ZEST_String full;
    zewk_kwf_file_name(full, file, 0);
    if (quiet == 0)
        zeut_wip_message(ZEWK_MSG_IMPORTING, full);
    Collapse_transactions(copy.Mod_is_set(ZEWK_MOD_COLLAPSE_TRANSACTIONS) ? 1 : 0);
    Collapse_requests(copy.Mod_is_set(ZEWK_MOD_COLLAPSE_REQUESTS) || Collapse_transactions() != 0 ? 1 : 0);
    try {
        const ZESM_LookupScope lookups;
        copy.Work_parse(full);
        // Only the rule file the caller named: the file's own UDR FILE
        // clause would let a workload file run any script.
        if (UDR_file().IsNotEmpty())
            zess_read_rule_file(UDR_file(), Id());
    } catch (...) {
        txn.Rollback();
        throw;
    }
    txn.Commit();
    if (Invalid() != 0)
        throw ZEEX_Warning(ZEWK_MSG_INVALID_REQUEST);
}

void ZEWK_Workload::Work_parse(const ZEST_String& file)
{
    Wip(zeob_progress_interval());
    Req_count(0);
    Syntax_error_count(0);
    Drop_state() = Drops();
    Invalid(0);
    Kwf_reader reader(*this);
    Kwf_reader* const before = g_reader;
    g_reader = &reader;
    try {
        ZESM_Sql parse;
        parse.Callback(Interpret);
        parse.Data(&reader);
        parse.Error_callback(Error_callback);
        parse.Parse(ZEST_String("kwf_goal"), file);
        if (Invalid() == 0)
            reader.Finish_collapse();
    } catch (...) {
        g_reader = before;
        throw;
    }
    g_reader = before;
}
