// Rule and procedure calls: binding the actual arguments, the call frame,
// ON ENTRY and ON RETURN, the result, external procedures of package
// libraries (ZEKB_Link, Define_linkage) and the call trace.
//
// A call that ends by an error (a run-time error, ABORT, EXIT, a cancel)
// leaves nothing behind: the operand stack is cut back to its depth at the
// call, the frame's domain is released and the frame left, and the rule's
// active count, "procedure_name", the rule in progress and the loop depth
// get their values from before the call.
#include "zekb_link.h"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

#include "zekb_binding.h"
#include "zekb_call_frame.h"
#include "zekb_control.h"
#include "zekb_exec.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_program.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"
#include "zeut_refresh_due.h"
#include "zeut_workbench.h"

using zekb::Eval;
using zekb::Held;

void zekb::Release_arguments(zekb_frame_arg_s* args, long count)
{
    for (long i = 0; i < count; ++i) {
        if (args[i].copy && args[i].variable) {
            args[i].variable->Restore_tmp();
            args[i].variable->Deallocate_tmp();
        }
        args[i] = zekb_frame_arg_s();
    }
}

namespace {

// The copy a call keeps of an argument held as a number.
void Box_record(zekb_frame_arg_s& a)
{
    ZEKB_Var_c* copy =
        a.unboxed == kUnboxedInt ? zekb::Quick_int(static_cast<int32_t>(a.number)) : zekb::Quick_float(a.number);
    ZEKB_Engine::Hide(copy);
    a.unboxed = 0;
    a.copy = 1;
    a.saved_name = copy->Name_ptr();
    a.variable = copy;
}

}  // namespace

void zekb::Box_records(zekb_frame_arg_s* args, long count)
{
    for (long i = 0; i < count; ++i)
        if (args[i].unboxed)
            Box_record(args[i]);
}

void zekb::Box_arguments(long fp)
{
    zekb_frame_s& f = zekb::g_state.m_call_frames[fp];
    if (f.unboxed == 0)
        return;
    const zepr_tree* dummies = f.rule_record->definition->Child(1);
    const short n = std::min(f.arg_count, static_cast<short>(dummies->count));
    for (short i = 0; i < f.arg_count; ++i) {
        zekb_frame_arg_s& a = f.arguments[i];
        if (!a.unboxed)
            continue;
        Box_record(a);
        --f.unboxed;
        if (i < n) {
            ZEKB_Var_c* v = a.variable;
            a.dummy = dummies->Child(static_cast<unsigned>(i))->string_value;
            v->Name_ptr(a.dummy);
            a.bound = 2;
        }
    }
    f.unboxed = 0;
    zekb::Arguments_changed(fp);
}

namespace {

// Equal texts, compared inline (names are short).
bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Sets "procedure_name" to name. A call and its return set it on every
// call, mostly to the text it already holds (a procedure that calls itself,
// a return into a caller of the same name): then nothing is copied.
void Name_procedure_text(const ZEST_String& name)
{
    ZEKB_Var_c* v = zekb::g_state.m_proc_name;
    if (v->Datatype() != ZEKB_DT_STRING) {
        v->Set(name);
        return;
    }
    ZEST_String& text = v->String();
    if (Same(text.View(), name.View()))
        return;
    // What Set does, without measuring the name again: a rule name is plain
    // text (no formatting, no zero byte).
    if (text.IsFormatting())
        v->Set(name);
    else
        text.Copy(name);
}

}  // namespace

[[gnu::cold]] void zekb::calls::Name_failing_rule(const rule* r)
{
    long status = 0;
    try {
        throw;
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    } catch (...) {
        return;
    }
    switch (status) {
    case ZEUT_MSG_INTEGER_OVERFLOW:
    case ZEUT_MSG_NOT_AN_INTEGER:
    case ZEKB_MSG_DIVISION:
    case ZEKB_MSG_RANGE:
    case ZEKB_MSG_ARGUMENT_RANGE: break;
    default: return;
    }
    const ZEMM_Message* last = ZEMM_Message::Pending(ZEMM_Message::Count() - 1);
    if (!last || last->Id() != status || !r || !r->name || r->external)
        return;
    zekb::Signal(ZEKB_MSG_FAILURE_IN_RULE, *r->name);
}

// procedure_name for the rule r (null: "interactive").
void zekb::calls::Name_procedure(const rule* r)
{
    static const ZEST_String kInteractive("interactive");
    Name_procedure_text(r && r->name ? *r->name : kInteractive);
}

// When the result v of a call is one of the frame's own argument copies (a
// procedure that returns its by-value argument), the copy is taken out of
// the frame and becomes the result as it is, instead of being copied once
// more and released: the frame no longer owns it (copy 0) and the caller
// makes it a temporary again once the frame is left. Only a plain hidden
// temporary of a scalar type is taken, and not while the debugger waits for
// the return (it could still change the argument under its dummy name).
// Returns the argument record, or null when v is no such copy.
zekb_frame_arg_s* zekb::calls::Take_argument_copy(zekb_frame_s& f, ZEKB_Var_c* v)
{
    if (f.stop_on_return || !(v->Flags() & ZEKB_F_HIDDEN_TMP) || v->Is_alias())
        return nullptr;
    switch (v->Datatype()) {
    case ZEKB_DT_INT:
    case ZEKB_DT_UINT:
    case ZEKB_DT_FLOAT:
    case ZEKB_DT_STRING: break;
    default: return nullptr;
    }
    for (short i = 0; i < f.arg_count; ++i) {
        zekb_frame_arg_s& a = f.arguments[i];
        if (a.variable == v && a.copy) {
            a.copy = 0;
            return &a;
        }
    }
    return nullptr;
}

// Whether v is one of the locals of the current frame (it dies with it).
bool zekb::calls::Is_frame_local(ZEKB_Var_c* v)
{
    const zekb_frame_s& f = zekb::g_state.m_call_frames[zekb::g_state.m_fp];
    for (short i = 0; i < f.local_count; ++i)
        if (f.locals[i] == v)
            return true;
    return false;
}

void zekb::Settle_procedure_name()
{
    if (!zekb::g_state.m_proc_name_due)
        return;
    zekb::g_state.m_proc_name_due = false;
    zekb::calls::Name_procedure(zekb::g_state.m_proc_name_rule);
    zekb::g_state.m_proc_name_rule = nullptr;
}

ZEKB_Var_c* zekb::Procedure_name()
{
    zekb::g_state.m_proc_name_seen = true;
    Settle_procedure_name();
    return zekb::g_state.m_proc_name;
}

// ---------------------------------------------------------------------------
// ZEKB_Link

ZEKB_Link::ZEKB_Link() : m_return(ZEKB_Engine::No_action()) { }

void ZEKB_Link::Set_return(ZEKB_Var_c* value)
{
    m_return = value ? value : ZEKB_Engine::No_action();
}

const ZEST_String& ZEKB_Link::Name() const
{
    static const ZEST_String kNone;
    return m_name ? *m_name : kNone;
}

ZEKB_Var_c* ZEKB_Link::Argument(long i) const
{
    if (i < 0 || i >= m_count)
        zekb::Fail(ZEKB_MSG_ARGUMENT_INDEX, Name(), 0L, m_count - 1);
    return m_arguments[i].variable;
}

void ZEKB_Link::Check_args(long minimum, long maximum) const
{
    if (m_count >= minimum && m_count <= maximum)
        return;
    if (minimum == maximum)
        zekb::Fail(ZEKB_MSG_ARGUMENT_COUNT, Name(), minimum);
    zekb::Fail(ZEKB_MSG_ARGUMENT_RANGE, Name(), minimum, maximum);
}

// ---------------------------------------------------------------------------
// Names and registration

void ZEKB_Engine::Extract_rule_name(ZEST_String& name, zepr_tree* node)
{
    if (node->IsLeaf()) {
        if (node->count == ZEPR_LEAF_STRING)
            name = *node->string_value;
        return;
    }
    if (node->opcode == ZEKB_OP_QUALIFIED_NAME) {
        name = *node->Child(0)->string_value;
        if (node->count > 1) {
            name += "::";
            name += *node->Child(1)->string_value;
        }
    } else if (node->opcode == ZEKB_OP_INDIRECT) {
        Held value(Eval(node->Child(0)));
        ZEST_String buffer;
        name = value->String(buffer);
    }
}

void ZEKB_Engine::Define_linkage(const ZEST_String& name, zekb_extern_fn function)
{
    if (zekb::g_state.m_rules->Find(0, 0, name))
        return;
    auto record = std::make_unique<rule>();
    record->kind = 7;
    record->external = 1;
    record->function = function;
    record->name = zekb::g_state.m_rules->Insert(0, 0, name, record.get());
    record.release();
    ++zekb::g_state.m_rules_epoch;
}

// ---------------------------------------------------------------------------
// Arguments

void ZEKB_Engine::Process_actual_args(zepr_tree* node, zekb_frame_arg_s* args)
{
    const long count = node->count;
    try {
        for (long i = 0; i < count; ++i) {
            zepr_tree* actual = node->Child(static_cast<unsigned>(i));
            bool by_reference = false;
            zepr_tree* expression = actual;
            if (actual->opcode == ZEKB_OP_BY_REFERENCE || actual->opcode == ZEKB_OP_BY_VALUE) {
                by_reference = actual->opcode == ZEKB_OP_BY_REFERENCE;
                expression = actual->Child(0);
            }
            // A literal is a temporary of its own (the call may write to
            // it); anything else is read as an operand.
            ZEKB_Var_c* literal = expression->IsLeaf() ? zekb::Leaf_temporary(expression) : nullptr;
            Held value(literal ? literal : expression->IsLeaf() ? Eval(expression) : zekb::Operand(expression));
            const zekb_dt_e type = value->Datatype();
            if (type == ZEKB_DT_STRING || type == ZEKB_DT_STRUCT)
                by_reference = true;
            zekb_frame_arg_s& a = args[i];
            if (!by_reference) {
                if (!value.Is_temp())
                    value.Take(zekb::Copy_of(value.Get()));
                a.copy = 1;
            } else if (value.Is_temp()) {
                a.copy = 1;
            }
            a.saved_name = value->Name_ptr();
            a.variable = a.copy ? value.Give_hidden() : value.Give();
        }
    } catch (...) {
        zekb::Release_arguments(args, count);
        throw;
    }
}

void ZEKB_Engine::Process_dummy_args(zepr_tree* node)
{
    zekb::calls::Bind_dummies(node);
}

// ---------------------------------------------------------------------------
// The call

zekb::calls::Callee_binding zekb::calls::g_callees[zekb::kBindings];

rule* ZEKB_Engine::Known_callee(const zepr_tree* callee)
{
    return zekb::calls::Known_callee(callee);
}

void ZEKB_Engine::Keep_callee(const zepr_tree* callee, rule* record)
{
    if (!callee->IsLeaf() && callee->opcode != ZEKB_OP_QUALIFIED_NAME)
        return;  // "*name": the variable's text may change
    unsigned tag = callee->tag;
    if (tag == 0 || zekb::calls::g_callees[tag].callee != callee)
        tag = zekb::New_tag(callee);
    zekb::calls::Callee_binding& c = zekb::calls::g_callees[tag];
    c.callee = callee;
    c.record = record;
    c.epoch = zekb::g_state.m_rules_epoch;
}

// Calls an external procedure with a link over the frame's arguments; its
// result becomes the frame's return value.
void ZEKB_Engine::Call_external(rule* r, zekb_frame_s& frame)
{
    ZEKB_Link link;
    link.Set_name(r->name);
    link.Set_count(frame.arg_count);
    link.Set_arguments(frame.arguments);
    // A restricted script reaches only the packages its caller allowed, also
    // when trusted rules enabled others before.
    if (zekb::g_state.m_restricted && !Restricted_call_allowed(*r->name))
        zekb::Fail(ZEKB_MSG_RESTRICTED, *r->name);
    try {
        r->function(link);
    } catch (...) {
        // A result handed over before the failure is not used.
        if (ZEKB_Var_c* result = link.Return())
            result->Deallocate_tmp();
        throw;
    }
    frame.return_value = link.Return();
}

// Runs a rule's ON ENTRY statement, binds the dummy names and runs the body.
// (Inline in Enter_call, its one caller.)
inline void ZEKB_Engine::Call_rule(rule* r)
{
    zepr_tree* definition = r->definition;
    if (r->on_entry) {
        Execute(r->on_entry);
        if (zekb::g_transfer == zekb::Transfer::Return)
            return;  // RETURN in ON ENTRY: the body does not run
        zekb::g_transfer = zekb::Transfer::None;
    }
    if (const zepr_tree* dummies = definition->Child(1); dummies->count > 0)
        zekb::calls::Bind_dummies(dummies);
    if (zekb::Program* program = zekb::Program_of(r))
        program->Run();
    else
        Execute(definition->Child(2));
}

void ZEKB_Engine::Subroutine(zepr_tree* node)
{
    zeut_refresh_if_due();
    zekb::Program_access::Subroutine_refreshed(node, zekb::calls::Take_step());
}

void zekb::Program_access::Subroutine_refreshed(zepr_tree* node, long step)
{
    using E = ZEKB_Engine;
    zepr_tree* callee = node->Child(0);
    const unsigned long rules_epoch = zekb::g_state.m_rules_epoch;
    rule* r = zekb::calls::Known_callee(callee);
    if (!r) {
        ZEST_String name;
        E::Extract_rule_name(name, callee);
        r = static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, name));
        if (!r)
            zekb::Fail(ZEKB_MSG_NO_RULE, name);
        E::Keep_callee(callee, r);
    }
    zepr_tree* actuals = node->Child(1);
    const long count = actuals->count;
    const long expected = r->external ? count : r->argument_count;
    if (count != expected)
        zekb::Fail(ZEKB_MSG_ARGUMENT_COUNT, *r->name, expected);
    if (count > zekb::kMaxArguments)
        zekb::Fail(ZEKB_MSG_TOO_MANY_ARGUMENTS, zekb::kMaxArguments);
    zekb::Argument_records records(count);
    zekb_frame_arg_s* args = count > 0 ? records.Get() : nullptr;
    if (args)
        E::Process_actual_args(actuals, args);
    if (zekb::g_state.m_rules_epoch != rules_epoch) {
        // A call among the arguments changed the rule table (it may have
        // dropped this very rule): look the name up again.
        ZEST_String name;
        try {
            E::Extract_rule_name(name, callee);
        } catch (...) {
            zekb::Release_arguments(args, count);
            throw;
        }
        r = static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, name));
        if (!r) {
            zekb::Release_arguments(args, count);
            zekb::Fail(ZEKB_MSG_NO_RULE, name);
        }
    }
    // A rule without handlers whose compact form is built takes the light
    // way, as from a compiled call site (this call refreshed above).
    if (Light_callee(r))
        Light_call(node, r, args, count, step);
    else
        E::Enter_call(node, r, args, count, step);
}

void ZEKB_Engine::Enter_call(zepr_tree* node, rule* r, zekb_frame_arg_s* args, long count, long step)
{
    zekb::Program_access::Call_in_frame<false>(node, r, args, count, step);
}

void zekb::Program_access::Light_call(zepr_tree* node, rule* r, zekb_frame_arg_s* args, long count, long step)
{
    Call_in_frame<true>(node, r, args, count, step);
}
