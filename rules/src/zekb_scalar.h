// Scalar values read and written in place (not exported): the interpreter's
// tree walk and its compact statement form (zekb_program.h) share these
// readers and writers of int, uint and float elements, the exact numbers
// of + - * /, the comparison of two numbers and the guard of divisions, so
// that both compute exactly the same values.
//
// Int, uint and float variables keep their current element at Data() as an
// int32_t, a uint32_t and a double; these read and write them without the
// virtual getters and setters, with the getters' own conversions.
#pragma once

#include <cstdint>

#include "zekb_debug.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_state.h"
#include "zekb_var.h"
#include "zepr_tree.h"

namespace zekb {

inline int32_t As_int(const ZEKB_Var_c* v)
{
    return *reinterpret_cast<const int32_t*>(v->Data());
}
inline double As_float(const ZEKB_Var_c* v)
{
    return *reinterpret_cast<const double*>(v->Data());
}

// Float() of v.
inline double Float_of(ZEKB_Var_c* v)
{
    switch (v->Datatype()) {
    case ZEKB_DT_INT: return As_int(v);
    case ZEKB_DT_UINT: return *reinterpret_cast<const uint32_t*>(v->Data());
    case ZEKB_DT_FLOAT: return As_float(v);
    default: return v->Float();
    }
}

// A double truncated to int32_t; 7034 when it does not fit.
inline int32_t Truncated(double d)
{
    // Exactly the doubles whose truncation fits (NaN fails both tests); the
    // conversion itself truncates toward zero.
    if (d > -2147483649.0 && d < 2147483648.0)
        return static_cast<int32_t>(d);
    return To_int32(d);
}

// target->Set(value).
inline void Store(ZEKB_Var_c* target, ZEKB_Var_c* value)
{
    if (target->Datatype() == ZEKB_DT_INT) {
        if (value->Datatype() == ZEKB_DT_INT) {
            *reinterpret_cast<int32_t*>(target->Data()) = As_int(value);
            return;
        }
        if (value->Datatype() == ZEKB_DT_FLOAT) {
            *reinterpret_cast<int32_t*>(target->Data()) = Truncated(As_float(value));
            return;
        }
    } else if (target->Datatype() == ZEKB_DT_FLOAT && value->Datatype() == ZEKB_DT_FLOAT) {
        *reinterpret_cast<double*>(target->Data()) = As_float(value);
        return;
    }
    target->Set(value);
}

// Is_true() of v.
inline long Truth_of(ZEKB_Var_c* v)
{
    if (v == g_state.m_true)
        return 1;
    if (v == g_state.m_false)
        return 0;
    if (v->Datatype() == ZEKB_DT_INT)
        return As_int(v) != 0;
    return v->Is_true();
}

// The value of + - * / (and of their operands) while it is computed. The
// operators compute in floating point; while both operands and the result
// are integers within +-2^53, a double holds every one of them exactly and
// the floating-point operation gives the exact result, so the value is kept
// as that integer instead (i), with the same value and sign as the double.
// Any other value (a float operand, a division, a result beyond 2^53 or a
// negative zero) is the double d that the floating-point operations give.
struct Number {
    static constexpr int64_t kNotExact = INT64_MIN;
    static constexpr int64_t kLimit = int64_t{1} << 53;

    int64_t i;
    double d;

    static Number Exact(int64_t value) { return {value, 0}; }
    static Number Float(double value) { return {kNotExact, value}; }
    bool Is_exact() const { return i != kNotExact; }
    double Value() const { return Is_exact() ? static_cast<double>(i) : d; }
    // The int32_t the value is when an int variable takes it (7034 when it
    // does not fit, as for any double).
    int32_t Int() const
    {
        if (Is_exact() && i >= INT32_MIN && i <= INT32_MAX)
            return static_cast<int32_t>(i);
        return Truncated(Value());
    }
};

// a op b for + - * (opcode) of two Numbers: exact operands give an exact
// result while it stays within +-2^53 and is not the negative zero of a
// product with a negative factor; anything else is the double.
[[gnu::always_inline]] inline Number Combined(int32_t opcode, Number a, Number b)
{
    if (a.Is_exact() && b.Is_exact()) {
        int64_t r = 0;
        bool exact = true;
        switch (opcode) {
        case ZEKB_OP_ADD: r = a.i + b.i; break;
        case ZEKB_OP_SUBTRACT: r = a.i - b.i; break;
        default: exact = !__builtin_mul_overflow(a.i, b.i, &r) && !(r == 0 && (a.i < 0 || b.i < 0)); break;
        }
        if (exact && r >= -Number::kLimit && r <= Number::kLimit)
            return Number::Exact(r);
    }
    const double x = a.Value();
    const double y = b.Value();
    switch (opcode) {
    case ZEKB_OP_ADD: return Number::Float(x + y);
    case ZEKB_OP_SUBTRACT: return Number::Float(x - y);
    default: return Number::Float(x * y);
    }
}

// == != > < >= <= (116-121): whether the comparison holds.
// Two ints, or two doubles (a float compared with a number: what the float's
// comparisons do with the other's Float()).
template <typename T>
[[gnu::always_inline]] inline bool Holds(T a, T b, int32_t opcode)
{
    switch (opcode) {
    case ZEKB_OP_EQUAL: return a == b;
    case ZEKB_OP_NOT_EQUAL: return a != b;
    case ZEKB_OP_GREATER: return a > b;
    case ZEKB_OP_LESS: return a < b;
    case ZEKB_OP_GREATER_EQUAL: return a >= b;
    default: return a <= b;
    }
}

// *t op= v for += -= *= on two ints, with the 32-bit arithmetic that wraps
// of the int operations.
inline void Wrap_in_place(int32_t opcode, int32_t* t, int32_t v)
{
    const auto a = static_cast<uint32_t>(*t);
    const auto b = static_cast<uint32_t>(v);
    *t = static_cast<int32_t>(opcode == ZEKB_OP_ADD_ASSIGN ? a + b : opcode == ZEKB_OP_SUBTRACT_ASSIGN ? a - b : a * b);
}

// Runs a division-like operation: any failure becomes 8011 (a failure that
// already is 8011 goes on unchanged).
template <typename F>
void Guarded_division(F operation)
{
    try {
        operation();
    } catch (const ZEEX_Exception& e) {
        if (e.Status() == ZEKB_MSG_DIVISION)
            throw;
        Fail(ZEKB_MSG_DIVISION);
    }
}

inline bool Is_arithmetic(const zepr_tree* node)
{
    switch (node->opcode) {
    case ZEKB_OP_ADD:
    case ZEKB_OP_SUBTRACT:
    case ZEKB_OP_MULTIPLY:
    case ZEKB_OP_DIVIDE: return true;
    default: return false;
    }
}

inline bool Is_comparison(const zepr_tree* node)
{
    return node->opcode >= ZEKB_OP_EQUAL && node->opcode <= ZEKB_OP_LESS_EQUAL;
}

// The rule status a RETURN of the number d gives: d truncated, or 0 when no
// int holds it (NaN too): such a number, a byte count of 3000000000, is the
// rule's result and no status code, and returning it must not fail.
inline int32_t Status_of_number(double d)
{
    if (d > -2147483649.0 && d < 2147483648.0)
        return static_cast<int32_t>(d);
    return 0;
}

// RETURN's value value sets the status of the frame's rule: an int's value,
// a float truncated (Status_of_number), another numeric value's int, else 0.
inline void Set_return_status(zekb_frame_s& frame, ZEKB_Var_c* value)
{
    if (!frame.rule_record)
        return;
    long status = 0;
    switch (value->Datatype()) {
    case ZEKB_DT_INT: status = As_int(value); break;
    case ZEKB_DT_FLOAT: status = Status_of_number(As_float(value)); break;
    default: status = value->Is_numeric() ? value->Int() : 0; break;
    }
    frame.rule_record->status = static_cast<int32_t>(status);
}

// Whether somebody steps, traces the source or has set a break; when not,
// g_debug_watch goes down until one of them is turned on again.
bool Still_watching();

// Whether the check before each statement has anything to do: only while
// somebody steps, traces the source or has set a break.
inline bool Debug_watching()
{
    return g_debug_watch != 0 && Still_watching();
}

}  // namespace zekb
