// Whole-file reads and atomic writes of the catalogue files, UTF-8 checks,
// and the fault hook that the tests of the catalogue's callers arm.
#include "catlib_io.h"

#include "catlib_codes.h"
#include "catlib_faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <utility>

namespace catlib {

namespace {

// Reads and atomically replaces whole files, checks text for strict UTF-8, and keeps two pieces of
// side state: a table of armed faults and, per thread, the path of the last file that failed. A
// write goes to a temporary file next to the target and is renamed over it, so a failure part way
// leaves the old content in place. Callers get a bool or a code and fetch the path through
// failedFile(). An armed fault stays until it fires, is replaced under the same name or is
// cleared.
struct Fault {
    int code;
    int skip;
};
std::map<std::string, Fault>& faults()
{
    static std::map<std::string, Fault> table;
    return table;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    // write() may take fewer bytes than asked, so the loop moves on by what was taken and repeats
    // a call that a signal interrupted.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void injectFault(const std::string& operation, int code, int skip)
{
    faults()[operation] = Fault{code, skip};
}

void clearFaults()
{
    faults().clear();
}

int takeFault(const std::string& operation)
{
    auto it = faults().find(operation);
    if (it == faults().end()) {
        return 0;
    }
    // With skip 2 the first two calls count down to 0 and pass; the third returns the code and
    // disarms the fault.
    if (it->second.skip > 0) {
        --it->second.skip;
        return 0;
    }
    const int code = it->second.code;
    faults().erase(it);
    return code;
}

namespace {

std::string& lastFailed()
{
    thread_local std::string path;
    return path;
}

}  // namespace

const std::string& failedFile()
{
    return lastFailed();
}

void noteFailedFile(const std::string& path)
{
    lastFailed() = path;
}

bool readWhole(const std::string& path, std::string& text, bool& missing)
{
    missing = false;
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the S_ISREG test below
    // then refuses it, as it does a directory.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // An absent file is reported through missing alone and leaves the noted path untouched.
        missing = errno == ENOENT;
        if (!missing) {
            noteFailedFile(path);
        }
        return false;
    }
    struct stat st { };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        noteFailedFile(path);
        return false;
    }
    text.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            noteFailedFile(path);
            return false;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

int writeWhole(const std::string& path, const std::string& text, unsigned mode)
{
    std::error_code ignored;
    std::filesystem::create_directories(directoryPart(path), ignored);
    // The same directory means the same file system, which rename() needs to replace the target in
    // one step.
    std::string temporary = path + ".tmpXXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        noteFailedFile(path);
        return kUnwritable;
    }
    bool ok;
    if (takeFault("write") != 0) {
        writeAll(fd, text.data(), text.size() / 2);  // interrupted halfway
        ok = false;
    } else {
        // mkstemp() creates the file with mode 0600, hence the fchmod; fsync puts the content on
        // disk before the rename makes it visible.
        ok = fchmod(fd, static_cast<mode_t>(mode)) == 0 && writeAll(fd, text.data(), text.size()) && fsync(fd) == 0;
    }
    // close() stands first so that it runs even when ok is already false.
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) {
        return kOk;
    }
    ::unlink(temporary.c_str());
    noteFailedFile(path);
    return kUnwritable;
}

bool validText(const std::string& text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c == 0) {
            return false;
        }
        std::size_t length;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + length > n) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Smallest code point per sequence length, which refuses overlong forms: C0 80 decodes to
        // 0, below the 0x80 needed for two bytes.
        static const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string directoryPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return path;
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace catlib
