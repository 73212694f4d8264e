// ZEVANumber: the decimal-number kind of the typed values.
#include "zeva_number.h"

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zest_string.h"
#include "zeut_convert.h"
#include "zeut_msgids.h"

namespace {

// Keeps one ze_number_t and leaves parsing, text and ordering to that type. Missing() holds the
// single marker number that SetMissing stores and IsMissing compares against, so a number equal to
// it by value also counts as missing. ValidateRange stores through Validate first and puts the
// saved number back when a bound fails. Reading as a built-in numeric type needs CheckUnsafe to
// pass; Compare stays within ze_number_t and does not.
const ze_number_t& Missing()
{
    // Built on the first call and never deleted, so the reference stays valid even while static
    // objects are being destroyed.
    static const ze_number_t* missing = new ze_number_t(static_cast<long>(ZEVA_MISSING));
    return *missing;
}

}  // namespace

ZEVANumber::ZEVANumber() : ZEVABaseType(ZEVA_K_NUMBER) { }

ZEVANumber::ZEVANumber(const ze_number_t& value) : ZEVABaseType(ZEVA_K_NUMBER), m_value(value) { }

ZEVANumber::ZEVANumber(const ZEVANumber& other) : ZEVABaseType(other), m_value(other.m_value) { }

ZEVANumber::~ZEVANumber() = default;

ZEVANumber& ZEVANumber::operator=(const ZEVANumber& other)
{
    if (this == &other)
        return *this;
    CheckSameKind(other);
    m_value = other.m_value;
    return *this;
}

ZEEL_Element* ZEVANumber::Clone() const
{
    return new ZEVANumber(*this);
}

int32_t ZEVANumber::IsMissing() const
{
    return m_value == Missing() ? 1 : 0;
}

int32_t ZEVANumber::SetMissing()
{
    m_value = Missing();
    return 1;
}

ZEST_String& ZEVANumber::Display(ZEST_String& out)
{
    if (IsMissing())
        return out.Format(UseDefaulted() ? ZEUT_MSG_DEFAULT_TEXT : ZEUT_MSG_MISSING_TEXT);
    return String(out);
}

void ZEVANumber::ValidateRange(const ZEST_String& text, int32_t min, int32_t max)
{
    ze_number_t saved(m_value);
    Validate(text);
    long id = min == ZEVA_MISSING ? ZEUT_MSG_ABOVE_MAXIMUM
        : max == ZEVA_MISSING     ? ZEUT_MSG_BELOW_MINIMUM
                                  : ZEUT_MSG_OUT_OF_RANGE;
    // An open bound, marked by ZEVA_MISSING, skips its test. With min 0 and max 10, the text "11"
    // is outside, the old number returns and both bounds go into the message.
    bool outside = (min != ZEVA_MISSING && m_value < static_cast<long>(min)) ||
        (max != ZEVA_MISSING && m_value > static_cast<long>(max));
    if (!outside)
        return;
    m_value = saved;
    if (id == ZEUT_MSG_OUT_OF_RANGE)
        zemm_signal(id, ZEST_Arg(static_cast<long>(min)), ZEST_Arg(static_cast<long>(max)));
    else
        zemm_signal(id, ZEST_Arg(static_cast<long>(id == ZEUT_MSG_BELOW_MINIMUM ? min : max)));
    throw ZEEX_Exception(id);
}

int32_t ZEVANumber::Int() const
{
    CheckUnsafe();
    // The number goes through long before it is cut to 32 bits; where long has 64 bits, 4294967298
    // comes out as 2.
    return static_cast<int32_t>(static_cast<long>(m_value));
}

uint32_t ZEVANumber::UInt() const
{
    CheckUnsafe();
    return static_cast<uint32_t>(static_cast<unsigned long>(m_value));
}

short ZEVANumber::Short() const
{
    return static_cast<short>(Int());
}

unsigned short ZEVANumber::UShort() const
{
    return static_cast<unsigned short>(UInt());
}

char ZEVANumber::Char() const
{
    return static_cast<char>(Int());
}

unsigned char ZEVANumber::UChar() const
{
    return static_cast<unsigned char>(UInt());
}

double ZEVANumber::Float() const
{
    CheckUnsafe();
    return static_cast<double>(m_value);
}

ZEST_String& ZEVANumber::String(ZEST_String& out) const
{
    out = m_value.Text();
    return out;
}

ZEDT_Date& ZEVANumber::Date(ZEDT_Date&) const
{
    TypeMismatch();
}

void ZEVANumber::Set(const ZEDT_Date&, const char*)
{
    TypeMismatch();
}

void ZEVANumber::Set(const ZEST_String& value, const char*)
{
    m_value = value;
}

void ZEVANumber::Set(double value, const char*)
{
    m_value = value;
}

void ZEVANumber::Set(unsigned char value, const char*)
{
    m_value = static_cast<unsigned long>(value);
}

void ZEVANumber::Set(char value, const char*)
{
    // Plain char is unsigned on some platforms; going through signed char makes the byte 0xFF read
    // as -1 on all of them.
    m_value = static_cast<long>(static_cast<signed char>(value));
}

void ZEVANumber::Set(unsigned short value, const char*)
{
    m_value = static_cast<unsigned long>(value);
}

void ZEVANumber::Set(short value, const char*)
{
    m_value = static_cast<long>(value);
}

void ZEVANumber::Set(uint32_t value, const char*)
{
    // Unsigned sources widen to unsigned long and signed ones to long, so 4294967295 does not turn
    // negative.
    m_value = static_cast<unsigned long>(value);
}

void ZEVANumber::Set(int32_t value, const char*)
{
    m_value = static_cast<long>(value);
}

int32_t ZEVANumber::Compare(const ZEVABaseType& other) const
{
    CheckSameKind(other);
    // CheckSameKind proves only a shared kind bit, not the class. The cast reaches the other
    // decimal directly, without the rounding and the guard of Float().
    const auto* n = dynamic_cast<const ZEVANumber*>(&other);
    if (n == nullptr)
        TypeMismatch();
    return m_value < n->m_value ? -1 : m_value > n->m_value ? 1 : 0;
}
