// Database connections of the suite: ZEDB_Connection, one log-on to a Corvan
// database through the CVN73 call interface with the counts of the
// transactions open on it, and ZEDB_ConnectionMgr, the two connections every
// part of the suite uses (the repository, where everything is stored, and the
// target database being tuned) plus the database link through which the
// target can be reached from the repository's own log-on. A target read
// through a link that the repository's log-on has attached shares that
// log-on instead of logging on again.
//
// Transactions nest by counting (zedb_txn.h): only when the last transaction
// on a connection ends is the database commit or rollback done, chosen by the
// operation that ended it. Failures are numbered messages signalled on the
// pending list followed by ZEEX_DatabaseException (a user cancel: message
// 7011 and ZEEX_Warning 7011, with the cancel flag set).
//
// Connect strings are "user/password@service". The password is never put in
// a message; the manager keeps only the repository's connect string (a link
// that the repository's log-on has not attached logs on with it again), in
// memory that is wiped when it is dropped.
//
// Single-threaded: the counts and the manager's statics belong to the thread
// that does the database work. Only Cancel() may be called from another
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CVN_Logon;
class CVN_Cursor;
class ZEST_String;
class ZEDB_Stream;
class ZEDB_Secret;

using ze_bool_t = int32_t;

class ZEDB_Connection {
public:
    // Not connected, both counts 0, no manager slot.
    ZEDB_Connection();
    // Logs off when connected (a failure is not reported: nothing can be
    // done about it here) and clears the manager slot.
    ~ZEDB_Connection();
    ZEDB_Connection(const ZEDB_Connection&) = delete;
    ZEDB_Connection& operator=(const ZEDB_Connection&) = delete;

    // The client library's log-on (valid for the life of the connection); of
    // a connection that shares another's log-on, that one.
    CVN_Logon* Lda() { return m_owner ? m_owner->Lda() : m_lda.get(); }

    // Logs on with "user/password@service". On success the connection is
    // connected and remembers slot (cleared when the connection is
    // destroyed; may be null). Failure: message 7015 for a wrong user or
    // password (1017), 7014 for a database that is not available (1034),
    // 7012 otherwise, each with the client's error text and the user and
    // service (never the password); then ZEEX_DatabaseException with that
    // status and the client's return code.
    void Open(ZEDB_Connection** slot, const ZEST_String& connect);
    // The same for a connect string held outside a ZEST_String (the manager
    // keeps its copies in wiped memory).
    void Open(ZEDB_Connection** slot, std::string_view connect);
    // The same with the user, password and service given apart, as typed:
    // a "/" or "@" in any of them is part of it. Who() is "user@service"
    // ("user" without a service).
    void Open(ZEDB_Connection** slot, std::string_view user, std::string_view password, std::string_view service);
    // Shares owner's log-on instead of logging on: connected, Who() is the
    // owner's, slot as for Open. Its database commits and rollbacks happen
    // only while no transaction is open on the owner (the owner's
    // transactions decide for the shared log-on); Close does not log off.
    // When the owner closes or goes first, this connection is closed with it.
    void Share(ZEDB_Connection** slot, ZEDB_Connection& owner);
    // 1 while it shares another connection's log-on.
    int32_t Shared() const { return m_owner ? 1 : 0; }
    // Logs off (failure: Error(7012)); not connected afterwards either way.
    // The connections sharing its log-on are closed first.
    void Close();
    // Database commit / rollback now, whatever the counts (failure:
    // Error(7012)); nothing while the log-on is shared from an owner with
    // an open transaction.
    void Commit();
    void Rollback();

    // Count + 1.
    void StartReadOnlyTxn();
    void StartReadWriteTxn();
    // Count - 1; database commit when that count became 0 and the other
    // count is 0.
    void CommitReadOnlyTxn();
    void CommitReadWriteTxn();
    // Count - 1; database rollback when that count became 0 and the other
    // count is 0. The flag is not used.
    void RollbackReadOnlyTxn(ze_bool_t flag = 0);
    void RollbackReadWriteTxn(ze_bool_t flag = 0);

    // Reports the last failed call of the log-on and throws; never returns.
    // Return code 1013 (the user cancelled): zeut_set_ctrl_c(), message 7011,
    // ZEEX_Warning 7011. Otherwise message id with the client's error text
    // (and the user and service), ZEEX_DatabaseException(id, return code).
    [[noreturn]] void Error(long id);

    // 1 while logged on.
    int32_t Connected() const { return m_connected; }
    int32_t ReadOnlyCount() const { return m_readOnly; }
    int32_t ReadWriteCount() const { return m_readWrite; }
    // Return code of the last call made on the log-on (0 after success).
    int ReturnCode() const { return m_code; }
    // "user@service" of the log-on, without the password; empty before.
    const ZEST_String& Who() const;

    // Interrupts the statement running on this connection; callable from
    // any thread. The statement fails with 1013, reported as a cancel.
    void Cancel();

private:
    friend class ZEDB_Stream;
    friend class ZEDB_Txn;
    friend class ZEDB_ConnectionMgr;
    // A cursor opened on the log-on, from the connection's idle cursors when
    // there is one. Null with the return code kept when opening fails.
    CVN_Cursor* TakeCursor();
    // Closes the cursor and keeps it for reuse. Returns the close's code.
    int GiveBackCursor(CVN_Cursor* cursor);
    // Gives back the cursors of the kept statements (zedb_txn.h).
    void DropKept();
    // Logs on with what logon holds (the overloads above).
    void Open(ZEDB_Connection** slot, const ZEDB_Secret& logon);
    // Records the code of a call of the log-on.
    int Record(int code) { return m_code = code; }

    // Closes this sharer of the owner's log-on (the owner is closing).
    void Unshare();
    // True when a database commit or rollback now would end a transaction
    // of the owner whose log-on this connection shares.
    bool OwnerBusy() const { return m_owner && (m_owner->m_readOnly || m_owner->m_readWrite); }

    std::unique_ptr<CVN_Logon> m_lda;
    ZEDB_Connection* m_owner = nullptr;
    std::vector<ZEDB_Connection*> m_sharers;
    std::unique_ptr<ZEST_String> m_who;
    int32_t m_connected = 0;
    int32_t m_readOnly = 0;
    int32_t m_readWrite = 0;
    int m_code = 0;
    ZEDB_Connection** m_slot = nullptr;
    std::vector<std::unique_ptr<CVN_Cursor>> m_idleCursors;
    // The streams of the kept statements, by statement number (null: none
    // kept), and how many there are.
    std::vector<std::unique_ptr<ZEDB_Stream>> m_kept;
    std::size_t m_keptCount = 0;
};

// A target connection taken out of the connection manager by HoldTarget:
// still logged on, no longer the target. Logged off when it goes, unless it
// was given back with ResumeTarget.
class ZEDB_HeldTarget {
public:
    // Holds nothing.
    ZEDB_HeldTarget();
    ~ZEDB_HeldTarget();
    ZEDB_HeldTarget(ZEDB_HeldTarget&& other) noexcept;
    ZEDB_HeldTarget& operator=(ZEDB_HeldTarget&& other) noexcept;
    // 1 while it holds a connection.
    int32_t Holds() const { return m_connection ? 1 : 0; }

private:
    friend class ZEDB_ConnectionMgr;
    std::unique_ptr<ZEDB_Connection> m_connection;
};

// The repository and target connections and the database link. Static
// members only.
class ZEDB_ConnectionMgr {
public:
    ZEDB_ConnectionMgr() = delete;

    // The connection; when there is none: message 7069 / 7085 and
    // ZEEX_DatabaseException with that status.
    static ZEDB_Connection& Repository();
    static ZEDB_Connection& Target();
    // 1 when the connection exists.
    static int32_t RepositoryConnected();
    static int32_t TargetConnected();

    // Already connected: message 7068, ZEEX_DatabaseException 7068. Else
    // logs on (failures as ZEDB_Connection::Open) and keeps the connect
    // string (wiped when dropped) for SetLinkName.
    static void ConnectToRepository(ZEST_String& connect);
    // The same with the user, password and service given apart (a "/" or
    // "@" in the password is part of it); the three are kept apart, in
    // wiped memory, for SetLinkName. The caller wipes its own copies.
    static void ConnectToRepository(std::string_view user, std::string_view password, std::string_view service);
    // The same for the target, with 7084 when already connected; the
    // target's connect string is not kept.
    static void ConnectToTarget(const ZEST_String& connect);
    // The same with the user, password and service given apart (a "/" or
    // "@" in any of them is part of it).
    static void ConnectToTarget(std::string_view user, std::string_view password, std::string_view service);
    // Not connected: 7069 / 7085 as above. Else logs off, destroys the
    // connection, clears it and drops the kept connect string; a target
    // that shares the repository's log-on is dropped with its link name
    // first. When the
    // log-off fails the connection is discarded all the same and the
    // failure then rethrown. No transaction may be open on the connection
    // any more (it refers to the connection).
    static void DisconnectRepository();
    static void DisconnectTarget();

    // Opens the target through which target objects are read as
    // "object@name" (the callers put LinkName() into their SQL): when the
    // repository's log-on has the link attached (CVN_Logon::LinkAttached),
    // a connection that shares that log-on; else a second log-on with the
    // repository's connect string. A link name already set:
    // message 7068, ZEEX_DatabaseException 7068. A name that is not an
    // identifier (letters, digits, "_", "$", "#", parts joined by ".",
    // starting with a letter, at most 128 characters): message 7071,
    // ZEEX_DatabaseException 7071. No repository connection: 7069. The name
    // is kept only when the target log-on succeeded (a connected target:
    // 7084, and no link name).
    static void SetLinkName(const ZEST_String& name);
    // No link name: message 7085, ZEEX_DatabaseException 7085. Else drops
    // the name, then DisconnectTarget().
    static void ClrLinkName();
    // Takes the target connection out of the manager without logging off,
    // so that another target can be connected and this one resumed later.
    // No target: 7085; a target read through a link: 7068 (drop the link
    // instead: a shared log-on costs nothing to open again). Each message
    // with ZEEX_DatabaseException.
    static ZEDB_HeldTarget HoldTarget();
    // Makes the held connection the target again; held is empty afterwards.
    // A target connected already: 7084 and ZEEX_DatabaseException (held
    // keeps its connection). Nothing when held holds nothing.
    static void ResumeTarget(ZEDB_HeldTarget& held);
    // The link name, or null.
    static const ZEST_String* LinkName();
    // 1 when a link name is set.
    static int32_t LinkUsedFlag();

private:
    // Stores a new connection in slot and logs it on; when the log-on
    // throws, the connection is destroyed, the slot cleared and the
    // exception rethrown.
    static void Connect(ZEDB_Connection** slot, const ZEDB_Secret& logon);
    // Logs off and destroys the connection in slot, clearing it, even when
    // the log-off fails (the failure is then rethrown).
    static void Disconnect(ZEDB_Connection** slot);

    static ZEDB_Connection* m_repository;
    static ZEDB_Connection* m_target;
    static ZEDB_Secret* m_repositoryConnectString;
    static ZEST_String* m_linkName;
};

// Commits all the repository's work now: opens a read-write repository
// transaction, executes the statement "COMMIT" and commits the transaction.
// Because the statement itself commits in the database, the work is
// committed whatever transactions are open around the call.
void zedb_commit();
