// The call trace (SET TRACE): one line when a rule or procedure is entered
// and one when it is left.
#include "zefl_file.h"
#include "zekb_exec.h"
#include "zekb_internal.h"
#include "zepr_tree.h"
#include "zest_string.h"

void ZEKB_Engine::Trace(rule* record, long entering)
{
    if (!zekb::g_state.m_rule_trace || !record)
        return;
    const ZEST_String name = record->name ? *record->name : ZEST_String();
    ZEST_String level;
    level.Set(static_cast<long>(zekb::g_state.m_fp), "%ld");
    if (entering) {
        if (record->kind == 6)
            zefl_printf(ZEKB_MSG_TRACE_RULE, ZEST_Arg(name), ZEST_Arg(level));
        else if (record->kind == 7)
            zefl_printf(ZEKB_MSG_TRACE_PROCEDURE, ZEST_Arg(name), ZEST_Arg(level));
        return;
    }
    zefl_printf(ZEKB_MSG_TRACE_EXIT, ZEST_Arg(name), ZEST_Arg(level), ZEST_Arg(Get_error_name(record->status)));
}
