// Private helpers of the report writer for counting and cutting UTF-8 text
// by characters on plain byte views, with the suite's character model
// (zest_utf8.h), so lengths agree with the string class. ASCII text, the
// common case of reports, takes the short paths.
#pragma once

#include <cstddef>
#include <string_view>

#include "zest_utf8.h"

namespace zewr_text {

// True when no byte of s is above 0x7F.
inline bool Is_ascii(std::string_view s)
{
    for (unsigned char c : s) {
        if (c & 0x80) {
            return false;
        }
    }
    return true;
}

// Bytes of the character at p (1 to 4); p < end.
inline std::size_t Char_bytes(const char* p, const char* end)
{
    return zest_utf8::Decode(p, end);
}

// Number of characters in s.
inline std::size_t Char_count(std::string_view s)
{
    return zest_utf8::Count(s.data(), s.size());
}

// Bytes taken by the first n characters of s (all of s when it has fewer).
inline std::size_t Byte_offset(std::string_view s, std::size_t n)
{
    return zest_utf8::Offset(s.data(), s.size(), n);
}

}  // namespace zewr_text
