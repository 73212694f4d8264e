// Where the interpreter meets the debugger, the diagnostic listings and the
// call trace. The debugger checks and statements do nothing while no
// debugger is attached; PRINT writes the value's text; the listings of
// buffers, breaks, variables, rules and the call stack are empty; the call
// trace writes one line on entry and one on exit.
#include "zefl_file.h"
#include "zekb_exec.h"
#include "zekb_internal.h"
#include "zepr_tree.h"
#include "zest_string.h"

using zekb::Eval;
using zekb::Held;

void ZEKB_Engine::Check_debug(zepr_tree*) {}
void ZEKB_Engine::Check_line_break(zepr_tree*) {}
void ZEKB_Engine::Debugger_statement(zepr_tree*) {}
void ZEKB_Engine::Enter_debugger(zepr_tree*) {}
void ZEKB_Engine::Drop_buffer(const ZEST_String&) {}
void ZEKB_Engine::Show_buffers() {}
void ZEKB_Engine::Show_breaks() {}
void ZEKB_Engine::Dump_variables() {}
void ZEKB_Engine::Dump_procs() {}
void ZEKB_Engine::Dump_stack() {}

void ZEKB_Engine::Examine(zepr_tree* node)
{
    Held value(Eval(node));
    ZEST_String buffer;
    zefl_printf(ZEST_String("%1%n"), ZEST_Arg(value->String(buffer)));
}

void ZEKB_Engine::Trace(rule* record, long entering)
{
    if (!m_rule_trace || !record)
        return;
    const ZEST_String name = record->name ? *record->name : ZEST_String();
    ZEST_String level;
    level.Set(static_cast<long>(m_fp), "%ld");
    if (entering) {
        if (record->kind == 6)
            zefl_printf(ZEKB_MSG_TRACE_RULE, ZEST_Arg(name), ZEST_Arg(level));
        else if (record->kind == 7)
            zefl_printf(ZEKB_MSG_TRACE_PROCEDURE, ZEST_Arg(name), ZEST_Arg(level));
        return;
    }
    zefl_printf(ZEKB_MSG_TRACE_EXIT, ZEST_Arg(name), ZEST_Arg(level),
                ZEST_Arg(Get_error_name(record->status)));
}
