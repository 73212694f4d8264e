// Path helpers of the product import: POSIX paths compared exactly after
// normalisation, the response-file search in an installer's parameters, and
// file copies that never follow a link at their destination.
#pragma once

#include <string>
#include <vector>

namespace gant {

// An absolute path without ".", "..", repeated or trailing slashes ("/" for
// the root); empty when `path` is not absolute.
std::string normalPath(const std::string& path);
// The text before the last "/" ("/" for a file in the root), or the whole
// text when there is none.
std::string directoryPart(const std::string& path);
// The text after the last "/", or the whole text.
std::string lastPathComponent(const std::string& path);
// `path` starts with `directory` + "/" (both normal).
bool startsWithDirectory(const std::string& path, const std::string& directory);

// The next absolute path in installer parameters: from the first "/" of
// `text` to before the first " -", double quote or the end, trailing blanks
// removed; `text` keeps what follows. Empty (and `text` unchanged) when
// there is no "/".
std::string nextAbsolutePath(std::string& text);
// The existing regular files that the parameters name, in order.
std::vector<std::string> responseFileCandidates(const std::string& parameters);
// A regular file that opens for reading (a FIFO or device is never opened).
bool canOpenForReading(const std::string& path);

// Copies a regular file. With `overwrite`, through a temporary file renamed
// into place (a link at `to` is replaced, never followed); without it, the
// copy fails when anything exists at `to`. False on any failure, leaving
// nothing new behind.
bool copyFile(const std::string& from, const std::string& to, bool overwrite);

// Removes the temporary archives `<product>.zip.XXXXXX` that an archiver run
// a kill ended left in the product's directory.
void removeArchiveTemporaries(const std::string& directory, const std::string& product);

}  // namespace gant
