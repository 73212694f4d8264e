// Turning values into text with printf patterns (the Set family and
// ZEST_Arg), and the substitution of %1 .. %5 in message texts and patterns
// (Format, LoadMessage).
//
// Patterns may come from outside (rule text), so they are never handed to
// printf as they are: a pattern must hold exactly one conversion that suits
// the value, with no %n and no * width or precision; anything else raises
// ZEEX_TypeMismatch. Integers keep the results of 32-bit longs.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "zeex_exception.h"
#include "zest_string.h"
#include "zest_utf8.h"
#include "zetx_catalogue.h"

namespace {

// Selects which of Render's value arguments is read (sval, uval, dval or text) and, in Suits,
// which conversion characters are accepted. SetFormatted receives it as a plain int and casts it
// back, so callers have to pass one of these enumerators.
enum ValueKind { kSigned, kUnsigned, kDouble, kText };

// Widths and precisions above this are refused (they would only serve to
// exhaust memory).
constexpr long kMaxWidth = 4096;

// The parts of one conversion, as ParsePattern reads them. "%-8.3lf" gives flags "-", width 8,
// precision 3, length "l" and conv 'f', with start 0 and end 7. A width or precision of -1 means
// that the pattern gave none, which differs from 0.
struct Conversion {
    std::size_t start = 0;  // the '%'
    std::size_t end = 0;  // just past the conversion character
    std::string flags;
    long width = -1;
    long precision = -1;
    std::string length;
    char conv = 0;
};

// Reads a run of digits (bounded); false when the number is too large.
bool ReadNumber(const char* p, std::size_t& i, long& value)
{
    // With no digit at p[i] the result is 0 and true, so "%.f" gets precision 0 as in C. The limit
    // is tested after each digit, so value cannot overflow: 4096 passes and 4097 is refused.
    value = 0;
    while (p[i] >= '0' && p[i] <= '9') {
        value = value * 10 + (p[i] - '0');
        if (value > kMaxWidth)
            return false;
        ++i;
    }
    return true;
}

// Finds the one conversion of a printf pattern; false when there is none,
// more than one, or one that cannot be read.
bool ParsePattern(const char* p, Conversion& c)
{
    int found = 0;
    std::size_t i = 0;
    while (p[i] != '\0') {
        if (p[i] != '%') {
            ++i;
            continue;
        }
        // "%%" is literal text and does not count as a conversion, so "100%% of %d" is still a
        // valid pattern. AppendLiteral turns the pair into one '%' later.
        if (p[i + 1] == '%') {
            i += 2;
            continue;
        }
        if (++found > 1)
            return false;
        c = Conversion();
        c.start = i++;
        // The test of p[i] is needed because strchr also finds the terminating zero, and the loop
        // would then run past the end of the pattern.
        while (p[i] && std::strchr("-+ #0'", p[i]))
            c.flags += p[i++];
        // A leading 0 was already taken as a flag above, so "%08d" gives flag "0" and width 8. A
        // '*' is no digit; it ends up as the conversion character, and Suits refuses it.
        if (p[i] >= '0' && p[i] <= '9' && !ReadNumber(p, i, c.width))
            return false;
        if (p[i] == '.') {
            ++i;
            if (!ReadNumber(p, i, c.precision))
                return false;
        }
        // Collects a run of length letters without judging it; a run that makes no sense, such as
        // "hhh", is refused in Suits.
        while (p[i] && std::strchr("hlLqjzt", p[i]))
            c.length += p[i++];
        // The pattern stopped inside a conversion, as "50%" does.
        if (p[i] == '\0')
            return false;
        c.conv = p[i++];
        c.end = i;
    }
    return found == 1;
}

// Decides whether a conversion may be used for a kind of value. The strchr tests rely on conv not
// being zero, which ParsePattern ensures; a zero would be found in every list.
bool Suits(const Conversion& c, ValueKind kind)
{
    const std::string& len = c.length;
    switch (kind) {
    case kSigned:
    case kUnsigned:
        // A single character takes a width and the '-' flag and nothing else, since C leaves the
        // other flags and a precision undefined for %c.
        if (c.conv == 'c')
            return len.empty() && c.precision < 0 && c.flags.find_first_not_of('-') == std::string::npos;
        if (!std::strchr("diuoxX", c.conv))
            return false;
        // Render does not copy these lengths into the directive. There "h" and "hh" narrow the
        // value, and "ll", "q" and "j" keep 64 bits.
        return len.empty() || len == "h" || len == "hh" || len == "l" || len == "ll" || len == "q" || len == "j" ||
            len == "z" || len == "t";
    case kDouble:
        if (!std::strchr("fFeEgGaA", c.conv))
            return false;
        // Both lengths are accepted but dropped in Render, because the value handed to snprintf is
        // a plain double even for "%Lf".
        return len.empty() || len == "l" || len == "L";
    case kText: return c.conv == 's' && len.empty() && c.flags.find_first_not_of('-') == std::string::npos;
    }
    return false;
}

// The literal text of a pattern between from and to, "%%" made one '%'.
void AppendLiteral(std::string& out, const char* p, std::size_t from, std::size_t to)
{
    // Outside the conversion each '%' starts a "%%" pair, as ParsePattern has checked, so skipping
    // the second one is enough. The test against "to" keeps the look ahead inside the range.
    for (std::size_t i = from; i < to; ++i) {
        out += p[i];
        if (p[i] == '%' && i + 1 < to && p[i + 1] == '%')
            ++i;
    }
}

// Pads or cuts text (counted in characters) as a string conversion does.
void AppendPadded(std::string& out, const char* text, std::size_t bytes, long width, long precision, bool left)
{
    // The cut comes before the padding is counted: "abcdef" with width 5 and precision 3 becomes
    // "abc" with two blanks before it, or after it when left is set.
    if (precision >= 0)
        bytes = zest_utf8::Offset(text, bytes, static_cast<std::size_t>(precision));
    const long chars = static_cast<long>(zest_utf8::Count(text, bytes));
    const long pad = width > chars ? width - chars : 0;
    if (!left)
        out.append(static_cast<std::size_t>(pad), ' ');
    out.append(text, bytes);
    if (left)
        out.append(static_cast<std::size_t>(pad), ' ');
}

// Builds the whole result for one value: literal text, the converted value, literal text. Text
// goes through AppendPadded and not through snprintf, because printf counts width and precision in
// bytes and expects a zero-terminated string. A pattern that fails either check raises
// ZEEX_TypeMismatch before any output is made.
std::string Render(const char* pattern, ValueKind kind, long long sval, unsigned long long uval, double dval,
                   const char* text, std::size_t textBytes)
{
    Conversion c;
    if (!ParsePattern(pattern, c) || !Suits(c, kind))
        throw ZEEX_TypeMismatch();
    std::string out;
    AppendLiteral(out, pattern, 0, c.start);
    if (kind == kText) {
        AppendPadded(out, text, textBytes, c.width, c.precision, c.flags.find('-') != std::string::npos);
    } else {
        // The directive is put together again from the parsed parts, with a length that matches
        // the type passed to emit. "%-5hd" becomes "%-5lld", and the narrowing to short is done on
        // the value itself.
        std::string directive = "%" + c.flags;
        if (c.width >= 0)
            directive += std::to_string(c.width);
        if (c.precision >= 0)
            directive += "." + std::to_string(c.precision);
        // snprintf returns the full length even when the buffer is too small. A result of 128
        // characters or more, as from "%200d", is therefore printed a second time into a string of
        // exactly n + 1 bytes.
        char small[128];
        int n = 0;
        auto emit = [&](auto value) {
            n = std::snprintf(small, sizeof small, directive.c_str(), value);
            if (n < 0)
                throw ZEEX_TypeMismatch();
            if (static_cast<std::size_t>(n) < sizeof small) {
                out.append(small, static_cast<std::size_t>(n));
            } else {
                std::string big(static_cast<std::size_t>(n) + 1, '\0');
                std::snprintf(big.data(), big.size(), directive.c_str(), value);
                out.append(big.data(), static_cast<std::size_t>(n));
            }
        };
        // A plain "l" is not wide: it stands for a 32-bit long here, whatever the size of long on
        // the platform.
        const bool wide = c.length == "ll" || c.length == "q" || c.length == "j";
        if (kind == kDouble) {
            directive += c.conv;
            emit(dval);
        } else if (c.conv == 'c') {
            directive += 'c';
            emit(static_cast<int>(kind == kSigned ? sval : static_cast<long long>(uval)));
        } else if (std::strchr("di", c.conv)) {
            // An unsigned value that fits 32 bits is read as a 32-bit signed one: 4294967295
            // prints as -1 with "%d" but as 4294967295 with "%lld". Larger values keep their 64
            // bits. With "%hd", 70000 becomes 4464.
            long long v = kind == kSigned ? sval : static_cast<long long>(uval);
            if (c.length == "h")
                v = static_cast<short>(v);
            else if (c.length == "hh")
                v = static_cast<signed char>(v);
            else if (!wide && kind == kUnsigned && uval <= UINT32_MAX)
                v = static_cast<int32_t>(static_cast<uint32_t>(uval));
            directive += "ll";
            directive += c.conv;
            emit(v);
        } else {
            // The reverse case: a negative value within the 32-bit range is reduced to 32 bits, so
            // -1 gives ffffffff with "%x" and sixteen f digits with "%llx". A value below
            // INT32_MIN keeps its 64 bits.
            unsigned long long v = kind == kUnsigned ? uval : static_cast<unsigned long long>(sval);
            if (c.length == "h")
                v = static_cast<unsigned short>(v);
            else if (c.length == "hh")
                v = static_cast<unsigned char>(v);
            else if (!wide && kind == kSigned && sval < 0 && sval >= INT32_MIN)
                v = static_cast<uint32_t>(static_cast<int32_t>(sval));
            directive += "ll";
            directive += c.conv;
            emit(v);
        }
    }
    AppendLiteral(out, pattern, c.end, std::strlen(pattern));
    // The text ends at a zero byte (a %c of 0).
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace

// ------------------------------------------------------------ Set family

void ZEST_String::SetFormatted(const char* fmt, int kind, long long sval, unsigned long long uval, double dval)
{
    // The text is complete before the string is touched, so a pattern that raises leaves the old
    // content in place.
    const std::string text = Render(fmt, static_cast<ValueKind>(kind), sval, uval, dval, nullptr, 0);
    AssignBytes(text.data(), text.size());
}

void ZEST_String::Set(const ZEST_String& value, const char* fmt)
{
    // Without a pattern the value is copied. With one, value may be this very string, because
    // Render has finished reading it before AssignBytes runs; the result then ends at the first
    // zero byte.
    if (!fmt) {
        Copy(value);
        return;
    }
    const std::string text = Render(fmt, kText, 0, 0, 0.0, value.m_data, value.m_length);
    AssignBytes(text.data(), text.size());
}

void ZEST_String::Set(double value, const char* fmt)
{
    // "%g" keeps six significant digits, so 1234567.0 becomes 1.23457e+06. Pass a pattern where
    // more are needed.
    SetFormatted(fmt ? fmt : "%g", kDouble, 0, 0, value);
}

void ZEST_String::Set(unsigned char value, const char* fmt)
{
    // An unsigned char is taken as a number, so 65 gives "65", whereas the char overload gives
    // "A".
    SetFormatted(fmt ? fmt : "%lu", kUnsigned, 0, value, 0.0);
}

void ZEST_String::Set(char value, const char* fmt)
{
    // A char of 0 gives an empty string, because Render ends the text at the zero byte.
    SetFormatted(fmt ? fmt : "%c", kSigned, value, 0, 0.0);
}

void ZEST_String::Set(unsigned short value, const char* fmt)
{
    SetFormatted(fmt ? fmt : "%lu", kUnsigned, 0, value, 0.0);
}

void ZEST_String::Set(short value, const char* fmt)
{
    SetFormatted(fmt ? fmt : "%ld", kSigned, value, 0, 0.0);
}

void ZEST_String::Set(uint32_t value, const char* fmt)
{
    SetFormatted(fmt ? fmt : "%lu", kUnsigned, 0, value, 0.0);
}

void ZEST_String::Set(int32_t value, const char* fmt)
{
    SetFormatted(fmt ? fmt : "%ld", kSigned, value, 0, 0.0);
}

void ZEST_String::Set(long value, const char* fmt)
{
    // The value travels as a long long and the signed branch of Render does not narrow it for
    // "%ld", so a long beyond 32 bits prints in full.
    SetFormatted(fmt ? fmt : "%ld", kSigned, value, 0, 0.0);
}

void ZEST_String::Set(unsigned long value, const char* fmt)
{
    SetFormatted(fmt ? fmt : "%lu", kUnsigned, 0, value, 0.0);
}

// -------------------------------------------------------------- ZEST_Arg

ZEST_Arg::ZEST_Arg(const char* text, const char* pattern)
{
    if (!pattern) {
        Copy(text);
    } else {
        // The temporary string supplies the byte length that Render needs.
        const ZEST_String s(text);
        Set(s, pattern);
    }
}

ZEST_Arg::ZEST_Arg(const ZEST_String& s, const char* pattern)
{
    Set(s, pattern);
}
ZEST_Arg::ZEST_Arg(char value, const char* pattern)
{
    Set(value, pattern);
}
ZEST_Arg::ZEST_Arg(unsigned char value, const char* pattern)
{
    Set(value, pattern);
}
ZEST_Arg::ZEST_Arg(short value, const char* pattern)
{
    Set(value, pattern);
}
ZEST_Arg::ZEST_Arg(unsigned short value, const char* pattern)
{
    Set(value, pattern);
}
ZEST_Arg::ZEST_Arg(int value, const char* pattern)
{
    Set(static_cast<long>(value), pattern);
}
ZEST_Arg::ZEST_Arg(unsigned int value, const char* pattern)
{
    Set(static_cast<unsigned long>(value), pattern);
}
ZEST_Arg::ZEST_Arg(long value, const char* pattern)
{
    Set(value, pattern);
}
ZEST_Arg::ZEST_Arg(unsigned long value, const char* pattern)
{
    Set(value, pattern);
}
ZEST_Arg::ZEST_Arg(double value, const char* pattern)
{
    Set(value, pattern);
}
ZEST_Arg::ZEST_Arg(const ZEDT_Date& value, const char* pattern)
{
    Set(value, pattern);
}
ZEST_Arg::ZEST_Arg(const ze_rowid_t& value, const char*)
{
    // The pattern parameter is unnamed and has no effect: a row id is set with a null pattern.
    Set(&value, nullptr);
}

// ----------------------------------------------------- message substitution

namespace {

// Reads the "!-10.3s!" after a placeholder; false (nothing consumed) when
// what follows is not such a width-and-precision part.
bool ReadArgSpec(const char* p, std::size_t length, std::size_t& i, long& width, long& precision, bool& left)
{
    // Works on a copy of the position, so that i moves just on success and a '!' that opens no
    // specification remains ordinary text. "!-10.3s!" gives left, width 10 and precision 3, while
    // in "%1! Done" the blank after the '!' ends the attempt. ReadNumber stops at a non-digit and
    // not at length, so the text needs one after its last character.
    std::size_t k = i;
    if (k >= length || p[k] != '!')
        return false;
    ++k;
    left = false;
    width = -1;
    precision = -1;
    if (k < length && p[k] == '-') {
        left = true;
        ++k;
    }
    long value = 0;
    if (k < length && p[k] >= '0' && p[k] <= '9') {
        if (!ReadNumber(p, k, value))
            return false;
        width = value;
    }
    if (k < length && p[k] == '.') {
        ++k;
        // A '.' without digits gives precision 0, which asks for no characters at all.
        if (!ReadNumber(p, k, value))
            return false;
        precision = value;
    }
    // The letters are skipped without being looked at, since the argument is already text: "!5s!"
    // and "!5ld!" mean the same.
    while (k < length && ((p[k] >= 'a' && p[k] <= 'z') || (p[k] >= 'A' && p[k] <= 'Z')))
        ++k;
    if (k >= length || p[k] != '!')
        return false;
    i = k + 1;
    return true;
}

}  // namespace

ZEST_String& ZEST_String::FormatArgs(const char* p, std::size_t length, const ZEST_Arg* const* args, int count)
{
    // The result is collected in one pass over the pattern. Argument text goes straight to the
    // output and is not scanned again, so a "%2" inside an argument stays as it is.
    std::string out;
    out.reserve(length + 32);
    std::size_t i = 0;
    while (i < length) {
        const char c = p[i];
        // A '%' as the last character has nothing to combine with and is kept.
        if (c != '%' || i + 1 >= length) {
            out += c;
            ++i;
            continue;
        }
        const char next = p[i + 1];
        if (next >= '1' && next <= '9') {
            const int n = next - '0';
            i += 2;
            // A number above count stands for empty text, but its width still applies: "%3!5s!"
            // with two arguments gives five blanks. One digit is read, so "%10" is argument 1
            // followed by '0'.
            const ZEST_Arg* arg = n <= count ? args[n - 1] : nullptr;
            const char* text = arg ? arg->m_data : "";
            const std::size_t bytes = arg ? arg->m_length : 0;
            long width = -1, precision = -1;
            bool left = false;
            if (ReadArgSpec(p, length, i, width, precision, left))
                AppendPadded(out, text, bytes, width, precision, left);
            else
                out.append(text, bytes);
            continue;
        }
        i += 2;
        // "%0" ends the message here; what follows it in the pattern is dropped.
        if (next == '0')
            break;
        if (next == '%' || next == '.' || next == '!' || next == ' ')
            out += next;
        else if (next == 'n')
            out += '\n';
        else {
            // An unknown pair such as "%x" is kept with its '%'.
            out += '%';
            out += next;
        }
    }
    // The text stops at the first zero byte, which an argument may have brought in. AssignBytes
    // stores it as it is, so the result is not reflowed even while formatting is on.
    AssignBytes(out.data(), strnlen(out.data(), out.size()));
    return *this;
}

ZEST_String& ZEST_String::FormatId(long id, const ZEST_Arg* const* args, int count)
{
    const char* text = ZETX_Catalogue::Text(id);
    if (text)
        return FormatArgs(text, std::strlen(text), args, count);
    // No text: keep the id and the arguments so that nothing is lost.
    std::string pattern = "Message " + std::to_string(id) + " (no text)";
    // For id 7 with two arguments the pattern becomes "Message 7 (no text): %1, %2", which
    // FormatArgs then fills in as usual.
    for (int k = 1; k <= count; ++k)
        pattern += (k == 1 ? ": %" : ", %") + std::to_string(k);
    return FormatArgs(pattern.c_str(), pattern.size(), args, count);
}

ZEST_String& ZEST_String::Format(long id)
{
    // The null array is harmless because FormatArgs reads args just for numbers up to count, which
    // is 0 here.
    return FormatId(id, nullptr, 0);
}

ZEST_String& ZEST_String::Format(long id, const ZEST_Arg& a1)
{
    const ZEST_Arg* args[] = {&a1};
    return FormatId(id, args, 1);
}

ZEST_String& ZEST_String::Format(long id, const ZEST_Arg& a1, const ZEST_Arg& a2)
{
    const ZEST_Arg* args[] = {&a1, &a2};
    return FormatId(id, args, 2);
}

ZEST_String& ZEST_String::Format(long id, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3)
{
    const ZEST_Arg* args[] = {&a1, &a2, &a3};
    return FormatId(id, args, 3);
}

ZEST_String& ZEST_String::Format(long id, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3,
                                 const ZEST_Arg& a4)
{
    const ZEST_Arg* args[] = {&a1, &a2, &a3, &a4};
    return FormatId(id, args, 4);
}

ZEST_String& ZEST_String::Format(long id, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3,
                                 const ZEST_Arg& a4, const ZEST_Arg& a5)
{
    const ZEST_Arg* args[] = {&a1, &a2, &a3, &a4, &a5};
    return FormatId(id, args, 5);
}

// The pattern and the arguments may be this string itself: FormatArgs reads
// them completely before it replaces the text.
ZEST_String& ZEST_String::Format(const ZEST_String& pattern)
{
    if (pattern.IsEmpty())
        return Copy(pattern);
    // The substitution runs without arguments too: "%%" becomes '%', "%n" a line feed, and "%1"
    // disappears.
    return FormatArgs(pattern.m_data, pattern.m_length, nullptr, 0);
}

ZEST_String& ZEST_String::Format(const ZEST_String& pattern, const ZEST_Arg& a1)
{
    if (pattern.IsEmpty())
        return Copy(pattern);
    const ZEST_Arg* args[] = {&a1};
    return FormatArgs(pattern.m_data, pattern.m_length, args, 1);
}

ZEST_String& ZEST_String::Format(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2)
{
    if (pattern.IsEmpty())
        return Copy(pattern);
    const ZEST_Arg* args[] = {&a1, &a2};
    return FormatArgs(pattern.m_data, pattern.m_length, args, 2);
}

ZEST_String& ZEST_String::Format(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3)
{
    if (pattern.IsEmpty())
        return Copy(pattern);
    const ZEST_Arg* args[] = {&a1, &a2, &a3};
    return FormatArgs(pattern.m_data, pattern.m_length, args, 3);
}

ZEST_String& ZEST_String::Format(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3,
                                 const ZEST_Arg& a4)
{
    if (pattern.IsEmpty())
        return Copy(pattern);
    const ZEST_Arg* args[] = {&a1, &a2, &a3, &a4};
    return FormatArgs(pattern.m_data, pattern.m_length, args, 4);
}

ZEST_String& ZEST_String::Format(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3,
                                 const ZEST_Arg& a4, const ZEST_Arg& a5)
{
    if (pattern.IsEmpty())
        return Copy(pattern);
    const ZEST_Arg* args[] = {&a1, &a2, &a3, &a4, &a5};
    return FormatArgs(pattern.m_data, pattern.m_length, args, 5);
}

int ZEST_String::LoadMessage(long id)
{
    // Loads the text with its placeholders unreplaced. For an unknown id it returns 0 and leaves
    // this string as it was.
    const char* text = ZETX_Catalogue::Text(id);
    if (!text)
        return 0;
    AssignBytes(text, std::strlen(text));
    return 1;
}

// Resolves "{one|other}" forms by the placeholder that came last before them: "%1 {row|rows}"
// becomes "%1 row" when argument 1 is the text "1", and "%1 rows" otherwise. Placeholders and
// escapes stay in the result for a later substitution. args needs a non-null entry for each
// placeholder number that precedes a form.
std::string zest_choose_forms(std::string_view pattern, const ZEST_Arg* const* args)
{
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] >= '1' && pattern[i + 1] <= '5')
                count = pattern[i + 1] - '0';
            // The pair is copied as a whole, so "%{" does not open a form and the 1 in "%%1" is
            // not taken for a placeholder.
            out += pattern.substr(i, 2);
            ++i;
            continue;
        }
        const std::size_t bar = pattern.find('|', i);
        const std::size_t close = pattern.find('}', i);
        // A brace is literal when no placeholder came before it or when no '|' stands ahead of the
        // next '}'.
        if (c != '{' || count == 0 || bar == std::string_view::npos || close == std::string_view::npos || bar > close) {
            out += c;
            continue;
        }
        // The comparison is by text, so "01" or "1.0" takes the second form. The chosen part is
        // not scanned again: a placeholder inside it is copied but does not become the one that
        // later forms go by.
        const bool one = args[count - 1]->View() == "1";
        out += one ? pattern.substr(i + 1, bar - i - 1) : pattern.substr(bar + 1, close - bar - 1);
        i = close;
    }
    return out;
}
