// cvnadm: administration program of the embedded Corvan databases.
//
//   cvnadm create DBFILE SCRIPT [--schema NAME]   new database from a script ("-" = stdin)
//   cvnadm run DBFILE SCRIPT [--schema NAME]      run a script on an existing database
//   cvnadm adduser DBFILE USER [--also DBFILE]... add a user (to each file, one password hash)
//   cvnadm passwd DBFILE USER                     change a user's password
//   cvnadm dropuser DBFILE USER                   drop a user
//   cvnadm users DBFILE                           list the users
//   cvnadm service NAME DBFILE [--services FILE]  register a service (default file: $CVN_SERVICES)
//   cvnadm link DBFILE NAME SERVICE USER [--unchecked]
//                                                 define a database link
//   cvnadm droplink DBFILE NAME                   drop a database link
//   cvnadm params DBFILE FILE                     apply a parameter file to V$PARAMETER ("-" = stdin)
//   cvnadm sqlarea DBFILE [clear]                 list (or empty) the shared SQL area
//   cvnadm trace DBFILE start TRACEDB | stop | status
//                                                 start, stop or show the collection of a trace
//
// Passwords are read from the terminal (without echo, twice) or, when the
// standard input is not a terminal, as one line from it; never from the
// command line, where other users could see them.
//
// CVN_CHEAP_PASSWORD_HASHING=1 in the environment stores new passwords with
// the cheapest hashing (every later log-on verifies them at that cost): for
// instances built by tests only, which build and log on to many of them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_secret.h"
#include "cvn_tool_password.h"
#include "zecl_command_line.h"

namespace {

int Report(int code, const std::string& detail)
{
    if (code == CVN_OK)
        return 0;
    char text[256];
    CVN_ErrorText(code, text, sizeof text);
    // A detail taken from a log-on's error text already carries the code and
    // its text ("CVN-01034: database not available: ..."): print it alone.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "CVN-%05d:", code);
    if (detail.find(prefix) != std::string::npos)
        std::fprintf(stderr, "cvnadm: %s\n", detail.c_str());
    else
        std::fprintf(stderr, "cvnadm: %s%s%s\n", text, detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

// Reads the script or parameter file name ("-": the standard input) into
// text. Only a regular file is read: a directory would fail inside the
// stream's read, a FIFO or a device would keep cvnadm waiting. What cannot
// be read is named with the reason (CVNADM-2).
bool ReadScript(const std::string& name, std::string* text)
{
    if (name == "-") {
        text->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::string reason;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st { };
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
    } else {
        text->clear();
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                reason = std::strerror(errno);
                break;
            }
        }
    }
    if (fd >= 0)
        ::close(fd);
    if (reason.empty())
        return true;
    std::fprintf(stderr, "CVNADM-2: cvnadm: cannot read %s: %s\n", name.c_str(), reason.c_str());
    return false;
}

// The length of the UTF-8 sequence at text[i] and its code point; 0 when
// the byte starts no well-formed sequence.
std::size_t Utf8At(const std::string& text, std::size_t i, unsigned* code)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned first = byte(i);
    const std::size_t n = first < 0x80 ? 1
        : (first & 0xE0) == 0xC0       ? 2
        : (first & 0xF0) == 0xE0       ? 3
        : (first & 0xF8) == 0xF0       ? 4
                                       : 0;
    if (n == 0 || i + n > text.size())
        return 0;
    unsigned c = n == 1 ? first : first & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *code = c;
    return n;
}

// A statement text on one line a terminal shows as it is: line breaks and
// tabs become blanks, every other control character (C0, DEL, C1), a byte
// of no well-formed UTF-8 sequence ("\xHH"), and the line separators and
// bidirectional controls ("\uHHHH") are written as visible escapes, so a
// text can never send a terminal command or reorder the listing.
std::string VisibleLine(const std::string& text)
{
    std::string out;
    char escape[12];
    for (std::size_t i = 0; i < text.size();) {
        unsigned code = 0;
        const std::size_t n = Utf8At(text, i, &code);
        if (n == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += escape;
            ++i;
            continue;
        }
        if (code == '\n' || code == '\r' || code == '\t')
            out += ' ';
        else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            std::snprintf(escape, sizeof escape, "\\x%02X", code);
            out += escape;
        } else if (code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) ||
                   (code >= 0x2066 && code <= 0x2069)) {
            std::snprintf(escape, sizeof escape, "\\u%04X", code);
            out += escape;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

// One line per text: executions, parse calls, loads, rows, buffer gets,
// disk reads, sorts, children, hash value, address, command type, the text
// on one line, its control characters visible.
int ListSqlArea(const std::string& path)
{
    std::vector<CVN_SqlAreaRow> rows;
    std::string error;
    const int code = CVN_ListSqlArea(path, &rows, &error);
    if (code != CVN_OK)
        return Report(code, error);
    std::printf("%10s %8s %6s %10s %12s %10s %6s %4s %10s %-8s %4s  %s\n", "EXECUTIONS", "PARSES", "LOADS", "ROWS",
                "BUFFER_GETS", "DISK_READS", "SORTS", "VERS", "HASH_VALUE", "ADDRESS", "TYPE", "SQL_TEXT");
    for (const CVN_SqlAreaRow& r : rows) {
        const std::string text = VisibleLine(r.sql_text);
        std::printf("%10lld %8lld %6lld %10lld %12lld %10lld %6lld %4lld %10llu %-8s %4d  %s\n", r.executions,
                    r.parse_calls, r.loads, r.rows_processed, r.buffer_gets, r.disk_reads, r.sorts, r.version_count,
                    r.hash_value, r.address.c_str(), r.command_type, text.c_str());
    }
    return 0;
}

int TraceStatus(const std::string& path)
{
    CVN_TraceState state;
    std::string error;
    const int code = CVN_TraceStatus(path, &state, &error);
    if (code != CVN_OK)
        return Report(code, error);
    if (!state.any)
        std::printf("no collection was started on %s\n", path.c_str());
    else if (state.active)
        std::printf("collection %lld active since %s, trace database %s\n", state.collection, state.started.c_str(),
                    state.trace_file.c_str());
    else
        std::printf("no collection active; the last, collection %lld, ran from %s to %s into %s\n", state.collection,
                    state.started.c_str(), state.stopped.c_str(), state.trace_file.c_str());
    if (!state.last_failure.empty())
        std::printf("last tracing failure at %s: %s\n", state.failed_at.c_str(), state.last_failure.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* cheap = std::getenv("CVN_CHEAP_PASSWORD_HASHING"); cheap && std::strcmp(cheap, "1") == 0)
        CVN_SetCheapPasswordHashing(true);
    std::string schema = "SYSTEM", services, db, script, user, name, service, action, trace;
    std::vector<std::string> more;
    bool unchecked = false;
    zecl::CommandLine line("cvnadm", "Administers the embedded Corvan databases.", {"CVNADM-1", 2});
    line.Option("--schema", &schema, "the schema a script's unqualified names belong to (create, run)", "NAME")
        .Option("--services", &services, "the services file (service; default: $CVN_SERVICES)", "FILE")
        .RequireCommand()
        .Footer("Passwords come from the terminal or from one line of standard input, never from the command "
                "line.\nExit status: 0, 1 when the database refused (a CVN- message) or a file could not be read "
                "(CVNADM-2), 2 for a wrong call.");
    std::vector<std::pair<std::string, zecl::CommandLine*>> commands;
    auto command = [&](const char* verb, const char* summary) -> zecl::CommandLine& {
        zecl::CommandLine& c = line.Command(verb, summary);
        commands.emplace_back(verb, &c);
        return c;
    };
    command("create", "a new database from a script (\"-\" = standard input)")
        .Positional("DBFILE", &db, "the database file")
        .Positional("SCRIPT", &script, "the script");
    command("run", "runs a script on an existing database")
        .Positional("DBFILE", &db, "the database file")
        .Positional("SCRIPT", &script, "the script (\"-\" = standard input)");
    command("adduser", "adds a user")
        .Positional("DBFILE", &db, "the database file")
        .Positional("USER", &user, "the user")
        .Each(
            "--also",
            [&more](const std::string& file) {
                more.push_back(file);
                return std::string();
            },
            "a further database file that gets the same user and password (hashed once; repeatable)", "DBFILE");
    for (const auto& [verb, summary] :
         {std::pair{"passwd", "changes a user's password"}, std::pair{"dropuser", "drops a user"}}) {
        command(verb, summary).Positional("DBFILE", &db, "the database file").Positional("USER", &user, "the user");
    }
    command("users", "lists the users").Positional("DBFILE", &db, "the database file");
    command("service", "registers a service in the services file")
        .Positional("NAME", &name, "the service name")
        .Positional("DBFILE", &db, "the database file");
    command("link", "defines a database link")
        .Positional("DBFILE", &db, "the database file")
        .Positional("NAME", &name, "the link's name")
        .Positional("SERVICE", &service, "the service it reaches")
        .Positional("USER", &user, "the user it logs on as")
        .Flag("--unchecked", &unchecked,
              "stores the password without checking it against SERVICE (one password hash less; for a password "
              "the caller has just set): a wrong one fails at the link's first use");
    command("droplink", "drops a database link")
        .Positional("DBFILE", &db, "the database file")
        .Positional("NAME", &name, "the link's name");
    command("params", "applies a parameter file to V$PARAMETER (\"-\" = standard input)")
        .Positional("DBFILE", &db, "the database file")
        .Positional("FILE", &script, "the parameter file");
    command("sqlarea", "lists the shared SQL area, or empties it (clear)")
        .Positional("DBFILE", &db, "the database file")
        .Positional("ACTION", &action, "clear", false);
    command("trace", "starts, stops or shows the collection of a trace")
        .Positional("DBFILE", &db, "the database file")
        .Positional("ACTION", &action, "start, stop or status")
        .Positional("TRACEDB", &trace, "the trace database (start)", false);
    if (const auto status = line.Parse(argc, argv))
        return *status;
    std::string cmd;
    for (const auto& [verb, c] : commands)
        if (c->Chosen())
            cmd = verb;
    std::vector<std::string> args{cmd, db};
    if (cmd == "service")
        args = {cmd, name, db};
    else if (cmd == "create" || cmd == "run" || cmd == "params")
        args.push_back(script);
    else if (cmd == "adduser" || cmd == "passwd" || cmd == "dropuser")
        args.push_back(user);
    else if (cmd == "link")
        args.insert(args.end(), {name, service, user});
    else if (cmd == "droplink")
        args.push_back(name);
    else if (cmd == "sqlarea" && !action.empty())
        args.push_back(action);
    else if (cmd == "trace") {
        args.push_back(action);
        if (!trace.empty())
            args.push_back(trace);
    }
    std::string error;
    if ((cmd == "create" || cmd == "run") && args.size() == 3) {
        std::string script;
        if (!ReadScript(args[2], &script))
            return 1;
        int code = cmd == "create" ? CVN_CreateDatabase(args[1], script, schema, &error)
                                   : CVN_RunScript(args[1], script, schema, &error);
        return Report(code, error);
    }
    if ((cmd == "adduser" || cmd == "passwd") && args.size() == 3) {
        std::string password;
        if (!cvn_read_password("cvnadm", "Password: ", true, &password))
            return 1;
        std::vector<std::string> files{args[1]};
        files.insert(files.end(), more.begin(), more.end());
        int code = cmd == "adduser" ? CVN_AddUserToEach(files, args[2], password, &error)
                                    : CVN_SetPassword(args[1], args[2], password, &error);
        CVN_Wipe(password);
        return Report(code, error);
    }
    if (cmd == "dropuser" && args.size() == 3)
        return Report(CVN_DropUser(args[1], args[2], &error), error);
    if (cmd == "users" && args.size() == 2) {
        std::vector<std::string> users;
        int code = CVN_ListUsers(args[1], &users, &error);
        for (const auto& u : users)
            std::printf("%s\n", u.c_str());
        return Report(code, error);
    }
    if (cmd == "service" && args.size() == 3) {
        if (services.empty()) {
            const char* env = std::getenv("CVN_SERVICES");
            if (!env || !*env) {
                std::fprintf(stderr, "cvnadm: name the services file with --services or CVN_SERVICES\n");
                return 1;
            }
            services = env;
        }
        return Report(CVN_RegisterService(services, args[1], args[2], &error), error);
    }
    if (cmd == "link" && args.size() == 5) {
        std::string password;
        if (!cvn_read_password("cvnadm", "Password of the link's user: ", false, &password))
            return 1;
        int code = CVN_DefineLink(args[1], args[2], args[3], args[4], password, &error,
                                  unchecked ? CVN_LinkCheck::Unchecked : CVN_LinkCheck::Checked);
        CVN_Wipe(password);
        return Report(code, error);
    }
    if (cmd == "params" && args.size() == 3) {
        std::string text;
        if (!ReadScript(args[2], &text))
            return 1;
        int applied = 0;
        int code = CVN_ApplyParameterFile(args[1], text, &error, &applied);
        if (code == CVN_OK)
            std::printf("%d %s set\n", applied, applied == 1 ? "parameter" : "parameters");
        return Report(code, error);
    }
    if (cmd == "droplink" && args.size() == 3)
        return Report(CVN_DropLink(args[1], args[2], &error), error);
    if (cmd == "sqlarea" && args.size() == 3 && args[2] == "clear")
        return Report(CVN_ClearSqlArea(args[1], &error), error);
    if (cmd == "sqlarea" && args.size() == 2)
        return ListSqlArea(args[1]);
    if (cmd == "trace" && args.size() == 4 && args[2] == "start") {
        long long collection = 0;
        int code = CVN_StartTrace(args[1], args[3], &collection, &error);
        if (code == CVN_OK)
            std::printf("collection %lld started: new log-ons are traced into %s\n", collection, args[3].c_str());
        return Report(code, error);
    }
    if (cmd == "trace" && args.size() == 3 && args[2] == "stop")
        return Report(CVN_StopTrace(args[1], &error), error);
    if (cmd == "trace" && args.size() == 3 && args[2] == "status")
        return TraceStatus(args[1]);
    std::fprintf(stderr, "CVNADM-1: cvnadm: %s\nRun \"cvnadm %s --help\" for the usage.\n",
                 cmd == "sqlarea" ? "sqlarea takes DBFILE, or DBFILE clear"
                                  : "trace takes DBFILE start TRACEDB, DBFILE stop or DBFILE status",
                 cmd.c_str());
    return 2;
}
