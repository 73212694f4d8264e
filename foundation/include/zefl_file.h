// File utilities: file names built from a name and a default spec (with
// ${setting} references expanded), file-spec parts, private temporary files,
// copying, sizes, running a command, nested elapsed and processor time
// reports, and formatted output to the current output channel or to a dump
// file.
//
// Paths are POSIX paths. Windows-style input is accepted: a leading drive
// ("C:") is recognised as the spec's device part, and a backslash separates
// directories like a slash. Names that this module builds are POSIX paths:
// no drive, "/" between directories.
//
// Process-wide state (the temporary-name counter, the timers, the dump file
// and the output hooks) belongs to one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "zest_string.h"

// ---- File names and specs.

// Splits a spec into device ("C:" or empty), directory (up to and including
// the last "/" or "\"), name and extension (from the last "." of the part
// after the directory, the dot included). Absent parts are empty.
void zefl_parse_filespec(const ZEST_String& spec, ZEST_String& drive, ZEST_String& dir, ZEST_String& name,
                         ZEST_String& ext);
// One part of spec chosen by the selector (trailing blanks dropped, any
// case): "DEVICE", "DIRECTORY", "NAME" or "TYPE" (the extension with its
// dot); any other selector gives an empty text. The spec is used as it
// stands. Returns result.
ZEST_String& zefl_extract_filename(ZEST_String& result, const ZEST_String& spec, const ZEST_String& part);
// A complete file name: "con" stays "con"; otherwise the name and the
// default spec are trimmed and their ${setting} references expanded, and
// each part missing from the name (directory, name, extension) is taken from
// the default spec, whose name "*" and extension ".*" count as missing. The
// result is a POSIX path: the directory with "/" for every separator and
// one at its end, the name, the extension with its dot. When may_be_missing
// is 0 and no such file exists: message 7029 (the result) and
// ZEEX_FileError 7029. A reference that still expands after 10 passes (a
// setting that refers to itself): message 7170 and ZEEX_FileError 7170.
// Returns result.
ZEST_String& zefl_construct_filename(ZEST_String& result, const ZEST_String& name, const ZEST_String& default_spec,
                                     int32_t may_be_missing);
// A spec made of the second spec's directory, name and extension where
// present, else the first's, joined as they stand (separators written as
// "/"; a device is dropped). Returns result.
ZEST_String& zefl_copy_filespec(ZEST_String& result, const ZEST_String& first, const ZEST_String& second);
// Expands the ${name} references of text: each becomes the setting's value
// as a directory (zeut_getpath); "$" not followed by "{", and a reference
// without its "}", stay as they are. A value may hold references again;
// after 10 passes that still replace something, message 7170 (the text) is
// signalled and ZEEX_FileError 7170 thrown. Returns text.
ZEST_String& zefl_expand_settings(ZEST_String& text);

// ---- Work directory and temporary files.

// The work directory, ending in "/": the first of the settings scratch_path
// and HOME, then the environment's TMPDIR, then /tmp, that names an existing
// directory the process may write into. None: message 7004 and
// ZEEX_FileError 7004. Returns dir.
ZEST_String& zefl_work_directory(ZEST_String& dir);
// Creates a new empty temporary file, mode 0600, in a directory of this
// process's own (mode 0700, "zetmp-<pid>-XXXXXX") inside the work directory,
// and sets result to its full name. Making that directory first removes
// there the ones of this user whose process no longer exists (a killed
// process leaves its own), with the files in them; a live process's
// directory, links and anything else of such a name stay, and a directory of
// the older form without the process id ("zetmp-XXXXXX") goes only when it
// is empty and more than a day old. The file name follows the setting tempfile_mask (default
// "zetmp%1.tmp", %1 a counter in lower-case hexadecimal); a mask that gives
// no plain file name is replaced by the default. default_spec supplies the
// extension when the mask has none. The caller removes the file after use
// (or holds it in a ZEFL_TempFile); whatever is left in the private
// directory is removed when the process exits. Failure: the mapped message
// of the system error with the name, ZEEX_FileError. Returns result.
ZEST_String& zefl_mktemp(ZEST_String& result, const ZEST_String& default_spec);

// A temporary file made by zefl_mktemp, removed when the object dies.
class ZEFL_TempFile {
public:
    explicit ZEFL_TempFile(const ZEST_String& default_spec = ZEST_String());
    ~ZEFL_TempFile();
    ZEFL_TempFile(const ZEFL_TempFile&) = delete;
    ZEFL_TempFile& operator=(const ZEFL_TempFile&) = delete;

    const ZEST_String& Name() const { return m_name; }
    // Removes the file now (nothing when removed already).
    void Remove();

private:
    ZEST_String m_name;
};

// ---- Files.

// Copies the file source to target (append nonzero: at target's end). A file
// that cannot be opened, read or written: the message that the system error
// maps to (zemm_errno_to_message) with that file's name, ZEEX_FileError
// with the same status. Returns target.
ZEST_String& zefl_copy_file(ZEST_String& target, const ZEST_String& source, int32_t append);
// Opens path for reading an input file (a definition, rule, workload or
// session file): the open never waits (a FIFO without a writer, a device),
// and the opened descriptor must be a regular file, else message 7194 with
// the name and ZEEX_FileError 7194 (a FIFO, device, directory or socket is
// never read, so an import cannot hang holding the repository). A file that
// cannot be opened: the mapped message with the name, ZEEX_FileError. The
// stream reads as usual (blocking); the caller closes it.
FILE* zefl_open_input(const ZEST_String& path);
// The file's size in bytes. A file that cannot be examined: the mapped
// message with the name, ZEEX_FileError.
uint64_t zefl_file_size(const ZEST_String& name);
// The code of the character at p: its byte for ASCII, else its code point
// (always above 127), 0 at the end of the text. Callers compare it with
// ASCII codes only.
int zefl_char_code(const char* p);

// ---- Commands.

// Runs a command without a shell: the text is split into words at blanks
// (a word may be quoted with ' or ", a backslash escapes the next character
// inside "..." and outside quotes) and the first word is looked up in PATH.
// Returns the command's exit status, 128 + the signal number when a signal
// ended it, and 127 when it could not be started (message 7171 signalled;
// no exception). An empty command returns 0.
int32_t zefl_spawn(const ZEST_String& command);
// The same with the words given one by one.
int32_t zefl_spawn(const std::vector<ZEST_String>& argv);

// ---- Timers.

// Starts a nested timer (prints the name and a line end when not empty).
// With 10 running: message 7039, ZEEX_Error 7039.
void zefl_start_stats(const ZEST_String& name);
// Ends the innermost timer and prints "Elapsed: <seconds>   CPU: <seconds>"
// (two decimals), after a line with the name when it is not empty. With
// none running: message 7039, ZEEX_Error 7039.
void zefl_show_stats(const ZEST_String& name);

// ---- Output.

// Receives a text for the current output (or error) channel.
using zefl_output_fn = void (*)(const ZEST_String& text);
// Installs where output goes when no dump file is set (the I/O channels
// install theirs); null restores the default: the standard output and the
// standard error streams.
void zefl_set_output(zefl_output_fn write, zefl_output_fn error);
// The pattern formatted with the arguments (empty pattern: empty text),
// written to the dump file when one is set, else to the output channel.
void zefl_printf(const ZEST_String& pattern, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                 const ZEST_Arg& a3 = ZEST_Arg(), const ZEST_Arg& a4 = ZEST_Arg(), const ZEST_Arg& a5 = ZEST_Arg());
// The same for message id.
void zefl_printf(long id, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                 const ZEST_Arg& a3 = ZEST_Arg(), const ZEST_Arg& a4 = ZEST_Arg(), const ZEST_Arg& a5 = ZEST_Arg());
// The same to the dump file or the error channel.
void zefl_print_error(const ZEST_String& pattern, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                      const ZEST_Arg& a3 = ZEST_Arg(), const ZEST_Arg& a4 = ZEST_Arg(),
                      const ZEST_Arg& a5 = ZEST_Arg());
// Sets the dump file (null: off); returns the previous one. The caller owns
// the stream.
FILE* zefl_set_dump(FILE* file);
