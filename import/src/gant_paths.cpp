// Path helpers of the product import.
#include "gant_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace gant {

// Brings path text into a canonical form and does the copying and clean-up on disk. normalPath
// produces the form that startsWithDirectory compares character by character.
// responseFileCandidates calls nextAbsolutePath repeatedly, which consumes the parameter text
// piece by piece, and keeps the paths that canOpenForReading accepts. That check and copyFile both
// go through openRegular, so neither reads from anything but a regular file.
std::string normalPath(const std::string& path)
{
    if (path.empty() || path[0] != '/') {
        return {};
    }
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos) {
            next = path.size();
        }
        std::string part = path.substr(pos, next - pos);
        if (part == "..") {
            // A ".." at the root has nothing to drop and is ignored, so "/../a" becomes "/a";
            // "/opt//x/./bin/../lib/" becomes "/opt/x/lib".
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        pos = next + 1;
    }
    std::string out;
    for (const std::string& part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

std::string directoryPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return path;
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string lastPathComponent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool startsWithDirectory(const std::string& path, const std::string& directory)
{
    // The added slash keeps "/opt/acme2" from counting as inside "/opt/acme"; the directory itself
    // does not count either.
    const std::string prefix = directory == "/" ? std::string("/") : directory + "/";
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

std::string nextAbsolutePath(std::string& text)
{
    const std::size_t start = text.find('/');
    if (start == std::string::npos) {
        return {};
    }
    const std::string rest = text.substr(start);
    // npos is the largest size, so min picks whichever end mark exists. In "-r /tmp/a b.rsp -q"
    // the path is "/tmp/a b.rsp", inner blank included, and " -q" is left in the text.
    std::size_t end = std::min(rest.find(" -"), rest.find('"'));
    if (end == std::string::npos) {
        end = rest.size();
    }
    // rest starts with "/": the path is never empty and the text shrinks, so
    // the candidates' walk ends.
    assert(end > 0);
    std::string path = rest.substr(0, end);
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) {
        path.pop_back();
    }
    text = rest.substr(end);
    return path;
}

std::vector<std::string> responseFileCandidates(const std::string& parameters)
{
    std::vector<std::string> candidates;
    std::string text = parameters;
    for (std::string path = nextAbsolutePath(text); !path.empty(); path = nextAbsolutePath(text)) {
        if (canOpenForReading(path)) {
            candidates.push_back(path);
        }
    }
    return candidates;
}

namespace {

// Opens a regular file for reading without blocking on a FIFO; -1 otherwise.
int openRegular(const std::string& path)
{
    struct stat st { };
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    // The file may have been exchanged since stat: O_NONBLOCK keeps the open from waiting on a
    // FIFO, and the fstat below checks what was really opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool copyData(int from, int to)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            // A write of zero bytes counts as a failure, as the loop would otherwise make no
            // progress.
            if (w <= 0) {
                return false;
            }
            done += w;
        }
    }
}

}  // namespace

bool canOpenForReading(const std::string& path)
{
    const int fd = openRegular(path);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool copyFile(const std::string& from, const std::string& to, bool overwrite)
{
    const int in = openRegular(from);
    if (in < 0) {
        return false;
    }
    struct stat st { };
    fstat(in, &st);
    const mode_t mode = st.st_mode & 0777;
    std::string target = to;
    int out;
    if (overwrite) {
        // The temporary file lies beside the target, so the rename stays within one file system.
        target = to + ".tmpXXXXXX";
        out = mkstemp(target.data());
        // mkstemp creates the file with owner-only access; the source's permission bits are put on
        // before any data.
        if (out >= 0 && fchmod(out, mode) != 0) {
            ::close(out);
            ::unlink(target.c_str());
            out = -1;
        }
    } else {
        // O_EXCL refuses any existing name, even a dangling link, so a later unlink can only hit a
        // file made here.
        out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    }
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = copyData(in, out);
    ::close(in);
    // close stands first so that it runs even after a failed copy; its own error, such as a late
    // write failure, fails the copy too.
    ok = ::close(out) == 0 && ok;
    if (ok && overwrite) {
        ok = std::rename(target.c_str(), to.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(target.c_str());
    }
    return ok;
}

void removeArchiveTemporaries(const std::string& directory, const std::string& product)
{
    // libzip's temporary name: the archive's name, ".", six characters.
    const std::string prefix = product + ".zip.";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        // For product "acme", "acme.zip.Ab12Cd" matches, while "acme.zip.kept" has only four
        // characters after the prefix and stays, which KeptFiles relies on during an edit.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.find('.', prefix.size()) == std::string::npos && entry.is_regular_file(error)) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

}  // namespace gant
