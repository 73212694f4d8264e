// Administration of the shared SQL area (listing, emptying) and of the trace
// facility (starting and stopping a collection, its state). Works on the
// database files directly, as the rest of the administration does.
#include <filesystem>
#include <string>
#include <vector>

#include "cvn_admin.h"
#include "cvn_monitor.h"

namespace {

// The instance's collections: one row each, the active one without a stop
// date. The session slots of the traced log-ons.
const char* const kTraceTables =
    "CREATE TABLE IF NOT EXISTS main.CVN_TRACE (TRACE_ID INTEGER PRIMARY KEY, COLLECTION_ID INTEGER NOT NULL,"
    " TRACE_FILE TEXT NOT NULL, STARTED TEXT NOT NULL, STOPPED TEXT, LAST_FAILURE TEXT, FAILED_AT TEXT);"
    "CREATE TABLE IF NOT EXISTS main.CVN_TRACE_SESSION (SESSION_INDEX INTEGER PRIMARY KEY,"
    " SESSION_SERIAL INTEGER NOT NULL, PID INTEGER, IN_USE INTEGER NOT NULL)";

// Returns an owned copy, because SQLite's pointer is good only until the next step, finalize or
// conversion of that column. NULL becomes an empty string, so a caller that must tell the two
// apart has to test the column type itself. Integer columns are converted to their digits, which
// CVN_StartTrace uses to put a collection number in its message.
std::string Text(sqlite3_stmt* st, int col)
{
    const unsigned char* p = sqlite3_column_text(st, col);
    return p ? reinterpret_cast<const char*>(p) : "";
}

// Turns the connection's most recent error into a CVN code and message. SQLite keeps only the
// latest error per connection, so this has to run before a ROLLBACK or other call on the same
// handle replaces it.
int Failed(sqlite3* db, std::string* error)
{
    std::string detail;
    const int code = cvn_map_sqlite(sqlite3_errcode(db), sqlite3_errmsg(db), &detail);
    *error = detail;
    return code;
}

// Looks in the main database only and ignores views. The name is compared case-sensitively, and a
// query that fails gives false just as a missing table does.
bool HasTable(sqlite3* db, const char* table)
{
    sqlite3_stmt* st = nullptr;
    const bool found = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1, &st,
                                          nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

bool HasColumn(sqlite3* db, const std::string& table, const char* column)
{
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info(?1) WHERE upper(name) = ?2", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, column, -1, SQLITE_STATIC);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found;
}

// Runs `sql` with the texts and numbers given (in that order); false when
// it fails.
bool Run(sqlite3* db, const std::string& sql, const std::vector<std::string>& texts,
         const std::vector<long long>& numbers = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return false;
    // Texts take the first parameter numbers and numbers follow on. With two texts and one number,
    // the number is ?3, whatever its place in the statement, so SQL passed to Run must be numbered
    // that way.
    cvn_bind_values(st, texts, numbers);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    // One step completes a statement that returns no rows. An UPDATE that matches nothing also
    // ends in SQLITE_DONE and counts as success.
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// Adds the collection's rows to the trace database: a new COLLECTION_ID,
// its COLLECTION row and its FACILITY_REGISTRATION for the facility's
// version. Columns the trace database lacks are left out.
int RegisterCollection(sqlite3* trace, const CvnTraceCatalogue& cat, const std::string& instance, long long* id,
                       std::string* error)
{
    const std::string collection = cvn_trace_table(trace, "COLLECTION");
    const std::string registration = cvn_trace_table(trace, "FACILITY_REGISTRATION");
    // Takes the write lock before the highest id is read. With a plain BEGIN, two collections
    // starting together could read the same maximum and pick the same id.
    if (sqlite3_exec(trace, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Failed(trace, error);
    sqlite3_stmt* st = nullptr;
    *id = 1;
    // On an empty table max() still returns one row, holding NULL, which reads as 0 and gives id
    // 1. If the highest id is 7, the new one is 8.
    if (sqlite3_prepare_v2(trace, ("SELECT max(COLLECTION_ID) FROM " + cvn_quote_name(collection)).c_str(), -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        *id = sqlite3_column_int64(st, 0) + 1;
    sqlite3_finalize(st);
    const std::string now = cvn_stamp_now().date;
    // ?1 the id, ?2 the start, ?3 the instance's file name.
    std::string columns = "COLLECTION_ID", values = "?1";
    // Column list and value list must grow together, hence the paired appends. The parameters have
    // fixed numbers, so leaving out START_TIME does not shift ?3.
    if (HasColumn(trace, collection, "START_TIME"))
        columns += ", START_TIME", values += ", ?2";
    if (HasColumn(trace, collection, "INSTANCE_NAME"))
        columns += ", INSTANCE_NAME", values += ", ?3";
    bool ok = false;
    if (sqlite3_prepare_v2(
            trace, ("INSERT INTO " + cvn_quote_name(collection) + " (" + columns + ") VALUES (" + values + ")").c_str(),
            -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, *id);
        // When neither optional column exists, the statement has only ?1, and this bind and the
        // next return SQLITE_RANGE. That result is ignored on purpose of the fixed numbering and
        // does not stop the insert.
        sqlite3_bind_text(st, 2, now.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, instance.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    columns = "COLLECTION_ID, FACILITY_VERSION";
    // The id is ?2 here, unlike in the insert above, because Run binds texts first: the version is
    // ?1, the id ?2 and the facility number ?3.
    values = "?2, ?1";
    if (HasColumn(trace, registration, "FACILITY_NUMBER"))
        columns += ", FACILITY_NUMBER", values += ", ?3";
    if (ok)
        ok = Run(trace, "INSERT INTO " + cvn_quote_name(registration) + " (" + columns + ") VALUES (" + values + ")",
                 {cat.version}, {*id, kCvnTraceFacility});
    if (!ok) {
        const int code = Failed(trace, error);
        sqlite3_exec(trace, "ROLLBACK", nullptr, nullptr, nullptr);
        return code;
    }
    if (sqlite3_exec(trace, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A COMMIT that fails, for instance because the database is busy, can leave the
        // transaction open, so it is rolled back explicitly. The error is fetched first because
        // ROLLBACK would overwrite it.
        const int code = Failed(trace, error);
        sqlite3_exec(trace, "ROLLBACK", nullptr, nullptr, nullptr);
        return code;
    }
    return CVN_OK;
}

}  // namespace

int CVN_ListSqlArea(const std::string& path, std::vector<CVN_SqlAreaRow>* rows, std::string* error)
{
    rows->clear();
    sqlite3* db = nullptr;
    if (int code = cvn_admin_open_raw(path, true, &db, error))
        return code;
    int code = CVN_OK;
    if (!HasTable(db, "CVN_SQLAREA") || !HasTable(db, "CVN_SQL_CHILD")) {
        *error = path + " records no shared SQL area (it has no CVN_SQLAREA and CVN_SQL_CHILD)";
        code = CVN_NO_SUCH_TABLE;
    }
    sqlite3_stmt* st = nullptr;
    // The left join keeps statements without children: COUNT over the child column gives 0 for
    // them, and ifnull turns their NULL sums into 0. Two children with 3 and 4 executions give
    // version_count 2 and executions 7. ORDER BY 5 means the fifth result column, the summed
    // executions, so moving columns changes the sort.
    if (code == CVN_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT a.HASH_VALUE, a.ADDRESS, a.COMMAND_TYPE, COUNT(c.CHILD_NUMBER),"
                           " ifnull(SUM(c.EXECUTIONS), 0), ifnull(SUM(c.PARSE_CALLS), 0), ifnull(SUM(c.LOADS), 0),"
                           " ifnull(SUM(c.ROWS_PROCESSED), 0), ifnull(SUM(c.BUFFER_GETS), 0),"
                           " ifnull(SUM(c.DISK_READS), 0), ifnull(SUM(c.SORTS), 0), a.SQL_TEXT"
                           " FROM CVN_SQLAREA a LEFT JOIN CVN_SQL_CHILD c ON c.HASH_VALUE = a.HASH_VALUE AND"
                           " c.ADDRESS = a.ADDRESS GROUP BY a.HASH_VALUE, a.ADDRESS ORDER BY 5 DESC, a.SQL_TEXT",
                           -1, &st, nullptr) != SQLITE_OK)
        code = Failed(db, error);
    while (code == CVN_OK && sqlite3_step(st) == SQLITE_ROW) {
        CVN_SqlAreaRow r;
        r.hash_value = static_cast<unsigned long long>(sqlite3_column_int64(st, 0));
        r.address = Text(st, 1);
        r.command_type = sqlite3_column_int(st, 2);
        // The order must match result columns 3 to 10: k = 0 fills version_count from column 3 and
        // k = 7 fills sorts from column 10. A new counter means changing the query, this array,
        // the loop bound and the index of the SQL text.
        long long* counts[] = {&r.version_count,  &r.executions,  &r.parse_calls, &r.loads,
                               &r.rows_processed, &r.buffer_gets, &r.disk_reads,  &r.sorts};
        for (int k = 0; k < 8; ++k)
            *counts[k] = sqlite3_column_int64(st, 3 + k);
        r.sql_text = Text(st, 11);
        rows->push_back(std::move(r));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return code;
}

int CVN_ClearSqlArea(const std::string& path, std::string* error)
{
    sqlite3* db = nullptr;
    if (int code = cvn_admin_open_raw(path, false, &db, error))
        return code;
    int code = CVN_OK;
    if (!HasTable(db, "CVN_SQLAREA") || !HasTable(db, "CVN_SQL_CHILD")) {
        *error = path + " records no shared SQL area (it has no CVN_SQLAREA and CVN_SQL_CHILD)";
        code = CVN_NO_SUCH_TABLE;
    } else if (sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM CVN_SQL_CHILD; DELETE FROM CVN_SQLAREA; COMMIT", nullptr,
                            nullptr, nullptr) != SQLITE_OK) {
        // sqlite3_exec stops at the first statement that fails, which may leave the transaction
        // open with the children already deleted. The ROLLBACK restores them, so both tables are
        // emptied or neither is. If BEGIN itself failed, the ROLLBACK merely returns an error that
        // nobody reads.
        code = Failed(db, error);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
    return code;
}

int CVN_StartTrace(const std::string& path, const std::string& trace_path, long long* collection, std::string* error)
{
    std::error_code ec;
    // Makes the path independent of the working directory and folds dots without resolving links:
    // from /data/inst, ../t/./a.db becomes /data/t/a.db. The error_code overload reports failure
    // without throwing.
    const std::string file = std::filesystem::absolute(trace_path, ec).lexically_normal().string();
    CvnTraceCatalogue cat;
    sqlite3* trace = nullptr;
    std::pair<unsigned long long, unsigned long long> identity;
    if (int code = cvn_trace_open(file, &trace, &cat, &identity, error))
        return code;
    // Lets calls on the trace database wait up to 30 seconds for another connection's lock before
    // failing as busy.
    sqlite3_busy_timeout(trace, 30000);
    sqlite3* db = nullptr;
    if (int code = cvn_admin_open_raw(path, false, &db, error)) {
        sqlite3_close_v2(trace);
        return code;
    }
    int code = CVN_OK;
    // The tables are created outside the transaction, so they remain even if the start is refused.
    // The immediate lock then covers everything from the check for an active collection to the
    // insert, so two starts cannot both find none active.
    if (sqlite3_exec(db, kTraceTables, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        code = Failed(db, error);
    sqlite3_stmt* st = nullptr;
    if (code == CVN_OK &&
        sqlite3_prepare_v2(db, "SELECT COLLECTION_ID, TRACE_FILE FROM CVN_TRACE WHERE STOPPED IS NULL", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        *error = "collection " + Text(st, 0) + " (" + cvn_trace_file_path(path, Text(st, 1)) +
            ") is active already; stop it first";
        code = CVN_NAME_IN_USE;
    }
    sqlite3_finalize(st);
    // The trace database commits its rows before the instance records the collection, so an active
    // row in CVN_TRACE refers to an id already registered there. Only the file name is passed on:
    // /data/db/main.db is registered as main.db.
    if (code == CVN_OK)
        code = RegisterCollection(trace, cat, std::filesystem::path(path).filename().string(), collection, error);
    // TRACE_FILE holds what cvn_trace_file_record returns, not necessarily a usable path. The
    // readers here pass it through cvn_trace_file_path with the same instance path, so the two
    // calls must stay a pair.
    if (code == CVN_OK &&
        !Run(db, "INSERT INTO CVN_TRACE (COLLECTION_ID, TRACE_FILE, STARTED) VALUES (?3, ?1, ?2)",
             {cvn_trace_file_record(path, file), cvn_stamp_now().date}, {*collection}))
        code = Failed(db, error);
    if (code == CVN_OK && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        code = Failed(db, error);
    if (code != CVN_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    sqlite3_close_v2(trace);
    return code;
}

int CVN_StopTrace(const std::string& path, std::string* error)
{
    sqlite3* db = nullptr;
    if (int code = cvn_admin_open_raw(path, false, &db, error))
        return code;
    int code = CVN_OK;
    long long id = 0;
    std::string file;
    sqlite3_stmt* st = nullptr;
    // The tests run left to right, so no query is prepared when the table is missing, and `st`
    // stays null, which sqlite3_finalize accepts.
    if (!HasTable(db, "CVN_TRACE") ||
        sqlite3_prepare_v2(db, "SELECT COLLECTION_ID, TRACE_FILE FROM CVN_TRACE WHERE STOPPED IS NULL", -1, &st,
                           nullptr) != SQLITE_OK ||
        sqlite3_step(st) != SQLITE_ROW) {
        *error = "no collection is active on " + path;
        code = CVN_NO_DATA;
    } else {
        id = sqlite3_column_int64(st, 0);
        file = cvn_trace_file_path(path, Text(st, 1));
    }
    sqlite3_finalize(st);
    const std::string now = cvn_stamp_now().date;
    // A filled STOPPED is what ends a collection, since CVN_StartTrace and CVN_TraceStatus treat
    // NULL as active.
    if (code == CVN_OK && !Run(db, "UPDATE CVN_TRACE SET STOPPED = ?1 WHERE STOPPED IS NULL", {now}))
        code = Failed(db, error);
    sqlite3_close_v2(db);
    // The trace database notes the end when it can be reached; the instance
    // has stopped tracing either way.
    sqlite3* trace = nullptr;
    CvnTraceCatalogue cat;
    std::pair<unsigned long long, unsigned long long> identity;
    std::string ignored;
    // Errors from here on go to `ignored` or are dropped, so neither the return code nor the
    // caller's message changes when the trace database cannot be updated. If the stop itself
    // failed, the open is skipped and `trace` stays null, which sqlite3_close_v2 accepts.
    if (code == CVN_OK && cvn_trace_open(file, &trace, &cat, &identity, &ignored) == CVN_OK) {
        sqlite3_busy_timeout(trace, 30000);
        const std::string collection = cvn_trace_table(trace, "COLLECTION");
        if (HasColumn(trace, collection, "END_TIME"))
            Run(trace, "UPDATE " + cvn_quote_name(collection) + " SET END_TIME = ?1 WHERE COLLECTION_ID = ?2", {now},
                {id});
    }
    sqlite3_close_v2(trace);
    return code;
}

int CVN_TraceStatus(const std::string& path, CVN_TraceState* state, std::string* error)
{
    *state = CVN_TraceState{};
    sqlite3* db = nullptr;
    if (int code = cvn_admin_open_raw(path, true, &db, error))
        return code;
    sqlite3_stmt* st = nullptr;
    // An active collection sorts first because STOPPED IS NULL yields 1 for it; otherwise the
    // highest TRACE_ID wins. With row 5 active and row 6 stopped, row 5 is reported. Without the
    // table or a row, the state keeps its reset values and the call still returns CVN_OK.
    if (HasTable(db, "CVN_TRACE") &&
        sqlite3_prepare_v2(db,
                           "SELECT COLLECTION_ID, TRACE_FILE, STARTED, STOPPED, LAST_FAILURE, FAILED_AT FROM CVN_TRACE"
                           " ORDER BY STOPPED IS NULL DESC, TRACE_ID DESC LIMIT 1",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        state->any = true;
        state->collection = sqlite3_column_int64(st, 0);
        state->trace_file = cvn_trace_file_path(path, Text(st, 1));
        state->started = Text(st, 2);
        // The type is read before Text touches the column, since SQLite leaves the type undefined
        // after a conversion. Text would also turn NULL into an empty string and hide the
        // difference.
        state->active = sqlite3_column_type(st, 3) == SQLITE_NULL;
        state->stopped = Text(st, 3);
        state->last_failure = Text(st, 4);
        state->failed_at = Text(st, 5);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return CVN_OK;
}
