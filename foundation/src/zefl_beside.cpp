// A file written beside its final name (see zefl_beside.h).
#include "zefl_beside.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "zeex_exception.h"
#include "zefl_file.h"
#include "zeex_signal.h"
#include "zemm_message.h"

namespace {

[[noreturn]] void BesideRefused(int errnum, const std::string& name)
{
    throw ZEEX_FileError(zemm_signal_errno(errnum, ZEST_String(name.c_str())));
}

// The text with every occurrence of from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Temporary files untouched for this long may be removed when their name
// tells no process.
constexpr time_t kStaleAge = 60;

// Whether the temporary file named name (in the directory dir_fd) belongs
// to no live writer: its lock is free and the process its name tells is
// gone (kill answers ESRCH), or, without a process in its name, it was
// last changed kStaleAge seconds ago or earlier.
bool Stale(int dir_fd, const char* name)
{
    const int fd = ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale) {
        char* end = nullptr;
        const long pid = std::strtol(name + 6, &end, 10);
        if (end != name + 6 && *end == '-' && pid > 0)
            stale = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        else
            stale = st.st_mtime + kStaleAge <= ::time(nullptr);
    }
    ::close(fd);
    return stale;
}

// Removes the stale temporary files of writers in dir ("" the current
// directory). Nothing else is touched; a directory that cannot be read is
// left alone (the temporary file's own creation then tells why).
void Remove_stale(const std::string& dir)
{
    DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
    if (listing == nullptr)
        return;
    const int dir_fd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name.starts_with(".zefl-") && name.ends_with(".tmp") && Stale(dir_fd, entry->d_name))
            ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace

ZEFL_BesideFile::ZEFL_BesideFile(const std::string& final_name)
{
    ZEST_String completed;
    zefl_construct_filename(completed, ZEST_String(final_name.c_str()), ZEST_String("report.lis"), 1);
    m_final = std::string(completed.View());
    const std::size_t slash = m_final.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : m_final.substr(0, slash + 1);
    Remove_stale(dir);
    std::string pattern = dir + ".zefl-" + std::to_string(::getpid()) + "-XXXXXX.tmp";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemps(buffer.data(), 4, O_CLOEXEC);
    if (fd < 0)
        BesideRefused(errno, m_final);
    // Held while the object lives: the next writer in the directory tells
    // the file from a killed writer's by its lock.
    ::flock(fd, LOCK_EX | LOCK_NB);
    m_lock = fd;
    m_temp = buffer.data();
}

ZEFL_BesideFile::~ZEFL_BesideFile()
{
    if (!m_published)
        ::unlink(m_temp.c_str());
    if (m_lock >= 0)
        ::close(m_lock);
}

void ZEFL_BesideFile::Write(const std::function<void(const std::string& temp)>& writer)
{
    try {
        writer(m_temp);
    } catch (...) {
        for (long i = 0; i < ZEMM_Message::Count(); ++i) {
            ZEMM_Message* message = ZEMM_Message::Pending(i);
            std::vector<std::string> args;
            bool named = false;
            for (int a = 0; a < message->ArgCount(); ++a) {
                args.emplace_back(message->Arg(a).View());
                named = named || args.back().find(m_temp) != std::string::npos;
            }
            if (!named)
                continue;
            message->ClearArgs();
            for (const std::string& arg : args)
                message->AddArg(Replaced(arg, m_temp, m_final).c_str());
        }
        throw;
    }
}

void ZEFL_BesideFile::Publish(bool replace)
{
    if (::chmod(m_temp.c_str(), S_IRUSR | S_IWUSR) != 0)
        BesideRefused(errno, m_final);
    if (replace) {
        // Only a regular file is replaced: a link, a directory or a device
        // of that name stays.
        struct stat st { };
        if (::lstat(m_final.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            BesideRefused(EEXIST, m_final);
        if (::rename(m_temp.c_str(), m_final.c_str()) != 0)
            BesideRefused(errno, m_final);
    } else if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_final.c_str(), RENAME_NOREPLACE) != 0) {
        BesideRefused(errno, m_final);
    }
    m_published = true;
}
