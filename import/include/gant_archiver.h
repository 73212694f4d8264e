// The ZIP archiver of the product import: packs a directory tree into an
// archive, adds or replaces one directory's files, or deletes a directory's
// entries, over libzip. This is the archiver entry itself, synchronous and
// without any window: runArchiver (gant_archiver_run.h) calls it on a worker
// thread while the GUI thread shows the progress.
//
// Entry names are the files' absolute paths without the leading "/", byte for
// byte. A run reads the tree before it touches the archive and refuses, by
// name, links leading outside the archived directory and special files
// (FIFOs, devices, sockets, which it never opens) and names holding a control
// character (an unzip would install them under another name); libzip writes the archive
// to a temporary file beside it and renames it into place, so a failure or a
// cancel leaves no new file and an existing archive as it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gant {

// Result codes of the archiver. 0 is success; 1 to 32 are libzip's own codes
// (ZIP_ER_*) with libzip's texts; the archiver's own refusals are numbered
// above them and have texts in GANT's string table under the same number.
enum ArchiverCode : int {
    kArchiverOk = 0,
    kArchiverThreadFailed = -1,  // the worker thread could not be started
    kArchiverArguments = 101,  // words that are not one of the three forms
    kArchiverLinkOutside = 102,  // a link leading outside the archived directory
    kArchiverLinkBroken = 103,  // a link that leads nowhere (dangling or a loop)
    kArchiverSpecialFile = 104,  // a FIFO, device or socket
    kArchiverCancelled = 105,  // the run was cancelled
    kArchiverBusy = 106,  // another run is in progress in this process
    kArchiverUnreadable = 107,  // a directory or file of the tree cannot be read
    kArchiverControlName = 108,  // a name with a control character (tab, line break ...)
};

// The outcome of one run: the code, and for a refusal the path it names and
// the system's error number when one caused it.
struct ArchiverResult {
    ArchiverResult() = default;
    ArchiverResult(int code, std::string subject, int sysError)
        : code(code), subject(std::move(subject)), sysError(sysError)
    { }

    int code = kArchiverOk;
    std::string subject;
    int sysError = 0;
    // The links to directories inside the tree that were left out (never
    // descended), in the order they were met: the caller says so.
    std::vector<std::string> linkedDirectories;
    bool ok() const { return code == kArchiverOk; }
};

// Called after each file the archiver has read whole, with the progress steps
// counted for it (0 or more); see ProgressCounter.
using ArchiverProgress = std::function<void(int steps)>;

// The progress rule: ten steps for the whole run. After each file, its share
// (length x 10 / total of all lengths) is added to an accumulator; while the
// accumulator is greater than 1.0 one step is counted and 1.0 taken off; the
// remainder carries over. Ten equal files give 0, then 1 for each later file
// (9 in all); two equal files give 4, then 5. A total of 0 counts nothing.
class ProgressCounter {
public:
    explicit ProgressCounter(std::uint64_t totalBytes) : total_(totalBytes) { }
    // The steps counted for one more file of `bytes` length.
    int add(std::uint64_t bytes);

private:
    std::uint64_t total_;
    double accumulated_ = 0.0;
};

// The archiver entry. `words` is one of the three forms, as an argument vector
// (a path may hold blanks):
//   {"-r", archive, directory}  add the files of the directory and of all its
//                               subdirectories (and the directories
//                               themselves), creating the archive if needed;
//   {archive, directory}        add or replace the files of the directory,
//                               without subdirectories;
//   {"-d", archive, directory}  delete the entries of the files directly in
//                               the directory (given with or without its
//                               leading "/").
// The archive and, for the two adding forms, the directory are absolute
// paths. A link in the tree is stored as the file it leads to when that lies
// inside the archived directory, and refused otherwise; a link to a
// directory is never descended. `progress` (may be empty) is called on the
// calling thread; `cancel` (may be null) is polled while files are read.
// One run per process at a time: a second concurrent call answers
// kArchiverBusy.
ArchiverResult archiverEntry(const std::vector<std::string>& words, const ArchiverProgress& progress,
                             const std::atomic<bool>* cancel);

// The compression level of every file the archiver adds (deflate).
constexpr int kArchiverLevel = 6;

}  // namespace gant
