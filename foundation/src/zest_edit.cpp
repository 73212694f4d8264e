// Editing operations of ZEST_String (case, white space, replacements,
// quoting, line ends, tokens) and the character cursor ZEST_StringPtr.
//
// White space, quotes and line feeds are ASCII bytes, which never occur
// inside a multibyte UTF-8 sequence, so the white-space and quote scans work
// byte by byte; everything that looks at other characters decodes them.
#include <cstring>
#include <string>

#include "zeex_exception.h"
#include "zest_string.h"
#include "zest_utf8.h"

using namespace zest_utf8;

namespace {

// Edits the text of a string and walks it by characters. The rewriting operations build the new
// text in a local string and hand it to ReplaceText at the end, so a throw on the way leaves the
// string as it was; TrimTrailing and Replace work directly in the buffer. A cursor remembers the
// string, its buffer, a position, and the character count taken when it was set, so it has to be
// set again after an edit. NextToken moves such a cursor from token to token.
bool IsWhiteByte(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

// With m_formatting set, m_line_length describes the old text until it is measured again here.
void ZEST_String::ReplaceText(ZEST_String&& text)
{
    AssignBytes(text.m_data, text.m_length);
    if (m_formatting)
        m_line_length = static_cast<uint32_t>(CurrentLineLength());
}

// ------------------------------------------------------------------- Edit

ZEST_String& ZEST_String::Edit(long bits)
{
    // Operations run by rising bit value, whatever their order in the switch. With bits 5, bit 1
    // runs, 2 is skipped, 4 runs, and the loop ends at 8. Bits above 64 are ignored, and a
    // negative value does nothing.
    for (long bit = 1; bit <= 64 && bit <= bits; bit <<= 1) {
        if (!(bits & bit))
            continue;
        switch (bit) {
        case EditCompressWhite: CompressWhite(); break;
        case EditTrimTrailing: TrimTrailing(); break;
        case EditTrimLeading: TrimLeading(); break;
        case EditUpperCase:
        case EditLowerCase:
        case EditCapitalize: ChangeCase(static_cast<EditOperation>(bit)); break;
        case EditRemoveWhite: RemoveWhite(); break;
        default: break;
        }
    }
    return *this;
}

ZEST_String& ZEST_String::ChangeCase(EditOperation op)
{
    switch (op) {
    case EditUpperCase: return ChangeAllCase(true);
    case EditLowerCase: return ChangeAllCase(false);
    // Everything is lowered first, so only the first character ends up in upper case.
    case EditCapitalize: ChangeAllCase(false); return ToUpper(0);
    default: return *this;
    }
}

ZEST_String& ZEST_String::UpCase()
{
    return ChangeAllCase(true);
}
ZEST_String& ZEST_String::DownCase()
{
    return ChangeAllCase(false);
}
ZEST_String& ZEST_String::Capitalize()
{
    return ChangeCase(EditCapitalize);
}

ZEST_String& ZEST_String::ChangeAllCase(bool upper)
{
    const std::string out = upper ? zest_utf8::UpperCase(View()) : zest_utf8::LowerCase(View());
    AssignBytes(out.data(), out.size());
    return *this;
}

// i counts characters, not bytes, and one past the last possible long would turn negative where
// long has 32 bits.
ZEST_String& ZEST_String::ChangeCharCase(unsigned long i, bool upper)
{
    if (i > 0x7FFFFFFFul)
        throw ZEEX_STBoundsError();
    const char* p = FindChar(static_cast<long>(i));
    uint32_t code = 0;
    const unsigned n = Decode(p, &code);
    const uint32_t mapped = upper ? zest_utf8::ToUpper(code) : zest_utf8::ToLower(code);
    if (mapped == code)
        return *this;
    char bytes[4];
    const unsigned m = Encode(mapped, bytes);
    // The text is spliced, since the new character may have another length. For character 1 of
    // "aéb", at is 1 and n is 2: 'a' is kept, C3 89 replaces C3 A9, and the last 4 - 1 - 2 = 1
    // byte follows.
    const std::size_t at = static_cast<std::size_t>(p - m_data);
    std::string out(m_data, at);
    out.append(bytes, m);
    out.append(m_data + at + n, m_length - at - n);
    AssignBytes(out.data(), out.size());
    return *this;
}

ZEST_String& ZEST_String::ToUpper(unsigned long i)
{
    return ChangeCharCase(i, true);
}
ZEST_String& ZEST_String::ToLower(unsigned long i)
{
    return ChangeCharCase(i, false);
}

ZEST_String& ZEST_String::TrimLeading()
{
    uint32_t k = 0;
    while (k < m_length && IsWhiteByte(m_data[k]))
        ++k;
    if (k > 0) {
        // The source lies inside the string's own buffer, so this relies on AssignBytes accepting
        // overlapping bytes.
        AssignBytes(m_data + k, m_length - k);
        if (m_formatting)
            m_line_length = static_cast<uint32_t>(CurrentLineLength());
    }
    return *this;
}

ZEST_String& ZEST_String::TrimTrailing()
{
    uint32_t n = m_length;
    while (n > 0 && IsWhiteByte(m_data[n - 1]))
        --n;
    if (n != m_length) {
        // Shortened in place: the buffer does not move, and the zero has to follow the new last
        // byte.
        m_length = n;
        m_data[n] = '\0';
        if (m_formatting)
            m_line_length = static_cast<uint32_t>(CurrentLineLength());
    }
    return *this;
}

// ------------------------------------------------------------ replacements

ZEST_String& ZEST_String::Replace(char from, char to)
{
    if (from == '\0')
        return *this;
    for (uint32_t i = 0; i < m_length;) {
        // Decoding keeps a from of 0x80 or more from matching a byte in the middle of a longer
        // character.
        const unsigned n = Decode(m_data + i);
        if (n == 1 && m_data[i] == from) {
            // A zero as replacement cuts the text at the first match: "a,b,c" with ',' becomes
            // "a".
            if (to == '\0') {
                m_length = i;
                m_data[i] = '\0';
                break;
            }
            m_data[i] = to;
        }
        i += n;
    }
    if (m_formatting)
        m_line_length = static_cast<uint32_t>(CurrentLineLength());
    return *this;
}

// Tabs and line feeds are not printable and are replaced too. A character of several bytes becomes
// one c, so 0x85, stored as C2 85, shrinks to a single byte. A zero c cuts the text at the first
// such character.
ZEST_String& ZEST_String::ReplaceNonPrintable(char c)
{
    ZEST_String out;
    out.Reserve(m_length);
    for (uint32_t i = 0; i < m_length;) {
        uint32_t code = 0;
        const unsigned n = Decode(m_data + i, &code);
        if (zest_utf8::IsPrintable(code))
            out.AppendBytes(m_data + i, n);
        else if (c == '\0')
            break;
        else
            out.AppendBytes(&c, 1);
        i += n;
    }
    ReplaceText(std::move(out));
    return *this;
}

// White bytes are replaced one for one: "a", blank, tab, "b" with '_' gives "a__b". A zero c cuts
// the text at the first one.
ZEST_String& ZEST_String::ReplaceWhite(char c)
{
    ZEST_String out;
    out.Reserve(m_length);
    for (uint32_t i = 0; i < m_length; ++i) {
        if (!IsWhiteByte(m_data[i])) {
            out.AppendBytes(m_data + i, 1);
        } else if (c == '\0') {
            break;
        } else {
            out.AppendBytes(&c, 1);
        }
    }
    ReplaceText(std::move(out));
    return *this;
}

ZEST_String& ZEST_String::CompressWhite()
{
    return EditWhite(true);
}
ZEST_String& ZEST_String::RemoveWhite()
{
    return EditWhite(false);
}

// A run of white space becomes one blank with compress, or nothing without it; a run at either end
// is treated the same way and not trimmed. Quoted parts are copied as they are, if the string's
// settings give that quote a meaning.
ZEST_String& ZEST_String::EditWhite(bool compress)
{
    ZEST_String out;
    out.Reserve(m_length);
    bool found = false;
    const char* p = m_data;
    const uint32_t n = m_length;
    uint32_t i = 0;
    while (i < n) {
        const char c = p[i];
        const QuoteAction action = c == '\'' ? m_single_quote : c == '"' ? m_double_quote : QuoteOrdinary;
        if (action != QuoteOrdinary) {
            const std::size_t j = QuoteEnd(p, n, i);
            // j is the place of the closing quote, or n when there is none.
            if (j == n) {
                // Only out has been written so far, so the string is unchanged when this throws.
                // Under the other setting the rest counts as quoted and is copied whole.
                if (action == QuoteBalanced)
                    throw ZEEX_STUnbalancedQuotes();
                out.AppendBytes(p + i, n - i);
                break;
            }
            out.AppendBytes(p + i, j + 1 - i);
            i = static_cast<uint32_t>(j + 1);
            continue;
        }
        if (IsWhiteByte(c)) {
            found = true;
            while (i < n && IsWhiteByte(p[i]))
                ++i;
            if (compress)
                out.AppendBytes(" ", 1);
            continue;
        }
        out.AppendBytes(p + i, 1);
        ++i;
    }
    // Without white space outside quotes, out holds the same text, so nothing needs storing.
    if (found)
        ReplaceText(std::move(out));
    return *this;
}

// A q inside the text is doubled, so that it cannot be taken for the end: it's with a single quote
// becomes 'it''s'. A zero q changes nothing.
ZEST_String& ZEST_String::Quote(char q)
{
    if (q == '\0')
        return *this;
    ZEST_String out;
    out.Reserve(m_length + 2);
    out.AppendBytes(&q, 1);
    for (uint32_t i = 0; i < m_length; ++i) {
        out.AppendBytes(m_data + i, 1);
        if (m_data[i] == q)
            out.AppendBytes(&q, 1);
    }
    out.AppendBytes(&q, 1);
    ReplaceText(std::move(out));
    return *this;
}

// Expects bare line feeds: a carriage return already in front is not looked for, so a second call
// would add another.
ZEST_String& ZEST_String::InsertCR()
{
    ZEST_String out;
    out.Reserve(m_length + 16);
    for (uint32_t i = 0; i < m_length; ++i) {
        if (m_data[i] == '\n')
            out.AppendBytes("\r", 1);
        out.AppendBytes(m_data + i, 1);
    }
    ReplaceText(std::move(out));
    return *this;
}

// ----------------------------------------------------------------- tokens

namespace {

// True when the character of n bytes at p is one of the characters of d.
bool IsDelimiter(const char* p, unsigned n, const char* d)
{
    for (const char* q = d; *q;) {
        const unsigned k = Decode(q);
        // Lengths are compared first, so memcmp stays within both characters, and whole characters
        // are matched, never a shared byte.
        if (k == n && std::memcmp(q, p, n) == 0)
            return true;
        q += k;
    }
    return false;
}

}  // namespace

// Skips delimiters, takes characters up to the next one and leaves the cursor on it. "a,,b" with
// "," gives "a" (index 1), then "b" (index 4), then 0 with an empty token; the empty field between
// the commas is not reported.
int ZEST_String::NextToken(const ZEST_String& delimiters, ZEST_StringPtr& cursor, ZEST_String& token) const
{
    // An edit in place can shorten the text while the buffer stays, so the position is checked as
    // well as the buffer.
    if (!cursor.Walks(this) || cursor.m_index > cursor.m_count || cursor.m_current > m_data + m_length)
        throw ZEEX_STBoundsError();
    const char* p = cursor.m_current;
    unsigned long index = cursor.m_index;
    while (*p) {
        const unsigned n = Decode(p);
        if (!IsDelimiter(p, n, delimiters.Text()))
            break;
        p += n;
        ++index;
    }
    const char* start = p;
    while (*p) {
        const unsigned n = Decode(p);
        if (IsDelimiter(p, n, delimiters.Text()))
            break;
        p += n;
        ++index;
    }
    // Copied out first, so the bytes are still right if token is the very string being walked.
    const std::string text(start, static_cast<std::size_t>(p - start));
    cursor.m_current = p;
    cursor.m_index = index;
    token.AssignText(text.data(), text.size());
    return text.empty() ? 0 : 1;
}

// ------------------------------------------------------------ the cursor

ZEST_StringPtr::ZEST_StringPtr(ZEST_String* s)
{
    *this = s;
}

// Takes a snapshot of the buffer and the character count; later changes to the string do not reach
// the cursor.
ZEST_String* ZEST_StringPtr::operator=(ZEST_String* s)
{
    m_string = s;
    m_start = s ? s->m_data : nullptr;
    m_current = m_start;
    m_index = 0;
    m_count = s ? s->CharCount() : 0;
    return s;
}

// Notices a moved buffer, but not an edit that kept it.
bool ZEST_StringPtr::Walks(const ZEST_String* s) const
{
    return s && m_string == s && m_start == s->m_data;
}

// Gives the empty character at the end instead of throwing, unlike At and operator++.
ZEST_Char ZEST_StringPtr::operator*() const
{
    if (!m_current || m_index >= m_count)
        return ZEST_Char();
    return ZEST_Char(m_current);
}

ZEST_Char ZEST_StringPtr::At(long n) const
{
    const long target = static_cast<long>(m_index) + n;
    // Index m_count is refused because no character stands there, though the cursor itself may
    // rest on it.
    if (target < 0 || target >= static_cast<long>(m_count))
        throw ZEEX_STBoundsError();
    const char* p = m_current;
    long at = static_cast<long>(m_index);
    // Targets behind the cursor are counted from the start: At(-2) at index 5 decodes three
    // characters from m_start.
    if (target < at) {
        p = m_start;
        at = 0;
    }
    for (; at < target; ++at)
        p += Decode(p);
    return ZEST_Char(p);
}

// May step onto the end, where m_index equals m_count; only a step beyond that throws.
ZEST_StringPtr& ZEST_StringPtr::operator++()
{
    if (m_index >= m_count)
        throw ZEEX_STBoundsError();
    m_current += Decode(m_current);
    ++m_index;
    return *this;
}

ZEST_StringPtr ZEST_StringPtr::operator++(int)
{
    ZEST_StringPtr before = *this;
    ++*this;
    return before;
}

ZEST_StringPtr& ZEST_StringPtr::operator--()
{
    if (m_index == 0) {
        m_current = m_start;
        throw ZEEX_STBoundsError();
    }
    // The start is passed along so that the backward search does not leave the buffer.
    m_current -= DecodeBack(m_start, m_current);
    --m_index;
    return *this;
}

ZEST_StringPtr ZEST_StringPtr::operator--(int)
{
    ZEST_StringPtr before = *this;
    --*this;
    return before;
}

ZEST_StringPtr ZEST_StringPtr::Plus(long n) const
{
    if (n < 0)
        return Minus(-n);
    // m_index never exceeds m_count, so the unsigned difference cannot wrap. Moving by exactly the
    // rest gives the end position.
    if (static_cast<unsigned long>(n) > m_count - m_index)
        throw ZEEX_STBoundsError();
    ZEST_StringPtr moved = *this;
    for (long k = 0; k < n; ++k)
        moved.m_current += Decode(moved.m_current);
    moved.m_index += static_cast<unsigned long>(n);
    return moved;
}

// Walks forward again from the start: from index 7, Minus(2) decodes five characters. The work is
// done on a copy, so this cursor keeps its place.
ZEST_StringPtr ZEST_StringPtr::Minus(long n) const
{
    if (n < 0)
        return Plus(-n);
    if (static_cast<unsigned long>(n) > m_index)
        throw ZEEX_STBoundsError();
    ZEST_StringPtr moved = *this;
    moved.m_current = m_start;
    moved.m_index = m_index - static_cast<unsigned long>(n);
    for (unsigned long k = 0; k < moved.m_index; ++k)
        moved.m_current += Decode(moved.m_current);
    return moved;
}

// Counts characters, not bytes: across "aéb" the distance is 3, although the text has 4 bytes.
// Both cursors must have been set on the same string and buffer.
long ZEST_StringPtr::operator-(const ZEST_StringPtr& other) const
{
    if (m_string != other.m_string || m_start != other.m_start)
        throw ZEEX_STBoundsError();
    return static_cast<long>(m_index) - static_cast<long>(other.m_index);
}
