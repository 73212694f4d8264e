// The trace of a session: while a collection is active (a row of the
// instance's CVN_TRACE without a stop date), every new log-on gets a session
// slot (CVN_TRACE_SESSION: the index handed out per log-on and reused, the
// serial raised at each reuse) and keeps its events in memory: the session
// (event 1), each text once (7), each parse (8), each execution (9) and
// each transaction (11). They are written to the trace database, through a
// connection of the session's own, when its transaction ends and at
// log-off. A failure to write ends the session's tracing and is noted in
// CVN_TRACE; the client's call goes on as untraced.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "cvn_monitor.h"

namespace {

// Vendor and version end up inside table names, so only letters, digits and underscores pass, plus
// "." when dots is true. "2.1" passes as a version but not as a vendor, and an empty text fails
// either way.
bool ValidPart(const std::string& text, bool dots)
{
    if (text.empty())
        return false;
    // The loop variable is unsigned because std::isalnum is undefined for the negative values a
    // plain char can take with non-ASCII bytes.
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '_' && !(dots && c == '.'))
            return false;
    return true;
}

// A NULL column comes back as an empty string, so callers cannot tell the two apart. The length is
// taken from sqlite3_column_bytes, after the text was fetched, so a zero byte inside the text does
// not cut it short.
std::string ColumnText(sqlite3_stmt* st, int col)
{
    const unsigned char* p = sqlite3_column_text(st, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

// The statistics pairs of events 9 and 11, as the columns name them, and
// the field of each.
const struct {
    const char* start;
    const char* end;
    // Columns() takes the names and AddStatistics() the values from this one table, so both follow
    // the same order. A pair added here reaches both without further change.
    long long CvnStatistics::*field;
} kPairs[] = {
    {"UGA_MEMORY_START", "UGA_MEMORY_END", &CvnStatistics::uga_memory},
    {"PGA_MEMORY_START", "PGA_MEMORY_END", &CvnStatistics::pga_memory},
    {"DB_BLOCK_CHANGE_START", "DB_BLOCK_CHANGE_END", &CvnStatistics::block_changes},
    {"DB_BLOCK_GETS_START", "DB_BLOCK_GETS_END", &CvnStatistics::block_gets},
    {"CONSISTENT_GETS_START", "CONSISTENT_GETS_END", &CvnStatistics::consistent_gets},
    {"PHYSICAL_READS_START", "PHYSICAL_READS_END", &CvnStatistics::physical_reads},
    {"REDO_ENTRIES_START", "REDO_ENTRIES_END", &CvnStatistics::redo_entries},
    {"T_SCAN_ROWS_GOT_START", "T_SCAN_ROWS_GOT_END", &CvnStatistics::scan_rows},
    {"SORT_MEMORY_START", "SORT_MEMORY_END", &CvnStatistics::sort_memory},
    {"SORT_DISK_START", "SORT_DISK_END", &CvnStatistics::sort_disk},
    {"SORT_ROWS_START", "SORT_ROWS_END", &CvnStatistics::sort_rows},
};

// The columns of each event, in the order its values are kept (the
// statistics pairs follow the first columns of events 9 and 11).
std::vector<std::string> Columns(int event)
{
    // A name's position here is the position of its value within the event: the writer binds by
    // it. The Number and Text calls that fill an event must therefore follow exactly this order
    // and count, or values land in the wrong columns without an error.
    std::vector<std::string> names;
    switch (event) {
    case 1: names = {"EPID", "SESSION_INDEX", "SESSION_SERIAL", "COLLECTION_NUMBER", "TIMESTAMP", "USERNAME"}; break;
    case 7:
        names = {"SQL_TEXT", "SQL_TEXT_HASH", "LIB_CACHE_ADDR", "SESSION_INDEX", "SESSION_SERIAL", "EPID", "TIMESTAMP"};
        break;
    case 8:
        names = {"SESSION_INDEX_START", "SESSION_SERIAL_START", "EPID",
                 "CORVAN_CMD_TYPE_END", "OPTIMIZER_MODE_END",   "CURRENT_UID_END",
                 "SCHEMA_UID_END",      "SQL_TEXT_HASH_END",    "LIB_CACHE_ADDR_END",
                 "TIMESTAMP_START",     "TIMESTAMP_NANO_START"};
        break;
    case 9:
        names = {"SESSION_INDEX_START", "SESSION_SERIAL_START", "EPID",          "CURSOR_NUMBER_END",
                 "DEPTH_END",           "MISSED_END",           "ROW_COUNT_END", "SQL_TEXT_HASH_END",
                 "LIB_CACHE_ADDR_END",  "TIMESTAMP_START",      "TIMESTAMP_END", "TIMESTAMP_NANO_START",
                 "TIMESTAMP_NANO_END"};
        break;
    case 11:
        names = {"SESSION_INDEX_START",  "SESSION_SERIAL_START", "EPID", "TIMESTAMP_START", "TIMESTAMP_END",
                 "TIMESTAMP_NANO_START", "TIMESTAMP_NANO_END"};
        break;
    default: break;
    }
    // The eleven pairs add 22 names, so event 9 has 13 + 22 = 35 values and event 11 has 7 + 22 =
    // 29.
    if (event == 9 || event == 11)
        for (const auto& p : kPairs) {
            names.emplace_back(p.start);
            names.emplace_back(p.end);
        }
    return names;
}

// Must be called last in an event, after its first columns. It appends start and end alternately,
// pair by pair, as Columns() lists them.
void AddStatistics(CvnTraceBuffer& buffer, const CvnStatistics& start, const CvnStatistics& end)
{
    for (const auto& p : kPairs) {
        buffer.Number(start.*p.field);
        buffer.Number(end.*p.field);
    }
}

// Signal 0 delivers nothing and only checks that the process exists. EPERM means that it exists
// but belongs to another user, so it counts as alive. Zero and negative numbers are refused first
// because kill() would take them as process groups.
bool ProcessAlive(long long pid)
{
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

// The stamp is in two parts: the local date down to the second, and the nanoseconds within that
// second (0 to 999999999). Both come from the same clock reading, so they belong together.
CvnStamp cvn_stamp_now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The date changes once a second: it is formatted then only.
    thread_local time_t second = -1;
    thread_local std::string date;
    // The test is for a different second, not a later one, so the date is also formatted anew when
    // the system clock is set back. The cached text is per thread and needs no lock.
    if (now.tv_sec != second) {
        std::tm local{};
        localtime_r(&now.tv_sec, &local);
        char text[24];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        date = text;
        second = now.tv_sec;
    }
    return {date, now.tv_nsec};
}

// Works in two steps: the catalogue translates the name to the engine's, then sqlite_schema
// confirms that such a table exists. Without a catalogue or a matching row the name itself is
// tried. An empty result means there is no such table.
std::string cvn_trace_table(sqlite3* db, const std::string& name)
{
    std::string engine = name;
    sqlite3_stmt* st = nullptr;
    // The catalogue's engine name of that name's table (SYSTEM's first).
    if (sqlite3_prepare_v2(db,
                           "SELECT ENGINE_NAME FROM CVN_OBJECT WHERE NAME = ?1 AND TYPE = 'TABLE' AND ENGINE_NAME IS"
                           " NOT NULL ORDER BY OWNER = 'SYSTEM' DESC LIMIT 1",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            engine = ColumnText(st, 0);
    }
    // Finalizing is harmless when the prepare failed, since sqlite3_finalize ignores a null
    // statement.
    sqlite3_finalize(st);
    st = nullptr;
    bool exists = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(st, 1, engine.c_str(), -1, SQLITE_TRANSIENT);
        exists = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return exists ? engine : std::string();
}

// A trace file below the instance's directory is recorded relative to it, so the directory can be
// moved as a whole; another one is recorded with its absolute path. For the instance
// /data/a/main.db, /data/a/t/x.db becomes t/x.db, while /data/b/x.db stays as it is. The paths are
// compared as text only: symbolic links are not resolved.
std::string cvn_trace_file_record(const std::string& instance, const std::string& trace_file)
{
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(trace_file, ec).lexically_normal();
    const std::filesystem::path directory = std::filesystem::absolute(instance, ec).lexically_normal().parent_path();
    const std::filesystem::path relative = file.lexically_relative(directory);
    // The first component is compared as a whole, so a directory whose name merely starts with two
    // dots still counts as below the instance's.
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
        return file.string();
    return relative.string();
}

// The inverse of cvn_trace_file_record: t/x.db recorded for /data/a/main.db gives /data/a/t/x.db.
// An empty or absolute record is returned unchanged.
std::string cvn_trace_file_path(const std::string& instance, const std::string& recorded)
{
    const std::filesystem::path file(recorded);
    if (recorded.empty() || file.is_absolute())
        return recorded;
    std::error_code ec;
    return (std::filesystem::absolute(instance, ec).lexically_normal().parent_path() / file)
        .lexically_normal()
        .string();
}

// Checks the file step by step, from the file itself to the columns of the event tables. On
// success the caller owns *db; on failure *db is null and *error holds the reason, but cat and
// identity may already be partly filled.
int cvn_trace_open(const std::string& file, sqlite3** db, CvnTraceCatalogue* cat,
                   std::pair<unsigned long long, unsigned long long>* identity, std::string* error)
{
    *db = nullptr;
    // lstat does not follow a symbolic link, so a link is refused here, and SQLITE_OPEN_NOFOLLOW
    // refuses it again at the open. The device and inode taken here are what Write() later
    // compares the path against.
    struct stat info { };
    if (lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "the trace database " + file + " is no regular file";
        return CVN_NOT_AVAILABLE;
    }
    *identity = {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
    // Without SQLITE_OPEN_CREATE a missing file is not made anew. With NOMUTEX the connection must
    // not be used by two threads at once.
    if (sqlite3_open_v2(file.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        *error = "cannot open the trace database " + file;
        // SQLite usually hands out a connection even when the open fails, and it has to be closed
        // all the same.
        sqlite3_close_v2(*db);
        *db = nullptr;
        return CVN_NOT_AVAILABLE;
    }
    sqlite3_extended_result_codes(*db, 1);
    cvn_apply_no_sync(*db);
    // The way out for the failures below. It sets *db to null because StartTrace passes the
    // writer's own db field, which the writer's destructor closes too.
    auto fail = [&](int code, std::string reason) {
        sqlite3_close_v2(*db);
        *db = nullptr;
        *error = std::move(reason);
        return code;
    };
    sqlite3_stmt* st = nullptr;
    // SQLite reads the file only at the first statement, so a file that is no database at all also
    // fails here, at the prepare.
    const bool corvan =
        sqlite3_prepare_v2(*db, "SELECT 1 FROM sqlite_schema WHERE name = 'CVN_USER'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (!corvan)
        return fail(CVN_NOT_AVAILABLE, file + " is not a Corvan database");
    // These tables are only tested for existence; the error names the first one that is missing.
    for (const char* table : {"COLLECTION", "FACILITY_REGISTRATION", "FACILITY", "EVENT_ITEM", "EVENT", "ITEM"})
        if (cvn_trace_table(*db, table).empty())
            return fail(CVN_NO_SUCH_TABLE, file + " is no trace database: it has no table " + table);
    const std::string facility = cvn_trace_table(*db, "FACILITY");
    bool found = false;
    if (sqlite3_prepare_v2(
            *db,
            ("SELECT VENDOR, FACILITY_VERSION FROM " + cvn_quote_name(facility) + " WHERE FACILITY_NUMBER = ?1")
                .c_str(),
            -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, kCvnTraceFacility);
        if (sqlite3_step(st) == SQLITE_ROW) {
            found = true;
            cat->vendor = ColumnText(st, 0);
            cat->version = ColumnText(st, 1);
        }
    }
    sqlite3_finalize(st);
    if (!found)
        return fail(CVN_NO_SUCH_TABLE, file + " is no trace database: FACILITY has no row of facility 5");
    // The two texts come from the trace database and are about to be put together into table
    // names, so they are checked before that.
    if (!ValidPart(cat->vendor, false) || !ValidPart(cat->version, true))
        return fail(CVN_INVALID_SQL,
                    file +
                        ": the facility's vendor or version holds characters other than letters,"
                        " digits and \"_\" (and \".\" in the version)");
    // Vendor VEND and version 2.1 give the table V_VEND_F_5_E_9_2_1 for event 9: the dots of the
    // version become underscores.
    std::string suffix = cat->version;
    std::replace(suffix.begin(), suffix.end(), '.', '_');
    for (std::size_t k = 0; k < kCvnTraceEventCount; ++k) {
        cat->names[k] = "V_" + cat->vendor + "_F_5_E_" + std::to_string(kCvnTraceEvents[k]) + "_" + suffix;
        cat->engine[k] = cvn_trace_table(*db, cat->names[k]);
        if (cat->engine[k].empty())
            return fail(CVN_NO_SUCH_TABLE, file + " is no trace database: it has no table " + cat->names[k]);
        cat->columns[k].clear();
        if (sqlite3_prepare_v2(*db, "SELECT name FROM pragma_table_info(?1)", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, cat->engine[k].c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                cat->columns[k].push_back(cvn_upper(ColumnText(st, 0)));
        }
        sqlite3_finalize(st);
    }
    return CVN_OK;
}

// ---------------------------------------------------------------------------
// The session's connection to the trace database.

class CvnTraceWriter {
public:
    // The statements are finalized before the close, as sqlite3_close_v2 would otherwise keep the
    // connection alive behind them. A writer whose open failed has a null db and no statements,
    // for which this does nothing.
    ~CvnTraceWriter()
    {
        for (auto& [event, insert] : inserts)
            sqlite3_finalize(insert.stmt);
        sqlite3_close_v2(db);
    }
    // Writes the events of `buffer` in one transaction; false with the
    // reason when that failed (nothing of them is written then).
    bool Write(const CvnTraceBuffer& buffer, std::string* reason)
    {
        // An open connection would go on writing into a file that was deleted or renamed away, and
        // the rows would be lost to the reader of that path. So the path must still lead to the
        // device and inode seen at the open.
        struct stat info { };
        if (lstat(file.c_str(), &info) != 0 || static_cast<unsigned long long>(info.st_dev) != identity.first ||
            static_cast<unsigned long long>(info.st_ino) != identity.second) {
            *reason = "the trace database " + file + " was removed or replaced";
            return false;
        }
        // The message is read before the ROLLBACK, which would replace it with its own outcome.
        auto failed = [&] {
            *reason = std::string("the trace database cannot be written: ") + sqlite3_errmsg(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        };
        // IMMEDIATE takes the write lock at once, so a wait for another session's writer happens
        // here, under the busy timeout set by StartTrace, and not halfway through the rows. When
        // it fails no transaction is open, hence no ROLLBACK.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            *reason = std::string("the trace database cannot be written: ") + sqlite3_errmsg(db);
            return false;
        }
        for (const CvnTraceEvent& e : buffer.events) {
            Insert* insert = InsertOf(e.event);
            if (!insert)
                return failed();
            for (std::size_t k = 0; k < insert->values.size(); ++k) {
                // The values of all events lie in one array, and e.first is where this event's
                // begin. If event 1 fills 0 to 5, a following event 7 starts at 6, and its
                // SQL_TEXT_HASH, position 1, is at 7.
                const CvnTraceValue& v = buffer.values[e.first + insert->values[k]];
                // For a text, number is the offset of its first byte in the buffer's texts and
                // length its size. SQLITE_STATIC avoids a copy: the buffer does not change during
                // Write(), and each parameter is bound anew before the statement runs again.
                if (v.is_text)
                    sqlite3_bind_text(insert->stmt, static_cast<int>(k + 1),
                                      buffer.texts.data() + static_cast<std::size_t>(v.number),
                                      static_cast<int>(v.length), SQLITE_STATIC);
                else
                    sqlite3_bind_int64(insert->stmt, static_cast<int>(k + 1), v.number);
            }
            const int rc = sqlite3_step(insert->stmt);
            // The reset comes before the result is judged, so a failed statement is closed before
            // the ROLLBACK and a successful one can be bound for the next row.
            sqlite3_reset(insert->stmt);
            if (rc != SQLITE_DONE)
                return failed();
        }
        // A failed COMMIT can leave the transaction open, so it takes the same way out with a
        // ROLLBACK.
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return failed();
        return true;
    }

    // Owned by the writer and opened by cvn_trace_open through StartTrace.
    sqlite3* db = nullptr;
    std::string file;
    // Device and inode of the file at the time it was opened.
    std::pair<unsigned long long, unsigned long long> identity;
    CvnTraceCatalogue catalogue;

private:
    // The insert of an event's columns that its table has (an event table
    // without the statistics columns gets rows without them), and which of
    // the event's values it binds.
    struct Insert {
        sqlite3_stmt* stmt = nullptr;
        // Entry k is the position, within the event, of the value bound to parameter k + 1.
        std::vector<std::size_t> values;
    };
    // Builds and prepares the insert at the event's first use and keeps it as long as the writer
    // lives. Returns null for an unknown event, for a table with none of the columns, or when the
    // prepare fails. The pointer stays valid when other events are added, since std::map does not
    // move its entries.
    Insert* InsertOf(int event)
    {
        auto it = inserts.find(event);
        if (it != inserts.end())
            return &it->second;
        std::size_t k = 0;
        while (k < kCvnTraceEventCount && kCvnTraceEvents[k] != event)
            ++k;
        if (k == kCvnTraceEventCount)
            return nullptr;
        const std::vector<std::string>& present = catalogue.columns[k];
        const std::vector<std::string> columns = Columns(event);
        Insert insert;
        std::string names, marks;
        for (std::size_t v = 0; v < columns.size(); ++v) {
            // A column the table lacks is left out of the names, the marks and the values
            // together. If event 8's table has no OPTIMIZER_MODE_END, position 4, the positions
            // kept are 0, 1, 2, 3, 5 and so on, and the fifth parameter gets value 5.
            if (std::find(present.begin(), present.end(), columns[v]) == present.end())
                continue;
            names += (names.empty() ? "" : ", ") + columns[v];
            marks += (marks.empty() ? "?" : ", ?");
            insert.values.push_back(v);
        }
        const std::string sql =
            "INSERT INTO " + cvn_quote_name(catalogue.engine[k]) + " (" + names + ") VALUES (" + marks + ")";
        if (insert.values.empty() ||
            sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &insert.stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(insert.stmt);
            return nullptr;
        }
        // Insert has no destructor, so the local one going out of scope does not touch the
        // statement; the writer's destructor finalizes it.
        return &inserts.emplace(event, std::move(insert)).first->second;
    }
    std::map<int, Insert> inserts;
};

// Defined in this file because deleting needs the complete class, which only this file has.
void CvnTraceWriterDeleter::operator()(CvnTraceWriter* writer) const
{
    delete writer;
}

// ---------------------------------------------------------------------------
// The monitor's trace.

namespace {

// Runs a statement of the layer's own on the instance, the texts bound
// first, then the numbers.
bool RunOnInstance(CVN_Logon::Impl& L, const char* sql, const std::vector<std::string>& texts,
                   const std::vector<long long>& numbers)
{
    // Only the first step is run, and a statement that changes no row still counts as success. The
    // trusted flag is raised just for that step and lowered again before the result is looked at,
    // so that no later statement runs with it.
    sqlite3_stmt* st = nullptr;
    if (L.PrepareInternal(sql, &st) != CVN_OK)
        return false;
    cvn_bind_values(st, texts, numbers);
    L.trusted = true;
    const int rc = sqlite3_step(st);
    L.trusted = false;
    sqlite3_finalize(st);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// Runs `work` in a short write transaction of its own on the instance (or
// inside the open one), waiting for another writer briefly; the client's
// last code stays as it was.
template <class Work>
bool OnInstance(CVN_Logon::Impl& L, Work work)
{
    const int saved_code = L.last_code;
    const std::string saved_detail = L.last_detail;
    // Autocommit is off while the client has a transaction open. The work then joins it, and is
    // kept or rolled back with it.
    const bool own = sqlite3_get_autocommit(L.db) != 0;
    bool ok = true;
    if (own) {
        // A log-on or commit should not hang on the trace's bookkeeping: a timeout of 30000 ms is
        // cut to 2000 here, one of 500 stays. The log-on's own value is set again below.
        sqlite3_busy_timeout(L.db, std::min(L.busy_timeout, 2000));
        ok = L.ExecInternal("BEGIN IMMEDIATE") == CVN_OK;
    }
    if (ok)
        ok = work();
    if (own) {
        // After a failed BEGIN no transaction is open, autocommit is still on, and there is
        // nothing to roll back.
        if (ok || !sqlite3_get_autocommit(L.db))
            L.ExecInternal(ok ? "COMMIT" : "ROLLBACK");
        sqlite3_busy_timeout(L.db, L.busy_timeout);
    }
    L.last_code = saved_code;
    L.last_detail = saved_detail;
    return ok;
}

// The active collection of the instance: its row of CVN_TRACE, its id and
// its trace database; false when none is active.
bool ActiveCollection(CVN_Logon::Impl& L, long long* trace, long long* id, std::string* file)
{
    // A failed prepare counts as no active collection. If several rows have no stop date, the
    // newest one wins. The outputs are set only when a row is found, and the log-on's last code is
    // left at CVN_OK in either case.
    sqlite3_stmt* st = nullptr;
    if (L.PrepareInternal("SELECT TRACE_ID, COLLECTION_ID, TRACE_FILE FROM main.CVN_TRACE WHERE STOPPED IS NULL"
                          " ORDER BY TRACE_ID DESC LIMIT 1",
                          &st) != CVN_OK) {
        L.last_code = CVN_OK;
        L.last_detail.clear();
        return false;
    }
    L.trusted = true;
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    if (found) {
        *trace = sqlite3_column_int64(st, 0);
        *id = sqlite3_column_int64(st, 1);
        *file = cvn_trace_file_path(L.path, ColumnText(st, 2));
    }
    L.trusted = false;
    sqlite3_finalize(st);
    L.last_code = CVN_OK;
    L.last_detail.clear();
    return found;
}

// Takes a session slot: the lowest index that is free (or whose process is
// gone), its serial raised, else a new index.
bool TakeSlot(CVN_Logon::Impl& L, long long pid, long long* index, long long* serial)
{
    // Has to run inside OnInstance: its write lock keeps two log-ons from reading the same free
    // slot and both taking it.
    sqlite3_stmt* st = nullptr;
    if (L.PrepareInternal("SELECT SESSION_INDEX, SESSION_SERIAL, PID, IN_USE FROM main.CVN_TRACE_SESSION"
                          " ORDER BY SESSION_INDEX",
                          &st) != CVN_OK)
        return false;
    long long highest = 0;
    *index = 0;
    L.trusted = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const long long i = sqlite3_column_int64(st, 0);
        highest = std::max(highest, i);
        // Index 0 stands for "none found yet", so indexes start at 1. With slot 1 in use by a live
        // process and slot 2 free with serial 4, the result is index 2, serial 5. If both are in
        // use by live processes, it is index 3, serial 1.
        if (*index == 0 && (sqlite3_column_int64(st, 3) == 0 || !ProcessAlive(sqlite3_column_int64(st, 2)))) {
            *index = i;
            *serial = sqlite3_column_int64(st, 1) + 1;
        }
    }
    L.trusted = false;
    sqlite3_finalize(st);
    if (*index == 0) {
        *index = highest + 1;
        *serial = 1;
    }
    return RunOnInstance(L,
                         "INSERT OR REPLACE INTO main.CVN_TRACE_SESSION (SESSION_INDEX, SESSION_SERIAL, PID, IN_USE)"
                         " VALUES (?1, ?2, ?3, 1)",
                         {}, {*index, *serial, pid});
}

// Only the latest failure of a collection is kept, as each one overwrites the row's last. If the
// note itself cannot be written, that is ignored: the client's call must not fail because of it.
void NoteFailure(CVN_Logon::Impl& L, long long trace, const std::string& reason)
{
    const CvnUnmetered unmetered(L);
    OnInstance(L, [&] {
        return RunOnInstance(L, "UPDATE main.CVN_TRACE SET LAST_FAILURE = ?1, FAILED_AT = ?2 WHERE TRACE_ID = ?3",
                             {reason, cvn_stamp_now().date}, {trace});
    });
}

}  // namespace

// Gives 0 for a name that is not in the map, and so for every name when CVN_USER_ATTR could not be
// read.
long long CvnMonitor::UserId(const std::string& name) const
{
    auto it = user_ids.find(name);
    return it == user_ids.end() ? 0 : it->second;
}

// Does what can fail first, the file and then the slot, and hands over the writer only at the end.
// On an early return the local writer closes its connection. The failure is noted under the trace
// argument because trace_id is not set yet.
bool CvnMonitor::StartTrace(long long trace, long long id, const std::string& file)
{
    CVN_Logon::Impl& L = *logon;
    auto w = std::unique_ptr<CvnTraceWriter, CvnTraceWriterDeleter>(new CvnTraceWriter);
    w->file = file;
    std::string reason;
    if (cvn_trace_open(file, &w->db, &w->catalogue, &w->identity, &reason) != CVN_OK) {
        NoteFailure(L, trace, reason);
        return false;
    }
    // Sessions share the trace database, so a write waits for another's as long as the client
    // allows on the instance.
    sqlite3_busy_timeout(w->db, L.busy_timeout);
    // The trace is a collector's record, written at every end of a
    // transaction: with write-ahead logging it stays consistent without a
    // flush to disk per write (a power failure loses its last writes only).
    sqlite3_exec(w->db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    cvn_apply_no_sync(w->db);
    // The writer puts only numbers into the numeric columns: the checks
    // that every numeric column of a table made by the layer carries (a
    // third of the cost of a row) need not run.
    sqlite3_exec(w->db, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    // The process number also goes into the session slot, where ProcessAlive() later tells whether
    // the slot can be taken over.
    epid = static_cast<long long>(getpid());
    if (!OnInstance(L, [&] { return TakeSlot(L, epid, &session_index, &session_serial); })) {
        // Zeroes mark a session without a slot, so cvn_watch_logoff does not release one that was
        // never taken.
        session_index = session_serial = 0;
        NoteFailure(L, trace, "no session slot could be taken in CVN_TRACE_SESSION");
        return false;
    }
    // The users' numbers (USER$) for the parse events.
    sqlite3_stmt* st = nullptr;
    if (L.PrepareInternal("SELECT NAME, USER_ID FROM main.CVN_USER_ATTR", &st) == CVN_OK) {
        L.trusted = true;
        while (sqlite3_step(st) == SQLITE_ROW)
            user_ids[ColumnText(st, 0)] = sqlite3_column_int64(st, 1);
        L.trusted = false;
    }
    sqlite3_finalize(st);
    L.last_code = CVN_OK;
    L.last_detail.clear();
    user_id = UserId(L.user);
    trace_id = trace;
    collection = id;
    writer = std::move(w);
    // The six values follow Columns(1). They stay in memory like the other events until the first
    // flush.
    Begin(1);
    pending.Number(epid);
    pending.Number(session_index);
    pending.Number(session_serial);
    pending.Number(collection);
    pending.Text(cvn_stamp_now().date);
    pending.Text(L.user);
    End();
    return true;
}

// Drops the events not yet written. An empty reason is a normal stop and leaves the collection's
// failure note alone. The session slot stays taken until log-off, and trace_id is kept because the
// note needs it.
void CvnMonitor::StopTrace(const std::string& reason)
{
    writer.reset();
    pending.Clear();
    executing.clear();
    if (!reason.empty())
        NoteFailure(*logon, trace_id, reason);
}

// Since Write() stores everything or nothing, the events are cleared only after a success. A
// failure ends the tracing, so the writer may be gone when this returns and callers have to test
// for it again.
void CvnMonitor::FlushTrace()
{
    if (!writer || pending.events.empty())
        return;
    std::string reason;
    if (writer->Write(pending, &reason))
        pending.Clear();
    else
        StopTrace(reason);
}

// A snapshot of the session's figures. It is taken at the start and at the end of an execution or
// transaction, and the event keeps both, leaving the difference to the reader.
CvnStatistics CvnMonitor::Statistics()
{
    CVN_Logon::Impl& L = *logon;
    CvnStatistics s;
    const long long* cache = L.SampleCache();
    // The engine's own figure of its statements' memory measures every
    // statement anew: the layer keeps the sum of what it prepared.
    s.uga_memory = L.statement_memory;
    // SQLite reports a current and a highest value and needs room for both; only the current one
    // is used, and the final 0 leaves the highest value unreset.
    int current = 0, high = 0;
    sqlite3_db_status(L.db, SQLITE_DBSTATUS_CACHE_USED, &current, &high, 0);
    s.pga_memory = current;
    s.block_changes = changed_rows;
    s.block_gets = cache[CVN_Logon::Impl::kCacheWrite];
    s.consistent_gets = cache[CVN_Logon::Impl::kCacheHit];
    s.physical_reads = cache[CVN_Logon::Impl::kCacheMiss];
    // Redo entries have no count of their own and repeat the changed rows; sorts on disk are
    // reported as 0.
    s.redo_entries = s.block_changes;
    s.scan_rows = scan_rows;
    s.sort_memory = sorts;
    s.sort_disk = 0;
    s.sort_rows = sort_rows;
    return s;
}

// Notes where the event's values start, so it must come before the first of them. The number of
// values is not stored: each event has to append as many as Columns() lists.
void CvnMonitor::Begin(int event)
{
    pending.events.push_back({event, pending.values.size()});
}

void CvnMonitor::End()
{
    // A session that holds many events (one that reads and never commits)
    // writes them before its transaction ends.
    constexpr std::size_t kMaxPending = 4096;
    // Flushing is possible only here, when the last event has all its values. A failed write stops
    // the tracing, so the writer may be gone after End().
    if (pending.events.size() >= kMaxPending)
        FlushTrace();
}

// Tests neither for a writer nor whether the text was kept before; both are up to the caller.
void CvnMonitor::TextEvent(const CvnSqlText& text, const CvnStamp& stamp)
{
    Begin(7);
    pending.Text(text.text);
    pending.Number(text.hash);
    pending.Text(text.address);
    pending.Number(session_index);
    pending.Number(session_serial);
    pending.Number(epid);
    pending.Text(stamp.date);
    End();
}

// Stores two user numbers: the logged-on user's, looked up once in StartTrace, and that of the
// schema the statement was parsed for, looked up here and 0 if unknown.
void CvnMonitor::ParseEvent(const CvnSqlChild& child)
{
    const CvnStamp now = cvn_stamp_now();
    Begin(8);
    pending.Number(session_index);
    pending.Number(session_serial);
    pending.Number(epid);
    pending.Number(child.text->command_type);
    pending.Text(child.mode);
    pending.Number(user_id);
    pending.Number(UserId(child.schema));
    pending.Number(child.text->hash);
    pending.Text(child.text->address);
    pending.Text(now.date);
    pending.Number(now.nanos);
    End();
}

void CvnMonitor::ExecutionEnd(CvnCursorWatch& w, long long rows)
{
    // The flag and the list entry go first, before any return, so that no pointer to a finished
    // cursor stays in executing even when the trace has stopped. The erase does nothing if
    // StopTrace has already emptied the list.
    w.executing = false;
    executing.erase(std::remove(executing.begin(), executing.end(), &w), executing.end());
    if (!writer || !w.child)
        return;
    const CvnStamp end = cvn_stamp_now();
    Begin(9);
    pending.Number(session_index);
    pending.Number(session_serial);
    pending.Number(epid);
    pending.Number(w.number);
    pending.Number(0);  // depth: no recursive statements
    pending.Number(w.loaded ? 1 : 0);
    pending.Number(rows);
    pending.Number(w.child->text->hash);
    pending.Text(w.child->text->address);
    pending.Text(w.start.date);
    pending.Text(end.date);
    pending.Number(w.start.nanos);
    pending.Number(end.nanos);
    // The start figures were taken by cvn_watch_execution_start, the end figures are taken now.
    AddStatistics(pending, w.start_stats, Statistics());
    End();
}

void CvnMonitor::TransactionEnd()
{
    // Cleared before the test for a writer, so the state is also right in a session whose trace
    // has stopped.
    transaction_open = false;
    if (!writer)
        return;
    const CvnStamp end = cvn_stamp_now();
    Begin(11);
    pending.Number(session_index);
    pending.Number(session_serial);
    pending.Number(epid);
    pending.Text(transaction_start.date);
    pending.Text(end.date);
    pending.Number(transaction_start.nanos);
    pending.Number(end.nanos);
    AddStatistics(pending, transaction_stats, Statistics());
    End();
}

// ---------------------------------------------------------------------------
// The log-on's and cursor's calls of the trace.

void cvn_watch_logon(CVN_Logon::Impl& L, bool area_tables, bool trace_table)
{
    const CvnUnmetered unmetered(L);
    long long trace = 0, id = 0;
    std::string file;
    // When trace_table is false the instance is not queried at all.
    const bool active = trace_table && ActiveCollection(L, &trace, &id, &file);
    // Without area tables and without a collection no monitor is made, and the calls below return
    // early or skip their work on the null pointer.
    if (!area_tables && !active)
        return;
    auto m = std::unique_ptr<CvnMonitor, CvnMonitorDeleter>(new CvnMonitor);
    m->logon = &L;
    m->recording = area_tables;
    // A trace that cannot start drops the monitor only if tracing was its sole purpose. With area
    // tables it is installed all the same, just untraced.
    if (active && !m->StartTrace(trace, id, file) && !area_tables)
        return;
    L.monitor = std::move(m);
}

void cvn_watch_execution_start(CVN_Logon::Impl& L, CvnCursorWatch& w)
{
    CvnMonitor* m = L.monitor.get();
    if (!m || !m->Tracing() || !w.child)
        return;
    // A cursor executed again without an end in between first closes its previous execution with
    // the rows counted so far. Otherwise it would stand in the list twice.
    if (w.executing)
        m->ExecutionEnd(w, w.rows ? *w.rows : 0);
    w.executing = true;
    w.sorted = false;
    w.start = cvn_stamp_now();
    w.start_stats = m->Statistics();
    // The list keeps the address, so the watch must not move or be destroyed before its execution
    // has ended; cvn_watch_close sees to that end.
    m->executing.push_back(&w);
}

void cvn_watch_execution_end(CVN_Logon::Impl& L, CvnCursorWatch& w)
{
    if (!w.executing)
        return;
    if (CvnMonitor* m = L.monitor.get())
        m->ExecutionEnd(w, w.rows ? *w.rows : 0);
    // Also needed when there is no monitor, as ExecutionEnd has not cleared the flag then.
    w.executing = false;
}

void cvn_watch_close(CVN_Logon::Impl* L, CvnCursorWatch& w)
{
    // The log-on may be null, in which case only the watch is reset. The execution has to end
    // before child is cleared, because its event reads the text's hash and address through it.
    if (L && w.executing)
        cvn_watch_execution_end(*L, w);
    w.child = nullptr;
    w.executing = false;
}

void cvn_watch_transaction_end(CVN_Logon::Impl& L, bool commit, bool wrote)
{
    CvnMonitor* m = L.monitor.get();
    if (!m)
        return;
    const CvnUnmetered unmetered(L);
    // The order matters: executions first, then the transaction, then the flush that writes them
    // together, and only then a possible stop, which would discard anything unwritten.
    if (m->Tracing()) {
        // The executions still open end with their transaction.
        const std::vector<CvnCursorWatch*> open = m->executing;
        // Goes through a copy, because each ExecutionEnd erases its entry from m->executing. If a
        // flush on the way stops the trace, the remaining calls only clear their flags.
        for (CvnCursorWatch* w : open)
            m->ExecutionEnd(*w, w->rows ? *w->rows : 0);
        if (m->transaction_open)
            m->TransactionEnd();
        // A collection stopped meanwhile takes this session's last events.
        long long trace = 0, id = 0;
        std::string file;
        // The row must be the one this session started with. If that collection was stopped and a
        // new one begun, the session ends its trace rather than joining the new one.
        const bool active = ActiveCollection(L, &trace, &id, &file) && trace == m->trace_id;
        m->FlushTrace();
        // Tracing is tested again because the flush may have stopped it with a reason of its own.
        // The empty reason here records no failure.
        if (!active && m->Tracing())
            m->StopTrace("");
    }
    m->transaction_open = false;
    if (!commit && wrote)
        m->FlushAreaAlone();
}

void cvn_watch_logoff(CVN_Logon::Impl& L, bool in_transaction)
{
    CvnMonitor* m = L.monitor.get();
    if (!m)
        return;
    const CvnUnmetered unmetered(L);
    if (in_transaction)
        m->FlushArea();
    if (m->Tracing()) {
        const std::vector<CvnCursorWatch*> open = m->executing;
        // Works on a copy for the same reason as at a transaction's end. The flush after it is the
        // last chance to write what is still in memory.
        for (CvnCursorWatch* w : open)
            m->ExecutionEnd(*w, w->rows ? *w->rows : 0);
        m->FlushTrace();
    }
    // Depends on the slot and not on the tracing, so a session whose trace stopped early releases
    // its slot too. The serial in the condition protects a slot that was taken over meanwhile: its
    // serial is higher by then and the update finds no row. The row itself stays, so that the next
    // user's serial counts on from it.
    if (m->session_index != 0)
        OnInstance(L, [&] {
            return RunOnInstance(L,
                                 "UPDATE main.CVN_TRACE_SESSION SET IN_USE = 0 WHERE SESSION_INDEX = ?1 AND"
                                 " SESSION_SERIAL = ?2",
                                 {}, {m->session_index, m->session_serial});
        });
}
