// The INI-style settings store: parsing, editing and safe rewriting of the
// store file, and the cached file-level queries the settings lookup uses.
#include "zereg_store.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zereg {

namespace {

// Folds ASCII letters only and ignores the locale, so a lookup gives the same result in every
// environment. Bytes outside a-z, such as those of a UTF-8 umlaut, are compared as they stand.
char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The comparison behind every key and name lookup. Callers pass keys through NormalizeKey first,
// since a doubled backslash would make the sizes differ and the texts unequal.
bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

// A line feed is not listed because Parse has already split the text on it.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Returns a view into the caller's text, so the result lives no longer than that text.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A value written with surrounding double quotes is taken literally inside
// them; this lets a value keep leading or trailing blanks.
std::string Unquote(std::string_view v)
{
    // Just the outer pair is removed and nothing inside is unescaped. A lone quote character has
    // size 1 and stays as it is.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        return std::string(v.substr(1, v.size() - 2));
    return std::string(v);
}

// Counterpart of Unquote: quotes are added where Parse would otherwise change the value, that is,
// trim its blanks or strip a pair of quotes it really contains. The value "x" with its own quotes
// is written as ""x"", and reading it removes one pair again.
std::string Quote(std::string_view v)
{
    bool needs = !v.empty() &&
        (IsSpace(v.front()) || IsSpace(v.back()) || (v.size() >= 2 && v.front() == '"' && v.back() == '"'));
    if (!needs)
        return std::string(v);
    std::string q;
    q.reserve(v.size() + 2);
    q += '"';
    q += v;
    q += '"';
    return q;
}

// The explicit length 3 is needed: built from the literal alone, the view would end before the NUL
// and never search for it.
bool HasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos;
}

// Accepts just those key paths that come back unchanged from a "[key]" line. A closing bracket is
// refused, and so are blanks at either end, which Parse would trim away.
Status CheckKey(std::string_view key)
{
    std::string norm = NormalizeKey(key);
    if (norm.empty() || HasLineBreakOrNul(norm) || norm.find(']') != std::string::npos ||
        Trim(norm).size() != norm.size())
        return Status::BadKey;
    // Measures each component between backslashes. For "AB\C" the rounds see 0 to 2 and 3 to 4,
    // then start becomes 5 and the loop ends. A component of 255 bytes passes, one of 256 does
    // not.
    std::size_t start = 0;
    while (start <= norm.size()) {
        std::size_t end = norm.find('\\', start);
        if (end == std::string::npos)
            end = norm.size();
        if (end - start > kMaxNameLength)
            return Status::BadKey;
        start = end + 1;
    }
    return Status::Ok;
}

// Refuses names that Parse would read back differently. An "=" would end the name early, a leading
// ";" or "#" would turn the line into a comment, and a leading "[" could make it a section header
// when the value ends in "]".
Status CheckName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength || HasLineBreakOrNul(name) ||
        name.find('=') != std::string_view::npos || Trim(name).size() != name.size() || name.front() == '[' ||
        name.front() == ';' || name.front() == '#')
        return Status::BadName;
    return Status::Ok;
}

// True when key lies strictly below parent (both normalised).
bool IsBelow(std::string_view key, std::string_view parent)
{
    // The empty path acts as the root, so every key lies below it. SubKeys relies on this to list
    // the top-level keys; RemoveKey has to refuse an empty key because of it.
    if (parent.empty())
        return !key.empty();
    // The backslash must stand right after the parent's text. With parent "SOFTWARE\CORVAN" (15
    // bytes), "SOFTWARE\CORVAN\A" matches, while "SOFTWARE\CORVANX\A" has an "X" at index 15 and
    // does not.
    return key.size() > parent.size() + 1 && key[parent.size()] == '\\' &&
        SameText(key.substr(0, parent.size()), parent);
}

void SetError(std::string* error, const std::string& what)
{
    if (error)
        *error = what;
}

// A store file is small text; anything larger is not one.
constexpr off_t kMaxStoreBytes = 4 << 20;

// Reads errno, so it has to run before any cleanup such as close() or unlink(), which may
// overwrite the value.
std::string ErrnoText(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

const char* StatusName(Status status)
{
    switch (status) {
    case Status::Ok: return "ok";
    case Status::BadKey: return "invalid key path";
    case Status::BadName: return "invalid value name";
    case Status::BadValue: return "invalid value";
    case Status::NotFound: return "not found";
    case Status::IoError: return "I/O error";
    }
    // Reached when the status holds a number that is not one of the enumerators.
    return "unknown status";
}

// Drops a backslash at the start or after another one while copying, then strips what is left at
// the end: "\A\\B\" becomes "A\B". Blanks are left alone; CheckKey deals with those.
std::string NormalizeKey(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '\\') {
            if (!out.empty() && out.back() != '\\')
                out += c;
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

std::string RegistryPath()
{
    const char* env = std::getenv(kPathVariable);
    if (env && *env)
        return env;
    // The address of this very function tells dladdr which loaded file contains it. For
    // build/lib/libx.so the candidate is build/lib/../etc/corvan/registry.ini. A file name without
    // a slash gives no directory to start from, and the default path is used.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&RegistryPath), &info) && info.dli_fname) {
        std::string lib = info.dli_fname;
        std::size_t slash = lib.rfind('/');
        if (slash != std::string::npos) {
            std::string candidate = lib.substr(0, slash) + "/../etc/corvan/registry.ini";
            if (access(candidate.c_str(), F_OK) == 0)
                return candidate;
        }
    }
    return kDefaultPath;
}

// One line of the file in two forms: raw is what Text() writes, while key, name and value are what
// lookups read. An edit has to change both, or the saved file and the answers from memory would
// differ.
struct Store::Line {
    enum class Kind { Other, Bad, Section, Value };
    Kind kind = Kind::Other;
    std::string raw;  // the line as read, or as generated for an edited value
    std::string key;  // Section and Value: normalised key path of the section
    std::string name;  // Value: the name as spelt
    std::string value;  // Value: the value text
};

// These are defaulted here and not in the class because Line is incomplete in the header, and
// copying or destroying a vector of it needs the full type.
Store::Store() = default;
Store::~Store() = default;
Store::Store(const Store&) = default;
Store& Store::operator=(const Store&) = default;
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;

// Goes through the text once, carrying the current section along so that each value line stores
// its own key path. Lookups can then test a single line without searching backwards for its
// header.
Store Store::Parse(std::string_view text)
{
    Store store;
    // Null while no usable section is open; otherwise it points at current. Value lines met while
    // it is null become Bad.
    const std::string* section = nullptr;
    std::string current;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        // Lets files with CRLF line ends parse. Text() writes a plain line feed for each line, so
        // a saved file no longer has the carriage returns.
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);

        Line line;
        line.raw = std::string(raw);
        std::string_view t = Trim(raw);
        if (t.empty() || t.front() == ';' || t.front() == '#') {
            line.kind = Line::Kind::Other;
        } else if (t.front() == '[' && t.back() == ']' && t.size() >= 2) {
            std::string key = NormalizeKey(Trim(t.substr(1, t.size() - 2)));
            if (key.empty()) {
                line.kind = Line::Kind::Bad;
                // A header without a key path closes the section before it. Otherwise the values
                // that follow would be credited to the wrong key.
                section = nullptr;
            } else {
                line.kind = Line::Kind::Section;
                line.key = key;
                current = key;
                section = &current;
            }
        } else {
            // The first "=" divides the line, so a value may contain more of them: "A = b=c" gives
            // the name "A" and the value "b=c".
            std::size_t eq = t.find('=');
            std::string_view name = eq == std::string_view::npos ? std::string_view() : Trim(t.substr(0, eq));
            if (section && !name.empty()) {
                line.kind = Line::Kind::Value;
                line.key = *section;
                line.name = std::string(name);
                line.value = Unquote(Trim(t.substr(eq + 1)));
            } else {
                line.kind = Line::Kind::Bad;
            }
        }
        store.lines_.push_back(std::move(line));
    }
    return store;
}

Status Store::Load(const std::string& path, Store& out, std::string* error)
{
    // Non-blocking: a FIFO named as the store must not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) {
            out = Store();
            return Status::Ok;
        }
        SetError(error, ErrnoText("cannot open", path));
        return Status::IoError;
    }
    // The checks use the open descriptor and not the path, so they apply to the very file that is
    // read below.
    struct stat st { };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxStoreBytes) {
        close(fd);
        SetError(error, path + " is not a regular file of at most 4 MiB");
        return Status::IoError;
    }
    std::string text;
    char buf[8192];
    for (;;) {
        // An interrupted read is repeated. Other errors are put into words before close(), which
        // could change errno.
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetError(error, ErrnoText("cannot read", path));
            close(fd);
            return Status::IoError;
        }
        if (n == 0 || text.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxStoreBytes))
            break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    // Assigned only after reading has ended, which is how the caller's store stays unchanged on
    // the error returns above.
    out = Parse(text);
    return Status::Ok;
}

std::string Store::Text() const
{
    std::string text;
    for (const Line& line : lines_) {
        text += line.raw;
        text += '\n';
    }
    return text;
}

Status Store::Save(const std::string& path, std::string* error) const
{
    // Replace the file a symbolic link points to, not the link itself.
    std::string target = path;
    if (char* real = realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));

    // mkostemp creates the file readable and writable by its owner alone, so the mode is found
    // here and applied with fchmod, which the umask does not affect.
    mode_t mode = 0644;
    struct stat st { };
    if (stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;

    // The temporary file sits beside the target because rename() replaces a file atomically only
    // within one file system.
    std::string temp = target + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, ErrnoText("cannot create a temporary file for", target));
        return Status::IoError;
    }
    // For failures while fd is still open. The message is built first, since close() and unlink()
    // may change errno.
    auto fail = [&](const char* what) {
        std::string text = ErrnoText(what, target);
        close(fd);
        unlink(temp.c_str());
        SetError(error, text);
        return Status::IoError;
    };
    std::string text = Text();
    std::size_t done = 0;
    // write() may take fewer bytes than offered, so the loop continues from what has been written
    // so far.
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
    if (fchmod(fd, mode) != 0)
        return fail("cannot set the permissions of");
    // The contents must reach the disk before the rename. Otherwise a crash could leave the new
    // name pointing at incomplete data.
    if (fsync(fd) != 0)
        return fail("cannot flush");
    // After a failed close() the descriptor must not be closed a second time, so this branch and
    // the next clean up without fail().
    if (close(fd) != 0) {
        std::string reason = ErrnoText("cannot write", target);
        unlink(temp.c_str());
        SetError(error, reason);
        return Status::IoError;
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        std::string reason = ErrnoText("cannot replace", target);
        unlink(temp.c_str());
        SetError(error, reason);
        return Status::IoError;
    }
    // Make the rename itself durable; a failure here no longer loses data.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return Status::Ok;
}

// Compares the name before the key, and both without regard to ASCII case. The value is returned
// as a copy, which stays valid when the store changes later.
std::optional<std::string> Store::Get(std::string_view key, std::string_view name) const
{
    std::string norm = NormalizeKey(key);
    for (const Line& line : lines_)
        if (line.kind == Line::Kind::Value && SameText(line.name, name) && SameText(line.key, norm))
            return line.value;
    return std::nullopt;
}

// Works in three stages: rewrite an existing value, else insert into an existing section, else
// append a new section. All checks come first, so a refusal leaves the lines untouched.
Status Store::Set(std::string_view key, std::string_view name, std::string_view value)
{
    if (Status s = CheckKey(key); s != Status::Ok)
        return s;
    if (Status s = CheckName(name); s != Status::Ok)
        return s;
    if (HasLineBreakOrNul(value))
        return Status::BadValue;
    std::string norm = NormalizeKey(key);

    // Searches the entire file, because a key may have several sections. The line changed is the
    // first match, the same one Get() returns.
    for (Line& line : lines_) {
        if (line.kind == Line::Kind::Value && SameText(line.name, name) && SameText(line.key, norm)) {
            line.value = std::string(value);
            // An empty value is written as "NAME =", without a trailing blank. Blanks around the
            // old line and its old quoting are not kept.
            line.raw = line.name + (value.empty() ? " =" : " = " + Quote(value));
            return Status::Ok;
        }
    }

    Line added;
    added.kind = Line::Kind::Value;
    added.name = std::string(name);
    added.value = std::string(value);
    added.raw = added.name + (value.empty() ? " =" : " = " + Quote(value));

    // Into the first section of the key, after its last value or bad line.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Line::Kind::Section || !SameText(lines_[i].key, norm))
            continue;
        // Insertion point for the new line. With the header at 0, a value at 1, a blank line at 2,
        // a comment at 3 and the next header at 4, it ends up as 2, so the comment stays next to
        // the header it precedes. In a section without values it is directly below the header.
        std::size_t at = i + 1;
        for (std::size_t j = i + 1; j < lines_.size() && lines_[j].kind != Line::Kind::Section; ++j)
            if (lines_[j].kind != Line::Kind::Other)
                at = j + 1;
        // Takes the key as spelt in the section header, which may differ in case from the
        // caller's.
        added.key = lines_[i].key;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(added));
        return Status::Ok;
    }

    // Puts one blank line before the new section, unless the file is empty or already ends in a
    // blank line. A default Line is of kind Other with empty text, which is exactly that.
    if (!lines_.empty() && !Trim(lines_.back().raw).empty())
        lines_.push_back(Line{});
    Line header;
    header.kind = Line::Kind::Section;
    header.key = norm;
    header.raw = "[" + norm + "]";
    lines_.push_back(std::move(header));
    added.key = norm;
    lines_.push_back(std::move(added));
    return Status::Ok;
}

// All occurrences have to go: Get() answers with the first one, so a duplicate left behind would
// come to light as the new value. Section headers stay, even when no value remains under them.
Status Store::Remove(std::string_view key, std::string_view name)
{
    std::string norm = NormalizeKey(key);
    std::size_t before = lines_.size();
    std::erase_if(lines_, [&](const Line& line) {
        return line.kind == Line::Kind::Value && SameText(line.name, name) && SameText(line.key, norm);
    });
    return lines_.size() == before ? Status::NotFound : Status::Ok;
}

Status Store::RemoveKey(std::string_view key)
{
    std::string norm = NormalizeKey(key);
    // Every section counts as below the empty path, so without this test an empty key would clear
    // all sections of the store.
    if (norm.empty())
        return Status::BadKey;
    // Lines are only marked in the first pass and removed together afterwards, so the indices used
    // while looking for section ends stay valid.
    std::vector<bool> drop(lines_.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& head = lines_[i];
        if (head.kind != Line::Kind::Section)
            continue;
        if (!SameText(head.key, norm) && !IsBelow(head.key, norm))
            continue;
        any = true;
        // The section runs to the next header; comments and blank lines directly
        // above the next header belong to that header and stay.
        std::size_t end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Line::Kind::Section)
            ++end;
        std::size_t keep_from = end;
        if (end < lines_.size())
            while (keep_from > i + 1 && lines_[keep_from - 1].kind == Line::Kind::Other)
                --keep_from;
        for (std::size_t j = i; j < keep_from; ++j)
            drop[j] = true;
    }
    if (!any)
        return Status::NotFound;
    std::vector<Line> kept;
    kept.reserve(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (!drop[i])
            kept.push_back(std::move(lines_[i]));
    lines_ = std::move(kept);
    return Status::Ok;
}

// Looks at section headers alone: a store that holds just "[A\B]" has no key "A" here, although
// SubKeys("A") lists "B".
bool Store::HasKey(std::string_view key) const
{
    std::string norm = NormalizeKey(key);
    for (const Line& line : lines_)
        if (line.kind == Line::Kind::Section && SameText(line.key, norm))
            return true;
    return false;
}

// A repeated section is listed once, in the spelling of its first header. Each line is compared
// with all keys found so far, which suits the small files Load accepts.
std::vector<std::string> Store::Keys() const
{
    std::vector<std::string> keys;
    for (const Line& line : lines_) {
        if (line.kind != Line::Kind::Section)
            continue;
        bool seen = false;
        for (const std::string& k : keys)
            seen = seen || SameText(k, line.key);
        if (!seen)
            keys.push_back(line.key);
    }
    return keys;
}

std::vector<std::string> Store::SubKeys(std::string_view key) const
{
    std::string norm = NormalizeKey(key);
    std::vector<std::string> subs;
    for (const Line& line : lines_) {
        if (line.kind != Line::Kind::Section || !IsBelow(line.key, norm))
            continue;
        // Cuts the component that follows the parent. For parent "A" and section "A\B\C", start is
        // 2 and end is 3, giving "B". Under the empty parent there is no separator to skip, so
        // start is 0.
        std::size_t start = norm.empty() ? 0 : norm.size() + 1;
        std::size_t end = line.key.find('\\', start);
        std::string child = line.key.substr(start, end == std::string::npos ? std::string::npos : end - start);
        bool seen = false;
        for (const std::string& s : subs)
            seen = seen || SameText(s, child);
        if (!seen)
            subs.push_back(std::move(child));
    }
    return subs;
}

// Collects from all sections of the key, not just the first, and keeps the first value of a
// repeated name, in agreement with Get().
std::vector<std::pair<std::string, std::string>> Store::Values(std::string_view key) const
{
    std::string norm = NormalizeKey(key);
    std::vector<std::pair<std::string, std::string>> values;
    for (const Line& line : lines_) {
        if (line.kind != Line::Kind::Value || !SameText(line.key, norm))
            continue;
        bool seen = false;
        for (const auto& v : values)
            seen = seen || SameText(v.first, line.name);
        if (!seen)
            values.emplace_back(line.name, line.value);
    }
    return values;
}

// Each text line has one entry in lines_, so index plus one is the line number. After an edit the
// numbers refer to the edited text.
std::vector<int> Store::BadLines() const
{
    std::vector<int> bad;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Kind::Bad)
            bad.push_back(static_cast<int>(i + 1));
    return bad;
}

namespace {

// The last store file read by QueryValue, with what identifies its version.
struct Cache {
    // Guards all the fields below; QueryValue holds it from the freshness test until the value has
    // been copied out.
    std::mutex mutex;
    bool valid = false;
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    // Compared down to nanoseconds, so that two saves within one second can be told apart where
    // the file system records such times.
    struct timespec mtime { };
    Store store;
};

Cache& TheCache()
{
    // Built on first use, which C++ guarantees to happen once even when several threads arrive
    // together.
    static Cache cache;
    return cache;
}

// Holds the store's lock file for the life of a read-modify-write.
class WriteLock {
public:
    explicit WriteLock(const std::string& path)
    {
        // The lock needs a file of its own because Save() replaces the store by rename: a lock on
        // the old store file would not hold back a writer that opens the new one. The lock file is
        // left in place after use.
        std::string lock = path + ".lock";
        fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
        if (fd_ < 0) {
            reason_ = ErrnoText("cannot open the lock file", lock);
            return;
        }
        // Waits until the current holder lets go. A signal may interrupt the wait, and it is then
        // started again.
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            reason_ = ErrnoText("cannot lock", lock);
            close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~WriteLock()
    {
        if (fd_ >= 0)
            close(fd_);  // closing releases the lock
    }
    // A copy would close the same descriptor twice and release the lock too early.
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    const std::string& Reason() const { return reason_; }

private:
    int fd_ = -1;
    std::string reason_;
};

// The file a store path names: symbolic links resolved, also those of the
// directory when the file does not exist yet. Writers that reach one store
// through different paths so take the same lock.
std::string RealStorePath(const std::string& path)
{
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    // Reached when the file cannot be resolved, for example before the first write. The directory
    // is resolved instead and the file name appended: if conf links to /srv/conf,
    // "conf/registry.ini" becomes "/srv/conf/registry.ini".
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (char* real = realpath(dir.c_str(), nullptr)) {
        std::string resolved = std::string(real) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
        std::free(real);
        return resolved;
    }
    return path;
}

// Runs one read-modify-write: resolve the path, lock, load, edit, save. Loading has to come after
// the lock, or a change saved by another writer in between would be overwritten. The lock lasts
// until the function returns, so it also covers the save.
template <typename Edit>
Status EditFile(Edit edit, std::string* error)
{
    std::string path = RealStorePath(RegistryPath());
    WriteLock lock(path);
    if (!lock.Held()) {
        SetError(error, lock.Reason());
        return Status::IoError;
    }
    Store store;
    if (Status s = Store::Load(path, store, error); s != Status::Ok)
        return s;
    // A refused edit ends here without a save, so the store file is not rewritten.
    if (Status s = edit(store); s != Status::Ok) {
        SetError(error, StatusName(s));
        return s;
    }
    return store.Save(path, error);
}

}  // namespace

std::optional<std::string> QueryValue(std::string_view key, std::string_view name, std::size_t area)
{
    std::string path = RegistryPath();
    // The file is examined before it is loaded. If it is replaced in between, the cache holds new
    // contents under old marks, and the next call sees a difference and reads again. The other
    // order could keep old contents under new marks.
    struct stat st { };
    if (stat(path.c_str(), &st) != 0)
        return std::nullopt;

    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.mutex);
    bool fresh = cache.valid && cache.path == path && cache.dev == st.st_dev && cache.ino == st.st_ino &&
        cache.size == st.st_size && cache.mtime.tv_sec == st.st_mtim.tv_sec &&
        cache.mtime.tv_nsec == st.st_mtim.tv_nsec;
    if (!fresh) {
        // Loaded into a local store first. A failure marks the cache invalid, so the next call
        // tries again and does not answer from outdated contents.
        Store store;
        if (Store::Load(path, store) != Status::Ok) {
            cache.valid = false;
            return std::nullopt;
        }
        cache.store = std::move(store);
        cache.path = path;
        cache.dev = st.st_dev;
        cache.ino = st.st_ino;
        cache.size = st.st_size;
        cache.mtime = st.st_mtim;
        cache.valid = true;
    }
    std::optional<std::string> value = cache.store.Get(key, name);
    // The extra byte is the terminator. With an area of 255, a value of 254 bytes is returned and
    // one of 255 is reported as absent; nothing is cut short.
    if (value && value->size() + 1 > area)
        return std::nullopt;
    return value;
}

Status SetValue(std::string_view key, std::string_view name, std::string_view value, std::string* error)
{
    // Capturing by reference is enough because EditFile calls the edit before it returns. A
    // missing store file loads as an empty store, so the first value set also creates the file.
    return EditFile([&](Store& s) { return s.Set(key, name, value); }, error);
}

// When the value is absent, the edit yields NotFound and the file is not rewritten.
Status DeleteValue(std::string_view key, std::string_view name, std::string* error)
{
    return EditFile([&](Store& s) { return s.Remove(key, name); }, error);
}

// An empty key comes back as BadKey from RemoveKey, again before anything is saved.
Status DeleteKey(std::string_view key, std::string* error)
{
    return EditFile([&](Store& s) { return s.RemoveKey(key); }, error);
}

}  // namespace zereg
