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
    // Rolls back what is not committed and ends the session. Cursors still open
    // on it become unusable (their calls return CVN_NOT_LOGGED_ON).
    int LogOff();

    // Makes the open transaction permanent / undoes it. Without an open
    // transaction both succeed and do nothing. Open read cursors keep their
    // remaining rows.
    int Commit();
    int Rollback();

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

    // Parses a statement (Corvan dialect, one statement, no terminating ";").
    // Earlier binds and defines are dropped. Errors: CVN_INVALID_SQL,
    // CVN_NO_SUCH_TABLE, CVN_INVALID_IDENTIFIER, CVN_NO_SUCH_LINK, ...
    int Parse(std::string_view sql);

    // Binds placeholder ":number" to the value at `data` of `length` bytes and
    // external type `type` (CVN_EXT_*). The value is read at each Execute, so
    // the caller keeps it alive and may change it between executions. A NULL
    // value: `indicator` pointing at -1, or an empty text (Corvan treats empty
    // text as NULL). A number the statement does not use: CVN_BAD_VARIABLE.
    int Bind(int number, const void* data, int length, int type, const std::int16_t* indicator = nullptr);

    // Describes select-list column `position` (from 1); past the last column:
    // CVN_NOT_IN_SELECT_LIST.
    int Describe(int position, CVN_ColumnDesc* desc);
    // Number of columns of the parsed query (0 for other statements).
    int ColumnCount() const;

    // Defines where column `position` goes at each fetch: `length` bytes at
    // `buffer` as external type `type`. At each fetched row: `indicator` gets 0,
    // -1 for NULL (the buffer then holds the missing value: -999, -999.0 or
    // "-999"; a row id gets zero bytes), or the full length when the text was
    // cut; `returned_length` the bytes written (without terminator);
    // `column_code` 0 or the column's own code (CVN_TRUNCATED, CVN_OVERFLOW,
    // CVN_INVALID_NUMBER, CVN_INVALID_ROWID). A text cut to the buffer makes
    // the fetch return CVN_TRUNCATED; ColumnText gives the whole value.
    int Define(int position, void* buffer, int length, int type, std::int16_t* indicator = nullptr,
               std::uint32_t* returned_length = nullptr, std::uint16_t* column_code = nullptr);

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
