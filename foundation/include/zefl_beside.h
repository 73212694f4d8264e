// A file written beside its final name and moved there only once it is
// complete: the writer writes a temporary file (owner-only, made in the final
// name's directory, so the move is a rename and never a copy); Publish makes
// it owner-only and renames it to the final name. A file that was never
// published is removed when the object goes, so a write that fails half-way
// leaves nothing behind and never harms a file of the final name.
//
// Every failure names the final name, never the temporary file: the user
// chose that name and knows nothing of the other.
//
// The temporary file is named after the writing process
// (".zefl-<pid>-XXXXXX.tmp") and locked (flock) while its object lives. A
// writer killed before it could remove its file leaves it behind: the next
// one made in that directory removes every such file that no process
// holds (its lock free, and its process gone or, for a name without a
// process, untouched for a minute).
//
// The final name is completed as the report writer completes a name (its
// ${setting} references expanded, ".lis" when it has no extension), so the
// file lands where a writer given that name would have written it.
#pragma once

#include <functional>
#include <string>

class ZEFL_BesideFile {
public:
    // Removes the stale temporary files beside final_name, then makes its
    // own there (a hidden name with the extension ".tmp", mode 0600). Failure: the mapped message of the
    // system error with the final name and, where the message gives none,
    // the system's reason; ZEEX_FileError.
    explicit ZEFL_BesideFile(const std::string& final_name);
    // Removes the temporary file unless it was published; releases its lock.
    ~ZEFL_BesideFile();
    ZEFL_BesideFile(const ZEFL_BesideFile&) = delete;
    ZEFL_BesideFile& operator=(const ZEFL_BesideFile&) = delete;

    // The temporary file the writer writes.
    const std::string& Path() const { return m_temp; }
    // The completed final name.
    const std::string& Final() const { return m_final; }

    // Runs writer with the temporary file's name. Whatever it throws is
    // thrown on, the pending messages naming the final name wherever they
    // named the temporary file.
    void Write(const std::function<void(const std::string& temp)>& writer);

    // Moves the temporary file to the final name, owner-only. With replace
    // an existing regular file of that name is replaced (the caller asked
    // the user); anything else at the final name (without replace: anything
    // at all, a link included) stays as it is and the file is refused: the
    // mapped message of the system error with the final name,
    // ZEEX_FileError.
    void Publish(bool replace);

private:
    std::string m_final;
    std::string m_temp;
    bool m_published = false;
    int m_lock = -1;  // the temporary file held open, locked
};
