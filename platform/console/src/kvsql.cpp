// The stand-in agent's database client: a script run statement by
// statement through the call interface, with a report of each.
#include "kvsql.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <vector>

#include "cvn_call.h"
#include "cvn_dialect.h"
#include "zecl_command_line.h"

namespace kvsql {

namespace {

std::string Count(long long n, const char* what)
{
    // Only a count of exactly 1 takes the singular: 1 gives "1 row processed." and 0 gives "0 rows
    // processed."
    return std::to_string(n) + (n == 1 ? " row " : " rows ") + what + ".\n";
}

// The rows of the query parsed on `cursor`, after its heading; 0 or the
// failing call's code.
int Query(CVN_Cursor& cursor, std::string& out)
{
    const int columns = cursor.ColumnCount();
    for (int i = 1; i <= columns; ++i) {
        CVN_ColumnDesc desc;
        // Columns are numbered from 1. A failure here returns before the query is executed, with
        // the names gathered so far left in `out`.
        if (int code = cursor.Describe(i, &desc))
            return code;
        out += (i > 1 ? "|" : "") + std::string(desc.name);
    }
    out += "\n";
    long long rows = 0;
    // This call both executes the query and fetches its first row, so the loop body prints a row
    // before `Fetch` asks for the next. With two rows the codes run CVN_OK, CVN_OK, CVN_NO_DATA,
    // and `rows` ends at 2.
    int code = cursor.ExecuteAndFetch();
    for (; code == CVN_OK; code = cursor.Fetch(), ++rows) {
        for (int i = 1; i <= columns; ++i) {
            std::string_view text;
            bool isNull = false;
            cursor.ColumnText(i, &text, &isNull);
            if (i > 1)
                out += "|";
            // A null adds nothing between its separators, so it prints just like an empty text: a,
            // null, b becomes "a||b".
            if (!isNull)
                out += text;
        }
        out += "\n";
    }
    // Any code but CVN_OK ends the loop, and only CVN_NO_DATA means the rows ran out. After
    // another code the rows already printed stay in the report, without a count line.
    if (code != CVN_NO_DATA)
        return code;
    out += rows == 0 ? std::string("no rows selected\n") : Count(rows, "selected");
    return 0;
}

// Runs one statement and appends its report; 0 or the failing call's code.
int Statement(CVN_Logon& logon, const std::string& text, std::string& out)
{
    CVN_Cursor cursor;
    if (int code = cursor.Open(logon))
        return code;
    if (int code = cursor.Parse(text))
        return code;
    // The parsed statement's column count tells a query from the rest, so this test has to follow
    // `Parse`. `Query` does its own executing; going on to `Execute` is for statements without
    // columns.
    if (cursor.ColumnCount() > 0)
        return Query(cursor, out);
    if (int code = cursor.Execute())
        return code;
    switch (cursor.SqlFunction()) {
    case CVN_SQL_INSERT:
    case CVN_SQL_UPDATE:
    case CVN_SQL_DELETE: out += Count(cursor.RowsProcessed(), "processed"); break;
    default: out += "Statement processed.\n"; break;
    }
    return 0;
}

}  // namespace

// Stops at the first failing statement and rolls back, whatever `commit` says. The reports of the
// statements before it stay in `out`, followed by the error line.
bool RunScript(CVN_Logon& logon, std::string_view script, bool commit, std::string& out)
{
    for (const CVN_ScriptStatement& statement : CVN_SplitScript(script)) {
        if (int code = Statement(logon, statement.text, out)) {
            out += "ERROR at line " + std::to_string(statement.line) + ": " + logon.ErrorText(code) + "\n";
            logon.Rollback();
            return false;
        }
    }
    if (commit) {
        if (int code = logon.Commit()) {
            out += "ERROR at commit: " + logon.ErrorText(code) + "\n";
            logon.Rollback();
            return false;
        }
        out += "Commit complete.\n";
    } else {
        logon.Rollback();
        out += "Rollback complete.\n";
    }
    return true;
}

int Main(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err)
{
    std::string service, user;
    bool commit = false;
    zecl::CommandLine line("kvsql",
                           "The stand-in agent's database client: logs on as USER to SERVICE with the password on "
                           "the first line of standard input and runs the script that follows it.",
                           {"KVSQL-1", 2});
    line.Positional("SERVICE", &service, "the database's service name")
        .Positional("USER", &user, "the user to log on as")
        .Flag("--commit", &commit, "commit at the end (default: roll back)")
        .Footer("Exit status: 0 when the script ran, 1 when a statement failed, 2 for a wrong call or a failed "
                "log-on.");
    if (const auto status = line.Parse(argc, argv, out, err))
        return *status;
    std::string password;
    // This must come before the script is read: it takes the first line off the stream, so line
    // numbers in error reports count from the text after the password.
    std::getline(in, password);
    const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CVN_Logon logon;
    const int code = logon.LogOn(user, password, service);
    password.assign(password.size(), '\0');
    if (code != 0) {
        err << "kvsql: log-on as " << user << " to " << service << " failed: " << logon.ErrorText(code) << "\n";
        return 2;
    }
    std::string report;
    const bool ran = RunScript(logon, script, commit, report);
    // The report is written in one piece after the run, and statement errors are part of it, so
    // they go to `out`, while a failed log-on goes to `err`.
    out << report;
    logon.LogOff();
    return ran ? 0 : 1;
}

}  // namespace kvsql
