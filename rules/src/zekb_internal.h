// Helpers shared by the sources of the rule engine (not exported): signalling
// a numbered message with its arguments and raising the engine's run-time
// error, the shared name of temporaries, and the message ids of the engine.
#pragma once

#include <cstdint>

#include "zekb_engine.h"
#include "zekb_msgids.h"
#include "zeex_signal.h"
#include "zekb_state.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zeut_refresh_due.h"

namespace zekb {

// Signals message id with the arguments; returns the id.
template <typename... Args>
long Signal(long id, const Args&... args)
{
    return zemm_signal(id, args...);
}

// Signals message id with the arguments and throws ZEKBRuntimeError (what
// ZEKB_Engine::Fatal_error throws).
template <typename... Args>
[[noreturn]] void Fail(long id, const Args&... args)
{
    zeex_signal_throw<ZEKBRuntimeError>(id, args...);
}

// The lowest address the calling thread's stack may reach before a call is
// refused (0: not known yet; 1: the stack's bounds are unknown). Read
// straight from the thread pointer (initial-exec; constinit: no check for a
// dynamic initialisation) on every call.
extern thread_local constinit std::uintptr_t t_stack_floor __attribute__((tls_model("initial-exec")));
// Finds the calling thread's floor, keeps it in t_stack_floor and returns it.
std::uintptr_t Learn_stack_floor();

// True when less than a safe reserve is left of the calling thread's stack:
// a call or a nested text run must not start then. (Inline: every call
// checks it.)
inline bool Stack_low()
{
    std::uintptr_t floor = t_stack_floor;
    if (floor == 0)
        floor = Learn_stack_floor();
    char probe = 0;
    const volatile char* here = &probe;
    return reinterpret_cast<std::uintptr_t>(here) < floor;
}

// The variable procedure_name with the text it must have now; from then on
// every call and return sets it at once. Everything that reads the
// variable or hands it out (lookups, listings, messages) goes through this.
ZEKB_Var_c* Procedure_name();
// Gives procedure_name the text still due (before the rule it names may go).
void Settle_procedure_name();

// Makes the arguments of args held as numbers into the copies a call keeps
// of them (hidden temporaries, copy 1), as yet unbound.
void Box_records(zekb_frame_arg_s* args, long count);
// Makes the arguments of the frame at level fp that are held as numbers into
// copies bound under their dummy names, as the call binds its other
// arguments: whatever looks at them as variables (a lookup by name, the
// variable listing, the debugger) then sees what it always saw.
void Box_arguments(long fp);

// Takes the next call frame for r without checking that one is left (the
// caller checked, see ZEKB_Engine::Push_frame); returns its index. (Inline:
// every call enters a frame.)
inline long Enter_frame(rule* r)
{
    ++g_state.m_fp;
    zekb_frame_s& f = g_state.m_call_frames[g_state.m_fp];
    // The list of locals stays with the frame slot from call to call.
    ZEKB_Var_c** const locals = f.locals;
    const short capacity = f.local_capacity;
    f = zekb_frame_s();
    f.locals = locals;
    f.local_capacity = capacity;
    f.rule_record = r;
    f.return_value = g_state.m_no_action;
    return g_state.m_fp;
}

// The run budget (ZEKB_Engine::Run_budget): whether one is set, and the
// step that spends one statement of it (signals 8126 and throws when it is
// used up). Tick is what loops, calls and text runs call.
extern bool g_budget_on __attribute__((visibility("hidden")));
void Spend_budget();
// Restricted mode begins (entering) or ends: a restricted run gets the
// budget of the settings kb_restricted_statements and
// kb_restricted_milliseconds (10,000,000 and 300,000 when not set; 0 is no
// bound) unless the host set one; its end removes the budget it started.
void Restricted_budget(bool entering);
// SLEEP: sleeps that many seconds, but under a time budget no longer than
// the time left, and then fails with 8126.
void Sleep(long seconds);
inline void Tick()
{
    if (g_budget_on)
        Spend_budget();
}
// The rounds of every loop (WHILE, FOR, walked or compiled), counted: each
// 256th round lets the host refresh and looks at the interrupt flag, as
// every call does (zeut_refresh_if_due: 7011 on a cancel), so that a loop
// that calls nothing still ends when the user cancels or a signal comes.
extern unsigned g_loop_rounds __attribute__((visibility("hidden")));
inline void Loop_tick()
{
    Tick();
    if ((++g_loop_rounds & 255u) == 0) [[unlikely]]
        zeut_refresh_if_due();
}

// The name every temporary carries: "<expression>".
ZEST_String* Expression_name();

// The running rule's name for messages (see ZEKB_Engine::Running_rule_name).
ZEST_String Rule_name();

// Double to a 32-bit integer, truncated toward zero: 7034 when the result
// does not fit in int32_t (NaN included).
int32_t To_int32(double value);
// Double to the low 32 bits of its truncation: 7034 unless the truncation
// fits in int32_t or uint32_t.
uint32_t To_uint32(double value);

}  // namespace zekb
