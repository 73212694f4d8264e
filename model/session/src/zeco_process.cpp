// Starting the duration collector and recognising it later: detached start
// through a double fork with the input on a pipe, start times from /proc,
// the computer's short name.
#include "zeco_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "zess_msgids.h"

namespace {

// 100-nanosecond units between 1 January 1601 and 1 January 1970.
constexpr uint64_t kEpochDifference = 116444736000000000ULL;
// 100-nanosecond units in a second.
constexpr uint64_t kSecond = 10000000ULL;
// Two start times this close (2 seconds) are one, for a start time recorded
// without its seconds after boot.
constexpr uint64_t kStartTolerance = 2 * kSecond;

// 100-nanosecond units in a clock tick of /proc (10 ms).
uint64_t TickUnits()
{
    return kSecond / static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
}

// Boot time of this computer in seconds since 1970 (/proc/stat btime); 0
// when it cannot be read.
uint64_t BootTime()
{
    std::ifstream in("/proc/stat");
    std::string key;
    while (in >> key) {
        if (key == "btime") {
            uint64_t t = 0;
            in >> t;
            return t;
        }
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

// Writes all of n bytes; false on failure.
bool WriteAll(int fd, const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Reads up to n bytes; the number read (0 at end of file).
size_t ReadAll(int fd, void* data, size_t n)
{
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    return got;
}

// In the new process: standard input from fd, every descriptor above 2
// closed, then the program. Only calls that are safe after fork.
[[noreturn]] void ExecChild(int input_fd, int status_fd, const char* program, char* const* argv)
{
    if (input_fd != STDIN_FILENO) {
        if (dup2(input_fd, STDIN_FILENO) < 0) {
            const int e = errno;
            WriteAll(status_fd, &e, sizeof e);
            _exit(127);
        }
    }
    // Signals the starting process blocks stay blocked across exec: the
    // collector must see SIGTERM.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The status pipe is close-on-exec: it stays open until exec succeeds.
    for (int fd = 3; fd < 65536; ++fd)
        if (fd != status_fd)
            close(fd);
    execv(program, argv);
    const int e = errno;
    WriteAll(status_fd, &e, sizeof e);
    _exit(127);
}

}  // namespace

bool zeco_process_start_time(long pid, ZECO_StartTime* start)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(in, line))
        return false;
    // The command name in parentheses may hold blanks; fields follow the
    // last ")": state (3), ..., starttime (22).
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X")
        return false;
    std::string skip;
    for (int field = 4; field < 22; ++field)
        fields >> skip;
    uint64_t ticks = 0;
    if (!(fields >> ticks))
        return false;
    const uint64_t hz = static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
    // Below the tick: the whole seconds after boot, which no setting of
    // the clock changes (see the header).
    const uint64_t tick = TickUnits();
    const uint64_t units =
        kEpochDifference + BootTime() * kSecond + (ticks / hz) * kSecond + (ticks % hz) * tick + (ticks / hz) % tick;
    start->Low = static_cast<uint32_t>(units & 0xffffffffULL);
    start->High = static_cast<uint32_t>(units >> 32);
    return true;
}

ZEST_String zeco_computer_name(unsigned long limit)
{
    char buffer[HOST_NAME_MAX + 1] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') {
        ZEST_String unknown;
        unknown.LoadMessage(ZESS_MSG_UNKNOWN_COMPUTER);
        return unknown;
    }
    std::string name(buffer);
    const size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    ZEST_String result(name.c_str());
    if (result.CharCount() > limit)
        result = result.Left(static_cast<int>(limit));
    return result;
}

long zeco_process_running(long pid, const ZECO_StartTime& start, const ZEST_String& computer, unsigned long limit)
{
    if (pid <= 0 || zeco_computer_name(limit).View() != computer.View())
        return 0;
    ZECO_StartTime now;
    if (!zeco_process_start_time(pid, &now))
        return 0;
    // The boot time that /proc/stat gives follows every setting of the
    // clock, by whole seconds: one process read twice keeps what lies below
    // the second (its tick and its seconds after boot), a reused process id
    // starts at another tick.
    const auto units = [](const ZECO_StartTime& t) { return (static_cast<uint64_t>(t.High) << 32) | t.Low; };
    const uint64_t a = units(now);
    const uint64_t b = units(start);
    if (a % kSecond == b % kSecond)
        return 1;
    // A start time recorded without the seconds after boot (its digits
    // below the tick all zero): the clock may have moved by a second or so.
    return b % TickUnits() == 0 && (a > b ? a - b : b - a) <= kStartTolerance ? 1 : 0;
}

long zeco_safe_executable(const std::string& path)
{
    struct stat st { };
    if (path.empty() || path[0] != '/' || stat(path.c_str(), &st) != 0)
        return 0;
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR))
        return 0;
    return (st.st_mode & S_IWOTH) ? 0 : 1;
}

long zeco_spawn_detached(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, int* error)
{
    *error = 0;
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The input waits in the pipe (it is far below the pipe's capacity), so
    // writing it cannot block or meet a reader that has gone. The middle
    // process reports the collector's id on one pipe; the collector reports
    // on another, close-on-exec, only when the program could not be run.
    int in[2] = {-1, -1};
    int ids[2] = {-1, -1};
    int exec[2] = {-1, -1};
    auto close_all = [&] {
        for (int fd : {in[0], in[1], ids[0], ids[1], exec[0], exec[1]})
            if (fd >= 0)
                close(fd);
    };
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(ids, O_CLOEXEC) != 0 || pipe2(exec, O_CLOEXEC) != 0) {
        *error = errno;
        close_all();
        return -1;
    }
    if (!WriteAll(in[1], input.data(), input.size())) {
        *error = errno;
        close_all();
        return -1;
    }
    close(in[1]);
    in[1] = -1;

    const pid_t middle = fork();
    if (middle < 0) {
        *error = errno;
        close_all();
        return -1;
    }
    if (middle == 0) {
        // The middle process: makes the collector and ends, so that the
        // collector is adopted by init and never becomes our zombie.
        setsid();
        const pid_t child = fork();
        if (child == 0)
            ExecChild(in[0], exec[1], argv[0], argv.data());
        const int e = child < 0 ? errno : 0;
        WriteAll(ids[1], &child, sizeof child);
        WriteAll(ids[1], &e, sizeof e);
        _exit(0);
    }
    close(in[0]);
    close(ids[1]);
    close(exec[1]);
    in[0] = ids[1] = exec[1] = -1;
    int ignored = 0;
    while (waitpid(middle, &ignored, 0) < 0 && errno == EINTR) { }
    pid_t child = -1;
    int e = 0;
    const bool reported =
        ReadAll(ids[0], &child, sizeof child) == sizeof child && ReadAll(ids[0], &e, sizeof e) == sizeof e;
    if (!reported || child < 0) {
        *error = reported ? e : ECHILD;
        close_all();
        return -1;
    }
    // End of file once the program runs; an error code when it could not
    // be run.
    if (ReadAll(exec[0], &e, sizeof e) == sizeof e) {
        *error = e;
        close_all();
        return -1;
    }
    close_all();
    return child;
}

namespace {

// A user or service name: letters, digits, "_", "$", "#" and ".".
bool PlainName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#' && c != '.')
            return false;
    }
    return true;
}

}  // namespace

bool zeco_logon_well_formed(std::string_view logon)
{
    if (logon.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos)
        return false;
    const std::size_t slash = logon.find('/');
    if (slash == std::string_view::npos || !PlainName(logon.substr(0, slash)))
        return false;
    const std::size_t at = logon.rfind('@');
    return at == std::string_view::npos || at + 1 == logon.size() || PlainName(logon.substr(at + 1));
}
