// The settings store that stands in for the system registry's machine-wide
// branch: an INI-style text file whose sections are key paths
// ("SOFTWARE\CORVAN\TUNIVAR1.2.0") and whose lines are "NAME = value".
//
// Key paths compare without regard to case and to doubled or trailing
// backslashes; value names compare upper-cased. The file is read, edited and
// written whole: comments, blank lines, unreadable lines and the order of
// everything are kept when a value is written, and every write goes to a
// temporary file that replaces the store by rename, so a reader never sees a
// half-written store. This layer knows nothing of settings defaults, message
// numbers or exceptions: it reports a status and an explanation.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zereg {

// The store file used when nothing else names one.
inline constexpr char kDefaultPath[] = "/etc/corvan/registry.ini";
// The environment variable that names the store file.
inline constexpr char kPathVariable[] = "CORVAN_REGISTRY";
// Size of the area a value is read into, its terminator included: a value
// of kValueArea bytes or more does not fit and reads as not set.
inline constexpr std::size_t kValueArea = 255;
// Longest key path component and value name, in bytes.
inline constexpr std::size_t kMaxNameLength = 255;

enum class Status {
    Ok = 0,
    BadKey,  // empty key path, a component too long, or a character the file cannot hold
    BadName,  // empty or too long value name, or a character the file cannot hold
    BadValue,  // a line break or NUL inside a value
    NotFound,  // the key or value to remove does not exist
    IoError,  // the file could not be read, locked or replaced
};

// Short English name of a status ("I/O error"), for explanations and tests.
const char* StatusName(Status status);

// Path of the store file: the variable CORVAN_REGISTRY when it is set and not
// empty; else "etc/corvan/registry.ini" beside the directory holding this
// library (build/lib -> build/etc/corvan, <prefix>/lib -> <prefix>/etc/corvan)
// when that file exists; else kDefaultPath. Read anew on every call.
std::string RegistryPath();

// Normal form of a key path: components separated by one backslash, no
// leading or trailing backslash, case kept. Empty when no component is left.
std::string NormalizeKey(std::string_view key);

// One store file's contents. A value type: copies are independent.
class Store {
public:
    Store();
    ~Store();
    Store(const Store&);
    Store& operator=(const Store&);
    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;

    // Parses text in the store format. Never fails: a line that is neither
    // blank, a comment ("; ..." or "# ..."), a section "[key]" nor a
    // "name = value" inside a section is kept as it stands, takes no part in
    // lookups, and its 1-based number is listed by BadLines().
    static Store Parse(std::string_view text);

    // Reads the file at path into out. A file that does not exist gives an
    // empty store and Ok; any other read failure gives IoError with the
    // reason in *error (when error is not null) and leaves out unchanged.
    static Status Load(const std::string& path, Store& out, std::string* error = nullptr);

    // The store as file text: every kept line in order, each ending in "\n".
    std::string Text() const;

    // Writes the store to path through a temporary file in the same directory
    // that then replaces path by rename (the old file's permissions are kept,
    // a new file gets 0644). On failure returns IoError with the reason in
    // *error, removes the temporary file and leaves path as it was.
    Status Save(const std::string& path, std::string* error = nullptr) const;

    // The value of name under key (whole, whatever its length), or nothing
    // when the key or the value is absent. When a key or a name occurs more
    // than once, the first occurrence in the file counts.
    std::optional<std::string> Get(std::string_view key, std::string_view name) const;

    // Sets name under key to value, creating the key when needed. An existing
    // value line is rewritten in place (keeping the name as spelt there); a
    // new one goes after the key's last value, a new key at the end of the
    // file. Refuses (BadKey, BadName, BadValue) without any change what the
    // file format cannot hold.
    Status Set(std::string_view key, std::string_view name, std::string_view value);

    // Removes name under key (every occurrence). NotFound when absent.
    Status Remove(std::string_view key, std::string_view name);

    // Removes key, its values and every key below it. NotFound when absent.
    Status RemoveKey(std::string_view key);

    // True when a section of that key path exists (even without values).
    bool HasKey(std::string_view key) const;

    // Every key path of the store once, in normal form, in file order.
    std::vector<std::string> Keys() const;

    // Names of the keys directly below key (one component each), in file
    // order, each once. A key with no section of its own but with sections
    // below it still lists them.
    std::vector<std::string> SubKeys(std::string_view key) const;

    // The values of key as (name as spelt, value) pairs in file order; a name
    // that occurs twice is listed once, with its first value.
    std::vector<std::pair<std::string, std::string>> Values(std::string_view key) const;

    // 1-based numbers of the lines that take no part in lookups.
    std::vector<int> BadLines() const;

private:
    struct Line;
    std::vector<Line> lines_;
};

// Reads one value of the store file RegistryPath() the way a registry query
// into an area of area bytes does: absent when the file, the key or the value
// is missing or unreadable, or when the value with its terminator does not
// fit in area bytes. The parsed file is kept and read again only when the
// file changes (path, inode, size or modification time), so that frequent
// lookups stay cheap while an edit is seen at the next call. Thread-safe.
std::optional<std::string> QueryValue(std::string_view key, std::string_view name, std::size_t area = kValueArea);

// Sets one value in the store file RegistryPath(): takes the store's lock
// (a file "<path>.lock" beside it), reads the file afresh, sets the value and
// saves it as Store::Save does, so that concurrent writers lose no update.
// Returns the status of Set or Save; explanations go to *error.
Status SetValue(std::string_view key, std::string_view name, std::string_view value, std::string* error = nullptr);

// Removes one value from the store file RegistryPath(), under the same lock.
Status DeleteValue(std::string_view key, std::string_view name, std::string* error = nullptr);

// Removes a key and everything below it from the store file RegistryPath().
Status DeleteKey(std::string_view key, std::string* error = nullptr);

}  // namespace zereg
