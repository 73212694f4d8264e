// Odd UTF-8 inputs and what the suite's character model makes of them: a
// well-formed sequence is one character, every other byte one of its own.
// Shared by the tests of every user of the model, in every library.
#pragma once

#include <cstddef>

struct Utf8_case {
    const char* bytes;
    std::size_t chars;  // characters in bytes
    std::size_t first_bytes;  // bytes of the first character
};

inline constexpr Utf8_case kUtf8Cases[] = {
    {"\xC0\x80", 2, 1},  // overlong NUL
    {"\xC1\xBF", 2, 1},  // overlong
    {"\xE0\x80\xAF", 3, 1},  // overlong three-byte form
    {"a\x80"
     "b",
     3, 1},  // stray continuation byte
    {"\x80\x80", 2, 1},  // two of them
    {"\xE2\x82", 2, 1},  // cut-off sequence
    {"\xED\xA0\x80", 3, 1},  // surrogate
    {"\xF4\x90\x80\x80", 4, 1},  // above U+10FFFF
    {"\xF8\x88\x80\x80\x80", 5, 1},  // five-byte form
    {"\xFF", 1, 1},  // never a lead byte
    {"\xC3\xA9", 1, 2},  // e with acute accent
    {"\xE2\x82\xAC", 1, 3},  // euro sign
    {"\xF0\x9F\x98\x80", 1, 4},  // beyond the basic plane
    {"\xC3\xA9\xC3", 2, 2},  // a character, then a cut-off lead
};
