// File utilities: POSIX file names built from Windows-style or POSIX input,
// ${setting} expansion, the work directory and private temporary files,
// copying and sizes, running commands, timers and formatted output.
#include "zefl_file.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <dirent.h>
#include <signal.h>
#include <vector>

#include "zeex_exception.h"
#include "zefl_io_internal.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zeut_convert.h"
#include "zeut_msgids.h"
#include "zeut_settings.h"

extern char** environ;

namespace {

// Message ids of this module's own failures.

// Passes of ${} expansion that may still replace something.
constexpr int kMaxExpansionPasses = 10;
// Nested timers.
constexpr int kMaxTimers = 10;
// Candidate temporary names tried before giving up.
constexpr int kMaxTempAttempts = 100000;

// Signals the message of the system error errnum with the name and throws
// ZEEX_FileError with that status.
[[noreturn]] void FileError(int errnum, const ZEST_String& name)
{
    throw ZEEX_FileError(zemm_signal_errno(errnum, name));
}

// The four parts of a spec.
struct SpecParts {
    std::string drive, dir, name, ext;
};

SpecParts Split(std::string_view s)
{
    SpecParts p;
    if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
        p.drive = s.substr(0, 2);
        s.remove_prefix(2);
    }
    std::size_t last = s.find_last_of("/\\");
    if (last != std::string_view::npos) {
        p.dir = s.substr(0, last + 1);
        s.remove_prefix(last + 1);
    }
    std::size_t dot = s.rfind('.');
    if (dot != std::string_view::npos) {
        p.ext = s.substr(dot);
        s = s.substr(0, dot);
    }
    p.name = s;
    return p;
}

// A directory part written with "/" separators.
std::string PosixDir(std::string dir)
{
    for (char& c : dir) {
        if (c == '\\')
            c = '/';
    }
    return dir;
}

// One pass of ${} expansion over text into out; returns the replacements.
int ExpandOnce(std::string_view text, std::string& out)
{
    int count = 0;
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '$') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size() || text[i + 1] != '{') {
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        std::size_t close = text.find('}', i + 2);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        ZEST_String value;
        zeut_getpath(ZEST_String(text.substr(i + 2, close - i - 2)), value);
        out.append(value.View());
        ++count;
        i = close + 1;
    }
    return count;
}

// True when path names an existing directory the process may write into.
bool UsableDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        ::access(path.c_str(), W_OK | X_OK) == 0;
}

// ---- The private temporary directory.

std::mutex g_temp_mutex;
std::string g_temp_dir;  // ends in "/"; empty until first use
pid_t g_temp_owner = 0;
uint64_t g_temp_counter = 0;

// Removes the private directory and whatever is left in it (only in the
// process that made it).
void RemoveTempDir()
{
    std::lock_guard<std::mutex> lock(g_temp_mutex);
    if (g_temp_dir.empty() || g_temp_owner != ::getpid())
        return;
    if (DIR* d = ::opendir(g_temp_dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                ::unlink((g_temp_dir + e->d_name).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(g_temp_dir.c_str());
    g_temp_dir.clear();
}

// Names of the private directories: "zetmp-<pid>-XXXXXX", the owner's
// process id and mkdtemp's six letters or digits. Earlier versions wrote
// "zetmp-XXXXXX", without the owner.
constexpr std::string_view kTempPrefix = "zetmp-";
constexpr std::size_t kTempSuffixSize = 6;
// An empty directory of the old form is taken for abandoned after a day.
constexpr time_t kOldTempAge = 24 * 60 * 60;
// Digits of the largest process id (pid_t is 32 bits).
constexpr std::size_t kMaxPidDigits = 10;

// True when text could be what mkdtemp put in place of "XXXXXX".
bool IsTempSuffix(std::string_view text)
{
    if (text.size() != kTempSuffixSize)
        return false;
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The owner's process id in a name "zetmp-<pid>-XXXXXX"; 0 for any other
// name.
pid_t TempDirOwner(std::string_view name)
{
    if (!name.starts_with(kTempPrefix))
        return 0;
    name.remove_prefix(kTempPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > kMaxPidDigits || !IsTempSuffix(name.substr(dash + 1)))
        return 0;
    long long pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Removes the plain entries of the directory `name` in parent, then the
// directory itself; one that holds anything else stays. seen is what lstat
// found at that name: the directory opened must be that one.
void RemoveTempDirAt(int parent, const char* name, const struct stat& seen)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    DIR* d = nullptr;
    if (::fstat(fd, &st) != 0 || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino ||
        (d = ::fdopendir(fd)) == nullptr) {
        ::close(fd);
        return;
    }
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            ::unlinkat(fd, e->d_name, 0);  // a directory inside refuses (EISDIR) and stays
    }
    ::closedir(d);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Removes from the work directory the private directories that a process
// killed before its exit function ran left behind: those of this user
// (directories, not links) whose owner no longer exists. A directory of a
// live process, or of one that another user runs, is left alone, and so is
// one of the old form unless it is empty and more than a day old.
void RemoveAbandonedTempDirs(const std::string& work)
{
    const int parent = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    std::vector<std::string> names;
    const int listing = ::dup(parent);
    if (DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        while (dirent* e = ::readdir(d)) {
            if (std::string_view(e->d_name).starts_with(kTempPrefix))
                names.emplace_back(e->d_name);
        }
        ::closedir(d);
    } else if (listing >= 0) {
        ::close(listing);
    }
    const time_t now = std::time(nullptr);
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const pid_t owner = TempDirOwner(name);
        if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
            RemoveTempDirAt(parent, name.c_str(), st);
        else if (owner == 0 && IsTempSuffix(std::string_view(name).substr(kTempPrefix.size())) &&
                 st.st_mtime < now - kOldTempAge)
            ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);  // only when empty
    }
    ::close(parent);
}

// The private directory (mode 0700) inside the work directory, made on
// first use (after removing what killed processes left there).
std::string TempDirectory()
{
    std::lock_guard<std::mutex> lock(g_temp_mutex);
    struct stat st;
    if (!g_temp_dir.empty() && g_temp_owner == ::getpid() && ::lstat(g_temp_dir.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode))
        return g_temp_dir;
    ZEST_String work;
    zefl_work_directory(work);
    RemoveAbandonedTempDirs(std::string(work.View()));
    std::string pattern = std::string(work.View()) + std::string(kTempPrefix) + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        FileError(errno, ZEST_String(pattern));
    static bool registered = false;
    if (!registered) {
        std::atexit(RemoveTempDir);
        registered = true;
    }
    g_temp_dir = pattern + "/";
    g_temp_owner = ::getpid();
    return g_temp_dir;
}

// ---- Timers and output.

struct Timer {
    std::chrono::steady_clock::time_point wall;
    std::clock_t cpu;
};
Timer g_timers[kMaxTimers];
int g_timer_depth = 0;

FILE* g_dump = nullptr;

void DefaultWrite(const ZEST_String& text)
{
    std::fwrite(text.Text(), 1, text.DataSize(), stdout);
    std::fflush(stdout);
}

void DefaultError(const ZEST_String& text)
{
    std::fwrite(text.Text(), 1, text.DataSize(), stderr);
}

zefl_output_fn g_write = DefaultWrite;
zefl_output_fn g_error = DefaultError;

void Emit(const ZEST_String& text, bool error)
{
    if (g_dump != nullptr) {
        std::fwrite(text.Text(), 1, text.DataSize(), g_dump);
        return;
    }
    (error ? g_error : g_write)(text);
}

// Splits a command line into words: blanks separate, '...' and "..." quote,
// a backslash escapes the next character outside single quotes.
std::vector<std::string> SplitCommand(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < line.size())
                word += line[++i];
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '\\' && i + 1 < line.size())
            word += line[++i];
        else
            word += c;
    }
    if (inWord)
        words.push_back(word);
    return words;
}

}  // namespace

// ---- File names and specs.

void zefl_parse_filespec(const ZEST_String& spec, ZEST_String& drive, ZEST_String& dir, ZEST_String& name,
                         ZEST_String& ext)
{
    SpecParts p = Split(spec.View());
    drive = p.drive.c_str();
    dir = p.dir.c_str();
    name = p.name.c_str();
    ext = p.ext.c_str();
}

ZEST_String& zefl_extract_filename(ZEST_String& result, const ZEST_String& spec, const ZEST_String& part)
{
    ZEST_String selector(part);
    selector.TrimTrailing();
    selector.UpCase();
    SpecParts p = Split(spec.View());
    std::string_view s = selector.View();
    const std::string* chosen = s == "DEVICE" ? &p.drive
        : s == "DIRECTORY"                    ? &p.dir
        : s == "NAME"                         ? &p.name
        : s == "TYPE"                         ? &p.ext
                                              : nullptr;
    result = chosen != nullptr ? chosen->c_str() : "";
    return result;
}

ZEST_String& zefl_expand_settings(ZEST_String& text)
{
    std::string current(text.View());
    std::string next;
    for (int pass = 0;; ++pass) {
        if (ExpandOnce(current, next) == 0)
            break;
        if (pass == kMaxExpansionPasses) {
            zemm_signal(ZEUT_MSG_EXPANSION_LOOP, text);
            throw ZEEX_FileError(ZEUT_MSG_EXPANSION_LOOP);
        }
        current.swap(next);
    }
    text = current.c_str();
    return text;
}

ZEST_String& zefl_construct_filename(ZEST_String& result, const ZEST_String& name, const ZEST_String& default_spec,
                                     int32_t may_be_missing)
{
    if (name.View() == "con") {
        result = name;
        return result;
    }
    ZEST_String n(name);
    ZEST_String d(default_spec);
    for (ZEST_String* s : {&n, &d}) {
        s->TrimLeading();
        s->TrimTrailing();
        zefl_expand_settings(*s);
    }
    SpecParts pn = Split(n.View());
    SpecParts pd = Split(d.View());
    if (pd.name == "*")
        pd.name.clear();
    if (pd.ext == ".*")
        pd.ext.clear();
    std::string dir = PosixDir(pn.dir.empty() ? pd.dir : pn.dir);
    const std::string& base = pn.name.empty() ? pd.name : pn.name;
    const std::string& ext = pn.ext.empty() ? pd.ext : pn.ext;
    std::string out = dir;
    if (!out.empty() && out.back() != '/')
        out += '/';
    out += base;
    if (!ext.empty()) {
        if (ext[0] != '.')
            out += '.';
        out += ext;
    }
    result = out.c_str();
    struct stat st;
    if (may_be_missing == 0 && ::stat(result.Text(), &st) != 0) {
        zemm_signal(ZEUT_MSG_NO_FILE, result);
        throw ZEEX_FileError(ZEUT_MSG_NO_FILE);
    }
    return result;
}

ZEST_String& zefl_copy_filespec(ZEST_String& result, const ZEST_String& first, const ZEST_String& second)
{
    SpecParts a = Split(first.View());
    SpecParts b = Split(second.View());
    std::string out = PosixDir(b.dir.empty() ? a.dir : b.dir);
    out += b.name.empty() ? a.name : b.name;
    out += b.ext.empty() ? a.ext : b.ext;
    result = out.c_str();
    return result;
}

// ---- Work directory and temporary files.

ZEST_String& zefl_work_directory(ZEST_String& dir)
{
    for (const char* setting : {"scratch_path", "HOME", "TMPDIR"}) {
        ZEST_String value;
        zeut_getenv(ZEST_String(setting), value);
        value.TrimTrailing();
        std::string path(value.View());
        if (!UsableDirectory(path))
            continue;
        if (path.back() != '/')
            path += '/';
        dir = path.c_str();
        return dir;
    }
    if (UsableDirectory("/tmp")) {
        dir = "/tmp/";
        return dir;
    }
    zemm_signal(ZEUT_MSG_NO_WORK_DIRECTORY);
    throw ZEEX_FileError(ZEUT_MSG_NO_WORK_DIRECTORY);
}

ZEST_String& zefl_mktemp(ZEST_String& result, const ZEST_String& default_spec)
{
    std::string tempDir = TempDirectory();
    ZEST_String dir(tempDir.c_str());
    zefl_construct_filename(dir, dir, default_spec, 1);
    ZEST_String mask;
    zeut_getenv(ZEST_String("tempfile_mask"), mask);
    const ZEST_String defaultMask("zetmp%1.tmp");
    if (mask.IsEmpty())
        mask = defaultMask;
    for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
        ZEST_String candidate;
        candidate.Format(mask, ZEST_Arg(static_cast<unsigned long>(g_temp_counter++), "%lx"));
        zefl_construct_filename(result, candidate, dir, 1);
        // The mask must give a plain file name inside the private directory.
        std::string_view full = result.View();
        if (full.size() <= tempDir.size() || full.substr(0, tempDir.size()) != tempDir ||
            full.find('/', tempDir.size()) != std::string_view::npos) {
            if (mask.View() == defaultMask.View())
                FileError(EINVAL, result);
            mask = defaultMask;
            continue;
        }
        int fd = ::open(result.Text(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return result;
        }
        if (errno != EEXIST)
            FileError(errno, result);
    }
    FileError(EEXIST, result);
}

ZEFL_TempFile::ZEFL_TempFile(const ZEST_String& default_spec)
{
    zefl_mktemp(m_name, default_spec);
}

ZEFL_TempFile::~ZEFL_TempFile()
{
    Remove();
}

void ZEFL_TempFile::Remove()
{
    if (m_name.IsNotEmpty()) {
        ::unlink(m_name.Text());
        m_name = "";
    }
}

// ---- Files.

FILE* zefl_open_input(const ZEST_String& path)
{
    const int fd = ::open(path.Text(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        FileError(errno, path);
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        FileError(e, path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        zemm_signal(ZEUT_MSG_NOT_REGULAR_FILE, path);
        throw ZEEX_FileError(ZEUT_MSG_NOT_REGULAR_FILE);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    FILE* stream = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? nullptr : ::fdopen(fd, "r");
    if (stream == nullptr) {
        const int e = errno;
        ::close(fd);
        FileError(e, path);
    }
    return stream;
}

FILE* zefl_open_output(const ZEST_String& path, int32_t append)
{
    // Cannot write %1: it is not a regular file ...
    constexpr long kNotRegularOutput = 7236;
    const auto not_regular = [&] {
        zemm_signal(kNotRegularOutput, path);
        throw ZEEX_FileError(kNotRegularOutput);
    };
    const int fd =
        ::open(path.Text(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (append != 0 ? O_APPEND : 0), 0666);
    if (fd < 0) {
        // A FIFO without a reader refuses a non-blocking open (ENXIO), a
        // directory any open for writing: told as what they are.
        const int e = errno;
        struct stat st { };
        if (::stat(path.Text(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))
            not_regular();
        FileError(e, path);
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        FileError(e, path);
    }
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
        ::close(fd);
        not_regular();
    }
    const int flags = ::fcntl(fd, F_GETFL);
    const bool ready = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
        (append != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) == 0);
    FILE* stream = ready ? ::fdopen(fd, append != 0 ? "a" : "w") : nullptr;
    if (stream == nullptr) {
        const int e = errno;
        ::close(fd);
        FileError(e, path);
    }
    return stream;
}

ZEST_String& zefl_copy_file(ZEST_String& target, const ZEST_String& source, int32_t append)
{
    // The source is opened first, so that a missing source never truncates
    // the target.
    FILE* in = std::fopen(source.Text(), "r");
    if (in == nullptr)
        FileError(errno, source);
    struct stat sst, tst;
    if (::fstat(fileno(in), &sst) == 0 && ::stat(target.Text(), &tst) == 0 && sst.st_dev == tst.st_dev &&
        sst.st_ino == tst.st_ino) {
        std::fclose(in);
        zemm_signal(ZEUT_MSG_COPY_ONTO_ITSELF, target);
        throw ZEEX_FileError(ZEUT_MSG_COPY_ONTO_ITSELF);
    }
    FILE* out = std::fopen(target.Text(), append != 0 ? "a" : "w");
    if (out == nullptr) {
        int e = errno;
        std::fclose(in);
        FileError(e, target);
    }
    char buffer[4096];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n > 0 && std::fwrite(buffer, 1, n, out) != n) {
            int e = errno;
            std::fclose(in);
            std::fclose(out);
            FileError(e, target);
        }
        if (n < sizeof buffer) {
            if (std::ferror(in)) {
                int e = errno;
                std::fclose(in);
                std::fclose(out);
                FileError(e, source);
            }
            break;
        }
    }
    std::fclose(in);
    if (std::fclose(out) != 0)
        FileError(errno, target);
    return target;
}

uint64_t zefl_file_size(const ZEST_String& name)
{
    struct stat st;
    if (::stat(name.Text(), &st) != 0)
        FileError(errno, name);
    return static_cast<uint64_t>(st.st_size);
}

int zefl_char_code(const char* p)
{
    if (p == nullptr)
        return 0;
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80)
        return c;
    return static_cast<int>(ZEST_Char(p).Code());
}

// ---- Commands.

int32_t zefl_spawn(const std::vector<ZEST_String>& argv)
{
    if (argv.empty())
        return 0;
    std::vector<char*> args;
    for (const ZEST_String& a : argv)
        args.push_back(const_cast<char*>(a.Text()));
    args.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        zemm_signal(ZEUT_MSG_CANNOT_RUN, argv[0], ZEST_String(std::strerror(rc)));
        return 127;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 127;
}

int32_t zefl_spawn(const ZEST_String& command)
{
    std::vector<ZEST_String> argv;
    for (const std::string& w : SplitCommand(command.View()))
        argv.emplace_back(w.c_str());
    return zefl_spawn(argv);
}

// ---- Timers.

void zefl_start_stats(const ZEST_String& name)
{
    if (g_timer_depth >= kMaxTimers) {
        zemm_signal(ZEUT_MSG_TIMER_DEPTH);
        throw ZEEX_Error(ZEUT_MSG_TIMER_DEPTH);
    }
    Timer& t = g_timers[g_timer_depth++];
    if (name.IsNotEmpty())
        zefl_printf("%1\n", ZEST_Arg(name));
    t.wall = std::chrono::steady_clock::now();
    t.cpu = std::clock();
}

void zefl_show_stats(const ZEST_String& name)
{
    if (g_timer_depth <= 0) {
        zemm_signal(ZEUT_MSG_TIMER_DEPTH);
        throw ZEEX_Error(ZEUT_MSG_TIMER_DEPTH);
    }
    const Timer& t = g_timers[--g_timer_depth];
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t.wall).count();
    double cpu = static_cast<double>(std::clock() - t.cpu) / CLOCKS_PER_SEC;
    if (name.IsNotEmpty())
        zefl_printf("\n%1\n", ZEST_Arg(name));
    zefl_printf("Elapsed: %1   CPU: %2\n", ZEST_Arg(elapsed, "%.2f"), ZEST_Arg(cpu, "%.2f"));
}

// ---- Output.

void zefl_set_output(zefl_output_fn write, zefl_output_fn error)
{
    g_write = write != nullptr ? write : DefaultWrite;
    g_error = error != nullptr ? error : DefaultError;
}

void zefl_printf(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3,
                 const ZEST_Arg& a4, const ZEST_Arg& a5)
{
    ZEST_String text;
    if (pattern.IsNotEmpty())
        text.Format(pattern, a1, a2, a3, a4, a5);
    Emit(text, false);
}

void zefl_printf(long id, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3, const ZEST_Arg& a4,
                 const ZEST_Arg& a5)
{
    ZEST_String text;
    text.Format(id, a1, a2, a3, a4, a5);
    Emit(text, false);
}

void zefl_print_error(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3,
                      const ZEST_Arg& a4, const ZEST_Arg& a5)
{
    ZEST_String text;
    if (pattern.IsNotEmpty())
        text.Format(pattern, a1, a2, a3, a4, a5);
    Emit(text, true);
}

FILE* zefl_set_dump(FILE* file)
{
    FILE* previous = g_dump;
    g_dump = file;
    return previous;
}
