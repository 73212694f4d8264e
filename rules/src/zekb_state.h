// The rule engine's process-wide state (not exported): the rule and variable
// tables, call frames, argument stack, temporaries caches, predefined
// variables, packages, debugger state and flags. The first live engine handle
// builds it and the last one releases it (zekb_engine.cpp); everything else
// reaches it through ZEKB_Engine's functions. The engine's own sources and its
// white-box tests read and write it here directly.
#pragma once

#include <csignal>
#include <vector>

#include "zekb_engine.h"
#include "zefl_channel.h"
#include "zekb_frame.h"
#include "zekb_var.h"
#include "zeli_list.h"

namespace zekb {

struct Engine_state {
    // ---- Handles and tables.
    long m_engine_running = 0;
    ZEKB_Engine* m_engine = nullptr;
    ZESB_Symbol* m_rules = nullptr;
    ZESB_Symbol* m_variables = nullptr;
    // ---- Call frames and the argument stack.
    zekb_frame_s* m_call_frames = nullptr;
    long m_frame_stack_size = 0;
    short m_fp = -1;
    ZEKB_Var_c** m_arg_stack = nullptr;
    ZEKB_Var_c** m_base_stack = nullptr;
    long m_arg_stack_size = 0;
    // ---- Temporaries caches and the variable pools.
    ZEKB_Cache* m_int_cache = nullptr;
    ZEKB_Cache* m_uint_cache = nullptr;
    ZEKB_Cache* m_float_cache = nullptr;
    ZEKB_Cache* m_string_cache = nullptr;
    zekb_vcache_s* m_reg_cache_base = nullptr;
    zekb_vcache_s* m_reg_cache_end = nullptr;
    zekb_vcache_s* m_reg_cache_next = nullptr;
    long m_reg_cache_free = 0;
    zekb_dcache_s* m_data_cache_base = nullptr;
    zekb_dcache_s* m_data_cache_end = nullptr;
    zekb_dcache_s* m_data_cache_next = nullptr;
    long m_data_cache_free = 0;
    // ---- Predefined variables.
    ZEKB_Var_c* m_true = nullptr;
    ZEKB_Var_c* m_false = nullptr;
    ZEKB_Var_c* m_proc_name = nullptr;
    // procedure_name is set on every call and return; while nobody has
    // looked at the variable since the state was built, setting it is left
    // undone (zekb::Procedure_name): m_proc_name_due then says that its
    // text is due to become the name of m_proc_name_rule (a running rule,
    // or null for "interactive").
    bool m_proc_name_seen = false;
    bool m_proc_name_due = false;
    rule* m_proc_name_rule = nullptr;
    ZEKB_Var_c* m_success = nullptr;
    ZEKB_Var_c* m_error = nullptr;
    ZEKB_Var_c* m_end_of_data = nullptr;
    ZEKB_Var_c* m_no_action = nullptr;
    ZEKB_Var_c* m_not_found = nullptr;
    ZEKB_Var_c* m_master_id = nullptr;
    // ---- Running rules, output, exit statement, packages, parsers.
    rule* m_rule_in_progress = nullptr;
    long m_next_id = 1;
    ZEFL_IO_Channel* m_channel = nullptr;
    zepr_tree* m_exit = nullptr;
    ZELI_List m_pk_names{ZELI_CLONE};
    ZELI_List m_parse_list{ZELI_REFERENCE};
    // ---- Flags.
    long m_activate_style = 2;
    long m_rule_trace = 0;
    long m_source_trace = 0;
    long m_optimize_source = 0;
    zekb_scope_t m_default_scope = ZEKB_SCOPE_LOCAL;
    volatile sig_atomic_t m_ctrl_c_pressed = 0;
    long m_loop_in_progress = 0;
    // ---- Debugger. Whatever turns m_step_in_progress or m_source_trace on
    // (or sets a break) raises g_debug_watch too (Raise_debug_watch).
    long m_debug_in_progress = 0;
    long m_step_count = 0;
    long m_step_in_progress = 0;
    long m_step_over = 0;
    // Moves with every GO and EXIT: a step that a call took at its entry
    // (Take_step) comes back at its end only while this stays, so that GO
    // and EXIT hold for the calls in progress too.
    long m_step_epoch = 1;
    long m_ignore_inline_debug = 0;
    long m_cli_debug = 0;
    ZEKB_Debug* m_current_buffer = nullptr;
    ZEAR_Array* m_debug_buffers = nullptr;
    zekb_set_buf_cb m_set_buf_cb = nullptr;
    zekb_set_line_cb m_set_line_cb = nullptr;
    zekb_set_break_cb m_set_break_cb = nullptr;
    zekb_can_break_cb m_can_break_cb = nullptr;
    zekb_disable_buf_cb m_disable_buf_cb = nullptr;
    // ---- A GUI host's line reader, output and error output.
    zefl_read_cb m_gui_read_cb = nullptr;
    zefl_write_cb m_gui_write_cb = nullptr;
    zefl_write_cb m_gui_error_cb = nullptr;
    // ---- Restricted mode.
    long m_restricted = 0;
    std::vector<ZEKB_Engine::Allowed_package> m_restricted_packages;
    // ---- Name epochs of the variable table's levels (see Level_epoch) and
    // of the rule table.
    static constexpr long kEpochLevels = 4096;
    unsigned long m_level_epochs[kEpochLevels] = {};
    unsigned long m_rules_epoch = 0;
};

extern Engine_state g_state;

// The name epochs of the variable table's levels: every level (-1 for
// GLOBAL and PERMANENT, else a call frame's index) has a counter that moves
// whenever a name at that level may resolve to another variable than
// before: a variable made or destroyed there, a call's arguments bound or
// unbound there, an entry dropped, a new state (level -1 moves for anything
// that touches the global level). The references the interpreter has
// resolved check them instead of looking names up. Levels beyond the last
// counter share it.
inline unsigned long& Level_epoch(long level)
{
    const unsigned long i = static_cast<unsigned long>(level + 1);
    return g_state
        .m_level_epochs[i < static_cast<unsigned long>(Engine_state::kEpochLevels) ? i
                                                                                   : Engine_state::kEpochLevels - 1];
}
// The argument records of the call whose body runs (set by every call for
// its time, back to the caller's when it ends): what the compact statement
// form reads its arguments from.
extern zekb_frame_arg_s* g_frame_arguments __attribute__((visibility("hidden")));
// The number a call's RETURN handed over without a temporary (see
// zekb_frame_s::number_result), read by the call site right after the call.
// g_result_whole: the value was an int (its temporary would have been one).
extern double g_result_number __attribute__((visibility("hidden")));
extern bool g_result_whole __attribute__((visibility("hidden")));

// Nonzero while the check before each statement may have something to do:
// raised by whatever starts a step, the source trace or a break, and cleared
// by that check once it finds none of them left (Still_watching). Statements
// test this one flag instead of the three; a writer that turns one of them on
// without raising it would make the debugger miss its stops.
extern long g_debug_watch __attribute__((visibility("hidden")));
inline void Raise_debug_watch()
{
    g_debug_watch = 1;
}

// Moves with every level's epoch: while it stays, no name anywhere resolves
// to another variable than before (a cheap first test before the epochs).
// Never reset, not even by a new state.
extern unsigned long g_names_stamp __attribute__((visibility("hidden")));

inline void Names_changed(long level)
{
    ++Level_epoch(level);
    ++g_names_stamp;
}
// A call's arguments bound under their dummy names or unbound again: the
// level's epoch moves, the stamp stays. A dummy name is seen only in its own
// call's frame, and the answers the compact form keeps under the stamp are
// used only in frames of their own definition, whose dummy names are the
// same and always bound while its body runs: no such answer can change.
inline void Arguments_changed(long level)
{
    ++Level_epoch(level);
}

}  // namespace zekb
