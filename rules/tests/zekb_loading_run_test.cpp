// Loading and the intrinsics through the interpreter: a knowledge base run
// from source and from its compiled file gives the same results, COMPILE and
// ACTIVATE as statements, the intrinsics in rule text, and the statements
// that restricted mode refuses.
#include <string>

#include "zekb_exec_support.h"
#include "zekb_loading_support.h"
#include "zekb_test_support.h"

using zekb_exec_test::Exec;
using zekb_exec_test::Expect_failure;
using zekb_exec_test::Int;
using zekb_exec_test::Text;
using zekb_exec_test::Value;
using zekb_test::Scratch;
using zekb_test::Setting;

namespace {

// The results to expect are worked out by hand: total sums the squares 0 + 1 + 4 + 9 + 16 = 30,
// SUBSTR counts from 0 and so yields 'cde', and TOKENIZE keeps the empty piece between the two
// commas. In 6 & 3 | 8 the right side groups first: 3 | 8 is 11, and 6 & 11 is 2, where C would
// give 10.
const char kKnowledgeBase[] = "RULE main() {\n"
                              "  total = 0;\n"
                              "  FOR (i = 0; i < 5; i++) total = total + lib::square(i);\n"
                              "  PRINT 'only from source';\n"
                              "  TOKENIZE(parts, 'a,b,,c', ',');\n"
                              "  SPRINTF(report, '%1 of %2: %3', total, 30, SUBSTR('abcdef', 2, 3));\n"
                              "  bits = 6 & 3 | 8;\n"
                              "  IF (PROCEDURE_EXISTS(lib::square)) found = 1;\n"
                              "  RETURN(success);\n"
                              "}\n"
                              "PROCEDURE lib::square(x) { RETURN(x * x); }\n";

class LoadingRunTest : public zekb_test::EngineTest {
protected:
    // The variables are declared before main() runs because the rule assigns to them and the test
    // reads them afterwards. The rules must already be activated.
    void Run_main() { Exec("ze_int_t total, i, bits, found;\nze_char_t parts[4], report;\nmain();\n"); }

    // GoogleTest builds a new fixture object for each test, so each has its own Scratch; the check
    // of the exact file names in the restricted mode test relies on this.
    Scratch m_scratch;
};

TEST_F(LoadingRunTest, SourceAndCompiledKnowledgeBasesGiveTheSameResults)
{
    const std::string source = m_scratch.Write("kb.krl", kKnowledgeBase);
    const std::string binary = m_scratch.Path("kb.zkb");
    std::string results[2];
    std::string printed[2];
    for (int pass = 0; pass < 2; ++pass) {
        // Only the second pass compiles, from the same source text, and then switches ACTIVATE to
        // binary files.
        if (pass == 1)
            Exec("COMPILE '" + source + "' '" + binary + "'\nSET ACTIVATE BINARY\n");
        // Declared inside the loop, so each pass collects its own printed text.
        zekb_exec_test::Output output;
        Exec("ACTIVATE('*::*', '" + (pass == 0 ? source : binary) + "');\n");
        Run_main();
        results[pass] = Value("total") + "|" + Text("report") + "|" + Value("bits") + "|" + Value("found");
        for (long k = 0; k < 4; ++k)
            results[pass] += "|" + Value("parts[" + std::to_string(k) + "]");
        printed[pass] = output.Text();
        // The rules and the ACTIVATE setting are reset so that the next pass, and its COMPILE, do
        // not start from what this one loaded.
        Exec("DROP ALL\nSET ACTIVATE SOURCE\n");
    }
    EXPECT_EQ(results[0], "int 30|30 of 30: cde|int 2|int 1|string 'a'|string 'b'|string ''|string 'c'");
    EXPECT_EQ(results[1], results[0]);
    // The compiled rules run optimized: PRINT does nothing.
    EXPECT_EQ(printed[0], "<expression> = only from source\n");
    EXPECT_EQ(printed[1], "");
}

TEST_F(LoadingRunTest, IntrinsicsInRuleText)
{
    // Each call appends its digit to calls, which records the order: count(1) makes it 1, then
    // count(4) makes it 1 * 10 + 4 = 14. Left to right would give 41.
    Exec("ze_int_t calls;\n"
         "PROCEDURE count(v) { calls = calls * 10 + v; RETURN(v); }\n"
         "ze_uint_t r = count(4) | count(1);\n");
    // The right operand of a bit operation is evaluated first.
    EXPECT_EQ(Int("calls"), 14);
    EXPECT_EQ(Value("r"), "uint 5");
    EXPECT_EQ(Value("MIN(3, 1, 2)"), "int 1");
    // One float among the arguments makes the result a float, even when the int is the larger.
    EXPECT_EQ(Value("MAX(2.5, 7)"), "float 7");
    // Positions count from 0.
    EXPECT_EQ(Value("LOCATE('abcabc', 'ca')"), "int 2");
    EXPECT_EQ(Value("EXISTS(nothing)"), "int 0");
    Exec("ze_int_t gone = 1;\nRELEASE VARIABLE gone;\n");
    EXPECT_EQ(Value("EXISTS(gone)"), "int 0");
    Expect_failure("RELEASE VARIABLE success;", 8120, {"success", "interactive"});
    // The command false exits with status 1, which the message has to report along with the
    // command text.
    Expect_failure("SHELL false", 8121, {" false", "1"});
    Expect_failure("x = GET_TEXT(1) + UNKNOWN_CALL(1);", 8022, {"UNKNOWN_CALL"});
}

TEST_F(LoadingRunTest, SetOutputTakesOnlyNewOrAppendedFiles)
{
    // The mode follows the file's expression (two adjacent literals would
    // be one text).
    Exec("ze_char_t file = '" + m_scratch.Path("out.txt") + "';\n");
    Expect_failure("SET OUTPUT file 'r+'", 8123, {"r+"});
    Expect_failure("SET OUTPUT file 'w+'", 8123, {"w+"});
    Exec("SET OUTPUT file 'w'\nPRINTF('one');\nSET NOOUTPUT\n");
    // Appending must keep what 'w' wrote, hence "onetwo" below.
    Exec("SET OUTPUT file 'a'\nPRINTF('two');\nSET NOOUTPUT\n");
    EXPECT_EQ(m_scratch.Read("out.txt"), "onetwo");
}

TEST_F(LoadingRunTest, RestrictedModeRefusesEachListedStatement)
{
    const std::string source = m_scratch.Write("kb.krl", "RULE r() { }\n");
    const std::string included = m_scratch.Write("inc.krl", "ze_int_t included = 1;\n");
    struct Refused {
        std::string text;
        const char* statement;
    };
    // The statements that would create a file aim at the scratch directory, and the included file
    // would set a variable, so one that ran despite the error would leave a trace for the checks
    // below. The @ and #INCLUDE forms are reported under the name EXECUTE_FILE.
    const Refused cases[] = {
        {"SHELL touch '" + m_scratch.Path("shell") + "'", "SHELL"},
        {"ADD_PACKAGE('zekbtestpkg', 'zekbtestpkg');", "ADD_PACKAGE"},
        {"SET OUTPUT '" + m_scratch.Path("out") + "'", "SET OUTPUT"},
        {"EXECUTE_FILE('" + included + "');", "EXECUTE_FILE"},
        {"@" + included, "EXECUTE_FILE"},
        {"#INCLUDE '" + included + "'", "EXECUTE_FILE"},
        {"COMPILE '" + source + "' '" + m_scratch.Path("kb.zkb") + "'", "COMPILE"},
    };
    ZEKB_Engine::Restricted(1);
    for (const Refused& c : cases)
        Expect_failure(c.text, 8122, {c.statement});
    // What restricted mode leaves alone still runs.
    Exec("ze_int_t allowed = LOCATE('abc', 'c');\nEXECUTE('allowed = allowed + 1;');\n");
    // Switched off before the checks, since EXECUTE_FILE has to work again at the end.
    ZEKB_Engine::Restricted(0);
    // LOCATE gives 2 and the EXECUTE adds 1.
    EXPECT_EQ(Int("allowed"), 3);
    EXPECT_FALSE(zekb_exec_test::Exists("included"));
    EXPECT_EQ(m_scratch.Names(), (std::vector<std::string>{"inc.krl", "kb.krl"}));
    // Unrestricted, the same file runs.
    Exec("EXECUTE_FILE('" + included + "');\n");
    // Success with the same file shows that the refusals above came from the mode and not from the
    // file.
    EXPECT_EQ(Int("included"), 1);
}

}  // namespace
