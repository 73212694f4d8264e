// The CVN73 database call interface: log-ons (connections) and cursors.
//
// A CVN_Logon is one session on a Corvan database named by a service; a
// CVN_Cursor runs one statement at a time on a log-on. Statements are written
// in the Corvan dialect and translated for the embedded engine (see
// cvn_dialect.h). Inputs are bound by placeholder number (":1" ... ":255"),
// outputs defined by select-list position, both with an external type and a
// length, by address: bound values are read when the statement executes,
// defined buffers written at each fetch.
//
// Transactions are implicit: the first statement that writes opens one, and
// only Commit or Rollback (or a COMMIT / ROLLBACK statement) ends it. Reading
// never takes the write lock, so other processes can write while a session
// reads. Data definition statements commit first, as on the Corvan server.
//
// Every call returns 0 or a code of cvn_codes.h; the code also stays in
// ReturnCode(). The interface is not thread-safe, except CVN_Logon::Cancel
// and the cancel flag, which exist to stop a call running on another thread
// or interrupted by a signal.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cvn_codes.h"

class CVN_Cursor;

// SQL function code of a parsed statement (CVN_Cursor::SqlFunction): what
// kind of statement it is. 3, 4, 5 and 9 are the four the console relies
// on; the others are this layer's own.
enum CVN_SqlFunction : int {
    CVN_SQL_NONE = 0,  // nothing parsed
    CVN_SQL_CREATE = 1,
    CVN_SQL_ALTER = 2,
    CVN_SQL_INSERT = 3,
    CVN_SQL_SELECT = 4,  // also WITH ... SELECT
    CVN_SQL_UPDATE = 5,
    CVN_SQL_DROP = 6,
    CVN_SQL_GRANT = 7,  // GRANT and REVOKE
    CVN_SQL_ANALYZE = 8,
    CVN_SQL_DELETE = 9,
    CVN_SQL_TRUNCATE = 10,
    CVN_SQL_COMMIT = 11,
    CVN_SQL_ROLLBACK = 12,  // also ROLLBACK TO SAVEPOINT
    CVN_SQL_SAVEPOINT = 13,
    CVN_SQL_BLOCK = 14,  // BEGIN ... END
    CVN_SQL_OTHER = 15,  // LOCK TABLE, COMMENT, SET, RENAME, ...
};

// Call-interface function code: the last call made on a cursor
// (CVN_Cursor::LastCall).
enum CVN_CallFunction : int {
    CVN_CALL_NONE = 0,
    CVN_CALL_OPEN = 1,
    CVN_CALL_CLOSE = 2,
    CVN_CALL_PARSE = 3,
    CVN_CALL_BIND = 4,  // by number
    CVN_CALL_BIND_NAME = 5,
    CVN_CALL_DESCRIBE = 6,
    CVN_CALL_DEFINE = 7,  // Define and DefineArray
    CVN_CALL_EXECUTE = 8,
    CVN_CALL_FETCH = 9,  // Fetch and FetchArray
    CVN_CALL_EXECUTE_FETCH = 10,  // ExecuteAndFetch and ExecuteAndFetchArray
    CVN_CALL_CANCEL = 11,
    CVN_CALL_COLUMN = 12,  // ColumnText and ColumnLength
};

// Describes one column of a query (CVN_Cursor::Describe).
struct CVN_ColumnDesc {
    std::string_view name;  // column name as the select list gives it; valid until the cursor re-parses or closes
    int db_type = 0;  // CVN_DatabaseType from the declared column type; CVN_DB_VARCHAR for expressions
    int db_size = 0;  // declared size in bytes (0 when unknown)
    int display_size = 0;  // characters needed to show the value (0 when unknown)
    int precision = 0;  // NUMBER(p, s): p, else 0
    int scale = 0;  // NUMBER(p, s): s, else 0
};

class CVN_Logon {
public:
    CVN_Logon();
    ~CVN_Logon();  // logs off (rolling back) when still logged on
    CVN_Logon(const CVN_Logon&) = delete;
    CVN_Logon& operator=(const CVN_Logon&) = delete;

    // Logs on with "user/password@service". The service resolves through the
    // services file (environment variable CVN_SERVICES, "name = path" lines) to
    // a database file; "@service" may be left out when the file names a service
    // "default". Codes: CVN_NOT_AVAILABLE (unknown service, missing or
    // unreadable file, not a Corvan database), CVN_LOGON_DENIED (wrong user or
    // password). The password is checked against the database's own user table
    // and wiped from this layer's memory before the call returns; it is never
    // kept, logged or put in an error text. Already logged on: CVN_INVALID_SQL.
    int LogOn(std::string_view connect);
    // The same with the three parts given apart.
    int LogOn(std::string_view user, std::string_view password, std::string_view service);
    // A further session of a client that is logged on already: the same user
    // on the same database file as `verified`, whose log-on checked the
    // password, so none is checked here (the check's deliberately slow hash
    // runs once per client, not once per session). The user must still
    // exist (else CVN_LOGON_DENIED). `verified` not logged on:
    // CVN_NOT_LOGGED_ON; this one logged on already: CVN_INVALID_SQL.
    int LogOnAs(const CVN_Logon& verified);
    // Rolls back what is not committed and ends the session. Cursors still open
    // on it become unusable (their calls return CVN_NOT_LOGGED_ON).
    int LogOff();

    // Makes the open transaction permanent / undoes it. Without an open
    // transaction both succeed and do nothing. Open read cursors keep their
    // remaining rows. While the process-wide cancel flag is set, Commit
    // returns CVN_CANCELLED and the transaction stays open.
    int Commit();
    int Rollback();

    // Lets the session's next queries on its own database read one state of
    // it, as a read-only transaction does on the server: one read of the
    // engine instead of one per query, and figures that belong together
    // taken together. Another session's commit becomes visible again at
    // ReleaseSnapshot, Commit, Rollback, or the session's next write or data
    // definition (which release it first). Inside open work it does nothing
    // (the work reads one state already); held already: nothing.
    int HoldSnapshot();
    // Releases a held snapshot (nothing when none is held).
    void ReleaseSnapshot();

    // Autocommit of this log-on (off at log-on): while on, every statement
    // that changes data commits at its successful end, with whatever was
    // open before; a failing one is undone and leaves the open work as it
    // was. Switching commits nothing by itself.
    int SetAutoCommit(bool on);
    bool AutoCommit() const;

    // Interrupts the call running on this log-on (from any thread); that call
    // returns CVN_CANCELLED and the session stays usable.
    void Cancel();

    bool LoggedOn() const;
    // Code of the last call made on this log-on or one of its cursors.
    int ReturnCode() const;
    // Text of `code` into `buffer` (always terminated, cut to `size`); when
    // `code` is the last error of this log-on, the engine's detail follows the
    // standard text. Returns the length of the full text.
    std::size_t ErrorText(int code, char* buffer, std::size_t size) const;
    std::string ErrorText(int code) const;

    // The logged-on user (upper case) and service, empty when not logged on.
    const std::string& User() const;
    const std::string& Service() const;
    // True when the database link `name` (any case) is attached to this
    // log-on: defined in its database when it logged on (and checked then),
    // or attached since. Statements of this log-on read through it without a
    // further check.
    bool LinkAttached(std::string_view name) const;

    struct Impl;

private:
    friend class CVN_Cursor;
    friend int cvn_admin_open(CVN_Logon& logon, const std::string& path, std::string_view schema);
    std::unique_ptr<Impl> m_impl;
};

// Holds a log-on's snapshot for its lifetime (nothing for a null log-on).
class CVN_SnapshotScope {
public:
    explicit CVN_SnapshotScope(CVN_Logon* logon) : m_logon(logon)
    {
        if (m_logon)
            m_logon->HoldSnapshot();
    }
    ~CVN_SnapshotScope()
    {
        if (m_logon)
            m_logon->ReleaseSnapshot();
    }
    CVN_SnapshotScope(const CVN_SnapshotScope&) = delete;
    CVN_SnapshotScope& operator=(const CVN_SnapshotScope&) = delete;

private:
    CVN_Logon* m_logon;
};

class CVN_Cursor {
public:
    CVN_Cursor();
    ~CVN_Cursor();  // closes
    CVN_Cursor(const CVN_Cursor&) = delete;
    CVN_Cursor& operator=(const CVN_Cursor&) = delete;

    // Opens the cursor on a log-on. The log-on must outlive the cursor's use.
    int Open(CVN_Logon& logon);
    // Ends the statement and releases the cursor. Closing a closed cursor is 0.
    int Close();

    // Parses a statement (Corvan dialect, one statement, no terminating ";"),
    // or a block "BEGIN statement; ... END;" (INSERT, UPDATE, DELETE,
    // SELECT ... INTO :v, ..., :v := expression, NULL; it runs as one
    // statement: a failing one undoes the whole block and its code is
    // returned; SELECT ... INTO finding no row gives CVN_NO_DATA, more than
    // one CVN_TOO_MANY_ROWS). Earlier binds and defines are dropped. Errors:
    // CVN_INVALID_SQL (also what a block may not hold), CVN_NO_SUCH_TABLE,
    // CVN_INVALID_IDENTIFIER, CVN_NO_SUCH_LINK, ...
    int Parse(std::string_view sql);

    // Binds placeholder ":number" to the value at `data` of `length` bytes and
    // external type `type` (CVN_EXT_*; LONG, LONG RAW and RAW bytes pass as
    // they are, any length). The value is read at each Execute, so
    // the caller keeps it alive and may change it between executions. A NULL
    // value: `indicator` pointing at -1, or an empty text (Corvan treats empty
    // text as NULL). A number the statement does not use: CVN_BAD_VARIABLE.
    int Bind(int number, const void* data, int length, int type, const std::int16_t* indicator = nullptr);

    // Binds the placeholder `name` (":name" or "name", any case; every
    // occurrence of it) as Bind does. In a block the bind is in and out:
    // after a successful Execute the variable's value is written back to
    // `data` as a define of `length` bytes and type `type` would get it, with
    // `indicator` (-1 for NULL), `returned_length` and `column_code`
    // (CVN_NULL_FETCHED, CVN_TRUNCATED). A statement's placeholders are all
    // numbers or all names (else Parse gives CVN_BAD_VARIABLE); a name the
    // statement lacks: CVN_BAD_VARIABLE; one left unbound: CVN_NOT_ALL_BOUND
    // at Execute.
    int BindByName(std::string_view name, void* data, int length, int type, std::int16_t* indicator = nullptr,
                   std::uint32_t* returned_length = nullptr, std::uint16_t* column_code = nullptr);

    // Describes select-list column `position` (from 1); past the last column:
    // CVN_NOT_IN_SELECT_LIST. An expression is named by its text as written
    // (unless it has an alias) and described by the kind its text shows: a
    // number (display size 40), a date (19), the ROWID pseudo-column
    // (CVN_DB_ROWID), a column's function (MAX, NVL, ... of a column: that
    // column's type), else text of display size 2000.
    int Describe(int position, CVN_ColumnDesc* desc);
    // Number of columns of the parsed query (0 for other statements).
    int ColumnCount() const;

    // Defines where column `position` goes at each fetch: `length` bytes at
    // `buffer` as external type `type`. At each fetched row: `indicator` gets 0,
    // -1 for NULL (the buffer then holds the missing value: -999, -999.0 or
    // "-999"; a row id gets zero bytes), or the full length when the text was
    // cut; `returned_length` the bytes written (without terminator);
    // `column_code` 0 or the column's own code (CVN_NULL_FETCHED for a NULL,
    // which does not fail the fetch; CVN_TRUNCATED, CVN_OVERFLOW,
    // CVN_INVALID_NUMBER, CVN_INVALID_ROWID). A text cut to the buffer makes
    // the fetch return CVN_TRUNCATED when no indicator is given; ColumnText
    // gives the whole value.
    int Define(int position, void* buffer, int length, int type, std::int16_t* indicator = nullptr,
               std::uint32_t* returned_length = nullptr, std::uint16_t* column_code = nullptr);

    // Defines column `position` as a view of its text: at each fetched row
    // *text gets the column's text form as ColumnText gives it, whole (no
    // copy into a buffer, never cut); NULL gives "-999" with `indicator` -1
    // and `column_code` CVN_NULL_FETCHED, otherwise they get 0. The view is
    // valid until the next fetch, execute, parse or close, or a ColumnText
    // call for the same column.
    int DefineText(int position, std::string_view* text, std::int16_t* indicator = nullptr,
                   std::uint16_t* column_code = nullptr);

    // Array define: column `position` goes to element i of an array of `count`
    // elements of `length` bytes at `buffer` for the i-th row of each
    // FetchArray (element 0 for single-row fetches); `indicators`,
    // `returned_lengths` and `column_codes`, when given, are arrays of `count`
    // cells. Otherwise as Define.
    int DefineArray(int position, void* buffer, int length, int type, int count, std::int16_t* indicators = nullptr,
                    std::uint32_t* returned_lengths = nullptr, std::uint16_t* column_codes = nullptr);

    // Runs the statement with the current bind values. A query is positioned
    // before its first row; for other statements RowsProcessed() says how many
    // rows changed. Executing again restarts the statement.
    int Execute();
    // Execute, then Fetch of the first row (CVN_NO_DATA when there is none).
    int ExecuteAndFetch();
    // Fetches the next row into the defined buffers. No more rows: CVN_NO_DATA,
    // and the buffers are left as they were.
    int Fetch();

    // Fetches up to `rows` rows into elements 0, 1, ... of the array defines
    // (every define must have at least `rows` elements: else CVN_BAD_VARIABLE).
    // *delivered gets the rows this call wrote. Returns 0 when all `rows` came,
    // CVN_NO_DATA when the result ended first (the rows before the end are
    // delivered all the same), or the code of the row that failed.
    // RowsProcessed() counts every row fetched since the execute.
    int FetchArray(int rows, int* delivered);
    // Execute, then FetchArray.
    int ExecuteAndFetchArray(int rows, int* delivered);

    // After a fetched row: the text form of column `position` as external type
    // CVN_EXT_STRING would give it, whole (no length limit); NULL gives "-999"
    // and sets *is_null. Valid until the next fetch, execute, parse or close.
    // Outside a row or past the last column: a non-zero code and an empty view.
    int ColumnText(int position, std::string_view* text, bool* is_null = nullptr);
    // After a fetched row: the full length in bytes of column `position` as
    // a text or LONG define gets it (0 for NULL), also when the define was
    // shorter, so that a define of that size takes the value whole.
    int ColumnLength(int position, std::uint32_t* length);

    // Ends the cursor's query: its unread rows are dropped, the parsed
    // statement, binds and defines stay, and Fetch gives
    // CVN_FETCH_OUT_OF_SEQUENCE until the next Execute. Without a running
    // query it does nothing. (CVN_Logon::Cancel interrupts a running call.)
    int Cancel();

    // The SQL function code of the parsed statement (CVN_SqlFunction;
    // CVN_SQL_NONE before a parse).
    int SqlFunction() const;
    // The call-interface function code of the last call made on this cursor
    // (CVN_CallFunction).
    int LastCall() const;

    // Rows fetched so far (query) or rows changed by the last execution.
    long long RowsProcessed() const;
    // Code of the last call on this cursor.
    int ReturnCode() const;
    bool IsOpen() const;
    // The log-on the cursor is open on, or null.
    CVN_Logon* Logon() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Process-wide cancel flag: while `*flag` is non-zero, every running call of
// every log-on stops with CVN_CANCELLED at its next check (a check every few
// thousand engine steps and at the start of each execute and fetch). The
// flag belongs to the caller (typically set by a signal handler, cleared by
// the code that handles the cancel); the layer only reads it. Null turns the
// check off. Call it before any log-on exists or while none is busy.
void CVN_SetCancelFlag(const volatile std::sig_atomic_t* flag);

// Busy timeout in milliseconds for new log-ons: how long a write waits for
// another process's write lock before CVN_BUSY. Default 30000, or the
// environment variable CVN_BUSY_TIMEOUT when it holds a number.
void CVN_SetBusyTimeout(int milliseconds);

// Process-wide wait hook: while a write waits for the write lock that
// another log-on holds (another program's, or another log-on of this
// process), the layer calls hook(waited) about every 200 ms with the
// milliseconds waited so far, between its attempts and never inside an
// engine call, so that the caller can keep its windows painted and say
// why it waits. A non-zero answer ends the wait at once (CVN_BUSY). The
// wait still ends at the log-on's busy timeout. The hook must not use the
// log-on that waits; it must not throw. Null: the write waits without calls.
using CVN_WaitHook = int (*)(int waited);
void CVN_SetWaitHook(CVN_WaitHook hook);
