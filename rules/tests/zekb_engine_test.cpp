// The engine's state: nested handles, the kb_* settings and their clamps, a
// failed build rolled back, the predefined variables, gl_master_id, the exit
// list, ON EXIT at release, the cancel callback and file errors.
#include "zekb_state.h"
#include "zekb_test_support.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <type_traits>

#include "zekb_cache.h"
#include "zesb_symbol.h"
#include "zeut_workbench.h"

using zekb_test::EngineTest;
using zekb_test::Expect_error;
using zekb_test::Setting;

namespace {

// Checks the lifetime of the state in zekb::g_state that ZEKB_Engine handles share. The first
// handle builds it from the kb_* settings, nested handles only raise the running count, and the
// release of the last one runs the ON EXIT statement and the exit list before the tables go. Tests
// that make their own handles count on no engine running when they start, because a handle left
// over would keep the old state and its settings. The PredefinedTest cases make no handle and work
// on the engine their fixture keeps running.
static_assert(!std::is_copy_constructible_v<ZEKB_Engine>, "handles are not copied");
static_assert(!std::is_copy_assignable_v<ZEKB_Engine>, "handles are not copied");

// Looks the name up at each call, so the result belongs to whichever state is built at that
// moment. The settings cases need this, as each of them has a new engine.
ZEKB_Var_c* Var(const char* name)
{
    return ZEKB_Engine::Locate_variable(ZEST_String(name), nullptr);
}

TEST(EngineState, NestedHandlesShareTheStateTheOutermostBuilt)
{
    // With a handle still running, `outer` would join an existing state and not be the one that
    // builds it.
    ASSERT_EQ(ZEKB_Engine::Is_running(), 0);
    auto outer = std::make_unique<ZEKB_Engine>();
    EXPECT_EQ(ZEKB_Engine::Engine(), outer.get());
    EXPECT_EQ(outer->Engine_type(), ZEKB_ENGINE_NONE);
    // Kept to show by address that the inner handle does not build a second table.
    ZESB_Symbol* variables = zekb::g_state.m_variables;
    zekb_test::Global("kept", ZEKB_DT_INT)->Set(5L);
    {
        ZEKB_Engine inner;
        EXPECT_EQ(ZEKB_Engine::Running_count(), 2);
        EXPECT_EQ(zekb::g_state.m_variables, variables);
        EXPECT_EQ(ZEKB_Engine::Engine(), outer.get());
    }
    EXPECT_EQ(ZEKB_Engine::Running_count(), 1);
    ASSERT_NE(Var("kept"), nullptr);
    EXPECT_EQ(Var("kept")->Int(), 5);
    // This is the last handle, so the count falls from 1 to 0 and the state goes with it. The
    // static accessors then answer null instead of an old pointer.
    outer.reset();
    EXPECT_EQ(ZEKB_Engine::Is_running(), 0);
    EXPECT_EQ(zekb::g_state.m_variables, nullptr);
    EXPECT_EQ(ZEKB_Engine::Engine(), nullptr);
    EXPECT_EQ(ZEKB_Engine::True(), nullptr);
}

// The state belongs to the count, not to the handle that built it. When the outer handle dies
// first, the count goes from 2 to 1 and the tables stay, but Engine() becomes null: it names the
// building handle and does not move on to the one that remains.
TEST(EngineState, HandlesMayDieOutOfOrder)
{
    auto outer = std::make_unique<ZEKB_Engine>();
    auto inner = std::make_unique<ZEKB_Engine>();
    outer.reset();
    EXPECT_EQ(ZEKB_Engine::Running_count(), 1);
    EXPECT_EQ(ZEKB_Engine::Engine(), nullptr);
    EXPECT_NE(zekb::g_state.m_variables, nullptr);
    inner.reset();
    EXPECT_EQ(ZEKB_Engine::Is_running(), 0);
    EXPECT_EQ(zekb::g_state.m_variables, nullptr);
}

TEST(EngineState, SettingsAndTheirClamps)
{
    // A null value stands for a setting that is not set.
    struct Case {
        const char* name;
        const char* value;
        // A plain function pointer, so the lambdas capture nothing and read the state when called,
        // after the case's engine is built.
        long (*read)();
        long expected;
    };
    // An unusable value falls back to the default or to the nearest limit, depending on the
    // setting. A frame stack size of 0 or -3 gives the default 50 while 7 is taken as it is, but
    // an int cache of -1 becomes 0. The activate style is compared without regard to letter case
    // and as a whole word, so "Binary" gives 1 and "bin" stays at 2.
    const Case cases[] = {
        {"kb_frame_stack_size", nullptr, [] { return zekb::g_state.m_frame_stack_size; }, 50},
        {"kb_frame_stack_size", "0", [] { return zekb::g_state.m_frame_stack_size; }, 50},
        {"kb_frame_stack_size", "-3", [] { return zekb::g_state.m_frame_stack_size; }, 50},
        {"kb_frame_stack_size", "7", [] { return zekb::g_state.m_frame_stack_size; }, 7},
        {"kb_variable_stack_size", "-5", [] { return zekb::g_state.m_arg_stack_size; }, 100},
        {"kb_variable_stack_size", "12", [] { return zekb::g_state.m_arg_stack_size; }, 12},
        {"kb_int_cache", "-1", [] { return zekb::g_state.m_int_cache->Capacity(); }, 0},
        {"kb_int_cache", "3", [] { return zekb::g_state.m_int_cache->Count(); }, 3},
        {"kb_float_cache", "2", [] { return zekb::g_state.m_float_cache->Capacity(); }, 2},
        {"kb_uint_cache", nullptr, [] { return zekb::g_state.m_uint_cache->Capacity(); }, 0},
        {"kb_string_cache", "4", [] { return zekb::g_state.m_string_cache->Capacity(); }, 4},
        {"kb_activate_style", nullptr, [] { return zekb::g_state.m_activate_style; }, 2},
        {"kb_activate_style", "BINARY", [] { return zekb::g_state.m_activate_style; }, 1},
        {"kb_activate_style", "Binary", [] { return zekb::g_state.m_activate_style; }, 1},
        {"kb_activate_style", "bin", [] { return zekb::g_state.m_activate_style; }, 2},
        {"kb_rule_trace", "1", [] { return zekb::g_state.m_rule_trace; }, 1},
        {"kb_variable_hash_table_size", "17", [] { return static_cast<long>(zekb::g_state.m_variables->Buckets()); },
         17},
        {"kb_variable_hash_table_size", "0", [] { return static_cast<long>(zekb::g_state.m_variables->Buckets()); },
         200},
        {"kb_rule_hash_table_size", "31", [] { return static_cast<long>(zekb::g_state.m_rules->Buckets()); }, 31},
        {"work_in_progress_interval", nullptr, [] { return Var("wip_interval")->Int(); }, 1},
        {"work_in_progress_interval", "0", [] { return Var("wip_interval")->Int(); }, 1},
        {"work_in_progress_interval", "5", [] { return Var("wip_interval")->Int(); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + (c.value ? c.value : "(unset)"));
        // Must stand before the engine, whose constructor reads the setting. Destruction runs in
        // reverse, so the engine is also released before the setting object goes.
        Setting setting(c.name, c.value);
        ZEKB_Engine engine;
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST(EngineState, ABadSettingRollsTheBuildBack)
{
    {
        // Read after the tables, frames and cancel callback are made.
        Setting bad("kb_maximum_registers", "many");
        // No destructor runs for an object whose constructor throws, so the build itself has to
        // undo what it made before the error leaves it.
        EXPECT_EQ(zekb_test::Status_of([] { ZEKB_Engine engine; }), 7038);
        ZEMM_Message::Purge();
    }
    EXPECT_EQ(ZEKB_Engine::Running_count(), 0);
    EXPECT_EQ(zekb::g_state.m_variables, nullptr);
    EXPECT_EQ(zekb::g_state.m_call_frames, nullptr);
    EXPECT_EQ(zekb::g_state.m_int_cache, nullptr);
    // The cancel callback was taken off again: a cancel does not reach the
    // engine.
    zekb::g_state.m_ctrl_c_pressed = 0;
    zeut_set_ctrl_c();
    zeut_clear_ctrl_c();
    EXPECT_EQ(zekb::g_state.m_ctrl_c_pressed, 0);
    // A later handle builds a whole state.
    ZEKB_Engine engine;
    // A count of 1, not 2, shows that the failed handle was not left counted.
    EXPECT_EQ(ZEKB_Engine::Running_count(), 1);
    EXPECT_NE(Var("true"), nullptr);
}

class PredefinedTest : public EngineTest { };

TEST_F(PredefinedTest, PredefinedVariablesArePermanent)
{
    struct Case {
        const char* name;
        long value;
        // Null where only the lookup by name is checked.
        ZEKB_Var_c* (*kept)();
    };
    const Case cases[] = {
        {"true", 1, ZEKB_Engine::True},
        {"TRUE", 1, nullptr},
        {"false", 0, ZEKB_Engine::False},
        {"FALSE", 0, nullptr},
        {"success", 1, ZEKB_Engine::Success},
        {"error", 8, ZEKB_Engine::Error},
        {"end_of_data", 4, ZEKB_Engine::End_of_data},
        {"no_action", 2, ZEKB_Engine::No_action},
        {"not_found", 16, ZEKB_Engine::Not_found},
        {"missing", -999, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEKB_Var_c* v = Var(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->Is_int());
        EXPECT_EQ(v->Int(), c.value);
        EXPECT_TRUE(v->Is_permanent());
        if (c.kept) {
            // Compares addresses: the accessor has to return the very variable that rule text
            // finds by this name, not another one with an equal value.
            EXPECT_EQ(c.kept(), v);
        }
    }
    ZEKB_Var_c* name = Var("procedure_name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name, zekb::g_state.m_proc_name);
    EXPECT_STREQ(name->String().Text(), "interactive");
    ZEKB_Var_c* master = Var("gl_master_id");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master, zekb::g_state.m_master_id);
    EXPECT_EQ(master->Array_elements(), 10);
    EXPECT_TRUE(master->Is_permanent());
    EXPECT_EQ(zekb::g_state.m_default_scope, ZEKB_SCOPE_LOCAL);
    EXPECT_EQ(zekb::g_state.m_fp, -1);
}

TEST_F(PredefinedTest, MasterIdsAreStoredFromOutside)
{
    // With a second argument Id() stores the value and returns it; with the index alone it only
    // reads.
    EXPECT_EQ(ZEKB_Engine::Id(0, 1234), 1234);
    EXPECT_EQ(ZEKB_Engine::Id(0), 1234);
    EXPECT_EQ(ZEKB_Engine::Id(9, 7), 7);
    // The array has ten elements counted from 0, so 9 is the last index and the number the message
    // gives. Reading and storing are both held to that range.
    Expect_error([] { ZEKB_Engine::Id(10); }, 8042, {"9"});
    Expect_error([] { ZEKB_Engine::Id(-1, 5); }, 8042, {"9"});
    // Rule text reads the element.
    zekb_test::Global("x", ZEKB_DT_INT);
    zekb_test::Run("x = gl_master_id[0];");
    EXPECT_EQ(Var("x")->Int(), 1234);
}

TEST_F(PredefinedTest, ErrorsAndFileErrors)
{
    EXPECT_EQ(ZEKBRuntimeError().Status(), 7031);
    EXPECT_EQ(zekb_test::Status_of([] { ZEKB_Engine::Fatal_error(8011); }), 8011);
    // Set just before the call, since the message takes its reason from errno and a library call
    // in between could change it.
    errno = ENOENT;
    Expect_error([] { ZEKB_Engine::Log_file_error(0, ZEST_String("rules.kbf")); }, 8024,
                 {std::strerror(ENOENT), "rules.kbf"});
    errno = EACCES;
    // A first argument of 1 logs the message and returns its id, where 0 above ends in an error.
    EXPECT_EQ(ZEKB_Engine::Log_file_error(1, ZEST_String("x")), 8024);
    EXPECT_EQ(ZEMM_Message::Count(), 1);
    ZEMM_Message::Purge();
}

TEST_F(PredefinedTest, CancelReachesTheEngineWhileItLives)
{
    zekb::g_state.m_ctrl_c_pressed = 0;
    // Clearing the cancel straight afterwards does not take back the flag: the callback has
    // already set it in the engine's state.
    zeut_set_ctrl_c();
    zeut_clear_ctrl_c();
    EXPECT_EQ(zekb::g_state.m_ctrl_c_pressed, 1);
    zekb::g_state.m_ctrl_c_pressed = 0;
}

// Holds for each exit function the position of its latest call, 0 meaning not called. A function
// run twice shows up too: the calls 0, 1, 0 would leave 3 in slot 0 instead of 1.
int g_calls[12];
int g_order = 0;
// The exit functions take no argument that could tell them apart, so the template number gives
// each one its own slot.
template <int N>
void Exit_function()
{
    g_calls[N] = ++g_order;
}

TEST(EngineRelease, ExitListRunsOnceInOrderAndHoldsTen)
{
    std::fill(std::begin(g_calls), std::end(g_calls), 0);
    g_order = 0;
    {
        ZEKB_Engine engine;
        ZEKB_Engine::Register_at_exit(Exit_function<0>);
        ZEKB_Engine::Register_at_exit(Exit_function<1>);
        // A repeated function takes no second place. The ten different functions 0 to 9 therefore
        // just fill the list, and each runs once in the order of its first registration.
        ZEKB_Engine::Register_at_exit(Exit_function<0>);
        ZEKB_Engine::Register_at_exit(Exit_function<2>);
        ZEKB_Engine::Register_at_exit(Exit_function<3>);
        ZEKB_Engine::Register_at_exit(Exit_function<4>);
        ZEKB_Engine::Register_at_exit(Exit_function<5>);
        ZEKB_Engine::Register_at_exit(Exit_function<6>);
        ZEKB_Engine::Register_at_exit(Exit_function<7>);
        ZEKB_Engine::Register_at_exit(Exit_function<8>);
        ZEKB_Engine::Register_at_exit(Exit_function<9>);
        ZEKB_Engine::Register_at_exit(Exit_function<10>);  // the eleventh
        {
            // Releasing a nested handle must not run the list; only the last release does.
            ZEKB_Engine nested;
        }
        EXPECT_EQ(g_order, 0);
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(g_calls[i], i + 1) << i;
    EXPECT_EQ(g_calls[10], 0);
    // A new state starts with an empty list.
    g_order = 0;
    {
        ZEKB_Engine engine;
    }
    EXPECT_EQ(g_order, 0);
}

TEST(EngineRelease, AFailingOnExitStatementDoesNotStopTheRelease)
{
    g_order = 0;
    std::fill(std::begin(g_calls), std::end(g_calls), 0);
    {
        ZEKB_Engine engine;
        ZEKB_Engine::Register_at_exit(Exit_function<0>);
        // The statement is only stored here, so the undeclared name does no harm until the release
        // runs it.
        zekb_test::Run("ON EXIT y = undeclared;");
        ASSERT_NE(zekb::g_state.m_exit, nullptr);
    }
    EXPECT_EQ(g_calls[0], 1);
    EXPECT_EQ(ZEKB_Engine::Running_count(), 0);
    EXPECT_EQ(zekb::g_state.m_exit, nullptr);
    // The error of the failed statement leaves no message behind for later code to find.
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

TEST(EngineRelease, OnExitStatementRunsAtTheLastRelease)
{
    // Static, because a lambda without captures can reach no other kind of local variable. It is
    // set again below since it keeps its value if the test is repeated in one process.
    static long seen = 0;
    seen = 0;
    {
        ZEKB_Engine engine;
        ZEKB_Var_c* out = ZEKB_Engine::Declare(ZEST_String("out"), 0L, ZEKB_SCOPE_GLOBAL);
        zekb_test::Run("ON EXIT out = 42;");
        // Reading 42 here proves the order of the release: the ON EXIT statement runs first, then
        // the exit list, and the variables still exist for both.
        ZEKB_Engine::Register_at_exit([] { seen = ZEKB_Engine::Locate_variable(ZEST_String("out"), nullptr)->Int(); });
        EXPECT_EQ(out->Int(), 0);
    }
    EXPECT_EQ(seen, 42);
}

// Running text takes a handle of its own for the time it needs, so the state is built and released
// again within the call.
TEST(EngineRelease, TextRunsWithoutAnOuterHandle)
{
    ASSERT_EQ(ZEKB_Engine::Running_count(), 0);
    zekb_test::Run("#DEFINE answer 42");
    EXPECT_EQ(ZEKB_Engine::Running_count(), 0);
    EXPECT_EQ(zekb::g_state.m_variables, nullptr);
}

}  // namespace
