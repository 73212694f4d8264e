// ZEVA_Int: the integer kind of the typed values and its presentations.
#include "zeva_int.h"

#include <algorithm>
#include <cmath>

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zest_string.h"
#include "zeut_convert.h"
#include "zeut_msgids.h"
#include "zeut_utility.h"
#include "zeva_float.h"

using zeut_detail::ParseResult;

namespace {

// The messages of the words and of the missing value.

// Message ids of a failed range check.

}  // namespace

// Keeps one int32_t whose meaning the type bits decide: a plain number, a true/false or
// enabled/disabled word, an object type, or hundredths under scale 2. Display and Validate branch
// on those bits, so a change to one presentation has to be checked in both. ValidateRange stores
// first through Validate, then tests the bounds and restores on failure. Conversions to other
// numeric types call CheckUnsafe, which throws unless the object has been marked unsafe.
ZEVA_Int::ZEVA_Int(int32_t value) : ZEVABaseType(ZEVA_K_INT), m_value(value) { }

ZEVA_Int::ZEVA_Int(const ZEVA_Int& other) : ZEVABaseType(other), m_value(other.m_value) { }

ZEVA_Int& ZEVA_Int::operator=(const ZEVA_Int& other)
{
    if (this == &other)
        return *this;
    // The raw integer is copied and the target keeps its own type bits, so 150 from a scale 2
    // source reads as 1.50 only if the target is scale 2 too.
    CheckSameKind(other);
    m_value = other.m_value;
    return *this;
}

ZEEL_Element* ZEVA_Int::Clone() const
{
    return new ZEVA_Int(*this);
}

int32_t ZEVA_Int::IsMissing() const
{
    if (IsScale2())
        return m_value == ZEVA_MISSING_SCALE2 ? 1 : 0;
    return m_value == ZEVA_MISSING ? 1 : 0;
}

int32_t ZEVA_Int::SetMissing()
{
    if (IsScale2()) {
        SetUnsafe();
        m_value = ZEVA_MISSING_SCALE2;
    } else {
        m_value = ZEVA_MISSING;
    }
    return 1;
}

ZEST_String& ZEVA_Int::Display(ZEST_String& out)
{
    long missing = UseDefaulted() ? ZEUT_MSG_DEFAULT_TEXT : ZEUT_MSG_MISSING_TEXT;
    // The word and object-type branches return without testing for a missing value, so those kinds
    // never show the missing text.
    if (IsTrueFalse())
        return out.Format(m_value != 0 ? ZEUT_MSG_TRUE_WORD : ZEUT_MSG_FALSE_WORD);
    if (IsScale2()) {
        // This marks the object unsafe, so Display changes more than the output text.
        SetUnsafe();
        if (m_value == ZEVA_MISSING_SCALE2)
            return out.Format(missing);
        return out.Format("%1", ZEST_Arg(m_value * 0.01, "%.2f"));
    }
    if (IsObjtype())
        return zeut_symbol(m_value, out);
    if (IsEnableDisable())
        return out.Format(m_value != 0 ? ZEUT_MSG_ENABLED_WORD : ZEUT_MSG_DISABLED_WORD);
    if (m_value == ZEVA_MISSING)
        return out.Format(missing);
    // Here the second argument is the number to print, not a count of decimals as in ZEVAFloat; a
    // stored -1 shows as 4294967295.
    if (DataType() & ZEVA_K_UNSIGNED)
        return String(out, static_cast<uint32_t>(m_value));
    return String(out);
}

void ZEVA_Int::Validate(const ZEST_String& text)
{
    if (IsTrueFalse() || IsEnableDisable()) {
        ZEST_String input(text);
        input.TrimLeading();
        input.TrimTrailing();
        input.UpCase();
        const long ids[] = {ZEUT_MSG_FALSE_WORD, ZEUT_MSG_DISABLED_WORD, ZEUT_MSG_NO_WORD};
        ZEST_String words[4];
        words[0] = "0";
        for (int i = 0; i < 3; ++i) {
            words[i + 1].Format(ids[i]);
            words[i + 1].UpCase();
        }
        int32_t value = 1;
        unsigned long inputLength = input.CharCount();
        // Input and words are compared in upper case over the shorter of the two lengths, so an
        // abbreviation is enough: against a word FALSE, "f" compares one character and gives 0.
        // Text that matches none of the four words keeps the initial 1 and is not refused.
        for (const ZEST_String& word : words) {
            unsigned long n = std::min(inputLength, word.CharCount());
            if (input.Compare(word.Text(), n) == 0) {
                value = 0;
                break;
            }
        }
        m_value = value;
        return;
    }
    if (IsScale2()) {
        SetUnsafe();
        // Going through ZEVAFloat lets the text carry decimals: "12.5" parses to 12.5 and is
        // stored as 1250.
        ZEVAFloat parsed;
        parsed.Set(text);
        Set(zeut_detail::Hundredths(parsed.Float()));
        return;
    }
    Set(text);
}

void ZEVA_Int::ValidateRange(const ZEST_String& text, int32_t min, int32_t max)
{
    int32_t saved = m_value;
    Validate(text);
    long id = min == ZEVA_MISSING ? ZEUT_MSG_ABOVE_MAXIMUM
        : max == ZEVA_MISSING     ? ZEUT_MSG_BELOW_MINIMUM
                                  : ZEUT_MSG_OUT_OF_RANGE;
    // The bounds are in whole units while scale 2 stores hundredths, so a maximum of 5 is tested
    // as 500 and 5.01, stored as 501, fails. The 64-bit scale keeps the product from overflowing:
    // 30000000 * 100 does not fit an int32_t.
    int64_t scale = IsScale2() ? 100 : 1;
    bool outside = (min != ZEVA_MISSING && m_value < min * scale) || (max != ZEVA_MISSING && m_value > max * scale);
    if (!outside)
        return;
    m_value = saved;
    if (id == ZEUT_MSG_OUT_OF_RANGE)
        zemm_signal(id, ZEST_Arg(static_cast<long>(min)), ZEST_Arg(static_cast<long>(max)));
    else
        zemm_signal(id, ZEST_Arg(static_cast<long>(id == ZEUT_MSG_BELOW_MINIMUM ? min : max)));
    throw ZEEX_Exception(id);
}

uint32_t ZEVA_Int::UInt() const
{
    CheckUnsafe();
    return static_cast<uint32_t>(m_value);
}

short ZEVA_Int::Short() const
{
    CheckUnsafe();
    return static_cast<short>(m_value);
}

unsigned short ZEVA_Int::UShort() const
{
    CheckUnsafe();
    return static_cast<unsigned short>(m_value);
}

char ZEVA_Int::Char() const
{
    CheckUnsafe();
    return static_cast<char>(m_value);
}

unsigned char ZEVA_Int::UChar() const
{
    CheckUnsafe();
    return static_cast<unsigned char>(m_value);
}

double ZEVA_Int::Float() const
{
    CheckUnsafe();
    // Under scale 2 this is the stored count of hundredths, 1250 and not 12.5.
    return m_value;
}

ZEST_String& ZEVA_Int::String(ZEST_String& out) const
{
    return out.Format("%1", ZEST_Arg(static_cast<long>(m_value)));
}

ZEST_String& ZEVA_Int::String(ZEST_String& out, uint32_t n) const
{
    return out.Format("%1", ZEST_Arg(static_cast<unsigned long>(n)));
}

ZEDT_Date& ZEVA_Int::Date(ZEDT_Date&) const
{
    TypeMismatch();
}

void ZEVA_Int::Set(const ZEDT_Date&, const char*)
{
    TypeMismatch();
}

void ZEVA_Int::Set(const ZEST_String& value, const char*)
{
    int32_t v = 0;
    switch (zeut_detail::ParseInt32(value.Text(), v)) {
    case ParseResult::Ok: m_value = v; return;
    case ParseResult::Range: zemm_signal(ZEUT_MSG_NOT_AN_INTEGER, value); throw ZEEX_Exception(ZEUT_MSG_NOT_AN_INTEGER);
    case ParseResult::Empty:
    case ParseResult::Invalid: break;
    }
    TypeMismatch();
}

void ZEVA_Int::Set(double value, const char*)
{
    // The fraction is lost here, 2.9 is stored as 2, so the object must already be marked unsafe.
    CheckUnsafe();
    m_value = static_cast<int32_t>(zeut_detail::TruncateChecked(value, INT32_MIN, INT32_MAX));
}

void ZEVA_Int::Set(unsigned char value, const char*)
{
    m_value = value;
}

void ZEVA_Int::Set(char value, const char*)
{
    m_value = static_cast<signed char>(value);
}

void ZEVA_Int::Set(unsigned short value, const char*)
{
    m_value = value;
}

void ZEVA_Int::Set(short value, const char*)
{
    m_value = value;
}

void ZEVA_Int::Set(uint32_t value, const char*)
{
    CheckUnsafe();
    // Values above INT32_MAX are kept as negative numbers; 4294967295 is held as -1, and UInt
    // gives it back unchanged.
    m_value = static_cast<int32_t>(value);
}

void ZEVA_Int::Set(int32_t value, const char*)
{
    m_value = value;
}

int32_t ZEVA_Int::Compare(const ZEVABaseType& other) const
{
    CheckSameKind(other);
    int32_t v = other.Int();
    return m_value < v ? -1 : m_value > v ? 1 : 0;
}
