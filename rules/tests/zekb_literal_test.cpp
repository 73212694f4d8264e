// Whole literals beyond the int range (2147483648 to 4294967295, written in
// decimals, with an exponent, with a fraction of zero or in hexadecimal):
// each evaluates to its own value in arithmetic, comparisons, negation and
// assignments, alike as a top-level statement, folded by the optimizer and
// in a procedure's body.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "zekb_exec_support.h"

using zekb_exec_test::Exec;
using zekb_exec_test::Float;
using zekb_exec_test::Int;

namespace {

class LiteralTest : public zekb_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Exec("ze_float_t r;\nze_int_t i = 5;\nze_uint_t u = 5;\nze_int_t ti;\nze_uint_t tu;\nze_float_t tf;\n");
    }
};

struct Literal {
    const char* text;
    double value;
};

const Literal kLiterals[] = {
    {"2147483647", 2147483647.0}, {"2147483648", 2147483648.0}, {"3000000000", 3e9},          {"3e9", 3e9},
    {"3000000000.0", 3e9},        {"4294967295", 4294967295.0}, {"4294967296", 4294967296.0}, {"-3000000000", -3e9},
    {"0x80000000", 2147483648.0}, {"0xFFFFFFFF", 4294967295.0},
};

// The expression with every L replaced by the literal.
std::string With(const std::string& pattern, const std::string& literal)
{
    std::string out;
    for (const char c : pattern) {
        if (c == 'L')
            out += "(" + literal + ")";
        else
            out += c;
    }
    return out;
}

// The ways a statement runs: as the tree walk takes it, folded by the
// optimizer, in a procedure's body, and in a body loaded with the
// optimizer on (as a binary rule file holds it).
std::string Walked(const std::string& s)
{
    return s + "\n";
}
std::string Folded(const std::string& s)
{
    return "SET OPTIMIZE\n" + s + "\nSET NOOPTIMIZE\n";
}
std::string In_body(const std::string& s)
{
    return "DEACTIVATE('lit');\nPROCEDURE lit() { " + s + " }\nlit();\n";
}
std::string In_folded_body(const std::string& s)
{
    return "DEACTIVATE('lit');\nSET OPTIMIZE\nPROCEDURE lit() { " + s + " }\nSET NOOPTIMIZE\nlit();\n";
}

const struct Way {
    const char* name;
    std::string (*text)(const std::string&);
} kWays[] = {{"walked", Walked}, {"folded", Folded}, {"in a body", In_body}, {"in a folded body", In_folded_body}};

TEST_F(LiteralTest, WideLiteralsKeepTheirValueInEveryOperation)
{
    const struct Operation {
        const char* pattern;
        std::function<double(double)> expected;
    } operations[] = {
        {"L", [](double v) { return v; }},
        {"L + 1", [](double v) { return v + 1; }},
        {"0 - L", [](double v) { return -v; }},
        {"-L", [](double v) { return -v; }},
        {"L * 2", [](double v) { return v * 2; }},
        {"L / 4", [](double v) { return v / 4; }},
        {"i - L", [](double v) { return 5 - v; }},
        {"L > 5", [](double v) { return v > 5; }},
        {"L < 2147483648", [](double v) { return v < 2147483648.0; }},
        {"1.0 < L", [](double v) { return 1 < v; }},
        {"i < L", [](double v) { return 5 < v; }},
        {"i >= L", [](double v) { return 5 >= v; }},
        {"i != L", [](double v) { return 5 != v; }},
        {"u < L", [](double v) { return 5 < v; }},
        {"IS_INT(L)", [](double v) { return v == 2147483647.0; }},
    };
    for (const Literal& literal : kLiterals) {
        for (const Operation& operation : operations) {
            const std::string expression = With(operation.pattern, literal.text);
            for (const Way& way : kWays) {
                SCOPED_TRACE(expression + " " + way.name);
                Exec("r = 12345;\n");
                EXPECT_EQ(zekb_exec_test::Status(way.text("r = " + expression + ";")), 0);
                ZEMM_Message::Purge();
                EXPECT_EQ(Float("r"), operation.expected(literal.value));
            }
        }
    }
}

TEST_F(LiteralTest, AssignmentsTakeAWideLiteralWhereItFitsAndRefuseItElsewhere)
{
    for (const Literal& literal : kLiterals) {
        const double v = literal.value;
        const struct Target {
            const char* name;
            const char* type;
            bool fits;
        } targets[] = {
            {"ti", "ze_int_t", v >= -2147483648.0 && v <= 2147483647.0},
            {"tu", "ze_uint_t", v >= 0 && v <= 4294967295.0},
            {"tf", "ze_float_t", true},
        };
        for (const Target& target : targets) {
            const std::string name = target.name;
            for (const Way& way : kWays) {
                SCOPED_TRACE(name + " = " + literal.text + " " + way.name);
                Exec(name + " = 7;\n");
                const long status = zekb_exec_test::Status(way.text(name + " = " + literal.text + ";"));
                ZEMM_Message::Purge();
                EXPECT_EQ(status, target.fits ? 0 : 7034);
                EXPECT_EQ(Float(target.name), target.fits ? v : 7);
            }
            // A declaration's initial value alike.
            SCOPED_TRACE(std::string(target.type) + " d = " + literal.text);
            const long status = zekb_exec_test::Status(std::string(target.type) + " d = " + literal.text + ";\n");
            ZEMM_Message::Purge();
            EXPECT_EQ(status, target.fits ? 0 : 7034);
            if (target.fits) {
                EXPECT_EQ(Float("d"), v);
            }
            zekb_exec_test::Status("RELEASE VARIABLE d;\n");
            ZEMM_Message::Purge();
        }
    }
}

TEST_F(LiteralTest, MostNegativeIntAndMasksStayInts)
{
    // -2147483648 is the int it always was; a hexadecimal mask reads its bits.
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        EXPECT_EQ(zekb_exec_test::Status(way.text("ti = IS_INT(-2147483648) + 10 * (-2147483648 < 0);")), 0);
        EXPECT_EQ(Int("ti"), 11);
        EXPECT_EQ(zekb_exec_test::Status(way.text("tu = 0xFFFFFFFF & 0x80000001;")), 0);
        EXPECT_EQ(Float("tu"), 2147483649.0);
        EXPECT_EQ(zekb_exec_test::Status(way.text("ti = i & 0xFFFFFFFF;")), 0);
        EXPECT_EQ(Int("ti"), 5);
    }
    // A SWITCH on an int passes over a label it cannot hold.
    Exec("SWITCH (i) { CASE 3000000000: ti = 1; BREAK; CASE 5: ti = 2; BREAK; }\n");
    EXPECT_EQ(Int("ti"), 2);
}

TEST_F(LiteralTest, ProceduresReturnNumbersBeyondTheIntRange)
{
    // Such a number is the procedure's result, not a status code: returning
    // it, as a literal, arithmetic, an argument or with SET_RETURN, by a
    // call taken as a number or as a value, keeps it.
    Exec("PROCEDURE literal() { RETURN(3000000000); }\n"
         "PROCEDURE twice(n) { RETURN(n * 2); }\n"
         "PROCEDURE same(n) { RETURN(n); }\n"
         "PROCEDURE kept(n) { SET_RETURN(n * 2); }\n"
         "PROCEDURE walked() { ze_float_t v = 4000000000; RETURN(v); }\n");
    const struct {
        const char* call;
        double value;
    } cases[] = {
        {"literal()", 3e9},         {"twice(2000000000)", 4e9},
        {"same(3000000000)", 3e9},  {"kept(2000000000)", 4e9},
        {"walked()", 4e9},          {"twice(2000000000) + 1", 4000000001.0},
        {"CONCAT(literal())", 3e9}, {"same(-3000000000) * 1", -3e9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(zekb_exec_test::Status(std::string("r = ") + c.call + ";\n"), 0);
        ZEMM_Message::Purge();
        EXPECT_EQ(Float("r"), c.value);
    }
}

}  // namespace
