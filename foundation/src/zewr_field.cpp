// The report writer's fields: the base class and the kinds whose values are
// numbers and texts. The date kinds are in zewr_date.cpp.
#include "zewr_field.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "zeut_msgids.h"
#include "zewr_text.h"

namespace {

// Message 7803: the page-number label of the page headers.

// The digits of a number, or the field's width in "*" when they do not fit.
void Numeric_text(ZEST_String& text, const char* digits, int length, long width)
{
    // The length counts the sign and the decimal point too: -1234 is 5 characters and in a field
    // of width 4 becomes "****". A width of zero or below gives an empty text, since the count of
    // stars is held at 0 and never goes negative.
    if (length > width) {
        text.Copy(std::string(width > 0 ? static_cast<std::size_t>(width) : 0, '*').c_str());
    } else {
        text.Copy(digits);
    }
}

// A double with its fraction dropped, kept inside the 64-bit range (NaN: 0).
long long Truncate(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Both bounds lie a little inside the 64-bit limits of about 9.22e18, because casting a double
    // outside the range of the target type is undefined. Infinities end at the bounds as well.
    constexpr double lo = -9.2e18;
    constexpr double hi = 9.2e18;
    if (value < lo) {
        return static_cast<long long>(lo);
    }
    if (value > hi) {
        return static_cast<long long>(hi);
    }
    return static_cast<long long>(std::trunc(value));
}

}  // namespace

// ---- ZEWR_Field

ZEWR_Field::ZEWR_Field(zewr_field_name_t name, long line, long column, long width, long indent, long fillchar,
                       zewr_field_just_t data_just, zewr_field_just_t column_just, zewr_field_attr_t attr,
                       zewr_field_type_t type)
    : m_name(name), m_attr(attr), m_type(type), m_column(column), m_width(width), m_line(line), m_indent(indent),
      m_fillchar(fillchar), m_data_just(data_just), m_column_just(column_just)
{ }

ZEWR_Field::~ZEWR_Field() = default;

ZEST_String& ZEWR_Field::String(long, long)
{
    return m_text;
}

ZEST_String& ZEWR_Field::String()
{
    return m_text;
}

// The base class ignores every value. A kind overrides the setters for the values it takes, so a
// value it has no use for leaves the field as it was instead of raising an error.
void ZEWR_Field::Set(long, const ZEST_String&) { }
void ZEWR_Field::Set(const ZEDT_Date&) { }
void ZEWR_Field::Set(const ZEST_String&) { }
void ZEWR_Field::Set(double) { }
void ZEWR_Field::Set(unsigned long) { }
void ZEWR_Field::Set(long) { }

ZEST_String& ZEWR_Field::Title()
{
    return m_text;
}

long ZEWR_Field::Level()
{
    return 0;
}

ZEST_String& ZEWR_Field::Formatted(ZEST_String& s)
{
    // The field keeps its own copy, but the caller gets back the string it passed in, not a
    // reference to that copy.
    m_formatted.Copy(s.Text());
    return s;
}

// ---- ZEWR_Int

ZEST_String& ZEWR_Int::String()
{
    char digits[32];
    const int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(m_value));
    Numeric_text(m_text, digits, n, Width());
    return m_text;
}

void ZEWR_Int::Set(long value)
{
    // Keeps the low 32 bits, so with a 64-bit long 4294967297 becomes 1. The setter for doubles
    // limits the value instead.
    m_value = static_cast<int32_t>(static_cast<uint32_t>(value));
}

void ZEWR_Int::Set(unsigned long value)
{
    m_value = static_cast<int32_t>(static_cast<uint32_t>(value));
}

void ZEWR_Int::Set(double value)
{
    // The fraction goes first, toward zero, then the result is held inside the 32-bit range: -2.7
    // becomes -2, 3e9 becomes 2147483647, and NaN becomes 0.
    const long long v = Truncate(value);
    constexpr long long lo = std::numeric_limits<int32_t>::min();
    constexpr long long hi = std::numeric_limits<int32_t>::max();
    m_value = static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// ---- ZEWR_Uns

ZEST_String& ZEWR_Uns::String()
{
    char digits[32];
    const int n = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(m_value));
    Numeric_text(m_text, digits, n, Width());
    return m_text;
}

void ZEWR_Uns::Set(long value)
{
    m_value = static_cast<uint32_t>(value);
}

void ZEWR_Uns::Set(unsigned long value)
{
    m_value = static_cast<uint32_t>(value);
}

void ZEWR_Uns::Set(double value)
{
    // Goes through a signed 64-bit value because casting a negative double straight to an unsigned
    // type is undefined. The result wraps modulo 2^32: -1.0 becomes 4294967295.
    m_value = static_cast<uint32_t>(static_cast<unsigned long long>(Truncate(value)));
}

// ---- ZEWR_Float

ZEST_String& ZEWR_Float::String()
{
    // The largest double has 309 digits before the point; with sign, point, two decimals and the
    // closing zero byte it still fits here.
    char digits[400];
    const int n = std::snprintf(digits, sizeof digits, "%.2f", m_value);
    Numeric_text(m_text, digits, n, Width());
    return m_text;
}

void ZEWR_Float::Set(long value)
{
    m_value = static_cast<double>(value);
}

void ZEWR_Float::Set(unsigned long value)
{
    m_value = static_cast<double>(value);
}

void ZEWR_Float::Set(double value)
{
    m_value = value;
}

// ---- ZEWR_String

ZEST_String& ZEWR_String::String()
{
    return m_text;
}

void ZEWR_String::Set(const ZEST_String& text)
{
    m_text.Copy(text.Text());
}

void ZEWR_String::Set(long value)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%ld", value);
    // The digits become the field's ordinary text through the string setter. They are not checked
    // against the width here, so a long number is wrapped by the layout and not replaced by stars
    // as in the numeric kinds.
    Set(ZEST_String(digits));
}

void ZEWR_String::Set(unsigned long value)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lu", value);
    Set(ZEST_String(digits));
}

void ZEWR_String::Set(double value)
{
    char digits[400];
    // This format writes six decimals, so 1.5 becomes "1.500000", unlike the two decimals of the
    // float kind.
    std::snprintf(digits, sizeof digits, "%f", value);
    Set(ZEST_String(digits));
}

// ---- ZEWR_External_string

ZEST_String& ZEWR_External_string::String()
{
    return m_text;
}

void ZEWR_External_string::Set(const ZEST_String& text)
{
    m_text.Copy(text.Text());
}

void ZEWR_External_string::Set(long id)
{
    // A message without text must not leave the previous text standing.
    if (!m_text.LoadMessage(id)) {
        m_text.Copy("");
    }
}

// ---- ZEWR_Pagenumber

ZEST_String& ZEWR_Pagenumber::String(long page, long roman)
{
    static const char* const numerals[] = {
        "i",  "ii",  "iii",  "iv",  "v",  "vi",  "vii",  "viii",  "ix",  "x",
        "xi", "xii", "xiii", "xiv", "xv", "xvi", "xvii", "xviii", "xix", "xx",
    };
    char numeral[32] = "";
    // Roman numerals reach as far as the table: page 4 gives "iv", while page 21 takes the other
    // branch and prints "21". A page below 1 in roman style leaves the numeral empty, which also
    // keeps the index page - 1 inside the table.
    if (roman != 0 && page <= 20) {
        if (page >= 1) {
            std::snprintf(numeral, sizeof numeral, "%s", numerals[page - 1]);
        }
    } else {
        std::snprintf(numeral, sizeof numeral, "%ld", page);
    }
    m_text.Format(ZEUT_MSG_PAGE_NUMBER_LABEL, ZEST_Arg(numeral));
    return m_text;
}

// ---- ZEWR_Repeating

ZEST_String& ZEWR_Repeating::String()
{
    return m_text;
}

void ZEWR_Repeating::Set(const ZEST_String& pattern)
{
    // An empty pattern leaves the previous text standing. It must stop here, because its length of
    // 0 would be the divisor below.
    if (pattern.IsEmpty()) {
        return;
    }
    const long width = Width();
    if (width <= 0) {
        m_text.Copy("");
        return;
    }
    const std::string_view all = pattern.View();
    // The pattern is first cut to the field's width in characters, not bytes, so the length never
    // exceeds the width. For "abc" in width 8 the loop appends 8 / 3 = 2 copies and the remainder
    // 8 % 3 = 2 adds "ab", giving "abcabcab".
    const std::string_view cut = all.substr(0, zewr_text::Byte_offset(all, width));
    const long length = static_cast<long>(zewr_text::Char_count(cut));
    std::string text;
    text.reserve(static_cast<std::size_t>(width) * 4);
    for (long i = 0; i < width / length; ++i) {
        text.append(cut);
    }
    text.append(cut.substr(0, zewr_text::Byte_offset(cut, width % length)));
    m_text.Copy(text.c_str());
}

// ---- ZEWR_Version

ZEST_String& ZEWR_Version::String()
{
    return m_text;
}

void ZEWR_Version::Set(const ZEST_String& text)
{
    m_text.Copy(text.Text());
}

// ---- ZEWR_Section

void ZEWR_Section::Set(long level, const ZEST_String& title)
{
    m_level = level;
    m_title.Copy(title.Text());
}

void ZEWR_Section::Set(const ZEST_String& title)
{
    // Changes the title alone and keeps the level; the three numeric setters below do the reverse.
    m_title.Copy(title.Text());
}

void ZEWR_Section::Set(double level)
{
    m_level = static_cast<long>(Truncate(level));
}

void ZEWR_Section::Set(unsigned long level)
{
    m_level = static_cast<long>(level);
}

void ZEWR_Section::Set(long level)
{
    m_level = level;
}
