// Helpers shared by the channel kinds, the preprocessor and the parser
// engine. Private to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class ZEST_String;

// Signals message id (with arg as its one argument when given) and throws
// ZEEX_FileError with that status.
[[noreturn]] void zefl_io_fail(long id, const ZEST_String* arg);
// The same with the message id of a C run-time error number.
[[noreturn]] void zefl_io_fail_errno(int error_number, const ZEST_String* arg);

// The next piece of a line of stream into line: a whole line (line feed
// kept) when its text is at most 1023 bytes, else pieces of at most 1023
// bytes cut between characters. rest and position keep the unread part of
// the line between calls. Returns false at the end of the stream, with
// error_number set (nonzero) when the stream failed. A zero byte signals
// 7197 naming line_number (and file, when given) and the character (counted
// from the start of the line), and throws ZEEX_FileError 7197; a line longer
// than zefl_line_size_limit() bytes signals and throws 7198. Both are
// refused as the byte arrives; the terminal's line (no file) is then dropped
// to its end, a file's is not read on.
bool zefl_io_read_piece(FILE* stream, std::string& rest, std::size_t& position, ZEST_String& line, int& error_number,
                        long line_number, const ZEST_String* file);

// Kinds of input lines (the preprocessor's line classifier).
enum zefl_line_kind {
    ZEFL_LINE_ORDINARY,
    ZEFL_LINE_IFDEF,
    ZEFL_LINE_IFNDEF,
    ZEFL_LINE_DEFINE,
    ZEFL_LINE_IF_DEFINED,
    ZEFL_LINE_IF_NOT_DEFINED,
    ZEFL_LINE_ENDIF,
    ZEFL_LINE_INCLUDE,
    ZEFL_LINE_EXIT,
    ZEFL_LINE_SHORT_INCLUDE,
};

// Classifies line (trailing white space already removed) into a kind, a
// name and, for DEFINE, a value. The line itself is not changed.
zefl_line_kind zefl_classify_line(const ZEST_String& line, ZEST_String& name, ZEST_String& value);

// Opens path for writing a report or workload file (created when missing;
// emptied, or with append nonzero written at its end): the open never waits
// (a FIFO without a reader), and what exists there must be a regular file
// or a character device (a terminal, /dev/null), else message 7236 with the
// name and ZEEX_FileError 7236. A file that
// cannot be opened: the mapped message with the name, ZEEX_FileError. The
// caller closes the stream.
FILE* zefl_open_output(const ZEST_String& path, int32_t append);
