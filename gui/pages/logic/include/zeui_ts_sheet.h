// The tuning-session sheet's logic, without windows, and what its callers
// do with it:
//
// - the values the sheet gathers (ZEUI_TS_Values: name, description, the
//   eight areas of the scope, how the new session reaches its target, the
//   rule initial_design) and the order in which its OK refuses them;
// - the Database page's texts: the connect string shown (never with the
//   password), the link names offered (whole names kept, the short form
//   shown only when no other link shares it);
// - the connection test of OK, with user, password and service kept apart
//   down to the log-on;
// - New Session: the session, its database, the database's instance and
//   the instance's system inserted in one repository transaction with the
//   same object-model calls as zetune's road, then the sheet's rules, then
//   the commit;
// - Session Properties: the open session's scope and rules stored in one
//   transaction (a retry starts a new one).
//
// Every step runs under the command error pattern (zeui_command.h) with its
// context message. A text longer than its column is a refused input (its
// message and the step given up), never the end of the program.
//
// GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ZEUI_Document;

// The pages of the sheet by index: a new session has all four, an open
// session's sheet Session, Scope and the rules (index 2).
inline constexpr int ZEUI_TS_PAGE_SESSION = 0;
inline constexpr int ZEUI_TS_PAGE_SCOPE = 1;
inline constexpr int ZEUI_TS_PAGE_DATABASE = 2;
inline constexpr int ZEUI_TS_PAGE_RULES_NEW = 3;
inline constexpr int ZEUI_TS_PAGE_RULES_OPEN = 2;

// The widths the texts are stored in (the edit boxes take no more).
inline constexpr int ZEUI_TS_NAME_MAX = 39;  // the name box
inline constexpr int ZEUI_TS_DESCRIPTION_MAX = 257;
inline constexpr int ZEUI_TS_DATABASE_NAME_MAX = 8;
inline constexpr int ZEUI_TS_LOGON_MAX = 30;  // user, password, service, link
inline constexpr int ZEUI_TS_SYSTEM_NAME_MAX = 70;

// How a new session reaches its target database.
struct ZEUI_TS_Connection {
    // Database Link chosen; else Database Connect.
    bool linkMode = false;
    std::string user;
    std::string password;
    std::string service;
    // The whole link name (empty: none chosen).
    std::string link;
    // Initial design: the database's name (nothing is read from a target).
    std::string databaseName;
};

struct ZEUI_TS_Values {
    std::string name;
    std::string description;
    // SGA, parallel query, I/O, sort, SQL tuning, access methods, sizing,
    // placement: the session's focus fields in order.
    int focus[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // The base rule initial_design: not 0 designs a database that does not
    // exist yet.
    long initialDesign = 0;
    ZEUI_TS_Connection connection;
};

// The connect string shown for the values: the user, "/" and a mask when
// a password is given, "@" and the service when one is given. Never holds
// the password, and nothing logs on with it.
std::string zeui_shown_connect_string(const ZEUI_TS_Connection& connection);

// A link as the Database page offers it: the text shown and the whole name
// stored.
struct ZEUI_LinkChoice {
    std::string shown;
    std::string name;
};
// The choices for the whole names in their order: a name is shown by its
// part before the first "." when no other name has that part, else whole.
std::vector<ZEUI_LinkChoice> zeui_link_choices(const std::vector<std::string>& names);
// The repository database's link names, whole (reported under context
// 23185: a failure gives none and the page works without links).
std::vector<std::string> zeui_read_link_names();

// A refusal of the sheet's OK: its message and the page shown with it.
struct ZEUI_TS_Refusal {
    long message;
    int page;
};
// The checks of OK after the rules page agreed, in order: a new session
// without a name (23029, Session page); no area of the scope (23030, Scope
// page); a new session that designs a database without its name (23031,
// Database page); a new session in connect mode with neither a user
// (Database Connect) nor a link (Database Link) (23032, Database page).
std::optional<ZEUI_TS_Refusal> zeui_ts_check(const ZEUI_TS_Values& values, bool newSession);
// Whether OK then logs on to the target once: a new session in connect
// mode through a log-on of its own (a link is not tried).
bool zeui_ts_tests_connection(const ZEUI_TS_Values& values, bool newSession);
// The connection test: a log-on to the target with the user, password and
// service apart, and its log-off. A failure is reported under context
// 23184 with the target's error, then message 23033; false.
bool zeui_test_connection(const ZEUI_TS_Connection& connection);

// The integer value of the base rule initial_design (0 when it cannot be
// read: reported under context 23183).
long zeui_read_initial_design();

// The local computer's name (message 7157 when the system does not give
// one).
std::string zeui_computer_name();

// New Session after the sheet's OK: in one read-write repository
// transaction the session (context 23148), then the database and its
// instance (initial design, 23149) or the database read from the target,
// the system and the instance (connect mode, 23150), then instantiate(id)
// for the sheet's rules and the commit (23147). Each failure is reported
// and rolls everything back; the answer is the new session's id, or -999
// when nothing was created. Progress 23040 at the end.
long zeui_create_session(const ZEUI_TS_Values& values, const std::function<void(long session)>& instantiate);

// Session Properties of the document's open session. show(values) runs the
// sheet preset with the session's name, description and scope and answers
// true for OK, with the scope chosen in values; it runs inside a
// read-write transaction (context 23195; Retry rolls back and shows the
// sheet again in a new transaction). After OK, unless a process runs
// meanwhile (23020, nothing stored): the scope into the session and its
// focus rules, instantiate(session id) for the sheet's rules, the Scope
// and rules pages' dependants marked stale, the commit. Anything else
// rolls back (and the session keeps its scope in memory too). True when
// stored.
bool zeui_session_properties(ZEUI_Document& document, const std::function<bool(ZEUI_TS_Values&)>& show,
                             const std::function<void(long session)>& instantiate);
