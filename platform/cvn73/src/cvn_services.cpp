// The services file: "name = path" lines that name database files. Its path
// comes from the environment variable CVN_SERVICES; a name it does not list
// is an error, never a guess.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_internal.h"

namespace {

std::string Trim(std::string_view s)
{
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return "";
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::string DirOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

// The services file is shared: it may name a FIFO or a device, and other
// processes register services in it at the same time. A services file is
// small text.
constexpr off_t kMaxServicesBytes = 1 << 20;

// Reads the regular file at `path` whole into *text. A missing file reads
// as empty when `missing_ok`. A FIFO, a device, a directory or a file larger
// than kMaxServicesBytes is refused (nothing waits for a writer).
bool ReadServicesFile(const std::string& path, bool missing_ok, std::string* text, std::string* error)
{
    text->clear();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT && missing_ok)
            return true;
        *error = "cannot read the services file " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st { };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxServicesBytes) {
        close(fd);
        *error = "the services file " + path + " is not a regular file of at most 1 MiB";
        return false;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = "cannot read the services file " + path + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0 || text->size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxServicesBytes))
            break;
        text->append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

// The file a path names, through symbolic links (the path itself when it
// does not exist yet).
std::string RealFile(const std::string& path)
{
    std::string real = path;
    if (char* r = realpath(path.c_str(), nullptr)) {
        real = r;
        std::free(r);
    }
    return real;
}

// Holds an exclusive lock on "<file>.lock" (never through a symbolic link).
class ServicesLock {
public:
    explicit ServicesLock(const std::string& file)
    {
        std::string name = file + ".lock";
        fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd_ < 0) {
            reason_ = "cannot open the lock file " + name + ": " + std::strerror(errno);
            return;
        }
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            reason_ = "cannot lock " + name + ": " + std::strerror(errno);
            close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~ServicesLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    ServicesLock(const ServicesLock&) = delete;
    ServicesLock& operator=(const ServicesLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    const std::string& Reason() const { return reason_; }

private:
    int fd_ = -1;
    std::string reason_;
};

// Replaces `file` by `text` through a new temporary file of its directory
// (a private name, never an existing file or link), flushed and renamed
// over it.
bool ReplaceFile(const std::string& file, const std::string& text, std::string* error)
{
    std::string temp = file + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot create a temporary file beside " + file + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    ok = ok && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    if (close(fd) != 0)
        ok = false;
    if (ok && std::rename(temp.c_str(), file.c_str()) == 0)
        return true;
    *error = "cannot write " + file + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
}

}  // namespace

bool CVN_IsIdentifier(std::string_view name)
{
    if (name.empty() || name.size() > 30)
        return false;
    if (!((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
              c == '#'))
            return false;
    return true;
}

int CVN_ResolveService(std::string_view service, std::string* path, std::string* error)
{
    const char* file = std::getenv("CVN_SERVICES");
    if (!file || !*file) {
        *error = "the services file is not set (environment variable CVN_SERVICES)";
        return CVN_NOT_AVAILABLE;
    }
    std::string content;
    if (!ReadServicesFile(file, false, &content, error))
        return CVN_NOT_AVAILABLE;
    std::istringstream in(content);
    std::string wanted = cvn_upper(Trim(service));
    std::string line;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        std::size_t eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        if (cvn_upper(Trim(t.substr(0, eq))) != wanted)
            continue;
        std::string p = Trim(t.substr(eq + 1));
        if (p.empty())
            break;
        *path = p[0] == '/' ? p : DirOf(file) + "/" + p;
        return CVN_OK;
    }
    *error = "service " + std::string(service) + " is not in the services file " + file;
    return CVN_NOT_AVAILABLE;
}

int CVN_RegisterService(const std::string& services_file, std::string_view name, const std::string& path,
                        std::string* error)
{
    if (!CVN_IsIdentifier(name)) {
        *error = "a service name is a letter followed by letters, digits, _ $ # (at most 30)";
        return CVN_INVALID_SQL;
    }
    if (path.empty() || path.find('\n') != std::string::npos) {
        *error = "the database path is empty or holds a line break";
        return CVN_INVALID_SQL;
    }
    // Registrations of several processes at once must all be kept: the
    // read-modify-write runs under the file's lock.
    const std::string file = RealFile(services_file);
    ServicesLock lock(file);
    if (!lock.Held()) {
        *error = lock.Reason();
        return CVN_INTERNAL;
    }
    std::string content;
    if (!ReadServicesFile(file, true, &content, error))
        return CVN_INTERNAL;
    std::ostringstream out;
    std::istringstream in(content);
    std::string line;
    std::string wanted = cvn_upper(name);
    bool replaced = false;
    while (in && std::getline(in, line)) {
        std::string t = Trim(line);
        std::size_t eq = t.find('=');
        if (!t.empty() && t[0] != '#' && eq != std::string::npos && cvn_upper(Trim(t.substr(0, eq))) == wanted) {
            if (!replaced)
                out << name << " = " << Absolute(path) << "\n";
            replaced = true;
            continue;
        }
        out << line << "\n";
    }
    if (!replaced)
        out << name << " = " << Absolute(path) << "\n";
    if (!ReplaceFile(file, out.str(), error))
        return CVN_INTERNAL;
    return CVN_OK;
}
