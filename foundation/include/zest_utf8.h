// The suite's one character model of UTF-8 text: how bytes group into
// characters (decoding and encoding), case mapping and classification of
// code points, and where a quoted section ends. The string type, the parser's
// scanner, the channels, the report writer and the console all count and cut
// characters with it, so they agree on every input.
//
// A well-formed UTF-8 sequence (shortest form, no surrogates, at most
// U+10FFFF) is one character. Any other byte (a stray continuation byte, the
// lead of an overlong or cut-off sequence, C0, C1, F5-FF) is a character of
// its own whose code is kStrayBase + the byte, and Encode gives that byte
// back. Decode(p) needs text that ends with a zero byte (never part of a
// sequence); Decode(p, end) and the counting functions read no byte at or
// after their end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zest_utf8 {

// Code of a byte that is not part of a well-formed sequence.
constexpr uint32_t kStrayBase = 0xDC00;

inline bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Length in bytes of the character at p (1-4; 1 for a stray byte and for the
// terminating zero). Sets *code when code is not null.
inline unsigned Decode(const char* text, uint32_t* code = nullptr)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        if (code)
            *code = b0;
        return 1;
    }
    unsigned need = 0;
    uint32_t c = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        c = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        c = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        if (code)
            *code = kStrayBase + b0;
        return 1;
    }
    const unsigned char b1 = p[1];
    if (b1 < lo || b1 > hi) {
        if (code)
            *code = kStrayBase + b0;
        return 1;
    }
    c = (c << 6) | (b1 & 0x3F);
    for (unsigned i = 2; i <= need; ++i) {
        if (!IsContinuation(p[i])) {
            if (code)
                *code = kStrayBase + b0;
            return 1;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (code)
        *code = c;
    return need + 1;
}

// Length in bytes of the character at p, reading nothing at or after end
// (p < end). Sets *code when code is not null.
inline unsigned Decode(const char* text, const char* end, uint32_t* code = nullptr)
{
    const auto b0 = static_cast<unsigned char>(*text);
    if (b0 < 0x80 || end - text >= 4) {
        if (b0 < 0x80) {
            if (code)
                *code = b0;
            return 1;
        }
        return Decode(text, code);
    }
    // Near the end: decode a zero-terminated copy of what is left.
    char tail[5] = {};
    for (std::ptrdiff_t i = 0; i < end - text; ++i)
        tail[i] = text[i];
    return Decode(tail, code);
}

// Length of the character that ends just before `end` (start <= end - 1).
inline unsigned DecodeBack(const char* start, const char* end)
{
    // A well-formed sequence starts with a lead byte, which is never inside
    // another sequence: at most one candidate of 2-4 bytes can end here.
    for (unsigned k = 4; k >= 2; --k) {
        if (static_cast<std::size_t>(end - start) >= k && Decode(end - k, end) == k)
            return k;
    }
    return 1;
}

// Number of characters in the bytes [p, p + n).
inline std::size_t Count(const char* p, std::size_t n)
{
    std::size_t count = 0;
    const char* end = p + n;
    while (p < end) {
        // Eight ASCII bytes at a time.
        std::uint64_t word;
        if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0)) {
            p += 8;
            count += 8;
            continue;
        }
        const auto b = static_cast<unsigned char>(*p);
        p += b < 0x80 ? 1 : Decode(p, end);
        ++count;
    }
    return count;
}

// Byte offset of character index `chars` in [p, p + n) (n when the text has
// fewer characters).
inline std::size_t Offset(const char* p, std::size_t n, std::size_t chars)
{
    std::size_t off = 0;
    while (chars > 0 && off < n) {
        const auto b = static_cast<unsigned char>(p[off]);
        off += b < 0x80 ? 1 : Decode(p + off, p + n);
        --chars;
    }
    return off < n ? off : n;
}

// Index of the quote that closes the section opened by the quote at p[open]
// in [p, p + n); a doubled quote inside the section stands for itself. n when
// the section is not closed.
inline std::size_t QuoteEnd(const char* p, std::size_t n, std::size_t open)
{
    const char quote = p[open];
    std::size_t j = open + 1;
    while (j < n) {
        if (p[j] == quote) {
            if (j + 1 < n && p[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j;
        }
        ++j;
    }
    return n;
}

// Writes the UTF-8 bytes of code (a code point, or a stray-byte code: the
// byte itself) into out (room for 4 bytes); returns the length. Invalid code
// points give U+FFFD.
unsigned Encode(uint32_t code, char* out);

// Case mapping (the code itself when it has no other case).
uint32_t ToUpper(uint32_t code);
uint32_t ToLower(uint32_t code);

// The suite's one case rule for texts (choice words, rule levels, the
// order of lists; an unquoted SQL name folds by FoldName): every character
// mapped by ToUpper / ToLower, one character for one, so a name keeps its
// length in characters (the 30-character limits and the statement model
// count them). A character with no single counterpart keeps its case: the
// sharp s stays as it is, as a name upper-cased by the repository stays
// (GRÖßE for größe). Stray bytes stay as they are.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// An unquoted name of SQL (a table, column or schema name, a name in a KWF
// or definition file) as the target server folds it: ASCII letters to upper
// case, every other character as written (größe names GRößE, not GRÖßE).
// The server's own rule (cvn_fold_name), so that the tool and the target
// read one unquoted name as one object; a quoted name is taken exactly.
std::string FoldName(std::string_view text);
// Whether a and b are the same text but for case: their UpperCase forms are
// equal (never a byte-wise ASCII comparison: ÄBC equals äbc).
bool EqualNoCase(std::string_view a, std::string_view b);
// Whether text begins with prefix but for case (whole characters).
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// The order of a and b but for case: < 0, 0 or > 0. 0 exactly when
// EqualNoCase; otherwise lower-case order first (so "_" sorts before the
// letters, as a list sorted without regard to case shows it), then the
// upper-case codes.
int CompareNoCase(std::string_view a, std::string_view b);

// Classification.
bool IsAlpha(uint32_t code);
bool IsUpper(uint32_t code);
bool IsLower(uint32_t code);
bool IsDigit(uint32_t code);
bool IsSpace(uint32_t code);
bool IsPrintable(uint32_t code);
bool IsPunctuation(uint32_t code);

}  // namespace zest_utf8
