// ZEST_Char and the character tables behind it: UTF-8 encoding, case mapping
// and classification of code points (ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic cased; a few more scripts classified as letters).
#include "zest_string.h"
#include "zest_utf8.h"

#include "cvn_dialect.h"

namespace zest_utf8 {

// Turns code points into UTF-8, maps their case and classifies them, and builds on this the
// case-blind comparison of texts and the single character ZEST_Char. A stray byte travels as a
// code above kStrayBase and is written back as the same byte. Case maps one code to one code, and
// IsUpper and IsLower are derived from these mappings. ZEST_Char holds bytes, length and code,
// which its setters keep in step. Encode needs room for four bytes in out and writes no ending
// zero.
unsigned Encode(uint32_t code, char* out)
{
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (code < 0x80) {
        o[0] = static_cast<unsigned char>(code);
        return 1;
    }
    // Has to come before the surrogate test: stray codes lie among the surrogates and would turn
    // into 0xFFFD there. kStrayBase + 0xE9 gives the single byte 0xE9.
    if (code >= kStrayBase + 0x80 && code <= kStrayBase + 0xFF) {
        o[0] = static_cast<unsigned char>(code - kStrayBase);
        return 1;
    }
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = 0xFFFD;
    // 0xE9 gives C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
    if (code < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 2;
    }
    // 0x20AC gives E2 82 AC. A code replaced above also ends here, as EF BF BD.
    if (code < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 3;
    }
    o[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
    o[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    o[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 4;
}

namespace {

// Pairs where the upper case is even and the lower case the next code.
bool EvenUpperPair(uint32_t c)
{
    // The gaps hold codes that break the pattern, such as 0x130, 0x131, 0x178 and 0x4C0, which are
    // mapped singly in ToUpper or ToLower.
    return (c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177) ||
        (c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x04FF);
}

// Pairs where the upper case is odd and the lower case the next code.
bool OddUpperPair(uint32_t c)
{
    // 0x139 pairs with 0x13A here; the even rule would wrongly join 0x138 and 0x139.
    return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E) || (c >= 0x04C1 && c <= 0x04CE);
}

}  // namespace

// ToLower does not always undo this: 0x131 gives 'I' and 0x17F gives 'S', whose lower cases are
// the ASCII letters. A code without a rule comes back unchanged.
uint32_t ToUpper(uint32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    // 0xF7 is the division sign, not a letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (EvenUpperPair(c))
        return (c & 1) ? c - 1 : c;
    if (OddUpperPair(c))
        return (c & 1) ? c : c - 1;
    switch (c) {
    case 0x131: return 'I';
    case 0x17F: return 'S';
    // Final sigma has to be caught before the range below, where 0x3C2 - 0x20 would give 0x3A2,
    // which is no letter.
    case 0x3C2: return 0x3A3;
    case 0x3AC: return 0x386;
    case 0x3CC: return 0x38C;
    case 0x3CD: return 0x38E;
    case 0x3CE: return 0x38F;
    case 0x4CF: return 0x4C0;
    default: break;
    }
    if ((c >= 0x3B1 && c <= 0x3C9) || (c >= 0x3CA && c <= 0x3CB))
        return c - 0x20;
    // These sit at another distance from their capitals: 0x3AD becomes 0x388.
    if (c >= 0x3AD && c <= 0x3AF)
        return c - 0x25;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

// Sigma 0x3A3 becomes 0x3C3 even at the end of a word, so a final sigma 0x3C2 does not survive
// ToUpper followed by ToLower.
uint32_t ToLower(uint32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c == 0x178)
        return 0xFF;
    if (EvenUpperPair(c))
        return (c & 1) ? c : c + 1;
    if (OddUpperPair(c))
        return (c & 1) ? c + 1 : c;
    switch (c) {
    // Two bytes become one here, so lower-casing can shorten a text.
    case 0x130: return 'i';
    case 0x386: return 0x3AC;
    case 0x38C: return 0x3CC;
    case 0x38E: return 0x3CD;
    case 0x38F: return 0x3CE;
    case 0x4C0: return 0x4CF;
    default: break;
    }
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x3AA && c <= 0x3AB))
        return c + 0x20;
    if (c >= 0x388 && c <= 0x38A)
        return c + 0x25;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

namespace {

// The text with every character mapped by map; a character that maps to
// itself keeps its bytes (a stray byte stays the byte it was).
std::string MapCase(std::string_view text, uint32_t (*map)(uint32_t))
{
    std::string out;
    // Enough for the whole result: no mapping needs more bytes than the character it replaces,
    // though some need fewer.
    out.reserve(text.size());
    const char* p = text.data();
    const char* end = p + text.size();
    char bytes[4];
    while (p < end) {
        uint32_t code = 0;
        const unsigned n = Decode(p, end, &code);
        const uint32_t mapped = map(code);
        if (mapped == code)
            out.append(p, n);
        else
            out.append(bytes, Encode(mapped, bytes));
        p += n;
    }
    return out;
}

// Walks a and b a character at a time, both upper-cased, until one ends or
// they differ; at returns the first difference (or the shorter's end).
struct CaseWalk {
    // The pointers move only past equal characters, so pa == ea means that all of a was matched.
    // After a difference ua and ub hold the two upper-cased codes.
    CaseWalk(std::string_view a, std::string_view b) : pa(a.data()), ea(pa + a.size()), pb(b.data()), eb(pb + b.size())
    {
        while (pa < ea && pb < eb) {
            const unsigned na = Decode(pa, ea, &ua);
            const unsigned nb = Decode(pb, eb, &ub);
            ua = ToUpper(ua);
            ub = ToUpper(ub);
            if (ua != ub)
                return;
            pa += na;
            pb += nb;
        }
    }
    // Members are initialized in this order, and ea and eb are computed from pa and pb, so each
    // start has to stay declared ahead of its end.
    const char* pa;
    const char* ea;
    const char* pb;
    const char* eb;
    uint32_t ua = 0, ub = 0;
};

}  // namespace

std::string UpperCase(std::string_view text)
{
    return MapCase(text, &ToUpper);
}

std::string LowerCase(std::string_view text)
{
    return MapCase(text, &ToLower);
}

std::string FoldName(std::string_view text)
{
    return cvn_fold_name(text);
}

// Byte lengths cannot serve as a quick test: 0x131 takes two bytes and still equals 'i', as both
// map to 'I'.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    const CaseWalk walk(a, b);
    return walk.pa == walk.ea && walk.pb == walk.eb;
}

// The prefix is the walk's first text, so only its end counts; an empty prefix fits any text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    const CaseWalk walk(prefix, text);
    return walk.pa == walk.ea;
}

// A text that is the beginning of the other sorts first. Zero comes out exactly where EqualNoCase
// is true.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const CaseWalk walk(a, b);
    const bool aEnds = walk.pa == walk.ea, bEnds = walk.pb == walk.eb;
    if (aEnds || bEnds)
        return aEnds == bEnds ? 0 : (aEnds ? -1 : 1);
    // The order goes by lower case: '_' (0x5F) sorts before 'a' (0x61), whereas against 'A' (0x41)
    // it would sort after.
    const uint32_t la = ToLower(walk.ua), lb = ToLower(walk.ub);
    if (la != lb)
        return la < lb ? -1 : 1;
    // Reached when two different upper cases share a lower case: 0x130 and 'I' both give 'i', and
    // 0x130 sorts after.
    return walk.ua < walk.ub ? -1 : 1;
}

// Letters without case, such as the Hebrew ones, are neither upper nor lower.
bool IsUpper(uint32_t c)
{
    return ToLower(c) != c;
}

bool IsLower(uint32_t c)
{
    if (ToUpper(c) != c)
        return true;
    // Lower-case letters without a single upper case.
    return c == 0xDF || c == 0xB5 || c == 0x138 || c == 0x149;
}

bool IsAlpha(uint32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c < 0x100)
        return (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0xAA || c == 0xB5 || c == 0xBA;
    // Smaller codes have returned already, so the first range really starts at 0x100. Letters of
    // scripts not listed give false.
    return (c <= 0x24F) ||  // Latin Extended-A/B
        (c >= 0x370 && c <= 0x3FF && c != 0x375 && c != 0x37E && c != 0x384 && c != 0x385 && c != 0x387) ||  // Greek
        (c >= 0x400 && c <= 0x481) || (c >= 0x48A && c <= 0x52F) ||  // Cyrillic
        (c >= 0x5D0 && c <= 0x5EA) ||  // Hebrew
        (c >= 0x620 && c <= 0x64A) ||  // Arabic
        (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) ||  // kana
        (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK
        (c >= 0xAC00 && c <= 0xD7A3) ||  // Hangul
        (c >= 0xF900 && c <= 0xFAFF);
}

bool IsDigit(uint32_t c)
{
    return c >= '0' && c <= '9';
}

// The no-break space 0xA0 does not count, which is why IsGraphic excludes it by itself.
bool IsSpace(uint32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

bool IsPrintable(uint32_t c)
{
    if (c < 0x20 || c == 0x7F)
        return false;
    if (c >= 0x80 && c <= 0x9F)
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)  // surrogates and stray bytes
        return false;
    // The mask catches the last two codes of each plane: 0x1FFFF & 0xFFFE is 0xFFFE.
    if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF))  // noncharacters
        return false;
    return c <= 0x10FFFF;
}

bool IsPunctuation(uint32_t c)
{
    // Any visible ASCII character that is no letter or digit counts, including signs such as '$'
    // and '+'.
    if (c < 0x80)
        return c > 0x20 && c < 0x7F && !IsAlpha(c) && !IsDigit(c);
    if (c < 0x100)
        return (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA) || c == 0xD7 || c == 0xF7;
    return (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x3001 && c <= 0x3003) ||
        (c >= 0x3008 && c <= 0x3011) || c == 0x37E || c == 0x387;
}

}  // namespace zest_utf8

using namespace zest_utf8;

void ZEST_Char::Init(const char* p)
{
    if (!p || *p == '\0') {
        *this = ZEST_Char();
        return;
    }
    uint32_t code = 0;
    const unsigned n = Decode(p, &code);
    m_code = code;
    m_length = static_cast<unsigned char>(n);
    // The places behind the character are zeroed, so one of up to four bytes leaves m_bytes
    // terminated.
    for (unsigned i = 0; i < 5; ++i)
        m_bytes[i] = i < n ? p[i] : '\0';
}

void ZEST_Char::SetCode(uint32_t code)
{
    char bytes[4];
    const unsigned n = Encode(code, bytes);
    for (unsigned i = 0; i < 5; ++i)
        m_bytes[i] = i < n ? bytes[i] : '\0';
    m_length = static_cast<unsigned char>(n);
    // The code is read back because Encode may have written another one: 0x110000 is stored as EF
    // BF BD, with 0xFFFD in m_code.
    Decode(m_bytes, &m_code);
}

ZEST_Char& ZEST_Char::operator=(char c)
{
    // The zero ends the text for Decode, so a lone byte from 0x80 up cannot draw in bytes behind
    // it.
    const char text[2] = {c, '\0'};
    if (c == '\0') {
        *this = ZEST_Char();
        return *this;
    }
    m_bytes[0] = c;
    for (unsigned i = 1; i < 5; ++i)
        m_bytes[i] = '\0';
    m_length = 1;
    Decode(text, &m_code);
    return *this;
}

ZEST_Char ZEST_Char::FromCode(uint32_t code)
{
    ZEST_Char c;
    // SetCode(0) would store a zero byte with length 1, while the empty character that
    // operator==(char) recognizes has length 0.
    if (code != 0)
        c.SetCode(code);
    return c;
}

// Compares bytes, not codes: the byte 0xE9 does not equal the character 0xE9 stored as C3 A9.
bool ZEST_Char::operator==(char c) const
{
    if (c == '\0')
        return m_length == 0;
    return m_length == 1 && m_bytes[0] == c;
}

int ZEST_Char::IsAlphaNumeric() const
{
    // The namespace has to be named: inside the class, IsDigit alone would find the member, which
    // takes no argument.
    return zest_utf8::IsAlpha(m_code) || zest_utf8::IsDigit(m_code) ? 1 : 0;
}
int ZEST_Char::IsAlphabetic() const
{
    return zest_utf8::IsAlpha(m_code) ? 1 : 0;
}
int ZEST_Char::IsDigit() const
{
    return zest_utf8::IsDigit(m_code) ? 1 : 0;
}
int ZEST_Char::IsGraphic() const
{
    return zest_utf8::IsPrintable(m_code) && !zest_utf8::IsSpace(m_code) && m_code != 0xA0 ? 1 : 0;
}
int ZEST_Char::IsLower() const
{
    return zest_utf8::IsLower(m_code) ? 1 : 0;
}
int ZEST_Char::IsUpper() const
{
    return zest_utf8::IsUpper(m_code) ? 1 : 0;
}
int ZEST_Char::IsPrintable() const
{
    // Printable characters and the blank; no other white space.
    return zest_utf8::IsPrintable(m_code) ? 1 : 0;
}
int ZEST_Char::IsPunctuation() const
{
    return zest_utf8::IsPunctuation(m_code) ? 1 : 0;
}
int ZEST_Char::IsSpace() const
{
    return zest_utf8::IsSpace(m_code) ? 1 : 0;
}
int ZEST_Char::IsCTRL() const
{
    // Keeps the empty character from counting as a control character.
    if (m_length != 1)
        return 0;
    return m_code < 0x20 || m_code == 0x7F ? 1 : 0;
}
int ZEST_Char::IsHexDigit() const
{
    if (m_length != 1)
        return 0;
    const uint32_t c = m_code;
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ? 1 : 0;
}

ZEST_Char& ZEST_Char::ToUpper()
{
    const uint32_t up = zest_utf8::ToUpper(m_code);
    // A code that maps to itself skips SetCode, so the stored bytes and length stay untouched.
    if (up != m_code)
        SetCode(up);
    return *this;
}

ZEST_Char& ZEST_Char::ToLower()
{
    const uint32_t low = zest_utf8::ToLower(m_code);
    if (low != m_code)
        SetCode(low);
    return *this;
}
