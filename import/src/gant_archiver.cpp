// The archiver entry over libzip: reads the tree, checks it, then adds every
// file through a source of ours that opens it without following a link,
// reads it in full and counts the progress when it reaches its end.
#include "gant_archiver.h"

#include "gant_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace gant {

// Each file's share is added and whole steps are taken off, with the remainder kept for the next
// call. With a total of 100, a file of 30 adds 3.0, counts 2 and leaves 1.0; a file of 70 then
// makes 8.0, counts 7 and leaves 1.0 again.
int ProgressCounter::add(std::uint64_t bytes)
{
    // A tree of empty files would divide 0 by 0 below and leave NaN in the accumulator.
    if (total_ == 0) {
        return 0;
    }
    // The product is formed in double, so a very large length cannot overflow an integer when
    // multiplied by ten.
    accumulated_ += static_cast<double>(bytes) * 10.0 / static_cast<double>(total_);
    int steps = 0;
    // The comparison is strict: an accumulator of exactly 1.0 stays for the next file, which is
    // why the last step of the ten can remain uncounted.
    while (accumulated_ > 1.0) {
        ++steps;
        accumulated_ -= 1.0;
    }
    return steps;
}

namespace {

// Shared by the whole process; RunGuard takes it and gives it back.
std::atomic<bool> g_running{false};

// Clears the one-run flag when a run ends.
struct RunGuard {
    // True in the guard that set the flag itself. A refused call has a guard too, and its
    // destructor must not clear the flag of the run still going on.
    bool owned = false;
    RunGuard()
    {
        bool expected = false;
        // Test and set are one atomic step, so two threads that arrive together cannot both become
        // the owner.
        owned = g_running.compare_exchange_strong(expected, true);
    }
    ~RunGuard()
    {
        if (owned) {
            g_running.store(false);
        }
    }
};

// One thing to put into the archive.
struct Item {
    std::string entry;  // the entry name (no leading "/"; a directory's without its "/")
    std::string openPath;  // where its bytes are read (a link's resolved target)
    // Size seen by the walk. It feeds the progress total and also limits how much FileSource
    // reads.
    std::uint64_t size = 0;
    time_t mtime = 0;
    mode_t mode = 0;
    // Device and inode together identify the file, so that FileSource can tell whether the path
    // still leads to the one the walk saw.
    dev_t dev = 0;
    ino_t ino = 0;
    bool directory = false;
};

ArchiverResult refusal(int code, std::string subject, int sysError = 0)
{
    return ArchiverResult{code, std::move(subject), sysError};
}

// `path` itself or something below it (both absolute and normal).
bool within(const std::string& path, const std::string& root)
{
    // The general test below expects a "/" right after the root's text. For the root "/" it would
    // look at the second character and turn down "/a".
    if (root == "/") {
        return true;
    }
    // The character after the prefix must be a slash, otherwise "/data/ab" would count as lying
    // within "/data/a".
    return path == root ||
        (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// The resolved form of an absolute path (all links followed), or empty with
// errno set.
std::string resolved(const std::string& path)
{
    // With a null buffer realpath allocates the result by malloc, so it has to be released by free
    // and not by delete.
    std::unique_ptr<char, decltype(&std::free)> buffer(realpath(path.c_str(), nullptr), &std::free);
    return buffer ? std::string(buffer.get()) : std::string();
}

// Walks the archived directory and collects what to add, refusing a hostile
// tree before anything is written.
class TreeReader {
public:
    // `skip` is the existing archive file, or null when there is none. Its device and inode are
    // copied here, so the caller may reuse the struct afterwards.
    TreeReader(std::string root, std::string resolvedRoot, bool recursive, const struct stat* skip)
        : root_(std::move(root)), resolvedRoot_(std::move(resolvedRoot)), recursive_(recursive)
    {
        if (skip != nullptr) {
            skipDev_ = skip->st_dev;
            skipIno_ = skip->st_ino;
            skipSet_ = true;
        }
    }

    // Appends to `items` in the order of the walk, a directory ahead of its contents. After a
    // refusal the list may be half filled and must not be used.
    ArchiverResult read(std::vector<Item>& items)
    {
        if (recursive_) {
            struct stat st { };
            if (lstat(root_.c_str(), &st) != 0) {
                return refusal(kArchiverUnreadable, root_, errno);
            }
            items.push_back(directoryItem(root_, st));
        }
        // The walk uses the directory as it was given, not its resolved form, so that the entry
        // names keep the caller's spelling. The resolved form serves for judging links.
        return readDirectory(root_, items);
    }

private:
    // The path with its control characters written out ("\t", "\n",
    // "\x1b"), so that a message shows where they are.
    static std::string visible(const std::string& path)
    {
        std::string out;
        for (char c : path) {
            // Plain char may be signed. Without the cast, UTF-8 bytes from 0x80 up could be
            // negative and pass for control characters.
            const auto u = static_cast<unsigned char>(c);
            if (c == '\t') {
                out += "\\t";
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (u < 0x20 || u == 0x7F) {
                static const char hex[] = "0123456789abcdef";
                out += "\\x";
                // The high half of the byte gives the first digit and the low half the second:
                // 0x7F becomes "7" and "f".
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += c;
            }
        }
        return out;
    }

    // "/srv/a.txt" becomes "srv/a.txt", and the root becomes an empty name, which addItem leaves
    // out. The path must not be empty, since substr(1) would throw.
    static std::string entryOf(const std::string& path) { return path == "/" ? std::string() : path.substr(1); }

    // The opening path stays empty and the size 0, so directories add nothing to the progress
    // total and are not opened as sources.
    static Item directoryItem(const std::string& path, const struct stat& st)
    {
        Item item;
        item.entry = entryOf(path);
        item.mtime = st.st_mtime;
        item.mode = st.st_mode;
        item.directory = true;
        return item;
    }

    // Reads all names first and closes the directory before looking at them, so a deep recursion
    // does not hold one open descriptor per level. The first refusal ends the walk at every level.
    ArchiverResult readDirectory(const std::string& dir, std::vector<Item>& items)
    {
        std::vector<std::string> names;
        {
            struct Closer {
                void operator()(DIR* d) const { closedir(d); }
            };
            std::unique_ptr<DIR, Closer> handle(opendir(dir.c_str()));
            if (!handle) {
                return refusal(kArchiverUnreadable, dir, errno);
            }
            // readdir returns null both at the end and on an error; errno tells the two apart and
            // must therefore be 0 beforehand.
            errno = 0;
            while (dirent* entry = readdir(handle.get())) {
                std::string name = entry->d_name;
                if (name != "." && name != "..") {
                    names.push_back(std::move(name));
                }
            }
            if (errno != 0) {
                return refusal(kArchiverUnreadable, dir, errno);
            }
        }
        // Directory order depends on the file system. Sorting by bytes makes the order of the
        // entries, and which refusal comes first, repeatable.
        std::sort(names.begin(), names.end());
        // For "/" the base is empty, giving "/name" instead of "//name"; for "/srv" it gives
        // "/srv/name".
        const std::string base = dir == "/" ? std::string() : dir;
        for (const std::string& name : names) {
            const std::string path = base + "/" + name;
            // Checked before the type is known, so a subdirectory with such a name is refused even
            // in the form that does not descend.
            if (std::any_of(name.begin(), name.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
                return refusal(kArchiverControlName, visible(path));
            }
            struct stat st { };
            // lstat describes a link itself, not what it leads to; with stat the link branch below
            // could not be reached.
            if (lstat(path.c_str(), &st) != 0) {
                return refusal(kArchiverUnreadable, path, errno);
            }
            ArchiverResult result;
            if (S_ISDIR(st.st_mode)) {
                // Without recursion a subdirectory is passed over and the result stays a success.
                if (recursive_) {
                    items.push_back(directoryItem(path, st));
                    result = readDirectory(path, items);
                }
            } else if (S_ISREG(st.st_mode)) {
                addFile(path, path, st, items);
            } else if (S_ISLNK(st.st_mode)) {
                result = readLink(path, items);
            } else {
                result = refusal(kArchiverSpecialFile, path);
            }
            if (!result.ok()) {
                return result;
            }
        }
        return {};
    }

    // A link inside the archived directory is stored as the file it leads
    // to; one to a directory is not descended; any other is refused.
    ArchiverResult readLink(const std::string& path, std::vector<Item>& items)
    {
        errno = 0;
        const std::string target = resolved(path);
        if (target.empty()) {
            return refusal(kArchiverLinkBroken, path, errno);
        }
        // Both sides are resolved. If the given root "/home/p" is a link to "/disk/p", an inner
        // link resolves to "/disk/p/a", which would look outside when compared with "/home/p".
        // This test precedes the directory case, so a link to an outside directory is refused, not
        // left out.
        if (!within(target, resolvedRoot_)) {
            return refusal(kArchiverLinkOutside, path);
        }
        struct stat st { };
        if (lstat(target.c_str(), &st) != 0) {
            return refusal(kArchiverLinkBroken, path, errno);
        }
        if (S_ISDIR(st.st_mode)) {
            // Noted for the caller and not treated as a failure.
            linkedDirectories_.push_back(path);
            return {};
        }
        if (!S_ISREG(st.st_mode)) {
            return refusal(kArchiverSpecialFile, path);
        }
        // The entry is named after the link, while bytes, size, time and mode come from its
        // target.
        addFile(path, target, st, items);
        return {};
    }

    void addFile(const std::string& path, const std::string& openPath, const struct stat& st, std::vector<Item>& items)
    {
        // Comparing identity instead of the path also catches the archive when it is reached
        // through a link or under a second hard-linked name.
        if (skipSet_ && st.st_dev == skipDev_ && st.st_ino == skipIno_) {
            return;  // the archive itself lies in the tree
        }
        Item item;
        item.entry = entryOf(path);
        item.openPath = openPath;
        item.size = static_cast<std::uint64_t>(st.st_size);
        item.mtime = st.st_mtime;
        item.mode = st.st_mode;
        item.dev = st.st_dev;
        item.ino = st.st_ino;
        items.push_back(std::move(item));
    }

public:
    // The links to directories left out so far.
    const std::vector<std::string>& linkedDirectories() const { return linkedDirectories_; }

private:
    std::string root_;
    std::string resolvedRoot_;
    std::vector<std::string> linkedDirectories_;
    bool recursive_;
    bool skipSet_ = false;
    dev_t skipDev_ = 0;
    ino_t skipIno_ = 0;
};

// What the file sources of one run share.
struct RunState {
    const std::atomic<bool>* cancel = nullptr;
    const ArchiverProgress* progress = nullptr;
    // A placeholder with total 0; addTree puts in the real total before any source is read.
    ProgressCounter counter{0};
    // libzip's own error holds codes but no path, so finish prefers this record.
    ArchiverResult failure;  // the first failure a source met, with its path

    // A null pointer means that the run cannot be cancelled, as in deleteEntries.
    bool cancelled() const { return cancel != nullptr && cancel->load(); }
    void fail(int code, const std::string& subject, int sysError)
    {
        if (failure.ok()) {
            failure = ArchiverResult{code, subject, sysError};
        }
    }
};

// A libzip source reading one regular file: opened without following a link
// and without blocking, checked to be the file the walk saw, read up to the
// size the walk saw, counted for progress when read whole.
class FileSource {
public:
    // The item is copied but the run is held by reference, so the RunState must outlive the
    // source.
    FileSource(RunState& run, const Item& item) : run_(run), item_(item) { zip_error_init(&error_); }
    ~FileSource()
    {
        closeFile();
        zip_error_fini(&error_);
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<FileSource*>(state)->handle(data, length, command);
    }

private:
    // Serves libzip's requests. A failing one returns -1 after filling error_, which libzip then
    // fetches with ZIP_SOURCE_ERROR.
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN: return open();
        case ZIP_SOURCE_READ: return read(data, length);
        case ZIP_SOURCE_CLOSE: closeFile(); return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
            if (st == nullptr) {
                return -1;
            }
            zip_stat_init(st);
            st->size = item_.size;
            st->mtime = item_.mtime;
            // Tells libzip which fields are filled in. The promised size is the walk's, and read
            // keeps to it.
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
        // The object ends here. Once a libzip source exists, this is where its state is freed, and
        // no member may be touched afterwards.
        case ZIP_SOURCE_FREE: delete this; return 0;
        case ZIP_SOURCE_SUPPORTS:
            // The list is ended by -1. Seeking is not offered, so libzip has to read the file from
            // front to back.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }

    // Records the failure twice: for libzip in error_, and for the caller in the run, with the
    // archiver's code and the path. The leading "/" dropped from the entry name is put back.
    zip_int64_t fail(int zipCode, int archiverCode, int sysError)
    {
        zip_error_set(&error_, zipCode, sysError);
        run_.fail(archiverCode, item_.entry.empty() ? item_.openPath : "/" + item_.entry, sysError);
        return -1;
    }

    zip_int64_t open()
    {
        // A repeated open starts again from the first byte and must not leak the earlier
        // descriptor.
        closeFile();
        read_ = 0;
        // The file may have been exchanged since the walk: O_NOFOLLOW fails on a link now at this
        // name, and O_NONBLOCK keeps a FIFO from hanging the thread until the check below rejects
        // it.
        fd_ = ::open(item_.openPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            return fail(ZIP_ER_OPEN, kArchiverUnreadable, errno);
        }
        struct stat st { };
        // fstat asks the open descriptor, not the path, so the file checked is the very file read.
        // On a mismatch the descriptor stays open until the next open or the destructor closes it.
        if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != item_.dev || st.st_ino != item_.ino) {
            return fail(ZIP_ER_CHANGED, ZIP_ER_CHANGED, 0);
        }
        return 0;
    }

    zip_int64_t read(void* data, zip_uint64_t length)
    {
        // Asked on each call, so cancelling takes effect in the middle of a large file.
        if (run_.cancelled()) {
            return fail(ZIP_ER_CANCELLED, kArchiverCancelled, 0);
        }
        // Cannot wrap below 0, as no call reads past the size. For 10000 bytes and a buffer of
        // 8192 the calls give 8192, then 1808, then 0, which libzip takes as the end.
        const std::uint64_t left = item_.size - read_;
        std::uint64_t want = std::min<std::uint64_t>(length, left);
        want = std::min<std::uint64_t>(want, SSIZE_MAX);
        std::uint64_t got = 0;
        // The system may deliver less than asked for; the loop goes on until the piece is full.
        while (got < want) {
            ssize_t n = ::read(fd_, static_cast<char*>(data) + got, want - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return fail(ZIP_ER_READ, ZIP_ER_READ, errno);
            }
            if (n == 0) {
                return fail(ZIP_ER_CHANGED, ZIP_ER_CHANGED, 0);  // shorter than when the tree was read
            }
            got += static_cast<std::uint64_t>(n);
        }
        read_ += got;
        // An empty file satisfies this on its first read. The flag keeps the closing read of 0
        // bytes, or a second pass over the file, from counting it again.
        if (read_ == item_.size && !counted_) {
            counted_ = true;
            const int steps = run_.counter.add(item_.size);
            // Calling an empty std::function would throw.
            if (run_.progress != nullptr && *run_.progress) {
                (*run_.progress)(steps);
            }
        }
        return static_cast<zip_int64_t>(got);
    }

    void closeFile()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            // Makes a second call harmless; the number might belong to another file by then.
            fd_ = -1;
        }
    }

    RunState& run_;
    Item item_;
    zip_error_t error_;
    int fd_ = -1;
    std::uint64_t read_ = 0;
    bool counted_ = false;
};

// libzip asks this while zip_close works, and a nonzero answer stops it. It covers stretches in
// which no source is being read.
int cancelCallback(zip_t*, void* state)
{
    return static_cast<RunState*>(state)->cancelled() ? 1 : 0;
}

// The libzip error of an archive as a result.
ArchiverResult zipFailure(zip_t* archive, const std::string& subject)
{
    // The error belongs to the archive handle, so this has to run before zip_discard.
    zip_error_t* error = zip_get_error(archive);
    return ArchiverResult{zip_error_code_zip(error), subject, zip_error_code_system(error)};
}

// Adds one item; false with the archive's error set on failure.
bool addItem(zip_t* archive, RunState& run, const Item& item)
{
    zip_int64_t index;
    if (item.directory) {
        if (item.entry.empty()) {
            return true;  // the root "/" has no entry of its own
        }
        // Directories are stored with a trailing "/". One already present is kept and just gets a
        // new time and mode, because adding it again would fail; zip_dir_add appends the slash
        // itself.
        index = zip_name_locate(archive, (item.entry + "/").c_str(), ZIP_FL_ENC_RAW);
        if (index < 0) {
            index = zip_dir_add(archive, item.entry.c_str(), ZIP_FL_ENC_GUESS);
        }
    } else {
        // Ownership moves in steps: the state is ours until the source exists, the source is ours
        // until zip_file_add succeeds, and then it is the archive's. No file is opened here; the
        // bytes are read in zip_close.
        auto* state = new FileSource(run, item);
        zip_source_t* source = zip_source_function(archive, &FileSource::callback, state);
        if (source == nullptr) {
            delete state;
            return false;
        }
        index = zip_file_add(archive, item.entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
        if (index < 0) {
            // Freeing the source also deletes the FileSource through ZIP_SOURCE_FREE, so a delete
            // here would free it twice.
            zip_source_free(source);
            return false;
        }
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kArchiverLevel) != 0) {
            return false;
        }
    }
    if (index < 0) {
        return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // Unix zip entries keep the mode in the upper 16 bits: a regular file with mode 0644 is 0x81A4
    // and gives 0x81A40000.
    const zip_uint32_t attributes = static_cast<zip_uint32_t>(item.mode & 0xFFFF) << 16;
    return zip_file_set_mtime(archive, at, item.mtime, 0) == 0 &&
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, attributes) == 0;
}

// Writes the archive (libzip: temporary file renamed into place) or, on a
// failure or cancel, discards every change.
ArchiverResult finish(zip_t* archive, RunState& run, const std::string& archivePath)
{
    // The real work happens here: the sources are opened and read and progress is reported.
    // Success frees the handle, but after a failure it is still ours and must be discarded.
    if (zip_close(archive) == 0) {
        return {};
    }
    ArchiverResult result = zipFailure(archive, archivePath);
    zip_discard(archive);
    // A cancel outranks other errors, since it usually shows up as one. Next comes the failure a
    // source recorded, which names the file, and last libzip's own code, which names the archive.
    if (run.cancelled()) {
        return refusal(kArchiverCancelled, archivePath);
    }
    if (!run.failure.ok()) {
        return run.failure;
    }
    return result;
}

// Opens the archive for the adding forms. A link at the archive's name is
// never followed: the archive is then made afresh and replaces the link.
zip_t* openForAdding(const std::string& path, ArchiverResult& result, struct stat& existing, bool& exists)
{
    int flags = ZIP_CREATE;
    exists = false;
    if (lstat(path.c_str(), &existing) == 0) {
        if (S_ISLNK(existing.st_mode)) {
            // Truncating starts an empty archive, so the entries of the file behind the link are
            // not taken over.
            flags |= ZIP_TRUNCATE;
        } else if (S_ISREG(existing.st_mode)) {
            exists = true;
        } else if (!S_ISDIR(existing.st_mode)) {
            result = refusal(kArchiverSpecialFile, path);
            return nullptr;
        }
    }
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), flags, &error);
    if (archive == nullptr) {
        result = ArchiverResult{error, path, errno};
    }
    return archive;
}

// Runs in a fixed order: resolve the root, walk the tree, open the archive, queue the items, then
// write. Every exit after the opening closes or discards the handle.
ArchiverResult addTree(const std::string& archivePath, const std::string& directory, bool recursive,
                       const ArchiverProgress& progress, const std::atomic<bool>* cancel)
{
    struct stat existing { };
    bool exists = false;
    ArchiverResult result;
    errno = 0;
    const std::string resolvedRoot = resolved(directory);
    struct stat rootStat { };
    if (resolvedRoot.empty() || stat(resolvedRoot.c_str(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode)) {
        return refusal(kArchiverUnreadable, directory, errno);
    }
    // The archive's own state decides how it opens; reading the tree first
    // means a hostile tree is refused before libzip is asked anything.
    const bool archiveHere = lstat(archivePath.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    std::vector<Item> items;
    TreeReader reader(directory, resolvedRoot, recursive, archiveHere ? &existing : nullptr);
    result = reader.read(items);
    if (!result.ok()) {
        return result;
    }
    zip_t* archive = openForAdding(archivePath, result, existing, exists);
    if (archive == nullptr) {
        return result;
    }
    // Sources and the cancel callback keep pointers to this object, so it must live until the
    // archive is closed or discarded.
    RunState run;
    run.cancel = cancel;
    run.progress = &progress;
    std::uint64_t total = 0;
    for (const Item& item : items) {
        // A file reached both directly and through a link counts twice, matching the two sources
        // that will report it.
        total += item.size;
    }
    run.counter = ProgressCounter(total);
    zip_register_cancel_callback_with_state(archive, &cancelCallback, nullptr, &run);
    for (const Item& item : items) {
        if (!addItem(archive, run, item)) {
            result = zipFailure(archive, "/" + item.entry);
            zip_discard(archive);
            return result;
        }
    }
    result = finish(archive, run, archivePath);
    if (result.ok()) {
        // finish returns a fresh result, so the list is attached here, and just for a success.
        result.linkedDirectories = reader.linkedDirectories();
    }
    return result;
}

ArchiverResult deleteEntries(const std::string& archivePath, std::string directory)
{
    while (!directory.empty() && directory.front() == '/') {
        // "/srv/a" and "srv/a" both become "srv/a", the form entry names have; "/" becomes empty
        // and stands for the top level.
        directory.erase(0, 1);
    }
    const std::string normal = normalPath("/" + directory);
    // Entry names are compared byte for byte below, so a directory not in normal form is refused
    // instead of silently matching nothing.
    if (normal != "/" + directory && !(directory.empty() && normal == "/")) {
        return refusal(kArchiverArguments, directory);  // "..", "." or doubled slashes
    }
    struct stat st { };
    if (lstat(archivePath.c_str(), &st) != 0) {
        return ArchiverResult{ZIP_ER_NOENT, archivePath, errno};
    }
    // A link is refused here as well, whereas the adding forms replace it.
    if (!S_ISREG(st.st_mode)) {
        return refusal(kArchiverSpecialFile, archivePath);
    }
    int error = 0;
    // Without ZIP_CREATE a missing archive is an error and is not created.
    zip_t* archive = zip_open(archivePath.c_str(), 0, &error);
    if (archive == nullptr) {
        return ArchiverResult{error, archivePath, 0};
    }
    // zip_delete marks an entry and leaves the numbering alone until the archive is closed, so
    // counting upwards skips none.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (raw == nullptr) {
            continue;
        }
        const std::string name = raw;
        // Names ending in "/" are directory entries, which stay.
        if (name.empty() || name.back() == '/') {
            continue;
        }
        // "srv/a/x.txt" has the parent "srv/a" and "x.txt" an empty one. Comparing whole parents
        // leaves "srv/a/b/y.txt" in place when "srv/a" is deleted.
        const std::size_t slash = name.rfind('/');
        const std::string parent = slash == std::string::npos ? std::string() : name.substr(0, slash);
        if (parent == directory && zip_delete(archive, static_cast<zip_uint64_t>(i)) != 0) {
            ArchiverResult result = zipFailure(archive, name);
            zip_discard(archive);
            return result;
        }
    }
    RunState run;
    return finish(archive, run, archivePath);
}

}  // namespace

ArchiverResult archiverEntry(const std::vector<std::string>& words, const ArchiverProgress& progress,
                             const std::atomic<bool>* cancel)
{
    // Held until every return below, so the flag is released after refusals as well as after
    // complete runs.
    RunGuard guard;
    if (!guard.owned) {
        return refusal(kArchiverBusy, {});
    }
    enum class Form { Tree, Directory, Delete } form = Form::Directory;
    std::size_t first = 0;
    if (!words.empty() && words[0] == "-r") {
        form = Form::Tree;
        first = 1;
    } else if (!words.empty() && words[0] == "-d") {
        form = Form::Delete;
        first = 1;
    }
    // Exactly two words must follow the option, if there is one: {"-r", archive} has 2 where 3 are
    // needed. The indexing below relies on this.
    if (words.size() != first + 2) {
        return refusal(kArchiverArguments, {});
    }
    const std::string archive = normalPath(words[first]);
    // A word ending in "/" names a directory and cannot be the archive.
    if (archive.empty() || archive == "/" || words[first].back() == '/') {
        return refusal(kArchiverArguments, words[first]);
    }
    if (form == Form::Delete) {
        // The word is passed on as given, because deleteEntries also accepts it without a leading
        // "/" and checks its form itself.
        return deleteEntries(archive, words[first + 1]);
    }
    const std::string directory = normalPath(words[first + 1]);
    if (directory.empty()) {
        return refusal(kArchiverArguments, words[first + 1]);
    }
    return addTree(archive, directory, form == Form::Tree, progress, cancel);
}

}  // namespace gant
