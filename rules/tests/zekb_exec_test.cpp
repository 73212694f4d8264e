// The statement interpreter: values of expressions, assignments and their
// alias path, the interpreter's own intrinsics, engine statements, and the
// run-time errors with their messages.
#include <gtest/gtest.h>

#include <cmath>

#include "zekb_control.h"
#include "zekb_exec.h"
#include "zekb_exec_support.h"
#include "zekb_msgids.h"
#include "zekb_state.h"
#include "zemm_message.h"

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

class InterpreterTest : public zekb_test::EngineTest {
protected:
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
};

TEST_F(InterpreterTest, ExpressionsYieldTheirTypedValues)
{
    Exec("ze_int_t i = 5;\n"
         "ze_uint_t u = 7;\n"
         "ze_float_t f = 2.5;\n"
         "ze_char_t s = 'abc';\n"
         "ze_int_t a[3];\n");
    Values({
        // Arithmetic is done in floating point.
        {"1 + 2", "float 3"},
        {"7 / 2", "float 3.5"},
        {"i * 2", "float 10"},
        {"i - 1 - 1", "float 3"},
        // Negation, not, complement.
        {"-i", "int -5"},
        {"-u", "uint 4294967289"},
        {"-f", "float -2.5"},
        {"!0", "int 1"},
        {"!i", "int 0"},
        {"~0", "int -1"},  // a temporary keeps its type
        {"~i", "uint 4294967290"},
        // Casts.
        {"(ze_int_t) 2.7", "int 2"},
        {"(ze_int_t) (-2.7)", "int -2"},
        {"(ze_float_t) i", "float 5"},
        {"(ze_uint_t) (-1)", "uint 4294967295"},
        {"(ze_char_t) 12", "string '12'"},
        {"(ze_char_t) f", "string '2.50'"},
        {"(ze_char_t) s", "string 'abc'"},
        // Comparisons give the predefined true and false.
        {"i > 4", "int 1"},
        {"i == 5.0", "int 1"},
        {"s == 'abc'", "int 1"},
        {"s < 'abd'", "int 1"},
        {"i != 5", "int 0"},
        // Conditions, logic and literals.
        {"i ? 'yes' : 'no'", "string 'yes'"},
        {"0 ? 'yes' : 'no'", "string 'no'"},
        {"1 && 0", "int 0"},
        {"0 || 2", "int 1"},
        {"'a' 'b' 'c'", "string 'abc'"},
        {"SUCCESS", "int 1"},
        {"ERROR", "int 8"},
        {"END_OF_DATA", "int 4"},
        {"NO_ACTION", "int 2"},
        // Intrinsics of the interpreter.
        {"OS_PLATFORM()", "string 'LINUX'"},
        {"USER_INTERFACE()", "string 'NONE'"},
        {"STRLEN('h\xC3\xA9llo')", "int 5"},
        {"CHR(65)", "string 'A'"},
        {"STRING(12)", "string '12'"},
        {"STRING(s)", "string 'abc'"},
        {"VALUE(f)", "float 2.5"},
        {"FORMAT(i, '%03d')", "string '005'"},
        {"FORMAT(f, '[%6.1f]')", "string '[   2.5]'"},
        {"FORMAT(s, '<%s>')", "string '<abc>'"},
        {"IS_STRING('a')", "int 1"},
        {"IS_INT(1.5)", "int 0"},
        // A whole literal is an int up to 2147483647, past it a float of its
        // value (no int holds it); -2147483648 is the int.
        {"IS_INT(2147483647)", "int 1"},
        {"IS_INT(2147483648)", "int 0"},
        {"IS_FLOAT(4294967295)", "int 1"},
        {"IS_INT(-2147483648)", "int 1"},
        {"IS_INT(4294967296)", "int 0"},
        {"IS_FLOAT(4294967296)", "int 1"},
        {"IS_FLOAT(1.5)", "int 1"},
        {"IS_UINT(u)", "int 1"},
        {"IS_DATE(TODAY())", "int 1"},
        {"IS_STRUCT(a)", "int 0"},
        {"(a[2] = 4) + a[2]", "float 8"},
    });
}

TEST_F(InterpreterTest, IncrementsAndNegationLeaveTheRightValues)
{
    Exec("ze_int_t i = 5;\nze_int_t j;\nze_int_t k;\nze_int_t m;\n"
         "j = i++;\n"
         "k = ++i;\n"
         "m = -i;\n");
    EXPECT_EQ(Int("j"), 5);  // the old value
    EXPECT_EQ(Int("k"), 7);
    EXPECT_EQ(Int("m"), -7);
    EXPECT_EQ(Int("i"), 7);  // negation leaves the variable alone
    Exec("i--;\nj = i--;\n");
    EXPECT_EQ(Int("j"), 6);
    EXPECT_EQ(Int("i"), 5);
    // The negative of the most negative int is the float 2147483648, folded
    // or at run time, never the int itself again; an int cannot take it.
    Exec("ze_int_t lowest = -2147483648;\n");
    Values({
        {"lowest", "int -2147483648"},
        {"IS_FLOAT(-lowest)", "int 1"},
        {"-lowest - 2147483647", "float 1"},
        {"IS_FLOAT(-(-2147483648))", "int 1"},
        {"-(-2147483648) - 2147483647", "float 1"},
        {"-2147483647", "int -2147483647"},
    });
    EXPECT_EQ(zekb_exec_test::Status("m = -lowest;\n"), 7034);
    ZEMM_Message::Purge();
    EXPECT_EQ(Int("m"), -7);
}

TEST_F(InterpreterTest, AssignmentsConvertAndUseAnAliasForTheSameObject)
{
    Exec("ze_int_t a[3];\nze_float_t f;\nze_int_t i;\n"
         "a[0] = 10;\n"
         "a[1] = a[0];\n"  // another element of the same array
         "a[2] = a[2];\n"  // the variable itself
         "i = 1 + 2;\n"  // a float 3.0 converted on assignment
         "f = 1 + 2;\n"
         "a[2] = a[1] = 7;\n");
    zekb_exec_test::Var("a")->Element(1);
    EXPECT_EQ(zekb_exec_test::Var("a")->Int(), 7);
    ZEKB_Var_c* a = zekb_exec_test::Var("a");
    a->Element(0);
    EXPECT_EQ(a->Int(), 10);
    a->Element(2);
    EXPECT_EQ(a->Int(), 7);
    EXPECT_EQ(Int("i"), 3);
    EXPECT_EQ(zekb_exec_test::Float("f"), 3.0);

    // Compound assignments; the value is held steady by an alias while the
    // target is evaluated.
    Exec("a[0] = 1;\na[1] = 2;\na[0] += a[1];\na[1] *= a[0];\na[1] -= 1;\na[1] /= 2;\n");
    a->Element(0);
    EXPECT_EQ(a->Int(), 3);
    a->Element(1);
    EXPECT_EQ(a->Int(), 2);
    // %= leaves the remainder and nothing on the operand stack.
    Exec("i = 7;\ni %= 3;\n");
    EXPECT_EQ(Int("i"), 1);
    EXPECT_EQ(zekb_exec_test::Stack_depth(), 0);
    // A computed text is taken over by the target; the next one is separate.
    Exec("ze_char_t s;\nze_char_t t[2];\ns = CONCAT('a', 'b');\nt[1] = CONCAT(s, 'c');\ns = CONCAT('d');\n");
    EXPECT_EQ(Text("s"), "d");
    ZEKB_Var_c* t = zekb_exec_test::Var("t");
    t->Element(1);
    EXPECT_EQ(std::string(t->String().Text()), "abc");
    t->Element(0);
    EXPECT_EQ(std::string(t->String().Text()), "");
    Expect_failure("i /= 0;", 8011, {});
    Expect_failure("i %= 0;", 8011, {});
    Expect_failure("f %= 2;", 8015, {"f"});
}

TEST_F(InterpreterTest, ProceduresRunCompoundsAndCountingLoopsAsTopLevelStatementsDo)
{
    // A procedure's body runs in its own form (built at the first call);
    // top-level statements run as the tree walks them: both give the same.
    const std::string declarations =
        "ze_int_t a[3];\nze_float_t f = 0.5;\nze_int_t s = 0;\nze_int_t j;\nze_float_t x;\nze_uint_t u = 2;\n";
    const std::string statements = "a[0] = 1;\na[1] = 2;\na[2] = 7;\n"
                                   "a += a[2];\n"  // the array's first element takes another element
                                   "f += a[1];\nf *= a;\nu -= a[1];\n"  // a float and an uint target
                                   "s -= a[0];\ns *= a[1];\na[2] += s;\na[1] /= a[1];\n"
                                   "FOR (j = 0; j < 3; j++) s += a[j];\n"
                                   "FOR (j = 5; j >= 0; j--) s -= j;\n"
                                   "FOR (x = 0; x < 3; x++) f += x;\n"  // a float counter
                                   "FOR (j = 2147483646; j > 0; j++) s++;\n"  // wraps after two rounds
                                   "FOR (j = 0; j != 4; j++) { IF (j == 2) BREAK; s += 100; }\n";
    const std::string result = "CONCAT(a[0], ' ', a[1], ' ', a[2], ' ', f, ' ', s, ' ', j, ' ', x, ' ', u)";
    Exec("PROCEDURE compact() { " + declarations + statements + "RETURN(" + result +
         "); }\n"
         "PROCEDURE counted(n) { ze_int_t t = 0; FOR (n = 10; n > 6; n--) t += n; RETURN(CONCAT(t, ' ', n)); }\n"
         "ze_char_t in_procedure = compact();\nze_char_t argument_counted = counted(0);\n");
    Exec(declarations + statements + "ze_char_t walked = " + result + ";\n");
    EXPECT_EQ(Text("in_procedure"), Text("walked"));
    EXPECT_EQ(Text("walked"), "8 1 -9 23.00 171 2 3.00 0");
    EXPECT_EQ(Text("argument_counted"), "34 6");
}

TEST_F(InterpreterTest, ElementsSubscriptedByANameInProceduresActAsAtTopLevel)
{
    // a[j] with both a plain name, as the target or the value of an
    // assignment, a compound or a step: a procedure's body takes the element
    // in its own form, a top-level statement as the tree walks it.
    const std::string declarations = "ze_int_t a[4];\nze_float_t f[3];\nze_uint_t u[3];\nze_char_t t[3];\n"
                                     "ze_int_t j;\nze_int_t k;\nze_int_t s;\nze_float_t x;\n";
    const std::string values = "j = 1;\nk = 2;\ns = 10;\nx = 0.5;\na[0] = 3;\na[1] = 5;\na[2] = 7;\na[3] = -1;\n"
                               "f[1] = 0;\nf[2] = 1.25;\nu[1] = 4;\nt[2] = 'z';\n";
    const struct {
        const char* statements;
        const char* result;
    } cases[] = {
        {"a[j] = j + s;", "11 7 10 0.50 z"},  // an int element takes arithmetic
        {"f[j] = j * x;\nx = f[j] + f[k];", "5 7 10 1.75 z"},  // a float element
        {"a[j] = a[k];\na[k] = 0;", "7 0 10 0.50 z"},  // another element of the same array
        {"t[j] = CONCAT('xy', j);\nt[k] = t[j];", "5 7 10 0.50 xy1"},  // text elements take values
        {"a[j] = f[k];", "1 7 10 0.50 z"},  // a float value into an int element
        {"s += a[j];\ns -= a[k];\ns *= a[3];", "5 7 -8 0.50 z"},  // an element as the value
        {"a[j] += a[k];\na[k] *= a[j];", "12 84 10 0.50 z"},  // element op= element of one array
        {"x += a[j];\nx -= u[j];\na[j] -= f[k];", "4 7 10 1.50 z"},  // float, uint and float values
        {"s += u[j];\na[k] /= a[j];", "5 1 14 0.50 z"},  // a uint value; /= goes the general way
        {"a[j]++;\na[k]--;\nj = 3;\na[j]++;", "6 6 10 0.50 z"},  // steps; the index moves
        {"j = 0;\nk = 3;\ns = a[j] + a[k];\na[j] = s;", "5 7 2 0.50 z"},
        {"a[j] = x * 4;\na[k] = 3 - j;\ns = s * k;\nx = s - x;", "2 2 20 19.50 z"},  // + - * of names, literals
        {"a[j] = 2 + 3;\nj = j - 1;\na[j] = 7 * j;\ns = 4 + j;", "5 7 4 0.50 z"},
        {"a[k] = x + 1;\nt[k] = 2 * j;\ns = 2147483647 - j;", "5 1 2147483646 0.50 2.00"},  // a text target
    };
    const std::string result = "CONCAT(a[1], ' ', a[2], ' ', s, ' ', x, ' ', t[2])";
    Exec(declarations + "ze_char_t in_procedure;\nze_char_t walked;\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        Exec("DEACTIVATE('elements');\nPROCEDURE elements() { " + declarations + values + c.statements + "\nRETURN(" +
             result + "); }\nin_procedure = elements();\n");
        Exec(values + c.statements + "\nwalked = " + result + ";\n");
        EXPECT_EQ(Text("in_procedure"), Text("walked"));
        EXPECT_EQ(Text("walked"), c.result);
    }
    // An index out of range fails alike.
    Exec("PROCEDURE outside(n) { ze_int_t b[2]; ze_int_t i = n; b[i] = 1; RETURN(b[i]); }\n");
    Expect_failure("outside(2);", 8006, {"0", "1", "b", "outside"});
    Expect_failure("ze_int_t b[2];\nze_int_t i = 2;\nb[i] = 1;", 8006, {"0", "1", "b", "interactive"});
    // So does a sum beyond an int element.
    Exec("PROCEDURE too_big(n) { ze_int_t c[2]; ze_int_t i = 1; c[i] = 2147483647 + i; RETURN(c[i]); }\n");
    EXPECT_EQ(zekb_exec_test::Status("too_big(0);"), 7034);
    ASSERT_EQ(ZEMM_Message::Count(), 2);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7034);
    EXPECT_EQ(ZEMM_Message::Pending(1)->Id(), ZEKB_MSG_FAILURE_IN_RULE);
    ZEMM_Message::Purge();
    Expect_failure("ze_int_t c[2];\ni = 1;\nc[i] = 2147483647 + i;", 7034, {});
}

TEST_F(InterpreterTest, ConditionsInProceduresCompareAsTopLevelConditionsDo)
{
    // IF comparing a variable (a name or an argument) with an int literal:
    // a procedure's body and a top-level statement answer alike for every
    // operator and type of the variable.
    const char* const values[] = {"ze_int_t v0 = 3;",   "ze_int_t v1 = 2;",     "ze_float_t v2 = 3.5;",
                                  "ze_float_t v3 = 3;", "ze_char_t v4 = '10';", "ze_uint_t v5 = 4;"};
    std::string declarations = "ze_int_t walked = 0;\nze_int_t named = 0;\nze_int_t argued = 0;\n";
    for (const char* value : values)
        declarations += std::string(value) + "\n";
    Exec(declarations);
    for (const char* op : {"==", "!=", ">", "<", ">=", "<="}) {
        Exec(std::string("DEACTIVATE('by_argument');\nPROCEDURE by_argument(a) { IF (a ") + op +
             " 3) RETURN(1); ELSE RETURN(2); }\n");
        for (std::size_t i = 0; i < std::size(values); ++i) {
            const std::string v = "v" + std::to_string(i);
            const std::string condition = "(" + v + " " + op + " 3)";
            SCOPED_TRACE(condition);
            Exec("DEACTIVATE('by_name');\nPROCEDURE by_name() { IF " + condition +
                 " RETURN(1); ELSE RETURN(2); }\nwalked = 2;\nIF " + condition + " walked = 1;\nnamed = by_name();\n" +
                 "argued = by_argument(" + v + ");\n");
            EXPECT_EQ(Int("named"), Int("walked"));
            EXPECT_EQ(Int("argued"), Int("walked"));
        }
    }
}

TEST_F(InterpreterTest, TwoElementsOfOneArrayAreComparedAtTheirOwnPositions)
{
    // Evaluating the right operand moves the variable to another element;
    // the left operand keeps the element it named.
    Exec("ze_int_t a[3];\na[0] = 1;\na[1] = 2;\na[2] = 7;\n"
         "STRUCT { ze_int_t v; } s[2];\ns[0].v = 5;\ns[1].v = 6;\n");
    Values({
        {"a[0] < a[1]", "int 1"},
        {"a[1] < a[0]", "int 0"},
        {"a[0] == a[1]", "int 0"},
        {"a[0] - a[1]", "float -1"},
        {"a[2] % a[1]", "int 1"},
        {"a[1] << a[0]", "int 4"},
        {"POW(a[1], a[2])", "int 128"},
        {"a[1] IN (a[0], a[2], 2)", "int 1"},
        {"a[0] IN (a[1], a[2])", "int 0"},
        {"s[0].v < s[1].v", "int 1"},
    });
    Exec("ze_char_t seen = '';\nSWITCH (a[1]) { CASE a: STRCAT(seen, 'first'); DEFAULT: STRCAT(seen, 'other'); }\n");
    EXPECT_EQ(Text("seen"), "other");
}

TEST_F(InterpreterTest, LiteralsSharingACacheSlotKeepTheirValues)
{
    // With one slot every literal evicts the one before it: a literal held
    // as the left operand must survive the right one's evaluation (the
    // sanitizer build sees a freed one), and a loop keeps its figures.
    zekb::Limit_constant_slots(1);
    struct Restore {
        ~Restore() { zekb::Limit_constant_slots(0); }
    } restore;
    Values({
        {"(9 % 4) < 9", "int 1"},
        {"9 % 4", "int 1"},
        {"2.5 < 1.5", "int 0"},
        {"'ab' < 'ac'", "int 1"},
        {"CONCAT('x', 'y', 'z')", "string 'xyz'"},
        {"(7 % 5) + (8 % 3) * 1.5", "float 5"},
    });
    Exec("ze_int_t n = 0;\nze_int_t k;\nFOR (k = 0; k < 1000; k++) { n = n + (k % 7 < 3) + (11 % 4) - 2.5 * 0; }\n");
    EXPECT_EQ(Int("n"), 3429);
}

TEST_F(InterpreterTest, DivisionFailuresAreDivisionErrors)
{
    Exec("ze_float_t f;\nze_int_t i = 4;\nf = 1 / 0;\n");
    EXPECT_TRUE(std::isinf(zekb_exec_test::Float("f")));  // floating division
    // A right operand that cannot be read as a number fails the division.
    Expect_failure("f = i / TODAY();\n", 8011, {});
    // A left operand that cannot be read fails as itself.
    Expect_failure("f = TODAY() / i;\n", 8015, {"<expression>"});
    Expect_failure("f = 2 * (i / TODAY());\n", 8011, {});
}

TEST_F(InterpreterTest, ReturnInTextExecutedByARuleEndsOnlyThatText)
{
    Exec("ze_int_t after = 0;\n"
         "PROCEDURE runs_text() { EXECUTE('RETURN(5);'); after = 1; RETURN(2); }\n"
         "ze_int_t r = runs_text();\n");
    EXPECT_EQ(Int("r"), 2);
    EXPECT_EQ(Int("after"), 1);
    EXPECT_EQ(zekb_exec_test::Stack_depth(), 0);
    // Inside a loop, BREAK in executed text leaves the text, not the loop.
    Exec("ze_int_t n = 0;\nWHILE (n < 3) { n++; EXECUTE('BREAK;'); }\n");
    EXPECT_EQ(Int("n"), 3);
}

TEST_F(InterpreterTest, LogicEvaluatesTheRightSideOnlyWhenNeeded)
{
    Exec("ze_int_t calls = 0;\n"
         "PROCEDURE touch() { calls++; RETURN(1); }\n"
         "ze_int_t r;\n"
         "r = 0 && touch();\n"
         "r = 1 || touch();\n");
    EXPECT_EQ(Int("calls"), 0);
    Exec("r = 1 && touch();\nr = 0 || touch();\n");
    EXPECT_EQ(Int("calls"), 2);
    EXPECT_EQ(Int("r"), 1);
}

TEST_F(InterpreterTest, TextIntrinsicsChangeTheirVariable)
{
    Exec("ze_char_t s = '  Mixed Case  ';\n"
         "ze_char_t t[2];\n"
         "ze_char_t r;\n"
         "MAKEUPPER(s);\n");
    EXPECT_EQ(Text("s"), "  MIXED CASE  ");
    Exec("MAKELOWER(s);\nTRIMLEFT(s);\n");
    EXPECT_EQ(Text("s"), "mixed case  ");
    Exec("TRIMRIGHT(s);\nSTRCPY(t[1], s);\nSTRCAT(t[1], '!');\nr = STRCPY(t[0], 'x');\n");
    EXPECT_EQ(Text("s"), "mixed case");
    EXPECT_EQ(Text("r"), "x");
    ZEKB_Var_c* t = zekb_exec_test::Var("t");
    t->Element(1);
    EXPECT_EQ(std::string(t->String().Text()), "mixed case!");
    // A literal is a temporary: changing it changes nothing else.
    Exec("MAKEUPPER('abc');\n");
}

TEST_F(InterpreterTest, MemsetCopyAndClearWorkFromTheCurrentElement)
{
    Exec("ze_int_t a[5];\nze_int_t b[3];\n"
         "MEMSET(a, 7);\n"
         "MEMSET(a[3], 9, 1);\n"
         "b[0] = 1;\nb[1] = 2;\nb[2] = 3;\n"
         "COPY(a[1], b);\n"
         "CLEAR(b[1], 5);\n");
    ZEKB_Var_c* a = zekb_exec_test::Var("a");
    const int expected_a[] = {7, 1, 2, 3, 7};
    for (int i = 0; i < 5; ++i) {
        a->Element(i);
        EXPECT_EQ(a->Int(), expected_a[i]) << "a[" << i << "]";
    }
    ZEKB_Var_c* b = zekb_exec_test::Var("b");
    const int expected_b[] = {1, 0, 0};
    for (int i = 0; i < 3; ++i) {
        b->Element(i);
        EXPECT_EQ(b->Int(), expected_b[i]) << "b[" << i << "]";
    }
    // Within one array, and CLEAR of the current element only.
    Exec("COPY(a[0], a[2], 2);\nCLEAR(a[4]);\n");
    const int expected_again[] = {2, 3, 2, 3, 0};
    for (int i = 0; i < 5; ++i) {
        a->Element(i);
        EXPECT_EQ(a->Int(), expected_again[i]) << "a[" << i << "]";
    }
}

TEST_F(InterpreterTest, EnumerationsAndDefinesMakeGlobalConstants)
{
    Exec("TYPEDEF ENUM { A, B = 5, C } letters;\n"
         "#DEFINE LIMIT 10\n"
         "#DEFINE NAME 'n'\n"
         "#DEFINE FLAG\n");
    EXPECT_EQ(Int("A"), 0);
    EXPECT_EQ(Int("B"), 5);
    EXPECT_EQ(Int("C"), 6);
    EXPECT_EQ(Int("LIMIT"), 10);
    EXPECT_EQ(Text("NAME"), "n");
    EXPECT_TRUE(zekb_exec_test::Var("FLAG")->Is_int());
    EXPECT_FALSE(zekb_exec_test::Exists("letters"));
    Expect_failure("#DEFINE LIMIT 11", 8014, {"LIMIT", "interactive"});
    EXPECT_EQ(Int("LIMIT"), 10);
}

TEST_F(InterpreterTest, ControlStatementsOutsideTheirPlaceDoNothing)
{
    Exec("ze_int_t x = 1;\nBREAK;\nCONTINUE;\nRETURN;\nRETURN(5);\nSET_RETURN(3);\nx = 2;\n");
    EXPECT_EQ(Int("x"), 2);
    EXPECT_EQ(zekb_exec_test::Stack_depth(), 0);
    // IF without ELSE and a false condition runs nothing.
    Exec("IF (0) x = 3;\nIF (x == 2) x = 4; ELSE x = 5;\n");
    EXPECT_EQ(Int("x"), 4);
}

TEST_F(InterpreterTest, RunTimeErrorsSignalTheirMessages)
{
    Expect_failure("ABORT('stopped by rule');", 7031, {"stopped by rule"});
    Expect_failure("x = nowhere + 1;", 8007, {"nowhere", "interactive"});
    Exec("PROCEDURE p::uses() { ze_int_t y; y = missing_one; }\n");
    Expect_failure("p::uses();", 8007, {"missing_one", "p::uses"});
    Exec("STRUCT { ze_int_t f; } st;\nze_int_t arr[2];\n");
    Expect_failure("arr[2] = 1;", 8006, {"0", "1", "arr", "interactive"});
    Expect_failure("st.g = 1;", 8007, {"st.g", "interactive"});
    Expect_failure("x = -TODAY();", 8015, {"<expression>"});
    Expect_failure("x = STRLEN(5);", 8015, {"<expression>"});
    // EXIT ends the run with the end-of-input status, without a message
    // (the input preprocessor takes an EXIT line itself, so the node is made
    // here).
    zepr_tree* exit_node = nullptr;
    ZEPR_TreeOps::Build_node(&exit_node, 0);
    exit_node->opcode = 215;
    EXPECT_EQ(zekb_test::Status_of([&] { ZEKB_Engine::Execute_statement(exit_node); }), 7023);
    ZEPR_TreeOps::Release_tree(exit_node);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    // Nothing is left on the operand stack by the failures.
    EXPECT_EQ(zekb_exec_test::Stack_depth(), 0);
}

TEST_F(InterpreterTest, CancelStopsAtTheNextStatementList)
{
    Exec("ze_int_t n = 0;\nRULE counted() { n++; }\n");
    zekb::g_state.m_ctrl_c_pressed = 1;
    const long status = zekb_exec_test::Status("counted();");
    zekb::g_state.m_ctrl_c_pressed = 0;
    EXPECT_EQ(status, ZEEX_CANCELLED);
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), ZEEX_CANCELLED);
    ZEMM_Message::Purge();
    EXPECT_EQ(Int("n"), 0);
    Exec("counted();\n");
    EXPECT_EQ(Int("n"), 1);
}

TEST_F(InterpreterTest, OnExitIsRecordedAndRunWhenTheLastHandleGoes)
{
    Exec("ON EXIT x_at_exit = 1;\n");
    ASSERT_NE(zekb::g_state.m_exit, nullptr);
    Exec("ON EXIT PRINT 'bye';\n");
    zekb_exec_test::Output out;
    delete m_engine;
    m_engine = new ZEKB_Engine;
    EXPECT_EQ(out.Text(), "<expression> = bye\n");
}

TEST_F(InterpreterTest, EngineStatementsSetTheirSwitches)
{
    Exec("SET SCOPE GLOBAL\nSET TRACE\nSET SOURCE_TRACE\nSET ACTIVATE BINARY\n");
    EXPECT_EQ(zekb::g_state.m_default_scope, ZEKB_SCOPE_GLOBAL);
    EXPECT_EQ(zekb::g_state.m_rule_trace, 1);
    EXPECT_EQ(zekb::g_state.m_source_trace, 1);
    EXPECT_EQ(zekb::g_state.m_activate_style, 1);
    Exec("SET SCOPE LOCAL\nSET NOTRACE\nSET NOSOURCE_TRACE\nSET ACTIVATE SOURCE\n");
    EXPECT_EQ(zekb::g_state.m_default_scope, ZEKB_SCOPE_LOCAL);
    EXPECT_EQ(zekb::g_state.m_rule_trace, 0);
    EXPECT_EQ(zekb::g_state.m_source_trace, 0);
    EXPECT_EQ(zekb::g_state.m_activate_style, 2);

    // EXECUTE runs text; "*name" runs the text a variable holds.
    Exec("ze_char_t code = 'ze_int_t made = 3;';\nEXECUTE('ze_int_t run = 2;');\n*code;\n");
    EXPECT_EQ(Int("run"), 2);
    EXPECT_EQ(Int("made"), 3);
    // DROP VARIABLES keeps the permanent ones.
    Exec("DROP VARIABLES\n");
    EXPECT_FALSE(zekb_exec_test::Exists("run"));
    EXPECT_TRUE(zekb_exec_test::Exists("true"));
    // PRINT writes the value with a header.
    zekb_exec_test::Output out;
    Exec("PRINT 'a' 'b';\nPRINT 2.5;\n");
    EXPECT_EQ(out.Text(), "<expression> = ab\n<expression> = 2.5\n");
}

}  // namespace
