// Tests of the front ends, the debugger with a recording host, the inference
// statements, the listings (golden files) and the console driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ze_scratch_dir.h"
#include "zekb_debug.h"
#include "zekb_depend.h"
#include "zekb_exec_support.h"
#include "zekb_frontend.h"
#include "zekb_state.h"
#include "ze_utf8_cases.h"
#include "zemm_message.h"
#include "zesb_symbol.h"

using zekb_exec_test::Exec;
using zekb_exec_test::Output;
using zekb_test::Expect_error;
using zekb_test::Setting;
using zekb_test::Status_of;

namespace {

class Access : public ZEKB_Engine {
public:
    using ZEKB_Engine::Dump;
    using ZEKB_Engine::Dump_variables;
    using ZEKB_Engine::Print_data;
};

std::string Golden(const char* name)
{
    std::ifstream in(std::string(ZE_TEST_DATA) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The test program's files, in a directory of its own removed at exit.
const ZeScratchDir& Program_scratch()
{
    static const ZeScratchDir dir;
    return dir;
}

std::string Temp_file(const std::string& name, const std::string& text)
{
    const std::string path = Program_scratch().Path(name);
    std::ofstream(path) << text;
    return path;
}

// The recording host: every callback appends one entry.
std::vector<std::string> g_calls;
void Host_buf(ZEKB_Debug& b)
{
    g_calls.push_back("buf " + std::string(b.Name().Text()));
}
void Host_line(long line)
{
    g_calls.push_back("line " + std::to_string(line));
}
void Host_break(long line)
{
    g_calls.push_back("break " + std::to_string(line));
}
void Host_cancel(long line, long flag)
{
    g_calls.push_back("cancel " + std::to_string(line) + "," + std::to_string(flag));
}

class FrontTest : public zekb_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        g_calls.clear();
        ZEKB_Engine::Set_buf_cb(Host_buf);
        ZEKB_Engine::Set_line_cb(Host_line);
        ZEKB_Engine::Set_break_cb(Host_break);
        ZEKB_Engine::Can_break_cb(Host_cancel);
    }
};

}  // namespace

TEST_F(FrontTest, ListingsMatchTheirGoldenFiles)
{
    Exec("GLOBAL ze_int_t zeta = 1;\nGLOBAL ze_float_t alpha[3];\n"
         "GLOBAL STRUCT pt { ze_int_t x; ze_char_t label; } point;\n"
         "TYPEDEF ze_int_t counter_t;\n");
    Output out;
    Access::Dump_variables();
    EXPECT_EQ(out.Text(), Golden("dump_variables.txt"));
    out.Clear();
    Exec("PRINT 2.5;\nPRINT 3.0 * 1.0;\nPRINT 0.0000001;\nPRINT '';\nPRINT point;\n");
    EXPECT_EQ(out.Text(), Golden("print_data.txt"));
}

// A call's arguments are listed under their dummy names as that call's,
// once for each call of a recursion (a text argument passed by reference
// too, whose variable keeps its own name and scope), its locals as local
// to it.
TEST_F(FrontTest, VariablesNameACallsArgumentsAsItsOwn)
{
    Exec("GLOBAL ze_char_t label = 'x';\nGLOBAL ze_float_t start = 3;\n"
         "PROCEDURE fact(n, text)\n{\n  ze_int_t here = 1;\n"
         "  IF (n <= 1) { EXECUTE('SHOW VARIABLES'); RETURN(1); }\n"
         "  RETURN(n * fact(n - 1, text));\n}\n");
    Output out;
    Exec("ze_float_t f = fact(start, label);\n");
    auto line = [](const std::string& name, const std::string& type, const std::string& scope) {
        std::string text = "  " + name + "  ";
        text.resize(std::max<std::size_t>(text.size(), 32), ' ');
        text += "  " + type;
        text.resize(std::max<std::size_t>(text.size(), 60), ' ');
        return "\n" + text + scope + "\n";
    };
    auto count = [&out](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = out.Text().find(text); at != std::string::npos; at = out.Text().find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(line("n", "ze_float_t", "argument of fact")), 3u) << out.Text();
    EXPECT_EQ(count(line("text", "ze_char_t", "argument of fact")), 3u) << out.Text();
    EXPECT_EQ(count(line("here", "ze_int_t", "local to fact")), 3u) << out.Text();
    EXPECT_EQ(count(line("label", "ze_char_t", "global")), 1u) << out.Text();
    EXPECT_EQ(out.Text().find("top level"), std::string::npos) << out.Text();
}

TEST_F(FrontTest, DumpWritesStackOnlyOrEverything)
{
    const std::string path = Program_scratch().Path("dump.txt");
    FILE* f = std::fopen(path.c_str(), "w");
    Access::Dump(f, 1);
    std::fclose(f);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str().rfind("Rule engine state\nCall stack\n", 0), 0u) << s.str();
    EXPECT_EQ(s.str().find("Variables"), std::string::npos);
}

TEST_F(FrontTest, BuffersBreakpointsAndHostCallbacks)
{
    std::string statements = "ze_int_t a = 1;\n";
    for (int i = 2; i <= 12; ++i)
        statements += "a = " + std::to_string(i) + ";\n";
    const std::string file = Temp_file("dbg.krl", statements);
    Exec("LOAD_BUFFER one '" + file + "';\n");
    ASSERT_NE(ZEKB_Engine::Find_buffer(ZEST_String("one")), nullptr);
    ZEKB_Debug* b = ZEKB_Engine::Find_buffer(ZEST_String("one"));
    EXPECT_EQ(b->Line_count(), 12u);
    EXPECT_EQ(std::string(b->Buffer()).substr(0, 27), " [0001]   ze_int_t a = 1;\r\n");
    EXPECT_TRUE(g_calls.empty());  // loading does not display

    Exec("GOTO one 5000;\n");
    EXPECT_EQ(b->Current_line(), 12u);
    Exec("SET BREAK one 2;\nSET BREAK one 2;\nCANCEL one 2;\n");
    EXPECT_EQ((std::vector<std::string>{"buf one", "line 12", "break 2", "cancel 2,1"}), g_calls);
    EXPECT_EQ(b->Break_count(), 0);

    for (int i = 1; i <= 10; ++i)
        Exec("SET BREAK one " + std::to_string(i) + ";\n");
    Expect_error([] { Exec("SET BREAK one 11;\n"); }, 8028, {"10"});
    EXPECT_EQ(b->Break_count(), 10);
    Exec("CANCEL BREAKS / ALL *\n");
    EXPECT_EQ(b->Break_count(), 0);
    EXPECT_EQ(zekb::g_state.m_ignore_inline_debug, 1);

    Exec("UNLOAD_BUFFER *;\n");
    EXPECT_EQ(zekb::g_state.m_current_buffer, nullptr);
    EXPECT_EQ(g_calls.back(), "buf No Active Source");
    Expect_error([] { Exec("DROP BUFFERS\n"); }, 8009, {"*"});
    // DROP ALL drops whatever is there, with or without buffers.
    Exec("ze_int_t kept = 1;\nDROP ALL\n");
    EXPECT_FALSE(zekb_exec_test::Exists("kept"));
    Expect_error([] { Exec("SET BREAK 12;\n"); }, 8009, {"current"});
}

// The check before each statement is skipped while no breakpoint exists:
// the count it reads must follow every buffer, its copies included.
TEST_F(FrontTest, TheBreakpointCountFollowsBuffersAndTheirCopies)
{
    const long before = ZEKB_Debug::Breaks_set();
    {
        ZEKB_Debug a;
        a.Set_break(3);
        a.Set_break(4);
        EXPECT_EQ(ZEKB_Debug::Breaks_set(), before + 2);
        {
            ZEKB_Debug copy(a);
            ZEKB_Debug other;
            other.Set_break(9);
            other = a;
            EXPECT_EQ(ZEKB_Debug::Breaks_set(), before + 6);
            other.Cancel_all_breaks();
            EXPECT_EQ(ZEKB_Debug::Breaks_set(), before + 4);
        }
        EXPECT_EQ(ZEKB_Debug::Breaks_set(), before + 2);
        a.Cancel_break(3);
        EXPECT_EQ(ZEKB_Debug::Breaks_set(), before + 1);
    }
    EXPECT_EQ(ZEKB_Debug::Breaks_set(), before);
}

TEST_F(FrontTest, StepCountsAndGoAtTheDebugPrompt)
{
    zekb::g_state.m_debug_in_progress = 1;
    Exec("STEP 3\n");
    EXPECT_EQ(zekb::g_state.m_step_count, 3);
    Exec("STEP 0\n");
    EXPECT_EQ(zekb::g_state.m_step_count, 0);
    EXPECT_EQ(zekb::g_state.m_step_in_progress, 1);
    Exec("GO\n");
    EXPECT_EQ(zekb::g_state.m_step_in_progress, 0);
    zekb::g_state.m_debug_in_progress = 0;
    Exec("STEP 4\n");  // at the normal prompt: only step over
    EXPECT_EQ(zekb::g_state.m_step_count, 0);
    EXPECT_EQ(zekb::g_state.m_step_over, 1);
}

TEST_F(FrontTest, InferenceMatchesAndEndsTheRule)
{
    Exec("ze_int_t hits = 0;\nRULE ok() { RETURN (success); }\n"
         "RULE plain() { ze_int_t z = 0; }\n"
         "RULE top() { DEPENDS ON RULE ok (SUCCESS, ERROR); hits = 1;"
         " DEPENDS ON RULE plain (SUCCESS) { ON MATCH hits = 5; ON NOMATCH hits = 2; }"
         " INFER DATA hits == 7; hits = 3; }\n"
         "top();\n");
    Output out;
    Exec("PRINT hits;\n");
    EXPECT_EQ(out.Text(), "hits = 2\n");  // the false INFER DATA ended top
    Exec("RULE self() { DEPENDS ON RULE self (SUCCESS); }\n");
    Expect_error([] { Exec("self();\n"); }, 8044, {"self"});
    Expect_error([] { Exec("DEPENDS ON RULE nowhere (SUCCESS);\n"); }, 8001, {"nowhere", "interactive"});
}

TEST_F(FrontTest, InferenceReadsTheLoadedDependencyEntry)
{
    Exec("ze_int_t hits = 0;\nRULE ok() { RETURN (success); }\n"
         "RULE top() { ON NOMATCH misses = misses + 1; DEPENDS ON RULE ok (SUCCESS); hits = hits + 1; }\n"
         "ze_int_t misses = 0;\n");
    auto* top = static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, ZEST_String("top")));
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->depends_count, 1);
    ASSERT_EQ(top->depends[0].used, 1);
    EXPECT_EQ(top->depends[0].status_mask, 1);
    Exec("top();\n");
    EXPECT_EQ(zekb_exec_test::Int("misses"), 0);
    // The entry, not the statement's text, says what matches: with no
    // expected outcome left the rule-level ON NOMATCH runs.
    top->depends[0].status_mask = 0;
    Exec("top();\n");
    EXPECT_EQ(zekb_exec_test::Int("misses"), 1);
    EXPECT_EQ(zekb_exec_test::Int("hits"), 2);
}

// BEFORE and AFTER INFERENCE run around the dependency on every run, from
// the loaded entry as from a statement typed at the front end; a subclause
// nested in an ON MATCH statement is the one the search finds first.
TEST_F(FrontTest, InferenceRunsItsSubclausesOnEveryRun)
{
    Exec("ze_char_t trail = '';\nRULE dep() { STRCAT(trail, 'd'); RETURN (success); }\n"
         "RULE top() { DEPENDS ON RULE dep (SUCCESS) {"
         " AFTER INFERENCE STRCAT(trail, 'a'); BEFORE INFERENCE STRCAT(trail, 'b'); } }\n"
         "RULE nested() { DEPENDS ON RULE dep (SUCCESS) {"
         " ON MATCH { DEPENDS ON RULE dep (ERROR) { BEFORE INFERENCE STRCAT(trail, 'n'); ON NOMATCH STRCAT(trail, "
         "'-'); } "
         "} } }\n"
         "top();\ntop();\n");
    EXPECT_EQ(zekb_exec_test::Text("trail"), "bdabda");
    Exec("trail = '';\nDEPENDS ON RULE dep (SUCCESS) { BEFORE INFERENCE STRCAT(trail, 'b'); AFTER INFERENCE "
         "STRCAT(trail, "
         "'a'); }\n");
    EXPECT_EQ(zekb_exec_test::Text("trail"), "bda");
    Exec("trail = '';\nnested();\n");
    EXPECT_EQ(zekb_exec_test::Text("trail"), "ndnd-");
}

// A statement's BEFORE and AFTER INFERENCE are the first of each that a
// search of the whole statement meets: an AFTER INFERENCE nested in the ON
// MATCH clause comes before the statement's own when that clause is written
// first, while the BEFORE INFERENCE is still the statement's own.
TEST_F(FrontTest, InferenceTakesTheFirstSubclauseOfEachKind)
{
    Exec("ze_char_t trail = '';\nRULE dep() { STRCAT(trail, 'd'); RETURN (success); }\n"
         "RULE mixed() { DEPENDS ON RULE dep (SUCCESS) {"
         " ON MATCH { DEPENDS ON RULE dep (SUCCESS) { AFTER INFERENCE STRCAT(trail, 'x'); } }"
         " BEFORE INFERENCE STRCAT(trail, 'b'); AFTER INFERENCE STRCAT(trail, 'a'); } }\n"
         "mixed();\n");
    EXPECT_EQ(zekb_exec_test::Text("trail"), "bdxdx");
    Exec("trail = '';\nmixed();\n");
    EXPECT_EQ(zekb_exec_test::Text("trail"), "bdxdx");
}

TEST_F(FrontTest, TerminalGoesOnAfterAnErrorAndBufferEndsWithIt)
{
    // A buffer run while another handle lives ends at the failure.
    EXPECT_EQ(Status_of([] { ZEKB_Engine::Execute_buffer(ZEST_String("ze_int_t q = 1;\nq = nope;\nq = 3;\n")); }),
              8007);
    ZEMM_Message::Purge();
    EXPECT_EQ(Status_of([] { ZEKB_Engine::Execute_buffer(ZEST_String("q = = 1;\n")); }), 7064);
    ZEMM_Message::Purge();
}

TEST_F(FrontTest, InferenceFollowsTheRuleTableBetweenAndWithinRuns)
{
    // The statement keeps the rule it found; a redefinition, a drop and a
    // rule defined by the BEFORE INFERENCE clause itself must be seen.
    Exec("ze_int_t seen = 0;\nRULE dep() { seen = seen + 1; RETURN (success); }\n"
         "RULE top() { DEPENDS ON RULE dep (SUCCESS) { ON MATCH seen = seen + 10; } }\n"
         "top();\ntop();\n");
    EXPECT_EQ(zekb_exec_test::Int("seen"), 22);
    ZEKB_Engine::Drop_rules(0, ZEST_String("dep"));
    Exec("RULE dep() { seen = seen + 100; RETURN (error); }\ntop();\n");
    EXPECT_EQ(zekb_exec_test::Int("seen"), 122);  // no match: top ended
    ZEKB_Engine::Drop_rules(0, ZEST_String("dep"));
    Expect_error([] { Exec("top();\n"); }, 8001, {"dep", "top"});
    ZEMM_Message::Purge();
    Exec("RULE dep() { seen = seen + 1000; RETURN (success); }\n"
         "RULE again() { DEPENDS ON RULE dep (SUCCESS) { BEFORE INFERENCE EXECUTE('RULE late() { }'); } }\n"
         "again();\n");
    EXPECT_EQ(zekb_exec_test::Int("seen"), 1122);
}

TEST(ConsoleDriver, CommandLineTable)
{
    ZEKB_Engine engine;
    EXPECT_EQ(engine.Main(ZEST_String("-C \"{ ze_int_t x1 = 1; ze_int_t y1 = 2; }\"")), 0);
    EXPECT_NE(ZEKB_Engine::Locate_variable(ZEST_String("y1"), nullptr), nullptr);
    // -C wins over -K; options in any case.
    EXPECT_EQ(engine.Main(ZEST_String("-k /no/such/file -cmd \"ze_int_t x2 = 1;\"")), 0);
    EXPECT_EQ(engine.Main(ZEST_String("-L a b c -c \"ze_int_t x3 = 1;\"")), 0);
    EXPECT_NE(ZEKB_Engine::Locate_variable(ZEST_String("x3"), nullptr), nullptr);
    // Unknown option: nothing runs.
    EXPECT_EQ(engine.Main(ZEST_String("-C \"ze_int_t x4 = 1;\" -Xyz")), 1);
    EXPECT_EQ(ZEKB_Engine::Locate_variable(ZEST_String("x4"), nullptr), nullptr);
    EXPECT_EQ(engine.Main(ZEST_String("stray")), 1);
    // Beyond nine words nothing is seen (the tenth would be an error).
    EXPECT_EQ(engine.Main(ZEST_String("-L 1 2 3 4 5 6 -C \"ze_int_t x5 = 1;\" stray")), 0);
    EXPECT_NE(ZEKB_Engine::Locate_variable(ZEST_String("x5"), nullptr), nullptr);
    // An empty statement text: the plain engine's own loop does nothing.
    EXPECT_EQ(engine.Main(ZEST_String("-C \"\"  ")), 0);
    {
        Setting init("kb_init_file", "/no/such/init");
        EXPECT_EQ(engine.Main(ZEST_String("-C \"ze_int_t x6 = 1;\"")), 0);
    }
    ZEMM_Message::Purge();
}

TEST(ConsoleDriver, CommandLineWordsKeepOddUtf8Whole)
{
    // Words split at blanks between characters of the model: an odd input
    // right before a blank or a closing quote keeps both, and its bytes
    // reach the statement unchanged.
    ZEKB_Engine engine;
    int i = 0;
    for (const Utf8_case& c : kUtf8Cases) {
        const std::string odd = c.bytes;
        const std::string name = "odd" + std::to_string(i++);
        const std::string line = "-L " + odd + " -C \"{ ze_char_t " + name + " = '" + odd + "'; " + name +
            " = CONCAT(" + name + ", '" + odd + "'); }\"";
        ASSERT_EQ(engine.Main(ZEST_String(line.c_str())), 0) << odd;
        ZEKB_Var_c* v = ZEKB_Engine::Locate_variable(ZEST_String(name.c_str()), nullptr);
        ASSERT_NE(v, nullptr) << odd;
        EXPECT_EQ(std::string(v->String().Text()), odd + odd);
        EXPECT_EQ(v->String().CharCount(), 2 * c.chars) << odd;
    }
    ZEMM_Message::Purge();
}

TEST(ConsoleProgram, StepsThroughARuleAtAPseudoTerminal)
{
    const std::string rules = Temp_file("step.krl",
                                        "RULE r()\n{\n    ze_int_t v = 1;\n    DEBUG;\n    v = 2;\n"
                                        "    v = 3;\n    PRINT v;\n}\n");
    const std::string input = Temp_file("step.in", "r();\nSTEP\nGO\nEXIT\n");
    const std::string out = Program_scratch().Path("step.out");
    const std::string command = "cd " + std::string(ZE_LIB_DIR) + "/../bin && script -qec './zekb -I " + rules +
        "' /dev/null < " + input + " > " + out + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    EXPECT_NE(text.find("[step.krl]"), std::string::npos) << text;
    EXPECT_NE(text.find(" [0004]       DEBUG;"), std::string::npos) << text;
    EXPECT_NE(text.find(" [0005]       v = 2;"), std::string::npos) << text;
    EXPECT_NE(text.find("kdebug> "), std::string::npos) << text;
    EXPECT_NE(text.find("v = 3"), std::string::npos) << text;
}

TEST(ConsoleProgram, RunsTheDemonstrationRuleFile)
{
    const std::string out = Program_scratch().Path("demo.out");
    const std::string command =
        std::string(ZE_LIB_DIR) + "/../bin/zekb -K " + ZE_TEST_DATA + "/../../examples/demo.krl > " + out + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(),
              "10 primes below 30:\n  1. 2\n  2. 3\n  3. 5\n  4. 7\n  5. 11\n  6. 13\n  7. 17\n"
              "  8. 19\n  9. 23\n  10. 29\nTheir mean is 12.90.\n");
}

// The help names the debug letters the reader knows.
TEST(ConsoleProgram, HelpNamesTheDebugLetters)
{
    const std::string out = Program_scratch().Path("help.out");
    const std::string command = std::string(ZE_LIB_DIR) + "/../bin/zekb --help > " + out + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("debug letters: I reads the file each #INCLUDE names (when rules are loaded or compiled "
                           "too), V echoes every line read"),
              std::string::npos)
        << s.str();
}

TEST_F(FrontTest, ARuleFileLineLongerThanAReadPieceIsOneLine)
{
    // Files are read in pieces of at most 1023 bytes: a number, a name and a
    // quoted text that cross byte 1023 stay whole, a blank and a two-byte
    // character at the cut stay in the text, and the last line has no line
    // feed.
    auto padded = [](const std::string& head, const std::string& tail, std::size_t before) {
        return head + std::string(1023 - before - head.size(), ' ') + tail;
    };
    const std::string quoted = "ze_char_t s = '" + std::string(1006, 'x') + " \xC3\xA9z';";
    ASSERT_EQ(quoted.substr(1021, 3), " \xC3\xA9");
    const std::string file =
        Temp_file("long.krl",
                  padded("ze_int_t big =", "123456789;", 4) + "\n" + padded("ze_int_t", "longname_here = 5;", 6) +
                      "\n" + quoted + "\n" + padded("ze_int_t last =", "42;", 1) + std::string(2000, ' '));
    ZEKB_Engine::Execute_file(ZEST_String(file.c_str()));
    EXPECT_EQ(zekb_exec_test::Int("big"), 123456789);
    EXPECT_EQ(zekb_exec_test::Int("longname_here"), 5);
    EXPECT_EQ(zekb_exec_test::Text("s"), std::string(1006, 'x') + " \xC3\xA9z");
    EXPECT_EQ(zekb_exec_test::Int("last"), 42);

    // A message after a long line names the line of the file.
    const std::string bad = Temp_file("long_bad.krl", padded("ze_int_t other =", "7;", 1) + "\nother = = 1;\n");
    EXPECT_EQ(Status_of([&] { ZEKB_Engine::Execute_file(ZEST_String(bad.c_str())); }), 7064);
    ASSERT_GE(ZEMM_Message::Count(), 1);
    const std::string where = ZEMM_Message::Pending(ZEMM_Message::Count() - 1)->Arg(1).Text();
    EXPECT_EQ(where.substr(0, 2), "2 ") << where;
    ZEMM_Message::Purge();
}

namespace {

// A host whose debugger records the line it stops at and then runs the
// front end's own debug command loop (the GUI's), whose lines are its
// commands, one a line (the last one again once they run out).
class Stepping_engine : public ZEKB_Gui_Engine {
public:
    Stepping_engine()
    {
        s_current = this;
        Read_text_cb(Read);
        Write_text_cb(Discard);
        Write_error_cb(Discard);
    }
    ~Stepping_engine() override
    {
        Read_text_cb(nullptr);
        Write_text_cb(nullptr);
        Write_error_cb(nullptr);
        s_current = nullptr;
    }
    Stepping_engine(const Stepping_engine&) = delete;
    Stepping_engine& operator=(const Stepping_engine&) = delete;

    void Debug() override
    {
        const ZEKB_Debug* b = zekb::g_state.m_current_buffer;
        m_stops.push_back(b ? static_cast<long>(b->Current_line()) : -1);
        ZEKB_Gui_Engine::Debug();
    }

    std::vector<std::string> m_commands;
    std::vector<long> m_stops;

private:
    static void Read(const ZEST_String&, ZEST_String& line)
    {
        std::vector<std::string>& commands = s_current->m_commands;
        line = ZEST_String(commands.empty() ? "GO" : commands.front().c_str());
        if (commands.size() > 1)
            commands.erase(commands.begin());
    }
    static void Discard(const ZEST_String&) { }

    static inline Stepping_engine* s_current = nullptr;
};

}  // namespace

// A break beyond the buffer's lines could never stop: refused. A break in
// the source of a rule loaded from a binary rule file (which keeps no
// source) is set but names the rule that will not stop there; the same rule
// loaded from source stops.
TEST_F(FrontTest, BreaksTheRulesCannotReachAreRefusedOrNamed)
{
    Stepping_engine engine;
    struct Host {
        ZEKB_Engine* const saved = zekb::g_state.m_engine;
        ~Host() { zekb::g_state.m_engine = saved; }
    } host;
    zekb::g_state.m_engine = &engine;
    const std::string source = Temp_file("brk.krl",
                                         "PROCEDURE brk()\n"  // 1
                                         "{\n"
                                         "  ze_int_t v = 1;\n"
                                         "  v = 2;\n"
                                         "}\n");
    const std::string binary = Program_scratch().Path("brk.zkb");
    Exec("COMPILE '" + source + "' '" + binary + "'\n");
    Exec("SET ACTIVATE BINARY\nACTIVATE('*::*', '" + binary + "');\nSET ACTIVATE SOURCE\n");
    Exec("LOAD_BUFFER brk '" + source + "';\n");
    zekb_exec_test::Expect_failure("SET BREAK brk 9999;\n", 8130, {"brk", "5", "9999"});
    zekb_exec_test::Expect_failure("SET BREAK brk 0;\n", 8130, {"brk", "5", "0"});
    EXPECT_EQ(ZEKB_Engine::Find_buffer(ZEST_String("brk"))->Break_count(), 0);

    Output out;
    Exec("SET BREAK brk 4;\n");
    EXPECT_EQ(out.Text(),
              "Rule brk was loaded from a binary rule file, which keeps no source: it does not stop at the "
              "breakpoints of buffer brk. Activate it from source to debug it.\n");
    Exec("brk();\n");
    EXPECT_TRUE(engine.m_stops.empty());

    Exec("DEACTIVATE('brk');\nACTIVATE('*::*', '" + source + "');\n");
    out.Clear();
    Exec("SET BREAK brk 3;\n");
    EXPECT_EQ(out.Text(), "");
    Exec("brk();\n");
    EXPECT_EQ(engine.m_stops, (std::vector<long>{3, 4}));
    Exec("CANCEL BREAKS / ALL *\n");
}

// A break on a line where no statement begins (a blank or comment line, a
// rule's heading or braces) is moved to the next line where one does, and
// says so; after the last statement it is refused. The moved break stops.
TEST_F(FrontTest, ABreakWithoutAStatementMovesToTheNextOrIsRefused)
{
    Stepping_engine engine;
    struct Host {
        ZEKB_Engine* const saved = zekb::g_state.m_engine;
        ~Host() { zekb::g_state.m_engine = saved; }
    } host;
    zekb::g_state.m_engine = &engine;
    const std::string source = Temp_file("moved.krl",
                                         "// steps\n"  // 1
                                         "PROCEDURE moved()\n"
                                         "{\n"
                                         "  ze_int_t v = 1;\n"
                                         "\n"  // 5
                                         "  // the second\n"
                                         "  v = 2;\n"
                                         "}\n"
                                         "\n"
                                         "/* done */\n");  // 10
    Exec("ACTIVATE('*::*', '" + source + "');\nLOAD_BUFFER mv '" + source + "';\n");
    ZEKB_Debug* b = ZEKB_Engine::Find_buffer(ZEST_String("mv"));
    ASSERT_NE(b, nullptr);
    const struct {
        long asked;
        long set;  // 0: refused
    } cases[] = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 7}, {6, 7}, {7, 7}, {8, 0}, {9, 0}, {10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string asked = std::to_string(c.asked);
        Output out;
        if (c.set == 0) {
            zekb_exec_test::Expect_failure("SET BREAK mv " + asked + ";\n", 8153, {"mv", asked.c_str()});
            EXPECT_EQ(b->Break_count(), 0);
            continue;
        }
        Exec("SET BREAK mv " + asked + ";\n");
        EXPECT_EQ(b->Break_count(), 1);
        EXPECT_EQ(b->Break_line(0), static_cast<unsigned long>(c.set));
        EXPECT_EQ(out.Text(),
                  c.set == c.asked
                      ? ""
                      : "No statement begins at line " + asked + " of buffer mv: the breakpoint is set at line " +
                          std::to_string(c.set) + ", where the next one begins.\n");
        engine.m_stops.clear();
        Exec("moved();\n");
        EXPECT_EQ(engine.m_stops, (std::vector<long>{c.set}));
        Exec("CANCEL BREAKS / ALL *\n");
    }
}

// The statements of a compiled body skip the debugger's check while nobody
// steps, traces or has set a break; whatever turns one of those on, before a
// run or in the middle of one, must make them stop where they always did,
// and turning it off again must not leave a stop behind. The steps run in
// order, each on the state the ones before it left.
TEST_F(FrontTest, CompiledBodiesStopWhereverTheDebuggerAsks)
{
    Stepping_engine engine;
    struct Host {
        ZEKB_Engine* const saved = zekb::g_state.m_engine;
        ~Host() { zekb::g_state.m_engine = saved; }
    } host;
    zekb::g_state.m_engine = &engine;
    // A buffer standing for the text below (which comes from no file), so
    // that breaks and stops have lines.
    const std::string file = Temp_file("stops.krl", std::string(12, '\n'));
    Exec("ze_int_t at = 0;\nLOAD_BUFFER one '" + file + "';\n");
    ZEKB_Debug* b = ZEKB_Engine::Find_buffer(ZEST_String("one"));
    ASSERT_NE(b, nullptr);
    b->Hash(0);
    static const char* const kInner = "PROCEDURE inner() {\n"  // 1
                                      "  at = 10;\n"
                                      "  at = 11;\n"
                                      "}\n";
    Exec(std::string(kInner) +
         "PROCEDURE body() {\n"  // 5
         "  at = 1;\n"
         "  inner();\n"
         "  at = 2;\n"
         "  WHILE (at < 4)\n"
         "    at = at + 1;\n"  // 10
         "  at = 5;\n"
         "}\n");
    Exec("body();\n");  // compiled from here on
    struct Step {
        const char* name;
        std::function<void()> before;
        std::vector<std::string> commands;
        std::vector<long> stops;  // the lines; line 1 is the call statement itself
    };
    const Step steps[] = {
        {"nothing", [] {}, {}, {}},
        {"a break in the callee", [] { Exec("SET BREAK one 3;\n"); }, {"GO"}, {3}},
        {"the break cancelled", [] { Exec("CANCEL one 3;\n"); }, {}, {}},
        {"a break set again", [] { Exec("SET BREAK one 8;\n"); }, {"GO"}, {8}},
        {"every break cancelled", [] { Exec("CANCEL BREAKS / ALL *\n"); }, {}, {}},
        {"a break on the loop", [] { Exec("SET BREAK one 9;\n"); }, {"GO"}, {9, 9, 9, 9}},
        {"no break", [] { Exec("CANCEL one 9;\n"); }, {}, {}},
        {"the host's break, stepping into everything",
         [] { ZEKB_Engine::Set_debug_break(); },
         {"STEP / INTO"},
         {1, 6, 7, 2, 3, 8, 9, 9, 10, 9, 10, 9, 11}},
        {"stepping over the callee",
         [] { ZEKB_Engine::Set_debug_break(); },
         {"STEP / INTO", "STEP / INTO", "STEP", "GO"},
         {1, 6, 7, 8}},
        // GO and EXIT hold for the calls entered by stepping: their callers
        // do not stop again when they return.
        {"going on inside a callee stepped into",
         [] { ZEKB_Engine::Set_debug_break(); },
         {"STEP / INTO", "STEP / INTO", "STEP / INTO", "GO"},
         {1, 6, 7, 2}},
        {"leaving the debugger inside a callee stepped into",
         [] { ZEKB_Engine::Set_debug_break(); },
         {"STEP / INTO", "STEP / INTO", "STEP / INTO", "EXIT"},
         {1, 6, 7, 2}},
        {"a break after leaving the debugger",
         [] {
             Exec("SET BREAK one 11;\n");
             ZEKB_Engine::Set_debug_break();
         },
         {"STEP / INTO", "STEP / INTO", "EXIT", "GO"},
         {1, 6, 7, 11}},
        {"no break after leaving", [] { Exec("CANCEL one 11;\n"); }, {}, {}},
        {"a break the callee sets",
         [] { Exec("DEACTIVATE('inner');\nPROCEDURE inner() { EXECUTE('SET BREAK one 11;'); }\n"); },
         {"GO"},
         {11}},
        {"stepping on from an inline DEBUG",
         [] {
             Exec("CANCEL BREAKS / ALL *\nSET BREAK / INLINE\nDEACTIVATE('inner');\n");
             Exec("PROCEDURE inner() {\n"
                  "  DEBUG;\n"
                  "  at = 11;\n"
                  "}\n");
         },
         {"STEP / INTO", "GO"},
         {2, 3}},
        {"stepping over from an inline DEBUG", [] {}, {"STEP", "GO"}, {2, 3}},
        {"no break again",
         [] {
             Exec("DEACTIVATE('inner');\nCANCEL BREAKS / ALL *\n");
             Exec(kInner);
         },
         {},
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        engine.m_commands = step.commands;
        engine.m_stops.clear();
        Exec("body();\n");
        EXPECT_EQ(engine.m_stops, step.stops);
        EXPECT_EQ(zekb_exec_test::Int("at"), 5);
    }
    // The source trace shows every statement it runs (the first and the last
    // are the call and SET NOSOURCE_TRACE).
    g_calls.clear();
    Exec("SET SOURCE_TRACE\nbody();\nSET NOSOURCE_TRACE\n");
    std::vector<std::string> lines;
    for (const std::string& call : g_calls)
        if (call.rfind("line ", 0) == 0)
            lines.push_back(call.substr(5));
    EXPECT_EQ(lines, (std::vector<std::string>{"2", "6", "7", "2", "3", "8", "9", "10", "10", "11", "3"}));
}
