// The release lock: flock on the release directory, taken without waiting.
#include "catlib_lock.h"

#include "catlib_codes.h"
#include "catlib_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace catlib {

namespace {

// The process that holds a flock on the file (device, inode), read from
// /proc/locks ("1: FLOCK ADVISORY WRITE PID MAJ:MIN:INODE 0 EOF"); 0 when
// it is not found there.
long flockHolder(dev_t device, ino_t inode)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream words(line);
        std::string number, kind, mode, access, id;
        long pid = 0;
        if (!(words >> number >> kind) || kind != "FLOCK" || !(words >> mode >> access >> pid >> id)) {
            continue;
        }
        unsigned major = 0, minor = 0;
        unsigned long long node = 0;
        if (std::sscanf(id.c_str(), "%x:%x:%llu", &major, &minor, &node) == 3 && major == ::major(device) &&
            minor == ::minor(device) && node == inode) {
            return pid;
        }
    }
    return 0;
}

}  // namespace

int ReleaseLock::Take(const std::string& directory, bool create)
{
    namespace fs = std::filesystem;
    if (create) {
        std::error_code error;
        std::vector<std::string> missing;
        for (fs::path p = fs::path(directory).lexically_normal(); !p.empty() && !fs::exists(p, error);
             p = p.parent_path()) {
            missing.push_back(p.string());
            if (p == p.parent_path()) {
                break;
            }
        }
        fs::create_directories(directory, error);
        made_ = missing;
    }
    // The directory may be removed (by the run that made it) between the
    // open and the lock: the lock then stands on a directory no longer
    // there, and is taken again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            noteFailedFile(directory);
            return kUnreadable;
        }
        struct stat held { };
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (fstat(fd, &held) == 0 && error == EWOULDBLOCK) {
                holder_ = flockHolder(held.st_dev, held.st_ino);
            }
            ::close(fd);
            return error == EWOULDBLOCK ? kReleaseBusy : kUnreadable;
        }
        struct stat named { };
        if (fstat(fd, &held) == 0 && ::stat(directory.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd_ = fd;
            return kOk;
        }
        ::close(fd);
    }
    return kReleaseBusy;
}

ReleaseLock::~ReleaseLock()
{
    for (const std::string& directory : made_) {
        ::rmdir(directory.c_str());  // only when empty
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace catlib
