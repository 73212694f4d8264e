// Running the compact statement form (zekb_program.h): the handlers of the
// Code records and their choice. Each handler does what the tree walk does
// with the record's node (zekb_exec.cpp, zekb_control.cpp, zekb_call.cpp),
// in the same order and with the same values, messages and transfers; it
// only takes what was resolved when the program was built instead of
// finding it out again. A record without a handler of its own hands its
// node to the tree walk.
#include <cstdint>
#include <type_traits>

#include "zekb_binding.h"
#include "zekb_call_frame.h"
#include "zekb_control.h"
#include "zekb_debug.h"
#include "zekb_exec.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_program.h"
#include "zekb_scalar.h"
#include "zemm_message.h"
#include "zesb_symbol.h"
#include "zest_string.h"
#include "zeut_refresh_due.h"
#include "zeut_workbench.h"

namespace zekb {

namespace {

using Access = Program_access;

// ---------------------------------------------------------------------------
// Variables

// Resolves the slot's name in the running call and keeps the answer (what
// zekb::Resolve does for a plain name); 8010 when there is none.
[[gnu::noinline]] ZEKB_Var_c* Resolve_slot(Slot& s)
{
    const ZEST_String& text = *s.name->string_value;
    const int argument = ZEKB_Engine::Argument_bound_as(text);
    if (argument >= 0) {
        s.level = -2;  // not kept
        return g_state.m_call_frames[g_state.m_fp].arguments[argument].variable;
    }
    ZEKB_Var_c* found = ZEKB_Engine::Locate_variable(text, nullptr, s.hash);
    if (!found)
        Undeclared(nullptr, text);
    s.found = found;
    s.level = g_state.m_fp;
    s.level_slot = &Level_epoch(s.level);
    s.level_epoch = *s.level_slot;
    s.global_epoch = Level_epoch(-1);
    s.stamp = g_names_stamp;
    return found;
}

// A slot whose stamp is old: still valid when neither its level's names nor
// the global ones changed.
[[gnu::noinline]] ZEKB_Var_c* Check_slot(Slot& s)
{
    if (s.level == g_state.m_fp && s.level_epoch == *s.level_slot && s.global_epoch == Level_epoch(-1)) {
        s.stamp = g_names_stamp;
        return s.found;
    }
    return Resolve_slot(s);
}

// A name whose own answer is old: its slot's answer, kept in the code
// unless it is an argument found by name (not kept).
[[gnu::noinline]] ZEKB_Var_c* Renew_name(Code& c)
{
    Slot& s = *c.slot;
    ZEKB_Var_c* v = s.stamp == g_names_stamp && s.level == g_state.m_fp ? s.found : Check_slot(s);
    if (s.level == g_state.m_fp) {
        c.found = v;
        c.stamp = s.stamp;
        c.level = s.level;
        c.level_epoch = s.level_epoch;
        c.global_epoch = s.global_epoch;
    }
    return v;
}

// The variable of a Name code, not positioned: its own answer while no name
// changed anywhere, or while the names of its level and the global ones
// stayed; else its slot's.
[[gnu::always_inline]] inline ZEKB_Var_c* Name_found(Code& c)
{
    const long fp = g_state.m_fp;
    if (c.level == fp) [[likely]] {
        if (c.stamp == g_names_stamp) [[likely]]
            return c.found;
        if (c.level_epoch == Level_epoch(fp) && c.global_epoch == Level_epoch(-1)) {
            c.stamp = g_names_stamp;
            return c.found;
        }
    }
    return Renew_name(c);
}

// The running call's argument of a code, not positioned (the tree walk's
// answer if it is not bound).
[[gnu::always_inline]] inline ZEKB_Var_c* Argument_found(Code& c)
{
    const zekb_frame_arg_s& a = g_frame_arguments[c.argument];
    if (a.bound) [[likely]]
        return a.variable;
    if (a.unboxed) {
        // Wanted as a variable: bound from now on, as if at the call.
        Box_arguments(g_state.m_fp);
        return a.variable;
    }
    return Reference_of(c.node);
}

// The running call's argument of an Argument code when it is held as a
// number, else null.
[[gnu::always_inline]] inline const zekb_frame_arg_s* Unboxed(const Code& c)
{
    const zekb_frame_arg_s& a = g_frame_arguments[c.argument];
    return a.unboxed ? &a : nullptr;
}

// The number an arithmetic operator takes of such an argument (what
// Number_in gives of its copy).
[[gnu::always_inline]] inline Number Number_unboxed(const zekb_frame_arg_s& a)
{
    return a.unboxed == kUnboxedInt ? Number::Exact(static_cast<int32_t>(a.number)) : Number::Float(a.number);
}

// A plain name's variable selects its first element.
[[gnu::always_inline]] inline ZEKB_Var_c* Positioned(ZEKB_Var_c* v)
{
    if (v->Element() != 0 || v->Parent()) [[unlikely]]
        v->Select(0);
    return v;
}

// What the tree walk's Reference gives for a variable reference code.
[[gnu::always_inline]] inline ZEKB_Var_c* Variable_of(Code& c)
{
    switch (c.form) {
    case Form::Name: return Positioned(Name_found(c));
    case Form::Argument: return Positioned(Argument_found(c));
    default: return c.reference(c);
    }
}

// What zekb::Operand gives: a literal's constant, a variable, or the value
// computed (to be held).
[[gnu::always_inline]] inline ZEKB_Var_c* Operand_of(Code& c)
{
    switch (c.form) {
    case Form::Name: return Positioned(Name_found(c));
    case Form::Argument: return Positioned(Argument_found(c));
    case Form::Int_literal:
    case Form::Float_literal:
    case Form::Text_literal: return c.constant;
    default: return c.operand(c);
    }
}

// The number an arithmetic operator takes of a variable.
[[gnu::always_inline]] inline Number Number_in(ZEKB_Var_c* v)
{
    switch (v->Datatype()) {
    case ZEKB_DT_INT: return Number::Exact(As_int(v));
    case ZEKB_DT_UINT: return Number::Exact(*reinterpret_cast<const uint32_t*>(v->Data()));
    case ZEKB_DT_FLOAT: return Number::Float(As_float(v));
    default: return Number::Float(v->Float());
    }
}

// The number an arithmetic operator takes of an operand (Quick_operand and
// Number_operand of the tree walk).
[[gnu::always_inline]] inline Number Number_of(Code& c)
{
    switch (c.form) {
    case Form::Int_literal: return Number::Exact(c.i);
    case Form::Argument:
        if (const zekb_frame_arg_s* a = Unboxed(c))
            return Number_unboxed(*a);
        return Number_in(Variable_of(c));
    case Form::Name: return Number_in(Variable_of(c));
    default: return c.number(c);
    }
}

// The right operand of / as a double (Float_operand, guarded: a failing
// conversion is 8011).
inline double Divisor_of(Code& c)
{
    switch (c.form) {
    case Form::Int_literal: return c.i;
    case Form::Float_literal: return c.d;
    case Form::Argument:
        if (const zekb_frame_arg_s* a = Unboxed(c))
            return a->number;
        break;
    case Form::Name: break;
    default:
        if (Is_arithmetic(c.node))
            return c.number(c).Value();
        if (c.node->opcode != ZEKB_OP_VARIABLE)
            return Float_of_node(c.node, true);
        break;
    }
    // A variable (never a temporary) read in place when it is a number.
    ZEKB_Var_c* v = Variable_of(c);
    switch (v->Datatype()) {
    case ZEKB_DT_INT: return As_int(v);
    case ZEKB_DT_UINT: return *reinterpret_cast<const uint32_t*>(v->Data());
    case ZEKB_DT_FLOAT: return As_float(v);
    default: break;
    }
    double d = 0;
    Guarded_division([&] { d = v->Float(); });
    return d;
}

// ZEKB_Engine::Integer of a subscript (Subscript_value of the tree walk).
inline long Index_of(Code& c)
{
    if (c.form == Form::Int_literal)
        return c.i;
    if (c.form == Form::Name || c.form == Form::Argument) {
        ZEKB_Var_c* v = Variable_of(c);
        if (v->Datatype() == ZEKB_DT_INT)
            return As_int(v);
    }
    Held value(Operand_of(c));
    return value->Datatype() == ZEKB_DT_INT ? As_int(value.Get()) : value->Int();
}

// ---------------------------------------------------------------------------
// Operand kinds: what a handler knows of an operand when it is chosen, so
// that it reads the operand without asking its form.

// Element is a[i], a plain name subscripted by a plain name (the reference
// Reference_indexed<Name, Name> gives): Kind_of never answers it, only the
// choice of a statement's target or value, which then takes the element
// without the call through its code.
enum class Kind { Lit, Name, Arg, Any, Element };

Kind Kind_of(const Code& c)
{
    switch (c.form) {
    case Form::Int_literal: return Kind::Lit;
    case Form::Name: return Kind::Name;
    case Form::Argument: return Kind::Arg;
    default: return Kind::Any;
    }
}

constexpr bool Is_variable(Kind k)
{
    return k == Kind::Name || k == Kind::Arg;
}

template <Kind L, Kind I>
[[gnu::always_inline]] inline ZEKB_Var_c* Element_of(Code& c);

// The variable of a reference code (Variable_of) of kind K.
template <Kind K>
[[gnu::always_inline]] inline ZEKB_Var_c* Var(Code& c)
{
    if constexpr (K == Kind::Name)
        return Positioned(Name_found(c));
    else if constexpr (K == Kind::Arg)
        return Positioned(Argument_found(c));
    else if constexpr (K == Kind::Element)
        return Element_of<Kind::Name, Kind::Name>(c);
    else
        return Variable_of(c);
}

// The number of an operand (Number_of) of kind K.
template <Kind K>
[[gnu::always_inline]] inline Number Num(Code& c)
{
    if constexpr (K == Kind::Lit) {
        return Number::Exact(c.i);
    } else if constexpr (K == Kind::Arg) {
        if (const zekb_frame_arg_s* a = Unboxed(c))
            return Number_unboxed(*a);
        return Number_in(Var<K>(c));
    } else if constexpr (Is_variable(K)) {
        return Number_in(Var<K>(c));
    } else {
        // Kind_of answers Any for none of the forms read in place (an int
        // literal, a name, an argument): the code's handler has the number.
        static_assert(K == Kind::Any);
        return c.number(c);
    }
}

// The handler F<L, R> for operand kinds only known at run time.
template <typename Fn, template <Kind, Kind> class F>
Fn Choose(Kind l, Kind r)
{
    static constexpr Fn kTable[4][4] = {
        {F<Kind::Lit, Kind::Lit>::fn, F<Kind::Lit, Kind::Name>::fn, F<Kind::Lit, Kind::Arg>::fn,
         F<Kind::Lit, Kind::Any>::fn},
        {F<Kind::Name, Kind::Lit>::fn, F<Kind::Name, Kind::Name>::fn, F<Kind::Name, Kind::Arg>::fn,
         F<Kind::Name, Kind::Any>::fn},
        {F<Kind::Arg, Kind::Lit>::fn, F<Kind::Arg, Kind::Name>::fn, F<Kind::Arg, Kind::Arg>::fn,
         F<Kind::Arg, Kind::Any>::fn},
        {F<Kind::Any, Kind::Lit>::fn, F<Kind::Any, Kind::Name>::fn, F<Kind::Any, Kind::Arg>::fn,
         F<Kind::Any, Kind::Any>::fn},
    };
    return kTable[static_cast<int>(l)][static_cast<int>(r)];
}

template <typename Fn, template <Kind> class F>
Fn Choose(Kind k)
{
    static constexpr Fn kTable[4] = {F<Kind::Lit>::fn, F<Kind::Name>::fn, F<Kind::Arg>::fn, F<Kind::Any>::fn};
    return kTable[static_cast<int>(k)];
}

// ---------------------------------------------------------------------------
// Value handlers

// Reference paths: each name looked up under the variable found before it,
// a subscript selecting an element (Reference_path of the tree walk).
ZEKB_Var_c* Reference_path(Code& c)
{
    ZEKB_Var_c* var = nullptr;
    const unsigned n = c.count;
    unsigned i = 0;
    while (i < n) {
        Code& name = *c.child[i++];
        const zepr_tree* leaf = name.node;
        if (!leaf->IsLeaf() || leaf->count != ZEPR_LEAF_STRING)
            continue;
        ZEKB_Var_c* found = nullptr;
        if (!var)
            found = name.form == Form::Argument ? Argument_found(name) : Name_found(name);
        else
            found = Bound_variable(leaf, leaf, var);
        if (i < n && c.child[i]->node->opcode == ZEKB_OP_SUBSCRIPT) {
            const long index = Index_of(*c.child[i++]->child[0]);
            found->Element(index);
        } else if (found->Element() != 0 || found->Parent()) {
            found->Element(0);
        }
        var = found;
    }
    return var;
}

Number Number_variable(Code& c)
{
    return Number_in(c.reference(c));
}

// The index a subscript code of kind I gives (Index_of).
template <Kind I>
[[gnu::always_inline]] inline long Index(Code& c)
{
    if constexpr (I == Kind::Lit) {
        return c.i;
    } else if constexpr (Is_variable(I)) {
        if constexpr (I == Kind::Arg) {
            const zekb_frame_arg_s* a = Unboxed(c);
            if (a && a->unboxed == kUnboxedInt)
                return static_cast<int32_t>(a->number);
        }
        ZEKB_Var_c* v = Var<I>(c);
        if (v->Datatype() == ZEKB_DT_INT)
            return As_int(v);
        Held value(Operand_of(c));
        return value->Datatype() == ZEKB_DT_INT ? As_int(value.Get()) : value->Int();
    } else {
        return Index_of(c);
    }
}

// One subscripted name, a[i], the most frequent path (a: the name's code,
// b: the subscript's, whose a is the index): Reference_path without the
// loop.
template <Kind L, Kind I>
[[gnu::always_inline]] inline ZEKB_Var_c* Element_of(Code& c)
{
    ZEKB_Var_c* found = L == Kind::Arg ? Argument_found(*c.a) : Name_found(*c.a);
    found->Select(Index<I>(*c.b->a));
    return found;
}

template <Kind L, Kind I>
ZEKB_Var_c* Reference_indexed(Code& c)
{
    return Element_of<L, I>(c);
}

template <Kind L, Kind I>
struct Indexed {
    static constexpr ZEKB_Var_c* (*fn)(Code&) = Reference_indexed<L, I>;
};

ZEKB_Var_c* Reference_walk(Code& c)
{
    return Reference_of(c.node);
}

Number Number_walk(Code& c)
{
    return Number_of_node(c.node);
}

ZEKB_Var_c* Operand_walk(Code& c)
{
    return zekb::Operand(c.node);
}

ZEKB_Var_c* Operand_reference(Code& c)
{
    return c.reference(c);
}

// The number of a value that is no number of its own (a comparison, a call,
// a constant): the Float() of its operand.
Number Number_via_operand(Code& c)
{
    Held value(Operand_of(c));
    return Number::Float(Float_of(value.Get()));
}

Number Number_float_literal(Code& c)
{
    return Number::Float(c.d);
}

template <int32_t kOp, Kind L, Kind R>
[[gnu::always_inline]] inline Number Arithmetic(Code& c)
{
    const Number a = Num<L>(*c.a);
    if constexpr (kOp == ZEKB_OP_DIVIDE)
        return Number::Float(a.Value() / Divisor_of(*c.b));
    else
        return Combined(kOp, a, Num<R>(*c.b));
}

template <int32_t kOp, Kind L, Kind R>
[[gnu::noinline]] Number Number_arithmetic_any(Code& c)
{
    return Arithmetic<kOp, L, R>(c);
}

// The number of an operand of kind K when it is at hand without a call: a
// literal, or an argument held as a number. False otherwise.
template <Kind K>
[[gnu::always_inline]] inline bool Number_at_hand(Code& c, Number& n)
{
    if constexpr (K == Kind::Lit) {
        n = Number::Exact(c.i);
        return true;
    } else if constexpr (K == Kind::Arg) {
        if (const zekb_frame_arg_s* a = Unboxed(c)) {
            n = Number_unboxed(*a);
            return true;
        }
    }
    return false;
}

// Arithmetic of literals and arguments (at least one) that are at hand is
// done without a call, so the handler needs no frame of its own; anything
// else takes the general way (reading an operand at hand has no effect).
template <int32_t kOp, Kind L, Kind R>
Number Number_arithmetic(Code& c)
{
    constexpr auto at_hand = [](Kind k) { return k == Kind::Lit || k == Kind::Arg; };
    if constexpr (kOp != ZEKB_OP_DIVIDE && at_hand(L) && at_hand(R) && (L == Kind::Arg || R == Kind::Arg)) {
        Number a;
        Number b;
        if (Number_at_hand<L>(*c.a, a) && Number_at_hand<R>(*c.b, b)) [[likely]]
            return Combined(kOp, a, b);
        return Number_arithmetic_any<kOp, L, R>(c);
    } else {
        return Arithmetic<kOp, L, R>(c);
    }
}

template <int32_t kOp>
struct Arithmetic_of {
    template <Kind L, Kind R>
    struct Handler {
        static constexpr Number (*fn)(Code&) = Number_arithmetic<kOp, L, R>;
    };
};

ZEKB_Var_c* Operand_arithmetic(Code& c)
{
    return Quick_float(c.number(c).Value());
}

// a % b as an operand of + - * /: an int variable by a literal that cannot
// fail (Number_remainder_by) is computed in place, anything else as the tree
// walk does.
Number Number_remainder(Code& c)
{
    return Number::Exact(Remainder_whole(c.node));
}

template <Kind L>
Number Number_remainder_by(Code& c)
{
    ZEKB_Var_c* v = Var<L>(*c.a);
    if (v->Datatype() == ZEKB_DT_INT)
        return Number::Exact(As_int(v) % c.b->i);
    return Number::Exact(Remainder_whole(c.node));
}

template <Kind L>
struct Remainder_by {
    static constexpr Number (*fn)(Code&) = Number_remainder_by<L>;
};

ZEKB_Var_c* Operand_remainder(Code& c)
{
    return Remainder_value(c.node);
}

// Comparisons: the predefined true or false, or the truth of a condition.
inline ZEKB_Var_c* Answer_of(bool holds, ZEKB_Var_c*)
{
    return holds ? g_state.m_true : g_state.m_false;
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

template <int32_t kOp, typename Answer>
Answer Compared(Code& c)
{
    Held left(Operand_of(*c.a));
    Code& right_code = *c.b;
    if (right_code.form == Form::Int_literal) {
        if (left->Datatype() == ZEKB_DT_INT)
            return Answer_of(Holds<int32_t>(As_int(left.Get()), right_code.i, kOp), Answer());
        if (left->Datatype() == ZEKB_DT_FLOAT)
            return Answer_of(Holds<double>(As_float(left.Get()), right_code.i, kOp), Answer());
    }
    Steady keep(left);
    Held right(Operand_of(right_code));
    keep.Check();
    ZEKB_Var_c* l = left.Get();
    ZEKB_Var_c* r = right.Get();
    const zekb_dt_e rt = r->Datatype();
    if (l->Datatype() == ZEKB_DT_INT && rt == ZEKB_DT_INT)
        return Answer_of(Holds<int32_t>(As_int(l), As_int(r), kOp), Answer());
    if (l->Datatype() == ZEKB_DT_FLOAT && (rt == ZEKB_DT_INT || rt == ZEKB_DT_UINT || rt == ZEKB_DT_FLOAT))
        return Answer_of(Holds<double>(As_float(l), Float_of(r), kOp), Answer());
    ZEKB_Var_c* answer = nullptr;
    switch (kOp) {
    case ZEKB_OP_EQUAL: answer = l->Equ(r); break;
    case ZEKB_OP_NOT_EQUAL: answer = l->Neq(r); break;
    case ZEKB_OP_GREATER: answer = l->Gtr(r); break;
    case ZEKB_OP_LESS: answer = l->Lss(r); break;
    case ZEKB_OP_GREATER_EQUAL: answer = l->Geq(r); break;
    default: answer = l->Leq(r); break;
    }
    return Answer_of(answer, Answer());
}

template <int32_t kOp>
ZEKB_Var_c* Operand_compare(Code& c)
{
    return Compared<kOp, ZEKB_Var_c*>(c);
}

// A comparison as a condition: a plain name of an int or float variable
// against an int literal is read without holding it (ZEKB_Engine::Boolean),
// and so are two plain names of numbers (which hold no temporary and cannot
// move one another's element: otherwise the general comparison decides).
template <int32_t kOp, Kind L, Kind R>
[[gnu::always_inline]] inline bool Truth_compare(Code& c)
{
    if constexpr (Is_variable(L) && R == Kind::Lit) {
        const int32_t k = c.b->i;
        if constexpr (L == Kind::Arg) {
            if (const zekb_frame_arg_s* a = Unboxed(*c.a))
                return a->unboxed == kUnboxedInt ? Holds<int32_t>(static_cast<int32_t>(a->number), k, kOp)
                                                 : Holds<double>(a->number, k, kOp);
        }
        ZEKB_Var_c* v = Var<L>(*c.a);
        if (v->Datatype() == ZEKB_DT_INT)
            return Holds<int32_t>(As_int(v), k, kOp);
        if (v->Datatype() == ZEKB_DT_FLOAT)
            return Holds<double>(As_float(v), k, kOp);
    } else if constexpr (Is_variable(L) && Is_variable(R)) {
        ZEKB_Var_c* a = Var<L>(*c.a);
        char* const at = a->Data();
        ZEKB_Var_c* b = Var<R>(*c.b);
        if (a->Data() == at) {
            const zekb_dt_e bt = b->Datatype();
            if (a->Datatype() == ZEKB_DT_INT && bt == ZEKB_DT_INT)
                return Holds<int32_t>(As_int(a), As_int(b), kOp);
            if (a->Datatype() == ZEKB_DT_FLOAT && (bt == ZEKB_DT_INT || bt == ZEKB_DT_UINT || bt == ZEKB_DT_FLOAT))
                return Holds<double>(As_float(a), Float_of(b), kOp);
        }
    }
    return Compared<kOp, bool>(c);
}

template <int32_t kOp>
struct Comparison_of {
    template <Kind L, Kind R>
    struct Handler {
        static constexpr bool (*fn)(Code&) = Truth_compare<kOp, L, R>;
    };
};

// Any other condition: the truth of its operand.
bool Truth_operand(Code& c)
{
    Held value(Operand_of(c));
    return Truth_of(value.Get()) != 0;
}

ZEKB_Var_c* Operand_success(Code&)
{
    return g_state.m_success;
}
ZEKB_Var_c* Operand_error(Code&)
{
    return g_state.m_error;
}
ZEKB_Var_c* Operand_end_of_data(Code&)
{
    return g_state.m_end_of_data;
}
ZEKB_Var_c* Operand_no_action(Code&)
{
    return g_state.m_no_action;
}

// ---------------------------------------------------------------------------
// Calls

// The rule a call site names, looked up and kept while the rule table stays.
[[gnu::noinline]] rule* Find_callee(Code& c)
{
    ZEST_String name;
    Access::Extract_rule_name(name, c.node->Child(0));
    auto* r = static_cast<rule*>(g_state.m_rules->Find(0, 0, name));
    if (!r)
        Fail(ZEKB_MSG_NO_RULE, name);
    c.callee = r;
    c.epoch = g_state.m_rules_epoch;
    c.light = false;
    return r;
}

// A by-value actual argument that is an int or a float held as its number
// in a (true), which is then what the copy the call takes would hold: a
// literal, a number variable, an argument of the caller held so, an
// arithmetic value (a float). Anything else is left to the general way.
[[gnu::always_inline]] inline bool Unbox_actual(Code& actual, zekb_frame_arg_s& a)
{
    switch (actual.form) {
    case Form::Int_literal:
        a.number = actual.i;
        a.unboxed = kUnboxedInt;
        return true;
    case Form::Float_literal:
        a.number = actual.d;
        a.unboxed = kUnboxedFloat;
        return true;
    case Form::Argument:
        if (const zekb_frame_arg_s* held = Unboxed(actual)) {
            a.number = held->number;
            a.unboxed = held->unboxed;
            return true;
        }
        [[fallthrough]];
    case Form::Name: {
        ZEKB_Var_c* v = Operand_of(actual);
        if (v->Is_temp())
            return false;  // read again below (a variable read twice gives the same)
        if (v->Datatype() == ZEKB_DT_INT) {
            a.number = As_int(v);
            a.unboxed = kUnboxedInt;
            return true;
        }
        if (v->Datatype() == ZEKB_DT_FLOAT) {
            a.number = As_float(v);
            a.unboxed = kUnboxedFloat;
            return true;
        }
        return false;
    }
    default:
        if (actual.operand != Operand_arithmetic)
            return false;
        a.number = actual.number(actual).Value();
        a.unboxed = kUnboxedFloat;
        return true;
    }
}

// Evaluates the actual arguments from index from on into args
// (Process_actual_args), the records before it being numbers already (held
// of them); returns how many are held as numbers.
[[gnu::noinline]] long Actual_arguments(Code& c, zekb_frame_arg_s* args, long from, long held)
{
    const long count = c.count;
    try {
        for (long i = from; i < count; ++i) {
            Code& actual = *c.child[i];
            bool by_reference = actual.by_reference;
            if (!by_reference && Unbox_actual(actual, args[i])) {
                ++held;
                continue;
            }
            ZEKB_Var_c* v = nullptr;
            if (actual.form == Form::Int_literal) {
                // A literal is a temporary of its own (the call may write to it).
                v = Quick_int(actual.i);
            } else if (actual.form == Form::Float_literal) {
                v = Quick_float(actual.d);
            } else if (actual.node->IsLeaf()) {
                ZEKB_Var_c* literal = Leaf_temporary(actual.node);
                v = literal ? literal : Eval(actual.node);
            } else {
                v = Operand_of(actual);
            }
            Held value(v);
            const zekb_dt_e type = value->Datatype();
            if (type == ZEKB_DT_STRING || type == ZEKB_DT_STRUCT)
                by_reference = true;
            zekb_frame_arg_s& a = args[i];
            if (!by_reference) {
                if (!value.Is_temp()) {
                    // Copy_of, with an int or a float copied without the call.
                    ZEKB_Var_c* original = value.Get();
                    value.Take(type == ZEKB_DT_INT         ? Quick_int(As_int(original))
                                   : type == ZEKB_DT_FLOAT ? Quick_float(As_float(original))
                                                           : Copy_of(original));
                }
                a.copy = 1;
            } else if (value.Is_temp()) {
                a.copy = 1;
            }
            a.saved_name = value->Name_ptr();
            a.variable = a.copy ? value.Give_hidden() : value.Give();
        }
    } catch (...) {
        Release_arguments(args, count);
        throw;
    }
    return held;
}

// The records of a call site that passes at most Argument_records::kInline
// arguments: on the stack, with nothing to free.
class Stack_records {
public:
    Stack_records(long, bool) { }
    zekb_frame_arg_s* Get() { return reinterpret_cast<zekb_frame_arg_s*>(m_records); }

private:
    alignas(zekb_frame_arg_s) unsigned char m_records[Argument_records::kInline * sizeof(zekb_frame_arg_s)];
};

// What Subroutine does for the call site: the callee, the arguments, the
// call in a frame of its own. With number the caller takes the result as a
// number: true when it came so (g_result_number), else it is on the stack.
// kMany: the site passes more arguments than the stack records hold.
template <bool kMany>
[[gnu::always_inline]] inline bool Call_site(Code& c, bool number)
{
    zeut_refresh_if_due();
    const long step = calls::Take_step();
    const unsigned long rules_epoch = g_state.m_rules_epoch;
    // kept: the rule is the one the call site found (while the table stays).
    bool kept = c.callee && c.epoch == rules_epoch;
    rule* r = kept ? c.callee : Find_callee(c);
    const long count = c.count;
    const long expected = r->external ? count : r->argument_count;
    if (count != expected)
        Fail(ZEKB_MSG_ARGUMENT_COUNT, *r->name, expected);
    if (count > kMaxArguments)
        Fail(ZEKB_MSG_TOO_MANY_ARGUMENTS, kMaxArguments);
    // The records are made as they are filled (Argument_records makes none).
    std::conditional_t<kMany, Argument_records, Stack_records> records(count, false);
    zekb_frame_arg_s* args = count > 0 ? records.Get() : nullptr;
    // The usual actual arguments are by-value numbers: held as such here;
    // from the first that is not, the general way (the records before it
    // own nothing that a failure would have to release).
    long held = 0;
    while (held < count) {
        Code& actual = *c.child[held];
        zekb_frame_arg_s* a = ::new (args + held) zekb_frame_arg_s();
        if (actual.by_reference || !Unbox_actual(actual, *a))
            break;
        ++held;
    }
    if (held < count) {
        for (long i = held + 1; i < count; ++i)
            ::new (args + i) zekb_frame_arg_s();
        held = Actual_arguments(c, args, held, held);
    }
    if (g_state.m_rules_epoch != rules_epoch) {
        // A call among the arguments changed the rule table (it may have
        // dropped this very rule): look the name up again.
        ZEST_String name;
        try {
            Access::Extract_rule_name(name, c.node->Child(0));
        } catch (...) {
            Release_arguments(args, count);
            throw;
        }
        r = static_cast<rule*>(g_state.m_rules->Find(0, 0, name));
        if (!r) {
            Release_arguments(args, count);
            Fail(ZEKB_MSG_NO_RULE, name);
        }
        kept = false;
    }
    bool light = false;
    if (kept && c.light) {
        light = !g_state.m_rule_trace;
    } else {
        light = Access::Light_callee(r);
        c.light = kept && light;  // Find_callee set it false
    }
    if (light) {
        // A number handed over leaves nothing on the stack.
        ZEKB_Var_c** const mark = g_state.m_arg_stack;
        // (A rule found again may take another count of arguments.)
        Access::Call_in_frame<true>(c.node, r, args, count, step, count == r->argument_count ? held : 0, number);
        return number && g_state.m_arg_stack == mark;
    }
    // The full way binds every argument as a variable.
    try {
        Box_records(args, count);
    } catch (...) {
        Release_arguments(args, count);
        throw;
    }
    Access::Enter_call(c.node, r, args, count, step);
    return false;
}

[[gnu::noinline]] bool Call_many(Code& c, bool number)
{
    return Call_site<true>(c, number);
}

[[gnu::always_inline]] inline bool Call_inline(Code& c, bool number)
{
    if (c.count > Argument_records::kInline) [[unlikely]]
        return Call_many(c, number);
    return Call_site<false>(c, number);
}

[[gnu::noinline]] bool Call(Code& c, bool number = false)
{
    return Call_inline(c, number);
}

ZEKB_Var_c* Operand_call(Code& c)
{
    Tick();
    Call_inline(c, false);
    return *g_state.m_arg_stack--;  // a call in an expression leaves its result
}

// The number of a call's result (Number_via_operand): an int or a float
// result is read and released at once.
Number Number_call(Code& c)
{
    Tick();
    if (Call_inline(c, true))  // inline: every call in arithmetic comes here
        return Number::Float(g_result_number);
    ZEKB_Var_c* v = *g_state.m_arg_stack--;
    switch (v->Datatype()) {
    case ZEKB_DT_INT: {
        const Number n = Number::Float(As_int(v));
        if (v->Is_temp())
            Release(v);
        return n;
    }
    case ZEKB_DT_FLOAT: {
        const Number n = Number::Float(As_float(v));
        if (v->Is_temp())
            Release(v);
        return n;
    }
    default: {
        Held value(v);
        return Number::Float(Float_of(value.Get()));
    }
    }
}

void Run_call(Code& c)
{
    Tick();
    Call(c);
}

// ---------------------------------------------------------------------------
// Statements

void Run_nothing(Code&) { }

void Run_wrapped(Code& c)
{
    Run_one(*c.a);
}

void Run_walk(Code& c)
{
    ZEKB_Engine::Execute(c.node);
}

// DEPENDS ON RULE: what the tree walk's Execute does with the node while a
// statement runs (Execute_node hands it to Depends_on_rule), without the two
// dispatches and with the running rule's dependency entry for it kept.
void Run_depends(Code& c)
{
    if (g_execute_depth == 0) [[unlikely]]
        ZEKB_Engine::Execute(c.node);
    else
        Access::Depends_on_kept(c.node, c.dependency);
}

void Run_list(Code& c)
{
    Run_statements(c);
}

void Run_block(Code& c)
{
    Code** s = c.child;
    Code** const end = s + c.count;
    for (; s != end && !Transferring(); ++s)
        Run_one(**s);
}

void Run_if(Code& c)
{
    Code& condition = *c.a;
    if (condition.truth(condition))
        Run_one(*c.b);
    else if (c.count > 2)
        Run_one(*c.child[2]);
}

// IF whose condition compares a plain name or an argument of kind L with an
// int literal (its truth Truth_compare<kOp, L, Kind::Lit>): Run_if with the
// comparison inline.
template <int32_t kOp, Kind L>
[[gnu::noinline]] void Run_if_compare_any(Code& c)
{
    if (Truth_compare<kOp, L, Kind::Lit>(*c.a))
        Run_one(*c.b);
    else if (c.count > 2)
        Run_one(*c.child[2]);
}

// (An argument held as a number is compared without a call, so the handler
// needs no frame of its own; anything else takes the general way.)
template <int32_t kOp, Kind L>
void Run_if_compare(Code& c)
{
    if constexpr (L == Kind::Arg) {
        Code& condition = *c.a;
        if (const zekb_frame_arg_s* a = Unboxed(*condition.a)) [[likely]] {
            const int32_t k = condition.b->i;
            const bool holds = a->unboxed == kUnboxedInt ? Holds<int32_t>(static_cast<int32_t>(a->number), k, kOp)
                                                         : Holds<double>(a->number, k, kOp);
            if (holds)
                return Run_one(*c.b);
            if (c.count > 2)
                return Run_one(*c.child[2]);
            return;
        }
    }
    Run_if_compare_any<kOp, L>(c);
}

template <int32_t kOp>
struct If_compare_of {
    template <Kind L>
    struct Handler {
        static constexpr void (*fn)(Code&) = Run_if_compare<kOp, L>;
    };
};

// target = arithmetic: the float result goes straight into an int or float
// target.
template <Kind T>
[[gnu::always_inline]] inline void Assign_number(Code& c, Number n)
{
    ZEKB_Var_c* target = Var<T>(*c.a);
    if (target->Datatype() == ZEKB_DT_INT) {
        *reinterpret_cast<int32_t*>(target->Data()) = n.Int();
    } else if (target->Datatype() == ZEKB_DT_FLOAT) {
        *reinterpret_cast<double*>(target->Data()) = n.Value();
    } else {
        Held value(ZEKB_Engine::Temp_float(n.Value()));
        target->Set(value.Get());
    }
}

template <Kind T>
void Run_assign_number(Code& c)
{
    Assign_number<T>(c, c.b->number(*c.b));
}

// The int an operand of kind K (a literal or a plain name) holds, if it is
// an int.
template <Kind K>
[[gnu::always_inline]] inline bool Int_operand(Code& c, int32_t& i)
{
    if constexpr (K == Kind::Lit) {
        i = c.i;
        return true;
    } else {
        ZEKB_Var_c* v = Var<K>(c);
        if (v->Datatype() != ZEKB_DT_INT)
            return false;
        i = As_int(v);
        return true;
    }
}

// target = l op r for + - * of literals and plain names: the arithmetic
// without the call through the value's code. The sum or difference of two
// ints is exact, and an int target takes it when it fits (what Combined and
// Number::Int give; reading a plain name again reads the same variable).
template <Kind T, int32_t kOp, Kind L, Kind R>
void Run_assign_arithmetic(Code& c)
{
    if constexpr (kOp != ZEKB_OP_MULTIPLY) {
        Code& value = *c.b;
        int32_t x = 0;
        int32_t y = 0;
        if (Int_operand<L>(*value.a, x) && Int_operand<R>(*value.b, y)) [[likely]] {
            const int64_t r = kOp == ZEKB_OP_ADD ? int64_t{x} + y : int64_t{x} - y;
            ZEKB_Var_c* target = Var<T>(*c.a);
            if (target->Datatype() == ZEKB_DT_INT && r >= INT32_MIN && r <= INT32_MAX) [[likely]]
                *reinterpret_cast<int32_t*>(target->Data()) = static_cast<int32_t>(r);
            else
                Assign_number<T>(c, Number::Exact(r));
            return;
        }
    }
    Assign_number<T>(c, Arithmetic<kOp, L, R>(*c.b));
}

// Any other assignment. When the value is the target itself (another
// element of the same array), an alias keeps the target's position while
// the value is evaluated once more.
template <Kind T>
void Assign_held(Code& c, Held& value)
{
    ZEKB_Var_c* target = Var<T>(*c.a);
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
        return;
    }
    value.Give_hidden();  // the target itself: nothing to release
    Held alias(target->Alias());
    Held again(Eval(c.node->Child(1)));
    alias->Set(again.Get());
}

template <Kind T>
void Run_assign_value(Code& c)
{
    Held value(Operand_of(*c.b));
    Assign_held<T>(c, value);
}

// target = a call: a number the call hands over (Call with number) goes into
// the target as its temporary would have (Store); else as any value.
template <Kind T>
void Run_assign_call(Code& c)
{
    Tick();
    if (!Call_inline(*c.b, true)) {
        Held value(*g_state.m_arg_stack--);  // Operand_call's answer
        Assign_held<T>(c, value);
        return;
    }
    const double d = g_result_number;
    const bool whole = g_result_whole;
    ZEKB_Var_c* target = Var<T>(*c.a);
    if (target->Datatype() == ZEKB_DT_INT) {
        *reinterpret_cast<int32_t*>(target->Data()) = whole ? static_cast<int32_t>(d) : Truncated(d);
    } else if (target->Datatype() == ZEKB_DT_FLOAT && !whole) {
        *reinterpret_cast<double*>(target->Data()) = d;
    } else {
        Held value(whole ? Quick_int(static_cast<int32_t>(d)) : Quick_float(d));
        target->Set(value.Get());
    }
}

// target op= v, where value holds v and the target is evaluated now: the
// value keeps its element while the target is evaluated.
template <Kind T>
void Compound_by(Code& c, Held& value)
{
    const int32_t opcode = c.node->opcode;
    Steady keep(value);
    ZEKB_Var_c* target = Var<T>(*c.a);
    keep.Check();
    ZEKB_Var_c* v = value.Get();
    if (target->Datatype() == ZEKB_DT_INT && v->Datatype() == ZEKB_DT_INT && opcode != ZEKB_OP_DIVIDE_ASSIGN)
        Wrap_in_place(opcode, reinterpret_cast<int32_t*>(target->Data()), As_int(v));  // Apply_compound's first case
    else
        Compound_update(opcode, target, v);
}

// += -= *= /=.
template <Kind T>
void Run_compound(Code& c)
{
    const int32_t opcode = c.node->opcode;
    Code& value_code = *c.b;
    if (Is_arithmetic(value_code.node)) {
        const Number n = value_code.number(value_code);
        ZEKB_Var_c* target = Var<T>(*c.a);
        if (target->Datatype() == ZEKB_DT_INT && n.Is_exact() && n.i >= INT32_MIN && n.i <= INT32_MAX &&
            opcode != ZEKB_OP_DIVIDE_ASSIGN) {
            Wrap_in_place(opcode, reinterpret_cast<int32_t*>(target->Data()), static_cast<int32_t>(n.i));
            return;
        }
        const double d = n.Value();
        if (target->Datatype() == ZEKB_DT_INT || target->Datatype() == ZEKB_DT_FLOAT) {
            switch (opcode) {
            case ZEKB_OP_ADD_ASSIGN: target->Add(d); break;
            case ZEKB_OP_SUBTRACT_ASSIGN: target->Subtract(d); break;
            case ZEKB_OP_MULTIPLY_ASSIGN: target->Multiply(d); break;
            default: Guarded_division([&] { target->Divide(d); }); break;
            }
            return;
        }
        Held value(ZEKB_Engine::Temp_float(d));
        Compound_update(opcode, target, value.Get());
        return;
    }
    Held value(Operand_of(value_code));
    Compound_by<T>(c, value);
}

// += -= *= of a variable (a plain name, an argument, an element: the
// value code's operand is its reference). An int value is read before the
// target is evaluated (what Steady keeps it at), so that an int target
// takes it without holding it.
template <Kind T, Kind V>
void Run_compound_variable(Code& c)
{
    const int32_t opcode = c.node->opcode;
    Held value(Var<V>(*c.b));
    ZEKB_Var_c* v = value.Get();
    if (v->Datatype() != ZEKB_DT_INT || opcode == ZEKB_OP_DIVIDE_ASSIGN || value.Is_temp()) [[unlikely]] {
        Compound_by<T>(c, value);
        return;
    }
    const int32_t x = As_int(v);
    char* const at = v->Data();
    ZEKB_Var_c* target = Var<T>(*c.a);
    if (target->Datatype() == ZEKB_DT_INT) [[likely]] {
        Wrap_in_place(opcode, reinterpret_cast<int32_t*>(target->Data()), x);
        return;
    }
    if (v->Data() != at)
        value.Take(ZEKB_Engine::Alias_at(v, at));
    Compound_update(opcode, target, value.Get());
}

// ++ and -- as statements.
template <Kind T>
void Run_step(Code& c)
{
    ZEKB_Var_c* v = Var<T>(*c.a);
    const bool up = c.node->opcode == ZEKB_OP_INCREMENT;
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

// RETURN [(value)]: the value stays on the operand stack for the call; the
// rule's status follows it.
// RETURN of a number to a caller that takes the result as a number
// (zekb_frame_s::number_result): the value goes to g_result_number instead
// of a temporary on the stack, and the rule's status is what it would be of
// that temporary. False when the value is no such number.
[[gnu::noinline]] bool Return_number(zekb_frame_s& frame, Code& value)
{
    double d = 0;
    bool whole = false;  // an int temporary: its status is the int
    switch (value.form) {
    case Form::Int_literal:
        d = value.i;
        whole = true;
        break;
    case Form::Float_literal: d = value.d; break;
    case Form::Argument: {
        const zekb_frame_arg_s* a = Unboxed(value);
        if (!a)
            return false;
        d = a->number;
        whole = a->unboxed == kUnboxedInt;
        break;
    }
    default:
        if (value.operand != Operand_arithmetic)
            return false;
        d = value.number(value).Value();  // a float temporary
        break;
    }
    if (frame.rule_record)
        frame.rule_record->status = whole ? static_cast<int32_t>(d) : Status_of_number(d);
    g_result_number = d;
    g_result_whole = whole;
    frame.number_result = 2;
    g_transfer = Transfer::Return;
    return true;
}

// The end of a RETURN whose value is on top of the stack: the rule's status
// follows it.
[[gnu::always_inline]] inline void Returned_on_stack(zekb_frame_s& frame)
{
    Set_return_status(frame, *g_state.m_arg_stack);  // just pushed
    g_transfer = Transfer::Return;
}

void Run_return(Code& c)
{
    if (g_state.m_fp < 0)
        return;
    zekb_frame_s& frame = g_state.m_call_frames[g_state.m_fp];
    if (frame.number_result && c.count > 0 && Return_number(frame, *c.a))
        return;
    if (c.count > 0) {
        // The value as an operand (a literal as a temporary of its own).
        Code& value = *c.a;
        if (value.form == Form::Int_literal)
            Push(Quick_int(value.i));  // what the walk pushes for a literal: its temporary
        else if (value.form == Form::Float_literal)
            Push(Quick_float(value.d));
        else if (const zekb_frame_arg_s* a = value.form == Form::Argument ? Unboxed(value) : nullptr)
            // The argument's value as its copy would be handed on (a temporary).
            Push(a->unboxed == kUnboxedInt ? Quick_int(static_cast<int32_t>(a->number)) : Quick_float(a->number));
        else if (value.node->IsLeaf())
            ZEKB_Engine::Execute(value.node);
        else
            Push(Operand_of(value));
    } else {
        ZEKB_Engine::Push_arg(frame.return_value ? frame.return_value : g_state.m_no_action);
        frame.return_value = nullptr;  // taken out of the frame
    }
    Returned_on_stack(frame);
}

// RETURN of a value that is neither a literal, an argument, a name nor
// arithmetic (success, a call, a comparison, ...): Run_return's last way,
// chosen when the program is built.
void Run_return_computed(Code& c)
{
    if (g_state.m_fp < 0)
        return;
    Code& value = *c.a;
    Push(value.operand(value));
    Returned_on_stack(g_state.m_call_frames[g_state.m_fp]);
}

// RETURN of arithmetic (Run_return with such a value, its form known): the
// float goes to a caller that takes a number, else on the stack as its
// temporary; the status follows it.
void Run_return_arithmetic(Code& c)
{
    if (g_state.m_fp < 0)
        return;
    Code& value = *c.a;
    const double d = value.number(value).Value();
    zekb_frame_s& frame = g_state.m_call_frames[g_state.m_fp];
    if (frame.number_result) {
        if (frame.rule_record)
            frame.rule_record->status = Status_of_number(d);
        g_result_number = d;
        g_result_whole = false;
        frame.number_result = 2;
    } else {
        Push(Quick_float(d));
        if (frame.rule_record)
            frame.rule_record->status = Status_of_number(d);
    }
    g_transfer = Transfer::Return;
}

// RETURN of one of the call's arguments: held as a number it goes to the
// caller as Run_return hands such an argument on; bound, as Run_return.
void Run_return_argument(Code& c)
{
    const zekb_frame_arg_s* a = g_state.m_fp >= 0 ? Unboxed(*c.a) : nullptr;
    if (!a) {
        Run_return(c);
        return;
    }
    zekb_frame_s& frame = g_state.m_call_frames[g_state.m_fp];
    const double d = a->number;
    const bool whole = a->unboxed == kUnboxedInt;
    if (frame.number_result) {
        if (frame.rule_record)
            frame.rule_record->status = whole ? static_cast<int32_t>(d) : Status_of_number(d);
        g_result_number = d;
        g_result_whole = whole;
        frame.number_result = 2;
    } else {
        Push(whole ? Quick_int(static_cast<int32_t>(d)) : Quick_float(d));
        if (frame.rule_record)
            frame.rule_record->status = whole ? static_cast<int32_t>(d) : Status_of_number(d);
    }
    g_transfer = Transfer::Return;
}

// The handler of RETURN [(value)].
void (*Return_handler(const Code& c))(Code&)
{
    if (c.count != 1)
        return Run_return;
    const Code& value = *c.a;
    if (value.form == Form::Argument)
        return Run_return_argument;
    if (value.form != Form::Computed || !value.operand || value.node->IsLeaf())
        return Run_return;
    return value.operand == Operand_arithmetic ? Run_return_arithmetic : Run_return_computed;
}

template <Kind T>
struct Assign_number_to {
    static constexpr void (*fn)(Code&) = Run_assign_number<T>;
};
template <Kind T, int32_t kOp>
struct Assign_arithmetic_to {
    template <Kind L, Kind R>
    struct Handler {
        static constexpr void (*fn)(Code&) = Run_assign_arithmetic<T, kOp, L, R>;
    };
};
template <Kind T>
struct Assign_call_to {
    static constexpr void (*fn)(Code&) = Run_assign_call<T>;
};
template <Kind T>
struct Assign_value_to {
    static constexpr void (*fn)(Code&) = Run_assign_value<T>;
};
template <Kind T>
struct Compound_to {
    static constexpr void (*fn)(Code&) = Run_compound<T>;
};
template <Kind T>
struct Compound_variable_to {
    static constexpr void (*fn)(Code&) = Run_compound_variable<T, Kind::Any>;
};
template <Kind T>
struct Compound_element_to {
    static constexpr void (*fn)(Code&) = Run_compound_variable<T, Kind::Element>;
};
template <Kind T>
struct Step_of {
    static constexpr void (*fn)(Code&) = Run_step<T>;
};

// ---------------------------------------------------------------------------
// Loops

// Whether a loop's line can stop the debugger: only while somebody steps or
// has set a break (either raises g_debug_watch).
inline bool Line_watched()
{
    return g_debug_watch && (g_state.m_step_in_progress || ZEKB_Debug::Breaks_set());
}

enum class Body_end { Next, Leave };

// Runs a loop body: CONTINUE goes on with the next step, BREAK leaves the
// loop, RETURN leaves it on its way to the call. A transfer thrown as an
// exception is taken the same way; the operand stack is then cut back to the
// loop's depth.
inline Body_end Run_body(Code& body, ZEKB_Var_c** mark)
{
    try {
        Run_one(body);
    } catch (const ZEKBContinue&) {
        Cut_stack(mark);
        return Body_end::Next;
    } catch (const ZEKBBreak&) {
        Cut_stack(mark);
        return Body_end::Leave;
    }
    if (g_transfer == Transfer::None) [[likely]]
        return Body_end::Next;
    switch (g_transfer) {
    case Transfer::None: return Body_end::Next;
    case Transfer::Continue: g_transfer = Transfer::None; return Body_end::Next;
    case Transfer::Break: g_transfer = Transfer::None; return Body_end::Leave;
    default: return Body_end::Leave;
    }
}

void Run_while(Code& c)
{
    Loop_depth depth;
    ZEKB_Var_c** mark = g_state.m_arg_stack;
    Code& condition = *c.a;
    Code& body = *c.b;
    for (;;) {
        Loop_tick();
        if (Line_watched())
            Access::Check_line_break(c.node);
        if (!condition.truth(condition))
            return;
        if (Run_body(body, mark) == Body_end::Leave)
            return;
    }
}

void Run_for(Code& c)
{
    Code* start = c.child[0];
    Code* condition = c.child[1];
    Code* step = c.child[2];
    Code& body = *c.child[3];
    if (start)
        Run_one(*start);
    Loop_depth depth;
    ZEKB_Var_c** mark = g_state.m_arg_stack;
    for (;;) {
        Loop_tick();
        if (!condition) {
            if (!step && Line_watched())
                Access::Check_line_break(c.node);
        } else if (!condition->truth(*condition)) {
            return;
        }
        if (Run_body(body, mark) == Body_end::Leave)
            return;
        if (step)
            Run_one(*step);
    }
}

// A loop whose condition compares a plain name with an int literal and
// whose step (FOR, none for WHILE) is ++ or -- of a plain name: Run_for and
// Run_while with the condition and the step called directly.
template <bool (*kCondition)(Code&), void (*kStep)(Code&)>
void Run_counting_for(Code& c)
{
    Code* start = c.child[0];
    Code& condition = *c.child[1];
    Code& step = *c.child[2];
    Code& body = *c.child[3];
    if (start)
        Run_one(*start);
    Loop_depth depth;
    ZEKB_Var_c** mark = g_state.m_arg_stack;
    for (;;) {
        Loop_tick();
        if (!kCondition(condition))
            return;
        if (Run_body(body, mark) == Body_end::Leave)
            return;
        kStep(step);  // a step without a wrapper (Run_one would only run it)
    }
}

// Run_counting_for whose condition and step name the same variable: after
// the step, the condition reads the variable the step found (nothing runs
// in between that could find another one).
template <int32_t kOp, Kind K>
void Run_counting_for_same(Code& c)
{
    Code* start = c.child[0];
    Code& condition = *c.child[1];
    Code& step = *c.child[2];
    Code& body = *c.child[3];
    const int32_t limit = condition.b->i;
    const bool up = step.node->opcode == ZEKB_OP_INCREMENT;
    if (start)
        Run_one(*start);
    Loop_depth depth;
    ZEKB_Var_c** mark = g_state.m_arg_stack;
    Loop_tick();
    if (!Truth_compare<kOp, K, Kind::Lit>(condition))
        return;
    for (;;) {
        if (Run_body(body, mark) == Body_end::Leave)
            return;
        ZEKB_Var_c* v = Var<K>(*step.a);
        if (v->Datatype() == ZEKB_DT_INT) [[likely]] {
            // Run_step's wrapping step, then Truth_compare's int case.
            auto* value = reinterpret_cast<int32_t*>(v->Data());
            *value = static_cast<int32_t>(static_cast<uint32_t>(*value) + (up ? 1u : ~0u));
            Loop_tick();
            if (!Holds<int32_t>(*value, limit, kOp))
                return;
            continue;
        }
        if (up)
            v->Inc();
        else
            v->Dec();
        Loop_tick();
        if (!Truth_compare<kOp, K, Kind::Lit>(condition))
            return;
    }
}

template <bool (*kCondition)(Code&)>
void Run_counting_while(Code& c)
{
    Loop_depth depth;
    ZEKB_Var_c** mark = g_state.m_arg_stack;
    Code& condition = *c.a;
    Code& body = *c.b;
    for (;;) {
        Loop_tick();
        if (Line_watched())
            Access::Check_line_break(c.node);
        if (!kCondition(condition))
            return;
        if (Run_body(body, mark) == Body_end::Leave)
            return;
    }
}

// The condition of such a loop, by its comparison and the kind of its name.
template <int32_t kOp, Kind K>
struct Counting {
    static constexpr bool (*condition)(Code&) = Truth_compare<kOp, K, Kind::Lit>;
    static constexpr void (*for_name)(Code&) = Run_counting_for<condition, Run_step<Kind::Name>>;
    static constexpr void (*for_argument)(Code&) = Run_counting_for<condition, Run_step<Kind::Arg>>;
    static constexpr void (*while_loop)(Code&) = Run_counting_while<condition>;
    static constexpr void (*for_same)(Code&) = Run_counting_for_same<kOp, K>;
};

// Whether two codes of plain names or arguments name the same one.
bool Same_variable(const Code& a, const Code& b)
{
    if (a.form != b.form)
        return false;
    return a.form == Form::Name ? a.slot == b.slot : a.argument == b.argument;
}

// Whether code is a comparison of a plain name with an int literal.
bool Is_counting_condition(const Code* c)
{
    return c && c->count == 2 && Is_comparison(c->node) && Is_variable(Kind_of(*c->a)) && Kind_of(*c->b) == Kind::Lit;
}

template <int32_t kOp>
void (*Counting_loop(const Code& loop, Kind k, Kind step))(Code&)
{
    if (loop.node->opcode == ZEKB_OP_WHILE)
        return k == Kind::Name ? Counting<kOp, Kind::Name>::while_loop : Counting<kOp, Kind::Arg>::while_loop;
    if (Same_variable(*loop.child[1]->a, *loop.child[2]->a))
        return k == Kind::Name ? Counting<kOp, Kind::Name>::for_same : Counting<kOp, Kind::Arg>::for_same;
    if (k == Kind::Name)
        return step == Kind::Name ? Counting<kOp, Kind::Name>::for_name : Counting<kOp, Kind::Name>::for_argument;
    return step == Kind::Name ? Counting<kOp, Kind::Arg>::for_name : Counting<kOp, Kind::Arg>::for_argument;
}

// The counting form of a WHILE or FOR code, or null.
void (*Counting_form(const Code& loop))(Code&)
{
    const bool is_while = loop.node->opcode == ZEKB_OP_WHILE;
    const Code* condition = is_while ? loop.a : loop.child[1];
    if (!Is_counting_condition(condition))
        return nullptr;
    Kind step = Kind::Name;
    if (!is_while) {
        const Code* s = loop.child[2];
        if (!s || s->wrapper || s->count != 1 ||
            (s->node->opcode != ZEKB_OP_INCREMENT && s->node->opcode != ZEKB_OP_DECREMENT) ||
            !Is_variable(Kind_of(*s->a)))
            return nullptr;
        step = Kind_of(*s->a);
    }
    const Kind k = Kind_of(*condition->a);
    switch (condition->node->opcode) {
    case ZEKB_OP_EQUAL: return Counting_loop<ZEKB_OP_EQUAL>(loop, k, step);
    case ZEKB_OP_NOT_EQUAL: return Counting_loop<ZEKB_OP_NOT_EQUAL>(loop, k, step);
    case ZEKB_OP_GREATER: return Counting_loop<ZEKB_OP_GREATER>(loop, k, step);
    case ZEKB_OP_LESS: return Counting_loop<ZEKB_OP_LESS>(loop, k, step);
    case ZEKB_OP_GREATER_EQUAL: return Counting_loop<ZEKB_OP_GREATER_EQUAL>(loop, k, step);
    default: return Counting_loop<ZEKB_OP_LESS_EQUAL>(loop, k, step);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Choosing the handlers

namespace {

using Run_fn = void (*)(Code&);
using Number_fn = Number (*)(Code&);
using Truth_fn = bool (*)(Code&);

// The kind of an assignment's target (a literal target is no variable: the
// general reference, which the tree walk refuses as the walk would).
Kind Target_kind(const Code& c)
{
    const Kind k = Kind_of(c);
    return k == Kind::Lit ? Kind::Any : k;
}

// Whether a reference code is a[i] of two plain names (Kind::Element).
bool Is_element(const Code& c)
{
    return c.form != Form::Name && c.form != Form::Argument && c.reference == Indexed<Kind::Name, Kind::Name>::fn;
}

// The handler F<T> of a statement by the kind of its target.
template <template <Kind> class F>
Run_fn Choose_target(const Code& target)
{
    return Is_element(target) ? F<Kind::Element>::fn : Choose<Run_fn, F>(Target_kind(target));
}

// The handler of target = l op r (Run_assign_arithmetic) for a target of
// kind T when the value is + - * of literals and plain names, else null.
template <Kind T, int32_t kOp>
Run_fn Assign_arithmetic_handler(const Code& value)
{
    const Kind l = Kind_of(*value.a);
    const Kind r = Kind_of(*value.b);
    if (value.node->opcode != kOp || (l != Kind::Lit && l != Kind::Name) || (r != Kind::Lit && r != Kind::Name) ||
        value.number != Choose<Number_fn, Arithmetic_of<kOp>::template Handler>(l, r))
        return nullptr;
    static constexpr Run_fn kTable[2][2] = {
        {Assign_arithmetic_to<T, kOp>::template Handler<Kind::Lit, Kind::Lit>::fn,
         Assign_arithmetic_to<T, kOp>::template Handler<Kind::Lit, Kind::Name>::fn},
        {Assign_arithmetic_to<T, kOp>::template Handler<Kind::Name, Kind::Lit>::fn,
         Assign_arithmetic_to<T, kOp>::template Handler<Kind::Name, Kind::Name>::fn}};
    return kTable[static_cast<int>(l)][static_cast<int>(r)];
}

// The handler of an assignment of arithmetic: inline + - * into a plain
// name or an element, else Run_assign_number.
Run_fn Assign_number_handler(const Code& c)
{
    const Code& target = *c.a;
    const Code& value = *c.b;
    Run_fn run = nullptr;
    if (value.form == Form::Computed && value.count == 2) {
        if (Is_element(target))
            static_cast<void>((run = Assign_arithmetic_handler<Kind::Element, ZEKB_OP_ADD>(value)) ||
                              (run = Assign_arithmetic_handler<Kind::Element, ZEKB_OP_SUBTRACT>(value)) ||
                              (run = Assign_arithmetic_handler<Kind::Element, ZEKB_OP_MULTIPLY>(value)));
        else if (Kind_of(target) == Kind::Name)
            static_cast<void>((run = Assign_arithmetic_handler<Kind::Name, ZEKB_OP_ADD>(value)) ||
                              (run = Assign_arithmetic_handler<Kind::Name, ZEKB_OP_SUBTRACT>(value)) ||
                              (run = Assign_arithmetic_handler<Kind::Name, ZEKB_OP_MULTIPLY>(value)));
    }
    return run ? run : Choose_target<Assign_number_to>(target);
}

// The handler of IF: a comparison of a variable with an int literal runs
// inline (Run_if_compare), whatever else as its condition's truth says.
template <int32_t kOp>
bool If_compares(const Code& condition, Kind l, Run_fn& run)
{
    if (condition.node->opcode != kOp ||
        condition.truth != Choose<Truth_fn, Comparison_of<kOp>::template Handler>(l, Kind::Lit))
        return false;
    run = Choose<Run_fn, If_compare_of<kOp>::template Handler>(l);
    return true;
}

Run_fn If_handler(const Code& c)
{
    const Code& condition = *c.a;
    Run_fn run = Run_if;
    if (condition.form == Form::Computed && condition.count == 2 && condition.b->form == Form::Int_literal &&
        Is_variable(Kind_of(*condition.a))) {
        const Kind l = Kind_of(*condition.a);
        static_cast<void>(
            If_compares<ZEKB_OP_EQUAL>(condition, l, run) || If_compares<ZEKB_OP_NOT_EQUAL>(condition, l, run) ||
            If_compares<ZEKB_OP_GREATER>(condition, l, run) || If_compares<ZEKB_OP_LESS>(condition, l, run) ||
            If_compares<ZEKB_OP_GREATER_EQUAL>(condition, l, run) ||
            If_compares<ZEKB_OP_LESS_EQUAL>(condition, l, run));
    }
    return run;
}

}  // namespace

void Bind_statement(Code& c)
{
    const zepr_tree* node = c.node;
    if (node->opcode == ZEKB_OP_STATEMENT) {
        c.run = c.count > 0 ? Run_wrapped : Run_nothing;
        return;
    }
    switch (node->opcode) {
    case ZEKB_OP_STATEMENT_LIST: c.run = Run_list; return;
    case ZEKB_OP_BLOCK: c.run = Run_block; return;
    case ZEKB_OP_IF: c.run = c.count >= 2 ? If_handler(c) : Run_walk; return;
    case ZEKB_OP_WHILE:
    case ZEKB_OP_FOR: {
        const bool is_while = node->opcode == ZEKB_OP_WHILE;
        if (c.count != (is_while ? 2 : 4))
            break;
        auto counting = Counting_form(c);
        c.run = counting ? counting : is_while ? Run_while : Run_for;
        return;
    }
    case ZEKB_OP_ASSIGN:
        if (c.count == 2) {
            const Code& t = *c.a;
            c.run = Is_arithmetic(c.b->node)   ? Assign_number_handler(c)
                : c.b->operand == Operand_call ? Choose_target<Assign_call_to>(t)
                                               : Choose_target<Assign_value_to>(t);
            return;
        }
        break;
    case ZEKB_OP_ADD_ASSIGN:
    case ZEKB_OP_SUBTRACT_ASSIGN:
    case ZEKB_OP_MULTIPLY_ASSIGN:
    case ZEKB_OP_DIVIDE_ASSIGN:
        if (c.count == 2) {
            const Code& value = *c.b;
            const bool variable = Is_variable(Kind_of(value)) ||
                (value.operand == Operand_reference && value.reference != Reference_walk);
            c.run = !variable       ? Choose_target<Compound_to>(*c.a)
                : Is_element(value) ? Choose_target<Compound_element_to>(*c.a)
                                    : Choose_target<Compound_variable_to>(*c.a);
            return;
        }
        break;
    case ZEKB_OP_INCREMENT:
    case ZEKB_OP_DECREMENT:
        if (c.count == 1) {
            c.run = Choose_target<Step_of>(*c.a);
            return;
        }
        break;
    case ZEKB_OP_RETURN:
        if (c.count <= 1) {
            c.run = Return_handler(c);
            return;
        }
        break;
    case ZEKB_OP_DEPENDS_ON_RULE:
        // Its subclauses run through the tree walk.
        c.run = Run_depends;
        c.dependency = nullptr;
        c.child = nullptr;
        c.count = 0;
        return;
    default: break;
    }
    c.run = Run_walk;
    c.child = nullptr;
    c.count = 0;
}

void Bind_value(Code& c)
{
    // What every value falls back on: the tree walk's own answers.
    c.number = Number_walk;
    c.operand = Operand_walk;
    c.truth = Truth_operand;
    c.reference = Reference_walk;
    switch (c.form) {
    case Form::Int_literal:
    case Form::Name:
    case Form::Argument: return;  // read in place by the consumers
    case Form::Float_literal: c.number = Number_float_literal; return;
    case Form::Text_literal: c.number = Number_via_operand; return;
    case Form::Computed: break;
    }
    const int32_t op = c.node->opcode;
    if (c.count == 2) {
        const Kind l = Kind_of(*c.a);
        const Kind r = Kind_of(*c.b);
        switch (op) {
        case ZEKB_OP_ADD: c.number = Choose<Number_fn, Arithmetic_of<ZEKB_OP_ADD>::Handler>(l, r); break;
        case ZEKB_OP_SUBTRACT: c.number = Choose<Number_fn, Arithmetic_of<ZEKB_OP_SUBTRACT>::Handler>(l, r); break;
        case ZEKB_OP_MULTIPLY: c.number = Choose<Number_fn, Arithmetic_of<ZEKB_OP_MULTIPLY>::Handler>(l, r); break;
        case ZEKB_OP_DIVIDE: c.number = Choose<Number_fn, Arithmetic_of<ZEKB_OP_DIVIDE>::Handler>(l, Kind::Any); break;
        case ZEKB_OP_MODULO: {
            const bool by_literal = Is_variable(l) && r == Kind::Lit && c.b->i != 0 && c.b->i != -1;
            c.number = by_literal ? Choose<Number_fn, Remainder_by>(l) : Number_remainder;
            c.operand = Operand_remainder;
            return;
        }
        case ZEKB_OP_EQUAL:
            c.operand = Operand_compare<ZEKB_OP_EQUAL>;
            c.truth = Choose<Truth_fn, Comparison_of<ZEKB_OP_EQUAL>::Handler>(l, r);
            break;
        case ZEKB_OP_NOT_EQUAL:
            c.operand = Operand_compare<ZEKB_OP_NOT_EQUAL>;
            c.truth = Choose<Truth_fn, Comparison_of<ZEKB_OP_NOT_EQUAL>::Handler>(l, r);
            break;
        case ZEKB_OP_GREATER:
            c.operand = Operand_compare<ZEKB_OP_GREATER>;
            c.truth = Choose<Truth_fn, Comparison_of<ZEKB_OP_GREATER>::Handler>(l, r);
            break;
        case ZEKB_OP_LESS:
            c.operand = Operand_compare<ZEKB_OP_LESS>;
            c.truth = Choose<Truth_fn, Comparison_of<ZEKB_OP_LESS>::Handler>(l, r);
            break;
        case ZEKB_OP_GREATER_EQUAL:
            c.operand = Operand_compare<ZEKB_OP_GREATER_EQUAL>;
            c.truth = Choose<Truth_fn, Comparison_of<ZEKB_OP_GREATER_EQUAL>::Handler>(l, r);
            break;
        case ZEKB_OP_LESS_EQUAL:
            c.operand = Operand_compare<ZEKB_OP_LESS_EQUAL>;
            c.truth = Choose<Truth_fn, Comparison_of<ZEKB_OP_LESS_EQUAL>::Handler>(l, r);
            break;
        default: break;
        }
        if (Is_arithmetic(c.node)) {
            c.operand = Operand_arithmetic;
            return;
        }
        if (Is_comparison(c.node)) {
            c.number = Number_via_operand;
            return;
        }
    }
    switch (op) {
    case ZEKB_OP_SUCCESS:
    case ZEKB_OP_OMITTED: c.operand = Operand_success; break;
    case ZEKB_OP_ERROR: c.operand = Operand_error; break;
    case ZEKB_OP_END_OF_DATA: c.operand = Operand_end_of_data; break;
    case ZEKB_OP_NO_ACTION: c.operand = Operand_no_action; break;
    default: return;
    }
    c.number = Number_via_operand;
}

void Bind_call(Code& c, bool statement)
{
    if (statement) {
        c.run = Run_call;
        return;
    }
    c.number = Number_call;
    c.operand = Operand_call;
    c.truth = Truth_operand;
    c.reference = Reference_walk;
}

void Bind_path(Code& c, bool compiled)
{
    c.reference = compiled ? Reference_path : Reference_walk;
    if (compiled && c.count == 2 && Is_variable(Kind_of(*c.a)) && c.b->node->opcode == ZEKB_OP_SUBSCRIPT) {
        using Reference_fn = ZEKB_Var_c* (*)(Code&);
        static constexpr Reference_fn kArgument[4] = {
            Indexed<Kind::Arg, Kind::Lit>::fn, Indexed<Kind::Arg, Kind::Name>::fn, Indexed<Kind::Arg, Kind::Arg>::fn,
            Indexed<Kind::Arg, Kind::Any>::fn};
        static constexpr Reference_fn kName[4] = {
            Indexed<Kind::Name, Kind::Lit>::fn, Indexed<Kind::Name, Kind::Name>::fn, Indexed<Kind::Name, Kind::Arg>::fn,
            Indexed<Kind::Name, Kind::Any>::fn};
        const int index = static_cast<int>(Kind_of(*c.b->a));
        c.reference = Kind_of(*c.a) == Kind::Arg ? kArgument[index] : kName[index];
    }
    c.operand = Operand_reference;
    c.number = Number_variable;
    c.truth = Truth_operand;
}

[[gnu::noinline]] void Run_watched(Code& s)
{
    if (s.wrapper && Still_watching())
        Access::Check_debug(s.wrapper);
    s.run(s);
}

}  // namespace zekb
