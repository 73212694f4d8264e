// kvsql: the database client of the stand-in agent. It logs on to a Corvan
// service, runs an SQL script statement by statement and reports what each
// statement did, as an agent's execute-SQL job answers.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

class CVN_Logon;

namespace kvsql {

// Runs `script` (Corvan dialect; statements end with ";" or a line holding
// only "/", as CVN_SplitScript splits them) on `logon`, appending to `out`
// one report per statement:
//   a query: its column names, then one line per row, values separated by
//     "|" (NULL as nothing), then "no rows selected", "1 row selected." or
//     "N rows selected.";
//   INSERT, UPDATE, DELETE: "1 row processed." or "N rows processed.";
//   anything else: "Statement processed.".
// The first failing statement ends the run with "ERROR at line L: text" (L
// the script line it starts on) and a rollback; false then. Otherwise the
// work is committed ("Commit complete.") when `commit` is set, else rolled
// back ("Rollback complete."). A script without statements reports only the
// commit or rollback.
bool RunScript(CVN_Logon& logon, std::string_view script, bool commit, std::string& out);

// The program: "kvsql SERVICE USER [--commit]". The first line of `in` is
// the password (never an argument, so no process listing shows it), the
// rest the script. Writes RunScript's report to `out`; usage and log-on
// failures to `err`, naming the service and user, never the password.
// Returns 0 when every statement ran, 1 when one failed, 2 for usage or
// log-on failures.
int Main(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace kvsql
