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
#include <string>
#include <utility>

#include "zear_array.h"
#include "zedt_date.h"
#include "zefl_channel.h"
#include "zefl_file.h"
#include "zekb_control.h"
#include "zekb_exec.h"
#include "zekb_internal.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"

using zekb::Eval;
using zekb::Held;

unsigned long ZEKB_Engine::m_lookup_epoch = 0;
unsigned long ZEKB_Engine::m_rules_epoch = 0;
zekb::Transfer zekb::g_transfer = zekb::Transfer::None;

namespace {

// One epoch per call-frame level; levels beyond the last share it (a bind
// there invalidates more lookups than needed, never too few).
constexpr std::size_t kBindLevels = 4096;
unsigned long g_bind_epochs[kBindLevels];

inline std::size_t Bind_level(long fp)
{
    const auto i = static_cast<std::size_t>(fp + 1);
    return i < kBindLevels ? i : kBindLevels - 1;
}

}  // namespace

unsigned long& ZEKB_Engine::Bind_epoch(long fp)
{
    return g_bind_epochs[Bind_level(fp)];
}

// ---------------------------------------------------------------------------
// Shared helpers

void zekb::Cut_stack(ZEKB_Var_c** mark)
{
    while (ZEKB_Engine::m_arg_stack > mark) {
        ZEKB_Var_c* v = ZEKB_Engine::Pop_arg();
        if (v)
            v->Deallocate_tmp();
    }
}

ZEKB_Var_c* zekb::Copy_of(ZEKB_Var_c* v)
{
    if (v->Is_struct())
        v->Invalid();
    return ZEKB_Engine::Alloc_tmp_var(v);
}

// ---------------------------------------------------------------------------
// Scalar values read in place

namespace {

// Int, uint and float variables keep their current element at Data() as an
// int32_t, a uint32_t and a double; these read and write them without the
// virtual getters and setters, with the getters' own conversions.

inline int32_t As_int(const ZEKB_Var_c* v) { return *reinterpret_cast<const int32_t*>(v->Data()); }
inline double As_float(const ZEKB_Var_c* v) { return *reinterpret_cast<const double*>(v->Data()); }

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
    const double t = std::trunc(d);
    if (t >= -2147483648.0 && t <= 2147483647.0)
        return static_cast<int32_t>(t);
    return zekb::To_int32(d);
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
    if (v == ZEKB_Var_c::m_true)
        return 1;
    if (v == ZEKB_Var_c::m_false)
        return 0;
    if (v->Datatype() == ZEKB_DT_INT)
        return As_int(v) != 0;
    return v->Is_true();
}

}  // namespace

// ---------------------------------------------------------------------------
// Constants of literal leaves

namespace {

// One slot per literal leaf seen lately. A leaf released and another made at
// its address is told apart by its value.
struct Constant_slot {
    const zepr_tree* leaf = nullptr;
    ZEKB_Var_c* value = nullptr;
    uint16_t type = 0;
    int32_t int_value = 0;
    double float_value = 0;
};

constexpr std::size_t kConstantSlots = 1024;
Constant_slot g_constants[kConstantSlots];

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

bool Holds(const Constant_slot& s, const zepr_tree* leaf)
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

ZEKB_Var_c* zekb::Constant(const zepr_tree* leaf)
{
    Constant_slot& s = g_constants[Slot_of(leaf, kConstantSlots)];
    if (s.value && Holds(s, leaf))
        return s.value;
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
    delete s.value;
    s.value = value;
    s.leaf = leaf;
    s.type = leaf->count;
    s.int_value = leaf->count == ZEPR_LEAF_INT ? leaf->int_value : 0;
    s.float_value = leaf->count == ZEPR_LEAF_FLOAT ? leaf->float_value : 0.0;
    return value;
}

// ---------------------------------------------------------------------------
// Variable lookup

namespace {

// The variable a name leaf found under a parent, kept while nothing that
// could change the answer happened: no variable made or destroyed, no name
// bound, the same frame level. A leaf made later at a released leaf's
// address is told apart by the name.
struct alignas(64) Lookup_slot {
    const zepr_tree* leaf = nullptr;
    ZEKB_Var_c* parent = nullptr;
    ZEKB_Var_c* found = nullptr;
    long next_id = 0;
    unsigned long epoch = 0;
    unsigned long bind_epoch = 0;
    int32_t count = 0;
    short fp = 0;
};

constexpr std::size_t kLookupSlots = 1024;
Lookup_slot g_lookups[kLookupSlots];

[[noreturn, gnu::noinline, gnu::cold]] void Undeclared(ZEKB_Var_c* parent, const ZEST_String& name)
{
    ZEST_String full;
    ZEKB_Var_c::Full_name(parent, name, full);
    zekb::Fail(ZEKB_MSG_NO_VARIABLE, full, zekb::Rule_name());
}

// The argument of the running call bound under name, if any: what the
// table holds under that name at the frame's level (no variable of the
// frame may take a bound argument's name), found without hashing.
ZEKB_Var_c* Bound_argument(const ZEST_String& name)
{
    if (ZEKB_Engine::m_fp < 0)
        return nullptr;
    const zekb_frame_s& f = ZEKB_Engine::m_call_frames[ZEKB_Engine::m_fp];
    for (short i = 0; i < f.arg_count; ++i) {
        const zekb_frame_arg_s& a = f.arguments[i];
        if (a.bound && Same_text(a.variable->Name(), name))
            return a.variable;
    }
    return nullptr;
}

// The lookup itself, kept in the slot.
[[gnu::noinline]] ZEKB_Var_c* Look_up_and_keep(Lookup_slot& s, const zepr_tree* leaf, ZEKB_Var_c* parent,
                                               int32_t count, unsigned long bind_epoch)
{
    ZEKB_Var_c* found = parent ? nullptr : Bound_argument(*leaf->string_value);
    if (!found)
        found = ZEKB_Engine::Locate_variable(*leaf->string_value, parent);
    if (!found)
        Undeclared(parent, *leaf->string_value);
    s.leaf = leaf;
    s.parent = parent;
    s.found = found;
    s.next_id = ZEKB_Engine::m_next_id;
    s.epoch = ZEKB_Engine::m_lookup_epoch;
    s.bind_epoch = bind_epoch;
    s.count = count;
    s.fp = ZEKB_Engine::m_fp;
    return found;
}

inline ZEKB_Var_c* Lookup(const zepr_tree* leaf, ZEKB_Var_c* parent)
{
    Lookup_slot& s = g_lookups[Slot_of(leaf, kLookupSlots)];
    const int32_t count = ZEKB_Engine::m_variables->Count();
    const unsigned long bind_epoch = g_bind_epochs[Bind_level(ZEKB_Engine::m_fp)];
    if (s.leaf == leaf && s.parent == parent && s.fp == ZEKB_Engine::m_fp &&
        s.next_id == ZEKB_Engine::m_next_id && s.count == count &&
        s.epoch == ZEKB_Engine::m_lookup_epoch && s.bind_epoch == bind_epoch &&
        Same_text(s.found->Name(), *leaf->string_value))
        return s.found;
    return Look_up_and_keep(s, leaf, parent, count, bind_epoch);
}

// ---------------------------------------------------------------------------
// Values

void Push_leaf(zepr_tree* leaf)
{
    switch (leaf->count) {
    case ZEPR_LEAF_INT:
        zekb::Push(ZEKB_Engine::Alloc_tmp_int(static_cast<long>(leaf->int_value)));
        break;
    case ZEPR_LEAF_FLOAT:
        ZEKB_Engine::Push_arg(ZEKB_Engine::Alloc_tmp_float(leaf->float_value));
        break;
    case ZEPR_LEAF_STRING:
        ZEKB_Engine::Push_arg(ZEKB_Engine::Alloc_tmp_string(*leaf->string_value));
        break;
    default:
        break;
    }
}

// The variable a reference node (opcode 89) names, positioned on the
// selected elements: each name is looked up under the variable found before
// it (a field of that structure); a subscript selects an element.
ZEKB_Var_c* Reference_path(zepr_tree* node);

inline ZEKB_Var_c* Reference(zepr_tree* node)
{
    if (node->count == 1) {
        // A plain name, the most frequent reference.
        ZEKB_Var_c* found = Lookup(node->Child(0), nullptr);
        if (found->Element() != 0 || found->Parent())
            found->Element(0);
        return found;
    }
    return Reference_path(node);
}

// A reference with subscripts or fields.
ZEKB_Var_c* Reference_path(zepr_tree* node)
{
    ZEKB_Var_c* var = nullptr;
    const unsigned n = node->count;
    unsigned i = 0;
    while (i < n) {
        zepr_tree* name = node->Child(i++);
        if (!name->IsLeaf() || name->count != ZEPR_LEAF_STRING)
            continue;
        ZEKB_Var_c* found = Lookup(name, var);
        if (i < n && node->Child(i)->opcode == 219) {
            const long index = ZEKB_Engine::Integer(node->Child(i++)->Child(0));
            found->Element(index);
        } else if (found->Element() != 0 || found->Parent()) {
            found->Element(0);
        }
        var = found;
    }
    return var;
}

ZEKB_Var_c* Arithmetic(zepr_tree* node);
ZEKB_Var_c* Compare(zepr_tree* node);
bool Is_arithmetic(const zepr_tree* node);
double Arithmetic_value(zepr_tree* node);

// The text of a value (its own text for a string).
const ZEST_String& Text_of(ZEKB_Var_c* v, ZEST_String& buffer)
{
    return v->String(buffer);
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
        zekb::Fail(ZEKB_MSG_DIVISION);
    }
}

// ---------------------------------------------------------------------------
// Assignments

// target = value (100) and, inside an expression (113), the same followed by
// pushing the target. When the value is the target itself (another element
// of the same array), an alias keeps the target's position while the value
// is evaluated once more.
void Assign(zepr_tree* node, bool push)
{
    if (!push && Is_arithmetic(node->Child(1))) {
        // The float result goes straight into an int or float target.
        const double d = Arithmetic_value(node->Child(1));
        ZEKB_Var_c* target = Reference(node->Child(0));
        if (target->Datatype() == ZEKB_DT_INT) {
            *reinterpret_cast<int32_t*>(target->Data()) = Truncated(d);
        } else if (target->Datatype() == ZEKB_DT_FLOAT) {
            *reinterpret_cast<double*>(target->Data()) = d;
        } else {
            Held value(ZEKB_Engine::Alloc_tmp_float(d));
            target->Set(value.Get());
        }
        return;
    }
    Held value(zekb::Operand(node->Child(1)));
    ZEKB_Var_c* target = Reference(node->Child(0));
    if (target != value.Get()) {
        ZEKB_Var_c* v = value.Get();
        if (value.Is_temp() && !v->Is_alias() && v->Is_string() && target->Is_string() &&
            !target->Is_typedef()) {
            // A text computed for this assignment: the target takes it over
            // and the temporary keeps the old text (cleared when reused).
            std::swap(*reinterpret_cast<ZEST_String**>(target->Data()),
                      *reinterpret_cast<ZEST_String**>(v->Data()));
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

// Holds the value of operand (the right side of a compound assignment) in
// value so that evaluating the target afterwards cannot move it: a variable
// that is not a literal is held through an alias.
void Hold_apart(Held& value, zepr_tree* operand)
{
    value.Take(zekb::Operand(operand));
    if (!value.Is_temp() && !operand->IsLeaf()) {
        ZEKB_Var_c* v = value.Get();
        value.Give_hidden();
        value.Take(v->Alias());
    }
}

// += -= *= /= (102, 104, 105, 106).
void Compound(zepr_tree* node)
{
    Held value;
    Hold_apart(value, node->Child(1));
    ZEKB_Var_c* target = Reference(node->Child(0));
    ZEKB_Var_c* v = value.Get();
    switch (node->opcode) {
    case 102: target->Add(v); break;
    case 104: target->Subtract(v); break;
    case 105: target->Multiply(v); break;
    default: Guarded_division([&] { target->Divide(v); }); break;
    }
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

// %= (107): the target takes the remainder of itself by the value.
void Remainder_assign(zepr_tree* node)
{
    Held value;
    Hold_apart(value, node->Child(1));
    ZEKB_Var_c* target = Reference(node->Child(0));
    Remainder(target, value.Get(), target);
}

// ---------------------------------------------------------------------------
// Operators of the interpreter

bool Is_arithmetic(const zepr_tree* node)
{
    switch (node->opcode) {
    case 111: case 112: case 122: case 123: return true;
    default: return false;
    }
}

double Arithmetic_value(zepr_tree* node);

// The Float() of an operand of the arithmetic operators (nested arithmetic
// computed without a temporary). With guarded, a failure of the conversion
// is a division failure (8011), as the division reads its right operand.
double Float_operand(zepr_tree* node, bool guarded)
{
    if (Is_arithmetic(node))
        return Arithmetic_value(node);
    if (node->opcode == 0) {
        // A number literal needs no constant object.
        if (node->count == ZEPR_LEAF_INT)
            return node->int_value;
        if (node->count == ZEPR_LEAF_FLOAT)
            return node->float_value;
    }
    Held value(zekb::Operand(node));
    if (!guarded)
        return Float_of(value.Get());
    double d = 0;
    Guarded_division([&] { d = Float_of(value.Get()); });
    return d;
}

// + - * / (111, 112, 122, 123) in floating point: the left operand is
// evaluated and converted, then the right one.
double Arithmetic_value(zepr_tree* node)
{
    const double a = Float_operand(node->Child(0), false);
    switch (node->opcode) {
    case 111: return a + Float_operand(node->Child(1), false);
    case 112: return a - Float_operand(node->Child(1), false);
    case 122: return a * Float_operand(node->Child(1), false);
    default: return a / Float_operand(node->Child(1), true);
    }
}

// The same as a float temporary.
ZEKB_Var_c* Arithmetic(zepr_tree* node)
{
    return ZEKB_Engine::Alloc_tmp_float(Arithmetic_value(node));
}

// == != > < >= <= (116-121): the predefined true or false.
// An int compared with an int.
ZEKB_Var_c* Compare_ints(int32_t a, int32_t b, int32_t opcode)
{
    bool holds = false;
    switch (opcode) {
    case 116: holds = a == b; break;
    case 117: holds = a != b; break;
    case 118: holds = a > b; break;
    case 119: holds = a < b; break;
    case 120: holds = a >= b; break;
    default: holds = a <= b; break;
    }
    return holds ? ZEKB_Var_c::m_true : ZEKB_Var_c::m_false;
}

ZEKB_Var_c* Compare(zepr_tree* node)
{
    Held left(zekb::Operand(node->Child(0)));
    zepr_tree* right_node = node->Child(1);
    if (right_node->opcode == 0 && right_node->count == ZEPR_LEAF_INT && left->Datatype() == ZEKB_DT_INT)
        return Compare_ints(As_int(left.Get()), right_node->int_value, node->opcode);
    zekb::Steady keep(left);
    Held right(zekb::Operand(right_node));
    keep.Check();
    ZEKB_Var_c* l = left.Get();
    ZEKB_Var_c* r = right.Get();
    if (l->Datatype() == ZEKB_DT_INT && r->Datatype() == ZEKB_DT_INT)
        return Compare_ints(As_int(l), As_int(r), node->opcode);
    switch (node->opcode) {
    case 116: return l->Equ(r);
    case 117: return l->Neq(r);
    case 118: return l->Gtr(r);
    case 119: return l->Lss(r);
    case 120: return l->Geq(r);
    default: return l->Leq(r);
    }
}

// && (127) and || (133), evaluating the right side only when needed.
void Logic(zepr_tree* node)
{
    const bool is_and = node->opcode == 127;
    bool truth = ZEKB_Engine::Boolean(node->Child(0)) != 0;
    if (truth == is_and)
        truth = ZEKB_Engine::Boolean(node->Child(1)) != 0;
    ZEKB_Engine::Push_arg(truth ? ZEKB_Engine::True() : ZEKB_Engine::False());
}

// - a (129): a temporary of a's type holding a's value times -1.
void Negate(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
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
        Held copy(ZEKB_Engine::Alloc_tmp_uint());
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
    Held result(ZEKB_Engine::Alloc_tmp_int(value->Is_zero()));
    value.Drop();
    result.Push();
}

// a++ and a-- inside an expression (131, 132): the old value.
void Postfix(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
    Held old(zekb::Copy_of(value.Get()));
    if (node->opcode == 131)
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
    case 140:
        if (v->Is_handle())
            break;
        result.Take(ZEKB_Engine::Alloc_tmp_handle(v->Handle()));
        break;
    case 141:
        if (v->Is_float())
            break;
        result.Take(ZEKB_Engine::Alloc_tmp_float(v->Float()));
        break;
    case 142:
        if (v->Is_int())
            break;
        result.Take(ZEKB_Engine::Alloc_tmp_int(v->Int()));
        break;
    case 143:
        if (v->Is_uint())
            break;
        result.Take(ZEKB_Engine::Alloc_tmp_uint(v->Uint()));
        break;
    default: {
        if (v->Is_string())
            break;
        ZEST_String text;
        result.Take(ZEKB_Engine::Alloc_tmp_string(Text_of(v, text)));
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
    case 36: text.UpCase(); break;
    case 37: text.DownCase(); break;
    case 38: text.TrimLeading(); break;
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
    if (node->opcode == 41)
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
    Held result(ZEKB_Engine::Alloc_tmp_string(text));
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
    for (long k = 0; k < limit && s0 + k < source->Array_elements() && t0 + k < target->Array_elements();
         ++k) {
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
    ZEKB_Engine::Push_arg(ZEKB_Engine::Alloc_tmp_string(text));
}

// One-argument intrinsics whose result replaces the argument.
void Unary_intrinsic(zepr_tree* node)
{
    Held value(Eval(node->Child(0)));
    ZEKB_Var_c* v = value.Get();
    Held result;
    switch (node->opcode) {
    case 158: {  // STRING
        if (v->Is_string()) {
            value.Push();
            return;
        }
        ZEST_String text;
        result.Take(ZEKB_Engine::Alloc_tmp_string(Text_of(v, text)));
        break;
    }
    case 169:  // CHR
        result.Take(ZEKB_Engine::Alloc_tmp_string());
        result->Chr(v->Int());
        break;
    case 175:  // VALUE
        result.Take(zekb::Copy_of(v));
        break;
    default:  // 178 STRLEN
        result.Take(ZEKB_Engine::Alloc_tmp_int(v->Strlen()));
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
    ZEKB_Engine::Push_arg(ZEKB_Engine::Alloc_tmp_int(order));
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
void Run_text(zepr_tree* node, bool file)
{
    const ZEST_String text = zekb::Text_of_child(node, 0);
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
    if (ZEKB_Engine::m_fp < 0)
        return;
    ZEST_String running;
    ZEKB_Engine::Get_procedure(ZEKB_Engine::m_fp, running);
    zekb::Fail(ZEKB_MSG_RULE_RUNNING, what, running);
}

}  // namespace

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
    Held value(zekb::Operand(node->Child(i)));
    ZEST_String buffer;
    return ZEST_String(Text_of(value.Get(), buffer));
}

ZEKB_Var_c* zekb::Operand(zepr_tree* node)
{
    switch (node->opcode) {
    case 0: return Constant(node);
    case 89: return Reference(node);
    case 111: case 112: case 122: case 123: return Arithmetic(node);
    case 116: case 117: case 118: case 119: case 120: case 121: return Compare(node);
    default: return Eval(node);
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
    Held value(zekb::Operand(node));
    return Truth_of(value.Get());
}

long ZEKB_Engine::Integer(zepr_tree* node)
{
    Held value(zekb::Operand(node));
    return value->Int();
}

void ZEKB_Engine::Execute_statement(zepr_tree* tree)
{
    ZEKB_Var_c** mark = m_arg_stack;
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
    } catch (...) {
        zekb::g_transfer = zekb::Transfer::None;
        zekb::Cut_stack(mark);
        throw;
    }
}

// ---------------------------------------------------------------------------
// The interpreter

void ZEKB_Engine::Execute(zepr_tree* tree)
{
    for (;;) {
        const int32_t op = tree->opcode;
        switch (op) {
        // ---- Structure
        case 0:
            Push_leaf(tree);
            return;
        case 1:
            if (m_ctrl_c_pressed) {
                ZEMM_Message::InitSignal(ZEEX_CANCELLED);
                throw ZEEX_Warning(ZEEX_CANCELLED);
            }
            for (unsigned i = 0; i < tree->count && !zekb::Transferring(); ++i)
                Execute(tree->Child(i));
            return;
        case 2:
            Check_debug(tree);
            if (tree->count == 0)
                return;
            tree = tree->Child(0);
            continue;
        case 93:
            for (unsigned i = 0; i < tree->count && !zekb::Transferring(); ++i)
                Execute(tree->Child(i));
            return;
        case 4: {
            if (tree->count == 0)
                return;
            zepr_tree* definition = tree->Child(0);
            tree->count = 0;  // the rule table keeps the definition
            Load_rule(definition, ZEST_String("*::*"));
            return;
        }
        case 85:
            if (Boolean(tree->Child(0))) {
                tree = tree->Child(1);
                continue;
            }
            if (tree->count > 2) {
                tree = tree->Child(2);
                continue;
            }
            return;
        case 3: case 5: case 8: case 9:
        case 28: case 29: case 30: case 31:
        case 66: case 67: case 68: case 69:
        case 72: case 73:
        case 75: case 76: case 77: case 78: case 79: case 80: case 81: case 82: case 83: case 84:
        case 87: case 88:
        case 219: case 220: case 221: case 222:
            return;

        // ---- Control transfer
        case 213:
            if (m_loop_in_progress > 0)
                zekb::g_transfer = zekb::Transfer::Break;
            return;
        case 214:
            if (m_loop_in_progress > 0)
                zekb::g_transfer = zekb::Transfer::Continue;
            return;
        case 216: {
            if (m_fp < 0)
                return;
            zekb_frame_s& frame = m_call_frames[m_fp];
            if (tree->count > 0) {
                Execute(tree->Child(0));
            } else {
                Push_arg(frame.return_value ? frame.return_value : m_no_action);
                frame.return_value = nullptr;  // taken out of the frame
            }
            ZEKB_Var_c* value = Get_arg();
            if (frame.rule_record)
                frame.rule_record->status =
                    static_cast<int32_t>(value->Is_numeric() ? value->Int() : 0);
            zekb::g_transfer = zekb::Transfer::Return;
            return;
        }
        case 217: {
            if (m_fp < 0)
                return;
            ZEKB_Var_c* value = Evaluate_expression(tree->Child(0));
            zekb_frame_s& frame = m_call_frames[m_fp];
            if (ZEKB_Var_c* previous = frame.return_value)
                previous->Deallocate_tmp();
            frame.return_value = value;
            if (frame.rule_record)
                frame.rule_record->status =
                    static_cast<int32_t>(value->Is_numeric() ? value->Int() : 0);
            return;
        }
        case 215:
            m_step_count = 0;
            m_step_in_progress = 0;
            m_debug_in_progress = 0;
            m_step_over = 0;
            Fatal_error(ZEKB_MSG_END_OF_INPUT);
        case 32: {
            zepr_tree* copy = nullptr;
            ZEPR_TreeOps::Copy_tree(&copy, tree->Child(0));
            ZEPR_TreeOps::Release_tree(m_exit);
            m_exit = copy;
            return;
        }
        case 33: {
            const ZEST_String text = zekb::Text_of_child(tree, 0);
            zekb::Fail(ZEKB_MSG_ABORT, text);
        }

        // ---- Values
        case 89:
            zekb::Push(Reference(tree));
            return;
        case 62: Push_arg(m_success); return;
        case 63: Push_arg(m_error); return;
        case 64: Push_arg(m_end_of_data); return;
        case 65: Push_arg(m_no_action); return;
        case 92: Push_arg(m_success); return;
        case 139:
            Push_arg(Concat(tree, 0));
            return;
        case 114:
            tree = Boolean(tree->Child(0)) ? tree->Child(1) : tree->Child(2);
            continue;
        case 127:
        case 133:
            Logic(tree);
            return;
        case 116: case 117: case 118: case 119: case 120: case 121:
            zekb::Push(Compare(tree));
            return;
        case 111: case 112: case 122: case 123:
            zekb::Push(Arithmetic(tree));
            return;
        case 113:
            Assign(tree, true);
            return;
        case 129:
            Negate(tree);
            return;
        case 130:
            Complement(tree);
            return;
        case 136:
            Not(tree);
            return;
        case 131: case 132:
            Postfix(tree);
            return;
        case 137:
        case 138: {
            ZEKB_Var_c* v = Reference(tree->Child(0));
            if (op == 137)
                v->Inc();
            else
                v->Dec();
            Push_arg(v);
            return;
        }
        case 140: case 141: case 142: case 143: case 144:
            Cast(tree);
            return;
        case 115:
            In_clause(tree);
            return;
        case 124:
            Shift_left(tree);
            return;
        case 125:
            Shift_right(tree);
            return;
        case 126:
            Mod(tree);
            return;
        case 171:
            Power(tree);
            return;
        case 166: case 167: case 168: case 170: case 172:
            Math_operations(tree);
            return;
        case 146: Is_statement(tree, ZEKB_DT_HANDLE); return;
        case 147: Is_statement(tree, ZEKB_DT_ROWID); return;
        case 148: Is_statement(tree, ZEKB_DT_DATE); return;
        case 149: Is_statement(tree, ZEKB_DT_STRUCT); return;
        case 150: Is_statement(tree, ZEKB_DT_INT); return;
        case 151: Is_statement(tree, ZEKB_DT_STRING); return;
        case 152: Is_statement(tree, ZEKB_DT_UINT); return;
        case 153: Is_statement(tree, ZEKB_DT_FLOAT); return;
        case 6: case 7: case 98: case 218:
            Subroutine(tree);
            return;
        case 223: {
            // "*name" as a value: the variable's text runs as statements;
            // no value comes of it.
            Run_text(tree, false);
            Push_arg(m_no_action);
            return;
        }

        // ---- Assignments
        case 100:
            Assign(tree, false);
            return;
        case 101:
            Reference(tree->Child(0))->Inc();
            return;
        case 103:
            Reference(tree->Child(0))->Dec();
            return;
        case 102: case 104: case 105: case 106:
            Compound(tree);
            return;
        case 107:
            Remainder_assign(tree);
            return;

        // ---- Loops, declarations
        case 90:
            While_loop(tree);
            return;
        case 91:
            For_loop(tree);
            return;
        case 86:
            Switch(tree);
            return;
        case 74:
            Declare_variable(tree, nullptr, m_default_scope);
            return;
        case 94: case 95: case 96: {
            const zekb_scope_t scope = op == 94 ? ZEKB_SCOPE_PERMANENT
                                       : op == 95 ? ZEKB_SCOPE_GLOBAL
                                                  : ZEKB_SCOPE_LOCAL;
            zepr_tree* declaration = tree->Child(0);
            if (declaration->opcode == 72)
                Declare_typedef(declaration, nullptr, scope);
            else if (declaration->opcode == 71)
                Execute(declaration);
            else
                Declare_variable(declaration, nullptr, scope);
            return;
        }
        case 97: {
            zepr_tree* declaration = tree->Child(0);
            if (declaration->opcode == 71) {
                tree = declaration;
                continue;
            }
            if (declaration->opcode == 72)
                Declare_typedef(declaration, nullptr, m_default_scope);
            else
                Declare_variable(declaration, nullptr, m_default_scope);
            return;
        }
        case 55:
            zekb::Define_constant(tree);
            return;
        case 71:
            zekb::Define_enumeration(tree);
            return;

        // ---- Engine statements
        case 10:
            Drop_buffer(ZEST_String("*"));
            return;
        case 11:
            Refuse_while_running("DROP RULES");
            Drop_rules(0, ZEST_String("*::*"));
            Reset_stack();
            return;
        case 12:
            Refuse_while_running("DROP VARIABLES");
            Drop_variables(0);
            return;
        case 13:
            Refuse_while_running("DROP ALL");
            Drop_variables(0);
            Drop_rules(0, ZEST_String("*::*"));
            // Slot 0 is the placeholder buffer. With no buffer loaded DROP
            // ALL has nothing more to drop: it neither fails with 8009 nor
            // leaves the stacks uncleared.
            if (m_debug_buffers && m_debug_buffers->Count() > 1)
                Drop_buffer(ZEST_String("*"));
            Reset_stack();
            return;
        case 181:
            Refuse_while_running("RESET");
            Drop_variables(0);
            Reset_rules();
            Reset_stack();
            return;
        case 14: case 15: case 16:
            Package_support(tree);
            return;
        case 17: {
            const ZEST_String pattern = zekb::Text_of_child(tree, 0);
            const ZEST_String file = zekb::Text_of_child(tree, 1);
            Load_rules(file, pattern);
            return;
        }
        case 18: {
            const ZEST_String pattern = zekb::Text_of_child(tree, 0);
            Drop_rules(0, pattern);
            return;
        }
        case 20: Dump_packages(); return;
        case 21: Show_buffers(); return;
        case 22: Show_breaks(); return;
        case 23: Dump_variables(); return;
        case 24: Dump_procs(); return;
        case 25: Dump_stack(); return;
        case 26:
            Dump_stack();
            Dump_packages();
            Dump_procs();
            Dump_variables();
            return;
        case 27:
            Examine(tree->Child(0));
            return;
        case 60:
            Depends_on_rule(tree);
            return;
        case 61:
            Depends_on_data(tree);
            return;
        case 47:
            zefl_start_stats(ZEST_String());
            return;
        case 48:
            zefl_show_stats(ZEST_String());
            return;
        case 50:
            zeut_refresh();
            return;
        case 51:
            zeut_enable_ctrl_c();
            return;
        case 52:
            zeut_disable_ctrl_c();
            return;
        case 53:
            Run_text(tree, false);
            return;
        case 54:
            Check_restricted("EXECUTE_FILE");
            Run_text(tree, true);
            return;
        case 99:
        case 35: {
            Held value(Eval(tree->Child(0)));
            return;
        }
        case 185: {
            Check_restricted("SET OUTPUT");
            const ZEST_String file = zekb::Text_of_child(tree, 0);
            const ZEST_String mode = tree->count > 1 ? zekb::Text_of_child(tree, 1) : ZEST_String("w");
            // A new file or an appended one: no other mode of the C library.
            if (mode.View() != "w" && mode.View() != "a")
                zekb::Fail(8123, mode);
            ZEFL_IO_Channel::Redirect(file, mode.Text());
            return;
        }
        case 186:
            ZEFL_IO_Channel::Cancel_redirection();
            return;
        case 187: m_optimize_source = 1; return;
        case 188: m_optimize_source = 0; return;
        case 189:
            zeut_set_debug_flags(zekb::Text_of_child(tree, 0));
            return;
        case 190: m_rule_trace = 1; return;
        case 191: m_rule_trace = 0; return;
        case 192: m_source_trace = 1; return;
        case 193: m_source_trace = 0; return;
        case 199: m_default_scope = ZEKB_SCOPE_GLOBAL; return;
        case 200: m_default_scope = ZEKB_SCOPE_LOCAL; return;
        case 201: m_activate_style = 1; return;
        case 202: m_activate_style = 2; return;
        case 179: case 180: case 182: case 183: case 184:
        case 196: case 197: case 198:
        case 203: case 204: case 205: case 206: case 207: case 208:
        case 209: case 210: case 211: case 212:
            Debugger_statement(tree);
            return;

        // ---- Intrinsics of the interpreter
        case 36: case 37: case 38: case 39:
            Edit_text(tree);
            return;
        case 41: case 42:
            Copy_text(tree);
            return;
        case 43:
            Format(tree);
            return;
        case 44:
            Memset(tree);
            return;
        case 45:
            Copy_elements(tree);
            return;
        case 46:
            Clear_elements(tree);
            return;
        case 145:
            Compare_version(tree);
            return;
        case 157:
            Push_arg(Alloc_tmp_date(ZEDT_Date()));
            return;
        case 158: case 169: case 175: case 178:
            Unary_intrinsic(tree);
            return;
        case 161: {
            ZEST_String name;
            Push_text(zeut_get_product_name(name));
            return;
        }
        case 162:
            Push_text(ZEST_String("Copyright (C) Corvan. All rights reserved."));
            return;
        case 163:
            Push_text(ZEST_String("LINUX"));
            return;
        case 164:
            User_interface();
            return;

        default:
            if (op > 223)
                return;
            Intrinsic(tree);
            return;
        }
    }
}
