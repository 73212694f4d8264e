// The trace-collection import: reading what an outside trace collector stored
// in a trace database (its catalogue tables and one event table per event of
// facility 5) and turning it into a workload. This header holds the run's
// options record (epc_struct), the options read from the settings, the
// record arrays and session records of a run, and the run object
// ZEWK_TraceExtractor with its phases: the facility check, the preparation of
// the trace tables (two mark columns, the VELTRA_ indexes, the session list
// with its marks reset), and the extraction run with its log and extract
// statistics.
//
// The trace database is reached as the foundation's target connection, which
// the run opens and closes itself; the repository connection is not used by
// these phases. Table and index names in statements are built only from fixed
// texts and the facility's vendor and version after their character check;
// every value goes in as a bind.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "zest_string.h"
#include "zeva_rowid.h"
#include "zewk_stats.h"

class ZESM_Sql;

class ZEWR_Report_writer;

// Option bits of epc_struct::options.
enum : long {
    ZEWK_TRC_OPTION_1 = 0x1,
    ZEWK_TRC_OPTION_2 = 0x2,
    ZEWK_TRC_OPTION_4 = 0x4,
    ZEWK_TRC_OPTION_8 = 0x8,
    ZEWK_TRC_TRANSLATE = 0x20,
    ZEWK_TRC_CHECK_FACILITY = 0x80,
    ZEWK_TRC_PREPARATION = 0x100,
    ZEWK_TRC_OPTION_4000 = 0x4000,
    ZEWK_TRC_SYSTEM_OBJECTS = 0x8000,
    ZEWK_TRC_CROSS_FACILITY_ANALYSIS = 0x10000,
    ZEWK_TRC_SERVER_ANALYSIS = 0x20000,
    ZEWK_TRC_EMPTY_TRANSACTIONS = 0x40000,
    ZEWK_TRC_EMPTY_REQUESTS = 0x80000,
    ZEWK_TRC_CHECK_ONLY = 0x100000,
    ZEWK_TRC_EXTRACT_STATISTICS = 0x800000,
    ZEWK_TRC_OPTION_1000000 = 0x1000000,
    ZEWK_TRC_LOG_EMPTY_REQUESTS = 0x4000000,
    ZEWK_TRC_LOG_EMPTY_TRANSACTIONS = 0x8000000,
    ZEWK_TRC_LOG_BAD_TRANSLATIONS = 0x10000000,
    ZEWK_TRC_LOG_SYSTEM_OBJECTS = 0x20000000,
    // Any of these (with 0x20 and 0x80) opens the trace connection.
    ZEWK_TRC_CONNECTING = 0x201FA0,
    // What Extract adds to the options the import gave.
    ZEWK_TRC_DEFAULTS = 0x201FA9,
};

// The options, file names and sizes of one trace import.
struct epc_struct {
    // Second option word; Extract sets 0x1000000 in it.
    long reserved_options = 0;
    long options = 0;
    // The collection ids of the facility version, in fetch order (no limit).
    std::vector<long> collection_ids;
    // FACILITY_VERSION as stored, and the same with "." as "_".
    ZEST_String facility_version;
    ZEST_String version_suffix;
    // Always 5 when the run starts.
    long facility = 0;
    // "user/password@service" of the trace database; cleared once the run
    // has connected.
    ZEST_String connect_string;
    ZEST_String output_file;
    ZEST_String log_file;
    // The tuning session's name (the root of the workload's ancestry).
    ZEST_String session_name;
    ZEST_String ini_file;
    long workload_id = 0;
    long txn_cache_size = 0;
    // Growth step of every record array.
    long list_cache_size = 0;
    // The most sessions taken from one collection.
    long image_cache_size = 0;
};

// Applies the trace settings to context (after the defaults): trace_log_filename
// (completed with ".log"), trace_facility, the three cache sizes (0 or unset:
// 50, 50, 10; negative values kept) and the eleven switch settings (1 and 2
// act, any other value leaves the options). A setting that is not a whole
// number: message 7038 and its exception.
void zeutwk_read_options(epc_struct* context);

// One traced database session.
struct ZEWK_TraceSession {
    long session_index = 0;
    long session_serial = 0;
    long epid = 0;
    // The user the session logged on as (its log-on row's USERNAME): the
    // schema its unqualified names are read in.
    std::string username;
    // Name of the program made from the session (set by the translation; not
    // owned).
    const ZEST_String* program_name = nullptr;
    long active = 0;
    long record_count = 0;
};

// The summed fine-clock times of a transaction or request record and the
// number of events summed: the nanoseconds of its statistics are the sums
// divided by the count (0 when the count is 0).
struct ZEWK_TraceTiming {
    int64_t nano_start_sum = 0;
    int64_t nano_end_sum = 0;
    uint32_t count = 0;
};

// A growable array of records in one block, held through a pointer that is
// empty until the first record is appended. It grows by the larger of the
// run's list_cache_size (below 1: 10) and half its capacity, so the first
// append gives capacity 10 and the eleventh 20 with the default step, and a
// long trace does not copy the block once per step.
template <class T>
class ZEWK_TraceArray {
public:
    uint32_t Count() const { return static_cast<uint32_t>(m_records.size()); }
    uint32_t Capacity() const { return m_capacity; }
    T& operator[](uint32_t i) { return m_records[i]; }
    const T& operator[](uint32_t i) const { return m_records[i]; }
    // Bytes held by the block.
    std::size_t Bytes() const { return static_cast<std::size_t>(m_capacity) * sizeof(T); }

    // Room for one more record in *p (made when empty).
    static void Reserve(std::unique_ptr<ZEWK_TraceArray>& p, long step)
    {
        if (!p)
            p = std::make_unique<ZEWK_TraceArray>();
        if (p->m_capacity > p->m_records.size())
            return;
        const uint32_t grow = static_cast<uint32_t>(std::max<long>(step < 1 ? 10 : step, p->m_capacity / 2));
        p->m_capacity += grow;
        p->m_records.reserve(p->m_capacity);
    }
    // Reserves and copies record after the last one.
    static void Append(std::unique_ptr<ZEWK_TraceArray>& p, const T& record, long step)
    {
        Reserve(p, step);
        p->m_records.push_back(record);
    }
    // Reserves and moves record after the last one (records owning arrays).
    static void Append(std::unique_ptr<ZEWK_TraceArray>& p, T&& record, long step)
    {
        Reserve(p, step);
        p->m_records.push_back(std::move(record));
    }
    // Cuts the capacity to the count.
    void Shrink()
    {
        m_records.shrink_to_fit();
        m_capacity = Count();
    }
    T* begin() { return m_records.data(); }
    T* end() { return m_records.data() + m_records.size(); }

private:
    std::vector<T> m_records;
    uint32_t m_capacity = 0;
};

// One request of a translated transaction: one execution, or several merged.
struct ZEWK_TraceRequest {
    // From the name template (set when it is written).
    std::string name;
    // SQL_TEXT_HASH_END (its bits) and LIB_CACHE_ADDR_END of the execution.
    uint32_t hash = 0;
    std::string address;
    long cursor_number = 0, depth = 0, missed = 0, row_count = 0;
    // Of the parse row.
    long command_type = 0;
    std::string optimizer_mode;
    long current_user = 0, schema_user = 0;
    // The execution rows merged into the request (their statistics).
    std::vector<ze_rowid_t> rows;
    // Summed over merged executions.
    int64_t nano_start = 0, nano_end = 0;
    uint32_t frequency = 1;
    ZEWK_TraceTiming Timing() const { return ZEWK_TraceTiming{nano_start, nano_end, frequency}; }
};

// One translated transaction: a transaction event row, or the orphan of a
// session whose executions have no transaction row.
struct ZEWK_TraceTransaction {
    std::string name;
    // The transaction event row (none for an orphan).
    ze_rowid_t row{};
    // The transaction event rows merged into this one (their statistics).
    std::vector<ze_rowid_t> rows;
    std::unique_ptr<ZEWK_TraceArray<ZEWK_TraceRequest>> requests;
    // "MM/DD/YYYY HH24:MI:SS".
    std::string start, end;
    // Summed over merged transactions; for the window of a single one its
    // fine-clock times within the start and end seconds.
    int64_t nano_start = 0, nano_end = 0;
    uint32_t frequency = 1;
    bool orphan = false;
    uint32_t Request_count() const { return requests ? requests->Count() : 0; }
    ZEWK_TraceTiming Timing() const { return ZEWK_TraceTiming{nano_start, nano_end, frequency}; }
};

// The application the translation builds.
struct ZEWK_TraceApplication {
    ZEST_String name;
    long active = 0;
    long importance = 5;
    // Index of its first session in the session array.
    uint32_t first_session = 0;
};

class ZEWK_Workload;
class ZEWK_Application;
class ZEWK_Program;
class ZEWK_Transaction;
class ZEWK_Request;
class ZEDB_Statement;

// One run of the trace import. Construct it, fill the context's connect
// string, output file, options, session name and workload id and the
// workload flags, then call Extract.
class ZEWK_TraceExtractor {
public:
    // context is not owned and must outlive the run.
    ZEWK_TraceExtractor(epc_struct* context, long workload_flags);
    ~ZEWK_TraceExtractor();
    ZEWK_TraceExtractor(const ZEWK_TraceExtractor&) = delete;
    ZEWK_TraceExtractor& operator=(const ZEWK_TraceExtractor&) = delete;

    // Completes the defaults (facility 5, the connect string from the
    // installation when none was given, the two files, the option bits),
    // reads the options from the settings and runs. No connect string
    // anywhere, or an installation setting that holds a password: message
    // 9008 and ZEEX_Error 9008 before anything is connected or written.
    void Extract();
    // The phases: connect, facility check, preparation, extraction,
    // disconnect. Any failure after the connection is made disconnects and is
    // passed on; an open target connection fails with 7084 and stays open.
    void Run();

    // The catalogue and event tables exist (7055), the facility has a row
    // (ZEEX_Error with the select's status), the vendor and version are
    // fit to be parts of a table name (7055); fills the event table names.
    void Check_facility();
    // Refuses with message 7055 (the log-on without its password, the table)
    // when the log-on owns no table of that name.
    void Check_table(std::string& name);

    // The facility row (7024), the two mark columns, the indexes, the session
    // list with its marks reset (7051 when the version has no collection).
    void Prepare_tables();
    // Adds column to table with pattern ("ALTER TABLE %1 ADD %2 %3 DEFAULT
    // %4") when the table lacks it.
    void Add_column(const std::string& column, const std::string& table, const std::string& type,
                    const std::string& pattern);
    // Mode 0: the eighteen indexes; any other mode none. Returns 7083.
    long Create_indexes(long mode);
    // Creates the index when no index of that name exists.
    void Create_index(const std::string& name, const std::string& table, const std::vector<std::string>& columns);
    // Fills collection_ids and sessions; 7083, or 7051 without a collection.
    long Load_sessions();
    void Reset_transaction_marks(long session_index, long session_serial);
    void Reset_request_marks(long session_index, long session_serial);

    // The extraction: the KWF and log files, the mode switches, the
    // statistics columns' check, the translation and the extract statistics.
    // connect not 0: connects and disconnects the target itself.
    void Extract_workload(long connect);
    // Five lines: empty, "-", the text indented by 4, "-", empty.
    void Log_notice(ZEWR_Report_writer& writer, const ZEST_String& text);
    // The extract statistics block, each line starting with prefix.
    void Write_extract_statistics(ZEWR_Report_writer& writer, const std::string& prefix);

    // Sets the mark of one event row to 1.
    void Mark_transaction(const ze_rowid_t& row);
    void Mark_request(const ze_rowid_t& row);
    // Fills stats from one event row (differences END - START, times,
    // session numbers; nanoseconds from timing; redo size 0); a row id
    // without a row leaves stats as it was.
    void Select_transaction_stats(const ze_rowid_t& row, stats_struct* stats, const ZEWK_TraceTiming& timing);
    void Select_request_stats(const ze_rowid_t& row, stats_struct* stats, const ZEWK_TraceTiming& timing);

    // ---- The translation of the sessions into the workload tree: in
    // repository mode (options 0x1 and 0x2) the objects are inserted under
    // the workload, in KWF mode (0x1 alone) written to the output file;
    // without 0x1 the rows are only read and marked (and with option_8 the
    // statement texts dumped).
    void Translate(ZEWR_Report_writer& output, ZEWR_Report_writer& log);
    void Write_workload(const ZEST_String& session_name, ZEWR_Report_writer& output);
    void Build_applications();
    void Build_collect_items();
    void Translate_applications(ZEWR_Report_writer& output, ZEWR_Report_writer& log);
    void Translate_sessions(uint32_t first, ZEWR_Report_writer& output, ZEWR_Report_writer& log);
    void Translate_transactions(ZEWR_Report_writer& output, ZEWR_Report_writer& log);
    void Write_application(const ZEST_String& name, ZEWR_Report_writer& output);
    void Write_program(const ZEST_String& name, long frequency, ZEWR_Report_writer& output);
    // Writes t (or bypasses it when it has no request); with collapse, holds
    // it back among the pending transactions instead.
    void Finish_transaction(ZEWK_TraceTransaction* t, long collapse, ZEWR_Report_writer& output,
                            ZEWR_Report_writer& log);
    // Folds t into the first pending transaction with the same statements
    // in the same order, or holds t (moved) as a pending one.
    void Collapse_transaction(ZEWK_TraceTransaction* t);
    void Flush_transactions(ZEWR_Report_writer& output, ZEWR_Report_writer& log);
    // The DML executions of t's window, marked and merged into its requests.
    void Translate_requests(ZEWK_TraceTransaction* t, const std::string& start, const std::string& end);
    void Merge_request(ZEWK_TraceRequest* target, ZEWK_TraceRequest* other, long within_transaction);
    void Write_transaction(ZEWK_TraceTransaction* t, ZEWR_Report_writer& output);
    // Names q by its statement's verb; 0 when it is bypassed.
    long Name_request(ZEWK_TraceRequest* q, const ZEST_String& text);

    // What the phases found and decided, for the translation and the tests.
    epc_struct* context = nullptr;
    long workload_flags = 0;
    std::time_t start_time = 0;
    long request_event_count = 0;
    long stats_columns_missing = 0;
    long option_1 = 0, option_2 = 0, option_4 = 0, option_8 = 0, option_4000 = 0, option_1000000 = 0;
    long workload_400000 = 0, workload_800000 = 0, workload_1000000 = 0, workload_6000000 = 0;
    long stats_wanted = 0;
    long wip_interval = 1;
    unsigned long applications_written = 0, programs_written = 0, transactions_written = 0, requests_written = 0;
    unsigned long requests_read = 0, transactions_read = 0, requests_bypassed = 0, request_duplicates = 0;
    unsigned long request_failures = 0, transaction_duplicates = 0, transactions_bypassed = 0;
    // Request inserts that failed with their messages kept pending: the
    // import ends with warning 7092 after its commit.
    unsigned long request_failures_kept = 0;
    // Event rows left out because a time of theirs is no date: each named
    // once by a warning (9194, 9195) and left unmarked; the run goes on.
    unsigned long events_left_out = 0;
    ZEST_String facility_label, server_label;

    std::string collection_table = "COLLECTION";
    std::string registration_table = "FACILITY_REGISTRATION";
    std::string facility_table = "FACILITY";
    std::string event_item_table = "EVENT_ITEM";
    std::string event_table = "EVENT";
    std::string item_table = "ITEM";
    std::string session_events, transaction_events, request_events, parse_events, sql_events;

    std::unique_ptr<ZEWK_TraceArray<ZEWK_TraceSession>> sessions;
    std::unique_ptr<ZEWK_TraceArray<ZEWK_TraceTransaction>> session_transactions, pending_transactions;
    long last_session_index = 0, last_session_serial = 0;
    // The user of the session whose transactions are being written.
    std::string last_session_user;
    // The translation's application, the sessions' program names and the
    // names of the applications to collect.
    std::vector<ZEWK_TraceApplication> applications;
    std::vector<std::unique_ptr<ZEST_String>> programs;
    std::vector<ZEST_String> collect_items;
    // The log-on of the trace database without its password, for progress.
    ZEST_String logon_shown;
    // Carriers of the ids of the objects last inserted (repository mode),
    // made by Run for the extraction.
    std::unique_ptr<ZEWK_Workload> workload;
    std::unique_ptr<ZEWK_Application> application;
    std::unique_ptr<ZEWK_Program> program;
    std::unique_ptr<ZEWK_Transaction> transaction;
    std::unique_ptr<ZEWK_Request> request;
    // The statements the preparation ran on the trace database and the marks
    // it reset, written to the log file when it opens.
    std::vector<std::string> preparation_log;

private:
    void Set_switches();
    void Extract_files(ZEWR_Report_writer& kwf, ZEWR_Report_writer& log);
    void Check_statistics_columns(ZEWR_Report_writer& log);
    long Reset_marks(const std::string& table, const char* column, long session_index, long session_serial);
    void Select_stats(const std::string& sql, const ze_rowid_t& row, stats_struct* stats,
                      const ZEWK_TraceTiming& timing);
    void Resolve_connect_string();
    void Progress(long id, unsigned long count, const ZEST_String& more = ZEST_String(""));
    bool Repository_mode() const { return option_1 && option_2; }
    void Take_transactions(const ZEWK_TraceSession& session);
    void Write_requests(ZEWK_TraceTransaction* t, ZEWR_Report_writer& output);
    void Insert_request(ZEWK_Request& r);
    void Release_translation();
    // An event row whose times do not both read as dates is left out by
    // name: the warning (9194 for a transaction, 9195 for an execution,
    // the times shown) and the count, once per row and run.
    void Leave_out_transaction(const ze_rowid_t& row, long session_index, long session_serial, const std::string& start,
                               const std::string& end);
    void Leave_out_execution(const ze_rowid_t& row, uint32_t hash, const std::string& address, long session_index,
                             long session_serial, const std::string& start, const std::string& end);
    bool First_left_out(const ze_rowid_t& row);
    std::set<std::string> m_left_out_rows;
    // The statements (hash and address) whose text holds a zero byte: each
    // named once per run (9252), however often it ran.
    std::set<std::pair<uint32_t, std::string>> m_cut_texts;
    // Each text as a user runs it (zesm_text_in_schema), by the user and the
    // text: a statement runs in many transactions of its session, and is read
    // in that user's schema once. Emptied when it holds kInSchemaTexts.
    std::string In_schema(const std::string& text, const std::string& user, ZESM_Sql& sql);
    static constexpr std::size_t kInSchemaTexts = 10000;
    std::unordered_map<std::string, std::string> m_in_schema;
    // Statements the translation runs per row, kept prepared for the run.
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};
