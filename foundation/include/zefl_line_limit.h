// The line limit of the input readers: a line of a file or of the terminal
// is refused as it arrives once it holds more bytes than the setting
// line_size_limit allows, so that a reader never holds more of it.
#pragma once

class ZEST_String;

enum : long {
    ZEFL_MSG_LINE_TOO_LONG = 7198,  // Line %1 is longer than %2 bytes (setting line_size_limit): the input is refused.
};

// The most bytes one line of input may hold, its line feed not counted: the
// setting line_size_limit (at least 1023), 16 MiB when it is not set or
// below 1.
long zefl_line_size_limit();

// Refuses line `line` (of file, when given) for its length: signals 7198
// with the line, the file and the limit, and throws ZEEX_FileError 7198.
[[noreturn]] void zefl_refuse_long_line(unsigned long line, const ZEST_String* file, long limit);
