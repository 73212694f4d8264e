// The call in a frame of its own (zekb::Program_access::Call_in_frame) and
// the bookkeeping of procedure_name and of the frame's arguments it shares
// with the rest of the call code (zekb_call.cpp). Inline so that a compiled
// call site runs the light way without a further call.
#pragma once

#include <algorithm>

#include "zekb_binding.h"
#include "zekb_control.h"
#include "zekb_exec.h"
#include "zekb_internal.h"
#include "zekb_program.h"
#include "zepr_tree.h"
#include "zeut_refresh_due.h"

namespace zekb::calls {

// When the failure being handled (the caller is in a catch clause) is one of
// the run-time failures whose message names no rule (7034, 7038, 8011, 8042,
// 8047) and its message is the last pending one, adds 8155 naming r after
// it: the innermost rule names it once, the calls around it add nothing (an
// external procedure leaves it to the rule that called it).
void Name_failing_rule(const rule* r);

// procedure_name for the rule r (null: "interactive").
void Name_procedure(const rule* r);

// When the result v of a call is one of the frame's own argument copies,
// takes it out of the frame (copy 0) and returns its record; else null.
zekb_frame_arg_s* Take_argument_copy(zekb_frame_s& f, ZEKB_Var_c* v);

// Whether v is one of the locals of the current frame (it dies with it).
bool Is_frame_local(ZEKB_Var_c* v);

// The rule a call site's callee node named, under the node's tag (shared
// with the resolved references, zekb_binding.h), kept while the rule table
// did not change: no name is compared on a call.
struct Callee_binding {
    const zepr_tree* callee = nullptr;
    rule* record = nullptr;
    unsigned long epoch = 0;
};
extern Callee_binding g_callees[zekb::kBindings] __attribute__((visibility("hidden")));

// ZEKB_Engine::Known_callee, inline.
inline rule* Known_callee(const zepr_tree* callee)
{
    const Callee_binding& c = g_callees[callee->tag];
    if (c.callee == callee && c.epoch == zekb::g_state.m_rules_epoch)
        return c.record;
    return nullptr;
}

// The debugger's step in progress, which the call hands back when it ends
// (0 when nobody steps, else the step epoch); STEP OVER runs the call
// itself without stopping in it.
inline long Take_step()
{
    const long step = zekb::g_state.m_step_in_progress ? zekb::g_state.m_step_epoch : 0;
    if (zekb::g_state.m_step_over) {
        zekb::g_state.m_step_in_progress = 0;
        zekb::g_state.m_step_over = 0;
    }
    return step;
}

// The step that Take_step took comes back when the call ends (the
// statements after the call stop again), unless a GO or an EXIT came
// meanwhile.
inline void Give_back_step(long step)
{
    if (step != 0 && step == zekb::g_state.m_step_epoch) {
        zekb::g_state.m_step_in_progress = 1;
        zekb::g_debug_watch = 1;
    }
}

// procedure_name for the rule a call enters. While nobody has looked at the
// variable its text only becomes due (the rule runs until the text is due to
// change again, and whoever looks settles it first): calls that alternate
// between rules copy no names.
inline void Name_callee(rule* r)
{
    if (!zekb::g_state.m_proc_name_seen) {
        zekb::g_state.m_proc_name_rule = r;
        zekb::g_state.m_proc_name_due = true;
        return;
    }
    zekb::g_state.m_proc_name_due = false;
    Name_procedure(r);
}

// "procedure_name" and the rule in progress for the frame now current. While
// nobody has looked at procedure_name its text is only noted as due: a loop
// of calls then keeps the callee's name in it instead of copying the two
// names back and forth on every call.
inline void Name_current_frame(rule* r)
{
    zekb::g_state.m_rule_in_progress = r;
    if (zekb::g_state.m_proc_name_seen) {
        Name_procedure(r);
    } else {
        zekb::g_state.m_proc_name_rule = r;
        zekb::g_state.m_proc_name_due = true;
    }
}
inline void Name_current_frame()
{
    Name_current_frame(zekb::g_state.m_fp >= 0 ? zekb::g_state.m_call_frames[zekb::g_state.m_fp].rule_record : nullptr);
}

// Process_dummy_args (inline: every call with arguments binds them). The
// variable takes the dummy's name (the definition's own text, which lives
// while the call runs); lookups look at the frame's arguments before the
// table.
inline void Bind_dummies(const zepr_tree* node)
{
    zekb_frame_s& f = zekb::g_state.m_call_frames[zekb::g_state.m_fp];
    const short n = std::min(f.arg_count, static_cast<short>(node->count));
    short unboxed = 0;
    for (short i = 0; i < n; ++i) {
        zekb_frame_arg_s& a = f.arguments[i];
        if (a.unboxed) {
            ++unboxed;  // bound when something needs it (zekb::Box_arguments)
            continue;
        }
        ZEKB_Var_c* v = a.variable;
        a.saved_name = v->Name_ptr();
        a.dummy = node->Child(static_cast<unsigned>(i))->string_value;
        v->Name_ptr(a.dummy);
        a.bound = 2;
    }
    f.unboxed = unboxed;
    // No name of the level changes while every argument is held unboxed.
    if (unboxed == 0 || unboxed < n)
        zekb::Arguments_changed(zekb::g_state.m_fp);
}

// End_domain of a frame none of whose arguments is bound or copied (they are
// all held as numbers) and which has no locals. Of the fields End_domain
// clears only the rule is looked at above the current frame
// (ZEKB_Engine::Get_procedure); the slot's next call resets the rest
// (zekb::Enter_frame).
inline void End_light_domain(zekb_frame_s& f)
{
    if (ZEKB_Var_c* r = f.return_value) {
        f.return_value = nullptr;
        if (r->Is_temp())
            zekb::Release(r);
    }
    f.rule_record = nullptr;
}

}  // namespace zekb::calls

// The call in a frame of its own. kLight leaves out what a rule that
// Light_callee accepts never needs: ON ENTRY and ON RETURN, the external
// procedure, restricted mode, the trace, and the refresh after the call.
template <bool kLight>
inline void zekb::Program_access::Call_in_frame(zepr_tree* node, rule* r, zekb_frame_arg_s* args, long count, long step,
                                                long held, bool number)
{
    if (zekb::g_state.m_fp + 1 >= zekb::g_state.m_frame_stack_size || zekb::Stack_low()) {
        zekb::Release_arguments(args, count);
        zekb::Fail(ZEKB_MSG_FRAMES_FULL);
    }

    ZEKB_Var_c** const mark = zekb::g_state.m_arg_stack;
    zekb::Enter_frame(r);  // checked above
    zekb_frame_s& frame = zekb::g_state.m_call_frames[zekb::g_state.m_fp];
    frame.arguments = args;
    frame.arguments_lent = 1;
    frame.arg_count = static_cast<short>(count);
    if constexpr (kLight) {
        if (number)
            frame.number_result = 1;
    }
    r->line = static_cast<int32_t>(node->line);
    r->status = 2;
    ++r->active_calls;
    bool counted = true;
    // An argument copy handed on as the call's result (Take_argument_copy).
    zekb_frame_arg_s* taken = nullptr;
    ZEKB_Var_c* taken_result = nullptr;
    // The call's own loop depth (zekb::Loop_scope) and arguments; a rule a
    // restricted script defined runs restricted, whoever calls it. All three
    // come back however the call ends.
    const long outer_loops = zekb::g_state.m_loop_in_progress;
    zekb::g_state.m_loop_in_progress = 0;
    zekb_frame_arg_s* const outer_arguments = zekb::g_frame_arguments;
    zekb::g_frame_arguments = args;
    long outer_restricted = -1;
    if constexpr (!kLight)
        outer_restricted = r->restricted ? ZEKB_Engine::Restricted(1) : -1;
    try {
        zekb::g_state.m_rule_in_progress = r;
        calls::Name_callee(r);
        if constexpr (!kLight)
            if (zekb::g_state.m_rule_trace)
                ZEKB_Engine::Trace(r, 1);
        bool returned = false;
        try {
            if constexpr (kLight) {
                // When every record is a number nothing is bound (a
                // program's dummy names are its argument count).
                if (count > 0) {
                    if (held == count)
                        frame.unboxed = static_cast<short>(count);
                    else
                        calls::Bind_dummies(r->definition->Child(1));
                }
                r->program->Run();
            } else if (r->external) {
                ZEKB_Engine::Call_external(r, frame);
            } else {
                ZEKB_Engine::Call_rule(r);
            }
            returned = zekb::g_transfer == zekb::Transfer::Return;
            zekb::g_transfer = zekb::Transfer::None;
        } catch (const ZEKBFunctionExit&) {
            returned = true;
        }
        if (!returned) {
            ZEKB_Var_c* result = frame.return_value ? frame.return_value : zekb::g_state.m_no_action;
            frame.return_value = nullptr;  // taken out of the frame
            zekb::Push(result);
            r->status = static_cast<int32_t>(result->Is_int() ? result->Int() : zekb::g_state.m_success->Int());
        }
        // else RETURN left the result on the operand stack.
        --r->active_calls;
        counted = false;
        if constexpr (!kLight) {
            if (r->on_return) {
                ZEKB_Var_c** const result_mark = zekb::g_state.m_arg_stack;
                try {
                    ZEKB_Engine::Execute(r->on_return);
                } catch (const ZEKBFunctionExit&) {
                    zekb::g_transfer = zekb::Transfer::Return;
                }
                if (zekb::Transferring()) {
                    zekb::g_transfer = zekb::Transfer::None;
                    zekb::Cut_stack(result_mark);
                }
            }
        }
        if (kLight && frame.number_result == 2) {
            // Nothing on the stack.
        } else if (node->opcode == ZEKB_OP_CALL) {
            // The result must outlive the frame.
            ZEKB_Var_c* result = *zekb::g_state.m_arg_stack;  // the call's result, on top
            if (!result->Is_temp() && !result->Is_permanent()) {
                if ((taken = calls::Take_argument_copy(frame, result)) != nullptr) {
                    taken_result = result;
                } else if (!result->Is_struct()) {
                    ZEKB_Engine::Put_arg(ZEKB_Engine::Temp_var(result));
                } else if (calls::Is_frame_local(result)) {
                    ZEKB_Engine::Pop_arg();
                    result->Invalid();
                }
            }
        } else {
            zekb::Release(ZEKB_Engine::Pop_arg());
        }
        if (frame.stop_on_return) {
            // What the debugger runs may hand over numbers of its own.
            const double result_number = zekb::g_result_number;
            const bool result_whole = zekb::g_result_whole;
            ZEKB_Engine::Enter_debugger(r->definition ? r->definition->Child(r->definition->count - 1u) : nullptr);
            zekb::g_result_number = result_number;
            zekb::g_result_whole = result_whole;
        }
        calls::Give_back_step(step);
        if constexpr (!kLight)
            if (zekb::g_state.m_rule_trace)
                ZEKB_Engine::Trace(r, 0);
    } catch (...) {
        calls::Name_failing_rule(r);
        zekb::g_transfer = zekb::Transfer::None;
        if (taken)
            taken->copy = 1;  // the frame releases it again (the stack skips it: hidden)
        zekb::Cut_stack(mark);
        if (counted)
            --r->active_calls;
        ZEKB_Engine::Pop_frame();
        zekb::g_frame_arguments = outer_arguments;
        calls::Name_current_frame();
        calls::Give_back_step(step);
        if (outer_restricted >= 0)
            ZEKB_Engine::Restricted(outer_restricted);
        zekb::g_state.m_loop_in_progress = outer_loops;
        throw;
    }
    // Pop_frame, inline. A light call that bound no argument (every one
    // still held as a number) and declared no local leaves only its return
    // value, if any, to End_domain's work.
    zekb_frame_s& top = zekb::g_state.m_call_frames[zekb::g_state.m_fp];
    if (kLight && top.unboxed == top.arg_count && top.local_count == 0)
        calls::End_light_domain(top);
    else
        ZEKB_Engine::End_domain(top);
    --zekb::g_state.m_fp;
    zekb::g_frame_arguments = outer_arguments;
    if (taken_result)
        taken_result->Restore_tmp();  // its name came back with the frame's end
    // (The frame now current is the one below top.)
    calls::Name_current_frame(zekb::g_state.m_fp >= 0 ? (&top - 1)->rule_record : nullptr);
    if constexpr (!kLight) {
        if (outer_restricted >= 0)
            ZEKB_Engine::Restricted(outer_restricted);
    }
    zekb::g_state.m_loop_in_progress = outer_loops;
    if constexpr (!kLight)
        zeut_refresh_if_due();
}
