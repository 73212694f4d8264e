// ZEVAFloat: the floating kind of the typed values.
#include "zeva_float.h"

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zest_string.h"
#include "zeut_convert.h"
#include "zeut_msgids.h"

using zeut_detail::ParseResult;

// Keeps one double and offers it as text, as integers and for comparison. Text enters through Set,
// which parses it; ValidateRange adds bounds and puts the old value back when one fails. Missing
// is not a flag but the stored number ZEVA_MISSING, so IsMissing and Display test for that
// constant. Reading as an integer can lose data and needs CheckUnsafe to pass, while setting from
// a number does not.
ZEVAFloat::ZEVAFloat(double value) : ZEVABaseType(ZEVA_K_FLOAT), m_value(value) { }

ZEVAFloat::ZEVAFloat(const ZEVAFloat& other) : ZEVABaseType(other), m_value(other.m_value) { }

ZEVAFloat& ZEVAFloat::operator=(const ZEVAFloat& other)
{
    if (this == &other)
        return *this;
    // Only the number is copied; the target keeps its own type bits and so its own precision.
    CheckSameKind(other);
    m_value = other.m_value;
    return *this;
}

int32_t ZEVAFloat::Precision() const
{
    return (DataType() & ZEVA_K_PRECISION_MASK) >> ZEVA_K_PRECISION_SHIFT;
}

ZEEL_Element* ZEVAFloat::Clone() const
{
    return new ZEVAFloat(*this);
}

int32_t ZEVAFloat::IsMissing() const
{
    return m_value == ZEVA_MISSING ? 1 : 0;
}

int32_t ZEVAFloat::SetMissing()
{
    m_value = ZEVA_MISSING;
    return 1;
}

ZEST_String& ZEVAFloat::Display(ZEST_String& out)
{
    if (m_value == ZEVA_MISSING)
        return out.Format(UseDefaulted() ? ZEUT_MSG_DEFAULT_TEXT : ZEUT_MSG_MISSING_TEXT);
    return String(out, static_cast<uint32_t>(Precision()));
}

void ZEVAFloat::ValidateRange(const ZEST_String& text, int32_t min, int32_t max)
{
    double saved = m_value;
    Validate(text);
    // A bound equal to ZEVA_MISSING is open, and the message follows from which side is open. With
    // min 1 and an open max, the text "0" gives ZEUT_MSG_BELOW_MINIMUM with the argument 1. With
    // both sides open the id is never used.
    long id = min == ZEVA_MISSING ? ZEUT_MSG_ABOVE_MAXIMUM
        : max == ZEVA_MISSING     ? ZEUT_MSG_BELOW_MINIMUM
                                  : ZEUT_MSG_OUT_OF_RANGE;
    bool outside = (min != ZEVA_MISSING && m_value < min) || (max != ZEVA_MISSING && m_value > max);
    if (!outside)
        return;
    // Validate has already stored the new number, so the old one goes back before the signal and
    // the throw.
    m_value = saved;
    if (id == ZEUT_MSG_OUT_OF_RANGE)
        zemm_signal(id, ZEST_Arg(static_cast<long>(min)), ZEST_Arg(static_cast<long>(max)));
    else
        zemm_signal(id, ZEST_Arg(static_cast<long>(id == ZEUT_MSG_BELOW_MINIMUM ? min : max)));
    throw ZEEX_Exception(id);
}

int32_t ZEVAFloat::Int() const
{
    CheckUnsafe();
    return static_cast<int32_t>(zeut_detail::TruncateChecked(m_value, INT32_MIN, INT32_MAX));
}

uint32_t ZEVAFloat::UInt() const
{
    CheckUnsafe();
    // The lower limit is the signed one, so negative numbers pass and wrap in the cast: -1.0
    // becomes 4294967295.
    return static_cast<uint32_t>(zeut_detail::TruncateChecked(m_value, INT32_MIN, UINT32_MAX));
}

short ZEVAFloat::Short() const
{
    return static_cast<short>(Int());
}

unsigned short ZEVAFloat::UShort() const
{
    return static_cast<unsigned short>(UInt());
}

char ZEVAFloat::Char() const
{
    return static_cast<char>(Int());
}

unsigned char ZEVAFloat::UChar() const
{
    return static_cast<unsigned char>(UInt());
}

ZEST_String& ZEVAFloat::String(ZEST_String& out) const
{
    return out.Format("%1", ZEST_Arg(m_value, "%f"));
}

ZEST_String& ZEVAFloat::String(ZEST_String& out, uint32_t n) const
{
    // Zero stands for no precision, which gives the six decimals of %f.
    if (n == 0)
        return String(out);
    ZEST_String pattern;
    // The doubled percent sign comes out as one, so n = 2 builds the pattern %.2f for the second
    // Format.
    pattern.Format("%%.%1f", ZEST_Arg(static_cast<unsigned long>(n)));
    return out.Format("%1", ZEST_Arg(m_value, pattern.Text()));
}

ZEDT_Date& ZEVAFloat::Date(ZEDT_Date&) const
{
    TypeMismatch();
}

void ZEVAFloat::Set(const ZEDT_Date&, const char*)
{
    TypeMismatch();
}

void ZEVAFloat::Set(const ZEST_String& value, const char*)
{
    double v = 0.0;
    // Parsing into a local keeps m_value intact when the text is refused. A number out of range is
    // signalled with its text; empty or malformed text is a type mismatch.
    switch (zeut_detail::ParseDouble(value.Text(), v)) {
    case ParseResult::Ok: m_value = v; return;
    case ParseResult::Range: zemm_signal(ZEUT_MSG_NOT_A_FLOAT, value); throw ZEEX_Exception(ZEUT_MSG_NOT_A_FLOAT);
    case ParseResult::Empty:
    case ParseResult::Invalid: break;
    }
    TypeMismatch();
}

void ZEVAFloat::Set(double value, const char*)
{
    m_value = value;
}

void ZEVAFloat::Set(unsigned char value, const char*)
{
    m_value = value;
}

void ZEVAFloat::Set(char value, const char*)
{
    m_value = static_cast<signed char>(value);
}

void ZEVAFloat::Set(unsigned short value, const char*)
{
    m_value = value;
}

void ZEVAFloat::Set(short value, const char*)
{
    m_value = value;
}

void ZEVAFloat::Set(uint32_t value, const char*)
{
    m_value = value;
}

void ZEVAFloat::Set(int32_t value, const char*)
{
    m_value = value;
}

int32_t ZEVAFloat::Compare(const ZEVABaseType& other) const
{
    CheckSameKind(other);
    double v = other.Float();
    return m_value < v ? -1 : m_value > v ? 1 : 0;
}
