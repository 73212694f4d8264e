// Administration of Corvan databases of the embedded engine: creating a
// database from a script, users, services and database links. Used by the
// cvnadm program and by tests; works on database files directly, not through
// a log-on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// Gives a connection of the embedded engine that a program opened on a
// database file itself the commit settings of a log-on: in write-ahead
// logging, commits without a sync each (a killed process loses nothing it
// committed; a power loss may take back the commits since the last
// checkpoint), the log written out ahead of its checkpoints.
void CVN_CommitAsLogon(sqlite3* db);

// Creates the database file `path` (it must not exist; made owner-only,
// whatever the umask) with the layer's system tables, then runs `script`
// (Corvan dialect, see CVN_SplitScript) with `schema` as the current schema. On any failure the new file is
// removed and *error names the statement's line and the reason. Returns 0 or
// the code of the failure.
int CVN_CreateDatabase(const std::string& path, std::string_view script, std::string_view schema, std::string* error);

// Runs `script` on the existing database `path` (one transaction per
// statement, as a session would). Returns 0 or the first failure's code;
// statements before it stay done.
int CVN_RunScript(const std::string& path, std::string_view script, std::string_view schema, std::string* error);

// Applies a parameter file to the instance's V$PARAMETER (SYS.V$PARAMETER)
// of database `path`: lines "name = value" (names in any case; blanks around
// both dropped), "#" starting a comment anywhere outside a quoted value,
// blank lines skipped. Each named parameter gets the value and ISDEFAULT
// 'FALSE', all in one transaction: a line without "=" or naming a parameter
// the instance does not have gives CVN_PARAMETER_FILE with the line's number
// in *error, and nothing changes. Returns 0 or the failure's code; *applied
// (when given) gets the number of parameters set.
int CVN_ApplyParameterFile(const std::string& path, std::string_view text, std::string* error, int* applied = nullptr);

// Adds user `user` (stored upper case; letters, digits, _ $ #, at most 30,
// starting with a letter) with `password` (not empty) to the database.
// An existing user: CVN_NAME_IN_USE. The password is hashed, never stored.
// A database that others can read is made owner-only first (with the
// engine's files beside it); one that cannot be: CVN_NOT_AVAILABLE.
int CVN_AddUser(const std::string& path, std::string_view user, std::string_view password, std::string* error);

// Adds user `user` with `password` to each database of `paths` in turn,
// hashing the password once: the databases store the same hash (one
// instance's files, one password). Stops at the first database that fails
// (the ones before it keep the user); *error then names its path.
int CVN_AddUserToEach(const std::vector<std::string>& paths, std::string_view user, std::string_view password,
                      std::string* error);

// Changes the password of an existing user (the database made owner-only
// first, as CVN_AddUser does).
int CVN_SetPassword(const std::string& path, std::string_view user, std::string_view password, std::string* error);

// Drops a user; unknown user: CVN_LOGON_DENIED.
int CVN_DropUser(const std::string& path, std::string_view user, std::string* error);

// Lists the users of a database (names only).
int CVN_ListUsers(const std::string& path, std::vector<std::string>* users, std::string* error);

// Whether CVN_DefineLink checks the link's password against its service
// before storing it. The check costs one password hash; a caller that has
// just set that password itself (a build script) may leave it out: the
// service and its user must exist all the same, and a wrong password makes
// the link fail at its first use.
enum class CVN_LinkCheck { Checked, Unchecked };

// Defines database link `name` in the database at `path`: the link opens
// `service` (read-only) as `user` with `password`, which is checked now
// (unless `check` is Unchecked) and stored sealed (cvn_secret.h). An
// existing link of that name is replaced.
int CVN_DefineLink(const std::string& path, std::string_view name, std::string_view service, std::string_view user,
                   std::string_view password, std::string* error, CVN_LinkCheck check = CVN_LinkCheck::Checked);

// Drops a database link; unknown: CVN_NO_SUCH_LINK.
int CVN_DropLink(const std::string& path, std::string_view name, std::string* error);

// Resolves `service` through the services file named by CVN_SERVICES.
// Returns 0 with the database path, or CVN_NOT_AVAILABLE with a reason.
int CVN_ResolveService(std::string_view service, std::string* path, std::string* error);

// Adds or replaces "name = path" in the services file `services_file`
// (created when missing); a relative `path` is made absolute first.
int CVN_RegisterService(const std::string& services_file, std::string_view name, const std::string& path,
                        std::string* error);

// True when `name` is a valid identifier of users, links and services:
// a letter, then letters, digits, _ $ #; at most 30 characters.
bool CVN_IsIdentifier(std::string_view name);

// The shared SQL area of a database that records it (tables CVN_SQLAREA and
// CVN_SQL_CHILD): one row per text, its children summed as V$SQLAREA shows
// them, most executed first.
struct CVN_SqlAreaRow {
    unsigned long long hash_value = 0;
    std::string address;
    int command_type = 0;
    long long version_count = 0, executions = 0, parse_calls = 0, loads = 0, rows_processed = 0;
    long long buffer_gets = 0, disk_reads = 0, sorts = 0;
    std::string sql_text;
};
// Lists the area; a database that does not record it: CVN_NO_SUCH_TABLE.
int CVN_ListSqlArea(const std::string& path, std::vector<CVN_SqlAreaRow>* rows, std::string* error);
// Empties the area (sessions still logged on add what they do later).
int CVN_ClearSqlArea(const std::string& path, std::string* error);

// The trace facility of an instance (CVN_TRACE): the last collection
// started on it and whether it is active.
struct CVN_TraceState {
    bool any = false;  // a collection was ever started
    bool active = false;
    long long collection = 0;  // COLLECTION_ID in the trace database
    std::string trace_file, started, stopped;
    std::string last_failure, failed_at;  // why a session stopped tracing, and when
};
// Starts a collection: `trace_path` must be a trace database (a regular
// file holding the trace catalogue with facility 5 and its event tables;
// see cvn_trace.cpp), never created here. Adds its COLLECTION and
// FACILITY_REGISTRATION rows and records the collection in the instance's
// CVN_TRACE (made by the first start); every log-on from now on is traced.
// Codes: CVN_NOT_AVAILABLE (no such file, not a database), CVN_NO_SUCH_TABLE
// (no trace catalogue), CVN_INVALID_SQL (a vendor or version that cannot
// name a table), CVN_NAME_IN_USE (a collection is active already).
int CVN_StartTrace(const std::string& path, const std::string& trace_path, long long* collection, std::string* error);
// Stops the active collection (its sessions stop tracing at their next end
// of a transaction); none active: CVN_NO_DATA.
int CVN_StopTrace(const std::string& path, std::string* error);
int CVN_TraceStatus(const std::string& path, CVN_TraceState* state, std::string* error);
