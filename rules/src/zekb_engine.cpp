// The engine's process-wide state: its static members, the building of the
// state by the first live handle (settings, tables, frames, argument stack,
// caches, predefined variables) and its release by the last one, the exit
// list, the cancel callback and gl_master_id.
#include "zekb_engine.h"

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "zear_array.h"
#include "zefl_channel.h"
#include "zekb_cache.h"
#include "zekb_debug.h"
#include "zekb_internal.h"
#include "zekb_rules_internal.h"
#include "zekb_scalar.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"
#include "zeut_settings.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"

// Shared by all handles. The first one fills it and the last one empties it, with m_engine_running
// counting those in between.
zekb::Engine_state zekb::g_state;

namespace {

// Used when the matching setting is below 1, which includes one that is not given.
constexpr long kDefaultFrames = 50;
constexpr long kDefaultArgStack = 100;
// Upper bounds of the sizing settings: beyond them a setting only exhausts
// memory (the C stack bounds the calls long before these frames).
constexpr long kMaxFrames = 10000;
constexpr long kMaxArgStack = 1L << 20;
constexpr long kMaxBuckets = 1L << 16;
constexpr long kMaxCached = 1L << 16;

// Limits from above only. Callers deal with zero and negative numbers themselves, by a default or
// through At_least_zero.
long Clamped(long n, long most)
{
    return n > most ? most : n;
}

// The run budget.
long g_budget_statements = 0;
// A limit of zero means that this limit is off. The statements left count down, while the ticks
// count up and decide when the clock is read.
long g_budget_milliseconds = 0;
long g_budget_left = 0;
long g_budget_ticks = 0;
std::chrono::steady_clock::time_point g_budget_deadline;
// Whether the budget running is the one restricted mode started.
bool g_budget_for_restricted = false;
// The budget of a restricted run when its settings are not set: ample for
// any import of rules, but a script that does not end ends within a time a
// user waits for (an import holds the repository's write lock meanwhile).
constexpr long kRestrictedStatements = 10000000;
constexpr long kRestrictedMilliseconds = 30000;

zekb_exit_fn g_exit_list[ZEKB_Engine::kMaxExitFunctions];
// Only the first g_exit_count places of the list are valid. Build_state and Release_state empty it
// by resetting this number.
int g_exit_count = 0;
bool g_ctrlc_installed = false;
// The argument stack's array: one slot before the base, so that the empty
// stack's top lies inside the array.
ZEKB_Var_c** g_arg_array = nullptr;

long Setting(const char* name)
{
    // Starting from zero gives the callers' range checks a defined number even when nothing is
    // written to it.
    long value = 0;
    zeut_getenv(ZEST_String(name), &value);
    return value;
}

long At_least_zero(long n)
{
    return n < 0 ? 0 : n;
}

}  // namespace

bool zekb::g_budget_on = false;
unsigned zekb::g_loop_rounds = 0;
long zekb::g_debug_watch = 0;

// Called to find out whether a set watch flag is still needed. It can only clear the flag: once
// stepping, source tracing and breakpoints are all gone it becomes zero, and it has to be set
// elsewhere when one of them returns.
bool zekb::Still_watching()
{
    if (g_state.m_step_in_progress || g_state.m_source_trace || ZEKB_Debug::Breaks_set())
        return true;
    g_debug_watch = 0;
    return false;
}

// Starts a fresh budget and replaces a running one. Zero or a negative number turns that limit
// off, and with both off there is no budget at all, which is how Restricted_budget ends its own.
void ZEKB_Engine::Run_budget(long statements, long milliseconds)
{
    g_budget_statements = statements > 0 ? statements : 0;
    g_budget_milliseconds = milliseconds > 0 ? milliseconds : 0;
    g_budget_left = g_budget_statements;
    g_budget_ticks = 0;
    // Without a time limit this is simply the present moment. That does no harm, as the deadline
    // is read only when the milliseconds are above zero.
    g_budget_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_budget_milliseconds);
    zekb::g_budget_on = g_budget_statements > 0 || g_budget_milliseconds > 0;
    g_budget_for_restricted = false;
}

// Called on entering and on leaving restricted mode. Leaving ends the budget only if entering had
// started it, so one set by the host survives the restricted run.
void zekb::Restricted_budget(bool entering)
{
    if (!entering) {
        if (g_budget_for_restricted)
            ZEKB_Engine::Run_budget(0, 0);
        return;
    }
    if (g_budget_on)
        return;  // the host's own budget holds
    // Reads the setting as text first, to tell one that is not set from an explicit 0. The former
    // takes the fallback, the latter turns the limit off.
    auto setting = [](const char* name, long fallback) {
        ZEST_String text;
        zeut_getenv(ZEST_String(name), text);
        if (text.IsEmpty())
            return fallback;
        long value = 0;
        zeut_getenv(ZEST_String(name), &value);
        return value;
    };
    ZEKB_Engine::Run_budget(setting("kb_restricted_statements", kRestrictedStatements),
                            setting("kb_restricted_milliseconds", kRestrictedMilliseconds));
    // Must follow Run_budget, which clears this flag. With both settings at 0 no budget is
    // running, and the flag stays false.
    g_budget_for_restricted = g_budget_on;
}

void zekb::Sleep(long seconds)
{
    // A script from outside the installation never waits on purpose: a
    // SLEEP would only hold what its caller holds (the write lock).
    if (zekb::g_state.m_restricted)
        zekb::Fail(ZEKB_MSG_RESTRICTED, "SLEEP");
    if (seconds <= 0)
        return;
    if (g_budget_on && g_budget_milliseconds > 0) {
        const auto left = g_budget_deadline - std::chrono::steady_clock::now();
        // A sleep of 5 seconds with 2 left waits about 2000 milliseconds and then fails. When the
        // time left covers the whole sleep, the normal path below is taken.
        if (left < std::chrono::seconds(seconds)) {
            // Sleep the time left only: the budget ends the statement then.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
            // Past the deadline the time left is negative, and the failure follows without a wait.
            if (ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            g_budget_left = 0;
            // The next Spend_budget raises the ticks to 256, whose low eight bits are zero, so it
            // reads the clock at once instead of up to 255 calls later.
            g_budget_ticks = 255;
            zekb::Fail(ZEKB_MSG_BUDGET, g_budget_statements, g_budget_milliseconds);
        }
    }
    zeut_sleep(static_cast<int32_t>(seconds));
}

void zekb::Spend_budget()
{
    // The decrement comes before the test, so a limit of 3 lets three calls pass with 2, 1 and 0
    // left, and the fourth fails at -1.
    const bool statements_spent = g_budget_statements > 0 && --g_budget_left < 0;
    // Reading the clock at each step would be costly, so it is done on every 256th call. A time
    // limit may therefore be overrun by up to 255 steps.
    const bool time_spent = g_budget_milliseconds > 0 && (++g_budget_ticks & 255) == 0 &&
        std::chrono::steady_clock::now() > g_budget_deadline;
    if (statements_spent || time_spent) {
        // Spent for good: whatever still unwinds fails at its next step.
        g_budget_left = 0;
        // With 0 statements left and 255 ticks the next call trips either limit immediately. A
        // handler that catches this error cannot carry on under the same budget.
        g_budget_ticks = 255;
        zekb::Fail(ZEKB_MSG_BUDGET, g_budget_statements, g_budget_milliseconds);
    }
}

// ---------------------------------------------------------------------------
// Handles

ZEKB_Engine::ZEKB_Engine()
{
    // The first handle builds the shared state, and later ones only add to the count.
    if (zekb::g_state.m_engine_running == 0)
        Build_state(this);
    // Counted after the build: if Build_state throws, no destructor runs for this handle, and the
    // count must still be 0 for the next attempt.
    ++zekb::g_state.m_engine_running;
}

ZEKB_Engine::~ZEKB_Engine()
{
    // The release runs while the count is still 1. A handle created by the ON EXIT statement or an
    // exit function thus finds a running engine and neither builds a second state nor releases
    // this one.
    if (zekb::g_state.m_engine_running == 1)
        Release_state();
    else if (zekb::g_state.m_engine == this)
        zekb::g_state.m_engine = nullptr;  // the building handle died before a nested one
    --zekb::g_state.m_engine_running;
}

// These four do nothing here. A parsed statement is run by the overload taking a tree, which
// Release_state uses for ON EXIT.
void ZEKB_Engine::Execute(const ZEST_String&) { }
void ZEKB_Engine::Execute() { }
void ZEKB_Engine::Debug(const ZEST_String&) { }
void ZEKB_Engine::Debug() { }

// ---------------------------------------------------------------------------
// Building and releasing the state

void ZEKB_Engine::Build_state(ZEKB_Engine* self)
{
    zekb::g_state.m_rule_in_progress = nullptr;
    zekb::g_state.m_next_id = 1;
    zekb::Names_changed(-1);
    g_exit_count = 0;
    // The channel and the ON EXIT statement are cleared before the try block, so that a roll-back
    // does not act on values left from an earlier state.
    zekb::g_state.m_channel = nullptr;
    zekb::g_state.m_exit = nullptr;
    zekb::g_state.m_fp = -1;
    try {
        zekb::g_state.m_rule_trace = Setting("kb_rule_trace");
        ZEST_String style;
        zeut_getenv(ZEST_String("kb_activate_style"), style);
        style.DownCase();
        // The style was turned to lower case, so any spelling of binary gives 1. Everything else,
        // an empty setting included, gives 2.
        zekb::g_state.m_activate_style = style.View() == "binary" ? 1 : 2;
        zekb::g_state.m_source_trace = 0;
        zekb::g_state.m_optimize_source = 0;

        // The cap comes first and the default after it: 20000 becomes 10000, while 0 or a negative
        // number becomes 50.
        long frames = Clamped(Setting("kb_frame_stack_size"), kMaxFrames);
        if (frames < 1)
            frames = kDefaultFrames;
        long entries = Clamped(Setting("kb_variable_stack_size"), kMaxArgStack);
        if (entries < 1)
            entries = kDefaultArgStack;
        // Unlike the stack sizes, a zero here is not replaced by a default but handed on to the
        // tables and caches as it is.
        const long variable_buckets = Clamped(At_least_zero(Setting("kb_variable_hash_table_size")), kMaxBuckets);
        const long rule_buckets = Clamped(At_least_zero(Setting("kb_rule_hash_table_size")), kMaxBuckets);
        const long float_cache = Clamped(At_least_zero(Setting("kb_float_cache")), kMaxCached);
        const long int_cache = Clamped(At_least_zero(Setting("kb_int_cache")), kMaxCached);
        const long uint_cache = Clamped(At_least_zero(Setting("kb_uint_cache")), kMaxCached);
        const long string_cache = Clamped(At_least_zero(Setting("kb_string_cache")), kMaxCached);
        long wip = Setting("work_in_progress_interval");
        if (wip < 1)
            wip = 1;

        // The parentheses clear the frames, so a frame that was not used has a null locals
        // pointer, which Release_state can pass to delete[].
        zekb::g_state.m_call_frames = new zekb_frame_s[static_cast<std::size_t>(frames)]();
        zekb::g_state.m_frame_stack_size = frames;
        // For 100 entries 101 slots are allocated. The base is slot 1 and the top pointer starts
        // at slot 0, so Arg_count gives 0 and the first value goes to the base.
        g_arg_array = new ZEKB_Var_c*[static_cast<std::size_t>(entries) + 1]();
        zekb::g_state.m_base_stack = g_arg_array + 1;
        zekb::g_state.m_arg_stack = g_arg_array;
        zekb::g_state.m_arg_stack_size = entries;

        zekb::g_state.m_ctrl_c_pressed = 0;
        zekb::g_state.m_debug_in_progress = 0;
        zekb::g_state.m_step_count = 0;
        zekb::g_state.m_step_in_progress = 0;
        zekb::g_state.m_step_over = 0;
        zekb::g_state.m_ignore_inline_debug = 0;
        zekb::g_state.m_loop_in_progress = 0;

        zekb::g_state.m_variables = new ZESB_Symbol(ZEST_String("VARIABLES"), static_cast<int32_t>(variable_buckets));
        zekb::g_state.m_rules = new ZESB_Symbol(ZEST_String("RULES"), static_cast<int32_t>(rule_buckets));

        zeut_set_ctrlc_callback(Set_ctrl_c);
        // Set only after the callback is in place, so that a roll-back from an earlier step does
        // not restore a callback that was not replaced.
        g_ctrlc_installed = true;

        ZEKB_Var_c::Init_cache();
        // The variables made from here on are created with the cache hidden, until Restore_cache
        // below. If something throws in between, the roll-back calls Release_cache instead.
        ZEKB_Var_c::Hide_cache();
        // The four value caches exist before the first predefined variable is declared. Keep that
        // order when adding declarations.
        zekb::g_state.m_float_cache = new ZEKB_Float_Cache(float_cache);
        zekb::g_state.m_int_cache = new ZEKB_Int_Cache(int_cache);
        zekb::g_state.m_uint_cache = new ZEKB_Uint_Cache(uint_cache);
        zekb::g_state.m_string_cache = new ZEKB_Str_Cache(string_cache);
        Declare_predefined();
        Declare(ZEST_String("wip_interval"), wip, ZEKB_SCOPE_PERMANENT);
        // Ten elements, which is why both forms of Id accept 0 to 9. Release_state clears this
        // pointer without deleting the variable through it.
        zekb::g_state.m_master_id = new ZEKB_Int_c(nullptr, ZEST_String("gl_master_id"), ZEKB_SCOPE_PERMANENT, 10, 0);
        ZEKB_Var_c::Restore_cache();

        zekb::g_state.m_set_buf_cb = nullptr;
        zekb::g_state.m_set_line_cb = nullptr;
        zekb::g_state.m_set_break_cb = nullptr;
        zekb::g_state.m_can_break_cb = nullptr;
        zekb::g_state.m_disable_buf_cb = nullptr;
        zekb::g_state.m_current_buffer = nullptr;
        zekb::g_state.m_debug_buffers = new ZEAR_Array;
        zekb::g_state.m_default_scope = ZEKB_SCOPE_LOCAL;
        // Set as the last step, so Engine() does not return this handle until everything else has
        // been built.
        zekb::g_state.m_engine = self;
    } catch (...) {
        // Release_state tests which parts exist, so it can undo a build stopped at any step. The
        // error then goes on to the constructor's caller.
        Release_state();
        throw;
    }
}

void ZEKB_Engine::Declare_predefined()
{
    // The bookkeeping for procedure_name starts afresh together with the variable, so nothing
    // refers to a rule of an earlier state.
    zekb::g_state.m_proc_name_seen = false;
    zekb::g_state.m_proc_name_due = false;
    zekb::g_state.m_proc_name_rule = nullptr;
    zekb::g_state.m_proc_name =
        Declare(ZEST_String("procedure_name"), ZEST_String("interactive"), ZEKB_SCOPE_PERMANENT);
    // The lower case variables are the ones True() and False() return. The upper case names below
    // are separate variables with the same values.
    ZEKB_Var_c::True(Declare(ZEST_String("true"), 1L, ZEKB_SCOPE_PERMANENT));
    Declare(ZEST_String("TRUE"), 1L, ZEKB_SCOPE_PERMANENT);
    ZEKB_Var_c::False(Declare(ZEST_String("false"), 0L, ZEKB_SCOPE_PERMANENT));
    Declare(ZEST_String("FALSE"), 0L, ZEKB_SCOPE_PERMANENT);
    // These four values are the bits that Status gives for the same outcomes: 1, 8, 4 and 2. Each
    // is a single bit, so a dependency can collect several in its mask: success and no_action
    // together make 3. Changing one means changing both places.
    zekb::g_state.m_success = Declare(ZEST_String("success"), 1L, ZEKB_SCOPE_PERMANENT);
    zekb::g_state.m_error = Declare(ZEST_String("error"), 8L, ZEKB_SCOPE_PERMANENT);
    zekb::g_state.m_end_of_data = Declare(ZEST_String("end_of_data"), 4L, ZEKB_SCOPE_PERMANENT);
    zekb::g_state.m_no_action = Declare(ZEST_String("no_action"), 2L, ZEKB_SCOPE_PERMANENT);
    zekb::g_state.m_not_found = Declare(ZEST_String("not_found"), 16L, ZEKB_SCOPE_PERMANENT);
    Declare(ZEST_String("missing"), static_cast<long>(ZEVA_MISSING), ZEKB_SCOPE_PERMANENT);
}

// Releases whatever part of the state exists; also the roll-back of a
// failed build.
void ZEKB_Engine::Release_state()
{
    // The ON EXIT statement runs before anything is taken apart, as it may still use rules,
    // variables and the stack. Its pointer is cleared first, so a nested release would not find it
    // again.
    if (zekb::g_state.m_exit) {
        zepr_tree* statement = zekb::g_state.m_exit;
        zekb::g_state.m_exit = nullptr;
        // An error of the ON EXIT statement does not stop the release, and
        // its messages are dropped with it.
        ZEMM_DiscardScope scope;
        // A statement recorded by a restricted script runs restricted.
        const long was_restricted = Restricted(zekb::g_exit_restricted ? 1 : zekb::g_state.m_restricted);
        zekb::g_exit_restricted = false;
        try {
            Execute(statement);
        } catch (...) {
            // Dropped on purpose (see above): the release must go on.
        }
        Restricted(was_restricted);
        // The state owned the tree, and it has to outlive the run above.
        ZEPR_TreeOps::Release_tree(statement);
    }
    // Exit functions run in the order they were registered, with the tables still in place. The
    // count is read again on each round, so a function registered by another one is run as well.
    for (int i = 0; i < g_exit_count; ++i) {
        try {
            g_exit_list[i]();
        } catch (...) {
            // A failing exit function must not keep the others from running;
            // the engine is going away and has nobody to report to.
        }
    }
    g_exit_count = 0;
    if (zekb::g_state.m_debug_buffers) {
        zekb::g_state.m_debug_buffers->Purge();
        delete zekb::g_state.m_debug_buffers;
        zekb::g_state.m_debug_buffers = nullptr;
    }
    delete zekb::g_state.m_channel;
    zekb::g_state.m_channel = nullptr;
    zekb::g_state.m_current_buffer = nullptr;

    // The rules go before the stack and the variables. The test is needed for a build that failed
    // before the table was made.
    if (zekb::g_state.m_rules) {
        try {
            Drop_rules(1, ZEST_String("*::*"));
        } catch (...) {
            // Releasing the state cannot fail half-way: whatever a rule's
            // drop signalled stays pending for the caller's next dump.
        }
    }
    // Both the frames and the variable table must exist for this step. A build that failed between
    // the two goes straight to the plain deletions below.
    if (zekb::g_state.m_call_frames && zekb::g_state.m_variables) {
        try {
            Reset_stack();
            Drop_variables(1);
        } catch (...) {
            // As above: the frames and the table are freed below regardless.
        }
    }
    // Goes over the whole frame stack and not just the active calls, since returned calls may have
    // left their locals array in place for reuse. The condition also covers frames that were not
    // allocated.
    for (long i = 0; zekb::g_state.m_call_frames && i < zekb::g_state.m_frame_stack_size; ++i)
        delete[] zekb::g_state.m_call_frames[i].locals;
    delete[] zekb::g_state.m_call_frames;
    zekb::g_state.m_call_frames = nullptr;
    zekb::g_state.m_frame_stack_size = 0;
    zekb::g_state.m_fp = -1;
    // The array has to be freed by its own start. The base pointer lies one slot further in and is
    // not what new returned.
    delete[] g_arg_array;
    g_arg_array = nullptr;
    zekb::g_state.m_arg_stack = zekb::g_state.m_base_stack = nullptr;
    zekb::g_state.m_arg_stack_size = 0;
    delete zekb::g_state.m_float_cache;
    delete zekb::g_state.m_int_cache;
    delete zekb::g_state.m_uint_cache;
    delete zekb::g_state.m_string_cache;
    zekb::g_state.m_float_cache = zekb::g_state.m_int_cache = zekb::g_state.m_uint_cache =
        zekb::g_state.m_string_cache = nullptr;

    if (g_ctrlc_installed) {
        zeut_restore_ctrlc_callback();
        g_ctrlc_installed = false;
    }
    // The tables are deleted after Drop_rules and Drop_variables had their chance to empty them,
    // because both of those still work on the tables.
    delete zekb::g_state.m_variables;
    delete zekb::g_state.m_rules;
    zekb::g_state.m_variables = zekb::g_state.m_rules = nullptr;
    ZEKB_Var_c::Release_cache();
    // These and the pointers below are only cleared, not deleted. They refer to predefined
    // variables, and keeping them would leave the accessors returning stale addresses until the
    // next build.
    ZEKB_Var_c::True(nullptr);
    ZEKB_Var_c::False(nullptr);
    zekb::g_state.m_proc_name = zekb::g_state.m_success = zekb::g_state.m_error = zekb::g_state.m_end_of_data =
        zekb::g_state.m_no_action = zekb::g_state.m_not_found = nullptr;
    zekb::g_state.m_master_id = nullptr;
    zekb::g_state.m_rule_in_progress = nullptr;
    zekb::g_state.m_proc_name_due = false;
    zekb::g_state.m_proc_name_rule = nullptr;

    zekb::g_state.m_parse_list.Purge();
    zekb::g_state.m_pk_names.Purge();
    zekb::g_state.m_engine = nullptr;
}

// ---------------------------------------------------------------------------
// Small entry points

long ZEKB_Engine::Id(long i)
{
    if (i < 0 || i > 9)
        zekb::Fail(ZEKB_MSG_RANGE, 9L);
    // Reading also moves gl_master_id to element i, and it stays there for whoever uses the
    // variable next.
    zekb::g_state.m_master_id->Element(i);
    return zekb::g_state.m_master_id->Int();
}

long ZEKB_Engine::Id(long i, long v)
{
    if (i < 0 || i > 9)
        zekb::Fail(ZEKB_MSG_RANGE, 9L);
    zekb::g_state.m_master_id->Element(i);
    // Stores into the element just selected. The result is read back from the variable instead of
    // returning v directly.
    zekb::g_state.m_master_id->Set(v);
    return zekb::g_state.m_master_id->Int();
}

// Does not return: the status travels in the exception to whoever catches it.
void ZEKB_Engine::Fatal_error(long status)
{
    throw ZEKBRuntimeError(status);
}

void ZEKB_Engine::Register_at_exit(zekb_exit_fn f)
{
    // A function registered twice still runs once. When the list already holds kMaxExitFunctions,
    // a further one is not recorded.
    for (int i = 0; i < g_exit_count; ++i)
        if (g_exit_list[i] == f)
            return;
    if (g_exit_count < kMaxExitFunctions)
        g_exit_list[g_exit_count++] = f;
}

void ZEKB_Engine::Set_ctrl_c()
{
    // Only sets a flag, as this may be called in the middle of any statement. Running code has to
    // look at the flag and stop by itself.
    zekb::g_state.m_ctrl_c_pressed = 1;
}

long ZEKB_Engine::Log_file_error(long flag, const ZEST_String& file)
{
    // Call this right after the failed file operation, since the next library call may change
    // errno.
    const long status = zekb::Signal(ZEKB_MSG_FILE_ERROR, std::strerror(errno), file);
    // With flag 0 the error ends in the exception from Fatal_error. Any other flag gives the
    // caller the status to handle.
    if (flag == 0)
        Fatal_error(status);
    return status;
}

// ---- Accessors of the state.

ZEKB_Engine* ZEKB_Engine::Engine()
{
    // Null before the first build and after the release, but also when the handle that built the
    // state died while others live on. Use Is_running to learn whether there is a state.
    return zekb::g_state.m_engine;
}

long ZEKB_Engine::Is_running()
{
    return zekb::g_state.m_engine_running > 0 ? 1 : 0;
}

long ZEKB_Engine::Running_count()
{
    return zekb::g_state.m_engine_running;
}

ZEKB_Var_c* ZEKB_Engine::True()
{
    return zekb::g_state.m_true;
}

ZEKB_Var_c* ZEKB_Engine::False()
{
    return zekb::g_state.m_false;
}

ZEKB_Var_c* ZEKB_Engine::Error()
{
    return zekb::g_state.m_error;
}

ZEKB_Var_c* ZEKB_Engine::Success()
{
    return zekb::g_state.m_success;
}

ZEKB_Var_c* ZEKB_Engine::No_action()
{
    return zekb::g_state.m_no_action;
}

ZEKB_Var_c* ZEKB_Engine::End_of_data()
{
    return zekb::g_state.m_end_of_data;
}

ZEKB_Var_c* ZEKB_Engine::Not_found()
{
    return zekb::g_state.m_not_found;
}

void ZEKB_Engine::Set_buf_cb(zekb_set_buf_cb cb)
{
    zekb::g_state.m_set_buf_cb = cb;
}

void ZEKB_Engine::Set_line_cb(zekb_set_line_cb cb)
{
    zekb::g_state.m_set_line_cb = cb;
}

void ZEKB_Engine::Set_break_cb(zekb_set_break_cb cb)
{
    zekb::g_state.m_set_break_cb = cb;
}

void ZEKB_Engine::Can_break_cb(zekb_can_break_cb cb)
{
    zekb::g_state.m_can_break_cb = cb;
}

void ZEKB_Engine::Disable_buf_cb(zekb_disable_buf_cb cb)
{
    zekb::g_state.m_disable_buf_cb = cb;
}

const ZEKB_Debug* ZEKB_Engine::Current_buffer()
{
    return zekb::g_state.m_current_buffer;
}

long ZEKB_Engine::Rule_count()
{
    // Gives 0 instead of failing while no state exists.
    return zekb::g_state.m_rules ? zekb::g_state.m_rules->Count() : 0;
}

long ZEKB_Engine::Activate_style(long style)
{
    // Returns the old style so that a caller can change it for a while and then put it back.
    const long previous = zekb::g_state.m_activate_style;
    zekb::g_state.m_activate_style = style;
    return previous;
}

// Replaces the top value and does not push: the stack pointer stays where it is, and the old value
// is not released here.
void ZEKB_Engine::Put_arg(ZEKB_Var_c* value)
{
    *zekb::g_state.m_arg_stack = value;
}

ZEKB_Var_c* ZEKB_Engine::Pop_arg()
{
    // The check exists only in builds with assertions. Elsewhere the caller must make sure that a
    // value is there.
    assert(zekb::g_state.m_arg_stack >= zekb::g_state.m_base_stack && "Pop_arg on an empty argument stack");
    // Reads the top slot and then moves down. The slot keeps its old pointer, and the caller now
    // has to deal with the value.
    return *zekb::g_state.m_arg_stack--;
}

ZEKB_Var_c* ZEKB_Engine::Get_arg()
{
    assert(zekb::g_state.m_arg_stack >= zekb::g_state.m_base_stack && "Get_arg on an empty argument stack");
    // Looks at the top value without taking it, so it still counts as being on the stack.
    return *zekb::g_state.m_arg_stack;
}

long ZEKB_Engine::Arg_count()
{
    // The pointer is on the top value, so with three values it is base + 2 and the result is 3.
    return static_cast<long>(zekb::g_state.m_arg_stack + 1 - zekb::g_state.m_base_stack);
}

long ZEKB_Engine::Restricted()
{
    return zekb::g_state.m_restricted;
}

const std::vector<ZEKB_Engine::Allowed_package>& ZEKB_Engine::Restricted_packages()
{
    return zekb::g_state.m_restricted_packages;
}

ZEKB_Var_c* ZEKB_Var_c::True()
{
    return zekb::g_state.m_true;
}

ZEKB_Var_c* ZEKB_Var_c::False()
{
    return zekb::g_state.m_false;
}

// Sets the same pointer that ZEKB_Engine::True() returns, so the two classes cannot disagree. Null
// is passed when the state is released.
void ZEKB_Var_c::True(ZEKB_Var_c* v)
{
    zekb::g_state.m_true = v;
}

void ZEKB_Var_c::False(ZEKB_Var_c* v)
{
    zekb::g_state.m_false = v;
}

void ZEKB_Engine::Disable_buffer()
{
    // The callback is optional, and without one the call has no effect.
    if (zekb::g_state.m_disable_buf_cb)
        zekb::g_state.m_disable_buf_cb();
}
