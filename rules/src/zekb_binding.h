// Resolved variable references (not exported). A name leaf of a reference
// is resolved once: the first lookup binds the leaf (a plain name: its
// reference node, one load nearer) through the index in its tag to what it
// found, and later runs check that binding instead of looking the name up:
//   - an argument of the running call: the call frame's argument with that
//     index, valid in every call of the same definition once its arguments
//     are bound (recursion keeps the binding);
//   - any other variable: valid at the same frame level while the name
//     epochs of that level and of the global level stay
//     (zekb::Level_epoch; a field: the epoch of its structure's
//     level).
// The lookup order itself is the variable table's (locals and bound
// arguments of the current frame, then globals; fields under their
// structure); a binding only remembers its answer while nothing that could
// change it happened.
#pragma once

#include "zekb_engine.h"
#include "zekb_state.h"
#include "zekb_var.h"
#include "zepr_tree.h"

namespace zekb {

// One record fills one cache line.
struct alignas(64) Binding {
    const zepr_tree* key = nullptr;  // the node this record serves (its tag names it)
    ZEKB_Var_c* parent = nullptr;  // the structure looked in; null for a top-level name
    ZEKB_Var_c* found = nullptr;  // the variable (not for an argument)
    unsigned long level_epoch = 0;  // the epoch of the level looked at
    unsigned long global_epoch = 0;
    int32_t level = 0;  // that level (the frame level, or the structure's)
    int32_t argument = -1;  // >= 0: the index of the frame's argument
    union {
        const zepr_tree* definition = nullptr;  // argument: the called definition
        const unsigned long* level_slot;  // variable: &Level_epoch(level)
    };
    unsigned long rules_epoch = 0;  // argument: the rule table's epoch
};
static_assert(sizeof(Binding) == 64);

// Index 0 is no binding; tags 1 .. kBindings-1 are handed out in turn.
constexpr unsigned kBindings = 65536;
extern Binding g_bindings[kBindings] __attribute__((visibility("hidden")));

// Gives node the next tag and returns it. Whoever keeps a record under a
// tag keeps the node's address with it: a tag handed out again belongs to
// the new node, and a node made at a released node's address starts with
// tag 0 (no record), so an address and a tag together name one node.
unsigned New_tag(const zepr_tree* node);

// Signals 8010 for the name under parent (no such variable) and throws.
[[noreturn, gnu::noinline, gnu::cold]] void Undeclared(ZEKB_Var_c* parent, const ZEST_String& name);

// The variable name (a string leaf) names under parent, resolved again and
// bound to key (the name leaf, or the reference node of a plain name: the
// node whose tag the interpreter reads first); 8010 when there is none.
ZEKB_Var_c* Resolve(const zepr_tree* key, const zepr_tree* name, ZEKB_Var_c* parent);

// The variable name names under parent: the binding of key when that still
// holds, else resolved anew.
inline ZEKB_Var_c* Bound_variable(const zepr_tree* key, const zepr_tree* name, ZEKB_Var_c* parent)
{
    const Binding& b = g_bindings[key->tag];
    if (b.key == key && b.parent == parent) {
        if (b.argument >= 0) {
            if (zekb::g_state.m_fp >= 0) {
                const zekb_frame_s& f = zekb::g_state.m_call_frames[zekb::g_state.m_fp];
                if (f.rule_record && f.rule_record->definition == b.definition &&
                    b.rules_epoch == zekb::g_state.m_rules_epoch && b.argument < f.arg_count &&
                    f.arguments[b.argument].bound)
                    return f.arguments[b.argument].variable;
            }
        } else {
            const long level = parent ? parent->Fp() : zekb::g_state.m_fp;
            if (b.level == level && b.level_epoch == *b.level_slot && b.global_epoch == zekb::Level_epoch(-1))
                return b.found;
        }
    }
    return Resolve(key, name, parent);
}

}  // namespace zekb
