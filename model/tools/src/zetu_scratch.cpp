// Scratch directories of zetune and build-demo: made locked, and removed
// when a run that did not end left them (see zetu_scratch.h).
#include "zetu_scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "zeex_signal.h"
#include "zetu_msgids.h"

namespace {

[[noreturn]] void ScratchFailed(const std::string& path, int error)
{
    zeex_signal_throw(ZETU_MSG_OUTPUT_FAILED, path.c_str(), std::strerror(error));
}

// Whether the directory open at fd still stands at path (a removal may have
// taken it between its making and its lock).
bool StillThere(int fd, const std::string& path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino;
}

}  // namespace

std::string zetu_make_scratch(const std::string& dir, const std::string& prefix, int* fd)
{
    for (;;) {
        std::string path = dir + "/" + prefix + "XXXXXX";
        if (::mkdtemp(path.data()) == nullptr)
            ScratchFailed(dir, errno);
        const int held = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (held < 0)
            ScratchFailed(path, errno);
        while (::flock(held, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int error = errno;
                ::close(held);
                ScratchFailed(path, error);
            }
        }
        if (StillThere(held, path)) {
            *fd = held;
            return path;
        }
        ::close(held);
    }
}

bool zetu_is_build_scratch(std::string_view name)
{
    static constexpr std::string_view kInfix = ".building-";
    static constexpr std::size_t kRandom = 6;
    if (name.size() < 2 + kInfix.size() + kRandom || name.front() != '.')
        return false;
    const std::size_t at = name.size() - kRandom - kInfix.size();
    const std::string_view random = name.substr(name.size() - kRandom);
    return at > 1 && name.substr(at, kInfix.size()) == kInfix &&
        random.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") ==
        std::string_view::npos;
}

void zetu_take_leftovers(const std::string& dir, const std::function<bool(std::string_view)>& matches,
                         const std::function<void(const std::string&)>& take)
{
    DIR* entries = ::opendir(dir.c_str());
    if (entries == nullptr)
        return;
    std::vector<std::string> candidates;
    while (const dirent* e = ::readdir(entries)) {
        if (matches(e->d_name))
            candidates.push_back(dir + "/" + e->d_name);
    }
    ::closedir(entries);
    for (const std::string& path : candidates) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held: a running program's. Otherwise it is taken under the lock,
        // so a run making a directory of that name meanwhile makes another.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillThere(fd, path))
            take(path);
        ::close(fd);
    }
}

std::vector<std::string> zetu_remove_leftovers(const std::string& dir,
                                               const std::function<bool(std::string_view)>& matches)
{
    std::vector<std::string> removed;
    zetu_take_leftovers(dir, matches, [&removed](const std::string& path) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        if (!ec)
            removed.push_back(path);
    });
    return removed;
}
