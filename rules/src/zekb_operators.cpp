// The expression operators with handlers of their own: remainder, shifts,
// POW, the one-argument mathematical functions, IN and concatenation, and
// the names of the engine's status codes. Each handler evaluates its operand
// subtrees through the interpreter and leaves exactly one value in their
// place (Concat returns its value instead).
#include <charconv>
#include <cmath>
#include <cstdint>

#include "zekb_exec.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zepr_tree.h"
#include "zest_string.h"

using zekb::Eval;
using zekb::Held;

namespace {

// Evaluates the two operands of a binary node, left first; the left one
// keeps its position while the right one is evaluated.
struct Operands {
    explicit Operands(zepr_tree* node) : left(zekb::Operand(node->Child(0)))
    {
        zekb::Steady keep(left);
        right.Take(zekb::Operand(node->Child(1)));
        keep.Check();
    }
    Held left;
    Held right;
};

void Shift(zepr_tree* node, bool left_shift)
{
    Operands o(node);
    ZEKB_Var_c* l = o.left.Get();
    Held result;
    if (l->Is_int()) {
        const auto a = static_cast<uint32_t>(static_cast<int32_t>(l->Int()));
        const auto count = static_cast<uint32_t>(o.right->Int()) & 31u;
        const int32_t value = left_shift ? static_cast<int32_t>(a << count) : (static_cast<int32_t>(a) >> count);
        result.Take(ZEKB_Engine::Temp_int(static_cast<long>(value)));
    } else if (l->Is_uint() || l->Is_float()) {
        const auto a = static_cast<uint32_t>(l->Uint());
        const auto count = static_cast<uint32_t>(o.right->Uint()) & 31u;
        const uint32_t value = left_shift ? a << count : a >> count;
        result.Take(ZEKB_Engine::Temp_var(l->Datatype()));
        result->Set(static_cast<unsigned long>(value));
    } else {
        l->Invalid();
    }
    o.left.Drop();
    o.right.Drop();
    result.Push();
}

}  // namespace

void ZEKB_Engine::Mod(zepr_tree* node)
{
    zekb::Push(zekb::Remainder_value(node));
}

namespace {

// a % b of two ints: 8011 for a zero divisor and for INT_MIN % -1.
int32_t Int_remainder(int32_t a, int32_t b)
{
    if (b == 0 || (a == INT32_MIN && b == -1))
        zekb::Fail(ZEKB_MSG_DIVISION);
    return a % b;
}

int32_t As_int(const ZEKB_Var_c* v)
{
    return *reinterpret_cast<const int32_t*>(v->Data());
}

// l % r as a temporary of l's type for any other pair than two ints (int
// and uint only, else 8015 on l; any failure of a conversion is 8011).
ZEKB_Var_c* Remainder_temp(ZEKB_Var_c* l, ZEKB_Var_c* r)
{
    if (!l->Is_int() && !l->Is_uint())
        l->Invalid();
    Held result(ZEKB_Engine::Temp_var(l->Datatype()));
    try {
        if (l->Is_int()) {
            const auto a = static_cast<int32_t>(l->Int());
            const auto b = static_cast<int32_t>(r->Int());
            result->Set(static_cast<long>(Int_remainder(a, b)));
        } else {
            const auto a = static_cast<uint32_t>(l->Uint());
            const auto b = static_cast<uint32_t>(r->Uint());
            if (b == 0)
                zekb::Fail(ZEKB_MSG_DIVISION);
            result->Set(static_cast<unsigned long>(a % b));
        }
    } catch (const ZEEX_Exception& e) {
        if (e.Status() != ZEKB_MSG_DIVISION)
            zekb::Fail(ZEKB_MSG_DIVISION);
        throw;
    }
    return result.Give();
}

// The value of a remainder's result: an int or a uint, so its Float() is a
// whole number within the 32-bit ranges.
int64_t Whole_of(ZEKB_Var_c* v)
{
    return static_cast<int64_t>(v->Float());
}

bool Is_int_literal(const zepr_tree* node)
{
    return node->opcode == 0 && node->count == ZEPR_LEAF_INT;
}

}  // namespace

ZEKB_Var_c* zekb::Remainder_value(zepr_tree* node)
{
    Operands o(node);
    ZEKB_Var_c* l = o.left.Get();
    ZEKB_Var_c* r = o.right.Get();
    if (l->Datatype() == ZEKB_DT_INT && r->Datatype() == ZEKB_DT_INT)
        return ZEKB_Engine::Temp_int(static_cast<long>(Int_remainder(As_int(l), As_int(r))));  // read in place
    ZEKB_Var_c* result = Remainder_temp(l, r);
    o.left.Drop();
    o.right.Drop();
    return result;
}

int64_t zekb::Remainder_whole(zepr_tree* node)
{
    zepr_tree* right = node->Child(1);
    if (Is_int_literal(right)) {
        // A literal divisor needs neither its constant nor a steady left.
        Held left(zekb::Operand(node->Child(0)));
        if (left->Datatype() == ZEKB_DT_INT)
            return Int_remainder(As_int(left.Get()), right->int_value);
        Held divisor(zekb::Constant(right));
        Held result(Remainder_temp(left.Get(), divisor.Get()));
        left.Drop();
        return Whole_of(result.Get());
    }
    Operands o(node);
    ZEKB_Var_c* l = o.left.Get();
    ZEKB_Var_c* r = o.right.Get();
    if (l->Datatype() == ZEKB_DT_INT && r->Datatype() == ZEKB_DT_INT)
        return Int_remainder(As_int(l), As_int(r));
    Held result(Remainder_temp(l, r));
    o.left.Drop();
    o.right.Drop();
    return Whole_of(result.Get());
}

double zekb::Remainder_float(zepr_tree* node)
{
    return static_cast<double>(Remainder_whole(node));
}

void ZEKB_Engine::Shift_left(zepr_tree* node)
{
    Shift(node, true);
}

void ZEKB_Engine::Shift_right(zepr_tree* node)
{
    Shift(node, false);
}

void ZEKB_Engine::Power(zepr_tree* node)
{
    Operands o(node);
    const double value = std::pow(o.left->Float(), o.right->Float());
    Held result(Temp_int(static_cast<long>(zekb::To_int32(value))));
    o.left.Drop();
    o.right.Drop();
    result.Push();
}

void ZEKB_Engine::Math_operations(zepr_tree* node)
{
    Held value(zekb::Operand(node->Child(0)));
    const double x = value->Float();
    double y = 0.0;
    switch (node->opcode) {
    case ZEKB_OP_ABS: y = std::fabs(x); break;
    case ZEKB_OP_LOG: y = std::log10(x); break;
    case ZEKB_OP_LN: y = std::log(x); break;
    case ZEKB_OP_EXP: y = std::exp(x); break;
    default: y = std::sqrt(x); break;
    }
    Held result(Temp_float(y));
    value.Drop();
    result.Push();
}

void ZEKB_Engine::In_clause(zepr_tree* node)
{
    Held tested(zekb::Operand(node->Child(0)));
    zekb::Steady keep(tested);
    bool match = false;
    for (unsigned i = 1; i < node->count && !match; ++i) {
        Held candidate(zekb::Operand(node->Child(i)));
        keep.Check();
        ZEKB_Var_c* x = tested.Get();
        ZEKB_Var_c* c = candidate.Get();
        switch (x->Datatype()) {
        case ZEKB_DT_INT: match = x->Int() == c->Int(); break;
        case ZEKB_DT_UINT: match = x->Uint() == c->Uint(); break;
        case ZEKB_DT_FLOAT: match = x->Float() == c->Float(); break;
        case ZEKB_DT_STRING: match = c->String().View() == x->String().View(); break;
        default: x->Invalid();
        }
    }
    tested.Drop();
    Push_arg(match ? True() : False());
}

ZEKB_Var_c* ZEKB_Engine::Concat(zepr_tree* node, long first)
{
    return zekb::Concatenation(node, first);
}

ZEKB_Var_c* zekb::Concatenation(zepr_tree* node, long first)
{
    Held result(ZEKB_Engine::Temp_string());
    ZEST_String& text = result->String();
    for (unsigned i = static_cast<unsigned>(first); i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->IsLeaf() && child->count == ZEPR_LEAF_STRING) {
            // A string literal: its text as it stands, without a constant.
            text += *child->string_value;
            continue;
        }
        Held part(zekb::Operand(node->Child(i)));
        ZEKB_Var_c* p = part.Get();
        const zekb_dt_e type = p->Datatype();
        if (type == ZEKB_DT_INT || type == ZEKB_DT_UINT) {
            // "%ld" / "%lu", without the detour over printf.
            char digits[24];
            char* const end = type == ZEKB_DT_INT
                ? std::to_chars(digits, digits + sizeof(digits), As_int(p)).ptr
                : std::to_chars(digits, digits + sizeof(digits), *reinterpret_cast<const uint32_t*>(p->Data())).ptr;
            text.Concatenate(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        } else if (type == ZEKB_DT_STRING) {
            text += p->String();
        } else {
            ZEST_String scratch;
            text += p->String(scratch);
        }
    }
    return result.Give();
}

ZEST_String ZEKB_Engine::Get_error_name(long code)
{
    switch (code) {
    case 1: return ZEST_String("success");
    case 2: return ZEST_String("no_action");
    case 4: return ZEST_String("end_of_data");
    case 8: return ZEST_String("error");
    case 16: return ZEST_String("not_found");
    default: {
        ZEST_String text;
        text.Set(code, "%ld");
        return text;
    }
    }
}
