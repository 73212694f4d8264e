// ZEDB_Connection (a log-on with its transaction counts), ZEDB_ConnectionMgr
// (the repository and target connections and the database link) and
// zedb_commit.
#include "zedb_connection.h"

#include <string>
#include <string_view>

#include "cvn_call.h"
#include "cvn_secret.h"
#include "zedb_stream.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zeut_msgids.h"
#include "zeut_workbench.h"

using zedb_detail::Fail;
using zedb_detail::Fault;

// Callers such as Repository() dereference the tested pointer right after this call, so both
// branches must leave by an exception.
void zedb_detail::Fail(long id, const ZEST_String* arg)
{
    if (arg)
        zeex_signal_throw<ZEEX_DatabaseException>(id, *arg);
    zeex_signal_throw<ZEEX_DatabaseException>(id);
}

namespace {

// Idle cursors a connection keeps for the next statements.
constexpr std::size_t kMaxIdleCursors = 8;
// Longest database link name accepted.
constexpr std::size_t kMaxLinkName = 128;

// While a write waits for the write lock another window or program holds:
// says so (the progress message, at the wait's start and every five
// seconds, with the seconds waited) and lets the windows paint (the
// refresh callback, at every call). A cancel ends the wait.
int WaitForWriter(int waited)
{
    // The calls of one wait come about 200 ms apart, so a waited time that
    // has not grown by half of that starts another wait.
    static int last = 0;
    static int said = 0;
    // A wait reporting 0, 200, ... 5000 ms speaks at 0 and again at 5000, when 5 >= 0 + 5. The
    // next wait starts at 0, below 5000 + 100, and so counts as fresh.
    const bool fresh = waited < last + 100;
    last = waited;
    const int seconds = waited / 1000;
    try {
        if (fresh || seconds >= said + 5) {
            said = seconds;
            zeut_wip_message(ZEUT_MSG_WAITING_FOR_WRITER, ZEST_Arg(seconds));
        }
        zeut_refresh();
    } catch (...) {
        // An exception from the message or the refresh becomes the answer that ends the wait,
        // instead of unwinding through the call interface that invoked this hook.
        return 1;
    }
    return 0;
}

// "user@service" of a connect string "user/password@service".
ZEST_String MaskedWho(std::string_view connect)
{
    // The last "@" splits off the service, so one inside the password does no harm: "u/p@q@svc"
    // gives "u@svc".
    std::size_t at = connect.rfind('@');
    std::string_view service = at == std::string_view::npos ? std::string_view() : connect.substr(at + 1);
    std::string_view user = connect.substr(0, at == std::string_view::npos ? connect.size() : at);
    // Cutting at the first "/" is what drops the password. Without a "/" find() gives npos and the
    // whole text is kept as the user.
    user = user.substr(0, user.find('/'));
    std::string who(user);
    if (!service.empty())
        who.append("@").append(service);
    return ZEST_String(std::string_view(who));
}

// Letters, digits, "_", "$", "#" in parts joined by ".", each part starting
// with a letter: a name that can stand after "@" in SQL text.
bool IsLinkName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxLinkName)
        return false;
    // True when the next character must open a part. "a.b1" passes; ".a" and "a..b" fail on the
    // letter test.
    bool part_start = true;
    for (char c : name) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (part_start) {
            if (!letter)
                return false;
            part_start = false;
        } else if (c == '.') {
            part_start = true;
        } else if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '$' && c != '#') {
            return false;
        }
    }
    // Still true after a trailing dot, so "a." is refused here.
    return !part_start;
}

}  // namespace

// What a later log-on needs, wiped when dropped: a connect string, or the
// user, password and service given apart (never joined into one string, so
// that a "/" or "@" in a password stays part of it).
class ZEDB_Secret {
public:
    explicit ZEDB_Secret(std::string_view connect) : m_connect(connect) { }
    ZEDB_Secret(std::string_view user, std::string_view password, std::string_view service)
        : m_user(user), m_password(password), m_service(service), m_parts(true)
    { }
    ~ZEDB_Secret()
    {
        // Only the members that can contain a password are wiped; the user and the service are
        // not.
        CVN_Wipe(m_connect);
        CVN_Wipe(m_password);
    }
    // Copying is ruled out so that the password is not duplicated from one object into another.
    ZEDB_Secret(const ZEDB_Secret&) = delete;
    ZEDB_Secret& operator=(const ZEDB_Secret&) = delete;

    // Logs lda on; the call interface's return code.
    int LogOn(CVN_Logon& lda) const
    {
        return m_parts ? lda.LogOn(m_user, m_password, m_service) : lda.LogOn(m_connect);
    }
    // "user@service", without the password.
    ZEST_String Who() const
    {
        if (!m_parts)
            return MaskedWho(m_connect);
        std::string who(m_user);
        if (!m_service.empty())
            who.append("@").append(m_service);
        return ZEST_String(std::string_view(who));
    }

private:
    std::string m_connect;
    std::string m_user;
    std::string m_password;
    std::string m_service;
    // Tells which constructor was used, and so whether LogOn() and Who() read m_connect or the
    // three separate members.
    bool m_parts = false;
};

// ---------------------------------------------------------------------------
// ZEDB_Connection

ZEDB_Connection::ZEDB_Connection() : m_lda(std::make_unique<CVN_Logon>()) { }

ZEDB_Connection::~ZEDB_Connection()
{
    // Sharers use this object's log-on, so they are detached before it ends. Each Unshare()
    // removes itself from m_sharers, which is what ends the loop.
    while (!m_sharers.empty())
        m_sharers.back()->Unshare();
    DropKept();
    m_idleCursors.clear();
    if (m_owner)
        Unshare();
    else if (m_connected)
        m_lda->LogOff();
    // Clears the pointer that refers to this connection, so that it does not dangle. m_slot is
    // null for a connection that never opened or is being held.
    if (m_slot)
        *m_slot = nullptr;
}

// No log-on takes place: this connection is marked connected on the strength of the owner's. The
// owner lists it, so that the owner can detach it before going away.
void ZEDB_Connection::Share(ZEDB_Connection** slot, ZEDB_Connection& owner)
{
    m_who = std::make_unique<ZEST_String>(owner.Who());
    m_owner = &owner;
    owner.m_sharers.push_back(this);
    m_connected = 1;
    m_slot = slot;
}

// Leaves the owner's log-on open and only ends this connection's use of it. Without an owner, just
// the cursors and the flags are reset.
void ZEDB_Connection::Unshare()
{
    DropKept();
    m_idleCursors.clear();
    if (m_owner) {
        std::vector<ZEDB_Connection*>& sharers = m_owner->m_sharers;
        for (std::size_t i = 0; i < sharers.size(); ++i)
            if (sharers[i] == this) {
                sharers.erase(sharers.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    m_owner = nullptr;
    m_connected = 0;
}

const ZEST_String& ZEDB_Connection::Who() const
{
    // Never freed, so the returned reference stays valid even during static destruction.
    static const ZEST_String* const empty = new ZEST_String();
    return m_who ? *m_who : *empty;
}

void ZEDB_Connection::Open(ZEDB_Connection** slot, const ZEST_String& connect)
{
    Open(slot, connect.View());
}

void ZEDB_Connection::Open(ZEDB_Connection** slot, std::string_view connect)
{
    Open(slot, ZEDB_Secret(connect));
}

void ZEDB_Connection::Open(ZEDB_Connection** slot, std::string_view user, std::string_view password,
                           std::string_view service)
{
    Open(slot, ZEDB_Secret(user, password, service));
}

void ZEDB_Connection::Open(ZEDB_Connection** slot, const ZEDB_Secret& logon)
{
    // Set before the attempt, because Error() names the log-on in its message when the attempt
    // fails.
    m_who = std::make_unique<ZEST_String>(logon.Who());
    // A statement of any log-on stops when an interrupt arrives.
    CVN_SetCancelFlag(zeut_statement_stop_flag());
    CVN_SetWaitHook(WaitForWriter);
    // A nonzero code from Fault() takes the place of the real call and is handled as if the call
    // had returned it. The other database calls here follow the same pattern.
    int code = Fault(ZEDB_Call::LogOn);
    if (code == 0)
        code = logon.LogOn(*m_lda);
    if (Record(code) != 0)
        Error(code == CVN_LOGON_DENIED        ? ZEUT_MSG_LOGON_DENIED
                  : code == CVN_NOT_AVAILABLE ? ZEUT_MSG_DB_NOT_AVAILABLE
                                              : ZEUT_MSG_DB_CALL_FAILED);
    // Reached only after success, since Error() throws. A failed connection therefore neither logs
    // off nor touches the slot in its destructor.
    m_connected = 1;
    m_slot = slot;
}

void ZEDB_Connection::Close()
{
    while (!m_sharers.empty())
        m_sharers.back()->Unshare();
    DropKept();
    m_idleCursors.clear();
    // The log-on belongs to the owner, so a sharer stops here without logging off.
    if (m_owner) {
        Unshare();
        return;
    }
    // Unlike the other calls, the log-off is carried out even when Fault() supplies a code; only
    // the reported result changes.
    int code = Fault(ZEDB_Call::LogOff);
    if (code == 0)
        code = m_lda->LogOff();
    else
        m_lda->LogOff();
    // Cleared before any error is raised, so that the destructor does not log off a second time.
    m_connected = 0;
    if (Record(code) != 0)
        Error(ZEUT_MSG_DB_CALL_FAILED);
}

void ZEDB_Connection::Commit()
{
    // A request made while OwnerBusy() holds is dropped without an error.
    if (OwnerBusy())
        return;
    int code = Fault(ZEDB_Call::Commit);
    if (code == 0)
        code = Lda()->Commit();
    if (Record(code) != 0)
        Error(ZEUT_MSG_DB_CALL_FAILED);
}

void ZEDB_Connection::Rollback()
{
    if (OwnerBusy())
        return;
    int code = Fault(ZEDB_Call::Rollback);
    if (code == 0)
        code = Lda()->Rollback();
    if (Record(code) != 0)
        Error(ZEUT_MSG_DB_CALL_FAILED);
}

void ZEDB_Connection::StartReadOnlyTxn()
{
    ++m_readOnly;
}

void ZEDB_Connection::StartReadWriteTxn()
{
    ++m_readWrite;
}

void ZEDB_Connection::CommitReadOnlyTxn()
{
    // The database commit waits until both counts are 0. With two read-only transactions and one
    // read-write open, the first two endings only count down and the third one commits.
    if (--m_readOnly == 0 && m_readWrite == 0)
        Commit();
}

void ZEDB_Connection::CommitReadWriteTxn()
{
    if (--m_readWrite == 0 && m_readOnly == 0)
        Commit();
}

void ZEDB_Connection::RollbackReadOnlyTxn(ze_bool_t)
{
    // While another transaction is open this only lowers the count. The call that brings both
    // counts to 0 decides whether the work is committed or rolled back.
    if (--m_readOnly == 0 && m_readWrite == 0)
        Rollback();
}

void ZEDB_Connection::RollbackReadWriteTxn(ze_bool_t)
{
    if (--m_readWrite == 0 && m_readOnly == 0)
        Rollback();
}

void ZEDB_Connection::Error(long id)
{
    // A cancelled call is reported as a warning whatever id the caller passed, so a user's
    // interrupt does not appear as a database failure.
    if (m_code == CVN_CANCELLED) {
        // An interrupt stopped the call: deliver it as the cancel (its
        // callbacks run once); a cancel from another thread sets the flag.
        if (zeut_poll_ctrl_c() == 0)
            zeut_set_ctrl_c();
        ZEMM_Message::InitSignal(ZEUT_MSG_CANCELLED);
        throw ZEEX_Warning(ZEUT_MSG_CANCELLED);
    }
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    m->AddArg(Lda()->ErrorText(m_code).c_str());
    m->AddArg(Who());
    m->Signal();
    throw ZEEX_DatabaseException(id, static_cast<unsigned long>(m_code));
}

void ZEDB_Connection::Cancel()
{
    Lda()->Cancel();
}

// Passes ownership to the caller, who returns the cursor through GiveBackCursor(). A failed open
// gives null instead of throwing, so the result must be tested.
CVN_Cursor* ZEDB_Connection::TakeCursor()
{
    std::unique_ptr<CVN_Cursor> cursor;
    if (m_idleCursors.empty()) {
        cursor = std::make_unique<CVN_Cursor>();
    } else {
        cursor = std::move(m_idleCursors.back());
        m_idleCursors.pop_back();
    }
    int code = Fault(ZEDB_Call::OpenCursor);
    if (code == 0)
        code = cursor->Open(*Lda());
    if (Record(code) != 0) {
        // The cursor object is still reusable after a failed open, so it goes back to the idle
        // list if there is room and is freed otherwise.
        if (m_idleCursors.size() < kMaxIdleCursors)
            m_idleCursors.push_back(std::move(cursor));
        return nullptr;
    }
    return cursor.release();
}

int ZEDB_Connection::GiveBackCursor(CVN_Cursor* cursor)
{
    // Takes ownership at once, so the cursor is freed on every path that does not put it on the
    // idle list.
    std::unique_ptr<CVN_Cursor> owned(cursor);
    // Closed before it is kept: idle cursors hold no open statement, and TakeCursor() opens them
    // anew.
    int code = owned->Close();
    if (m_connected && m_idleCursors.size() < kMaxIdleCursors)
        m_idleCursors.push_back(std::move(owned));
    return code;
}

void ZEDB_Connection::DropKept()
{
    m_kept.clear();
    m_keptCount = 0;
}

// ---------------------------------------------------------------------------
// ZEDB_ConnectionMgr

ZEDB_Connection* ZEDB_ConnectionMgr::m_repository = nullptr;
ZEDB_Connection* ZEDB_ConnectionMgr::m_target = nullptr;
// Kept for as long as the repository is connected, because SetLinkName() may need it for a second
// log-on.
ZEDB_Secret* ZEDB_ConnectionMgr::m_repositoryConnectString = nullptr;
ZEST_String* ZEDB_ConnectionMgr::m_linkName = nullptr;

ZEDB_Connection& ZEDB_ConnectionMgr::Repository()
{
    if (!m_repository)
        Fail(ZEUT_MSG_REPOSITORY_NOT_CONNECTED);
    return *m_repository;
}

ZEDB_Connection& ZEDB_ConnectionMgr::Target()
{
    if (!m_target)
        Fail(ZEUT_MSG_TARGET_NOT_CONNECTED);
    return *m_target;
}

int32_t ZEDB_ConnectionMgr::RepositoryConnected()
{
    return m_repository ? 1 : 0;
}

int32_t ZEDB_ConnectionMgr::TargetConnected()
{
    return m_target ? 1 : 0;
}

void ZEDB_ConnectionMgr::ConnectToRepository(ZEST_String& connect)
{
    if (m_repository)
        Fail(ZEUT_MSG_REPOSITORY_CONNECTED);
    // Handed to the static member only after the connection succeeds. If Connect() throws, the
    // unique_ptr drops the secret and its destructor wipes it.
    auto kept = std::make_unique<ZEDB_Secret>(connect.View());
    Connect(&m_repository, *kept);
    m_repositoryConnectString = kept.release();
}

void ZEDB_ConnectionMgr::ConnectToRepository(std::string_view user, std::string_view password, std::string_view service)
{
    if (m_repository)
        Fail(ZEUT_MSG_REPOSITORY_CONNECTED);
    auto kept = std::make_unique<ZEDB_Secret>(user, password, service);
    Connect(&m_repository, *kept);
    m_repositoryConnectString = kept.release();
}

void ZEDB_ConnectionMgr::ConnectToTarget(const ZEST_String& connect)
{
    if (m_target)
        Fail(ZEUT_MSG_TARGET_CONNECTED);
    // The secret is a temporary, wiped at the end of this statement; nothing is kept for the
    // target.
    Connect(&m_target, ZEDB_Secret(connect.View()));
}

void ZEDB_ConnectionMgr::ConnectToTarget(std::string_view user, std::string_view password, std::string_view service)
{
    if (m_target)
        Fail(ZEUT_MSG_TARGET_CONNECTED);
    Connect(&m_target, ZEDB_Secret(user, password, service));
}

void ZEDB_ConnectionMgr::DisconnectRepository()
{
    if (!m_repository)
        Fail(ZEUT_MSG_REPOSITORY_NOT_CONNECTED);
    // A shared target lives on the repository's log-on, so it and the link name go first. A target
    // with its own log-on stays connected.
    if (m_target && m_target->Shared()) {
        delete m_linkName;
        m_linkName = nullptr;
        Disconnect(&m_target);
    }
    // Taken over before Disconnect(), which can throw, so that the secret is wiped either way.
    std::unique_ptr<ZEDB_Secret> kept(m_repositoryConnectString);
    m_repositoryConnectString = nullptr;
    Disconnect(&m_repository);
}

void ZEDB_ConnectionMgr::DisconnectTarget()
{
    if (!m_target)
        Fail(ZEUT_MSG_TARGET_NOT_CONNECTED);
    Disconnect(&m_target);
}

void ZEDB_ConnectionMgr::SetLinkName(const ZEST_String& name)
{
    if (m_linkName)
        Fail(ZEUT_MSG_REPOSITORY_CONNECTED);
    if (!IsLinkName(name.View()))
        Fail(ZEUT_MSG_BAD_LINK_NAME, &name);
    // Called for its check alone: it throws when there is no repository, which makes the uses of
    // m_repository below valid.
    Repository();
    if (m_target)
        Fail(ZEUT_MSG_TARGET_CONNECTED);
    // An attached link is served by the repository's own log-on. Otherwise the target gets a
    // separate log-on with the repository's secret.
    if (m_repository->Lda()->LinkAttached(name.View())) {
        m_target = new ZEDB_Connection();
        m_target->Share(&m_target, *m_repository);
    } else {
        Connect(&m_target, *m_repositoryConnectString);
    }
    // Set last, so a failed log-on leaves no link name behind.
    m_linkName = new ZEST_String(name);
}

void ZEDB_ConnectionMgr::ClrLinkName()
{
    if (!m_linkName)
        Fail(ZEUT_MSG_TARGET_NOT_CONNECTED);
    // Dropped before the disconnect, so the name is gone even if the log-off fails and throws.
    delete m_linkName;
    m_linkName = nullptr;
    DisconnectTarget();
}

ZEDB_HeldTarget ZEDB_ConnectionMgr::HoldTarget()
{
    if (!m_target)
        Fail(ZEUT_MSG_TARGET_NOT_CONNECTED);
    if (m_linkName)
        Fail(ZEUT_MSG_REPOSITORY_CONNECTED);
    ZEDB_HeldTarget held;
    held.m_connection.reset(m_target);
    // While held, the connection must not refer to m_target: its destructor would otherwise null a
    // pointer that may by then belong to another target.
    held.m_connection->m_slot = nullptr;
    m_target = nullptr;
    return held;
}

void ZEDB_ConnectionMgr::ResumeTarget(ZEDB_HeldTarget& held)
{
    if (!held.m_connection)
        return;
    // Tested before release(), so a refusal leaves the connection with its holder.
    if (m_target)
        Fail(ZEUT_MSG_TARGET_CONNECTED);
    m_target = held.m_connection.release();
    m_target->m_slot = &m_target;
}

// Null when no link is set. The string belongs to the manager and is deleted by ClrLinkName(), or
// by DisconnectRepository() along with a shared target.
const ZEST_String* ZEDB_ConnectionMgr::LinkName()
{
    return m_linkName;
}

int32_t ZEDB_ConnectionMgr::LinkUsedFlag()
{
    return m_linkName ? 1 : 0;
}

void ZEDB_ConnectionMgr::Connect(ZEDB_Connection** slot, const ZEDB_Secret& logon)
{
    *slot = new ZEDB_Connection();
    try {
        (*slot)->Open(slot, logon);
    } catch (...) {
        // Open() stores the slot only on success, so the destructor does not clear it here and the
        // next line has to.
        delete *slot;
        *slot = nullptr;
        throw;
    }
}

void ZEDB_ConnectionMgr::Disconnect(ZEDB_Connection** slot)
{
    // The slot is emptied before Close(), so even when the log-off fails and throws, the manager
    // no longer shows the connection and the unique_ptr deletes it.
    std::unique_ptr<ZEDB_Connection> connection(*slot);
    *slot = nullptr;
    connection->Close();
}

// ---------------------------------------------------------------------------
// ZEDB_HeldTarget

ZEDB_HeldTarget::ZEDB_HeldTarget() = default;
// A connection that was never resumed is deleted with its holder, and its own destructor logs it
// off.
ZEDB_HeldTarget::~ZEDB_HeldTarget() = default;
ZEDB_HeldTarget::ZEDB_HeldTarget(ZEDB_HeldTarget&& other) noexcept = default;
ZEDB_HeldTarget& ZEDB_HeldTarget::operator=(ZEDB_HeldTarget&& other) noexcept = default;

// ---------------------------------------------------------------------------

void zedb_commit()
{
    static const ZEST_String* const commit = new ZEST_String("COMMIT");
    ZEDB_ReadWriteRepositoryTxn txn;
    // Run as a statement, not through ZEDB_Connection::Commit(), which the transaction methods
    // reach only when both counts are 0.
    txn.ExecuteSql(*commit, nullptr, nullptr);
    txn.Commit();
}
