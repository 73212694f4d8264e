// Helpers shared by the interpreter's sources (not exported): ownership of
// popped operands, evaluation of a child node, cutting the operand stack
// back after a failure, and the message ids of the interpreter, the calls
// and the packages.
//
// Ownership rule of the interpreter: a value is owned either by the operand
// stack or by exactly one Held object, never by both. A Held temporary is
// hidden (its temporary bit parked) while held, so that an operation that
// fails on it and releases its operand (Invalid and the other error exits of
// the variables) leaves it alone; the Held object releases it once.
#pragma once

#include <new>
#include <type_traits>

#include "zekb_cache.h"
#include "zekb_engine.h"
#include "zekb_frame.h"
#include "zekb_msgids.h"
#include "zekb_state.h"
#include "zekb_var.h"
#include "zepr_tree.h"
#include "zest_string.h"

namespace zekb {

// Deallocate_tmp of v, without the virtual call for an int or float
// temporary (what their Deallocate_tmp does: back to the type's cache).
inline void Release(ZEKB_Var_c* v)
{
    if ((v->Flags() & (ZEKB_F_TEMP | ZEKB_F_ALIAS)) == ZEKB_F_TEMP) {
        ZEKB_Cache* cache = v->Datatype() == ZEKB_DT_FLOAT ? g_state.m_float_cache
            : v->Datatype() == ZEKB_DT_INT                 ? g_state.m_int_cache
                                                           : nullptr;
        if (cache) {
            cache->Put(v);
            return;
        }
    }
    v->Deallocate_tmp();
}

// ZEKB_Engine::Temp_float(d) and Temp_int(i), with the spare that a cache
// without free slots hands out taken without the call.
inline ZEKB_Var_c* Quick_float(double d)
{
    ZEKB_Cache* cache = g_state.m_float_cache;
    if (cache && cache->Count() == 0)
        if (ZEKB_Var_c* t = cache->Take_spare_as_is()) {
            *reinterpret_cast<double*>(t->Data()) = d;
            return t;
        }
    return ZEKB_Engine::Temp_float(d);
}
inline ZEKB_Var_c* Quick_int(int32_t i)
{
    ZEKB_Cache* cache = g_state.m_int_cache;
    if (cache && cache->Count() == 0)
        if (ZEKB_Var_c* t = cache->Take_spare_as_is()) {
            *reinterpret_cast<int32_t*>(t->Data()) = i;
            return t;
        }
    return ZEKB_Engine::Temp_int(i);
}

}  // namespace zekb

inline void ZEKB_Engine::End_domain(zekb_frame_s& f)
{
    // Last bound first: a variable passed twice carries the later dummy's
    // name, whose record saved the earlier one.
    if (const short n = f.arg_count; n > 0) {
        bool unbound = false;
        bool unentered = false;
        for (short i = static_cast<short>(n - 1); i >= 0; --i) {
            zekb_frame_arg_s& a = f.arguments[i];
            ZEKB_Var_c* v = a.variable;
            if (!v)
                continue;
            if (a.bound) {
                if (a.bound == 1) {
                    Unenter_argument(a);  // a table entry goes
                    unentered = true;
                }
                v->Name_ptr(a.saved_name);
                a.bound = 0;
                unbound = true;
            }
            if (a.copy) {
                // The copy's temporary bit comes back (Restore_tmp) and the copy goes.
                if (v->m_flags & ZEKB_F_HIDDEN_TMP)
                    v->m_flags = static_cast<unsigned char>((v->m_flags & ~ZEKB_F_HIDDEN_TMP) | ZEKB_F_TEMP);
                zekb::Release(v);
            }
        }
        // One move of the level's epoch covers every name unbound here.
        if (unentered)
            zekb::Names_changed(zekb::g_state.m_fp);
        else if (unbound)
            zekb::Arguments_changed(zekb::g_state.m_fp);
    }
    if (!f.arguments_lent)
        delete[] f.arguments;
    f.arguments = nullptr;
    f.arguments_lent = 0;
    f.arg_count = 0;
    if (f.local_count > 0)
        Drop_locals(f);
    if (ZEKB_Var_c* r = f.return_value) {
        f.return_value = nullptr;
        if (r->Is_temp())  // mostly no_action: nothing to release
            zekb::Release(r);
    }
    f.rule_record = nullptr;
    f.stop_on_return = 0;
}

namespace zekb {

// A BREAK, CONTINUE or RETURN on its way to the loop or call that takes it.
// The statement sets it and returns; every statement sequence stops when it
// is set; the loop, SWITCH or call it belongs to takes it off. (A C++
// exception costs microseconds; a rule call returns a value on every call.)
enum class Transfer : int { None = 0, Break, Continue, Return };
extern Transfer g_transfer __attribute__((visibility("hidden")));

inline bool Transferring()
{
    return g_transfer != Transfer::None;
}

// Most actual arguments of one call.
constexpr long kMaxArguments = 60;
// Longest declared name, in characters.
constexpr unsigned long kMaxNameLength = 70;

// Owns one popped operand (see the ownership rule above).
class Held {
public:
    Held() = default;
    explicit Held(ZEKB_Var_c* v) { Take(v); }
    ~Held() { Drop(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    // Takes v (null allowed); a value held before is released first.
    void Take(ZEKB_Var_c* v)
    {
        Drop();
        m_v = v;
        m_temp = v && v->Is_temp();
        if (m_temp)
            ZEKB_Engine::Hide(v);
    }
    // Releases the held value (a temporary goes back to its cache).
    void Drop()
    {
        if (m_v && m_temp) {
            ZEKB_Engine::Unhide(m_v);
            Release(m_v);
        }
        m_v = nullptr;
        m_temp = false;
    }
    // Gives the value up, a temporary again (to be pushed or returned).
    ZEKB_Var_c* Give()
    {
        ZEKB_Var_c* v = m_v;
        if (m_temp)
            ZEKB_Engine::Unhide(v);
        m_v = nullptr;
        m_temp = false;
        return v;
    }
    // Gives the value up still hidden (a copy that a call frame keeps).
    ZEKB_Var_c* Give_hidden()
    {
        ZEKB_Var_c* v = m_v;
        m_v = nullptr;
        m_temp = false;
        return v;
    }
    // Pushes the value on the operand stack.
    void Push() { ZEKB_Engine::Push_arg(Give()); }
    // Takes over what other holds.
    void Take_from(Held& other)
    {
        Drop();
        m_v = other.m_v;
        m_temp = other.m_temp;
        other.m_v = nullptr;
        other.m_temp = false;
    }

    ZEKB_Var_c* Get() const { return m_v; }
    ZEKB_Var_c* operator->() const { return m_v; }
    // Whether the value was a temporary when it was taken.
    bool Is_temp() const { return m_temp; }

private:
    ZEKB_Var_c* m_v = nullptr;
    bool m_temp = false;
};

// Pushes v on the operand stack (8026 when it is full).
inline void Push(ZEKB_Var_c* v)
{
    if (zekb::g_state.m_arg_stack + 1 < zekb::g_state.m_base_stack + zekb::g_state.m_arg_stack_size)
        *++zekb::g_state.m_arg_stack = v;
    else
        ZEKB_Engine::Push_arg(v);
}

// Executes node and pops its value.
inline ZEKB_Var_c* Eval(zepr_tree* node)
{
    ZEKB_Engine::Execute(node);
    return ZEKB_Engine::Pop_arg();
}

// The value of a literal leaf as a new temporary (what the leaf pushes when
// executed); null for a leaf of no value type.
ZEKB_Var_c* Leaf_temporary(const zepr_tree* leaf);

// The value of a literal leaf as a read-only variable that belongs to the
// interpreter (never put on the operand stack), or a temporary when the
// leaf's cache slot is taken by another literal: hold it (Held).
ZEKB_Var_c* Constant(const zepr_tree* leaf);

// Uses only the first slots of the literal constants' cache (0: all), so
// that literals share slots; for tests of sharing.
void Limit_constant_slots(std::size_t slots);

// How many outermost ZEKB_Engine::Execute calls are under way: 0 while no
// statement runs (then Execute starts one, freeing the retired constants).
extern int g_execute_depth __attribute__((visibility("hidden")));

// The value of node for a consumer that only reads it, to be held: a
// literal's constant, a referenced variable, or the value the node computes
// (without the detour over the operand stack for the frequent kinds).
ZEKB_Var_c* Operand(zepr_tree* node);

// CONCAT of node's children from index first on (ZEKB_Engine::Concat): a
// string temporary.
ZEKB_Var_c* Concatenation(zepr_tree* node, long first);

// The remainder of node's operands as the % operator computes it (int and
// uint only, else 8015 on the left one; any failure of the division or of
// a conversion is 8011): a temporary of the left operand's type.
ZEKB_Var_c* Remainder_value(zepr_tree* node);
// The same as a double (no temporary when both operands are ints).
double Remainder_float(zepr_tree* node);
// The same as the whole number it always is.
int64_t Remainder_whole(zepr_tree* node);

// Keeps a held variable where it was positioned while later operands are
// evaluated: when evaluating them moved it (another element of the same
// array, a[0] < a[1]), it is replaced by an alias at its old element.
class Steady {
public:
    explicit Steady(Held& held) : m_held(held), m_data(held.Is_temp() ? nullptr : held->Data()) { }
    void Check()
    {
        if (m_data && m_held->Data() != m_data)
            m_held.Take(ZEKB_Engine::Alias_at(m_held.Get(), m_data));
    }

private:
    Held& m_held;
    char* m_data;
};

// The tree walk's own answers, for the compact statement form where it hands
// a node back to the walk: the variable a reference node (opcode 89) names,
// positioned on its element; the number an arithmetic operator takes of an
// operand node; the Float() of an operand of + - * / (guarded: a failing
// conversion is 8011, as a divisor's); and target op= value for += -= *= /=.
ZEKB_Var_c* Reference_of(zepr_tree* node);
struct Number;
Number Number_of_node(zepr_tree* node);
double Float_of_node(zepr_tree* node, bool guarded);
void Compound_update(int32_t opcode, ZEKB_Var_c* target, ZEKB_Var_c* value);

// Releases the copies among count argument records that no frame took and
// clears the records.
void Release_arguments(zekb_frame_arg_s* args, long count);

// The argument records of one call: on the caller's stack for the usual
// few arguments, on the heap for more. The frame borrows them.
class Argument_records {
public:
    // How many records fit on the stack.
    static constexpr long kInline = 8;

    // made false: the caller makes each record (placement new) before the
    // records are used.
    explicit Argument_records(long count, bool made = true)
    {
        if (count > kInline) {
            m_records = new zekb_frame_arg_s[static_cast<std::size_t>(count)]();
        } else {
            // Only the records the call uses are made (records are trivial).
            m_records = reinterpret_cast<zekb_frame_arg_s*>(m_inline);
            if (made)
                for (long i = 0; i < count; ++i)
                    ::new (m_records + i) zekb_frame_arg_s();
        }
    }
    ~Argument_records()
    {
        if (m_records != reinterpret_cast<zekb_frame_arg_s*>(m_inline)) [[unlikely]]
            delete[] m_records;
    }
    Argument_records(const Argument_records&) = delete;
    Argument_records& operator=(const Argument_records&) = delete;
    zekb_frame_arg_s* Get() { return m_records; }

private:
    static_assert(std::is_trivially_destructible_v<zekb_frame_arg_s>);
    alignas(zekb_frame_arg_s) unsigned char m_inline[kInline * sizeof(zekb_frame_arg_s)];
    zekb_frame_arg_s* m_records;  // m_inline or an array of its own
};

// Executes a loop's body or step: what ZEKB_Engine::Execute does, with the
// statement wrapper taken off (while nobody debugs) and the assignments and
// ++ -- run without the dispatch.
void Run_step(zepr_tree* statement);

// Releases the values above mark on the operand stack and cuts it back to
// mark.
void Cut_stack(ZEKB_Var_c** mark);

// Raises the loop depth for the life of the object (WHILE, FOR, SWITCH).
class Loop_depth {
public:
    Loop_depth() { ++zekb::g_state.m_loop_in_progress; }
    ~Loop_depth() { --zekb::g_state.m_loop_in_progress; }
    Loop_depth(const Loop_depth&) = delete;
    Loop_depth& operator=(const Loop_depth&) = delete;
};

// Runs an inner statement sequence (a rule body, a nested buffer) with its
// own loop depth: BREAK and CONTINUE act only on the loops they are written
// in. The outer depth comes back however the sequence ends.
class Loop_scope {
public:
    Loop_scope() : m_saved(zekb::g_state.m_loop_in_progress) { zekb::g_state.m_loop_in_progress = 0; }
    ~Loop_scope() { zekb::g_state.m_loop_in_progress = m_saved; }
    Loop_scope(const Loop_scope&) = delete;
    Loop_scope& operator=(const Loop_scope&) = delete;

private:
    long m_saved;
};

// #DEFINE name [value] and one enumerator (opcode 55): a GLOBAL variable of
// the value's type (int without a value) holding the value.
void Define_constant(zepr_tree* node);
// TYPEDEF ENUM { ... } name (opcode 71): each enumerator a GLOBAL int holding
// the running counter (from 0; an explicit value sets it first).
void Define_enumeration(zepr_tree* node);

// A temporary of v's type holding v's value; 8015 on v for a structure.
ZEKB_Var_c* Copy_of(ZEKB_Var_c* v);

// The text of the value of node's child i (its own text for a string).
ZEST_String Text_of_child(zepr_tree* node, unsigned i);

// The rule name matches the pattern ("package::name", each part "*" or
// equal).
bool Rule_matches(const ZEST_String& name, const ZEST_String& pattern);

}  // namespace zekb
