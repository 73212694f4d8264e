// The control statements WHILE, FOR and SWITCH with the loop depth that
// gives BREAK and CONTINUE their meaning, the type tests IS_INT and its
// siblings, the exported Float of an expression, and the reset of the rule
// records' call bookkeeping.
//
// The loop depth is raised for the life of each loop or switch and lowered
// exactly once however it ends. A rule call runs its body with a depth of its
// own (zekb::Loop_scope), so BREAK and CONTINUE never leave a called rule.
#include "zekb_control.h"

#include "zekb_debug.h"
#include "zekb_exec.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"

using zekb::Eval;
using zekb::Held;

namespace {

enum class Body_end { Next, Leave };

// Runs a loop body: CONTINUE goes on with the next step, BREAK leaves the
// loop, RETURN leaves it on its way to the call. A transfer thrown as an
// exception is taken the same way; the operand stack is then cut back to the
// loop's depth.
Body_end Run_body(zepr_tree* body, ZEKB_Var_c** mark)
{
    try {
        zekb::Run_step(body);
    } catch (const ZEKBContinue&) {
        zekb::Cut_stack(mark);
        return Body_end::Next;
    } catch (const ZEKBBreak&) {
        zekb::Cut_stack(mark);
        return Body_end::Leave;
    }
    switch (zekb::g_transfer) {
    case zekb::Transfer::None: return Body_end::Next;
    case zekb::Transfer::Continue: zekb::g_transfer = zekb::Transfer::None; return Body_end::Next;
    case zekb::Transfer::Break: zekb::g_transfer = zekb::Transfer::None; return Body_end::Leave;
    default: return Body_end::Leave;
    }
}

// Runs a SWITCH arm; true when the SWITCH ends there: a BREAK (taken here),
// or a CONTINUE or RETURN on its way further out.
bool Run_arm(zepr_tree* statements, ZEKB_Var_c** mark)
{
    try {
        ZEKB_Engine::Execute(statements);
    } catch (const ZEKBBreak&) {
        zekb::Cut_stack(mark);
        return true;
    }
    if (zekb::g_transfer == zekb::Transfer::Break)
        zekb::g_transfer = zekb::Transfer::None;
    else if (!zekb::Transferring())
        return false;
    return true;
}

// Whether a loop's line can stop the debugger: only while somebody steps or
// has set a break (Check_line_break does nothing else; either raises
// g_debug_watch).
bool Debug_watching()
{
    return zekb::g_debug_watch && (zekb::g_state.m_step_in_progress || ZEKB_Debug::Breaks_set());
}

bool Is_empty(const zepr_tree* node)
{
    return node->opcode == ZEKB_OP_OMITTED;
}

// The selector V matches the label value C (compared by V's type; a float
// label beyond an int or uint selector's range by its value, as ==).
bool Label_matches(ZEKB_Var_c* v, ZEKB_Var_c* c)
{
    switch (v->Datatype()) {
    case ZEKB_DT_INT:
    case ZEKB_DT_UINT: return v->Equ(c) == zekb::g_state.m_true;
    case ZEKB_DT_FLOAT: return c->Float() == v->Float();
    case ZEKB_DT_STRING: return v->String().View() == c->String().View();
    default: c->Invalid();
    }
}

void Reset_record(ZESB_Element_c& entry)
{
    auto* r = static_cast<rule*>(entry.Data());
    r->status = 0;
    r->line = 0;
    r->active_calls = 0;
}

}  // namespace

void ZEKB_Engine::While_loop(zepr_tree* node)
{
    zekb::Loop_depth depth;
    ZEKB_Var_c** mark = zekb::g_state.m_arg_stack;
    zepr_tree* condition = node->Child(0);
    zepr_tree* body = node->Child(1);
    for (;;) {
        zekb::Loop_tick();
        if (Debug_watching())
            Check_line_break(node);
        if (!Boolean(condition))
            return;
        if (Run_body(body, mark) == Body_end::Leave)
            return;
    }
}

void ZEKB_Engine::For_loop(zepr_tree* node)
{
    zepr_tree* start = node->Child(0);
    zepr_tree* condition = node->Child(1);
    zepr_tree* step = node->Child(2);
    zepr_tree* body = node->Child(3);
    if (!Is_empty(start))
        Execute(start);
    zekb::Loop_depth depth;
    ZEKB_Var_c** mark = zekb::g_state.m_arg_stack;
    const bool endless = Is_empty(condition);
    const bool no_step = Is_empty(step);
    for (;;) {
        zekb::Loop_tick();
        if (endless) {
            if (no_step && Debug_watching())
                Check_line_break(node);
        } else if (!Boolean(condition)) {
            return;
        }
        if (Run_body(body, mark) == Body_end::Leave)
            return;
        if (!no_step)
            zekb::Run_step(step);
    }
}

void ZEKB_Engine::Switch(zepr_tree* node)
{
    Held selector(zekb::Operand(node->Child(0)));
    zekb::Steady keep(selector);
    zekb::Loop_depth depth;
    ZEKB_Var_c** mark = zekb::g_state.m_arg_stack;
    bool matched = false;
    zepr_tree* default_arm = nullptr;
    for (unsigned i = 1; i < node->count; ++i) {
        zepr_tree* arm = node->Child(i);
        zepr_tree* label = arm->Child(0);
        if (label->opcode == ZEKB_OP_DEFAULT) {
            default_arm = arm->Child(1);
            if (!matched)
                continue;
        } else if (!matched) {
            Held value(zekb::Operand(label));
            keep.Check();
            matched = Label_matches(selector.Get(), value.Get());
        }
        if (matched && Run_arm(arm->Child(1), mark))
            return;
    }
    selector.Drop();
    if (!matched && default_arm)
        Run_arm(default_arm, mark);
}

void ZEKB_Engine::Is_statement(zepr_tree* node, zekb_dt_e type)
{
    Held value(zekb::Operand(node->Child(0)));
    const bool holds = value->Datatype() == type;
    value.Drop();
    Push_arg(holds ? True() : False());
}

double ZEKB_Engine::Float(zepr_tree* node)
{
    Held value(zekb::Operand(node));
    return value->Float();
}

void ZEKB_Engine::Reset_rules()
{
    zekb::g_state.m_rules->Traverse(Reset_record, nullptr);
}
