// ZECO_TargetSession: opening and closing the target through the
// connection manager and the target's view names.
#include "zeco_target.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zess_msgids.h"
#include "zest_string.h"
#include "zeva_float.h"

// An exception leaving a destructor would end the process, so the ZEEX_Exception family is
// swallowed here. Call Close() directly where the caller has to learn that the disconnect failed.
ZECO_TargetSession::~ZECO_TargetSession()
{
    try {
        Close();
    } catch (const ZEEX_Exception&) {
        // The target is gone either way; the messages stay pending.
    }
}

void ZECO_TargetSession::Open(const ZEST_String& connect)
{
    if (m_open)
        return;
    ZEDB_ConnectionMgr::ConnectToTarget(connect);
    // The flag is set only once the connect has returned. If it throws, the session still counts
    // as closed and the destructor does not try to disconnect.
    m_open = 1;
}

void ZECO_TargetSession::Open(std::string_view user, std::string_view password, std::string_view service)
{
    if (m_open)
        return;
    ZEDB_ConnectionMgr::ConnectToTarget(user, password, service);
    m_open = 1;
}

void ZECO_TargetSession::OpenLink(const ZEST_String& link)
{
    if (m_open)
        return;
    // TargetView() later appends this name to SQL text as it stands, where no bind variable can be
    // used, so its form is checked before it is set.
    if (!IsLinkName(link))
        zeex_signal_throw<ZEEX_DatabaseException>(ZESS_MSG_BAD_LINK_NAME, link);
    ZEDB_ConnectionMgr::SetLinkName(link);
    m_open = 1;
}

void ZECO_TargetSession::Close()
{
    if (!m_open)
        return;
    // The flag is cleared first, so a disconnect that throws is not tried a second time by the
    // destructor.
    m_open = 0;
    if (ZEDB_ConnectionMgr::LinkUsedFlag())
        ZEDB_ConnectionMgr::ClrLinkName();
    else
        ZEDB_ConnectionMgr::DisconnectTarget();
}

// Hands the open connection to the caller and leaves this session closed. A database link is not
// held: it is closed, and the empty handle returned makes a later Resume() do nothing, so the
// caller must open the link again.
ZEDB_HeldTarget ZECO_TargetSession::Hold()
{
    if (!m_open)
        return ZEDB_HeldTarget();
    if (ZEDB_ConnectionMgr::LinkUsedFlag()) {
        Close();
        return ZEDB_HeldTarget();
    }
    ZEDB_HeldTarget held = ZEDB_ConnectionMgr::HoldTarget();
    m_open = 0;
    return held;
}

void ZECO_TargetSession::Resume(ZEDB_HeldTarget& held)
{
    if (m_open || !held.Holds())
        return;
    ZEDB_ConnectionMgr::ResumeTarget(held);
    m_open = 1;
}

// Keeps one statement object per distinct text until the process ends. The lock covers lookup and
// creation, not the use of the returned object. The reference stays valid as the map grows,
// because the map holds only a pointer. If construction throws, the null entry remains and the
// next call tries again. Texts with changing literals would make the map grow without end.
const ZEDB_Statement& ZECO_TargetSession::Statement(const std::string& text)
{
    static std::mutex lock;
    static std::unordered_map<std::string, std::unique_ptr<const ZEDB_Statement>> statements;
    const std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<const ZEDB_Statement>& statement = statements[text];
    if (!statement)
        statement = std::make_unique<const ZEDB_Statement>(text.c_str());
    return *statement;
}

// With a link named HQ, V$INSTANCE becomes V$INSTANCE@HQ; without a link the name is returned
// unchanged.
std::string ZECO_TargetSession::TargetView(std::string_view name)
{
    std::string view(name);
    if (const ZEST_String* link = ZEDB_ConnectionMgr::LinkName()) {
        view += '@';
        view += link->View();
    }
    return view;
}

namespace {

// The longest identity an instance row keeps (ZE_STR_ATTR_07).
constexpr std::size_t kIdentityLimit = 257;

// Runs attempt and gives its answer, or fallback when the target refuses
// it (a view or column missing on another server version). Nothing the
// attempt signals stays pending.
template <class Attempt>
std::string Probe(Attempt attempt)
{
    ZEMM_DiscardScope scope;
    try {
        return attempt();
    } catch (const ZEEX_DatabaseException&) {
        // An empty string stands for refusal, so an attempt must give a non-empty text when it
        // succeeds. Exceptions of other kinds pass through.
        return std::string();
    }
}

// The value of one key of the instance view; missing when none.
double Instance_value(ZEDB_ReadOnlyTargetTxn& txn, const char* key)
{
    ZEVAFloat value(0.0);
    value.SetMissing();
    ZEST_String bound(key);
    txn.Select(
        ZEST_String(("SELECT VALUE FROM " + ZECO_TargetSession::TargetView("V$INSTANCE") + " WHERE KEY = :1").c_str()),
        ZEDB_Values{&bound}, ZEDB_Values{&value});
    return value;
}

}  // namespace

// Builds name|created|day|second. If only the instance view is refused, the shorter name|created
// is returned; if the database view is refused, the result is empty.
std::string ZECO_TargetSession::RunningIdentity()
{
    ZEDB_ReadOnlyTargetTxn txn;
    std::string identity = Probe([&] {
        ZEST_String name("");
        ZEST_String created("");
        txn.Select(ZEST_String(("SELECT NAME, CREATED FROM " + TargetView("V$DATABASE")).c_str()), nullptr,
                   ZEDB_Values{&name, &created});
        return std::string(name.View()) + "|" + std::string(created.View());
    });
    if (!identity.empty())
        identity += Probe([&] {
            return "|" + std::to_string(Instance_value(txn, "STARTUP TIME - JULIAN")) + "|" +
                std::to_string(Instance_value(txn, "STARTUP TIME - SECONDS"));
        });
    txn.Commit();
    // An identity of more than 257 characters is dropped, not cut, since two different instances
    // could share the same beginning.
    return identity.size() > kIdentityLimit ? std::string() : identity;
}

// Gives at least 1 when the start-up time can be read and -1 when it cannot, so callers can tell
// the two apart by sign.
long ZECO_TargetSession::SecondsSinceStartup()
{
    ZEDB_ReadOnlyTargetTxn txn;
    const std::string seconds = Probe([&] {
        // The start-up's day and second with the target's clock read in
        // one statement: both are the target's local time.
        const std::string view = TargetView("V$INSTANCE");
        ZEVAFloat day(0.0), second(0.0), today(0.0);
        ZEST_String clock("");
        day.SetMissing();
        second.SetMissing();
        txn.Select(
            ZEST_String(("SELECT /*ZE*/ D.VALUE, S.VALUE, TO_CHAR(SYSDATE, 'J'), TO_CHAR(SYSDATE, 'HH24:MI:SS') FROM " +
                         view + " D, " + view +
                         " S WHERE D.KEY = 'STARTUP TIME - JULIAN' AND S.KEY = 'STARTUP TIME - SECONDS'")
                            .c_str()),
            nullptr, ZEDB_Values{&day, &second, &today, &clock});
        int hours = 0, minutes = 0, secs = 0;
        if (day.IsMissing() != 0 || second.IsMissing() != 0 ||
            std::sscanf(std::string(clock.View()).c_str(), "%d:%d:%d", &hours, &minutes, &secs) != 3)
            return std::string();
        // Start-up at second 82800 (23:00) and a clock of 01:00:00 on the next day give 86400 +
        // 3600 - 82800 = 7200 seconds.
        const double since = (static_cast<double>(today) - static_cast<double>(day)) * 86400.0 +
            (hours * 3600.0 + minutes * 60.0 + secs) - static_cast<double>(second);
        // The lower bound covers a clock set back since start-up; the upper one is the largest
        // signed 32-bit value.
        return std::to_string(static_cast<long>(std::clamp(since, 1.0, 2147483647.0)));
    });
    txn.Commit();
    return seconds.empty() ? -1 : std::stol(seconds);
}

long ZECO_TargetSession::IsLinkName(const ZEST_String& name)
{
    const std::string_view v = name.View();
    if (v.empty() || v.size() > 30)
        return 0;
    bool part_start = true;
    for (char c : v) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (part_start) {
            if (!std::isalpha(u) || u >= 0x80)
                return 0;
            part_start = false;
        } else if (c == '.') {
            part_start = true;
        } else if (!(std::isalnum(u) && u < 0x80) && c != '_' && c != '$' && c != '#') {
            return 0;
        }
    }
    // Still waiting for the start of a part here means that the name ended in a dot.
    return part_start ? 0 : 1;
}
