// The demo setting's directory: built by build-demo, checked before use
// (see zetu_demo.h).
#include "zetu_demo.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zeex_signal.h"
#include "zetu_msgids.h"
#include "zetu_scratch.h"
#include "zeut_msgids.h"
#include "zeut_workbench.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// build-demo's refusal of a DIR that exists already, at its start or
// when another build renamed its directory into place first.
constexpr std::string_view kExistsAlready = "BUILD-DEMO-2:";

// Passes the complete lines of pending (all of it at the end) to the
// standard error stream, but for build-demo's refusal of a DIR that exists,
// which goes to held: whether that is a failure, only the end tells.
void PassLines(std::string& pending, std::string& held, bool end)
{
    std::size_t from = 0;
    for (std::size_t eol; from < pending.size(); from = eol + 1) {
        eol = pending.find('\n', from);
        if (eol == std::string::npos) {
            if (!end)
                break;
            eol = pending.size();
        }
        const std::string line = pending.substr(from, eol - from) + "\n";
        if (line.starts_with(kExistsAlready))
            held += line;
        else
            std::fputs(line.c_str(), stderr);
    }
    pending.erase(0, std::min(from, pending.size()));
}

// Reads what the pipe holds now; false at its end.
bool ReadOutput(int fd, std::string& pending)
{
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
        pending.append(buffer, static_cast<std::size_t>(n));
    return n > 0 || (n < 0 && errno == EINTR);
}

// Runs the script with dir as its argument (no shell), its output (both
// streams) passed line by line to the standard error stream, its refusal
// of a DIR that exists into held (PassLines); returns its exit status (128
// + signal when it was killed, 127 when it did not start). An interrupt of
// zetune (SIGINT, SIGTERM) while it runs is passed on to it as SIGTERM,
// which removes its private directory, and ends in the cancel (7011) once
// it has ended.
int RunBuildDemo(const std::string& script, const std::string& dir, std::string& held)
{
    std::string program = script;
    // A relative name beginning with "-" would be taken for an option.
    std::string target = dir.starts_with("-") ? "./" + dir : dir;
    char* argv[] = {program.data(), target.data(), nullptr};
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return 127;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    pid_t pid = -1;
    int status = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (status != 0) {
        ::close(output[0]);
        return 127;
    }
    bool interrupted = false;
    bool open = true;
    std::string pending;
    for (;;) {
        pollfd readable{output[0], POLLIN, 0};
        if (open && ::poll(&readable, 1, 20) > 0)
            open = ReadOutput(output[0], pending);
        else if (!open)
            usleep(20000);
        PassLines(pending, held, false);
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            break;
        if (!interrupted && zeut_poll_ctrl_c()) {
            interrupted = true;
            kill(pid, SIGTERM);
        }
    }
    // What it wrote last (a program it started may still hold the pipe:
    // only what is there now is read).
    for (pollfd readable{output[0], POLLIN, 0}; open && ::poll(&readable, 1, 0) > 0;)
        open = ReadOutput(output[0], pending);
    ::close(output[0]);
    PassLines(pending, held, true);
    if (interrupted)
        zeex_signal_throw<ZEEX_Warning>(ZEUT_MSG_CANCELLED);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Removes zetune's staging directories in directory that runs which did
// not end left, saying so; those that name their session stay for zetune,
// which publishes their files when the session was committed
// (zetu_finish_publications).
void RemoveLeftovers(const std::string& directory)
{
    const auto unnamed = [&directory](std::string_view name) {
        return name.starts_with(ZETU_OUTPUT_SCRATCH) &&
            !Exists(directory + "/" + std::string(name) + "/" + ZETU_OUTPUT_SESSION);
    };
    for (const std::string& leftover : zetu_remove_leftovers(directory, unnamed))
        zeut_wip_message(ZETU_MSG_REMOVED, leftover.c_str());
}

// The private directories that builds which did not end left beside dir
// (build-demo's, of any setting there: a killed build of another name is
// as stale as one of this name once its lock is free).
void RemoveBuildLeftovers(const std::string& dir)
{
    fs::path path = fs::path(dir).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path();
    const std::string parent = path.parent_path().empty() ? "." : path.parent_path().string();
    for (const std::string& leftover : zetu_remove_leftovers(parent, zetu_is_build_scratch))
        zeut_wip_message(ZETU_MSG_REMOVED, leftover.c_str());
}

// path belongs to this user and only its owner may write it (a link is
// judged by what it leads to). Another user's path is refused as such
// whatever its mode: this user cannot change that, and its owner can change
// the path at any time, so only a demo setting of one's own helps.
void CheckPrivate(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        zeex_signal_throw(ZETU_MSG_READ_ONLY, path.c_str(), path.c_str(), std::strerror(errno));
    if (st.st_uid != ::geteuid())
        zeex_signal_throw(ZETU_MSG_NOT_OWN, path.c_str());
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        zeex_signal_throw(ZETU_MSG_NOT_PRIVATE, path.c_str(), zetu_shell_path(path).c_str());
}

// zetune writes path: its owner's write permission must be set (whoever
// runs it, even one whom the mode would not stop) and the system must allow
// the write (a read-only file system does not).
void CheckWritable(const std::string& dir, const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        zeex_signal_throw(ZETU_MSG_READ_ONLY, dir.c_str(), path.c_str(), std::strerror(errno));
    if ((st.st_mode & S_IWUSR) == 0)
        zeex_signal_throw(ZETU_MSG_READ_ONLY, dir.c_str(), path.c_str(), std::strerror(EACCES));
    if (::access(path.c_str(), W_OK) != 0)
        zeex_signal_throw(ZETU_MSG_READ_ONLY, dir.c_str(), path.c_str(), std::strerror(errno));
}

// A database holds its users' password hashes: one that others can read
// (copied from another machine, say) is made its owner's alone, saying so;
// one that cannot be made so is refused.
void KeepOwnerOnly(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return;
    if (::chmod(path.c_str(), st.st_mode & S_IRWXU) != 0)
        zeex_signal_throw(ZETU_MSG_READABLE_REFUSED, path.c_str(), std::strerror(errno), zetu_shell_path(path).c_str());
    zeut_wip_message(ZETU_MSG_READABLE_REPAIRED, path.c_str());
}

// The database file and the files the engine keeps beside it.
void CheckDatabase(const std::string& dir, const std::string& file)
{
    CheckPrivate(file);
    CheckWritable(dir, file);
    KeepOwnerOnly(file);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (Exists(file + suffix)) {
            CheckPrivate(file + suffix);
            KeepOwnerOnly(file + suffix);
        }
    }
}

}  // namespace

std::string zetu_prepare_demo(const std::string& dir, const std::string& script)
{
    RemoveBuildLeftovers(dir);
    if (!Exists(dir)) {
        zeut_wip_message(ZETU_MSG_BUILDING, dir.c_str());
        std::string held;
        const int status = RunBuildDemo(script, dir, held);
        // Another run may have built the directory at the same time: its
        // build is as good as this one's, and build-demo's refusal to build
        // over it is no failure of this run.
        if (status != 0 && Exists(dir + "/" + ZETU_DEMO_DONE)) {
            zeut_wip_message(ZETU_MSG_BUILT_BY_ANOTHER, dir.c_str());
        } else {
            std::fputs(held.c_str(), stderr);
            if (status != 0)
                zeex_signal_throw(ZETU_MSG_BUILD_FAILED, dir.c_str(), static_cast<long>(status));
        }
    }
    return zetu_check_demo(dir);
}

std::string zetu_check_demo(const std::string& dir)
{
    std::error_code ec;
    if (!Exists(dir))
        zeex_signal_throw(ZETU_MSG_NO_DIRECTORY, dir.c_str());
    if (!fs::is_directory(dir, ec) || !fs::is_regular_file(fs::path(dir) / "services", ec) ||
        !fs::is_regular_file(fs::path(dir) / "repo.db", ec))
        zeex_signal_throw(ZETU_MSG_NOT_DEMO, dir.c_str());
    if (!Exists(dir + "/" + ZETU_DEMO_DONE)) {
        // Removal is advised only for what build-demo made: another tool's
        // directory holding files of the same names is left alone.
        if (!Exists(dir + "/" + ZETU_DEMO_MARKER))
            zeex_signal_throw(ZETU_MSG_NOT_DEMO, dir.c_str());
        zeex_signal_throw(ZETU_MSG_HALF_BUILT, dir.c_str(), zetu_shell_path(dir).c_str());
    }
    const std::string absolute = fs::absolute(dir).lexically_normal().string();
    CheckPrivate(absolute);
    CheckPrivate(absolute + "/services");
    CheckWritable(absolute, absolute);
    CheckDatabase(absolute, absolute + "/repo.db");
    RemoveLeftovers(absolute);
    return absolute;
}

void zetu_check_services(const std::string& dir, std::initializer_list<const char*> services)
{
    std::error_code ec;
    const fs::path root = fs::canonical(dir, ec);
    const std::string file = dir + "/services";
    for (const char* service : services) {
        std::string path, error;
        if (CVN_ResolveService(service, &path, &error) != CVN_OK)
            zeex_signal_throw(ZETU_MSG_NOT_DEMO, dir.c_str());
        // Links are followed: what counts is where the database really is.
        const fs::path real = fs::weakly_canonical(path, ec);
        const fs::path inside = real.lexically_relative(root);
        if (ec || inside.empty() || *inside.begin() == ".." || inside.is_absolute())
            zeex_signal_throw(ZETU_MSG_OUTSIDE, file.c_str(), path.c_str(), service, dir.c_str());
        CheckDatabase(dir, real.string());
    }
}

std::string zetu_shell_word(const std::string& word)
{
    const bool plain = !word.empty() &&
        word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                               "0123456789_-+./,:@%=") == std::string::npos;
    if (plain)
        return word;
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string zetu_shell_path(const std::string& path)
{
    return zetu_shell_word(path.starts_with("-") ? "./" + path : path);
}

std::string zetu_program_directory()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

ZETU_AnalysisRules::ZETU_AnalysisRules(const std::string& directory)
{
    const char* own = std::getenv("kb_rule_bootstrap_file");
    if (own != nullptr && *own != '\0')
        return;
    static constexpr const char* kExampleRules = "zetune_analysis";
    Set("kb_activate_style", "source");
    Set("kb_source_library", directory);
    Set("kb_source_extension", ".krl");
    Set("kb_rule_bootstrap_file", kExampleRules);
    Set("kb_rule_bootstrap_command", std::string(kExampleRules) + " ();");
}

ZETU_AnalysisRules::~ZETU_AnalysisRules()
{
    for (const auto& [name, value] : m_saved) {
        if (value.has_value())
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void ZETU_AnalysisRules::Set(const std::string& name, const std::string& value)
{
    const char* old = std::getenv(name.c_str());
    m_saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
}
