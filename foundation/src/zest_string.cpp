// ZEST_String: text storage, construction, assignment and append, lengths,
// search, substrings, hashing, allocation through the string cache and the
// typed-value slots. Formatting of values and messages is in
// zest_format.cpp, editing in zest_edit.cpp, margins and reflow in
// zest_margin.cpp.
#include "zest_string.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "zeex_exception.h"
#include "zeme_blockcache.h"
#include "zemm_message.h"
#include "zest_utf8.h"
#include "zeut_msgids.h"

using namespace zest_utf8;

// Keeps zero-terminated UTF-8 in an inline buffer until it outgrows that, then in a heap buffer;
// m_data points at whichever is in use, and the string owns the heap buffer as well as its prefix
// and postfix strings. Constructors write bytes directly, while assignment of plain text goes
// through AssignText, and appending goes through AppendText when formatting is on. Calls that
// count characters first turn them into byte offsets, since a character may take several bytes.
// Code that writes through Data() must call Unlock() afterwards, which restores the end mark and
// the length. The cache size is shared by all strings and is fixed once the cache holds a block.
long ZEST_String::m_cache_size = 0;

namespace {

// Bytes of the first `chars` characters of a zero-terminated text.
std::size_t PrefixBytes(const char* p, unsigned long chars)
{
    std::size_t off = 0;
    // Stopping at the zero byte lets callers pass a count beyond the end of the text. For "aé" and
    // 2 characters the result is 1 + 2 = 3 bytes.
    while (chars > 0 && p[off] != '\0') {
        const auto b = static_cast<unsigned char>(p[off]);
        off += b < 0x80 ? 1 : Decode(p + off);
        --chars;
    }
    return off;
}

// UTF-16 (zero-terminated) to UTF-8.
std::string FromUtf16(const unsigned short* p)
{
    std::string out;
    if (!p)
        return out;
    char bytes[4];
    for (; *p; ++p) {
        uint32_t c = *p;
        // Looking at p[1] stays in bounds because *p is not zero, so p[1] is at worst the
        // terminator. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Half of a surrogate pair on its own is no character, so the replacement character
            // stands in for it.
            c = 0xFFFD;
        }
        out.append(bytes, Encode(c, bytes));
    }
    return out;
}

// Comparison by code point of at most maxChars characters: -1, 0 or 1.
int CompareTexts(const char* a, const char* b, unsigned long maxChars)
{
    for (unsigned long i = 0; i < maxChars; ++i) {
        const auto ba = static_cast<unsigned char>(*a);
        const auto bb = static_cast<unsigned char>(*b);
        // Two ASCII bytes are their own code points and need no decoding. This branch also ends
        // the loop for equal texts, when both sides reach their zero byte together.
        if (ba < 0x80 && bb < 0x80) {
            if (ba != bb)
                return ba < bb ? -1 : 1;
            if (ba == 0)
                return 0;
            ++a;
            ++b;
            continue;
        }
        uint32_t ca = 0, cb = 0;
        a += Decode(a, &ca);
        b += Decode(b, &cb);
        // Code points decide the order, so "a" (0x61) sorts before "é" (0xE9), whatever the
        // locale.
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- storage

// The byte after the last byte of the buffer is always a zero byte (only a
// writer between Data() and Unlock() may overwrite it), so that no scan can
// run past the buffer.
void ZEST_String::InitDefaults()
{
    // Reserve and AssignBytes read m_data, so a constructor has to run this before calling either
    // of them.
    m_data = m_inline;
    m_inline[0] = '\0';
    m_inline[kInline] = '\0';
}

// Makes room for n bytes besides the terminator and keeps the present text. Any pointer into the
// old buffer is invalid after the buffer has grown.
void ZEST_String::Reserve(std::size_t n)
{
    if (n <= m_capacity)
        return;
    // The limit keeps the capacity, and the one extra byte for the terminator, within 32 bits.
    if (n > 0xFFFFFFF0u)
        throw std::bad_alloc();
    // Doubling keeps a long run of small appends from copying the text each time. The product is
    // formed in std::size_t so that it cannot wrap at 32 bits: capacity 100 and n = 101 give 200,
    // while n = 500 gives 500.
    std::size_t grown = static_cast<std::size_t>(m_capacity) * 2;
    if (grown > 0xFFFFFFF0u)
        grown = 0xFFFFFFF0u;
    const std::size_t cap = n > grown ? n : grown;
    char* fresh = new char[cap + 1];
    // The old buffer is released only after the new one is allocated and filled, so a failed
    // allocation leaves the string as it was.
    std::memcpy(fresh, m_data, m_length + 1);
    fresh[cap] = '\0';
    if (m_data != m_inline)
        delete[] m_data;
    m_data = fresh;
    m_capacity = static_cast<uint32_t>(cap);
}

// Replaces the text only; margins, prefix and postfix stay. A new buffer gets exactly n bytes of
// capacity, without the doubling that Reserve does.
void ZEST_String::AssignBytes(const char* p, std::size_t n)
{
    if (n > m_capacity) {
        // p cannot lie in the own buffer: it is shorter than n.
        char* fresh = new char[n + 1];
        std::memcpy(fresh, p, n);
        fresh[n] = '\0';
        if (m_data != m_inline)
            delete[] m_data;
        m_data = fresh;
        m_capacity = static_cast<uint32_t>(n);
    } else if (n > 0) {
        // The source may be part of this string's own text, so the ranges can overlap and memcpy
        // would not do.
        std::memmove(m_data, p, n);
    }
    m_length = static_cast<uint32_t>(n);
    m_data[n] = '\0';
}

void ZEST_String::AppendBytes(const char* p, std::size_t n)
{
    if (n == 0)
        return;
    const std::size_t need = static_cast<std::size_t>(m_length) + n;
    if (need > m_capacity) {
        // When a string is appended to itself, Reserve may free the very buffer p points into. The
        // offset is taken beforehand and applied to the new buffer afterwards.
        const bool inside = p >= m_data && p <= m_data + m_length;
        const std::ptrdiff_t offset = p - m_data;
        Reserve(need);
        if (inside)
            p = m_data + offset;
    }
    std::memmove(m_data + m_length, p, n);
    m_length = static_cast<uint32_t>(need);
    m_data[m_length] = '\0';
}

// ---------------------------------------------------------- construction

ZEST_String::ZEST_String() : ZEVABaseType(ZEVA_K_STRING)
{
    InitDefaults();
}

// Starts empty with room set aside, so that later appends up to that size need no new allocation.
ZEST_String::ZEST_String(const ZEST_BufferSize& reserve) : ZEVABaseType(ZEVA_K_STRING)
{
    InitDefaults();
    Reserve(reserve.Bytes());
}

ZEST_String::ZEST_String(const char* text, const ZEST_BufferSize& reserve) : ZEVABaseType(ZEVA_K_STRING)
{
    InitDefaults();
    Reserve(reserve.Bytes());
    if (text)
        AssignBytes(text, std::strlen(text));
}

ZEST_String::ZEST_String(const char* text) : ZEVABaseType(ZEVA_K_STRING)
{
    InitDefaults();
    if (text)
        AssignBytes(text, std::strlen(text));
}

ZEST_String::ZEST_String(const unsigned char* text) : ZEST_String(reinterpret_cast<const char*>(text)) { }

// Here n counts bytes, not characters, unlike in Copy(text, n). The text ends earlier if a zero
// byte comes first; a null text or an n of zero or less gives an empty string.
ZEST_String::ZEST_String(const char* text, int n) : ZEVABaseType(ZEVA_K_STRING)
{
    InitDefaults();
    if (text && n > 0)
        AssignBytes(text, strnlen(text, static_cast<std::size_t>(n)));
}

ZEST_String::ZEST_String(char c, int n) : ZEVABaseType(ZEVA_K_STRING)
{
    InitDefaults();
    // A run of zero bytes would have a length that disagrees with its terminator, so a zero
    // character gives an empty string.
    if (c != '\0' && n > 0) {
        Reserve(static_cast<std::size_t>(n));
        std::memset(m_data, c, static_cast<std::size_t>(n));
        m_length = static_cast<uint32_t>(n);
        m_data[n] = '\0';
    }
}

ZEST_String::ZEST_String(const unsigned short* utf16) : ZEVABaseType(ZEVA_K_STRING)
{
    InitDefaults();
    const std::string text = FromUtf16(utf16);
    AssignBytes(text.data(), text.size());
}

ZEST_String::ZEST_String(std::string_view text) : ZEVABaseType(ZEVA_K_STRING)
{
    InitDefaults();
    // strnlen cuts the view at its first zero byte, which keeps m_length equal to what strlen
    // would find.
    AssignBytes(text.data(), strnlen(text.data(), text.size()));
}

ZEST_String::ZEST_String(const ZEST_Char& c) : ZEST_String(static_cast<const char*>(c)) { }

ZEST_String::ZEST_String(const ZEST_String& other) : ZEVABaseType(ZEVA_K_STRING)
{
    InitDefaults();
    AssignBytes(other.m_data, other.m_length);
    CopyMargins(other);
    m_line_length = other.m_line_length;
    m_single_quote = other.m_single_quote;
    m_double_quote = other.m_double_quote;
    // Prefix and postfix are copied as whole strings because the destructor of each string deletes
    // its own; sharing the pointers would free them twice.
    if (other.m_prefix)
        m_prefix = new ZEST_String(*other.m_prefix);
    if (other.m_postfix)
        m_postfix = new ZEST_String(*other.m_postfix);
}

ZEST_String::ZEST_String(ZEST_String&& other) noexcept : ZEVABaseType(ZEVA_K_STRING)
{
    InitDefaults();
    // A heap buffer can change owner by pointer. Inline text has to be copied, since it lies
    // inside the other object and would vanish with it.
    if (other.m_data != other.m_inline) {
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        other.m_data = other.m_inline;
        other.m_capacity = kInline;
    } else {
        std::memcpy(m_inline, other.m_inline, other.m_length + 1);
    }
    m_length = other.m_length;
    // The source is left as a valid empty string on its inline buffer, and with its prefix and
    // postfix pointers cleared below, its destructor frees nothing that now belongs here.
    other.m_length = 0;
    other.m_data[0] = '\0';
    CopyMargins(other);
    m_line_length = other.m_line_length;
    m_single_quote = other.m_single_quote;
    m_double_quote = other.m_double_quote;
    m_prefix = other.m_prefix;
    m_postfix = other.m_postfix;
    other.m_prefix = nullptr;
    other.m_postfix = nullptr;
}

ZEST_String::~ZEST_String()
{
    if (m_data != m_inline)
        delete[] m_data;
    delete m_prefix;
    delete m_postfix;
}

// ------------------------------------------------------------ allocation

void* ZEST_String::operator new(std::size_t size)
{
    // The cache hands out items of one fixed size, so an object of a larger derived class goes to
    // the global heap.
    if (size == sizeof(ZEST_String) && CacheSize() > 0)
        return zeme_string_cache().AllocateItem();
    return ::operator new(size);
}

void ZEST_String::operator delete(void* p)
{
    if (!p)
        return;
    ZEME_BlockCache& cache = zeme_string_cache();
    // A string may have been allocated before the cache was switched on. What the cache does not
    // take back therefore goes to the global delete.
    if (cache.BlockCount() > 0 && cache.DeallocateItem(p))
        return;
    ::operator delete(p);
}

// Sets how many strings one cache block holds; zero or less switches the cache off. Returns the
// size in force, which may differ from the one asked for.
long ZEST_String::SetCacheSize(long items)
{
    ZEME_BlockCache& cache = zeme_string_cache();
    // Once a block exists its layout is settled, so a later call changes nothing and reports the
    // current size.
    if (cache.BlockCount() > 0)
        return m_cache_size;
    m_cache_size = items > 0 ? items : 0;
    if (m_cache_size > 0) {
        cache.ItemSize(sizeof(ZEST_String));
        cache.ItemsPerBlock(static_cast<unsigned>(m_cache_size));
    }
    return m_cache_size;
}

long ZEST_String::CacheSize()
{
    return m_cache_size;
}

void ZEST_String::DumpCache()
{
    zeme_string_cache().Dump();
}

// ------------------------------------------------------------ assignment

void ZEST_String::CopyMargins(const ZEST_String& other)
{
    m_formatting = other.m_formatting;
    m_left = other.m_left;
    m_right = other.m_right;
    m_specified_right = other.m_specified_right;
    m_minimum_width = other.m_minimum_width;
    m_increment = other.m_increment;
    m_add_cr = other.m_add_cr;
}

// Both copies are made before the old strings are deleted. If an allocation throws, the present
// prefix, postfix and margins are still whole.
void ZEST_String::CopyFormattingFrom(const ZEST_String& other)
{
    ZEST_String* prefix = other.m_prefix ? new ZEST_String(*other.m_prefix) : nullptr;
    ZEST_String* postfix = nullptr;
    try {
        postfix = other.m_postfix ? new ZEST_String(*other.m_postfix) : nullptr;
    } catch (...) {
        delete prefix;
        throw;
    }
    delete m_prefix;
    delete m_postfix;
    m_prefix = prefix;
    m_postfix = postfix;
    CopyMargins(other);
}

ZEST_String& ZEST_String::Copy(const ZEST_String& other)
{
    if (&other == this)
        return *this;
    AssignBytes(other.m_data, other.m_length);
    // Without a prefix or postfix on either side there is nothing to allocate or delete, so
    // copying the margin fields is enough.
    if (!m_prefix && !m_postfix && !other.m_prefix && !other.m_postfix) {
        CopyMargins(other);
        m_line_length = other.m_line_length;
        return *this;
    }
    CopyFormattingFrom(other);
    m_line_length = other.m_line_length;
    return *this;
}

ZEST_String& ZEST_String::operator=(ZEST_String&& other) noexcept
{
    if (&other == this)
        return *this;
    // Taking over the other heap buffer requires freeing our own first; the inline case below
    // keeps whichever buffer we have.
    if (other.m_data != other.m_inline) {
        if (m_data != m_inline)
            delete[] m_data;
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        m_length = other.m_length;
        other.m_data = other.m_inline;
        other.m_capacity = kInline;
    } else {
        // Fits the inline buffer of other, so it fits ours or our heap one.
        std::memcpy(m_data, other.m_data, other.m_length + 1);
        m_length = other.m_length;
    }
    other.m_length = 0;
    other.m_data[0] = '\0';
    CopyMargins(other);
    m_line_length = other.m_line_length;
    delete m_prefix;
    delete m_postfix;
    m_prefix = other.m_prefix;
    m_postfix = other.m_postfix;
    other.m_prefix = nullptr;
    other.m_postfix = nullptr;
    return *this;
}

ZEST_String& ZEST_String::Copy(const char* text)
{
    AssignText(text ? text : "", text ? std::strlen(text) : 0);
    return *this;
}

ZEST_String& ZEST_String::Copy(const unsigned char* text)
{
    return Copy(reinterpret_cast<const char*>(text));
}

// n counts characters, so PrefixBytes turns it into bytes and no character is split. A null text
// empties the string.
ZEST_String& ZEST_String::Copy(const char* text, unsigned n)
{
    if (!text)
        text = "";
    AssignText(text, PrefixBytes(text, n));
    return *this;
}

ZEST_String& ZEST_String::CopyBytes(std::string_view text)
{
    // An empty view may carry a null pointer. Pointing it at a literal gives memchr and AssignText
    // a real address.
    if (text.empty())
        text = "";
    const void* zero = std::memchr(text.data(), '\0', text.size());
    AssignText(text.data(),
               zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()) : text.size());
    return *this;
}

ZEST_String& ZEST_String::Copy(const unsigned short* utf16)
{
    const std::string text = FromUtf16(utf16);
    AssignText(text.data(), text.size());
    return *this;
}

ZEST_String& ZEST_String::Copy(char c)
{
    // The address of a single char is not a zero-terminated text, so the length has to be passed
    // along.
    AssignText(&c, c == '\0' ? 0 : 1);
    return *this;
}

// ---------------------------------------------------------------- append

ZEST_String& ZEST_String::Concatenate(const ZEST_String& other)
{
    if (!m_formatting && !other.m_formatting) {
        AppendBytes(other.m_data, other.m_length);
        return *this;
    }
    // Appending a formatted string adds its bytes unchanged and takes over its margins, prefix and
    // postfix. The line length is then counted again, as the last line now ends in the appended
    // text.
    if (other.m_formatting) {
        AppendBytes(other.m_data, other.m_length);
        if (&other != this)
            CopyFormattingFrom(other);
        m_line_length = static_cast<uint32_t>(CurrentLineLength());
    } else {
        // Only this string is formatted here, so the plain text is laid out by this string's
        // settings, but with the quote handling the other string asks for.
        AppendText(other.m_data, other.m_length, other.m_single_quote, other.m_double_quote);
    }
    return *this;
}

ZEST_String& ZEST_String::Concatenate(const char* text)
{
    if (!text)
        return *this;
    // Without formatting the bytes can go straight to the end. With it, AppendText has to handle
    // them.
    if (!m_formatting)
        AppendBytes(text, std::strlen(text));
    else
        AppendText(text, std::strlen(text), QuoteKeep, QuoteBalanced);
    return *this;
}

ZEST_String& ZEST_String::Concatenate(std::string_view text)
{
    if (!m_formatting)
        AppendBytes(text.data(), text.size());
    else
        AppendText(text.data(), text.size(), QuoteKeep, QuoteBalanced);
    return *this;
}

ZEST_String& ZEST_String::Concatenate(const unsigned char* text)
{
    return Concatenate(reinterpret_cast<const char*>(text));
}

ZEST_String& ZEST_String::Concatenate(const char* text, unsigned n)
{
    if (text)
        AppendText(text, PrefixBytes(text, n), QuoteKeep, QuoteBalanced);
    return *this;
}

ZEST_String& ZEST_String::Concatenate(const unsigned short* utf16)
{
    const std::string text = FromUtf16(utf16);
    AppendText(text.data(), text.size(), QuoteKeep, QuoteBalanced);
    return *this;
}

ZEST_String& ZEST_String::Concatenate(char c)
{
    if (c != '\0')
        AppendText(&c, 1, QuoteKeep, QuoteBalanced);
    return *this;
}

ZEST_String& ZEST_String::NewLine(long flag)
{
    if (flag)
        AppendText("\r\n", 2, QuoteKeep, QuoteBalanced);
    else
        AppendText("\n", 1, QuoteKeep, QuoteBalanced);
    return *this;
}

// -------------------------------------------------- length and searching

unsigned long ZEST_String::CharCount() const
{
    return Count(m_data, m_length);
}

// Converts a byte offset into a character count; ByteOffset goes the other way. An offset past the
// end counts the whole text.
unsigned long ZEST_String::CharOffset(unsigned long n) const
{
    return Count(m_data, n < m_length ? n : m_length);
}

unsigned long ZEST_String::ByteOffset(unsigned long n) const
{
    return Offset(m_data, m_length, n);
}

// Returns a byte position, or -1 for a null or absent text. Find turns the result into a character
// position: in "é=1" the "=" is at byte 2 but at character 1.
long ZEST_String::FindAtByte(const char* text) const
{
    if (!text)
        return -1;
    const std::size_t n = std::strlen(text);
    const char* end = m_data + m_length;
    const char* walker = m_data;  // always at a character boundary
    const char* from = m_data;
    while (true) {
        const char* hit = static_cast<const char*>(memmem(from, static_cast<std::size_t>(end - from), text, n));
        if (!hit)
            return -1;
        // The walker never goes back, so the text is decoded at most once however many hits are
        // rejected. Searching "é" (C3 A9) for the byte A9 hits at 1, the walker steps from 0 to 2,
        // and the search resumes there.
        while (walker < hit)
            walker += Decode(walker);
        if (walker == hit)
            return hit - m_data;
        from = walker;  // the hit began inside a character
    }
}

long ZEST_String::FindAtByte(char c) const
{
    const char text[2] = {c, '\0'};
    return c == '\0' ? -1 : FindAtByte(text);
}

long ZEST_String::Find(const char* text) const
{
    const long at = FindAtByte(text);
    return at < 0 ? -1 : static_cast<long>(Count(m_data, static_cast<std::size_t>(at)));
}

long ZEST_String::Find(char c) const
{
    const char text[2] = {c, '\0'};
    return c == '\0' ? -1 : Find(text);
}

int ZEST_String::Compare(const char* text, unsigned long n) const
{
    return CompareTexts(m_data, text ? text : "", n);
}

// Walks from the start, so the cost grows with i. The index counts from zero, and an index equal
// to the character count already throws. The pointer leads into the buffer and lasts only until
// the text changes.
const char* ZEST_String::FindChar(long i) const
{
    if (i < 0)
        throw ZEEX_STBoundsError();
    const char* p = m_data;
    const char* end = m_data + m_length;
    for (long k = 0; k < i && p < end; ++k)
        p += Decode(p);
    if (p >= end)
        throw ZEEX_STBoundsError();
    return p;
}

ZEST_Char ZEST_String::GetChar(long i) const
{
    return ZEST_Char(FindChar(i));
}

// ------------------------------------------------------------ substrings

namespace {

// Clamps a start and count to [0, length]; a negative count means "to the
// end".
void Clamp(long length, long& start, long& count)
{
    if (start < 0)
        start = 0;
    if (start > length)
        start = length;
    // start is already in range here, so length - start cannot be negative. Length 5, start 3 and
    // count 10 give a count of 2.
    if (count < 0 || count > length - start)
        count = length - start;
}

}  // namespace

ZEST_String ZEST_String::Left(int n) const
{
    // A negative count asks for the whole text. The result is built from the text alone and
    // carries no margins, prefix or postfix.
    if (n < 0)
        return ZEST_String(m_data);
    return ZEST_String(m_data, static_cast<int>(Offset(m_data, m_length, n)));
}

ZEST_String ZEST_String::Mid(int n) const
{
    return Mid(n, -1);
}

ZEST_String ZEST_String::Mid(int n, int m) const
{
    const std::size_t from = n <= 0 ? 0 : Offset(m_data, m_length, n);
    const char* p = m_data + from;
    const std::size_t rest = m_length - from;
    // The count is measured from p, not from the start of the text. For "aéb", Mid(1, 1) has from
    // = 1 and rest = 3, and bytes becomes 2, which yields "é".
    const std::size_t bytes = m < 0 ? rest : Offset(p, rest, m);
    return ZEST_String(std::string_view(p, bytes));
}

ZEST_String ZEST_String::Right(int n) const
{
    if (n < 0)
        return ZEST_String(m_data);
    const long count = static_cast<long>(CharCount());
    if (n >= count)
        return ZEST_String(m_data);
    // Characters can be counted only from the front, so the tail is expressed as a start: "héllo"
    // with n = 2 has 5 characters and becomes Mid(3), "lo".
    return Mid(static_cast<int>(count - n));
}

ZEST_String ZEST_String::LeftBytes(int n) const
{
    return MidBytes(0, n);
}

ZEST_String ZEST_String::MidBytes(int n) const
{
    return MidBytes(n, -1);
}

// Positions here are bytes, so a cut may fall within a multi-byte character; Mid avoids that. A
// start or count out of range is clamped, not refused.
ZEST_String ZEST_String::MidBytes(int n, int m) const
{
    long start = n, count = m;
    Clamp(m_length, start, count);
    return ZEST_String(std::string_view(m_data + start, static_cast<std::size_t>(count)));
}

ZEST_String ZEST_String::RightBytes(int n) const
{
    if (n < 0 || static_cast<uint32_t>(n) >= m_length)
        return ZEST_String(m_data);
    return MidBytes(static_cast<int>(m_length) - n);
}

// -------------------------------------------------------- checks and hash

void ZEST_String::CheckCharCount(unsigned long n) const
{
    // The limit is in characters, and a text of exactly n of them passes. A longer one is reported
    // with the text and the limit, and then the exception is thrown.
    if (CharCount() <= n)
        return;
    ZEMM_Message* m = ZEMM_Message::NewMessage(ZEUT_MSG_TEXT_TOO_LONG);
    m->AddArg(*this);
    m->AddArg(n);
    m->Signal();
    throw ZEEX_Error(ZEUT_MSG_TEXT_TOO_LONG);
}

uint32_t ZEST_String::ComputeHash() const
{
    uint32_t h = 0;
    for (uint32_t i = 0; i < m_length; ++i) {
        // The byte is sign-extended, so 0xC3 enters as 0xFFFFFFC3. The casts fix this whether
        // plain char is signed or not, and the hash stays the same on each platform.
        const auto b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(m_data[i])));
        // Rotates left by 5 and mixes in the byte. For "ab", h is 0x61 after the first byte, then
        // 0xC20 ^ 0x62 = 0xC42.
        h = ((h << 5) | (h >> 27)) ^ b;
    }
    return h;
}

// ------------------------------------------------------ typed-value slots

ZEEL_Element* ZEST_String::Clone() const
{
    return new ZEST_String(*this);
}

int32_t ZEST_String::IsMissing() const
{
    // The missing value is held as the text itself, with no separate flag. Any string that is
    // exactly "-999" counts as missing, while "-999 " with a blank does not.
    return m_length == 4 && std::memcmp(m_data, "-999", 4) == 0 ? 1 : 0;
}

int32_t ZEST_String::SetMissing()
{
    Copy("-999");
    return 1;
}

ZEST_String& ZEST_String::Display(ZEST_String& out)
{
    if (!IsMissing())
        out.Copy(*this);
    else
        out.Format(UseDefaulted() ? ZEUT_MSG_DEFAULT_TEXT : ZEUT_MSG_MISSING_TEXT);
    return out;
}

void ZEST_String::Validate(const ZEST_String& text)
{
    Copy(text);
}

// Grows to exactly n bytes, or to n beyond the current length when add is set, and returns the
// capacity. The text is kept, but a pointer from an earlier Data() call is invalid once the buffer
// is replaced.
std::size_t ZEST_String::ExtendBuffer(std::size_t n, int32_t add)
{
    if (add)
        n += m_length;
    if (m_capacity < n) {
        if (n > 0xFFFFFFF0u)
            throw std::bad_alloc();
        char* fresh = new char[n + 1];
        std::memcpy(fresh, m_data, m_length + 1);
        fresh[n] = '\0';
        if (m_data != m_inline)
            delete[] m_data;
        m_data = fresh;
        m_capacity = static_cast<uint32_t>(n);
    }
    return m_capacity;
}

void* ZEST_String::Data()
{
    return m_data;
}

void ZEST_String::Lock() { }

void ZEST_String::Unlock()
{
    // A writer may have filled the buffer to its last byte. Setting the end mark first bounds the
    // text, and then the length is taken from the first zero byte.
    m_data[m_capacity] = '\0';
    m_length = static_cast<uint32_t>(strnlen(m_data, m_capacity));
}

// The numeric slots do not parse the text: even "12" throws a type mismatch here and in the slots
// that follow.
int32_t ZEST_String::Int() const
{
    throw ZEEX_TypeMismatch();
}
uint32_t ZEST_String::UInt() const
{
    throw ZEEX_TypeMismatch();
}
short ZEST_String::Short() const
{
    throw ZEEX_TypeMismatch();
}
unsigned short ZEST_String::UShort() const
{
    throw ZEEX_TypeMismatch();
}
char ZEST_String::Char() const
{
    throw ZEEX_TypeMismatch();
}
unsigned char ZEST_String::UChar() const
{
    throw ZEEX_TypeMismatch();
}
double ZEST_String::Float() const
{
    throw ZEEX_TypeMismatch();
}

ZEST_String& ZEST_String::String(ZEST_String& out) const
{
    out.Copy(*this);
    return out;
}

void ZEST_String::SetRowIdWords(const uint16_t (&w)[8])
{
    char text[40];
    // The words are printed from the last to the first, with a dot before each of the final two.
    // That makes 32 digits, 2 dots and the terminator, 35 bytes of the 40.
    std::snprintf(text, sizeof text, "%04X%04X%04X%04X%04X%04X.%04X.%04X", w[7], w[6], w[5], w[4], w[3], w[2], w[1],
                  w[0]);
    Copy(text);
}

void ZEST_String::Set(const ze_rowid_t* value, const char*)
{
    // A row id is a 16-byte record read as eight 16-bit words in memory
    // order; its full type is not needed for that.
    uint16_t words[8] = {};
    // A null value leaves the words zero, so the result is still a complete row id text.
    if (value)
        std::memcpy(words, static_cast<const void*>(value), sizeof words);
    SetRowIdWords(words);
}

int32_t ZEST_String::Compare(const ZEVABaseType& other) const
{
    const auto* s = dynamic_cast<const ZEST_String*>(&other);
    if (!IsString() || !other.IsString() || !s)
        throw ZEEX_TypeMismatch();
    // The largest unsigned long serves as no limit, so the comparison runs until the texts differ
    // or end.
    return CompareTexts(m_data, s->m_data, static_cast<unsigned long>(-1));
}

std::size_t ZEST_String::ExtendString(std::size_t n, int32_t add)
{
    // n counts characters, and a UTF-8 character takes at most 4 bytes. Room for 10 characters is
    // therefore 42 bytes.
    return ExtendBuffer(4 * n + 2, add);
}

// ---------------------------------------------------------------- ZEST_Arg

ZEST_Arg::~ZEST_Arg() = default;
