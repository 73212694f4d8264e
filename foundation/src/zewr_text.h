// Private helpers of the report writer for counting and cutting UTF-8 text
// by characters on plain byte views. A character is a well-formed UTF-8
// sequence, or a single byte that does not begin one (the same rule as
// ZEST_String's CharCount), so lengths agree with the string class. ASCII
// text, the common case of reports, takes the short paths.
#ifndef ZEWR_TEXT_H
#define ZEWR_TEXT_H

#include <cstddef>
#include <string_view>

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
    const auto b = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p[i]); };
    const std::ptrdiff_t room = end - p;
    const unsigned char c = b(0);
    if (c < 0x80) {
        return 1;
    }
    const auto cont = [&](std::ptrdiff_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < room && b(i) >= lo && b(i) <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF) {
        return cont(1) ? 2 : 1;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 1;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 1;
    }
    return 1;
}

// Number of characters in s.
inline std::size_t Char_count(std::string_view s)
{
    std::size_t count = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        p += Char_bytes(p, end);
        ++count;
    }
    return count;
}

// Bytes taken by the first n characters of s (all of s when it has fewer).
inline std::size_t Byte_offset(std::string_view s, std::size_t n)
{
    const char* p = s.data();
    const char* end = p + s.size();
    while (n > 0 && p < end) {
        p += Char_bytes(p, end);
        --n;
    }
    return static_cast<std::size_t>(p - s.data());
}

}  // namespace zewr_text

#endif
