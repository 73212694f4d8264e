// The statement interpreter: ZEKB_Engine::Execute walks a syntax tree of the
// rule language and carries it out. One function serves statements and
// expressions; it dispatches on the node's opcode, carries out the simple
// nodes itself (literals, variable references, assignments, arithmetic,
// comparisons, logic, casts, engine statements, the small intrinsics) and
// hands the others to the operators, the control statements, the
// declarations, the calls and the intrinsics of their own sources.
//
// Every expression node leaves exactly one value on the operand stack; a
// statement leaves the stack as it found it. Values popped by a handler are
// owned by a zekb::Held until they are released or pushed again.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "zear_array.h"
#include "zedt_date.h"
#include "zefl_channel.h"
#include "zefl_file.h"
#include "zekb_binding.h"
#include "zekb_control.h"
#include "zekb_debug.h"
#include "zekb_exec.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_rules_internal.h"
#include "zekb_scalar.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"

using zekb::Eval;
using zekb::Held;

zekb::Transfer zekb::g_transfer = zekb::Transfer::None;

// ---------------------------------------------------------------------------
// Shared helpers

void zekb::Cut_stack(ZEKB_Var_c** mark)
{
    while (zekb::g_state.m_arg_stack > mark) {
        ZEKB_Var_c* v = ZEKB_Engine::Pop_arg();
        if (v)
            v->Deallocate_tmp();
    }
}

ZEKB_Var_c* zekb::Copy_of(ZEKB_Var_c* v)
{
    // An int or a float (a by-value argument, mostly) is copied in place,
    // without the virtual setter.
    switch (v->Datatype()) {
    case ZEKB_DT_INT: return ZEKB_Engine::Temp_int(*reinterpret_cast<const int32_t*>(v->Data()));
    case ZEKB_DT_FLOAT: return ZEKB_Engine::Temp_float(*reinterpret_cast<const double*>(v->Data()));
    default: break;
    }
    if (v->Is_struct())
        v->Invalid();
    return ZEKB_Engine::Temp_var(v);
}

// ---------------------------------------------------------------------------
// Scalar values read in place (zekb_scalar.h)

using zekb::As_float;
using zekb::As_int;
using zekb::Float_of;
using zekb::Guarded_division;
using zekb::Holds;
using zekb::Is_arithmetic;
using zekb::Is_comparison;
using zekb::Number;
using zekb::Store;
using zekb::Truncated;
using zekb::Truth_of;
using zekb::Wrap_in_place;

// ---------------------------------------------------------------------------
// Constants of literal leaves

// How many outermost Execute calls are under way (0: no statement runs).
int zekb::g_execute_depth = 0;

namespace {

// One slot per literal leaf seen lately. A leaf released and another made at
// its address is told apart by its value.
struct Constant_slot {
    const zepr_tree* leaf = nullptr;
    ZEKB_Var_c* value = nullptr;
    uint16_t type = 0;
    int32_t int_value = 0;
    double float_value = 0;
    uint64_t evicted_in = 0;  // the outermost statement that last evicted it
};

constexpr std::size_t kConstantSlots = 1024;
Constant_slot g_constants[kConstantSlots];
std::size_t g_constant_slots_used = kConstantSlots;

// Two literals of one expression can share a slot, and the first one's
// constant may be held while the second is evaluated: a constant evicted
// from its slot is therefore kept on this list until no statement runs (the
// next outermost Execute frees it). A slot evicts at most once per outermost
// statement (a colliding literal gets a temporary after that), so the list
// never holds more than one value per slot. A plain array: it is never
// destroyed, so what it keeps at exit is still reachable, like the slots.
ZEKB_Var_c* g_retired_constants[kConstantSlots];
std::size_t g_retired_count = 0;
uint64_t g_constant_generation = 1;
using zekb::g_execute_depth;

void Free_retired_constants()
{
    for (std::size_t i = 0; i < g_retired_count; ++i)
        delete g_retired_constants[i];
    g_retired_count = 0;
    ++g_constant_generation;
}

std::size_t Slot_of(const void* p, std::size_t slots)
{
    const auto a = reinterpret_cast<uintptr_t>(p);
    return ((a >> 4) ^ (a >> 14)) & (slots - 1);
}

// Equal texts; names are short, so a plain loop beats a library call.
inline bool Same_text(const ZEST_String& a, const ZEST_String& b)
{
    const std::string_view x = a.View();
    const std::string_view y = b.View();
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

bool Slot_holds(const Constant_slot& s, const zepr_tree* leaf)
{
    if (s.leaf != leaf || s.type != leaf->count)
        return false;
    switch (leaf->count) {
    case ZEPR_LEAF_INT: return s.int_value == leaf->int_value;
    case ZEPR_LEAF_FLOAT: return std::memcmp(&s.float_value, &leaf->float_value, sizeof(double)) == 0;
    default: return Same_text(s.value->String(), *leaf->string_value);
    }
}

}  // namespace

ZEKB_Var_c* zekb::Leaf_temporary(const zepr_tree* leaf)
{
    switch (leaf->count) {
    case ZEPR_LEAF_INT: return ZEKB_Engine::Temp_int(static_cast<long>(leaf->int_value));
    case ZEPR_LEAF_FLOAT: return ZEKB_Engine::Temp_float(leaf->float_value);
    case ZEPR_LEAF_STRING: return ZEKB_Engine::Temp_string(*leaf->string_value);
    default: return nullptr;
    }
}

ZEKB_Var_c* zekb::Constant(const zepr_tree* leaf)
{
    Constant_slot& s = g_constants[Slot_of(leaf, g_constant_slots_used)];
    if (s.value && Slot_holds(s, leaf))
        return s.value;
    // Outside any statement nothing frees an evicted constant, and within
    // one a slot evicts once: a colliding literal then gets a temporary.
    if (s.value && (g_execute_depth == 0 || s.evicted_in == g_constant_generation))
        return Leaf_temporary(leaf);
    // Constants live on the heap, not in the state's pools: they outlive it.
    ZEKB_Var_c::Hide_cache();
    ZEKB_Var_c* value = nullptr;
    try {
        switch (leaf->count) {
        case ZEPR_LEAF_INT: value = new ZEKB_Int_c(static_cast<long>(leaf->int_value)); break;
        case ZEPR_LEAF_FLOAT: value = new ZEKB_Float_c(leaf->float_value); break;
        default: value = new ZEKB_Str_c(*leaf->string_value); break;
        }
    } catch (...) {
        ZEKB_Var_c::Restore_cache();
        throw;
    }
    ZEKB_Var_c::Restore_cache();
    value->Hide_tmp();  // not a temporary: releasing it does nothing
    if (s.value) {
        g_retired_constants[g_retired_count++] = s.value;
        s.evicted_in = g_constant_generation;
    }
    s.value = value;
    s.leaf = leaf;
    s.type = leaf->count;
    s.int_value = leaf->count == ZEPR_LEAF_INT ? leaf->int_value : 0;
    s.float_value = leaf->count == ZEPR_LEAF_FLOAT ? leaf->float_value : 0.0;
    return value;
}

// ---------------------------------------------------------------------------
// Variable references

namespace {

void Push_leaf(zepr_tree* leaf)
{
    if (ZEKB_Var_c* value = zekb::Leaf_temporary(leaf))
        zekb::Push(value);
}

// The variable a reference node (opcode 89) names, positioned on the
// selected elements: each name is looked up under the variable found before
// it (a field of that structure); a subscript selects an element.
ZEKB_Var_c* Reference_path(zepr_tree* node);

[[gnu::always_inline]] inline ZEKB_Var_c* Reference(zepr_tree* node)
{
    if (node->count == 1) {
        // A plain name, the most frequent reference.
        ZEKB_Var_c* found = zekb::Bound_variable(node, node->Child(0), nullptr);
        if (found->Element() != 0 || found->Parent())
            found->Element(0);
        return found;
    }
    return Reference_path(node);
}

// ZEKB_Engine::Integer of a subscript, an int literal or the plain name of
// an int variable taken without the call.
inline long Subscript_value(zepr_tree* node)
{
    if (node->opcode == 0 && node->count == ZEPR_LEAF_INT)
        return node->int_value;
    if (node->opcode == ZEKB_OP_VARIABLE && node->count == 1) {
        ZEKB_Var_c* v = Reference(node);
        if (v->Datatype() == ZEKB_DT_INT)
            return As_int(v);
    }
    return ZEKB_Engine::Integer(node);
}

// A reference with subscripts or fields.
ZEKB_Var_c* Reference_path(zepr_tree* node)
{
    if (node->count == 2) {
        // One subscripted name, a[i], the most frequent path: what the loop
        // below does for it, without the loop.
        zepr_tree* name = node->Child(0);
        zepr_tree* subscript = node->Child(1);
        if (name->IsLeaf() && name->count == ZEPR_LEAF_STRING && subscript->opcode == ZEKB_OP_SUBSCRIPT) {
            ZEKB_Var_c* found = zekb::Bound_variable(name, name, nullptr);
            found->Element(Subscript_value(subscript->Child(0)));
            return found;
        }
    }
    ZEKB_Var_c* var = nullptr;
    const unsigned n = node->count;
    unsigned i = 0;
    while (i < n) {
        zepr_tree* name = node->Child(i++);
        if (!name->IsLeaf() || name->count != ZEPR_LEAF_STRING)
            continue;
        ZEKB_Var_c* found = zekb::Bound_variable(name, name, var);
        if (i < n && node->Child(i)->opcode == ZEKB_OP_SUBSCRIPT) {
            const long index = Subscript_value(node->Child(i++)->Child(0));
            found->Element(index);
        } else if (found->Element() != 0 || found->Parent()) {
            found->Element(0);
        }
        var = found;
    }
    return var;
}

// zekb::Operand with a variable reference, the most frequent operand, taken
// without the call.
inline ZEKB_Var_c* Operand_of(zepr_tree* node)
{
    return node->opcode == ZEKB_OP_VARIABLE ? Reference(node) : zekb::Operand(node);
}

ZEKB_Var_c* Arithmetic(zepr_tree* node);
ZEKB_Var_c* Compare(zepr_tree* node);
double Arithmetic_value(zepr_tree* node);

Number Number_value(zepr_tree* node);

// The text of a value (its own text for a string).
const ZEST_String& Text_of(ZEKB_Var_c* v, ZEST_String& buffer)
{
    return v->String(buffer);
}

// ---------------------------------------------------------------------------
// Assignments

// An assignment statement of arithmetic: the float result goes straight into
// an int or float target.
[[gnu::noinline]] void Assign_number(zepr_tree* node)
{
    const Number n = Number_value(node->Child(1));
    ZEKB_Var_c* target = Reference(node->Child(0));
    if (target->Datatype() == ZEKB_DT_INT) {
        *reinterpret_cast<int32_t*>(target->Data()) = n.Int();
    } else if (target->Datatype() == ZEKB_DT_FLOAT) {
        *reinterpret_cast<double*>(target->Data()) = n.Value();
    } else {
        Held value(ZEKB_Engine::Temp_float(n.Value()));
        target->Set(value.Get());
    }
}

// Any other assignment (see Assign). When the value is the target itself
// (another element of the same array), an alias keeps the target's position
// while the value is evaluated once more.
[[gnu::noinline]] void Assign_value(zepr_tree* node, bool push)
{
    Held value(Operand_of(node->Child(1)));
    ZEKB_Var_c* target = Reference(node->Child(0));
    if (target != value.Get()) {
        ZEKB_Var_c* v = value.Get();
        if (value.Is_temp() && !v->Is_alias() && v->Datatype() == ZEKB_DT_STRING &&
            target->Datatype() == ZEKB_DT_STRING && !target->Is_typedef()) {
            // A text computed for this assignment: the target takes it over
            // and the temporary keeps the old text (cleared when reused).
            std::swap(*reinterpret_cast<ZEST_String**>(target->Data()), *reinterpret_cast<ZEST_String**>(v->Data()));
        } else {
            Store(target, v);
        }
        if (push)
            ZEKB_Engine::Push_arg(target);
        return;
    }
    value.Give_hidden();  // the target itself: nothing to release
    Held alias(target->Alias());
    Held again(Eval(node->Child(1)));
    alias->Set(again.Get());
    if (push)
        alias.Push();
}

// target = value (100) and, inside an expression (113), the same followed by
// pushing the target.
inline void Assign(zepr_tree* node, bool push)
{
    if (!push && Is_arithmetic(node->Child(1)))
        Assign_number(node);
    else
        Assign_value(node, push);
}

// target op= v.
void Apply_compound(int32_t opcode, ZEKB_Var_c* target, ZEKB_Var_c* v)
{
    if (target->Datatype() == ZEKB_DT_INT && v->Datatype() == ZEKB_DT_INT && opcode != ZEKB_OP_DIVIDE_ASSIGN) {
        Wrap_in_place(opcode, reinterpret_cast<int32_t*>(target->Data()), As_int(v));
        return;
    }
    switch (opcode) {
    case ZEKB_OP_ADD_ASSIGN: target->Add(v); break;
    case ZEKB_OP_SUBTRACT_ASSIGN: target->Subtract(v); break;
    case ZEKB_OP_MULTIPLY_ASSIGN: target->Multiply(v); break;
    default: Guarded_division([&] { target->Divide(v); }); break;
    }
}

// += -= *= /= (102, 104, 105, 106).
[[gnu::noinline]] void Compound(zepr_tree* node)
{
    if (Is_arithmetic(node->Child(1))) {
        // The float result goes straight into an int or float target (what
        // the operation does with a float operand). An exact result that fits
        // an int is what an int target's operation takes of the double.
        const Number n = Number_value(node->Child(1));
        ZEKB_Var_c* target = Reference(node->Child(0));
        if (target->Datatype() == ZEKB_DT_INT && n.Is_exact() && n.i >= INT32_MIN && n.i <= INT32_MAX &&
            node->opcode != ZEKB_OP_DIVIDE_ASSIGN) {
            Wrap_in_place(node->opcode, reinterpret_cast<int32_t*>(target->Data()), static_cast<int32_t>(n.i));
            return;
        }
        const double d = n.Value();
        if (target->Datatype() == ZEKB_DT_INT || target->Datatype() == ZEKB_DT_FLOAT) {
            switch (node->opcode) {
            case ZEKB_OP_ADD_ASSIGN: target->Add(d); break;
            case ZEKB_OP_SUBTRACT_ASSIGN: target->Subtract(d); break;
            case ZEKB_OP_MULTIPLY_ASSIGN: target->Multiply(d); break;
            default: Guarded_division([&] { target->Divide(d); }); break;
            }
            return;
        }
        Held value(ZEKB_Engine::Temp_float(d));
        Apply_compound(node->opcode, target, value.Get());
        return;
    }
    // The value keeps its element while the target is evaluated.
    Held value(Operand_of(node->Child(1)));
    zekb::Steady keep(value);
    ZEKB_Var_c* target = Reference(node->Child(0));
    keep.Check();
    Apply_compound(node->opcode, target, value.Get());
}

// The remainder of left by right as the % operator computes it, stored into
// result (a variable of left's type): int and uint only, else 8015 on left;
// any failure of the division or of a conversion is 8011.
void Remainder(ZEKB_Var_c* left, ZEKB_Var_c* right, ZEKB_Var_c* result)
{
    if (left->Is_int()) {
        Guarded_division([&] {
            const auto a = static_cast<int32_t>(left->Int());
            const auto b = static_cast<int32_t>(right->Int());
            if (b == 0 || (a == INT32_MIN && b == -1))
                zekb::Fail(ZEKB_MSG_DIVISION);
            result->Set(static_cast<long>(a % b));
        });
    } else if (left->Is_uint()) {
        Guarded_division([&] {
            const auto a = static_cast<uint32_t>(left->Uint());
            const auto b = static_cast<uint32_t>(right->Uint());
            if (b == 0)
                zekb::Fail(ZEKB_MSG_DIVISION);
            result->Set(static_cast<unsigned long>(a % b));
        });
    } else {
        left->Invalid();
    }
}

// ++ and -- as statements (INCREMENT, DECREMENT).
[[gnu::noinline]] void Step(zepr_tree* node)
{
    ZEKB_Var_c* v = Reference(node->Child(0));
    const bool up = node->opcode == ZEKB_OP_INCREMENT;
    if (v->Datatype() == ZEKB_DT_INT) {
        // What Inc and Dec do: 32-bit arithmetic that wraps.
        auto* value = reinterpret_cast<int32_t*>(v->Data());
        *value = static_cast<int32_t>(static_cast<uint32_t>(*value) + (up ? 1u : ~0u));
    } else if (up) {
        v->Inc();
    } else {
        v->Dec();
    }
}

// %= (107): the target takes the remainder of itself by the value.
void Remainder_assign(zepr_tree* node)
{
    Held value(Operand_of(node->Child(1)));
    zekb::Steady keep(value);
    ZEKB_Var_c* target = Reference(node->Child(0));
    keep.Check();
    Remainder(target, value.Get(), target);
}

// ---------------------------------------------------------------------------
// Operators of the interpreter

double Arithmetic_value(zepr_tree* node);

// The Float() of an operand of the arithmetic operators (nested arithmetic
// computed without a temporary). With guarded, a failure of the conversion
// is a division failure (8011), as the division reads its right operand.
double Float_operand(zepr_tree* node, bool guarded)
{
    if (Is_arithmetic(node))
        return Arithmetic_value(node);
    if (node->opcode == ZEKB_OP_MODULO)
        return zekb::Remainder_float(node);
    if (node->opcode == ZEKB_OP_VARIABLE) {
        // A variable (never a temporary) read in place when it is a number.
        ZEKB_Var_c* v = Reference(node);
        switch (v->Datatype()) {
        case ZEKB_DT_INT: return As_int(v);
        case ZEKB_DT_UINT: return *reinterpret_cast<const uint32_t*>(v->Data());
        case ZEKB_DT_FLOAT: return As_float(v);
        default: break;
        }
        if (!guarded)
            return v->Float();
        double d = 0;
        Guarded_division([&] { d = v->Float(); });
        return d;
    }
    if (node->opcode == 0) {
        // A number literal needs no constant object.
        if (node->count == ZEPR_LEAF_INT)
            return node->int_value;
        if (node->count == ZEPR_LEAF_FLOAT)
            return node->float_value;
    }
    Held value(Operand_of(node));
    if (!guarded)
        return Float_of(value.Get());
    double d = 0;
    Guarded_division([&] { d = Float_of(value.Get()); });
    return d;
}

// An operand of + - * /: what Float_operand gives, as a Number.
Number Number_operand(zepr_tree* node)
{
    switch (node->opcode) {
    case ZEKB_OP_ADD:
    case ZEKB_OP_SUBTRACT:
    case ZEKB_OP_MULTIPLY:
    case ZEKB_OP_DIVIDE: return Number_value(node);
    case ZEKB_OP_MODULO: return Number::Exact(zekb::Remainder_whole(node));
    case ZEKB_OP_VARIABLE: {
        ZEKB_Var_c* v = Reference(node);
        switch (v->Datatype()) {
        case ZEKB_DT_INT: return Number::Exact(As_int(v));
        case ZEKB_DT_UINT: return Number::Exact(*reinterpret_cast<const uint32_t*>(v->Data()));
        case ZEKB_DT_FLOAT: return Number::Float(As_float(v));
        default: return Number::Float(v->Float());
        }
    }
    case 0:
        if (node->count == ZEPR_LEAF_INT)
            return Number::Exact(node->int_value);
        break;
    default: break;
    }
    return Number::Float(Float_operand(node, false));
}

// Number_operand with the frequent operands taken without the call: an int
// literal, a plain name of an int or float variable, and the remainder of an
// int variable by a literal that cannot fail.
[[gnu::always_inline]] inline Number Quick_operand(zepr_tree* node)
{
    if (node->opcode == ZEKB_OP_VARIABLE && node->count == 1) {
        ZEKB_Var_c* v = Reference(node);
        switch (v->Datatype()) {
        case ZEKB_DT_INT: return Number::Exact(As_int(v));
        case ZEKB_DT_FLOAT: return Number::Float(As_float(v));
        default: return Number_operand(node);
        }
    } else if (node->opcode == 0) {
        if (node->count == ZEPR_LEAF_INT)
            return Number::Exact(node->int_value);
    } else if (node->opcode == ZEKB_OP_MODULO) {
        zepr_tree* left = node->Child(0);
        zepr_tree* right = node->Child(1);
        if (left->opcode == ZEKB_OP_VARIABLE && left->count == 1 && right->opcode == 0 &&
            right->count == ZEPR_LEAF_INT && right->int_value != 0 && right->int_value != -1) {
            ZEKB_Var_c* v = Reference(left);
            if (v->Datatype() == ZEKB_DT_INT)
                return Number::Exact(As_int(v) % right->int_value);
        }
    }
    return Number_operand(node);
}

// + - * / (111, 112, 122, 123) in floating point: the left operand is
// evaluated and converted, then the right one. Exact operands of + - * give
// an exact result while it stays within +-2^53 and is not the negative zero
// of a product with a negative factor.
Number Number_value(zepr_tree* node)
{
    const Number a = Quick_operand(node->Child(0));
    if (node->opcode == ZEKB_OP_DIVIDE)
        return Number::Float(a.Value() / Float_operand(node->Child(1), true));
    const Number b = Quick_operand(node->Child(1));
    return zekb::Combined(node->opcode, a, b);
}

double Arithmetic_value(zepr_tree* node)
{
    return Number_value(node).Value();
}

// The same as a float temporary.
ZEKB_Var_c* Arithmetic(zepr_tree* node)
{
    return ZEKB_Engine::Temp_float(Arithmetic_value(node));
}

// A comparison's answer: the predefined true or false (Compare), or its
// truth (Comparison_holds, for a condition).
inline ZEKB_Var_c* Answer_of(bool holds, ZEKB_Var_c*)
{
    return holds ? zekb::g_state.m_true : zekb::g_state.m_false;
}
inline bool Answer_of(bool holds, bool)
{
    return holds;
}
inline ZEKB_Var_c* Answer_of(ZEKB_Var_c* answer, ZEKB_Var_c*)
{
    return answer;
}
inline bool Answer_of(ZEKB_Var_c* answer, bool)
{
    return Truth_of(answer) != 0;
}

template <typename Answer>
Answer Compared(zepr_tree* node)
{
    Held left(Operand_of(node->Child(0)));
    zepr_tree* right_node = node->Child(1);
    if (right_node->opcode == 0 && right_node->count == ZEPR_LEAF_INT) {
        if (left->Datatype() == ZEKB_DT_INT)
            return Answer_of(Holds<int32_t>(As_int(left.Get()), right_node->int_value, node->opcode), Answer());
        if (left->Datatype() == ZEKB_DT_FLOAT)
            return Answer_of(Holds<double>(As_float(left.Get()), right_node->int_value, node->opcode), Answer());
    }
    zekb::Steady keep(left);
    Held right(Operand_of(right_node));
    keep.Check();
    ZEKB_Var_c* l = left.Get();
    ZEKB_Var_c* r = right.Get();
    const zekb_dt_e rt = r->Datatype();
    if (l->Datatype() == ZEKB_DT_INT && rt == ZEKB_DT_INT)
        return Answer_of(Holds<int32_t>(As_int(l), As_int(r), node->opcode), Answer());
    if (l->Datatype() == ZEKB_DT_FLOAT && (rt == ZEKB_DT_INT || rt == ZEKB_DT_UINT || rt == ZEKB_DT_FLOAT))
        return Answer_of(Holds<double>(As_float(l), Float_of(r), node->opcode), Answer());
    ZEKB_Var_c* answer = nullptr;
    switch (node->opcode) {
    case ZEKB_OP_EQUAL: answer = l->Equ(r); break;
    case ZEKB_OP_NOT_EQUAL: answer = l->Neq(r); break;
    case ZEKB_OP_GREATER: answer = l->Gtr(r); break;
    case ZEKB_OP_LESS: answer = l->Lss(r); break;
    case ZEKB_OP_GREATER_EQUAL: answer = l->Geq(r); break;
    default: answer = l->Leq(r); break;
    }
    return Answer_of(answer, Answer());
}

ZEKB_Var_c* Compare(zepr_tree* node)
{
    return Compared<ZEKB_Var_c*>(node);
}

// The truth of a comparison used as a condition (no true or false object
// taken when both sides are numbers).
[[gnu::noinline]] bool Comparison_holds(zepr_tree* node)
{
    return Compared<bool>(node);
}

// The truth of any other condition.
[[gnu::noinline]] long Truth_of_operand(zepr_tree* node)
{
    Held value(Operand_of(node));
    return Truth_of(value.Get());
}

// && (127) and || (133), evaluating the right side only when needed.
void Logic(zepr_tree* node)
{
    const bool is_and = node->opcode == ZEKB_OP_LOGICAL_AND;
    bool truth = ZEKB_Engine::Boolean(node->Child(0)) != 0;
    if (truth == is_and)
        truth = ZEKB_Engine::Boolean(node->Child(1)) != 0;
    ZEKB_Engine::Push_arg(truth ? ZEKB_Engine::True() : ZEKB_Engine::False());
}

// - a (129): a temporary of a's type holding a's value times -1. The
// negative of the most negative int is no int: it is the float 2147483648,
// as the arithmetic operators give it (an int variable assigned it fails
// with 7034), never the int wrapped back to itself. A literal's integer
// leaf holds the unsigned value written: -2147483648 is that int.
void Negate(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
    const bool literal = node->Child(0)->IsLeaf();
    if (!literal && value->Datatype() == ZEKB_DT_INT && As_int(value.Get()) == INT32_MIN) {
        Held result(ZEKB_Engine::Temp_float(2147483648.0));
        value.Drop();
        result.Push();
        return;
    }
    if (!value.Is_temp())
        value.Take(zekb::Copy_of(value.Get()));
    value->Multiply(-1L);
    value.Push();
}

// ~ a (130).
void Complement(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
    if (!value.Is_temp()) {
        Held copy(ZEKB_Engine::Temp_var(ZEKB_DT_UINT));
        copy->Set(value.Get());
        value.Take(copy.Give());
    }
    value->Bit_negation();
    value.Push();
}

// ! a (136).
void Not(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
    Held result(ZEKB_Engine::Temp_int(value->Is_zero()));
    value.Drop();
    result.Push();
}

// a++ and a-- inside an expression (131, 132): the old value.
void Postfix(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
    Held old(zekb::Copy_of(value.Get()));
    if (node->opcode == ZEKB_OP_POST_INCREMENT)
        value->Inc();
    else
        value->Dec();
    value.Drop();
    old.Push();
}

// The casts (140-144).
void Cast(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
    ZEKB_Var_c* v = value.Get();
    Held result;
    switch (node->opcode) {
    case ZEKB_OP_CAST_HANDLE:
        if (v->Is_handle())
            break;
        result.Take(ZEKB_Engine::Alloc_tmp_handle(v->Handle()));
        break;
    case ZEKB_OP_CAST_FLOAT:
        if (v->Is_float())
            break;
        result.Take(ZEKB_Engine::Temp_float(v->Float()));
        break;
    case ZEKB_OP_CAST_INT:
        if (v->Is_int())
            break;
        result.Take(ZEKB_Engine::Temp_int(v->Int()));
        break;
    case ZEKB_OP_CAST_UINT:
        if (v->Is_uint())
            break;
        result.Take(ZEKB_Engine::Temp_uint(v->Uint()));
        break;
    default: {
        if (v->Is_string())
            break;
        ZEST_String text;
        result.Take(ZEKB_Engine::Temp_string(Text_of(v, text)));
        break;
    }
    }
    if (result.Get()) {
        value.Drop();
        result.Push();
    } else {
        value.Push();
    }
}

// ---------------------------------------------------------------------------
// Intrinsics carried out by the interpreter itself

// MAKEUPPER, MAKELOWER, TRIMLEFT, TRIMRIGHT (36-39): a string value changes
// in place.
void Edit_text(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
    if (!value->Is_string())
        return;
    ZEST_String& text = value->String();
    switch (node->opcode) {
    case ZEKB_OP_MAKEUPPER: text.UpCase(); break;
    case ZEKB_OP_MAKELOWER: text.DownCase(); break;
    case ZEKB_OP_TRIMLEFT: text.TrimLeading(); break;
    default: text.TrimTrailing(); break;
    }
}

// A value evaluated before a variable reference that might move it: a
// variable is replaced by an alias that keeps its position.
void Hold_steady(Held& value, zepr_tree* node)
{
    value.Take(Eval(node));
    if (!value.Is_temp()) {
        ZEKB_Var_c* v = value.Get();
        value.Give_hidden();
        value.Take(v->Alias());
    }
}

// STRCPY, STRCAT (41, 42): the variable stays on the stack as the result.
void Copy_text(zepr_tree* node)
{
    Held value;
    Hold_steady(value, node->Child(1));
    ZEKB_Var_c* target = Reference(node->Child(0));
    if (node->opcode == ZEKB_OP_STRCPY)
        target->Strcpy(value.Get());
    else
        target->Strcat(value.Get());
    value.Drop();
    ZEKB_Engine::Push_arg(target);
}

// FORMAT(value, format) (43): the value formatted by a pattern that must
// hold one conversion suiting the value.
void Format(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
    Held pattern(Eval(node->Child(1)));
    ZEST_String buffer;
    const ZEST_String& fmt = Text_of(pattern.Get(), buffer);
    ZEKB_Var_c* v = value.Get();
    ZEST_String text;
    try {
        switch (v->Datatype()) {
        case ZEKB_DT_INT: text.Set(v->Int(), fmt.Text()); break;
        case ZEKB_DT_UINT: text.Set(v->Uint(), fmt.Text()); break;
        case ZEKB_DT_HANDLE:
            text.Set(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(v->Handle())), fmt.Text());
            break;
        case ZEKB_DT_FLOAT: text.Set(v->Float(), fmt.Text()); break;
        case ZEKB_DT_STRUCT: v->Invalid();
        default: {
            ZEST_String own;
            text.Set(Text_of(v, own), fmt.Text());
            break;
        }
        }
    } catch (const ZEKBRuntimeError&) {
        throw;
    } catch (const ZEEX_Exception& e) {
        // The formatter refused the pattern and signalled why.
        ZEKB_Engine::Fatal_error(e.Status());
    }
    Held result(ZEKB_Engine::Temp_string(text));
    pattern.Drop();
    value.Drop();
    result.Push();
}

// The optional count of MEMSET, COPY and CLEAR (the child at index i).
long Limit(zepr_tree* node, unsigned i, long otherwise)
{
    return node->count > i ? ZEKB_Engine::Integer(node->Child(i)) : otherwise;
}

// MEMSET(variable, value [, count]) (44): from the variable's current element
// to its last, at most count elements, each takes the value.
void Memset(zepr_tree* node)
{
    Held value;
    Hold_steady(value, node->Child(1));
    const long limit = Limit(node, 2, 65536);
    ZEKB_Var_c* target = Reference(node->Child(0));
    const long first = target->Element();
    for (long i = first, k = 0; i < target->Array_elements() && k < limit; ++i, ++k) {
        target->Element(i);
        target->Set(value.Get());
    }
}

// COPY(target, source [, count]) (45): element by element from both current
// elements on, as many as the shorter remainder holds, at most count.
void Copy_elements(zepr_tree* node)
{
    const long limit = Limit(node, 2, 65536);
    ZEKB_Var_c* source = Reference(node->Child(1));
    const long s0 = source->Element();
    ZEKB_Var_c* target = Reference(node->Child(0));
    const long t0 = target->Element();
    for (long k = 0; k < limit && s0 + k < source->Array_elements() && t0 + k < target->Array_elements(); ++k) {
        source->Element(s0 + k);
        if (source == target) {
            Held alias(source->Alias());
            target->Element(t0 + k);
            target->Set(alias.Get());
        } else {
            target->Element(t0 + k);
            target->Set(source);
        }
    }
}

// CLEAR(variable [, count]) (46): from the current element, count elements
// (without a count the current element only, as an assignment of zero).
void Clear_elements(zepr_tree* node)
{
    const long limit = Limit(node, 1, 1);
    ZEKB_Var_c* target = Reference(node->Child(0));
    const long first = target->Element();
    for (long i = first, k = 0; i < target->Array_elements() && k < limit; ++i, ++k) {
        target->Element(i);
        target->Clear();
    }
}

// Pushes a string temporary holding text.
void Push_text(const ZEST_String& text)
{
    ZEKB_Engine::Push_arg(ZEKB_Engine::Temp_string(text));
}

// One-argument intrinsics whose result replaces the argument.
void Unary_intrinsic(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
    ZEKB_Var_c* v = value.Get();
    Held result;
    switch (node->opcode) {
    case ZEKB_OP_STRING: {
        if (v->Is_string()) {
            value.Push();
            return;
        }
        ZEST_String text;
        result.Take(ZEKB_Engine::Temp_string(Text_of(v, text)));
        break;
    }
    case ZEKB_OP_CHR:
        result.Take(ZEKB_Engine::Temp_string());
        result->Chr(v->Int());
        break;
    case ZEKB_OP_VALUE: result.Take(zekb::Copy_of(v)); break;
    default:  // 178 STRLEN
        result.Take(ZEKB_Engine::Temp_int(v->Strlen()));
        break;
    }
    value.Drop();
    result.Push();
}

void Compare_version(zepr_tree* node)
{
    Held a(Eval(node->Child(0)));
    Held b(Eval(node->Child(1)));
    ZEST_String ta;
    ZEST_String tb;
    const long order = zeut_cmp_cvn_version(Text_of(a.Get(), ta), Text_of(b.Get(), tb));
    b.Drop();
    a.Drop();
    ZEKB_Engine::Push_arg(ZEKB_Engine::Temp_int(order));
}

void User_interface()
{
    static const char* const kNames[] = {"NONE", "GUI", "SHELL", "BUFFER", "FILE"};
    long type = 0;
    if (ZEKB_Engine* engine = ZEKB_Engine::Engine())
        type = engine->Engine_type();
    Push_text(ZEST_String(type >= 0 && type <= 4 ? kNames[type] : "NONE"));
}

// ---------------------------------------------------------------------------
// Engine statements

// EXECUTE (53), EXECUTE_FILE / @ / #INCLUDE (54) and "*name" (223): the text
// runs with its own loop depth.
// Text that runs text nests on the C stack: its depth is limited.
constexpr long kMaxTextNesting = 64;
long g_text_nesting = 0;

void Run_text(zepr_tree* node, bool file)
{
    const ZEST_String text = zekb::Text_of_child(node, 0);
    zekb::Tick();
    if (g_text_nesting >= kMaxTextNesting || zekb::Stack_low())
        zekb::Fail(ZEKB_MSG_NESTING, kMaxTextNesting);
    struct Nesting {
        Nesting() { ++g_text_nesting; }
        ~Nesting() { --g_text_nesting; }
    } nesting;
    zekb::Loop_scope own_loops;
    if (file)
        ZEKB_Engine::Execute_file(text);
    else
        ZEKB_Engine::Execute_buffer(text);
}

// The rules and frames of a running call must survive: statements that drop
// them are refused while a call is running.
void Refuse_while_running(const char* what)
{
    if (zekb::g_state.m_fp < 0)
        return;
    ZEST_String running;
    ZEKB_Engine::Get_procedure(zekb::g_state.m_fp, running);
    zekb::Fail(ZEKB_MSG_RULE_RUNNING, what, running);
}

// RETURN [(value)] (216): the value stays on the operand stack for the call;
// the rule's status follows it.
[[gnu::noinline]] void Return_statement(zepr_tree* tree)
{
    if (zekb::g_state.m_fp < 0)
        return;
    zekb_frame_s& frame = zekb::g_state.m_call_frames[zekb::g_state.m_fp];
    if (tree->count > 0) {
        // The value as an operand (a literal as a temporary of its own).
        zepr_tree* value = tree->Child(0);
        if (value->IsLeaf())
            ZEKB_Engine::Execute(value);
        else
            zekb::Push(Operand_of(value));
    } else {
        ZEKB_Engine::Push_arg(frame.return_value ? frame.return_value : zekb::g_state.m_no_action);
        frame.return_value = nullptr;  // taken out of the frame
    }
    zekb::Set_return_status(frame, *zekb::g_state.m_arg_stack);  // just pushed
    zekb::g_transfer = zekb::Transfer::Return;
}

}  // namespace

// ---------------------------------------------------------------------------
// The tree walk's answers for the compact statement form (zekb_exec.h)

ZEKB_Var_c* zekb::Reference_of(zepr_tree* node)
{
    return Reference(node);
}

zekb::Number zekb::Number_of_node(zepr_tree* node)
{
    return Number_operand(node);
}

double zekb::Float_of_node(zepr_tree* node, bool guarded)
{
    return Float_operand(node, guarded);
}

void zekb::Compound_update(int32_t opcode, ZEKB_Var_c* target, ZEKB_Var_c* value)
{
    Apply_compound(opcode, target, value);
}

// ---------------------------------------------------------------------------
// Rule names

namespace {

void Split_rule_name(const ZEST_String& name, std::string_view& first, std::string_view& second)
{
    const std::string_view text = name.View();
    const std::size_t at = text.find("::");
    if (at == std::string_view::npos) {
        first = text;
        second = std::string_view();
    } else {
        first = text.substr(0, at);
        second = text.substr(at + 2);
    }
}

}  // namespace

ZEST_String zekb::Text_of_child(zepr_tree* node, unsigned i)
{
    Held value(Operand_of(node->Child(i)));
    ZEST_String buffer;
    return ZEST_String(Text_of(value.Get(), buffer));
}

// The calls the interpreter makes without the pass through Execute.
struct zekb::Interpreter_access {
    // The result of a call in an expression (opcode 218), popped. (Not
    // inline: Operand's other cases keep their small frame.)
    [[gnu::noinline]] static ZEKB_Var_c* Call_value(zepr_tree* node)
    {
        zekb::Tick();
        ZEKB_Engine::Subroutine(node);
        return *zekb::g_state.m_arg_stack--;  // a call in an expression leaves its result
    }
};

ZEKB_Var_c* zekb::Operand(zepr_tree* node)
{
    switch (node->opcode) {
    case 0: return Constant(node);
    case ZEKB_OP_VARIABLE: return Reference(node);
    case ZEKB_OP_MODULO: return Remainder_value(node);
    case ZEKB_OP_ADD:
    case ZEKB_OP_SUBTRACT:
    case ZEKB_OP_MULTIPLY:
    case ZEKB_OP_DIVIDE: return Arithmetic(node);
    case ZEKB_OP_EQUAL:
    case ZEKB_OP_NOT_EQUAL:
    case ZEKB_OP_GREATER:
    case ZEKB_OP_LESS:
    case ZEKB_OP_GREATER_EQUAL:
    case ZEKB_OP_LESS_EQUAL: return Compare(node);
    case ZEKB_OP_CONCAT: return Concatenation(node, 0);
    case ZEKB_OP_SUCCESS:
    case ZEKB_OP_OMITTED: return zekb::g_state.m_success;
    case ZEKB_OP_ERROR: return zekb::g_state.m_error;
    case ZEKB_OP_END_OF_DATA: return zekb::g_state.m_end_of_data;
    case ZEKB_OP_NO_ACTION: return zekb::g_state.m_no_action;
    default:
        // A call's result without the pass through Execute (outside any
        // statement Execute marks the outermost run first).
        if (node->opcode == ZEKB_OP_CALL && g_execute_depth > 0)
            return Interpreter_access::Call_value(node);
        return Eval(node);
    }
}

ZEKB_Var_c* ZEKB_Engine::Alias_at(ZEKB_Var_c* v, char* data)
{
    ZEKB_Var_c* alias = v->Alias();
    alias->m_data = data;
    return alias;
}

bool zekb::Rule_matches(const ZEST_String& name, const ZEST_String& pattern)
{
    std::string_view n1, n2, p1, p2;
    Split_rule_name(name, n1, n2);
    Split_rule_name(pattern, p1, p2);
    return (p1 == "*" || p1 == n1) && (p2 == "*" || p2 == n2);
}

// ---------------------------------------------------------------------------
// Entry points

ZEKB_Var_c* ZEKB_Engine::Evaluate_expression(zepr_tree* node)
{
    Execute(node);
    return Pop_arg();
}

long ZEKB_Engine::Boolean(zepr_tree* node)
{
    if (!Is_comparison(node))
        return Truth_of_operand(node);
    // The condition of a counting loop, the plain name of an int or float
    // variable against an int literal, is read here without holding the operand (the
    // rest in functions of their own, so that this path saves no registers).
    zepr_tree* left = node->Child(0);
    zepr_tree* right = node->Child(1);
    if (left->opcode == ZEKB_OP_VARIABLE && left->count == 1 && right->opcode == 0 && right->count == ZEPR_LEAF_INT) {
        ZEKB_Var_c* v = Reference(left);
        if (v->Datatype() == ZEKB_DT_INT)
            return Holds<int32_t>(As_int(v), right->int_value, node->opcode);
        if (v->Datatype() == ZEKB_DT_FLOAT)
            return Holds<double>(As_float(v), right->int_value, node->opcode);
    }
    return Comparison_holds(node);
}

long ZEKB_Engine::Integer(zepr_tree* node)
{
    if (node->opcode == 0 && node->count == ZEPR_LEAF_INT)
        return node->int_value;
    Held value(Operand_of(node));
    return value->Datatype() == ZEKB_DT_INT ? As_int(value.Get()) : value->Int();
}

void ZEKB_Engine::Execute_statement(zepr_tree* tree)
{
    ZEKB_Var_c** mark = zekb::g_state.m_arg_stack;
    try {
        Execute(tree);
        if (zekb::Transferring()) {
            // RETURN in text that runs inside a rule (EXECUTE) ends the
            // statement; the value it left is dropped.
            zekb::g_transfer = zekb::Transfer::None;
            zekb::Cut_stack(mark);
        }
    } catch (const ZEKBFunctionExit&) {
        // RETURN in text that runs inside a rule (EXECUTE): it ends the
        // statement; the value it left is dropped.
        zekb::Cut_stack(mark);
    } catch (const std::bad_alloc&) {
        // Out of memory anywhere in the statement: a numbered error.
        zekb::g_transfer = zekb::Transfer::None;
        zekb::Cut_stack(mark);
        zekb::Fail(ZEUT_MSG_NO_MEMORY);
    } catch (...) {
        zekb::g_transfer = zekb::Transfer::None;
        zekb::Cut_stack(mark);
        throw;
    }
}

// ---------------------------------------------------------------------------
// The interpreter

namespace {

using zekb::Debug_watching;

// One statement of a list or block: a statement wrapper is taken off here
// while nobody watches, and an assignment, the most frequent statement, runs
// without another pass through the dispatch; so do RETURN and IF in a rule's
// body (kBody, a statement list), where they are frequent, while a block
// (a loop's body, mostly) keeps its test short.
template <bool kBody>
[[gnu::always_inline]] inline void Run_statement(zepr_tree* statement)
{
    if (statement->opcode == ZEKB_OP_STATEMENT && !Debug_watching()) {
        if (statement->count == 0)
            return;
        statement = statement->Child(0);
    }
    // (Tested in this order: an assignment, the most frequent, first.)
    const int32_t op = statement->opcode;
    if (op == ZEKB_OP_ASSIGN) {
        Assign(statement, false);
    } else if (kBody && op == ZEKB_OP_RETURN) {
        Return_statement(statement);
    } else if (kBody && op == ZEKB_OP_IF) {
        // What Execute does with an IF, without entering it for the test.
        if (ZEKB_Engine::Boolean(statement->Child(0)))
            ZEKB_Engine::Execute(statement->Child(1));
        else if (statement->count > 2)
            ZEKB_Engine::Execute(statement->Child(2));
    } else {
        ZEKB_Engine::Execute(statement);
    }
}

}  // namespace

void zekb::Run_step(zepr_tree* statement)
{
    if (statement->opcode == ZEKB_OP_STATEMENT && !Debug_watching()) {
        if (statement->count == 0)
            return;
        statement = statement->Child(0);
    }
    switch (statement->opcode) {
    case ZEKB_OP_ASSIGN: Assign(statement, false); return;
    case ZEKB_OP_INCREMENT:
    case ZEKB_OP_DECREMENT: Step(statement); return;
    case ZEKB_OP_ADD_ASSIGN:
    case ZEKB_OP_SUBTRACT_ASSIGN:
    case ZEKB_OP_MULTIPLY_ASSIGN:
    case ZEKB_OP_DIVIDE_ASSIGN: Compound(statement); return;
    default: ZEKB_Engine::Execute(statement); return;
    }
}

void zekb::Limit_constant_slots(std::size_t slots)
{
    g_constant_slots_used = slots == 0 || slots > kConstantSlots ? kConstantSlots : slots;
}

namespace {

// The outermost Execute: no statement runs yet, so no value evicted from
// the constants' slots is held any more.
[[gnu::noinline]] void Execute_outermost(zepr_tree* tree)
{
    Free_retired_constants();
    struct Depth {
        Depth() { ++g_execute_depth; }
        ~Depth() { --g_execute_depth; }
    } depth;
    ZEKB_Engine::Execute(tree);
}

}  // namespace

void ZEKB_Engine::Execute(zepr_tree* tree)
{
    if (g_execute_depth == 0)
        return Execute_outermost(tree);
    // The frequent structure nodes, assignments and loops are carried out
    // here with a small frame; the rest by Execute_node, which hands back
    // the node to go on with when one node only selects another.
    for (;;) {
        switch (tree->opcode) {
        case ZEKB_OP_STATEMENT_LIST:
            if (zekb::g_state.m_ctrl_c_pressed) {
                ZEMM_Message::InitSignal(ZEEX_CANCELLED);
                throw ZEEX_Warning(ZEEX_CANCELLED);
            }
            zekb::Tick();
            for (unsigned i = 0; i < tree->count && !zekb::Transferring(); ++i)
                Run_statement<true>(tree->Child(i));
            return;
        case ZEKB_OP_STATEMENT:
            if (Debug_watching())
                Check_debug(tree);
            if (tree->count == 0)
                return;
            tree = tree->Child(0);
            continue;
        case ZEKB_OP_BLOCK:
            for (unsigned i = 0; i < tree->count && !zekb::Transferring(); ++i)
                Run_statement<false>(tree->Child(i));
            return;
        case ZEKB_OP_IF:
            if (Boolean(tree->Child(0))) {
                tree = tree->Child(1);
                continue;
            }
            if (tree->count > 2) {
                tree = tree->Child(2);
                continue;
            }
            return;
        case ZEKB_OP_ASSIGN: Assign(tree, false); return;
        case ZEKB_OP_INCREMENT:
        case ZEKB_OP_DECREMENT: Step(tree); return;
        case ZEKB_OP_ADD_ASSIGN:
        case ZEKB_OP_SUBTRACT_ASSIGN:
        case ZEKB_OP_MULTIPLY_ASSIGN:
        case ZEKB_OP_DIVIDE_ASSIGN: Compound(tree); return;
        case ZEKB_OP_RETURN: Return_statement(tree); return;
        case ZEKB_OP_RULE:
        case ZEKB_OP_PROCEDURE:
        case ZEKB_OP_CALL_STATEMENT:
        case ZEKB_OP_CALL:
            zekb::Tick();
            Subroutine(tree);
            return;
        case ZEKB_OP_WHILE: While_loop(tree); return;
        case ZEKB_OP_FOR: For_loop(tree); return;
        default:
            tree = Execute_node(tree);
            if (!tree)
                return;
            continue;
        }
    }
}

zepr_tree* ZEKB_Engine::Execute_node(zepr_tree* tree)
{
    const int32_t op = tree->opcode;
    switch (op) {
    // ---- Structure
    case 0: Push_leaf(tree); return nullptr;
    case ZEKB_OP_DEFINITION: {
        if (tree->count == 0)
            return nullptr;
        zepr_tree* definition = tree->Child(0);
        tree->count = 0;  // the rule table keeps the definition
        Load_rule(definition, ZEST_String("*::*"));
        return nullptr;
    }
    case ZEKB_OP_NULL_STATEMENT:
    case ZEKB_OP_QUALIFIED_NAME:
    case ZEKB_OP_PARAMETERS:
    case ZEKB_OP_END_OF_DEFINITION:
    case ZEKB_OP_ON_NOMATCH:
    case ZEKB_OP_ON_MATCH:
    case ZEKB_OP_ON_ENTRY:
    case ZEKB_OP_ON_RETURN:
    case ZEKB_OP_BEFORE_INFERENCE:
    case ZEKB_OP_AFTER_INFERENCE:
    case ZEKB_OP_ON_MATCH_CLAUSE:
    case ZEKB_OP_ON_NOMATCH_CLAUSE:
    case ZEKB_OP_TYPEDEF:
    case ZEKB_OP_DECLARATOR:
    case ZEKB_OP_INITIAL_VALUE:
    case ZEKB_OP_STRUCT:
    case ZEKB_OP_INT_TYPE:
    case ZEKB_OP_UINT_TYPE:
    case ZEKB_OP_HANDLE_TYPE:
    case ZEKB_OP_FLOAT_TYPE:
    case ZEKB_OP_STRING_TYPE:
    case ZEKB_OP_DATE_TYPE:
    case ZEKB_OP_ROWID_TYPE:
    case ZEKB_OP_UNNAMED_STRUCT:
    case ZEKB_OP_CASE:
    case ZEKB_OP_DEFAULT:
    case ZEKB_OP_SUBSCRIPT:
    case ZEKB_OP_ARGUMENTS:
    case ZEKB_OP_BY_REFERENCE:
    case ZEKB_OP_BY_VALUE: return nullptr;

    // ---- Control transfer
    case ZEKB_OP_BREAK:
        if (zekb::g_state.m_loop_in_progress > 0)
            zekb::g_transfer = zekb::Transfer::Break;
        return nullptr;
    case ZEKB_OP_CONTINUE:
        if (zekb::g_state.m_loop_in_progress > 0)
            zekb::g_transfer = zekb::Transfer::Continue;
        return nullptr;
    case ZEKB_OP_SET_RETURN: {
        if (zekb::g_state.m_fp < 0)
            return nullptr;
        ZEKB_Var_c* value = Evaluate_expression(tree->Child(0));
        zekb_frame_s& frame = zekb::g_state.m_call_frames[zekb::g_state.m_fp];
        if (ZEKB_Var_c* previous = frame.return_value)
            previous->Deallocate_tmp();
        frame.return_value = value;
        zekb::Set_return_status(frame, value);
        return nullptr;
    }
    case ZEKB_OP_EXIT:
        zekb::g_state.m_step_count = 0;
        zekb::g_state.m_step_in_progress = 0;
        zekb::g_state.m_debug_in_progress = 0;
        zekb::g_state.m_step_over = 0;
        ++zekb::g_state.m_step_epoch;
        Fatal_error(ZEUT_MSG_END_OF_INPUT);
    case ZEKB_OP_ON_EXIT: {
        zepr_tree* copy = nullptr;
        ZEPR_TreeOps::Copy_tree(&copy, tree->Child(0));
        ZEPR_TreeOps::Release_tree(zekb::g_state.m_exit);
        zekb::g_state.m_exit = copy;
        zekb::g_exit_restricted = zekb::g_state.m_restricted != 0;
        return nullptr;
    }
    case ZEKB_OP_ABORT: {
        const ZEST_String text = zekb::Text_of_child(tree, 0);
        zekb::Fail(ZEKB_MSG_ABORT, text);
    }

    // ---- Values
    case ZEKB_OP_VARIABLE: zekb::Push(Reference(tree)); return nullptr;
    case ZEKB_OP_SUCCESS: Push_arg(zekb::g_state.m_success); return nullptr;
    case ZEKB_OP_ERROR: Push_arg(zekb::g_state.m_error); return nullptr;
    case ZEKB_OP_END_OF_DATA: Push_arg(zekb::g_state.m_end_of_data); return nullptr;
    case ZEKB_OP_NO_ACTION: Push_arg(zekb::g_state.m_no_action); return nullptr;
    case ZEKB_OP_OMITTED: Push_arg(zekb::g_state.m_success); return nullptr;
    case ZEKB_OP_CONCAT: Push_arg(Concat(tree, 0)); return nullptr;
    case ZEKB_OP_CONDITIONAL: return Boolean(tree->Child(0)) ? tree->Child(1) : tree->Child(2);
    case ZEKB_OP_LOGICAL_AND:
    case ZEKB_OP_LOGICAL_OR: Logic(tree); return nullptr;
    case ZEKB_OP_EQUAL:
    case ZEKB_OP_NOT_EQUAL:
    case ZEKB_OP_GREATER:
    case ZEKB_OP_LESS:
    case ZEKB_OP_GREATER_EQUAL:
    case ZEKB_OP_LESS_EQUAL: zekb::Push(Compare(tree)); return nullptr;
    case ZEKB_OP_ADD:
    case ZEKB_OP_SUBTRACT:
    case ZEKB_OP_MULTIPLY:
    case ZEKB_OP_DIVIDE: zekb::Push(Arithmetic(tree)); return nullptr;
    case ZEKB_OP_ASSIGN_EXPRESSION: Assign(tree, true); return nullptr;
    case ZEKB_OP_NEGATE: Negate(tree); return nullptr;
    case ZEKB_OP_COMPLEMENT: Complement(tree); return nullptr;
    case ZEKB_OP_NOT: Not(tree); return nullptr;
    case ZEKB_OP_POST_INCREMENT:
    case ZEKB_OP_POST_DECREMENT: Postfix(tree); return nullptr;
    case ZEKB_OP_PRE_INCREMENT:
    case ZEKB_OP_PRE_DECREMENT: {
        ZEKB_Var_c* v = Reference(tree->Child(0));
        if (op == 137)
            v->Inc();
        else
            v->Dec();
        Push_arg(v);
        return nullptr;
    }
    case ZEKB_OP_CAST_HANDLE:
    case ZEKB_OP_CAST_FLOAT:
    case ZEKB_OP_CAST_INT:
    case ZEKB_OP_CAST_UINT:
    case ZEKB_OP_CAST_CHAR: Cast(tree); return nullptr;
    case ZEKB_OP_IN: In_clause(tree); return nullptr;
    case ZEKB_OP_SHIFT_LEFT: Shift_left(tree); return nullptr;
    case ZEKB_OP_SHIFT_RIGHT: Shift_right(tree); return nullptr;
    case ZEKB_OP_MODULO: Mod(tree); return nullptr;
    case ZEKB_OP_POW: Power(tree); return nullptr;
    case ZEKB_OP_ABS:
    case ZEKB_OP_LOG:
    case ZEKB_OP_LN:
    case ZEKB_OP_EXP:
    case ZEKB_OP_SQRT: Math_operations(tree); return nullptr;
    case ZEKB_OP_IS_HANDLE: Is_statement(tree, ZEKB_DT_HANDLE); return nullptr;
    case ZEKB_OP_IS_ROWID: Is_statement(tree, ZEKB_DT_ROWID); return nullptr;
    case ZEKB_OP_IS_DATE: Is_statement(tree, ZEKB_DT_DATE); return nullptr;
    case ZEKB_OP_IS_STRUCT: Is_statement(tree, ZEKB_DT_STRUCT); return nullptr;
    case ZEKB_OP_IS_INT: Is_statement(tree, ZEKB_DT_INT); return nullptr;
    case ZEKB_OP_IS_STRING: Is_statement(tree, ZEKB_DT_STRING); return nullptr;
    case ZEKB_OP_IS_UINT: Is_statement(tree, ZEKB_DT_UINT); return nullptr;
    case ZEKB_OP_IS_FLOAT: Is_statement(tree, ZEKB_DT_FLOAT); return nullptr;
    case ZEKB_OP_INDIRECT: {
        // "*name" as a value: the variable's text runs as statements;
        // no value comes of it.
        Run_text(tree, false);
        Push_arg(zekb::g_state.m_no_action);
        return nullptr;
    }

    // ---- Assignments
    case ZEKB_OP_MODULO_ASSIGN: Remainder_assign(tree); return nullptr;

    // ---- Loops, declarations
    case ZEKB_OP_SWITCH: Switch(tree); return nullptr;
    case ZEKB_OP_DECLARATION: Declare_variable(tree, nullptr, zekb::g_state.m_default_scope); return nullptr;
    case ZEKB_OP_PERMANENT:
    case ZEKB_OP_GLOBAL:
    case ZEKB_OP_LOCAL: {
        const zekb_scope_t scope = op == 94 ? ZEKB_SCOPE_PERMANENT : op == 95 ? ZEKB_SCOPE_GLOBAL : ZEKB_SCOPE_LOCAL;
        zepr_tree* declaration = tree->Child(0);
        if (declaration->opcode == ZEKB_OP_TYPEDEF)
            Declare_typedef(declaration, nullptr, scope);
        else if (declaration->opcode == ZEKB_OP_TYPEDEF_ENUM)
            Execute(declaration);
        else
            Declare_variable(declaration, nullptr, scope);
        return nullptr;
    }
    case ZEKB_OP_DECLARE: {
        zepr_tree* declaration = tree->Child(0);
        if (declaration->opcode == ZEKB_OP_TYPEDEF_ENUM)
            return declaration;
        if (declaration->opcode == ZEKB_OP_TYPEDEF)
            Declare_typedef(declaration, nullptr, zekb::g_state.m_default_scope);
        else
            Declare_variable(declaration, nullptr, zekb::g_state.m_default_scope);
        return nullptr;
    }
    case ZEKB_OP_DEFINE_CONSTANT: zekb::Define_constant(tree); return nullptr;
    case ZEKB_OP_TYPEDEF_ENUM: zekb::Define_enumeration(tree); return nullptr;

    // ---- Engine statements
    case ZEKB_OP_DROP_BUFFERS: Drop_buffer(ZEST_String("*")); return nullptr;
    case ZEKB_OP_DROP_PROCEDURES:
        Refuse_while_running("DROP RULES");
        Drop_rules(0, ZEST_String("*::*"));
        Reset_stack();
        return nullptr;
    case ZEKB_OP_DROP_VARIABLES:
        Refuse_while_running("DROP VARIABLES");
        Drop_variables(0);
        return nullptr;
    case ZEKB_OP_DROP_ALL:
        Refuse_while_running("DROP ALL");
        Drop_variables(0);
        Drop_rules(0, ZEST_String("*::*"));
        // Slot 0 is the placeholder buffer. With no buffer loaded DROP
        // ALL has nothing more to drop: it neither fails with 8009 nor
        // leaves the stacks uncleared.
        if (zekb::g_state.m_debug_buffers && zekb::g_state.m_debug_buffers->Count() > 1)
            Drop_buffer(ZEST_String("*"));
        Reset_stack();
        return nullptr;
    case ZEKB_OP_RESET:
        Refuse_while_running("RESET");
        Drop_variables(0);
        Reset_rules();
        Reset_stack();
        return nullptr;
    case ZEKB_OP_ADD_PACKAGE:
    case ZEKB_OP_ENABLE_PACKAGE:
    case ZEKB_OP_DISABLE_PACKAGE: Package_support(tree); return nullptr;
    case ZEKB_OP_ACTIVATE: {
        const ZEST_String pattern = zekb::Text_of_child(tree, 0);
        const ZEST_String file = zekb::Text_of_child(tree, 1);
        Load_rules(file, pattern);
        return nullptr;
    }
    case ZEKB_OP_DEACTIVATE: {
        const ZEST_String pattern = zekb::Text_of_child(tree, 0);
        Drop_rules(0, pattern);
        return nullptr;
    }
    case ZEKB_OP_SHOW_PACKAGES: Dump_packages(); return nullptr;
    case ZEKB_OP_SHOW_BUFFERS: Show_buffers(); return nullptr;
    case ZEKB_OP_SHOW_BREAKS: Show_breaks(); return nullptr;
    case ZEKB_OP_SHOW_VARIABLES: Dump_variables(); return nullptr;
    case ZEKB_OP_SHOW_PROCEDURES: Dump_procs(); return nullptr;
    case ZEKB_OP_SHOW_STACK: Dump_stack(); return nullptr;
    case ZEKB_OP_SHOW_ALL:
        Dump_stack();
        Dump_packages();
        Dump_procs();
        Dump_variables();
        return nullptr;
    case ZEKB_OP_PRINT: Examine(tree->Child(0)); return nullptr;
    case ZEKB_OP_DEPENDS_ON_RULE: Depends_on_rule(tree); return nullptr;
    case ZEKB_OP_INFER_DATA: Depends_on_data(tree); return nullptr;
    case ZEKB_OP_START_STATS: zefl_start_stats(ZEST_String()); return nullptr;
    case ZEKB_OP_STOP_STATS: zefl_show_stats(ZEST_String()); return nullptr;
    case ZEKB_OP_REFRESH: zeut_refresh(); return nullptr;
    case ZEKB_OP_ENABLE_CANCEL: zeut_enable_ctrl_c(); return nullptr;
    case ZEKB_OP_DISABLE_CANCEL: zeut_disable_ctrl_c(); return nullptr;
    case ZEKB_OP_EXECUTE: Run_text(tree, false); return nullptr;
    case ZEKB_OP_EXECUTE_FILE:
        Check_restricted("EXECUTE_FILE");
        Run_text(tree, true);
        return nullptr;
    case ZEKB_OP_INDIRECT_STATEMENT:
    case ZEKB_OP_DUAL_INTRINSIC: {
        Held value(Eval(tree->Child(0)));
        return nullptr;
    }
    case ZEKB_OP_SET_OUTPUT: {
        Check_restricted("SET OUTPUT");
        const ZEST_String file = zekb::Text_of_child(tree, 0);
        const ZEST_String mode = tree->count > 1 ? zekb::Text_of_child(tree, 1) : ZEST_String("w");
        // A new file or an appended one: no other mode of the C library.
        if (mode.View() != "w" && mode.View() != "a")
            zekb::Fail(ZEKB_MSG_OUTPUT_MODE, mode);
        ZEFL_IO_Channel::Redirect(file, mode.Text());
        return nullptr;
    }
    case ZEKB_OP_SET_NOOUTPUT: ZEFL_IO_Channel::Cancel_redirection(); return nullptr;
    case ZEKB_OP_SET_OPTIMIZE: zekb::g_state.m_optimize_source = 1; return nullptr;
    case ZEKB_OP_SET_NOOPTIMIZE: zekb::g_state.m_optimize_source = 0; return nullptr;
    case ZEKB_OP_SET_DEBUG_FLAGS: zeut_set_debug_flags(zekb::Text_of_child(tree, 0)); return nullptr;
    case ZEKB_OP_SET_TRACE: zekb::g_state.m_rule_trace = 1; return nullptr;
    case ZEKB_OP_SET_NOTRACE: zekb::g_state.m_rule_trace = 0; return nullptr;
    case ZEKB_OP_SET_SOURCE_TRACE:
        zekb::g_state.m_source_trace = 1;
        zekb::Raise_debug_watch();
        return nullptr;
    case ZEKB_OP_SET_NOSOURCE_TRACE: zekb::g_state.m_source_trace = 0; return nullptr;
    case ZEKB_OP_SCOPE_GLOBAL: zekb::g_state.m_default_scope = ZEKB_SCOPE_GLOBAL; return nullptr;
    case ZEKB_OP_SCOPE_LOCAL: zekb::g_state.m_default_scope = ZEKB_SCOPE_LOCAL; return nullptr;
    case ZEKB_OP_ACTIVATE_BINARY:
        // Binary rule files are read from the library directory.
        Check_restricted("SET ACTIVATE BINARY");
        zekb::g_state.m_activate_style = 1;
        return nullptr;
    case ZEKB_OP_ACTIVATE_SOURCE: zekb::g_state.m_activate_style = 2; return nullptr;
    case ZEKB_OP_DEBUG:
    case ZEKB_OP_GO:
    case ZEKB_OP_STEP_OVER:
    case ZEKB_OP_STEP_INTO:
    case ZEKB_OP_STEP_RETURN:
    case ZEKB_OP_SET_BREAK_BUFFER_LINE:
    case ZEKB_OP_SET_BREAK_LINE:
    case ZEKB_OP_SET_BREAK_INLINE:
    case ZEKB_OP_CANCEL_BREAKS_INLINE:
    case ZEKB_OP_CANCEL_BREAKS_ALL:
    case ZEKB_OP_LOAD_BUFFER:
    case ZEKB_OP_UNLOAD_BUFFER:
    case ZEKB_OP_CANCEL_BREAK_BUFFER_LINE:
    case ZEKB_OP_CANCEL_BREAK_LINE:
    case ZEKB_OP_GOTO_BUFFER:
    case ZEKB_OP_GOTO_LINE:
    case ZEKB_OP_BUFFER_NAME:
    case ZEKB_OP_CURRENT_BUFFER: Debugger_statement(tree); return nullptr;

    // ---- Intrinsics of the interpreter
    case ZEKB_OP_MAKEUPPER:
    case ZEKB_OP_MAKELOWER:
    case ZEKB_OP_TRIMLEFT:
    case ZEKB_OP_TRIMRIGHT: Edit_text(tree); return nullptr;
    case ZEKB_OP_STRCPY:
    case ZEKB_OP_STRCAT: Copy_text(tree); return nullptr;
    case ZEKB_OP_FORMAT: Format(tree); return nullptr;
    case ZEKB_OP_MEMSET: Memset(tree); return nullptr;
    case ZEKB_OP_COPY: Copy_elements(tree); return nullptr;
    case ZEKB_OP_CLEAR: Clear_elements(tree); return nullptr;
    case ZEKB_OP_COMPARE_VERSION: Compare_version(tree); return nullptr;
    case ZEKB_OP_TODAY: Push_arg(Alloc_tmp_date(ZEDT_Date())); return nullptr;
    case ZEKB_OP_STRING:
    case ZEKB_OP_CHR:
    case ZEKB_OP_VALUE:
    case ZEKB_OP_STRLEN: Unary_intrinsic(tree); return nullptr;
    case ZEKB_OP_PRODUCT_NAME: {
        ZEST_String name;
        Push_text(zeut_get_product_name(name));
        return nullptr;
    }
    case ZEKB_OP_COPYRIGHT: Push_text(ZEST_String("Copyright (C) Corvan. All rights reserved.")); return nullptr;
    case ZEKB_OP_OS_PLATFORM: Push_text(ZEST_String("LINUX")); return nullptr;
    case ZEKB_OP_USER_INTERFACE: User_interface(); return nullptr;

    default:
        if (op > 223)
            return nullptr;
        Intrinsic(tree);
        return nullptr;
    }
}
