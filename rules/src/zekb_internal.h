// Helpers shared by the sources of the rule engine (not exported): signalling
// a numbered message with its arguments and raising the engine's run-time
// error, the shared name of temporaries, and the message ids of the engine.
#ifndef ZEKB_INTERNAL_H
#define ZEKB_INTERNAL_H

#include "zekb_engine.h"
#include "zemm_message.h"
#include "zest_string.h"

// Message ids used by the variables, the tables and the engine state.
enum : long {
    ZEKB_MSG_ABORT = 7031,
    ZEKB_MSG_OVERFLOW = 7034,
    ZEKB_MSG_NO_MEMORY = 7091,
    ZEKB_MSG_NOT_ARRAY = 8005,
    ZEKB_MSG_BAD_SUBSCRIPT = 8006,
    ZEKB_MSG_NO_VARIABLE = 8007,
    ZEKB_MSG_DIVISION = 8011,
    ZEKB_MSG_NOT_STRING = 8012,
    ZEKB_MSG_DUP_TYPEDEF = 8013,
    ZEKB_MSG_DUP_VARIABLE = 8014,
    ZEKB_MSG_INVALID = 8015,
    ZEKB_MSG_TOO_MANY_FIELDS = 8018,
    ZEKB_MSG_STRUCT_MISMATCH = 8020,
    ZEKB_MSG_FRAMES_FULL = 8021,
    ZEKB_MSG_FILE_ERROR = 8024,
    ZEKB_MSG_STACK_FULL = 8026,
    ZEKB_MSG_RANGE = 8042,
    ZEKB_MSG_REFERENCE = 8059,
};

namespace zekb {

inline void Add_arg(ZEMM_Message* m, const ZEST_String& s) { m->AddArg(s); }
inline void Add_arg(ZEMM_Message* m, const char* s) { m->AddArg(s); }
inline void Add_arg(ZEMM_Message* m, long v) { m->AddArg(v); }
inline void Add_arg(ZEMM_Message* m, int v) { m->AddArg(static_cast<long>(v)); }
inline void Add_arg(ZEMM_Message* m, unsigned long v) { m->AddArg(v); }

// Signals message id with the arguments; returns the id.
template <typename... Args>
long Signal(long id, const Args&... args)
{
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    (Add_arg(m, args), ...);
    return m->Signal();
}

// Signals message id with the arguments and throws ZEKBRuntimeError.
template <typename... Args>
[[noreturn]] void Fail(long id, const Args&... args)
{
    ZEKB_Engine::Fatal_error(Signal(id, args...));
}

// True when less than a safe reserve is left of the calling thread's stack:
// a call or a nested text run must not start then.
bool Stack_low();

// The run budget (ZEKB_Engine::Run_budget): whether one is set, and the
// step that spends one statement of it (signals 8126 and throws when it is
// used up). Tick is what loops, calls and text runs call.
extern bool g_budget_on;
void Spend_budget();
inline void Tick()
{
    if (g_budget_on)
        Spend_budget();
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

#endif
