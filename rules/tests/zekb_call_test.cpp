// Rule and procedure calls: argument passing, results and statuses, ON ENTRY
// and ON RETURN, the call trace, frame limits, and the unwinding of a call
// that fails (frames, active counts, procedure_name, operand stack, loop
// depth).
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <utility>

#include "zekb_exec_support.h"
#include "zeex_exception.h"
#include "zekb_state.h"
#include "zemm_message.h"
#include "zesb_symbol.h"
#include "zeut_workbench.h"

using zekb_exec_test::Exec;
using zekb_exec_test::Expect_failure;
using zekb_exec_test::Int;
using zekb_exec_test::Text;

namespace {

class CallTest : public zekb_test::EngineTest {
protected:
    static rule* Record(const char* name)
    {
        return static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, ZEST_String(name)));
    }

    // The status of running text and the text of the last message it left
    // (the messages are purged).
    static std::string Outcome(const std::string& text)
    {
        std::string seen = std::to_string(zekb_exec_test::Status(text)) + " ";
        if (ZEMM_Message::Count() > 0)
            seen += ZEMM_Message::Pending(ZEMM_Message::Count() - 1)->Message().Text();
        ZEMM_Message::Purge();
        return seen;
    }

    // Nothing of a call is left behind.
    static void Expect_clean()
    {
        EXPECT_EQ(zekb::g_state.m_fp, -1);
        EXPECT_EQ(zekb_exec_test::Stack_depth(), 0);
        EXPECT_EQ(zekb::g_state.m_loop_in_progress, 0);
        EXPECT_EQ(zekb::g_state.m_rule_in_progress, nullptr);
        EXPECT_EQ(Text("procedure_name"), "interactive");
    }
};

TEST_F(CallTest, ArgumentsPassByValueByReferenceAndTextAlwaysByReference)
{
    Exec("PROCEDURE set_it(a) { a = 99; }\n"
         "PROCEDURE set_text(t) { t = 'changed'; }\n"
         "ze_int_t n = 1;\nze_char_t s = 'original';\n"
         "set_it(n);\n");
    EXPECT_EQ(Int("n"), 1);
    Exec("set_it(&n);\nset_text(s);\nset_it(n + 1);\nset_text('literal');\n");
    EXPECT_EQ(Int("n"), 99);
    EXPECT_EQ(Text("s"), "changed");
    // The caller's variable has its own name again after the call.
    EXPECT_EQ(std::string(zekb_exec_test::Var("n")->Name().Text()), "n");
    EXPECT_FALSE(zekb_exec_test::Exists("a"));
    // The same variable passed twice by reference.
    Exec("PROCEDURE both(x, y) { x = x + 1; y = y + 10; }\nn = 0;\nboth(&n, &n);\n");
    EXPECT_EQ(Int("n"), 11);
    EXPECT_EQ(std::string(zekb_exec_test::Var("n")->Name().Text()), "n");
    // More arguments than a call keeps on its own stack, from a compiled caller.
    Exec("PROCEDURE ten(a, b, c, d, e, f, g, h, i, j) { RETURN(a * 1000 + b + c + d + e + f + g + h + i + j * 100); }\n"
         "PROCEDURE call_ten(x) { RETURN(ten(x, 2, 3, 4, 5, 6, 7, 8, 9, x + 1)); }\n"
         "n = call_ten(7);\n");
    EXPECT_EQ(Int("n"), 7844);
    Expect_failure("set_it(1, 2);\n", 8025, {"set_it", "1"});
    Expect_failure("set_it();\n", 8025, {"set_it", "1"});
    Expect_failure("nobody();\n", 8022, {"nobody"});
    Expect_clean();
}

TEST_F(CallTest, ResultsAndStatuses)
{
    Exec("RULE plain() { ze_int_t inside = 1; }\n"
         "PROCEDURE five() { RETURN(5); }\n"
         "PROCEDURE text() { RETURN('t'); }\n"
         "PROCEDURE local_result() { ze_int_t loc = 9; SET_RETURN(loc); loc = 10; }\n"
         "PROCEDURE set_then_return() { SET_RETURN(4); RETURN; }\n"
         "PROCEDURE status_of(x) { RETURN(x); }\n"
         "ze_int_t r;\nze_char_t rs;\n"
         "r = plain();\n");
    EXPECT_EQ(Int("r"), 2);  // no_action
    EXPECT_EQ(Record("plain")->status, 2);
    Exec("r = five();\n");
    EXPECT_EQ(Int("r"), 5);
    EXPECT_EQ(Record("five")->status, 5);
    Exec("rs = text();\n");
    EXPECT_EQ(Text("rs"), "t");
    EXPECT_EQ(Record("text")->status, 0);
    // The result of a call survives the end of its frame.
    Exec("r = local_result();\n");
    EXPECT_EQ(Int("r"), 10);
    Exec("r = set_then_return() + 1;\n");
    EXPECT_EQ(Int("r"), 5);
    Exec("status_of(8);\nplain();\n");
    EXPECT_EQ(Record("status_of")->status, 8);
    EXPECT_EQ(Record("plain")->status, 2);
    EXPECT_EQ(Record("plain")->active_calls, 0);
    Expect_clean();
}

TEST_F(CallTest, ProcedureNameAndHandlers)
{
    Exec("ze_char_t trail = '';\n"
         "PROCEDURE pkg::handled() { ON ENTRY STRCAT(trail, 'e'); ON RETURN STRCAT(trail, 'r'); "
         "STRCAT(trail, procedure_name); }\n"
         "pkg::handled();\n");
    EXPECT_EQ(Text("trail"), "epkg::handledr");
    // RETURN inside ON RETURN leaves no value behind.
    Exec("PROCEDURE back() { ON RETURN RETURN(3); RETURN(1); }\nze_int_t r = back();\n");
    EXPECT_EQ(Int("r"), 1);
    // "*name" calls the rule the variable names.
    Exec("ze_char_t who = 'pkg::handled';\n*who();\n");
    EXPECT_EQ(Text("trail"), "epkg::handledrepkg::handledr");
    Expect_clean();
}

// A return leaves procedure_name to be set back until somebody looks at it:
// whoever looks first, in whatever way, sees the name of the running rule.
// Each case starts from a fresh engine, so that its way of looking is the
// first.
TEST_F(CallTest, ProcedureNameIsRightForWhoeverLooksFirstAfterCalls)
{
    const char* const kRules = "ze_char_t got = '';\n"
                               "PROCEDURE inner() { RETURN(1); }\n"
                               "PROCEDURE named() { inner(); RETURN('outer'); }\n"
                               "PROCEDURE reader() { got = procedure_name; }\n"
                               "PROCEDURE dropper() { DEACTIVATE('dropper'); }\n";
    struct Case {
        const char* what;
        const char* outer;  // the body of outer(), run by "outer();"
        const char* got;  // what outer() leaves in got
    };
    const Case cases[] = {
        {"read by the caller", "inner(); inner(); got = procedure_name;", "outer"},
        {"held across a call", "inner(); IF (procedure_name == named()) got = procedure_name;", "outer"},
        {"passed to a call", "inner(); got = CONCAT(named(), '/', procedure_name);", "outer/outer"},
        {"after the rule dropped itself", "inner(); DEACTIVATE('outer'); inner(); got = procedure_name;", "outer"},
        {"not read inside", "inner();", ""},
        {"read by a callee first", "inner(); named(); reader();", "reader"},
        {"read after a callee dropped itself", "dropper(); inner(); got = procedure_name;", "outer"},
        // The call sets it again although the new record may sit where the
        // dropped one was.
        {"entered by a rule loaded where a dropped one was",
         "inner(); DEACTIVATE('inner'); EXECUTE('PROCEDURE other() { got = procedure_name; }'); other();", "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete m_engine;
        m_engine = new ZEKB_Engine;
        Exec(std::string(kRules) + "PROCEDURE outer() { " + c.outer + " }\nouter();\n");
        EXPECT_EQ(Text("got"), c.got);
        EXPECT_EQ(Text("procedure_name"), "interactive");
        Expect_clean();
    }
    // A message is the first to look.
    delete m_engine;
    m_engine = new ZEKB_Engine;
    Exec(std::string(kRules) + "PROCEDURE outer() { ze_int_t a[2]; inner(); a[2] = 1; }\n");
    Expect_failure("outer();", 8006, {"0", "1", "a", "outer"});
    Expect_clean();
}

TEST_F(CallTest, TraceWritesEntryAndExit)
{
    Exec("RULE traced() { }\nPROCEDURE traced_proc() { traced(); RETURN(8); }\nSET TRACE\n");
    zekb_exec_test::Output out;
    Exec("traced_proc();\n");
    Exec("SET NOTRACE\n");
    EXPECT_EQ(out.Text(),
              "Entering procedure traced_proc at level 0.\n"
              "Entering rule traced at level 1.\n"
              "Leaving traced at level 1 with status no_action.\n"
              "Leaving traced_proc at level 0 with status error.\n");
}

TEST_F(CallTest, DeepRecursionStopsAtTheFrameLimit)
{
    Exec("ze_int_t depth = 0;\n"
         "PROCEDURE deep(n) { depth++; IF (n > 0) deep(n - 1); }\n"
         "deep(10);\n");
    EXPECT_EQ(Int("depth"), 11);
    Expect_failure("deep(60);\n", 8021, {});
    EXPECT_EQ(Int("depth"), 11 + 50);
    EXPECT_EQ(Record("deep")->active_calls, 0);
    Expect_clean();
    Exec("deep(49);\n");
    EXPECT_EQ(Int("depth"), 11 + 50 + 50);
}

TEST_F(CallTest, SixtyFailingCallsLeaveTheEngineUsable)
{
    Exec("ze_int_t done = 0;\n"
         "PROCEDURE inner_fail(x) { ze_int_t mine = x; ABORT('failed'); }\n"
         "PROCEDURE outer_fail(x) { ze_int_t also = 1; inner_fail(x + also); }\n"
         "PROCEDURE works() { ze_int_t local_var = 1; done = done + local_var; }\n");
    const long variables = zekb::g_state.m_variables->Count();
    for (int i = 0; i < 60; ++i) {
        Expect_failure("outer_fail(" + std::to_string(i) + ");\n", 7031, {"failed"});
        ASSERT_EQ(zekb::g_state.m_fp, -1) << "after failure " << i;
    }
    EXPECT_EQ(zekb::g_state.m_variables->Count(), variables);
    EXPECT_EQ(Record("outer_fail")->active_calls, 0);
    EXPECT_EQ(Record("inner_fail")->active_calls, 0);
    Expect_clean();
    Exec("works();\n");
    EXPECT_EQ(Int("done"), 1);
    // A top-level declaration after the failures is no rule's local.
    Exec("ze_int_t after = 5;\nworks();\n");
    EXPECT_EQ(Int("after"), 5);
    // Errors raised while binding the arguments unwind too.
    Expect_failure("works(undeclared);\n", 8025, {"works", "0"});
    Expect_failure("outer_fail(undeclared);\n", 8007, {"undeclared", "interactive"});
    Expect_clean();
}

// The run-time failures whose own message names no rule are followed by one
// message naming the innermost rule or procedure they arose in, interpreted
// or compiled; the status and the failure's own message stay as they were.
TEST_F(CallTest, FailuresWithoutARuleInTheirMessageNameTheRule)
{
    // Every pending message as "id text", one a line; the messages are purged.
    auto pending = [] {
        std::string all;
        for (long i = 0; i < ZEMM_Message::Count(); ++i) {
            ZEMM_Message* m = ZEMM_Message::Pending(i);
            all += std::to_string(m->Id()) + " " + m->Message().Text() + "\n";
        }
        ZEMM_Message::Purge();
        return all;
    };
    struct Case {
        const char* body;
        long status;
        const char* message;
    };
    const Case cases[] = {
        {"ze_int_t c[2]; ze_int_t i = 1; c[i] = 2147483647 + i;", 7034, "7034 Integer overflow.\n"},
        {"ze_char_t s = 'abc'; ze_int_t i; i = s;", 7038, "7038 \"abc\" is not an integer.\n"},
        {"ze_int_t z = 0; ze_int_t i = 5; i /= z;", 8011,
         "8011 Division by zero or arithmetic overflow in a division.\n"},
        {"ze_int_t n = 65001; ze_int_t big[n];", 8042,
         "8042 Index or number of elements out of range: the limit is 65000.\n"},
        {"PRINTF('%1', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20);", 8047,
         "8047 Wrong number of arguments in a call of printf: it takes 1 to 20.\n"},
    };
    for (const char* optimize : {"SET NOOPTIMIZE\n", "SET OPTIMIZE\n"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(optimize) + c.body);
            Exec(std::string("DEACTIVATE('failing');\nDEACTIVATE('caller');\n") + optimize + "PROCEDURE failing() { " +
                 c.body +
                 " }\n"
                 "PROCEDURE caller() { failing(); }\nSET NOOPTIMIZE\n");
            // Named once, by the innermost procedure, not by its caller.
            EXPECT_EQ(zekb_exec_test::Status("caller();\n"), c.status);
            EXPECT_EQ(pending(),
                      std::string(c.message) + "8155 The failure above arose in rule or procedure failing.\n");
            Expect_clean();
        }
    }
    // Outside every rule nothing is added.
    EXPECT_EQ(zekb_exec_test::Status("ze_int_t top_i = 5;\ntop_i /= 0;\n"), 8011);
    EXPECT_EQ(pending(), "8011 Division by zero or arithmetic overflow in a division.\n");
    // A message that names its rule already gets nothing more.
    Exec("PROCEDURE undeclared_in() { RETURN(nothing_here); }\n");
    EXPECT_EQ(zekb_exec_test::Status("undeclared_in();\n"), 8007);
    EXPECT_EQ(pending(), "8007 Variable nothing_here is not declared (in undeclared_in).\n");
}

// Calls from inside a procedure, once the callee's compact form is built,
// take a lighter way into their frame when the callee needs no handler, no
// trace and no restricted mode: a callee that has any of these still gets
// it, and a failure on the light way unwinds like any other.
TEST_F(CallTest, CallsFromProceduresKeepHandlersTraceAndUnwinding)
{
    Exec("ze_char_t trail = '';\n"
         "ze_int_t depth = 0;\n"
         "PROCEDURE leaf(x) { RETURN(x + 1); }\n"
         "PROCEDURE caller(x) { RETURN(leaf(x) + leaf(x + 1)); }\n"
         "PROCEDURE deep(n) { depth++; IF (n > 0) deep(n - 1); }\n"
         "PROCEDURE miscount() { RETURN(leaf(1, 2)); }\n"
         "PROCEDURE boom(x) { ze_int_t a[2]; a[x] = 1; RETURN(x); }\n"
         "PROCEDURE fails_inside(x) { ze_int_t mine = leaf(x); RETURN(mine + boom(x)); }\n"
         "ze_int_t r = caller(1);\nr = caller(2);\n");
    EXPECT_EQ(Int("r"), 7);

    // leaf, loaded again with handlers, runs them from the same call site.
    Exec("DEACTIVATE('leaf');\n"
         "PROCEDURE leaf(x) { ON ENTRY STRCAT(trail, 'e'); ON RETURN STRCAT(trail, 'r'); RETURN(x + 10); }\n"
         "r = caller(1);\nr = caller(1);\n");
    EXPECT_EQ(Int("r"), 23);
    EXPECT_EQ(Text("trail"), "erererer");

    // The trace sees calls whose callee took the light way before.
    Exec("DEACTIVATE('leaf');\nPROCEDURE leaf(x) { RETURN(x + 1); }\nr = caller(1);\nSET TRACE\n");
    {
        zekb_exec_test::Output out;
        Exec("r = caller(1);\n");
        Exec("SET NOTRACE\n");
        EXPECT_EQ(out.Text(),
                  "Entering procedure caller at level 0.\n"
                  "Entering procedure leaf at level 1.\n"
                  "Leaving leaf at level 1 with status no_action.\n"
                  "Entering procedure leaf at level 1.\n"
                  "Leaving leaf at level 1 with status 3.\n"
                  "Leaving caller at level 0 with status 5.\n");
    }
    EXPECT_EQ(Int("r"), 5);

    struct Failure {
        const char* what;
        void (*fail)();
    };
    const Failure failures[] = {
        {"too deep", [] { Expect_failure("deep(60);\n", 8021, {}); }},
        {"wrong argument count",
         [] {
             Expect_failure("r = miscount();\n", 8025, {"leaf", "1"});
         }},
        {"fails in a callee",
         [] {
             Expect_failure("r = fails_inside(2);\n", 8006, {"0", "1", "a", "boom"});
         }},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        Exec("deep(3);\nr = fails_inside(0);\n");  // every callee built
        EXPECT_EQ(Int("r"), 1);
        const long variables = zekb::g_state.m_variables->Count();
        f.fail();
        EXPECT_EQ(zekb::g_state.m_variables->Count(), variables);
        for (const char* name : {"leaf", "deep", "boom", "fails_inside", "miscount"})
            EXPECT_EQ(Record(name)->active_calls, 0) << name;
        Expect_clean();
    }
    // The frames were all given back: the deepest call that fits runs.
    Exec("depth = 0;\ndeep(49);\nr = caller(1);\n");
    EXPECT_EQ(Int("depth"), 50);
    EXPECT_EQ(Int("r"), 5);
    Expect_clean();
}

// Calls made by statements outside a compiled body (a statement at the
// front end, DEPENDS ON RULE) take the same light way once the callee's
// form is built: a callee loaded again with handlers runs them, a rule
// defined restricted still runs restricted, and a failure unwinds.
TEST_F(CallTest, StatementCallsAndDependenciesKeepHandlersAndUnwinding)
{
    Exec("ze_char_t trail = '';\n"
         "ze_int_t hits = 0;\n"
         "PROCEDURE leaf(x) { RETURN(x + 1); }\n"
         "RULE dep() { RETURN(success); }\n"
         "RULE top() { DEPENDS ON RULE dep (SUCCESS) { ON MATCH hits = hits + 1; } }\n"
         "ze_int_t r = leaf(1);\nr = leaf(r);\ntop();\ntop();\n");
    EXPECT_EQ(Int("r"), 3);
    EXPECT_EQ(Int("hits"), 2);
    EXPECT_EQ(Record("dep")->status, 1);
    EXPECT_EQ(Record("top")->status, 2);

    Exec("DEACTIVATE('leaf');\nDEACTIVATE('dep');\n"
         "PROCEDURE leaf(x) { ON ENTRY STRCAT(trail, 'e'); ON RETURN STRCAT(trail, 'r'); RETURN(x + 10); }\n"
         "RULE dep() { ON ENTRY STRCAT(trail, 'E'); ON RETURN STRCAT(trail, 'R'); RETURN(error); }\n"
         "r = leaf(1);\nr = leaf(r);\ntop();\ntop();\n");
    EXPECT_EQ(Int("r"), 21);
    EXPECT_EQ(Text("trail"), "ererERER");
    EXPECT_EQ(Int("hits"), 2);  // error: no match
    EXPECT_EQ(Record("dep")->status, 8);

    ZEKB_Engine::Restricted(1);
    Exec("PROCEDURE sleeper() { SLEEP(0); }\nRULE waits() { DEPENDS ON RULE sleeper (SUCCESS); }\n");
    ZEKB_Engine::Restricted(0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Expect_failure("sleeper();\n", 8122, {"SLEEP"});
        Expect_failure("waits();\n", 8122, {"SLEEP"});
        EXPECT_EQ(ZEKB_Engine::Restricted(), 0);
        Expect_clean();
    }

    Exec("DEACTIVATE('dep');\nRULE dep() { ze_int_t a[2]; a[5] = 1; }\n");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const long variables = zekb::g_state.m_variables->Count();
        Expect_failure("top();\n", 8006, {"0", "1", "a", "dep"});
        EXPECT_EQ(zekb::g_state.m_variables->Count(), variables);
        for (const char* name : {"dep", "top"})
            EXPECT_EQ(Record(name)->active_calls, 0) << name;
        Expect_clean();
    }
}

// A dependency on a rule without arguments is called at once after its
// first call (which finds the rule by name) while the rule table stays: the
// outcome, the handlers run, statuses, procedure_name inside the rule, the
// failure and the state after it must be those of the first call, also for
// dependencies that have arguments or handlers of their own (the full way).
TEST_F(CallTest, DependenciesCalledAgainMatchTheirFirstCall)
{
    Exec("ze_char_t trail = '';\nze_int_t a = 4;\n");
    struct Case {
        const char* head;
        const char* body;
        const char* log;  // what the three rounds leave in trail
        const char* ruled_log;  // and with the rule's own ON MATCH instead
    };
    const Case cases[] = {
        {"RULE dep()", "RETURN(success);", "mtop.", "M:"},
        {"RULE dep()", "RETURN(error);", "n.", ""},  // no match
        {"RULE dep()", "STRCAT(trail, 'x');", "xn.", "x"},  // no RETURN: no_action
        {"RULE dep()", "SET_RETURN(error); STRCAT(trail, procedure_name);", "depn.", "dep"},
        {"RULE dep()", "ze_int_t k = 2; RETURN(k == 2);", "mtop.", "M:"},  // a local; 1 is success
        {"RULE dep()", "DEPENDS ON RULE inner (SUCCESS) { ON MATCH STRCAT(trail, procedure_name); } RETURN(success);",
         "depmtop.", "depM:"},
        {"RULE dep()", "ze_int_t b[2]; b[5] = 1;", "", ""},  // fails: 8006
        {"RULE dep()", "ON ENTRY STRCAT(trail, 'e'); ON RETURN STRCAT(trail, 'r'); RETURN(success);", "ermtop.",
         "erM:"},
        {"PROCEDURE dep()", "STRCAT(trail, procedure_name); RETURN(error);", "depn.", "dep"},
        // A dependency's actuals are its dummies as the caller reads them (the
        // text "a" here).
        {"PROCEDURE dep(a)", "STRCAT(trail, a); RETURN(success);", "amtop.", "aM:"},
    };
    Exec("RULE inner() { RETURN(success); }\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.head) + " " + c.body);
        Exec("DEACTIVATE('dep');\nDEACTIVATE('top');\nDEACTIVATE('ruled');\n" + std::string(c.head) + " { " + c.body +
             " }\nRULE top() { DEPENDS ON RULE dep (SUCCESS) { ON MATCH { STRCAT(trail, 'm'); STRCAT(trail, "
             "procedure_name); } "
             "ON NOMATCH STRCAT(trail, 'n'); } STRCAT(trail, '.'); }\n"
             "RULE ruled() { ON MATCH STRCAT(trail, 'M'); DEPENDS ON RULE dep (SUCCESS); STRCAT(trail, ':'); }\n");
        std::string shown[3];
        std::string ruled[3];
        for (int round = 0; round < 3; ++round) {
            Exec("trail = '';\na = 4;\n");
            std::string seen = Outcome("top();\n");
            seen += " log " + Text("trail") + " a " + zekb_exec_test::Value("a");
            for (const char* name : {"dep", "top"})
                seen += std::string(" ") + name + " " + std::to_string(Record(name)->status) + " " +
                    std::to_string(Record(name)->active_calls);
            shown[round] = seen;
            Expect_clean();
            Exec("trail = '';\n");
            ruled[round] = Outcome("ruled();\n");
            ruled[round] += " log " + Text("trail") + " ruled " + std::to_string(Record("ruled")->status) + " dep " +
                std::to_string(Record("dep")->status);
            Expect_clean();
        }
        EXPECT_EQ(shown[1], shown[0]);
        EXPECT_EQ(shown[2], shown[0]);
        EXPECT_NE(shown[0].find(std::string(" log ") + c.log + " a int 4 "), std::string::npos) << shown[0];
        EXPECT_EQ(ruled[1], ruled[0]);
        EXPECT_EQ(ruled[2], ruled[0]);
        EXPECT_NE(ruled[0].find(std::string(" log ") + c.ruled_log + " ruled "), std::string::npos) << ruled[0];
    }

    // The trace sees a dependency called straight before.
    Exec("DEACTIVATE('dep');\nRULE dep() { RETURN(success); }\ntrail = '';\ntop();\ntop();\nSET TRACE\n");
    {
        zekb_exec_test::Output out;
        Exec("top();\n");
        Exec("SET NOTRACE\n");
        EXPECT_EQ(out.Text(),
                  "Entering rule top at level 0.\n"
                  "Entering rule dep at level 1.\n"
                  "Leaving dep at level 1 with status success.\n"
                  "Leaving top at level 0 with status no_action.\n");
    }
    EXPECT_EQ(Text("trail"), "mtop.mtop.mtop.");
}

// Int and float arguments of a call from a compiled body are held as numbers
// until something wants them as variables. A call made inside SWITCH
// (which the tree walk runs, binding every argument) and the same call made
// by a compiled body must show the same: the variable
// listing (also of an outer call's arguments), EXISTS, an argument given a
// value of another type, an argument returned, an overflow, an error naming
// the argument, deep recursion.
TEST_F(CallTest, ArgumentsHeldAsNumbersLookLikeBoundArguments)
{
    Exec("ze_char_t trail = '';\nze_int_t n = 6;\nze_float_t f = 1.5;\n"
         "PROCEDURE inner(x) { SHOW VARIABLES; RETURN(x); }\n"
         "PROCEDURE listed(a, b) { SHOW VARIABLES; RETURN(inner(a * b) + b); }\n"
         "PROCEDURE known(a, b) { RETURN(EXISTS(a) + EXISTS(b) * 10); }\n"
         "PROCEDURE retyped(a, b) { a = 2.75; b = b + 0.5; STRCAT(trail, 'r'); PRINT a; RETURN(a + b); }\n"
         "PROCEDURE smaller(a, b) { IF (a < b) RETURN(a); RETURN(b); }\n"
         "PROCEDURE product(a, b) { ze_int_t r; r = a * b; RETURN(r); }\n"
         "PROCEDURE element(a, b) { RETURN(a[b]); }\n"
         "PROCEDURE deep(a, b) { IF (a < 1) RETURN(b); RETURN(deep(a - 1, b + a)); }\n");
    struct Case {
        const char* call;
        const char* printed;  // the result, or null: the call fails
        long id;
        std::initializer_list<const char*> args;
    };
    const Case cases[] = {
        {"listed(3, 2.5)", "10", 0, {}},
        {"listed(n, f)", "10.5", 0, {}},
        {"known(n, 2)", "11", 0, {}},
        {"retyped(n, f)", "4", 0, {}},
        {"retyped(n - 1, 3)", "5.75", 0, {}},
        {"smaller(n, 7)", "6", 0, {}},
        {"smaller(f, n)", "1.5", 0, {}},
        {"product(65536, 65536)", nullptr, 7034, {}},
        {"element(n, 3)", nullptr, 8006, {"0", "0", "a", "element"}},
        {"deep(40, 0)", "820", 0, {}},
        {"deep(60, 0)", nullptr, 8021, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string bodies[] = {"SWITCH (1) { DEFAULT: v = " + std::string(c.call) + "; }",
                                      "v = " + std::string(c.call) + ";"};
        std::string shown[2];
        int i = 0;
        for (const std::string& body : bodies) {
            Exec("DEACTIVATE('via');\nPROCEDURE via() { ze_float_t v; " + body + " RETURN(v); }\n");
            zekb_exec_test::Output out;
            Exec("trail = '';\n");
            const std::string call = "via()";
            const std::string& caller = body;
            if (c.printed) {
                EXPECT_EQ(zekb_exec_test::Value(call), std::string("float ") + c.printed) << caller;
                // Built on the first call: the second is the one that counts.
                out.Clear();
                EXPECT_EQ(zekb_exec_test::Value(call), std::string("float ") + c.printed) << caller;
            } else {
                Expect_failure(call + ";\n", c.id, c.args);
                out.Clear();
                Expect_failure(call + ";\n", c.id, c.args);
            }
            shown[i++] = out.Text() + "log " + Text("trail");
            Expect_clean();
        }
        EXPECT_EQ(shown[0], shown[1]);
    }
}

// A compiled call site that takes a call's result as a number (an
// assignment, arithmetic) gets RETURN's number without a temporary: every
// target must end as the temporary would have left it, the callee's status
// must be the same, and a failure must be the same failure. The same
// statements run inside SWITCH (by the tree walk, with temporaries) are the
// reference.
TEST_F(CallTest, ResultsTakenAsNumbersLandAsTheirTemporariesWould)
{
    Exec("PROCEDURE same(a) { RETURN(a); }\n"
         "PROCEDURE half(a) { RETURN(a / 2); }\n"
         "PROCEDURE seven() { RETURN(7); }\n"
         "PROCEDURE minus() { RETURN(-2.5); }\n"
         "PROCEDURE sum(a, b) { RETURN(a + b); }\n"
         "PROCEDURE huge() { RETURN(1e12); }\n"
         "PROCEDURE endless(a) { RETURN(endless(a + 1) + 1); }\n"
         "PROCEDURE pass(a) { RETURN(same(a)); }\n"
         "ze_int_t i = 0;\nze_float_t f = 0;\nze_char_t s = '';\nze_uint_t u = 0;\nze_int_t n = 5;\n");
    struct Case {
        const char* statement;
        const char* target;
        const char* callee;
        const char* value;  // the target's value, or the failure's message
    };
    const Case cases[] = {
        {"i = same(n);", "i", "same", "int 5"},           {"i = half(7);", "i", "half", "int 3"},
        {"i = minus();", "i", "minus", "int -2"},         {"f = same(n);", "f", "same", "float 5"},
        {"f = seven();", "f", "seven", "float 7"},        {"s = same(n);", "s", "same", "string '5'"},
        {"s = seven();", "s", "seven", "string '7'"},     {"s = half(n);", "s", "half", "string '2.50'"},
        {"u = seven();", "u", "seven", "uint 7"},         {"f = sum(same(3), half(3)) * 2;", "f", "half", "float 9"},
        {"i = sum(2147483647, 1);", "i", "sum", nullptr}, {"i = huge();", "i", "huge", nullptr},
        {"f = huge() + 1;", "f", "huge", "float 1e+12"},  {"i = pass(n);", "i", "pass", "int 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        std::string shown[2];
        const std::string bodies[] = {std::string("SWITCH (1) { DEFAULT: ") + c.statement + " }", c.statement};
        for (int k = 0; k < 2; ++k) {
            Exec("DEACTIVATE('via');\nPROCEDURE via() { " + bodies[k] + " }\n");
            for (int round = 0; round < 2; ++round) {  // the callee's form is built on the first
                Exec("i = 0;\nf = 0;\ns = '';\nu = 0;\n");
                std::string seen = Outcome("via();\n");
                seen += " " + zekb_exec_test::Value(c.target) + " status " + std::to_string(Record(c.callee)->status);
                shown[k] = seen;
                Expect_clean();
            }
        }
        EXPECT_EQ(shown[0], shown[1]);
        if (c.value)
            EXPECT_EQ(shown[1].substr(0, 3 + std::string(c.value).size()), std::string("0  ") + c.value) << shown[1];
        else
            EXPECT_NE(shown[1].substr(0, 2), "0 ") << shown[1];
    }
    // A call that wanted a number and found no frame left leaves no such
    // wish to the next call (which takes its result from the stack).
    Expect_failure("f = endless(1);\n", 8021, {});
    EXPECT_EQ(zekb_exec_test::Value("seven()"), "int 7");
    Expect_clean();
}

// A callee's RETURN of arithmetic and the end of a frame that bound no
// argument take shorter ways. Each callee is defined once with its RETURN
// inside SWITCH (run by the tree walk) and once compiled, and called from a
// caller walked and a caller compiled (which holds number arguments as
// numbers and takes number results without a temporary): every way must
// leave the same targets, status, failure and names, and nothing behind.
TEST_F(CallTest, ShortReturnsAndFrameEndsMatchTheWalk)
{
    Exec("ze_int_t i = 0;\nze_float_t f = 0;\nze_char_t s = '';\nze_char_t t = 'text';\nze_int_t n = 6;\n");
    struct Case {
        const char* parameters;
        const char* before;  // statements before the RETURN
        const char* value;  // of the RETURN
        const char* actuals;
        const char* to_i;  // what i = callee(...) leaves, or null: it fails
    };
    const Case cases[] = {
        {"a", "", "a / 4", "n", "int 1"},
        {"a", "", "a * 1e12", "n", nullptr},  // the status does not fit: 7034
        {"a, b", "", "a * 2", "n, t", "int 12"},  // b is bound (a text)
        {"a, b", "", "b + 1", "t, n", "int 7"},  // a number after a text
        {"a, b", "", "a + b", "&n, 1", "int 7"},  // a number after a reference
        {"a", "SET_RETURN(a * 3);", "a + 1", "n", "int 7"},
        {"a", "", "-a - 0.5", "n - 1", "int -5"},
        {"a", "ze_int_t k = a;", "k * 2", "n", "int 12"},  // a local
        {"a", "a = a + 1;", "a - 0.5", "n", "int 6"},  // a bound once read as a variable
        {"a, b", "", "a + b", "2147483647, 1", nullptr},  // a float: 7034 as the status
        {"a", "", "a", "n", "int 6"},  // an argument held as a number
        {"a", "", "a", "n + 0.75", "int 6"},
        {"a", "", "a", "1e12", nullptr},
        {"a, b", "", "b", "n, t", nullptr},  // bound (a text): 7038 for an int target
        {"a", "", "a == 6", "n", "int 1"},  // computed: on the stack
        {"a", "", "sum(a, 0.5)", "n", "int 6"},
        {"a", "", "success", "n", "int 1"},
    };
    const char* const statements[] = {"i = callee(%);", "f = callee(%) * 2;",     "s = callee(%);",
                                      "callee(%);",     "i = sum(callee(%), 1);", "s = same(callee(%));"};
    Exec("PROCEDURE sum(x, y) { RETURN(x + y); }\nPROCEDURE same(x) { RETURN(x); }\n");
    for (const Case& c : cases) {
        const std::string returns[] = {std::string("SWITCH (1) { DEFAULT: RETURN(") + c.value + "); }",
                                       std::string("RETURN(") + c.value + ");"};
        for (const char* pattern : statements) {
            std::string statement = pattern;
            statement.replace(statement.find('%'), 1, c.actuals);
            SCOPED_TRACE(std::string(c.parameters) + ": " + c.before + " " + c.value + " / " + statement);
            std::string shown[4];
            for (int k = 0; k < 4; ++k) {
                Exec("DEACTIVATE('callee');\nDEACTIVATE('via');\nPROCEDURE callee(" + std::string(c.parameters) +
                     ") { " + c.before + " " + returns[k / 2] + " }\n");
                Exec(std::string("PROCEDURE via() { ") +
                     (k % 2 == 0 ? "SWITCH (1) { DEFAULT: " + statement + " }" : statement) + " }\n");
                for (int round = 0; round < 2; ++round) {  // the forms are built on the first
                    Exec("i = 0;\nf = 0;\ns = '';\n");
                    std::string seen = Outcome("via();\n");
                    seen += " i " + zekb_exec_test::Value("i") + " f " + zekb_exec_test::Value("f") + " s " +
                        zekb_exec_test::Value("s") + " t " + zekb_exec_test::Value("t") + " n " +
                        zekb_exec_test::Value("n") + " status " + std::to_string(Record("callee")->status) +
                        " active " + std::to_string(Record("callee")->active_calls) + " names " +
                        zekb_exec_test::Var("t")->Name().Text() + " " + zekb_exec_test::Var("n")->Name().Text();
                    shown[k] = seen;
                    Expect_clean();
                }
                EXPECT_EQ(shown[k], shown[0]) << "way " << k;
                EXPECT_NE(shown[k].find(" names t n"), std::string::npos) << shown[k];
            }
            if (statement.rfind("i = callee", 0) == 0) {
                if (c.to_i)
                    EXPECT_EQ(shown[3].substr(0, 5 + std::string(c.to_i).size()), std::string("0  i ") + c.to_i)
                        << shown[3];
                else
                    EXPECT_NE(shown[3].substr(0, 2), "0 ") << shown[3];
            }
        }
    }
}

int g_refreshes = 0;

void Count_refresh(void*)
{
    ++g_refreshes;
}

void Ignore_progress(const ZEST_String&) { }

void Progress_on()
{
    zeut_set_wip(Ignore_progress);
    zeut_set_refresh(Count_refresh);
}

struct Between {
    std::function<void()> before;
    std::function<void()> after;
    long status = 0;
};

void Run_between(void* data, zepr_tree* tree)
{
    auto* b = static_cast<Between*>(data);
    b->before();
    try {
        ZEKB_Engine::Execute_statement(tree);
    } catch (const ZEEX_Exception& e) {
        b->status = e.Status();
    }
    b->after();
}

// The status of running a statement with before run once it is parsed and
// after once it ran: the parser, which polls the cancel too, sees neither.
long Status_between(const char* statement, std::function<void()> before, std::function<void()> after)
{
    Between b{std::move(before), std::move(after)};
    ZEKB_RuleParser parser(ZEPR_SRC_BUFFER);
    zekb_exec_test::Access::Setup_grammar(parser);
    parser.Input_buffer(ZEST_String(statement));
    parser.Interp_cb(Run_between);
    parser.Data(&b);
    parser.Parse();
    return b.status;
}

// A call skips the workbench's refresh while it has nothing to do: whatever
// turns a refresh's work on (the refresh callback with progress on, the
// cancel flag, an interrupt) must make the calls refresh and cancel just as
// zeut_refresh itself does, whichever way the inputs came on and off.
TEST_F(CallTest, CallsRefreshAndCancelWheneverTheWorkbenchWould)
{
    zeut_install_interrupt_handler();
    const wb_env_struct saved = *zeut_get_environment();
    // Each case starts from progress off, no callbacks, no cancel.
    wb_env_struct base = saved;
    base.progress_count = 0;
    base.cancel_flag = 0;
    base.progress = nullptr;
    base.refresh = nullptr;
    zeut_set_environment(&base);
    Exec("PROCEDURE add1(n) { RETURN(n + 1); }\n"
         "PROCEDURE calls() { ze_int_t y = add1(1); add1(y); RETURN(add1(y) + 1); }\n");
    struct Case {
        const char* inputs;
        void (*set)();
        bool left_disabled;
        bool refreshes;
        bool cancels;
    };
    const Case cases[] = {
        {"none", [] {}, false, false, false},
        {"progress, refresh", Progress_on, false, true, false},
        {"refresh, progress",
         [] {
             zeut_set_refresh(Count_refresh);
             zeut_set_wip(Ignore_progress);
         },
         false, true, false},
        {"refresh alone", [] { zeut_set_refresh(Count_refresh); }, false, false, false},
        {"refresh removed",
         [] {
             Progress_on();
             zeut_set_refresh(nullptr);
         },
         false, false, false},
        {"progress saved",
         [] {
             Progress_on();
             zeut_save_wip();
         },
         false, false, false},
        {"progress saved, restored",
         [] {
             Progress_on();
             zeut_save_wip();
             zeut_restore_wip();
         },
         false, true, false},
        {"environment with progress",
         [] {
             wb_env_struct env = *zeut_get_environment();
             env.progress_count = 1;
             env.progress = Ignore_progress;
             env.refresh = Count_refresh;
             zeut_set_environment(&env);
         },
         false, true, false},
        {"cancel", [] { zeut_set_ctrl_c(); }, false, false, true},
        {"cancel cleared",
         [] {
             zeut_set_ctrl_c();
             zeut_clear_ctrl_c();
         },
         false, false, false},
        {"cancel disabled",
         [] {
             zeut_set_ctrl_c();
             zeut_disable_ctrl_c();
         },
         true, false, false},
        {"cancel disabled, enabled",
         [] {
             zeut_disable_ctrl_c();
             zeut_set_ctrl_c();
             zeut_enable_ctrl_c();
         },
         false, false, true},
        {"environment with cancel",
         [] {
             wb_env_struct env = *zeut_get_environment();
             env.cancel_flag = 1;
             zeut_set_environment(&env);
         },
         false, false, true},
        {"interrupt", [] { std::raise(SIGINT); }, false, false, true},
        {"interrupt disabled",
         [] {
             zeut_disable_ctrl_c();
             std::raise(SIGINT);
         },
         true, false, false},
        {"interrupt disabled, enabled",
         [] {
             zeut_disable_ctrl_c();
             std::raise(SIGINT);
             zeut_enable_ctrl_c();
         },
         false, false, true},
        {"interrupt delivered, cleared",
         [] {
             std::raise(SIGINT);
             zeut_poll_ctrl_c();
             zeut_clear_ctrl_c();
         },
         false, false, false},
        {"progress, cancel",
         [] {
             Progress_on();
             zeut_set_ctrl_c();
         },
         false, true, true},
    };
    auto reset = [&base](const Case& c) {
        if (c.left_disabled)
            zeut_enable_ctrl_c();
        zeut_poll_ctrl_c();  // delivers what is still pending
        zeut_clear_ctrl_c();
        zeut_set_environment(&base);
        zekb::g_state.m_ctrl_c_pressed = 0;  // the engine's own note of the cancel
        g_refreshes = 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs);
        // What the workbench's refresh does with these inputs...
        c.set();
        long status = 0;
        try {
            zeut_refresh();
        } catch (const ZEEX_Exception& e) {
            status = e.Status();
        }
        EXPECT_EQ(g_refreshes > 0, c.refreshes);
        EXPECT_EQ(status == 7011, c.cancels);
        reset(c);
        // ... the calls do, walked and compiled, the first time and again.
        for (const char* run : {"calls();\n", "add1(1);\n", "calls();\n"}) {
            bool refreshed = false;
            auto set = [&c] {
                c.set();
                zekb::g_state.m_ctrl_c_pressed = 0;  // only the refresh may cancel here
            };
            status = Status_between(run, set, [&] {
                refreshed = g_refreshes > 0;
                reset(c);
            });
            ZEMM_Message::Purge();
            EXPECT_EQ(refreshed, c.refreshes) << run;
            EXPECT_EQ(status == 7011, c.cancels) << run << status;
            Expect_clean();
        }
    }
    zeut_set_environment(&saved);
}

// The host's refresh of the loop test below: once the loop has counted, it
// cancels as the GUI's cancel does, or an interrupt comes as a signal would.
bool g_refresh_raises = false;

void Cancel_once_counting(void*)
{
    if (Int("i") == 0 || zeut_ctrl_c_pressed() != 0)
        return;
    if (g_refresh_raises)
        std::raise(SIGINT);
    else
        zeut_set_ctrl_c();
}

// A loop that calls nothing looks at the interrupt as a call does, every
// 256 rounds: a cancel or an interrupt in its middle ends it with 7011,
// walked and compiled (each form the compiled loops take), long before it
// would end by itself.
TEST_F(CallTest, LoopsThatCallNothingEndOnACancel)
{
    zeut_install_interrupt_handler();
    const wb_env_struct saved = *zeut_get_environment();
    Exec("ze_int_t i = 0;\nze_int_t limit = 100000;\n"
         "PROCEDURE by_while() { WHILE (i < limit) { i++; } }\n"
         "PROCEDURE counting_while() { WHILE (i < 100000) i++; }\n"
         "PROCEDURE by_for() { FOR (i = 0; i < limit; i++) { } }\n"
         "PROCEDURE counting_for() { ze_int_t j; FOR (j = 0; i < 100000; j++) i++; }\n"
         "PROCEDURE counting_for_same() { FOR (i = 0; i < 100000; i++) { } }\n"
         "PROCEDURE endless() { FOR (;;) { i++; IF (i == limit) BREAK; } }\n");
    const char* runs[] = {
        "WHILE (i < limit) i++;\n",
        "FOR (i = 0; i < 100000; i++) { }\n",
        "by_while();\n",
        "counting_while();\n",
        "by_for();\n",
        "counting_for();\n",
        "counting_for_same();\n",
        "endless();\n",
    };
    for (const bool raises : {false, true}) {
        g_refresh_raises = raises;
        for (const char* run : runs) {
            Exec("i = 0;\n");
            const long status = Status_between(
                run,
                [] {
                    zeut_set_wip(Ignore_progress);
                    zeut_set_refresh(Cancel_once_counting);
                },
                [&saved] {
                    zeut_poll_ctrl_c();
                    zeut_clear_ctrl_c();
                    zeut_set_environment(&saved);
                    zekb::g_state.m_ctrl_c_pressed = 0;
                });
            ZEMM_Message::Purge();
            EXPECT_EQ(status, 7011) << run << (raises ? " (signal)" : " (cancel)");
            EXPECT_GT(Int("i"), 0) << run;
            EXPECT_LE(Int("i"), 256) << run;
            Expect_clean();
        }
    }
}

TEST_F(CallTest, BreakAndContinueStayInsideTheirOwnRule)
{
    Exec("ze_int_t loops = 0;\nze_int_t after_break = 0;\n"
         "PROCEDURE breaks() { BREAK; after_break++; CONTINUE; }\n"
         "PROCEDURE loops_inside() { ze_int_t i; FOR (i = 0; i < 5; i++) { IF (i == 2) BREAK; loops++; } }\n"
         "WHILE (loops < 3) { loops++; breaks(); }\n");
    EXPECT_EQ(Int("loops"), 3);
    EXPECT_EQ(Int("after_break"), 3);
    Exec("loops = 0;\nWHILE (loops < 10) { loops_inside(); loops = loops + 100; }\n");
    EXPECT_EQ(Int("loops"), 102);
    // An error in a rule called from a loop leaves the loop depth alone.
    Exec("PROCEDURE fails_in_loop() { ze_int_t j; WHILE (1) j = nothing_here; }\n");
    Expect_failure("WHILE (1) fails_in_loop();\n", 8007, {"nothing_here", "fails_in_loop"});
    Expect_clean();
}

TEST_F(CallTest, RunningCallsSurviveDropsOfTheirRulesAndFrames)
{
    Exec("ze_int_t after = 0;\n"
         "PROCEDURE dropper() { EXECUTE('DROP RULES'); }\n"
         "PROCEDURE resetter() { EXECUTE('RESET'); }\n"
         "PROCEDURE deactivator() { DEACTIVATE('deactivator'); after = 1; RETURN(7); }\n"
         "PROCEDURE other() { }\n"
         "PROCEDURE drops_other() { DEACTIVATE('other'); }\n");
    // Statements that end every frame are refused inside a call.
    EXPECT_EQ(zekb_exec_test::Status("dropper();\n"), 8029);
    ZEMM_Message::Purge();
    EXPECT_EQ(zekb_exec_test::Status("resetter();\n"), 8029);
    ZEMM_Message::Purge();
    EXPECT_NE(Record("dropper"), nullptr);
    // A rule may drop itself: the running call ends normally.
    Exec("ze_int_t r = deactivator();\n");
    EXPECT_EQ(Int("r"), 7);
    EXPECT_EQ(Int("after"), 1);
    EXPECT_EQ(Record("deactivator"), nullptr);
    Expect_failure("deactivator();\n", 8022, {"deactivator"});
    Exec("drops_other();\n");
    EXPECT_EQ(Record("other"), nullptr);
    Expect_clean();
}

TEST_F(CallTest, ACallSiteFollowsTheRuleTable)
{
    // The call site in caller keeps the record it found; dropping and
    // loading the callee again must send the next call to the new record.
    Exec("PROCEDURE callee() { RETURN(1); }\n"
         "PROCEDURE caller() { RETURN(callee()); }\n"
         "ze_int_t got = caller();\n");
    EXPECT_EQ(Int("got"), 1);
    Exec("DEACTIVATE('callee');\nPROCEDURE callee() { RETURN(2); }\ngot = caller();\n");
    EXPECT_EQ(Int("got"), 2);
    Exec("DEACTIVATE('callee');\n");
    EXPECT_EQ(zekb_exec_test::Status("got = caller();\n"), 8022);
    ZEMM_Message::Purge();
    Expect_clean();
}

// A name resolved once stays resolved only while nothing could have changed
// its answer: locals first, then globals, at the level of the running call.
TEST_F(CallTest, ReferencesFollowDeclarationsAndReleasesInsideACall)
{
    struct Case {
        const char* what;
        const char* definition;
        long expected;
    };
    const Case cases[] = {
        // A local declared half-way hides the global from then on.
        {"declared",
         "PROCEDURE p() { ze_int_t i; ze_int_t sum = 0; FOR (i = 0; i < 3; i++) {"
         " IF (i == 1) { ze_int_t x = 100; } sum = sum + x; } RETURN(sum); }",
         201},
        // A released local uncovers the global again.
        {"released",
         "PROCEDURE p() { ze_int_t i; ze_int_t sum = 0; ze_int_t x = 100; FOR (i = 0; i < 3; i++) {"
         " sum = sum + x; IF (i == 0) RELEASE VARIABLE x; } RETURN(sum); }",
         102},
        // A local declared by text the call runs counts as well.
        {"executed",
         "PROCEDURE p() { ze_int_t i; ze_int_t sum = 0; FOR (i = 0; i < 2; i++) {"
         " sum = sum + x; IF (i == 0) EXECUTE('ze_int_t x = 10;'); } RETURN(sum); }",
         11},
        // The callers' locals stay invisible, whichever level looked first.
        {"caller's local",
         "PROCEDURE q() { RETURN(x); }\n"
         "PROCEDURE p() { ze_int_t sum = q(); ze_int_t x = 50; RETURN(sum + q() + x); }",
         52},
        // Each level of a recursion reads its own local, before and after
        // the deeper calls made and dropped theirs.
        {"recursive locals",
         "PROCEDURE rl(n) { ze_int_t x = n * 10; IF (n > 0) x = x + rl(n - 1); RETURN(x); }\n"
         "PROCEDURE p() { RETURN(rl(3) + x); }",
         61},
        // An argument hides the global in every call of the procedure, and
        // only once bound: ON ENTRY still sees the global.
        {"argument",
         "PROCEDURE r(x) { ON ENTRY seen = seen + x; IF (x > 0) RETURN(x + r(x - 1)); RETURN(0); }\n"
         "PROCEDURE p() { RETURN(r(3) * 100 + seen); }",
         604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("ze_int_t x = 1;\nze_int_t seen = 0;\n");
        Exec(std::string(c.definition) + "\nze_int_t got = p();\n");
        EXPECT_EQ(Int("got"), c.expected);
        EXPECT_EQ(Int("x"), 1);
        Expect_clean();
        Exec("DROP ALL\n");
    }
}

TEST_F(CallTest, ReferencesFollowARuleLoadedAgainWhileItRuns)
{
    // The running p drops itself and loads a p whose arguments come in the
    // other order; the new p runs with its own names, and the old call goes
    // on with its own when the new one returns.
    Exec("ze_int_t inner = 0;\n"
         "PROCEDURE p(a, b) {\n"
         "  IF (a == 1) {\n"
         "    DEACTIVATE('p');\n"
         "    EXECUTE('PROCEDURE p(b, a) { RETURN(a * 10 + b); }');\n"
         "    inner = p(7, 3);\n"
         "  }\n"
         "  RETURN(a * 100 + b);\n"
         "}\n"
         "ze_int_t outer = p(1, 2);\n");
    EXPECT_EQ(Int("inner"), 37);
    EXPECT_EQ(Int("outer"), 102);
    Exec("outer = p(4, 5);\n");
    EXPECT_EQ(Int("outer"), 54);
    // A refused DROP RULES leaves the running call's names as they were.
    Exec("PROCEDURE d(a) { ze_int_t before = a; EXECUTE('DROP RULES'); RETURN(before + a); }\n");
    EXPECT_EQ(zekb_exec_test::Status("outer = d(21);\n"), 8029);
    ZEMM_Message::Purge();
    Exec("PROCEDURE e(a) { RETURN(a); }\nouter = e(8);\n");
    EXPECT_EQ(Int("outer"), 8);
    Expect_clean();
}

TEST_F(CallTest, ArgumentsAreKnownByTheirDummyNamesWhileTheCallRuns)
{
    zekb_exec_test::Output out;
    Exec("ze_int_t outside = 5;\nze_int_t found = 0;\n"
         "PROCEDURE p(arg) { found = EXISTS(arg); SHOW VARIABLES; RETURN(arg); }\n"
         "PROCEDURE q(arg) { ze_int_t arg = 1; }\n"
         "ze_int_t got = p(outside);\n");
    EXPECT_EQ(Int("got"), 5);
    EXPECT_EQ(Int("found"), 1);
    EXPECT_NE(out.Text().find("arg"), std::string::npos) << out.Text();
    EXPECT_FALSE(zekb_exec_test::Exists("arg"));
    // No variable of the call may take an argument's name.
    Expect_failure("q(1);\n", 8014, {"arg", "q"});
    Expect_clean();
}

// A procedure that returns its own by-value argument hands that copy on as
// its result: the value outlives the frame, carries a value's name again
// (not the dummy's) and is released like any result.
TEST_F(CallTest, AReturnedArgumentIsAValueOfItsOwnAfterTheCall)
{
    zekb_exec_test::Output out;
    Exec("PROCEDURE same(x) { RETURN(x); }\n"
         "PROCEDURE down(k) { IF (k < 1) RETURN(k); RETURN(down(k - 1)); }\n"
         "ze_int_t n = 7;\nze_char_t s = 'abc';\n"
         "ze_int_t r = same(n) + same(n + 1);\n");
    EXPECT_EQ(Int("r"), 15);
    EXPECT_EQ(Int("n"), 7);
    Exec("ze_char_t t = same(CONCAT(s, 'd'));\nr = down(40);\n");
    EXPECT_EQ(Text("t"), "abcd");
    EXPECT_EQ(Text("s"), "abc");
    EXPECT_EQ(Int("r"), 0);
    Exec("PRINT same(n);\n");
    EXPECT_NE(out.Text().find("<expression> = 7"), std::string::npos) << out.Text();
    EXPECT_EQ(out.Text().find("x = "), std::string::npos) << out.Text();
    Expect_clean();
}

}  // namespace
