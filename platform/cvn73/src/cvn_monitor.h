// What a session keeps of its own statements for others to see: the shared
// SQL area (a database with the tables CVN_SQLAREA and CVN_SQL_CHILD records
// each text it parses with the work done for it) and the trace (while a
// collection of CVN_TRACE is active, every new log-on writes its session,
// texts, parses, executions and transactions to the trace database).
//
// The cursor and the log-on call the cvn_watch_* functions below at the
// points where they parse, execute, fetch and end transactions; each does
// nothing for a session without a monitor (the repository, a database
// without those tables), so that watching costs such sessions one test of a
// pointer. Nothing here ever fails a client's call: a failure to record is
// kept for later, a failure to trace ends the session's tracing and is noted
// in CVN_TRACE.
//
// Not installed; nothing outside platform/cvn73/src includes it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cvn_internal.h"

// The two 32-bit hashes that identify a text in the shared SQL area and the
// trace, the same in every database: HASH_VALUE is the FNV-1a hash of the
// text's bytes (offset basis 2166136261, prime 16777619), ADDRESS the CRC-32
// of the same bytes (the polynomial 0xEDB88320, reflected, initial value and
// final XOR 0xFFFFFFFF) written as 8 upper-case hex digits.
std::uint32_t cvn_text_hash(std::string_view text);
std::uint32_t cvn_text_crc(std::string_view text);
std::string cvn_text_address(std::string_view text);

// The server's command type of a statement as written (2 INSERT, 3 SELECT,
// 6 UPDATE, 7 DELETE, ...; the README's table), 0 when it is none of them.
int cvn_command_type(std::string_view sql);

// The 64-byte pieces of a text as V$SQLTEXT shows them: piece `n` (from 0)
// ends before 64 bytes or before the character that would cross that
// boundary; `count` pieces in all (1 for an empty text).
std::string_view cvn_text_piece(std::string_view text, long long n);
long long cvn_text_piece_count(std::string_view text);

struct CvnSqlText;

// One child of a text in this session: the text parsed under one schema and
// optimizer mode, with the counts not yet added to CVN_SQL_CHILD.
struct CvnSqlChild {
    CvnSqlText* text = nullptr;
    std::string schema;
    std::string mode;
    long long parse_calls = 0, loads = 0, executions = 0, rows = 0;
    long long buffer_gets = 0, disk_reads = 0, sorts = 0;
    long long sharable_mem = 0;
    bool dirty = false;  // has counts to add
};

// A text this session parsed: its identity and its children.
struct CvnSqlText {
    std::string text;
    std::uint32_t hash = 0;
    std::string address;
    int command_type = 0;
    std::string first_load;  // date of the first parse in this session
    bool stored = false;  // this session has written its CVN_SQLAREA row
    bool traced = false;  // its text event is written or pending
    std::vector<std::unique_ptr<CvnSqlChild>> children;
};

// The session-wide counts a trace's statistics pairs show (cumulative since
// log-on; the two memories are current sizes and can fall).
struct CvnStatistics {
    long long uga_memory = 0, pga_memory = 0, block_changes = 0, block_gets = 0, consistent_gets = 0;
    long long physical_reads = 0, redo_entries = 0, scan_rows = 0, sort_memory = 0, sort_disk = 0, sort_rows = 0;
};

// A moment of a trace event: the date to the second and the nanoseconds
// within it, from one clock read.
struct CvnStamp {
    std::string date;  // "YYYY-MM-DD HH24:MI:SS", local time
    long long nanos = 0;
};

// What the cursor keeps for its watch: the parsed text's child, how it was
// parsed, its number, and the execution being traced.
struct CvnCursorWatch {
    CvnSqlChild* child = nullptr;  // null: the statement is not watched
    bool loaded = false;  // the last parse prepared the statement afresh
    int number = 0;  // the cursor's number in the session's trace
    bool executing = false;  // an execution event is open
    bool sorted = false;  // the open execution sorted (its rows count as sorted rows)
    const long long* rows = nullptr;  // the cursor's rows processed
    CvnStamp start;
    CvnStatistics start_stats;
};

// The engine's counters read at the start of one call of a cursor.
struct CvnCallSample {
    bool taken = false;
    unsigned hits = 0, misses = 0;
    int sorts = 0, scans = 0;
};

// The trace events waiting to be written, kept compactly: each event's
// values in the order of its event's columns (cvn_trace.cpp), numbers, or
// texts held in one arena.
struct CvnTraceValue {
    long long number = 0;  // a number, or the text's offset in the arena
    std::uint32_t length = 0;  // the text's length
    bool is_text = false;
};
struct CvnTraceEvent {
    int event = 0;
    std::size_t first = 0;  // its first value
};
struct CvnTraceBuffer {
    std::vector<CvnTraceEvent> events;
    std::vector<CvnTraceValue> values;
    std::string texts;
    void Clear()
    {
        events.clear();
        values.clear();
        texts.clear();
    }
    void Number(long long value) { values.push_back({value, 0, false}); }
    void Text(std::string_view text)
    {
        values.push_back({static_cast<long long>(texts.size()), static_cast<std::uint32_t>(text.size()), true});
        texts.append(text);
    }
};

class CvnTraceWriter;  // the trace database's connection (cvn_trace.cpp)
struct CvnTraceWriterDeleter {
    void operator()(CvnTraceWriter* writer) const;
};

// The monitor of one log-on (CVN_Logon::Impl::monitor). The area's part is
// in cvn_sqlarea.cpp, the trace's in cvn_trace.cpp.
struct CvnMonitor {
    CVN_Logon::Impl* logon = nullptr;

    // The shared SQL area: the session's texts (by their bytes) and the
    // children with counts to add.
    bool recording = false;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<CvnSqlText>, TextHash, std::equal_to<>> texts;
    std::vector<CvnSqlChild*> dirty;
    std::string mode = "CHOOSE";  // the optimizer mode of new children
    sqlite3_stmt* put_text = nullptr;
    sqlite3_stmt* put_child = nullptr;

    // The trace (null writer: the session is not traced).
    std::unique_ptr<CvnTraceWriter, CvnTraceWriterDeleter> writer;
    long long trace_id = 0;  // the collection's row of CVN_TRACE
    long long collection = 0;
    long long session_index = 0, session_serial = 0;
    long long epid = 0;
    long long user_id = 0;  // USER$ number of the log-on user
    std::unordered_map<std::string, long long> user_ids;  // of the instance's users, by name
    CvnTraceBuffer pending;  // events not yet written
    bool transaction_open = false;  // a call since the last transaction end
    CvnStamp transaction_start;
    CvnStatistics transaction_stats;
    std::vector<CvnCursorWatch*> executing;  // cursors with an execution event open
    int cursors_opened = 0;

    // Session-wide counts of the statistics pairs that the engine does not
    // keep per connection (rows the client's statements changed: the
    // layer's own bookkeeping changes rows too).
    long long scan_rows = 0, sorts = 0, sort_rows = 0, changed_rows = 0;

    ~CvnMonitor();
    CvnSqlChild* Child(std::string_view sql, bool* first_seen);
    // Adds the pending counts to CVN_SQLAREA / CVN_SQL_CHILD inside the open
    // write transaction; false when that failed (the counts stay pending).
    bool FlushArea();
    // The same in a short transaction of its own (after a rollback),
    // waiting for another writer briefly.
    void FlushAreaAlone();

    bool Tracing() const { return writer != nullptr; }
    // Starts the trace of this log-on for the active collection (row
    // `trace` of CVN_TRACE, collection `id` kept in `file`); false (and the
    // reason noted in CVN_TRACE) when it cannot.
    bool StartTrace(long long trace, long long id, const std::string& file);
    // Writes the pending events; a failure ends the tracing.
    void FlushTrace();
    void StopTrace(const std::string& reason);
    CvnStatistics Statistics();
    // Starts an event: its values follow in the order of its columns.
    void Begin(int event);
    // The event begun is complete (many pending are written at once).
    void End();
    void TextEvent(const CvnSqlText& text, const CvnStamp& stamp);
    void ParseEvent(const CvnSqlChild& child);
    void ExecutionEnd(CvnCursorWatch& w, long long rows);
    void TransactionEnd();
    long long UserId(const std::string& name) const;
};

// The layer's own statements for the area and the trace are no work of the
// session: the page-cache hits, misses and writes between the making and
// the end of this guard are taken out of the session's counts (V$SYSSTAT,
// the trace's statistics), so that watching a session leaves its figures
// as they were.
class CvnUnmetered {
public:
    explicit CvnUnmetered(CVN_Logon::Impl& L) : m_logon(L)
    {
        const long long* total = L.SampleCache();
        for (int k = 0; k < CVN_Logon::Impl::kCacheCounters; ++k)
            m_before[k] = total[k];
    }
    ~CvnUnmetered()
    {
        if (!m_logon.db)
            return;
        const long long* total = m_logon.SampleCache();
        for (int k = 0; k < CVN_Logon::Impl::kCacheCounters; ++k)
            m_logon.cache_total[k] -= total[k] - m_before[k];
    }
    CvnUnmetered(const CvnUnmetered&) = delete;
    CvnUnmetered& operator=(const CvnUnmetered&) = delete;

private:
    CVN_Logon::Impl& m_logon;
    long long m_before[CVN_Logon::Impl::kCacheCounters];
};

// Binds `texts` to ?1, ?2, ... of `st` and `numbers` after them.
inline void cvn_bind_values(sqlite3_stmt* st, const std::vector<std::string>& texts,
                            const std::vector<long long>& numbers)
{
    int n = 1;
    for (const std::string& t : texts)
        sqlite3_bind_text(st, n++, t.c_str(), -1, SQLITE_TRANSIENT);
    for (long long v : numbers)
        sqlite3_bind_int64(st, n++, v);
}

// The current moment.
CvnStamp cvn_stamp_now();

// The facility a trace database records (the one facility the import
// reads) and its events, in the order their tables are named.
constexpr long long kCvnTraceFacility = 5;
constexpr int kCvnTraceEvents[] = {1, 11, 9, 8, 7};
constexpr std::size_t kCvnTraceEventCount = std::size(kCvnTraceEvents);

// A trace database's catalogue: the facility's vendor and version, and per
// event (in kCvnTraceEvents' order) its table's name
// ("V_<vendor>_F_5_E_<n>_<version with "." as "_">"), engine name and
// columns.
struct CvnTraceCatalogue {
    std::string vendor, version;
    std::string names[kCvnTraceEventCount];
    std::string engine[kCvnTraceEventCount];
    std::vector<std::string> columns[kCvnTraceEventCount];
};

// Opens the trace database `file` for writing (a regular file only: never
// created, never reached through a symbolic link) and reads its catalogue:
// the six catalogue tables, the row of facility 5 (vendor of letters,
// digits and "_", version also of "."), the five event tables. Returns 0
// with *db open (and its file's device and inode in *identity), or a code
// with the reason: CVN_NOT_AVAILABLE (no such regular file, not a database),
// CVN_NO_SUCH_TABLE (a table or the facility's row missing), CVN_INVALID_SQL
// (a vendor or version that cannot name a table).
int cvn_trace_open(const std::string& file, sqlite3** db, CvnTraceCatalogue* catalogue,
                   std::pair<unsigned long long, unsigned long long>* identity, std::string* error);
// The trace database's file as CVN_TRACE records it for the instance
// database at `instance`: one inside the instance's directory by its name
// relative to that directory (the two move together, as a directory built
// under another name and renamed does), any other by its absolute path.
std::string cvn_trace_file_record(const std::string& instance, const std::string& trace_file);
// The path of the trace database that CVN_TRACE records as `recorded` for
// the instance database at `instance` (a relative name is in the instance's
// directory).
std::string cvn_trace_file_path(const std::string& instance, const std::string& recorded);
// The engine's name of the trace database's table `name` (its owner's; the
// name itself when the catalogue does not know it), empty when the
// database has no such table.
std::string cvn_trace_table(sqlite3* db, const std::string& name);

// Made at log-on (not for an administrator's script session) when the
// database records the area (`area_tables`: it has CVN_SQLAREA and
// CVN_SQL_CHILD) or may trace (`trace_table`: it has CVN_TRACE and a
// collection is active); otherwise the log-on has no monitor.
void cvn_watch_logon(CVN_Logon::Impl& L, bool area_tables, bool trace_table);

// The cursor's calls. `loaded`: the parse prepared afresh; `memory`: the
// prepared statement's (0 for a block or a statement prepared when it
// runs); `secret`: the text holds a password (never recorded or traced).
void cvn_watch_open(CVN_Logon::Impl& L, CvnCursorWatch& w, const long long* rows);
void cvn_watch_parse(CVN_Logon::Impl& L, CvnCursorWatch& w, std::string_view sql, bool secret, bool loaded,
                     long long memory);
// Reads the counters at the start of a call of the cursor (and opens the
// traced transaction at the first call after the last one ended).
void cvn_watch_begin(CVN_Logon::Impl& L, const CvnCursorWatch& w, sqlite3_stmt* st, CvnCallSample* sample);
// The end of a call: the work since `sample` goes to the cursor's child;
// `executions` and `rows` are what the call adds to them (`changed`: rows a
// statement changed, not fetched).
void cvn_watch_end(CVN_Logon::Impl& L, CvnCursorWatch& w, sqlite3_stmt* st, const CvnCallSample& sample, int executions,
                   long long rows, bool changed);
// An execution of the cursor starts (its previous one ends first); it ends
// with its rows processed (its query read to the end, executed again,
// cancelled, closed, or the transaction ended).
void cvn_watch_execution_start(CVN_Logon::Impl& L, CvnCursorWatch& w);
void cvn_watch_execution_end(CVN_Logon::Impl& L, CvnCursorWatch& w);
// The cursor goes (closed, or its log-on ended).
void cvn_watch_close(CVN_Logon::Impl* L, CvnCursorWatch& w);

// Inside the committing write transaction, before its COMMIT: the area's
// counts go into it.
void cvn_watch_before_commit(CVN_Logon::Impl& L);
// The log-on's transaction has ended (`commit`, or rolled back; `wrote`:
// a write transaction of the engine was open): asked by the client (a
// commit, a rollback, autocommit, data definition), not by a log-off. The
// area's counts of a rolled-back write transaction go into the area in a
// short transaction of their own; a commit took them along; a transaction
// that wrote nothing leaves them for the next or for the log-off.
void cvn_watch_transaction_end(CVN_Logon::Impl& L, bool commit, bool wrote);
// Log-off, inside the log-off's own write transaction when it got one
// (`in_transaction`): the area's last counts, the trace's last events and
// the session's slot. The monitor goes afterwards.
void cvn_watch_logoff(CVN_Logon::Impl& L, bool in_transaction);
// ALTER SESSION SET OPTIMIZER_GOAL: the mode of the children parsed next.
void cvn_watch_optimizer_mode(CVN_Logon::Impl& L, std::string_view mode);
// True when the log-on has a monitor with something to write at log-off.
bool cvn_watch_pending(const CVN_Logon::Impl& L);
