// The operators with handlers of their own (remainder, shifts, POW, the
// mathematical functions, IN, concatenation, status names) and the control
// statements WHILE, FOR and SWITCH with BREAK and CONTINUE.
#include <gtest/gtest.h>

#include <cmath>

#include "zekb_exec_support.h"
#include "zekb_state.h"
#include "zesb_symbol.h"

using zekb_exec_test::Exec;
using zekb_exec_test::Expect_failure;
using zekb_exec_test::Int;
using zekb_exec_test::Text;
using zekb_exec_test::Value;

namespace {

struct ValueCase {
    const char* expression;
    const char* value;
};

struct FailureCase {
    const char* statement;
    long id;
    std::initializer_list<const char*> args;
};

class OperatorTest : public zekb_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Exec("ze_uint_t u = 7;\nze_uint_t big = 4294967288;\nze_float_t f = 5.7;\n"
             "ze_float_t minus1 = -1.0;\nze_int_t most_negative = -2147483647;\n"
             "most_negative--;\nze_char_t s = 'a';\nze_int_t r;\n");
    }

    void Values(std::initializer_list<ValueCase> cases)
    {
        for (const ValueCase& c : cases) {
            SCOPED_TRACE(c.expression);
            std::string v;
            EXPECT_EQ(zekb_test::Status_of([&] { v = Value(c.expression); }), 0);
            ZEMM_Message::Purge();
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(zekb_exec_test::Stack_depth(), 0);
        }
    }

    void Failures(std::initializer_list<FailureCase> cases)
    {
        for (const FailureCase& c : cases) {
            Expect_failure(c.statement, c.id, c.args);
            EXPECT_EQ(zekb_exec_test::Stack_depth(), 0) << c.statement;
        }
    }
};

TEST_F(OperatorTest, RemainderShiftsAndPower)
{
    Values({
        {"-7 % 3", "int -1"},
        {"7 % -3", "int 1"},
        {"7 % 2.9", "int 1"},  // the right operand is truncated
        {"u % 4", "uint 3"},
        {"big % 10", "uint 8"},
        {"1 << 33", "int 2"},  // counts are taken modulo 32
        {"1 << 32", "int 1"},
        {"1 << -1", "int -2147483648"},
        {"-8 >> 1", "int -4"},
        {"big >> 1", "uint 2147483644"},
        {"u << 1", "uint 14"},
        {"f << 1", "float 10"},
        {"minus1 >> 28", "float 15"},
        {"POW(2, 10)", "int 1024"},
        {"POW(2, 0.5)", "int 1"},
        {"POW(2, -1)", "int 0"},
        {"POW(-2, 3)", "int -8"},
    });
    Failures({
        {"r = 7 % 0;", 8011, {}},
        {"r = u % 0;", 8011, {}},
        {"r = most_negative % -1;", 8011, {}},
        {"r = 7.5 % 2;", 8015, {"<expression>"}},
        {"r = s % 2;", 8015, {"s"}},
        {"r = s << 1;", 8015, {"s"}},
        {"r = TODAY() >> 1;", 8015, {"<expression>"}},
        // A conversion that fails inside the remainder ends as 8011.
        {"r = 7 % TODAY();", 8011, {}},
        // A power beyond the 32-bit range is refused like every conversion.
        {"r = POW(2, 40);", 7034, {}},
    });
}

// A remainder inside arithmetic is read as a number (no temporary for two
// ints): the same values and the same failures as on its own.
TEST_F(OperatorTest, RemainderInsideArithmetic)
{
    Values({
        {"1 + -7 % 3", "float 0"},
        {"1 + most_negative % 7", "float -1"},
        {"3 * (u % 4)", "float 9"},
        {"0.5 + big % 10", "float 8.5"},
        {"1 + big % u", "float 4"},
        {"1 + 7 % 2.9", "float 2"},
        {"1 + (r = 9) % r", "float 1"},
    });
    Failures({
        {"r = 1 + 7 % 0;", 8011, {}},
        {"r = 1 + u % 0;", 8011, {}},
        {"r = 1 + 7 % (u - u);", 8011, {}},
        {"r = 1 + most_negative % -1;", 8011, {}},
        {"r = 1 + 7.5 % 2;", 8015, {"<expression>"}},
        {"r = 1 + s % 2;", 8015, {"s"}},
        {"r = 1 + 7 % TODAY();", 8011, {}},
    });
}

// + - * of integers give the values of floating-point arithmetic, bit for
// bit: beyond 2^53 the product rounds as a double does, a zero product with
// a negative factor is a negative zero, an int target refuses what does not
// fit (7034) and += wraps as an int operation does.
TEST_F(OperatorTest, IntegerArithmeticGivesTheFloatingPointValues)
{
    Exec("ze_int_t imax = 2147483647;\nze_uint_t ubig = 4294967295;\nze_int_t zero = 0;\n"
         "ze_int_t minus3 = -3;\nze_int_t p26 = 67108864;\nze_int_t q = 94906267;\nze_float_t g;\n");
    volatile double dmax = 2147483647.0;
    volatile double dubig = 4294967295.0;
    volatile double dq = 94906267.0;
    struct Case {
        const char* statement;
        double expected;
    };
    const Case cases[] = {
        {"g = imax * imax * imax;", dmax * dmax * dmax},
        {"g = ubig * ubig + 1;", dubig * dubig + 1},
        {"g = q * q - 1;", dq * dq - 1},
        {"g = q * q - (q * q - 1);", dq * dq - (dq * dq - 1)},  // 0, where exact arithmetic gives 1
        {"g = p26 * p26 * 2 + 1;", 9007199254740992.0},  // 2^53 + 1 rounds to 2^53
        {"g = p26 * p26 * 2 - 1;", 9007199254740991.0},
        {"g = (imax % 7) * 3 - ubig;", 3.0 - 4294967295.0},
        {"g = minus3 * imax + imax * 2 / 4;", -3.0 * 2147483647.0 + 2147483647.0 * 2 / 4},
        {"g = zero * minus3;", -0.0},
        {"g = zero * minus3 * minus3;", 0.0},
        {"g = zero * minus3 + 0;", 0.0},
        {"g = minus3 * zero - 0;", -0.0},
        {"g = zero - zero;", 0.0},
        {"g = 1 / (zero * minus3);", -HUGE_VAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        Exec(c.statement);
        const double g = zekb_exec_test::Float("g");
        EXPECT_EQ(g, c.expected);
        EXPECT_EQ(std::signbit(g), std::signbit(c.expected));
    }
    Exec("r = imax;\nr += imax * 2 - imax;\nze_int_t w = 5;\nw *= imax * 2 - imax;\n"
         "ze_int_t t = imax - 1 + 1;\nze_int_t m = minus3 * 1000000 + imax;\n");
    EXPECT_EQ(Int("r"), -2);
    EXPECT_EQ(Int("w"), static_cast<int32_t>(5u * 2147483647u));
    EXPECT_EQ(Int("t"), 2147483647);
    EXPECT_EQ(Int("m"), 2144483647);
    Failures({
        {"r = imax + 1;", 7034, {}},
        {"r = minus3 * imax * 2;", 7034, {}},
        {"r += imax * 4;", 7034, {}},
    });
    EXPECT_EQ(Int("r"), -2);
}

TEST_F(OperatorTest, MathematicalFunctionsGiveIeeeValues)
{
    Values({
        {"ABS(-3)", "float 3"},
        {"LOG(100)", "float 2"},
        {"LN(1)", "float 0"},
        {"EXP(0)", "float 1"},
        {"SQRT(16)", "float 4"},
        {"SQRT(-1)", "float -nan"},
        {"LOG(0)", "float -inf"},
        {"EXP(1000)", "float inf"},
    });
}

TEST_F(OperatorTest, InComparesByTheTestedValuesType)
{
    Values({
        {"3 IN (1, 2, 3)", "int 1"},
        {"4 IN (1, 2, 3)", "int 0"},
        {"2 IN ('2')", "int 1"},  // the candidate's text is converted
        {"'a' IN ('A')", "int 0"},
        {"'a' IN ('b', 'a')", "int 1"},
        {"2.5 IN (2, 2.5)", "int 1"},
        {"u IN (7)", "int 1"},
        // The candidates after a match are not evaluated.
        {"1 IN (1, undeclared_name)", "int 1"},
    });
    Failures({
        {"r = 'a' IN (1);", 8012, {"<expression>", "interactive"}},
        {"r = 2 IN (3, undeclared_name);", 8007, {"undeclared_name", "interactive"}},
        {"r = TODAY() IN (1);", 8015, {"<expression>"}},
    });
}

TEST_F(OperatorTest, ConcatJoinsTheTextsOfItsArguments)
{
    Values({
        {"CONCAT('a', 1, 2.5)", "string 'a12.50'"},
        {"CONCAT(s)", "string 'a'"},
        {"CONCAT(u, '-', s, -1)", "string '7-a-1'"},
    });
    EXPECT_EQ(ZEKB_Engine::Get_error_name(4).View(), "end_of_data");
    EXPECT_EQ(ZEKB_Engine::Get_error_name(1).View(), "success");
    EXPECT_EQ(ZEKB_Engine::Get_error_name(2).View(), "no_action");
    EXPECT_EQ(ZEKB_Engine::Get_error_name(8).View(), "error");
    EXPECT_EQ(ZEKB_Engine::Get_error_name(16).View(), "not_found");
    EXPECT_EQ(ZEKB_Engine::Get_error_name(3).View(), "3");
}

// ---------------------------------------------------------------------------
// Loops and SWITCH

class ControlTest : public zekb_test::EngineTest { };

// The rule-language text of a SWITCH on the selector over the arms; each arm
// appends its letter to the string "ran".
std::string Ran(const std::string& selector, const std::string& arms)
{
    Exec(zekb_exec_test::Exists("ran") ? "ran = '';\n" : "ze_char_t ran;\n");
    Exec("SWITCH (" + selector + ") { " + arms + " }\n");
    return Text("ran");
}

TEST_F(ControlTest, LoopsRunTheirBodiesAndSteps)
{
    Exec("ze_int_t n = 0;\nze_int_t i;\nze_char_t seen = '';\n"
         "WHILE (0) n++;\n");
    EXPECT_EQ(Int("n"), 0);
    Exec("WHILE (n < 5) n++;\n"
         "FOR (i = 0; i < 3; i++) { IF (i == 1) CONTINUE; STRCAT(seen, STRING(i)); }\n");
    EXPECT_EQ(Int("n"), 5);
    EXPECT_EQ(Text("seen"), "02");  // CONTINUE still runs the step
    EXPECT_EQ(Int("i"), 3);
    // Without condition and step a FOR runs until BREAK.
    Exec("n = 0;\nFOR (;;) { n++; IF (n == 4) BREAK; }\n");
    EXPECT_EQ(Int("n"), 4);
    Exec("WHILE (1) { n++; IF (n > 10) BREAK; }\n");
    EXPECT_EQ(Int("n"), 11);
    EXPECT_EQ(zekb::g_state.m_loop_in_progress, 0);
}

TEST_F(ControlTest, SwitchRunsTheMatchingArmsAndFallsThrough)
{
    const std::string arms123d = "CASE 1: STRCAT(ran, '1'); CASE 2: STRCAT(ran, '2'); CASE 3: STRCAT(ran, '3'); "
                                 "DEFAULT: STRCAT(ran, 'd');";
    EXPECT_EQ(Ran("2", arms123d), "23d");
    EXPECT_EQ(Ran("9", "CASE 1: STRCAT(ran, 'A'); DEFAULT: STRCAT(ran, 'B'); CASE 2: STRCAT(ran, 'C');"), "B");
    EXPECT_EQ(Ran("9", "DEFAULT: STRCAT(ran, 'x'); CASE 1: ; DEFAULT: STRCAT(ran, 'y');"), "y");
    EXPECT_EQ(Ran("2", "CASE 1: STRCAT(ran, '1'); CASE 2: STRCAT(ran, '2'); BREAK; CASE 3: STRCAT(ran, '3');"), "2");
    EXPECT_EQ(Ran("'b'", "CASE 'a': STRCAT(ran, 'a'); BREAK; CASE 'b': STRCAT(ran, 'b'); BREAK;"), "b");
    EXPECT_EQ(Ran("'z'", "CASE 'a': STRCAT(ran, 'a');"), "");
    EXPECT_EQ(Ran("0.1", "CASE 0.1: STRCAT(ran, 'f');"), "f");
    Exec("ze_int_t k = 3;\n");
    EXPECT_EQ(Ran("3", "CASE k: STRCAT(ran, 'k');"), "k");
    // An int selector converts a text label.
    EXPECT_EQ(Ran("7", "CASE '7': STRCAT(ran, 'n');"), "n");
    EXPECT_EQ(Ran("1", ""), "");
    EXPECT_EQ(zekb::g_state.m_loop_in_progress, 0);
}

TEST_F(ControlTest, BreakInASwitchEndsTheSwitchContinueTheLoop)
{
    Exec("ze_int_t i = 0;\nze_char_t trail = '';\n"
         "WHILE (i < 3) { i++; SWITCH (i) { CASE 2: STRCAT(trail, 'b'); BREAK; "
         "CASE 3: CONTINUE; } STRCAT(trail, STRING(i)); }\n");
    EXPECT_EQ(Text("trail"), "1b2");
}

TEST_F(ControlTest, ErrorsLeaveTheLoopDepthAsItWas)
{
    Exec("ze_int_t n = 0;\n");
    Expect_failure("WHILE (missing_var) n++;\n", 8007, {"missing_var", "interactive"});
    Expect_failure("FOR (n = 0; n < 3; n++) SWITCH (TODAY()) { CASE 1: ; }\n", 8015, {"<expression>"});
    Expect_failure("SWITCH ('x') { CASE 1: n++; }\n", 8012, {"<expression>", "interactive"});
    EXPECT_EQ(zekb::g_state.m_loop_in_progress, 0);
    // So a later BREAK outside any loop still does nothing.
    Exec("BREAK;\nn = 42;\n");
    EXPECT_EQ(Int("n"), 42);
    EXPECT_EQ(zekb_exec_test::Stack_depth(), 0);
}

TEST_F(ControlTest, ResetClearsTheRuleRecordsAfterAFailedRun)
{
    Exec("PROCEDURE broken() { ze_int_t x; x = undefined_thing; }\n");
    EXPECT_NE(zekb_exec_test::Status("broken();\n"), 0);
    ZEMM_Message::Purge();
    Exec("RESET\n");
    auto* r = static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, ZEST_String("broken")));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->line, 0);
    EXPECT_EQ(r->active_calls, 0);
    EXPECT_EQ(zekb::g_state.m_fp, -1);
}

}  // namespace
