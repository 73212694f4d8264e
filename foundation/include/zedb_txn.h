// Transactions: the scope objects through which every repository and target
// statement of the suite runs.
//
// A transaction only counts (zedb_connection.h): the database commit or
// rollback happens when a transaction ends and afterwards both counts of its
// connection are 0, and the operation that ends it decides which. So the
// outermost transaction on a connection decides for everything done since the
// last database commit or rollback: an inner Rollback undoes nothing by
// itself, an inner Commit commits nothing, and an outer transaction destroyed
// without Commit rolls back what its inner transactions committed.
// CheckpointCommit commits at once and leaves the counts.
//
// Statements: inputs are a list of typed values (ZEVABaseType) bound by
// placeholder number in list order (":1", ":2", ...; a value may be used
// several times and in any order in the text); outputs are a list of typed
// values that receive the columns in column order. A missing value is bound
// as it is (-999, "-999"); a NULL column sets the value missing. How each
// kind travels:
//
// | kind                 | bound as                          | fetched from              |
// |----------------------|-----------------------------------|---------------------------|
// | integer              | 32-bit integer                    | integer (reals truncated toward zero); outside 32 bits: ZEEX_IntegerOverflow |
// | integer, unsigned    | 32-bit unsigned integer           | 0 .. 4294967295 as its bits; else as integer |
// | integer, hundredths  | number with two decimals (-999 when missing) | number x 100, rounded |
// | floating             | double                            | double; above 3.4028235e38 missing |
// | text                 | text (empty text is NULL)         | text of any length        |
// | date                 | date (unset: NULL)                | date column or text "MM/DD/YYYY HH24:MI:SS" (or "YYYY-MM-DD HH24:MI:SS"); NULL: unset |
// | row id               | 16-byte row id                    | 16-byte row id (NULL: zeros) |
// | decimal number       | its exact text                    | its exact text            |
//
// A statement run again and again (an insert per object, a lookup per row)
// can be named by a ZEDB_Statement instead of its text: each connection
// keeps it parsed, with its inputs bound and its outputs defined, from its
// first use until the connection closes, so a later use binds and executes
// only. The results, messages and codes are those of the same text run as a
// one-shot statement.
//
// Results: Select returns ZEDB_K_ROW (7083) for a row and ZEDB_K_NO_ROW
// (7022) when there is none (the values are then left as they were). Failures are numbered messages with
// the SQL text (never a bound value) and ZEEX_DatabaseException; a failing
// statement leaves the counts alone, and the destructors of the caller's
// transactions roll back.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "zedb_connection.h"
#include "zest_string.h"

class ZELI_List;
class ZEDB_Stream;
class ZEDB_Values;

// What Select returns: a row was fetched / there is none.
constexpr long ZEDB_K_ROW = 7083;
constexpr long ZEDB_K_NO_ROW = 7022;

// The text of a statement kept prepared on every connection it runs on.
// Meant for texts fixed for the life of the process (a static or a
// namespace-scope constant): each statement object takes a number of its
// own, and a connection keeps at most a few dozen statements, running the
// others as one-shot statements.
class ZEDB_Statement {
public:
    // A copy of sql.
    explicit ZEDB_Statement(const char* sql) : m_sql(sql), m_number(s_count++) { }
    ZEDB_Statement(const ZEDB_Statement&) = delete;
    ZEDB_Statement& operator=(const ZEDB_Statement&) = delete;

    const ZEST_String& Sql() const { return m_sql; }
    // The statement's number, unique in the process (where a connection
    // keeps its stream).
    std::size_t Number() const { return m_number; }

private:
    ZEST_String m_sql;
    std::size_t m_number;
    static inline std::atomic<std::size_t> s_count{0};
};

class ZEDB_Txn {
public:
    // Closes an open stream (a failure leaves its messages signalled).
    virtual ~ZEDB_Txn();
    ZEDB_Txn(const ZEDB_Txn&) = delete;
    ZEDB_Txn& operator=(const ZEDB_Txn&) = delete;

    // Opens a statement kept open for Select() (a query) or for
    // ZEDB_ReadWriteTxn::ExecuteSql(binds, rows) (any statement) on a copy
    // of sql. binds and results may be null; the lists and their values
    // must live as long as the stream. A stream already open: message 7086,
    // ZEEX_DatabaseException 7086. Failures: 7016 (7012 when no cursor can
    // be opened), 7018 / 7019 when the result values do not match the
    // columns; the stream is then not kept.
    void OpenStream(const ZEST_String& sql, ZELI_List* binds, ZELI_List* results);
    // A stream reads its lists at every fetch: lists made for the call
    // alone would be gone by then, so temporaries are refused at compile time.
    void OpenStream(const ZEST_String&, ZEDB_Values&&, ZEDB_Values&&) = delete;
    void OpenStream(const ZEST_String&, ZEDB_Values&&, ZELI_List*) = delete;
    void OpenStream(const ZEST_String&, ZELI_List*, ZEDB_Values&&) = delete;
    // The same on the connection's kept stream of statement (a listing run
    // again and again): the first listing parses it, later ones bind and
    // execute only. Select() fetches its rows and CloseStream ends the use
    // (the unread rows are dropped, the statement stays prepared). While a
    // listing of statement is open on the connection, another one (and a
    // Select or ExecuteSql of statement) runs on a stream of its own, as
    // OpenStream(statement.Sql(), ...) does; so do lists that do not fit
    // the kept stream. Results, messages and codes are the one-shot's.
    void OpenStream(const ZEDB_Statement& statement, ZELI_List* binds, ZELI_List* results);
    void OpenStream(const ZEDB_Statement&, ZEDB_Values&&, ZEDB_Values&&) = delete;
    void OpenStream(const ZEDB_Statement&, ZEDB_Values&&, ZELI_List*) = delete;
    void OpenStream(const ZEDB_Statement&, ZELI_List*, ZEDB_Values&&) = delete;
    // Fetches the next row of the open stream into its result values (the
    // first call executes the query): ZEDB_K_ROW, or ZEDB_K_NO_ROW when
    // there are no more rows. No open stream: message 7072, ZEEX_DatabaseException 7072.
    long Select();
    // One-shot query: executes sql and fetches its first row into results;
    // ZEDB_K_ROW, or ZEDB_K_NO_ROW (the values are then unchanged).
    long Select(const ZEST_String& sql, ZELI_List* binds, ZELI_List* results);
    // The same on the connection's kept stream of statement.
    long Select(const ZEDB_Statement& statement, ZELI_List* binds, ZELI_List* results);
    // Whether a text of the row the last Select fetched held a zero byte
    // (false after a call that fetched none): the result value holds only
    // what came before it. A reader of outside data (a target's statement
    // texts) leaves such a row out rather than take a cut text for whole.
    bool TextCut() const { return m_textCut; }
    // With TextCut: the whole bytes of the first text of that row that held
    // a zero byte, so that a message can name the object whole (made
    // visible: zest_visible), and two names cut to the same text apart.
    const std::string& CutText() const { return m_cutText; }
    // Closes the open stream (nothing when none is open). A close failure
    // (7016) is thrown after the stream is forgotten.
    void CloseStream();

    // 1 from construction until Commit or Rollback.
    int32_t Active() const { return m_active; }
    ZEDB_Connection& Connection() const { return *m_connection; }

protected:
    // Active, no stream; the subclass counts.
    explicit ZEDB_Txn(ZEDB_Connection& connection);

    // The stream for a statement: the open one, or 7072.
    ZEDB_Stream& OpenedStream();
    // The next row of stream, noting whether a text of it was cut.
    long Fetched(ZEDB_Stream& stream);
    // Forgets the open stream, closing it or ending the use of the kept
    // stream (for the destructors: a failure leaves its messages signalled).
    void DropStream() noexcept;
    // The connection's kept stream of statement, readied for one use with
    // binds and results (opened on its first use, or again when the results
    // no longer fit what it defined); null when the connection keeps none
    // for it (the caller then runs a one-shot stream). The use ends with
    // EndKept.
    ZEDB_Stream* Kept(const ZEDB_Statement& statement, ZELI_List* binds, ZELI_List* results);
    // Ends the use of the kept stream: ok, its query is ended and the stream
    // stays for the next use; else (a failure left it in an unknown state)
    // the connection drops it.
    void EndKept(const ZEDB_Statement& statement, bool ok);
    // The connection's kept stream of statement while a use holds it; null
    // once the connection has dropped it.
    ZEDB_Stream* KeptInUse(const ZEDB_Statement& statement) const;

    ZEDB_Connection* m_connection;
    std::unique_ptr<ZEDB_Stream> m_stream;
    // The statement whose kept stream is the open stream (not m_stream), and
    // whether a call on it failed (the use then ends by dropping it).
    const ZEDB_Statement* m_keptOpen = nullptr;
    // A text of the row fetched last held a zero byte (TextCut).
    bool m_textCut = false;
    std::string m_cutText;
    bool m_keptFailed = false;
    int32_t m_active = 1;
};

class ZEDB_ReadOnlyTxn : public ZEDB_Txn {
public:
    // Still active: closes the open stream, then the Rollback path (a
    // failure leaves its messages signalled; a destructor cannot throw).
    ~ZEDB_ReadOnlyTxn() override;
    // End the transaction: CommitReadOnlyTxn / RollbackReadOnlyTxn of the
    // connection. A transaction ends once: on an ended one both do nothing.
    // The transaction has ended even when the database call fails.
    void Commit();
    void Rollback();

protected:
    // Read-only count + 1.
    explicit ZEDB_ReadOnlyTxn(ZEDB_Connection& connection);
};

class ZEDB_ReadWriteTxn : public ZEDB_Txn {
public:
    // As ZEDB_ReadOnlyTxn, on the read-write count.
    ~ZEDB_ReadWriteTxn() override;
    void Commit();
    void Rollback();

    // Executes a statement on its own cursor; the rows it processed go into
    // *rows when rows is not null. Failure: 7016 with the SQL text.
    void ExecuteSql(const ZEST_String& sql, ZELI_List* binds, long* rows = nullptr);
    // The same on the connection's kept stream of statement.
    void ExecuteSql(const ZEDB_Statement& statement, ZELI_List* binds, long* rows = nullptr);
    // Executes the open stream again, binding binds first when not null
    // (else the values last bound are used again); rows processed into
    // *rows. No open stream: 7072. An open query is positioned before its
    // first row: Select() then fetches it.
    void ExecuteSql(ZELI_List* binds, long* rows = nullptr);
    // ExecuteSql(sql, binds); the same on the connection's kept stream of
    // statement.
    void Insert(const ZEST_String& sql, ZELI_List* binds);
    void Update(const ZEST_String& sql, ZELI_List* binds);
    void Insert(const ZEDB_Statement& statement, ZELI_List* binds);
    void Update(const ZEDB_Statement& statement, ZELI_List* binds);
    // ExecuteSql(binds) on the open stream.
    void Insert(ZELI_List* binds);
    // Executes; no row processed: message 7013 with the SQL text and
    // ZEEX_DatabaseException 7013 (no return code).
    void Delete(const ZEST_String& sql, ZELI_List* binds);
    void Delete(const ZEDB_Statement& statement, ZELI_List* binds);
    // Executes; 7083 when rows were processed, else 7013 (no message, no
    // exception).
    long DeleteIfExists(const ZEST_String& sql, ZELI_List* binds);
    long DeleteIfExists(const ZEDB_Statement& statement, ZELI_List* binds);
    // Database commit now (ZEDB_Connection::Commit); the counts stay.
    void CheckpointCommit();

protected:
    // Read-write count + 1.
    explicit ZEDB_ReadWriteTxn(ZEDB_Connection& connection);
};

// Transactions on the manager's connections: their constructors throw 7069
// (repository) / 7085 (target) before counting when it is not connected.
class ZEDB_ReadOnlyRepositoryTxn : public ZEDB_ReadOnlyTxn {
public:
    ZEDB_ReadOnlyRepositoryTxn();
};

class ZEDB_ReadWriteRepositoryTxn : public ZEDB_ReadWriteTxn {
public:
    ZEDB_ReadWriteRepositoryTxn();
};

class ZEDB_ReadOnlyTargetTxn : public ZEDB_ReadOnlyTxn {
public:
    ZEDB_ReadOnlyTargetTxn();
};

class ZEDB_ReadWriteTargetTxn : public ZEDB_ReadWriteTxn {
public:
    ZEDB_ReadWriteTargetTxn();
};

// One unit of work on the repository that is kept whole or not at all,
// also inside a caller's transaction (the GUI's or the road's collection
// run, whose commit would otherwise keep half of a failed import: an inner
// rollback undoes nothing). When the caller holds a repository transaction
// open, the unit starts with a savepoint of the given name; unless Keep() is
// called, the end of the unit rolls back to it, so nothing the unit stored
// (rows, status marks) stays while what the caller did before does. Without
// a caller's transaction the unit's own transaction is the whole and this
// does nothing. A failure to take back (the savepoint gone with a commit
// meanwhile) is dropped: the unit's own failure is the one reported.
class ZEDB_RepositoryUnit {
public:
    // name: an SQL name, constant for the unit's kind.
    explicit ZEDB_RepositoryUnit(const char* name);
    ~ZEDB_RepositoryUnit();
    ZEDB_RepositoryUnit(const ZEDB_RepositoryUnit&) = delete;
    ZEDB_RepositoryUnit& operator=(const ZEDB_RepositoryUnit&) = delete;

    // What the unit stored stays (with the caller's transaction).
    void Keep() { m_kept = true; }

private:
    const char* m_name;
    bool m_marked = false;
    bool m_kept = false;
};
