// File helpers of the catalogue, shared with the script generator: whole-file
// reads, writes through a temporary file renamed into place, and the UTF-8
// check of texts.
#pragma once

#include <string>

namespace catlib {

// Reads the whole file; false when it cannot be opened or read (`missing`
// tells whether it does not exist).
bool readWhole(const std::string& path, std::string& text, bool& missing);
// Writes `text` to a temporary file beside `path`, flushes it and renames it
// into place with `mode`, creating the directory first; the old file stays as
// it was on any failure, and no temporary file is left. A code (kUnwritable).
int writeWhole(const std::string& path, const std::string& text, unsigned mode = 0644);
// The catalogue file that the last failed read or write of this thread
// concerned (empty before any); readWhole and writeWhole note it, and a
// reader notes the file it finds malformed.
const std::string& failedFile();
void noteFailedFile(const std::string& path);
// Valid UTF-8 without NUL.
bool validText(const std::string& text);
// The text before the last "/", or the whole text when there is none.
std::string directoryPart(const std::string& path);

}  // namespace catlib
