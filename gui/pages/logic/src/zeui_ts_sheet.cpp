// The tuning-session sheet's logic, New Session and Session Properties
// (see zeui_ts_sheet.h).
#include "zeui_ts_sheet.h"

#include <unistd.h>

#include <cassert>
#include <map>
#include <memory>

#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedbl_dblink.h"
#include "zeex_exception.h"
#include "zeli_list.h"
#include "zeob_database.h"
#include "zeob_hwenvironment.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zest_string.h"
#include "zeui_command.h"
#include "zeui_document.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeui_session_msgids.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"

namespace {

// The message of a text too long for its column.
constexpr long kTextTooLong = 7087;
// The text standing for the computer's name when the system gives none.
constexpr long kUnknownComputer = 7157;
// The rule type of the control parameters that hold initial_design.
constexpr long kDesignRuleType = 911;

// Runs a step of New Session whose texts are measured against their
// columns: a text too long is the user's input refused (its message is
// pending), so it ends the step as a recoverable failure, never the
// program.
void RefusingLongTexts(const std::function<void()>& step)
{
    try {
        step();
    } catch (const ZEEX_Error& e) {
        if (e.Status() != kTextTooLong)
            throw;
        throw ZEEX_Exception(kTextTooLong);
    }
}

// A step of New Session under the error pattern: its failures are shown
// with the context and the one button 5024, then the step is given up.
bool Step(long context, const std::function<void()>& body)
{
    return ZEUI_Command(context, ZEUI_MB_CONTINUE).Run([&] {
        ZEUI_WaitCursor wait;
        RefusingLongTexts(body);
    });
}

ZEST_String Text(const std::string& s)
{
    return ZEST_String(s.c_str());
}

// The short form of a link name: its part before the first ".".
std::string ShortLinkName(const std::string& name)
{
    return name.substr(0, name.find('.'));
}

void SetFocus(ZEOB_Tunesession& session, const int (&focus)[8])
{
    session.Focus_SGA(focus[0]);
    session.Focus_ParallelQuery(focus[1]);
    session.Focus_IO(focus[2]);
    session.Focus_Sort(focus[3]);
    session.Focus_SQLTuning(focus[4]);
    session.Focus_AccessMethods(focus[5]);
    session.Focus_Sizing(focus[6]);
    session.Focus_Placement(focus[7]);
}

void GetFocus(const ZEOB_Tunesession& session, int (&focus)[8])
{
    const long values[8] = {session.Focus_SGA(),    session.Focus_ParallelQuery(), session.Focus_IO(),
                            session.Focus_Sort(),   session.Focus_SQLTuning(),     session.Focus_AccessMethods(),
                            session.Focus_Sizing(), session.Focus_Placement()};
    for (int i = 0; i < 8; ++i)
        focus[i] = static_cast<int>(values[i]);
}

// The session of the sheet's Session and Scope pages, inserted; its id.
long InsertSession(const ZEUI_TS_Values& values)
{
    long id = ZEVA_MISSING;
    const bool done = Step(ZEUI_MSG_CTX_INSERT_SESSION, [&] {
        ZEOB_Tunesession session;
        session.Name(Text(values.name));
        // No description is the session's missing one, as a session made
        // without the sheet has.
        if (!values.description.empty())
            session.SessionDesc(Text(values.description));
        SetFocus(session, values.focus);
        session.DatabaseCollStatus(1);
        session.InstanceCollStatus(1);
        session.SchemaCollStatus(1);
        session.EnvironmentCollStatus(1);
        session.WorkloadCollStatus(1);
        session.Insert();
        id = session.Id();
    });
    return done ? id : ZEVA_MISSING;
}

// The database, its instance and (reading the target) its system.
bool InsertDatabase(long session, const ZEUI_TS_Values& values)
{
    const ZEUI_TS_Connection& c = values.connection;
    if (values.initialDesign != 0) {
        return Step(ZEUI_MSG_CTX_INSERT_DESIGN, [&] {
            ZEOB_Database database;
            database.Parent(session);
            ZEOB_Instance instance;
            database.Name(Text(c.databaseName));
            instance.ServiceName(Text(c.databaseName));
            database.Insert();
            instance.Parent(database.Id());
            instance.Insert();
        });
    }
    return Step(ZEUI_MSG_CTX_INSERT_DATABASE, [&] {
        ZEOB_Database database;
        database.Parent(session);
        ZEOB_Instance instance;
        // Link mode: the link alone, no log-on of the instance's own.
        if (c.linkMode) {
            instance.LinkName(Text(c.link));
        } else {
            if (!c.user.empty())
                instance.Username(Text(c.user));
            if (!c.password.empty())
                instance.Password(Text(c.password));
            instance.ServiceName(Text(c.service));
        }
        database.GetHeaderInfo(instance);
        database.Insert();
        ZEOB_HWEnvironment system;
        const std::string name = c.linkMode ? c.link : !c.service.empty() ? c.service : zeui_computer_name();
        system.Name(Text(name));
        system.Parent(session);
        system.Insert();
        instance.Parent(database.Id());
        instance.SystemName(system.Name());
        instance.Insert();
    });
}

}  // namespace

std::string zeui_shown_connect_string(const ZEUI_TS_Connection& connection)
{
    std::string s = connection.user;
    if (!connection.password.empty())
        s += "/********";
    if (!connection.service.empty())
        s += "@" + connection.service;
    return s;
}

std::vector<ZEUI_LinkChoice> zeui_link_choices(const std::vector<std::string>& names)
{
    std::map<std::string, int> shared;
    for (const std::string& n : names)
        ++shared[ShortLinkName(n)];
    std::vector<ZEUI_LinkChoice> choices;
    for (const std::string& n : names) {
        const std::string s = ShortLinkName(n);
        choices.push_back({shared[s] == 1 ? s : n, n});
    }
    return choices;
}

std::vector<std::string> zeui_read_link_names()
{
    std::vector<std::string> names;
    ZEUI_Command(ZEUI_MSG_CTX_LINK_NAMES, ZEUI_MB_CONTINUE).Run([&] {
        ZEUI_WaitCursor wait;
        names.clear();
        ZEDBL_DatabaseLink links;
        links.GetDbLinkNames();
        for (const ZELI_ListEntry* e = links.DbLinkName()->Head(); e != nullptr; e = e->Next())
            names.emplace_back(static_cast<const ZEST_String*>(e->Element())->View());
    });
    return names;
}

std::optional<ZEUI_TS_Refusal> zeui_ts_check(const ZEUI_TS_Values& values, bool newSession)
{
    if (newSession && values.name.empty())
        return ZEUI_TS_Refusal{ZEUI_MSG_NO_SESSION_NAME, ZEUI_TS_PAGE_SESSION};
    bool anyArea = false;
    for (int f : values.focus)
        anyArea = anyArea || f != 0;
    if (!anyArea)
        return ZEUI_TS_Refusal{ZEUI_MSG_NO_SCOPE, ZEUI_TS_PAGE_SCOPE};
    if (!newSession)
        return std::nullopt;
    const ZEUI_TS_Connection& c = values.connection;
    if (values.initialDesign != 0) {
        if (c.databaseName.empty())
            return ZEUI_TS_Refusal{ZEUI_MSG_NO_DATABASE_NAME, ZEUI_TS_PAGE_DATABASE};
        return std::nullopt;
    }
    if (c.linkMode ? c.link.empty() : c.user.empty())
        return ZEUI_TS_Refusal{ZEUI_MSG_NO_CONNECTION, ZEUI_TS_PAGE_DATABASE};
    return std::nullopt;
}

bool zeui_ts_tests_connection(const ZEUI_TS_Values& values, bool newSession)
{
    return newSession && values.initialDesign == 0 && !values.connection.linkMode;
}

bool zeui_test_connection(const ZEUI_TS_Connection& connection)
{
    if (connection.linkMode)
        return true;
    const bool reached = ZEUI_Command(ZEUI_MSG_CTX_TEST_CONNECTION, ZEUI_MB_CONTINUE).Run([&] {
        ZEUI_WaitCursor wait;
        ZEDB_Connection target;
        target.Open(nullptr, connection.user, connection.password, connection.service);
        target.Close();
    });
    if (!reached)
        zeui_message(ZEUI_MSG_CONNECTION_FAILED, ZEUI_MB_INFORMATION | ZEUI_MB_CONTINUE,
                     ZEST_String(zeui_shown_connect_string(connection).c_str()));
    return reached;
}

long zeui_read_initial_design()
{
    long value = 0;
    ZEUI_Command(ZEUI_MSG_CTX_INITIAL_DESIGN, ZEUI_MB_CONTINUE).Run([&] {
        ZEUR_User_rule rule;
        rule.Owner_id(0);
        rule.Rule_type(kDesignRuleType);
        rule.Rule_name(ZEST_String("initial_design"));
        rule.Select();
        value = rule.Int();
    });
    return value;
}

std::string zeui_computer_name()
{
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return std::string(zeui_message_text(kUnknownComputer).View());
    return host;
}

long zeui_create_session(const ZEUI_TS_Values& values, const std::function<void(long session)>& instantiate)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    long session = InsertSession(values);
    const bool created =
        session != ZEVA_MISSING && InsertDatabase(session, values) && Step(ZEUI_MSG_CTX_SESSION_RULES, [&] {
            instantiate(session);
            txn.Commit();
        });
    if (!created) {
        // The transaction goes uncommitted (rolled back); the rules the
        // session's inserts cached go with it.
        if (txn.Active())
            txn.Rollback();
        ZEUR_User_rule::Clear_cache();
        session = ZEVA_MISSING;
    }
    // A session is only ever given back committed: its last step commits.
    assert(session == ZEVA_MISSING || !txn.Active());
    zeut_wip_message(ZEUI_MSG_PROGRESS_DONE);
    return session;
}

bool zeui_session_properties(ZEUI_Document& document, const std::function<bool(ZEUI_TS_Values&)>& show,
                             const std::function<void(long session)>& instantiate)
{
    ZEOB_Tunesession& session = document.Session();
    ZEUI_TS_Values values;
    values.name = document.SessionName();
    if (!session.SessionDesc().IsMissing())
        values.description = std::string(session.SessionDesc().View());
    int kept[8];
    GetFocus(session, kept);
    std::copy(std::begin(kept), std::end(kept), std::begin(values.focus));

    std::unique_ptr<ZEDB_ReadWriteRepositoryTxn> txn;
    bool stored = false;
    const auto rollBack = [&] {
        if (txn) {
            txn.reset();
            ZEUR_User_rule::Clear_cache();
            SetFocus(session, kept);
        }
    };
    ZEUI_Command(ZEUI_MSG_CTX_PROPERTIES).OnRetry(rollBack).Run([&] {
        txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
        if (!show(values) || ZEUI_Document::IsProcessRunning(true)) {
            rollBack();
            return;
        }
        SetFocus(session, values.focus);
        session.UpdateTuningFocus();
        instantiate(session.Id());
        document.MarkPagesStale(zeres::dlg::kScopePage);
        document.MarkPagesStale(zeres::dlg::kDefaultRulesPage);
        txn->Commit();
        txn.reset();
        stored = true;
    });
    rollBack();
    return stored;
}
