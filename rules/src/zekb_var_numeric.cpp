// The numeric variables: ZEKB_Int_c (signed 32-bit, wrapping), ZEKB_Uint_c
// (unsigned 32-bit) and ZEKB_Float_c (double): setters, getters,
// comparisons and the arithmetic that works in place on the current element.
#include <climits>
#include <cstdint>
#include <type_traits>

#include "zekb_cache.h"
#include "zekb_internal.h"
#include "zest_string.h"
#include "zeut_utility.h"

namespace {

// Returns one of two shared variables, so a comparison creates no temporary for its result.
ZEKB_Var_c* Answer(bool holds)
{
    return holds ? zekb::g_state.m_true : zekb::g_state.m_false;
}

// The comparisons of an int or a uint read the other operand with their own
// getter. A float whose truncation that getter cannot take (a literal of
// 2147483648 or more is such a float) is compared by its value instead of
// failing with 7034; NaN still fails. above is the first whole number the
// getter refuses.
template <typename T, typename Holds>
ZEKB_Var_c* Compared(T own, ZEKB_Var_c* other, double above, Holds holds)
{
    // Within the getter's range a float is truncated before the comparison: int 3 equals float
    // 3.7, because Int() gives 3. With the operands swapped, ZEKB_Float_c compares 3.7 with 3.0
    // and finds them different.
    if (other->Datatype() == ZEKB_DT_FLOAT) {
        const double value = other->Float();
        // The limits are the first whole numbers outside the range, since -2147483648.5 still
        // truncates to a value that the getter takes. NaN fails both tests and goes on to the
        // getter, which refuses it.
        if (value <= -2147483649.0 || value >= above)
            return Answer(holds(static_cast<double>(own), value));
    }
    // A uint reads a negative int as its unsigned pattern: -1 becomes 4294967295, so uint 1 is not
    // greater than int -1.
    if constexpr (std::is_same_v<T, int32_t>)
        return Answer(holds(own, static_cast<int32_t>(other->Int())));
    else
        return Answer(holds(own, static_cast<uint32_t>(other->Uint())));
}

// The lower limit in Compared is the same for both types because To_uint32 also accepts values
// down to -2147483648.
constexpr double kIntAbove = 2147483648.0;
constexpr double kUintAbove = 4294967296.0;

// The value starts at 0 and the result of zeut_atol is not looked at, so text from which it stores
// nothing counts as 0.
int32_t Text_to_int(const ZEST_String& text)
{
    int32_t value = 0;
    zeut_atol(text, &value);
    return value;
}

// Like Text_to_int, this gives 0.0 when zeut_atof stores nothing.
double Text_to_float(const ZEST_String& text)
{
    double value = 0.0;
    zeut_atof(text, &value);
    return value;
}

// Gives a released temporary to cache (or deletes it when the cache is full,
// absent, or v is an alias).
void Recycle(ZEKB_Var_c* v, ZEKB_Cache* cache)
{
    // Named and hidden variables are left alone, as in the base class.
    if (!(v->Flags() & ZEKB_F_TEMP))
        return;
    // An alias must not reach the cache: its data block belongs to another variable, and a later
    // user of the cached object would write into it.
    if (cache && !(v->Flags() & ZEKB_F_ALIAS))
        cache->Put(v);
    else
        delete v;
}

}  // namespace

// ===========================================================================
// ZEKB_Int_c

ZEKB_Int_c::ZEKB_Int_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements, long is_typedef)
    : ZEKB_Var_c(parent, name, scope, 4, elements, is_typedef)
{
    // Set after the base constructor has run, with 4 bytes per element to match the int32_t that
    // Value() refers to.
    m_datatype = ZEKB_DT_INT;
}

ZEKB_Int_c::ZEKB_Int_c(long value) : ZEKB_Var_c(ZEKB_DT_INT, 4)
{
    // Keeps the low 32 bits, so where long has 64 bits 5000000000 becomes 705032704.
    Value() = static_cast<int32_t>(value);
}

ZEKB_Var_c* ZEKB_Int_c::Alias()
{
    // Creates the alias in its own class, so that the integer operations work on the source's
    // data. An alias made by the base class would refuse them.
    return new ZEKB_Int_c(this, ZEKB_ALIAS);
}
void ZEKB_Int_c::Set(ZEKB_Var_c* value)
{
    // The conversion is left to the other variable's Int(): a float is truncated and checked for
    // range, and a uint of 4294967295 arrives as -1.
    Value() = static_cast<int32_t>(value->Int());
}
void ZEKB_Int_c::Set(double value)
{
    // A double outside the range fails here, whereas the integer overloads wrap.
    Value() = zekb::To_int32(value);
}
void ZEKB_Int_c::Set(unsigned long value)
{
    Value() = static_cast<int32_t>(static_cast<uint32_t>(value));
}
void ZEKB_Int_c::Set(long value)
{
    Value() = static_cast<int32_t>(value);
}
void ZEKB_Int_c::Set(const ZEST_String& value)
{
    Value() = Text_to_int(value);
}
long ZEKB_Int_c::Int()
{
    return Value();
}
unsigned long ZEKB_Int_c::Uint()
{
    // The step through uint32_t keeps the result within 32 bits: -1 gives 4294967295 even where
    // unsigned long has 64 bits.
    return static_cast<uint32_t>(Value());
}
double ZEKB_Int_c::Float()
{
    return Value();
}
void* ZEKB_Int_c::Handle()
{
    // Sign-extended to the width of a pointer, so -1 becomes a pointer with all bits set.
    return reinterpret_cast<void*>(static_cast<intptr_t>(Value()));
}
long ZEKB_Int_c::Is_zero()
{
    return Value() == 0 ? 1 : 0;
}
long ZEKB_Int_c::Is_true()
{
    return Value() != 0 ? 1 : 0;
}

ZEST_String& ZEKB_Int_c::String(ZEST_String& buffer)
{
    // The text is written to the caller's buffer, and the reference returned is that buffer, so it
    // lives only as long as the buffer does.
    buffer.Set(static_cast<long>(Value()), "%ld");
    return buffer;
}

ZEKB_Var_c* ZEKB_Int_c::Equ(ZEKB_Var_c* other)
{
    // The lambda is generic because Compared calls it with two int32_t values or, for a float out
    // of range, with two doubles.
    return Compared(Value(), other, kIntAbove, [](auto a, auto b) { return a == b; });
}
ZEKB_Var_c* ZEKB_Int_c::Neq(ZEKB_Var_c* other)
{
    return Compared(Value(), other, kIntAbove, [](auto a, auto b) { return a != b; });
}
ZEKB_Var_c* ZEKB_Int_c::Geq(ZEKB_Var_c* other)
{
    return Compared(Value(), other, kIntAbove, [](auto a, auto b) { return a >= b; });
}
ZEKB_Var_c* ZEKB_Int_c::Gtr(ZEKB_Var_c* other)
{
    return Compared(Value(), other, kIntAbove, [](auto a, auto b) { return a > b; });
}
ZEKB_Var_c* ZEKB_Int_c::Lss(ZEKB_Var_c* other)
{
    return Compared(Value(), other, kIntAbove, [](auto a, auto b) { return a < b; });
}
ZEKB_Var_c* ZEKB_Int_c::Leq(ZEKB_Var_c* other)
{
    return Compared(Value(), other, kIntAbove, [](auto a, auto b) { return a <= b; });
}
void ZEKB_Int_c::Inc()
{
    // Goes through Apply and therefore wraps: 2147483647 becomes -2147483648.
    Apply(kAdd, 1);
}
void ZEKB_Int_c::Dec()
{
    Apply(kSub, 1);
}
void ZEKB_Int_c::Clear()
{
    Value() = 0;
}
void ZEKB_Int_c::Bit_negation()
{
    Value() = ~Value();
}
void ZEKB_Int_c::Deallocate_tmp()
{
    // Released int temporaries go to a cache of their own type, so this object may be handed out
    // again and must not be used after the call.
    Recycle(this, zekb::g_state.m_int_cache);
}

// All integer operators end here with an operand that is already an int32_t. Adding, subtracting
// and multiplying use the unsigned copies because signed overflow is undefined in C++, while
// unsigned arithmetic wraps: 2147483647 + 1 gives -2147483648.
void ZEKB_Int_c::Apply(Op op, int32_t b)
{
    const int32_t a = Value();
    const auto ua = static_cast<uint32_t>(a);
    const auto ub = static_cast<uint32_t>(b);
    switch (op) {
    case kMod:
    case kDiv:
        // Besides zero, the smallest int divided by -1 has to be refused: the quotient 2147483648
        // does not fit, and C++ leaves both the division and the remainder undefined.
        if (b == 0 || (a == INT32_MIN && b == -1))
            zekb::Fail(ZEKB_MSG_DIVISION);
        // Division rounds towards zero and the remainder has the sign of the left operand: -7 / 2
        // is -3 and -7 % 2 is -1.
        Value() = op == kDiv ? a / b : a % b;
        break;
    // Only the low five bits of the count are used, as a shift by 32 or more is undefined. A count
    // of 33 shifts by 1, and -1 shifts by 31.
    case kShl: Value() = static_cast<int32_t>(ua << (ub & 31u)); break;
    // Works on the signed value and so keeps the sign: -8 shifted right by 1 is -4.
    case kShr: Value() = a >> (ub & 31u); break;
    case kMul: Value() = static_cast<int32_t>(ua * ub); break;
    case kAdd: Value() = static_cast<int32_t>(ua + ub); break;
    case kSub: Value() = static_cast<int32_t>(ua - ub); break;
    case kAnd: Value() = a & b; break;
    case kOr: Value() = a | b; break;
    }
}

// Writes the five overloads of one operator, which differ only in how the operand becomes an
// int32_t. A double loses its fraction first, so 5 plus 2.9 gives 7, and it fails when out of
// range. The integer overloads wrap instead.
#define ZEKB_INT_OPERATION(op, code)                                                                                   \
    void ZEKB_Int_c::op(const ZEST_String& value)                                                                      \
    {                                                                                                                  \
        Apply(code, Text_to_int(value));                                                                               \
    }                                                                                                                  \
    void ZEKB_Int_c::op(double value)                                                                                  \
    {                                                                                                                  \
        Apply(code, zekb::To_int32(value));                                                                            \
    }                                                                                                                  \
    void ZEKB_Int_c::op(unsigned long value)                                                                           \
    {                                                                                                                  \
        Apply(code, static_cast<int32_t>(static_cast<uint32_t>(value)));                                               \
    }                                                                                                                  \
    void ZEKB_Int_c::op(long value)                                                                                    \
    {                                                                                                                  \
        Apply(code, static_cast<int32_t>(value));                                                                      \
    }                                                                                                                  \
    void ZEKB_Int_c::op(ZEKB_Var_c* value)                                                                             \
    {                                                                                                                  \
        Apply(code, static_cast<int32_t>(value->Int()));                                                               \
    }
// Power is not in this list, so it keeps the failing default of the base class.
ZEKB_INT_OPERATION(Mod, kMod)
ZEKB_INT_OPERATION(Shift_left, kShl)
ZEKB_INT_OPERATION(Shift_right, kShr)
ZEKB_INT_OPERATION(Multiply, kMul)
ZEKB_INT_OPERATION(Divide, kDiv)
ZEKB_INT_OPERATION(Add, kAdd)
ZEKB_INT_OPERATION(Subtract, kSub)
ZEKB_INT_OPERATION(Bit_and, kAnd)
ZEKB_INT_OPERATION(Bit_or, kOr)
#undef ZEKB_INT_OPERATION

// ===========================================================================
// ZEKB_Uint_c

ZEKB_Uint_c::ZEKB_Uint_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements,
                         long is_typedef)
    : ZEKB_Var_c(parent, name, scope, 4, elements, is_typedef)
{
    m_datatype = ZEKB_DT_UINT;
}

ZEKB_Uint_c::ZEKB_Uint_c(unsigned long value) : ZEKB_Var_c(ZEKB_DT_UINT, 4)
{
    Value() = static_cast<uint32_t>(value);
}

ZEKB_Var_c* ZEKB_Uint_c::Alias()
{
    return new ZEKB_Uint_c(this, ZEKB_ALIAS);
}
void ZEKB_Uint_c::Set(ZEKB_Var_c* value)
{
    // An int of -1 is stored as 4294967295. A float goes through To_uint32 and may fail there.
    Value() = static_cast<uint32_t>(value->Uint());
}
void ZEKB_Uint_c::Set(double value)
{
    // Negative values down to -2147483648 are accepted and wrap, so -1.0 is stored as 4294967295.
    Value() = zekb::To_uint32(value);
}
void ZEKB_Uint_c::Set(unsigned long value)
{
    Value() = static_cast<uint32_t>(value);
}
void ZEKB_Uint_c::Set(long value)
{
    Value() = static_cast<uint32_t>(value);
}
void ZEKB_Uint_c::Set(const ZEST_String& value)
{
    // The text is read as a signed number and its bits are then taken as unsigned, so "-1" gives
    // 4294967295.
    Value() = static_cast<uint32_t>(Text_to_int(value));
}
long ZEKB_Uint_c::Int()
{
    // Values above 2147483647 come out negative, for example 4294967295 as -1, so that an int can
    // store the result unchanged.
    return static_cast<int32_t>(Value());
}
unsigned long ZEKB_Uint_c::Uint()
{
    return Value();
}
double ZEKB_Uint_c::Float()
{
    return Value();
}
void* ZEKB_Uint_c::Handle()
{
    // Extended with zeros, unlike the handle of an int, which is sign-extended.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(Value()));
}
long ZEKB_Uint_c::Is_zero()
{
    return Value() == 0 ? 1 : 0;
}
long ZEKB_Uint_c::Is_true()
{
    return Value() != 0 ? 1 : 0;
}

ZEST_String& ZEKB_Uint_c::String(ZEST_String& buffer)
{
    buffer.Set(static_cast<unsigned long>(Value()), "%lu");
    return buffer;
}

ZEKB_Var_c* ZEKB_Uint_c::Equ(ZEKB_Var_c* other)
{
    // The higher limit lets Uint() read a float of 3000000000 normally, while one of 4294967296 or
    // more is compared as a double.
    return Compared(Value(), other, kUintAbove, [](auto a, auto b) { return a == b; });
}
ZEKB_Var_c* ZEKB_Uint_c::Neq(ZEKB_Var_c* other)
{
    return Compared(Value(), other, kUintAbove, [](auto a, auto b) { return a != b; });
}
ZEKB_Var_c* ZEKB_Uint_c::Geq(ZEKB_Var_c* other)
{
    return Compared(Value(), other, kUintAbove, [](auto a, auto b) { return a >= b; });
}
ZEKB_Var_c* ZEKB_Uint_c::Gtr(ZEKB_Var_c* other)
{
    return Compared(Value(), other, kUintAbove, [](auto a, auto b) { return a > b; });
}
ZEKB_Var_c* ZEKB_Uint_c::Lss(ZEKB_Var_c* other)
{
    return Compared(Value(), other, kUintAbove, [](auto a, auto b) { return a < b; });
}
ZEKB_Var_c* ZEKB_Uint_c::Leq(ZEKB_Var_c* other)
{
    return Compared(Value(), other, kUintAbove, [](auto a, auto b) { return a <= b; });
}
void ZEKB_Uint_c::Inc()
{
    // Wraps from 4294967295 to 0, and Dec wraps from 0 to 4294967295.
    Apply(kAdd, 1);
}
void ZEKB_Uint_c::Dec()
{
    Apply(kSub, 1);
}
void ZEKB_Uint_c::Clear()
{
    Value() = 0;
}
void ZEKB_Uint_c::Bit_negation()
{
    Value() = ~Value();
}
void ZEKB_Uint_c::Deallocate_tmp()
{
    Recycle(this, zekb::g_state.m_uint_cache);
}

void ZEKB_Uint_c::Apply(Op op, uint32_t b)
{
    // The operands are uint32_t, so results wrap modulo 4294967296 without casts: 65536 * 65536
    // gives 0.
    const uint32_t a = Value();
    switch (op) {
    case kMod:
    case kDiv:
        // Zero is the only divisor to refuse here, since an unsigned quotient always fits.
        if (b == 0)
            zekb::Fail(ZEKB_MSG_DIVISION);
        Value() = op == kDiv ? a / b : a % b;
        break;
    case kShl: Value() = a << (b & 31u); break;
    // Fills with zeros from the left: 4294967288 shifted by 1 is 2147483644, whereas the same bits
    // in an int, -8, give -4.
    case kShr: Value() = a >> (b & 31u); break;
    case kMul: Value() = a * b; break;
    case kAdd: Value() = a + b; break;
    case kSub: Value() = a - b; break;
    case kAnd: Value() = a & b; break;
    case kOr: Value() = a | b; break;
    }
}

// The operand conversions match those of the Set overloads. Adding -1.0 therefore adds 4294967295,
// which after wrapping is the same as subtracting 1.
#define ZEKB_UINT_OPERATION(op, code)                                                                                  \
    void ZEKB_Uint_c::op(const ZEST_String& value)                                                                     \
    {                                                                                                                  \
        Apply(code, static_cast<uint32_t>(Text_to_int(value)));                                                        \
    }                                                                                                                  \
    void ZEKB_Uint_c::op(double value)                                                                                 \
    {                                                                                                                  \
        Apply(code, zekb::To_uint32(value));                                                                           \
    }                                                                                                                  \
    void ZEKB_Uint_c::op(unsigned long value)                                                                          \
    {                                                                                                                  \
        Apply(code, static_cast<uint32_t>(value));                                                                     \
    }                                                                                                                  \
    void ZEKB_Uint_c::op(long value)                                                                                   \
    {                                                                                                                  \
        Apply(code, static_cast<uint32_t>(value));                                                                     \
    }                                                                                                                  \
    void ZEKB_Uint_c::op(ZEKB_Var_c* value)                                                                            \
    {                                                                                                                  \
        Apply(code, static_cast<uint32_t>(value->Uint()));                                                             \
    }
ZEKB_UINT_OPERATION(Mod, kMod)
ZEKB_UINT_OPERATION(Shift_left, kShl)
ZEKB_UINT_OPERATION(Shift_right, kShr)
ZEKB_UINT_OPERATION(Multiply, kMul)
ZEKB_UINT_OPERATION(Divide, kDiv)
ZEKB_UINT_OPERATION(Add, kAdd)
ZEKB_UINT_OPERATION(Subtract, kSub)
ZEKB_UINT_OPERATION(Bit_and, kAnd)
ZEKB_UINT_OPERATION(Bit_or, kOr)
#undef ZEKB_UINT_OPERATION

// ===========================================================================
// ZEKB_Float_c

ZEKB_Float_c::ZEKB_Float_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements,
                           long is_typedef)
    : ZEKB_Var_c(parent, name, scope, 8, elements, is_typedef)
{
    // Eight bytes per element, the size of the double that Value() refers to.
    m_datatype = ZEKB_DT_FLOAT;
}

ZEKB_Float_c::ZEKB_Float_c(double value) : ZEKB_Var_c(ZEKB_DT_FLOAT, 8)
{
    Value() = value;
}

ZEKB_Var_c* ZEKB_Float_c::Alias()
{
    return new ZEKB_Float_c(this, ZEKB_ALIAS);
}
void ZEKB_Float_c::Set(ZEKB_Var_c* value)
{
    // A double represents every 32-bit int and uint exactly, so nothing is lost when one of those
    // is assigned.
    Value() = value->Float();
}
void ZEKB_Float_c::Set(double value)
{
    Value() = value;
}
void ZEKB_Float_c::Set(unsigned long value)
{
    Value() = static_cast<double>(value);
}
void ZEKB_Float_c::Set(long value)
{
    Value() = static_cast<double>(value);
}
void ZEKB_Float_c::Set(const ZEST_String& value)
{
    Value() = Text_to_float(value);
}
long ZEKB_Float_c::Int()
{
    // Truncates and may fail: 2.9 gives 2, while 3000000000.0 is refused here but accepted by
    // Uint().
    return zekb::To_int32(Value());
}
unsigned long ZEKB_Float_c::Uint()
{
    return zekb::To_uint32(Value());
}
double ZEKB_Float_c::Float()
{
    return Value();
}
long ZEKB_Float_c::Is_zero()
{
    // Negative zero counts as zero. NaN does not, and Is_true therefore holds for it.
    return Value() == 0.0 ? 1 : 0;
}
long ZEKB_Float_c::Is_true()
{
    return Value() != 0.0 ? 1 : 0;
}

ZEST_String& ZEKB_Float_c::String(ZEST_String& buffer)
{
    // The text has two decimals, so 3.14159 becomes "3.14", and reading it back does not restore
    // the value.
    buffer.Set(Value(), "%.2f");
    return buffer;
}

ZEKB_Var_c* ZEKB_Float_c::Equ(ZEKB_Var_c* other)
{
    // The other operand is widened to double and nothing is truncated, so there is no range to
    // check as in Compared. With NaN on either side, Neq holds and the other five comparisons do
    // not.
    return Answer(Value() == other->Float());
}
ZEKB_Var_c* ZEKB_Float_c::Neq(ZEKB_Var_c* other)
{
    return Answer(Value() != other->Float());
}
ZEKB_Var_c* ZEKB_Float_c::Geq(ZEKB_Var_c* other)
{
    return Answer(Value() >= other->Float());
}
ZEKB_Var_c* ZEKB_Float_c::Gtr(ZEKB_Var_c* other)
{
    return Answer(Value() > other->Float());
}
ZEKB_Var_c* ZEKB_Float_c::Lss(ZEKB_Var_c* other)
{
    return Answer(Value() < other->Float());
}
ZEKB_Var_c* ZEKB_Float_c::Leq(ZEKB_Var_c* other)
{
    return Answer(Value() <= other->Float());
}
void ZEKB_Float_c::Inc()
{
    Value() += 1.0;
}
void ZEKB_Float_c::Dec()
{
    Value() -= 1.0;
}
void ZEKB_Float_c::Clear()
{
    Value() = 0.0;
}
void ZEKB_Float_c::Deallocate_tmp()
{
    // Float temporaries have their own cache because their data block is 8 bytes and not 4.
    Recycle(this, zekb::g_state.m_float_cache);
}

void ZEKB_Float_c::Multiply(const ZEST_String& value)
{
    Value() *= Text_to_float(value);
}
void ZEKB_Float_c::Multiply(double value)
{
    Value() *= value;
}
void ZEKB_Float_c::Multiply(unsigned long value)
{
    Value() *= static_cast<double>(value);
}
void ZEKB_Float_c::Multiply(long value)
{
    Value() *= static_cast<double>(value);
}
void ZEKB_Float_c::Multiply(ZEKB_Var_c* value)
{
    // An int operand is widened, so the fraction survives: 1.5 times int 3 is 4.5. With the int on
    // the left, ZEKB_Int_c would truncate 1.5 and give 3.
    Value() *= value->Float();
}
void ZEKB_Float_c::Divide(const ZEST_String& value)
{
    const double d = Text_to_float(value);
    // Text that reads as 0, which includes text from which no number was stored, leaves the value
    // unchanged.
    if (d != 0.0)
        Value() /= d;
}
void ZEKB_Float_c::Divide(double value)
{
    // In IEEE arithmetic a zero divisor gives an infinity, or NaN for 0.0 / 0.0, and no message is
    // raised at this point. A later Int() or Uint() on such a value fails.
    Value() /= value;
}
void ZEKB_Float_c::Divide(unsigned long value)
{
    Value() /= static_cast<double>(value);
}
void ZEKB_Float_c::Divide(long value)
{
    Value() /= static_cast<double>(value);
}
void ZEKB_Float_c::Divide(ZEKB_Var_c* value)
{
    Value() /= value->Float();
}
void ZEKB_Float_c::Add(const ZEST_String& value)
{
    // Text from which zeut_atof stores nothing adds 0.0 and so changes nothing.
    Value() += Text_to_float(value);
}
void ZEKB_Float_c::Add(double value)
{
    Value() += value;
}
void ZEKB_Float_c::Add(unsigned long value)
{
    Value() += static_cast<double>(value);
}
void ZEKB_Float_c::Add(long value)
{
    Value() += static_cast<double>(value);
}
void ZEKB_Float_c::Add(ZEKB_Var_c* value)
{
    // The type of the left operand decides the result: float 1.5 plus int 2 is 3.5, but int 2 plus
    // float 1.5 is 3.
    Value() += value->Float();
}
void ZEKB_Float_c::Subtract(const ZEST_String& value)
{
    Value() -= Text_to_float(value);
}
void ZEKB_Float_c::Subtract(double value)
{
    Value() -= value;
}
void ZEKB_Float_c::Subtract(unsigned long value)
{
    Value() -= static_cast<double>(value);
}
void ZEKB_Float_c::Subtract(long value)
{
    Value() -= static_cast<double>(value);
}
void ZEKB_Float_c::Subtract(ZEKB_Var_c* value)
{
    // The operand may be this same variable, as it is read before the result is stored; a finite
    // value then becomes 0.
    Value() -= value->Float();
}
