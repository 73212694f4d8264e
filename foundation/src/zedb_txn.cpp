// The transaction classes: counting on their connection, statements through
// streams, and the ends of a transaction.
#include "zedb_txn.h"

#include <string>

#include "zedb_stream.h"
#include "zeex_exception.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zeut_msgids.h"

namespace {

// Statements a connection keeps prepared at most; the others run as one-shot
// statements.
constexpr std::size_t kMaxKept = 64;

}  // namespace

using zedb_detail::Fail;

// ---------------------------------------------------------------------------
// ZEDB_Txn

ZEDB_Txn::ZEDB_Txn(ZEDB_Connection& connection) : m_connection(&connection) { }

// The derived destructors have already called DropStream, so this call then finds nothing open; it
// matters when a derived constructor throws and only this destructor runs.
ZEDB_Txn::~ZEDB_Txn()
{
    DropStream();
}

// Looks the statement's slot up afresh instead of holding a stream pointer, so a stream that has
// left m_kept since it was opened reads as null rather than as a dangling address. An idle stream
// reads as null too.
ZEDB_Stream* ZEDB_Txn::KeptInUse(const ZEDB_Statement& statement) const
{
    const ZEDB_Connection& c = *m_connection;
    const std::size_t n = statement.Number();
    if (n >= c.m_kept.size() || !c.m_kept[n] || !c.m_kept[n]->m_inUse)
        return nullptr;
    return c.m_kept[n].get();
}

ZEDB_Stream& ZEDB_Txn::OpenedStream()
{
    // The transaction's own stream and a kept one exclude each other, because both OpenStream
    // methods refuse to start while either is set.
    if (m_stream)
        return *m_stream;
    if (m_keptOpen)
        if (ZEDB_Stream* kept = KeptInUse(*m_keptOpen))
            return *kept;
    Fail(ZEUT_MSG_NO_STREAM);
}

// Called from destructors, so nothing may escape. A kept stream goes through CloseStream, which
// settles its slot in the connection's table; the transaction's own stream is simply destroyed.
void ZEDB_Txn::DropStream() noexcept
{
    try {
        if (m_keptOpen)
            CloseStream();
    } catch (...) {
        // The failure's messages stay pending for the caller's report.
    }
    m_stream.reset();
}

// Returns the connection's stream for this statement, opened with the given lists, or null when
// the caller must run the text as a one-shot statement. Each non-null result must be ended with
// EndKept.
ZEDB_Stream* ZEDB_Txn::Kept(const ZEDB_Statement& statement, ZELI_List* binds, ZELI_List* results)
{
    ZEDB_Connection& c = *m_connection;
    const std::size_t n = statement.Number();
    // The statement number is the index, so number 10 on an empty table makes 11 slots, ten of
    // them empty. m_keptCount counts the filled slots only and is what the limit applies to.
    if (n >= c.m_kept.size()) {
        if (c.m_keptCount >= kMaxKept)
            return nullptr;
        c.m_kept.resize(n + 1);
    }
    // The reference is taken after the resize, which may move the slots.
    std::unique_ptr<ZEDB_Stream>& kept = c.m_kept[n];
    if (kept) {
        // A use inside a use of the same statement runs on its own stream.
        if (kept->m_inUse)
            return nullptr;
        if (kept->Reuse(binds, results))
            return kept.get();
        // A stream that cannot be reused gives up its place first. With 64 kept the count falls to
        // 63, so the check below lets the replacement in.
        kept.reset();
        --c.m_keptCount;
    }
    if (c.m_keptCount >= kMaxKept)
        return nullptr;
    auto stream = std::make_unique<ZEDB_Stream>(c, statement.Sql(), true);
    // The slot and the count change only after this has succeeded; a failing parse leaves the slot
    // empty and the count right.
    stream->OpenParseBind(binds, results);
    stream->m_inUse = true;
    kept = std::move(stream);
    ++c.m_keptCount;
    return kept.get();
}

// Gives the stream back for later use, or destroys it after a failure so that the next use
// prepares a new one. The number is not checked against the table, so call this only after Kept or
// KeptInUse has returned a stream.
void ZEDB_Txn::EndKept(const ZEDB_Statement& statement, bool ok)
{
    std::unique_ptr<ZEDB_Stream>& kept = m_connection->m_kept[statement.Number()];
    if (!kept)
        return;
    if (ok) {
        try {
            kept->Release();
            return;
        } catch (...) {
            // A stream whose release failed is not kept either; the caller still gets the
            // exception.
            kept.reset();
            --m_connection->m_keptCount;
            throw;
        }
    }
    kept.reset();
    --m_connection->m_keptCount;
}

void ZEDB_Txn::OpenStream(const ZEST_String& sql, ZELI_List* binds, ZELI_List* results)
{
    if (m_stream || m_keptOpen)
        Fail(ZEUT_MSG_STREAM_OPEN, &OpenedStream().Sql());
    auto stream = std::make_unique<ZEDB_Stream>(*m_connection, sql, true);
    stream->OpenParseBind(binds, results);
    // Ownership passes only once the statement is open, so a failure above leaves the transaction
    // without a stream.
    m_stream = std::move(stream);
}

void ZEDB_Txn::OpenStream(const ZEDB_Statement& statement, ZELI_List* binds, ZELI_List* results)
{
    if (m_stream || m_keptOpen)
        Fail(ZEUT_MSG_STREAM_OPEN, &OpenedStream().Sql());
    // Without a kept stream the other overload opens one owned by the transaction, and m_keptOpen
    // stays null.
    if (!Kept(statement, binds, results)) {
        OpenStream(statement.Sql(), binds, results);
        return;
    }
    // Only the address is stored, so the statement must outlive the open stream.
    m_keptOpen = &statement;
    m_keptFailed = false;
}

long ZEDB_Txn::Select()
{
    ZEDB_Stream& stream = OpenedStream();
    m_textCut = false;
    if (!m_keptOpen)
        return Fetched(stream);
    try {
        return Fetched(stream);
    } catch (...) {
        // Remembered for CloseStream, which then discards the kept stream instead of releasing it.
        // The transaction's own stream needs no mark, as it is destroyed in either case.
        m_keptFailed = true;
        throw;
    }
}

long ZEDB_Txn::Fetched(ZEDB_Stream& stream)
{
    const long status = stream.Fetch();
    // The cut mark and text describe the row just fetched; any other status clears both.
    m_textCut = status == ZEDB_K_ROW && stream.TextCut();
    m_cutText = m_textCut ? stream.CutText() : std::string();
    return status;
}

long ZEDB_Txn::Select(const ZEST_String& sql, ZELI_List* binds, ZELI_List* results)
{
    // Cleared before the statement is opened, so a failing open does not leave the mark of an
    // earlier row.
    m_textCut = false;
    ZEDB_Stream stream(*m_connection, sql, false);
    stream.OpenParseBind(binds, results);
    long status = Fetched(stream);
    stream.Close();
    return status;
}

long ZEDB_Txn::Select(const ZEDB_Statement& statement, ZELI_List* binds, ZELI_List* results)
{
    m_textCut = false;
    ZEDB_Stream* stream = Kept(statement, binds, results);
    if (!stream)
        return Select(statement.Sql(), binds, results);
    long status;
    try {
        status = Fetched(*stream);
    } catch (...) {
        EndKept(statement, false);
        throw;
    }
    // Stands outside the try block, so a release that throws is not followed by a second EndKept.
    EndKept(statement, true);
    return status;
}

void ZEDB_Txn::CloseStream()
{
    if (const ZEDB_Statement* statement = m_keptOpen) {
        // Cleared before EndKept, which may throw: the transaction then counts as closed and can
        // open another stream. Moving m_stream out below has the same effect.
        m_keptOpen = nullptr;
        if (KeptInUse(*statement))
            EndKept(*statement, !m_keptFailed);
        return;
    }
    std::unique_ptr<ZEDB_Stream> stream = std::move(m_stream);
    if (stream)
        stream->Close();
}

// ---------------------------------------------------------------------------
// ZEDB_ReadOnlyTxn

ZEDB_ReadOnlyTxn::ZEDB_ReadOnlyTxn(ZEDB_Connection& connection) : ZEDB_Txn(connection)
{
    // If this throws, the destructor of this class does not run, so a transaction that never
    // started is not rolled back.
    connection.StartReadOnlyTxn();
}

// The stream is closed before the rollback: ending the database transaction
// first would make the client read the rest of an open query into memory.
ZEDB_ReadOnlyTxn::~ZEDB_ReadOnlyTxn()
{
    DropStream();
    if (m_active) {
        try {
            Rollback();
        } catch (const ZEEX_Exception&) {
            // The failure's messages stay pending for the caller's report.
        }
    }
}

void ZEDB_ReadOnlyTxn::Commit()
{
    if (!m_active)
        return;
    // Cleared before the call, so a commit that throws is not followed by a rollback from the
    // destructor. A second Commit or Rollback does nothing.
    m_active = 0;
    m_connection->CommitReadOnlyTxn();
}

void ZEDB_ReadOnlyTxn::Rollback()
{
    if (!m_active)
        return;
    m_active = 0;
    m_connection->RollbackReadOnlyTxn(0);
}

// ---------------------------------------------------------------------------
// ZEDB_ReadWriteTxn

ZEDB_ReadWriteTxn::ZEDB_ReadWriteTxn(ZEDB_Connection& connection) : ZEDB_Txn(connection)
{
    connection.StartReadWriteTxn();
}

ZEDB_ReadWriteTxn::~ZEDB_ReadWriteTxn()
{
    // The stream goes before the rollback here for the same reason as in the read-only class.
    DropStream();
    if (m_active) {
        try {
            Rollback();
        } catch (const ZEEX_Exception&) {
            // The failure's messages stay pending for the caller's report.
        }
    }
}

void ZEDB_ReadWriteTxn::Commit()
{
    if (!m_active)
        return;
    m_active = 0;
    m_connection->CommitReadWriteTxn();
}

void ZEDB_ReadWriteTxn::Rollback()
{
    if (!m_active)
        return;
    m_active = 0;
    m_connection->RollbackReadWriteTxn(0);
}

void ZEDB_ReadWriteTxn::ExecuteSql(const ZEST_String& sql, ZELI_List* binds, long* rows)
{
    ZEDB_Stream stream(*m_connection, sql, false);
    stream.OpenParseBind(binds, nullptr);
    stream.Execute(rows);
    stream.Close();
}

void ZEDB_ReadWriteTxn::ExecuteSql(const ZEDB_Statement& statement, ZELI_List* binds, long* rows)
{
    ZEDB_Stream* stream = Kept(statement, binds, nullptr);
    if (!stream) {
        ExecuteSql(statement.Sql(), binds, rows);
        return;
    }
    try {
        stream->Execute(rows);
    } catch (...) {
        EndKept(statement, false);
        throw;
    }
    EndKept(statement, true);
}

// Runs the already opened statement again with new values: OpenStream once, then one call for each
// set of binds, then CloseStream.
void ZEDB_ReadWriteTxn::ExecuteSql(ZELI_List* binds, long* rows)
{
    ZEDB_Stream& stream = OpenedStream();
    stream.Rebind(binds);
    try {
        stream.Execute(rows);
    } catch (...) {
        m_keptFailed = m_keptOpen != nullptr;
        throw;
    }
}

void ZEDB_ReadWriteTxn::Insert(const ZEST_String& sql, ZELI_List* binds)
{
    ExecuteSql(sql, binds, nullptr);
}

void ZEDB_ReadWriteTxn::Update(const ZEST_String& sql, ZELI_List* binds)
{
    ExecuteSql(sql, binds, nullptr);
}

void ZEDB_ReadWriteTxn::Insert(ZELI_List* binds)
{
    ExecuteSql(binds, nullptr);
}

void ZEDB_ReadWriteTxn::Delete(const ZEST_String& sql, ZELI_List* binds)
{
    long rows = 0;
    ExecuteSql(sql, binds, &rows);
    // No matching row is a failure here, while DeleteIfExists returns it as a status.
    if (rows == 0)
        Fail(ZEUT_MSG_NOTHING_DELETED, &sql);
}

long ZEDB_ReadWriteTxn::DeleteIfExists(const ZEST_String& sql, ZELI_List* binds)
{
    long rows = 0;
    ExecuteSql(sql, binds, &rows);
    return rows > 0 ? ZEUT_MSG_SUCCESS_TEXT : ZEUT_MSG_NOTHING_DELETED;
}

void ZEDB_ReadWriteTxn::Insert(const ZEDB_Statement& statement, ZELI_List* binds)
{
    ExecuteSql(statement, binds, nullptr);
}

void ZEDB_ReadWriteTxn::Update(const ZEDB_Statement& statement, ZELI_List* binds)
{
    ExecuteSql(statement, binds, nullptr);
}

void ZEDB_ReadWriteTxn::Delete(const ZEDB_Statement& statement, ZELI_List* binds)
{
    long rows = 0;
    ExecuteSql(statement, binds, &rows);
    if (rows == 0)
        Fail(ZEUT_MSG_NOTHING_DELETED, &statement.Sql());
}

long ZEDB_ReadWriteTxn::DeleteIfExists(const ZEDB_Statement& statement, ZELI_List* binds)
{
    long rows = 0;
    ExecuteSql(statement, binds, &rows);
    return rows > 0 ? ZEUT_MSG_SUCCESS_TEXT : ZEUT_MSG_NOTHING_DELETED;
}

// Commits the work so far but leaves m_active set, so the transaction goes on and still needs its
// own Commit or Rollback.
void ZEDB_ReadWriteTxn::CheckpointCommit()
{
    m_connection->Commit();
}

// ---------------------------------------------------------------------------

ZEDB_ReadOnlyRepositoryTxn::ZEDB_ReadOnlyRepositoryTxn() : ZEDB_ReadOnlyTxn(ZEDB_ConnectionMgr::Repository()) { }

ZEDB_ReadWriteRepositoryTxn::ZEDB_ReadWriteRepositoryTxn() : ZEDB_ReadWriteTxn(ZEDB_ConnectionMgr::Repository()) { }

ZEDB_ReadOnlyTargetTxn::ZEDB_ReadOnlyTargetTxn() : ZEDB_ReadOnlyTxn(ZEDB_ConnectionMgr::Target()) { }

ZEDB_ReadWriteTargetTxn::ZEDB_ReadWriteTargetTxn() : ZEDB_ReadWriteTxn(ZEDB_ConnectionMgr::Target()) { }

// ---------------------------------------------------------------------------

ZEDB_RepositoryUnit::ZEDB_RepositoryUnit(const char* name) : m_name(name)
{
    const ZEDB_Connection& repository = ZEDB_ConnectionMgr::Repository();
    // With no transaction counted on the repository there is no outer work to mark, and the
    // destructor then has nothing to undo.
    if (repository.ReadWriteCount() + repository.ReadOnlyCount() == 0)
        return;
    ZEDB_ReadWriteRepositoryTxn txn;
    // A savepoint name cannot be a bind value, so m_name becomes part of the statement and must be
    // a valid identifier.
    txn.ExecuteSql(ZEST_String((std::string("SAVEPOINT ") + m_name).c_str()), nullptr);
    txn.Commit();
    m_marked = true;
}

ZEDB_RepositoryUnit::~ZEDB_RepositoryUnit()
{
    // Undoes the work since the savepoint unless the unit was marked as kept; work done before the
    // savepoint stays.
    if (!m_marked || m_kept)
        return;
    // Declared outside the try block so that the handler can still reach it. Unlike in the
    // transaction destructors, the failure is dropped here.
    ZEMM_OptionalScope scope;
    try {
        ZEDB_ReadWriteRepositoryTxn txn;
        txn.ExecuteSql(ZEST_String((std::string("ROLLBACK TO SAVEPOINT ") + m_name).c_str()), nullptr);
        txn.Commit();
    } catch (const ZEEX_Exception&) {
        scope.DropFailure();
    }
}
