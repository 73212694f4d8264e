// The intrinsics, each run on its own node: the text functions (SUBSTR,
// LOCATE, TOKENIZE, PRINTF / SPRINTF / MESSAGE, FORMAT_DATE, GET_TEXT,
// GET_STRING) and the others (RELEASE, SLEEP, bit operations, GETENV,
// SHELL, MIN / MAX, EXISTS, PROCEDURE_EXISTS, SET VERIFY, the trace), with
// the restricted mode.
#include <sys/stat.h>

#include <string>

#include "zedt_date.h"
#include "zefl_channel.h"
#include "zekb_exec_support.h"
#include "zekb_loading_support.h"
#include "zekb_parser.h"
#include "zekb_state.h"
#include "zekb_test_support.h"
#include "zesb_symbol.h"
#include "zeut_workbench.h"

using zekb_test::EngineTest;
using zekb_test::Expect_error;
using zekb_test::Global;
using zekb_test::Rules_access;
using zekb_test::Run_intrinsic;
using zekb_test::Setting;

namespace {

using Intrinsic = void (*)(zepr_tree*);

// One table row: the statement to parse, the text its intrinsic should leave as result, and that
// result's datatype.
struct Case {
    const char* statement;
    const char* result;
    int kind;  // datatype of the result; -1 when nothing is pushed
};

// Runs f on the node with this opcode in each statement and compares both the pushed text and its
// datatype, so that a right value in the wrong type fails too.
void Expect_results(Intrinsic f, int opcode, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        // Starts at -2, which no case expects, so a run that reports no kind at all cannot pass
        // for one that pushed nothing (-1).
        int kind = -2;
        EXPECT_EQ(Run_intrinsic(f, c.statement, opcode, &kind), c.result) << c.statement;
        EXPECT_EQ(kind, c.kind) << c.statement;
    }
}

// Gives null for a name that is not declared; the RELEASE tests rely on this to see that a
// variable is gone.
ZEKB_Var_c* Var(const char* name)
{
    return ZEKB_Engine::Locate_variable(ZEST_String(name), nullptr);
}

// Reads one element as text. The name must be declared, since the pointer is used unchecked. The
// element is selected on the variable itself and stays selected after the call, which matters to
// code that goes on using the same variable.
std::string Text_of(const char* name, long element = 0)
{
    ZEKB_Var_c* v = Var(name);
    v->Element(element);
    ZEST_String buffer;
    return v->String(buffer).Text();
}

class IntrinsicsTest : public EngineTest { };

// What MESSAGE handed to the progress callback.
std::string g_progress;

// Appends instead of replacing, so a message delivered twice or in pieces shows up in the
// comparison. Tests therefore clear g_progress before each statement they check.
void Progress(const ZEST_String& text)
{
    g_progress += text.Text();
}

// ---- Text intrinsics

TEST_F(IntrinsicsTest, SubstringCountsCharacters)
{
    Global("s", ZEKB_DT_STRING)->Set(ZEST_String("abcdef"));
    Global("e", ZEKB_DT_STRING);
    // Positions count from 0 and the count is cut at the end of the text: from 4, ten characters
    // of "abcdef" give "ef", and from 6 nothing is left. In the accented case the second character
    // takes two bytes; counting bytes, a length of 2 would give that character alone, without the
    // "l". 2.9 is cut to 2 and the text '3' is read as 3. Position -2 works like 0, and count -1
    // takes the rest.
    Expect_results(Rules_access::Substring, 173,
                   {
                       {"x = SUBSTR(s, 2, 3);", "cde", ZEKB_DT_STRING},
                       {"x = SUBSTR(s, 4, 10);", "ef", ZEKB_DT_STRING},
                       {"x = SUBSTR(s, 6, 1);", "", ZEKB_DT_STRING},
                       {"x = SUBSTR(s, 0, 6);", "abcdef", ZEKB_DT_STRING},
                       {"x = SUBSTR(e, 0, 1);", "", ZEKB_DT_STRING},
                       {"x = SUBSTR('h\xc3\xa9llo', 1, 2);", "\xc3\xa9l", ZEKB_DT_STRING},
                       {"x = SUBSTR(s, 2.9, '3');", "cde", ZEKB_DT_STRING},
                       // Negative positions and counts do not fail.
                       {"x = SUBSTR(s, -2, 3);", "abc", ZEKB_DT_STRING},
                       {"x = SUBSTR(s, 1, -1);", "bcdef", ZEKB_DT_STRING},
                   });
    Global("n", ZEKB_DT_INT);
    // The second value of the 8012 message is the running procedure's name. With this set it reads
    // "caller"; the tests that set no name expect "interactive".
    zekb::g_state.m_proc_name->Set(ZEST_String("caller"));
    Expect_error([] { Run_intrinsic(Rules_access::Substring, "x = SUBSTR(n, 0, 1);", 173); }, 8012, {"n", "caller"});
    // The result pushed first stays behind after the failure.
    ZEKB_Engine::Reset_stack();
}

TEST_F(IntrinsicsTest, LocateGivesACharacterPosition)
{
    // The position counts from 0 and -1 means not found, while an empty search text is found at 0.
    // In the accented case the first "l" is character 2 but byte 3, so the answer 2 shows that
    // characters are counted.
    Expect_results(Rules_access::Locate, 174,
                   {
                       {"x = LOCATE('abcabc', 'ca');", "2", ZEKB_DT_INT},
                       {"x = LOCATE('abc', 'x');", "-1", ZEKB_DT_INT},
                       {"x = LOCATE('abc', '');", "0", ZEKB_DT_INT},
                       {"x = LOCATE('h\xc3\xa9llo', 'l');", "2", ZEKB_DT_INT},
                   });
    // The number 1 is not accepted as a search text. A literal has no variable name, so the
    // message shows "<expression>" in its place.
    Expect_error([] { Run_intrinsic(Rules_access::Locate, "x = LOCATE('abc', 1);", 174); }, 8012,
                 {"<expression>", "interactive"});
}

TEST_F(IntrinsicsTest, TokenizeFillsEachElement)
{
    // Here elements is the size the target array is declared with, which may differ from the
    // number of tokens in the text.
    struct Tokens {
        const char* statement;
        int elements;
        std::vector<std::string> expected;
    };
    // The first three cases split the same four tokens into arrays of different size: with 4
    // elements all fit, with 2 the tokens "" and "c" are dropped, and with 6 the last two elements
    // become empty. An empty delimiter empties the whole array instead of storing the text in the
    // first element. A number as delimiter is used as its text, so 1 splits 'x1y' into "x" and
    // "y".
    const Tokens cases[] = {
        {"TOKENIZE(a, 'a,b,,c', ',');", 4, {"a", "b", "", "c"}},
        {"TOKENIZE(a, 'a,b,,c', ',');", 2, {"a", "b"}},
        {"TOKENIZE(a, 'a,b,,c', ',');", 6, {"a", "b", "", "c", "", ""}},
        {"TOKENIZE(a, 'ab::cd', '::');", 2, {"ab", "cd"}},
        // A delimiter of two characters counts only where it starts at an
        // even position of the token.
        {"TOKENIZE(a, 'a::b', '::');", 2, {"a::b", ""}},
        {"TOKENIZE(a, 'abc', '');", 3, {"", "", ""}},
        {"TOKENIZE(a, 'x1y', 1);", 2, {"x", "y"}},
        {"TOKENIZE(a, '\xc3\xa9;\xc3\xa8', ';');", 2, {"\xc3\xa9", "\xc3\xa8"}},
        {"TOKENIZE(a, 'only', ',');", 1, {"only"}},
    };
    for (const Tokens& c : cases) {
        ZEKB_Var_c* a = Global("a", ZEKB_DT_STRING, c.elements);
        // Every element starts as "old", so an expected "" proves that TOKENIZE cleared the
        // element and did not just leave it unwritten.
        for (int i = 0; i < c.elements; ++i) {
            a->Element(i);
            a->Set(ZEST_String("old"));
        }
        // The result is empty because TOKENIZE pushes nothing; its work is seen only in the array.
        EXPECT_EQ(Run_intrinsic(Rules_access::Tokenize, c.statement, 34), "");
        for (int i = 0; i < c.elements; ++i)
            EXPECT_EQ(Text_of("a", i), c.expected[static_cast<std::size_t>(i)]) << c.statement << " #" << i;
        // The array is released so that the next case can declare the same name with another size.
        ZEKB_Engine::Dealloc_var(ZEST_String("a"));
    }
    // Into an int array each token is converted.
    ZEKB_Var_c* numbers = Global("numbers", ZEKB_DT_INT, 3);
    Run_intrinsic(Rules_access::Tokenize, "TOKENIZE(numbers, '7,-2,40', ',');", 34);
    numbers->Element(1);
    EXPECT_EQ(numbers->Int(), -2);
    numbers->Element(2);
    EXPECT_EQ(numbers->Int(), 40);
    // Only the delimiter may be a number. The text to split must be a string, and 5 is refused
    // with 8012.
    Expect_error([] { Run_intrinsic(Rules_access::Tokenize, "TOKENIZE(numbers, 5, ',');", 34); }, 8012,
                 {"<expression>", "interactive"});
}

TEST_F(IntrinsicsTest, PrintfFormatsItsValues)
{
    zekb_exec_test::Output output;
    Global("f", ZEKB_DT_FLOAT)->Set(2.5);
    struct Printed {
        const char* statement;
        const char* text;
    };
    // A float prints with two decimals, so 2.5 becomes "2.50". A placeholder without a value
    // prints nothing, and %% gives one percent sign. A number in place of the format, as 8121
    // here, selects the message of that number from the catalogue as the format.
    const Printed cases[] = {
        {"PRINTF('%1 of %2', 3, 7);", "3 of 7"},
        {"PRINTF('[%1]', f);", "[2.50]"},
        {"PRINTF('%1%2%3%4%5', 1, 2, 3, 4, 5);", "12345"},
        {"PRINTF('%1|%2', 'a');", "a|"},
        {"PRINTF('100%% sure');", "100% sure"},
        // An argument's text is not read as a pattern again.
        {"PRINTF('%1', '50%2 %n');", "50%2 %n"},
        {"PRINTF(8121, 'cmd', 3);", "Command cmd ended with exit status 3."},
    };
    for (const Printed& c : cases) {
        output.Clear();
        EXPECT_EQ(Run_intrinsic(Rules_access::Printf_emul, c.statement, 57), "");
        EXPECT_EQ(output.Text(), c.text) << c.statement;
    }
    // Up to 20 children are taken: each value after the fifth takes the
    // fifth place, for PRINTF, SPRINTF and MESSAGE alike.
    g_progress.clear();
    // MESSAGE delivers its text to this callback, so it has to be set before the opcode 49 cases
    // run.
    zeut_set_wip(Progress);
    Global("s", ZEKB_DT_STRING)->Set(ZEST_String("kept"));
    // With 19 values, 1 to 4 keep their places and each later one overwrites the fifth, so the
    // last, 19, remains: "1234" and "19" give "123419". SPRINTF spends one of the 20 children on
    // its target and has room for 18 values, hence "1" and "18" as "118".
    const struct {
        const char* statement;
        int opcode;
        const char* expected;
    } fifth[] = {
        {"PRINTF('%5', 1, 2, 3, 4, 5, 6, 7);", 57, "7"},
        {"PRINTF('%1%2%3%4%5', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19);", 57, "123419"},
        {"SPRINTF(s, '%4/%5', 1, 2, 3, 4, 5, 6, 7);", 58, "4/7"},
        {"SPRINTF(s, '%1%5', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18);", 58, "118"},
        {"MESSAGE('%5', 1, 2, 3, 4, 5, 6, 'seventh');", 49, "seventh"},
        {"MESSAGE('%2%5', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19);", 49, "219"},
    };
    for (const auto& c : fifth) {
        output.Clear();
        g_progress.clear();
        EXPECT_EQ(Run_intrinsic(Rules_access::Printf_emul, c.statement, c.opcode), "");
        // One function serves three statements and the opcode decides where the text goes: 57 to
        // the output, 58 into the variable s, 49 to the progress callback.
        const std::string seen = c.opcode == 57 ? output.Text() : c.opcode == 58 ? Text_of("s") : g_progress;
        EXPECT_EQ(seen, c.expected) << c.statement;
    }
    // 21 children are refused before anything is evaluated (an undeclared
    // value would fail with 8007).
    Var("s")->Set(ZEST_String("kept"));
    // Each statement has exactly 21 children. PRINTF and MESSAGE have the format, 19 numbers and
    // the undeclared name; SPRINTF has target, format, 18 numbers and the name.
    const struct {
        const char* statement;
        int opcode;
    } refused[] = {
        {"PRINTF('%1', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, undeclared);", 57},
        {"SPRINTF(s, '%1', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, undeclared);", 58},
        {"MESSAGE('%1', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, undeclared);", 49},
    };
    for (const auto& r : refused) {
        output.Clear();
        g_progress.clear();
        // The message names printf for all three statements, as they share this function. Getting
        // 8047 and not 8007 is what shows that the count is checked first.
        Expect_error([&] { Run_intrinsic(Rules_access::Printf_emul, r.statement, r.opcode); }, 8047,
                     {"printf", "1", "20"});
        EXPECT_EQ(output.Text(), "") << r.statement;
        EXPECT_EQ(g_progress, "") << r.statement;
    }
    // SPRINTF was refused as well, so its target still holds the text from before the loop.
    EXPECT_EQ(Text_of("s"), "kept");
    // The callback is taken back so that a MESSAGE after this test no longer writes into
    // g_progress.
    zeut_set_wip(nullptr);
}

TEST_F(IntrinsicsTest, SprintfWritesIntoItsTarget)
{
    ZEKB_Var_c* s = Global("s", ZEKB_DT_STRING, 2);
    // Only the element named by the subscript is written; element 0 is checked afterwards to be
    // still empty.
    Run_intrinsic(Rules_access::Printf_emul, "SPRINTF(s[1], 'x=%1, y=%2', 5, 'five');", 58);
    EXPECT_EQ(Text_of("s", 1), "x=5, y=five");
    EXPECT_EQ(Text_of("s", 0), "");
    // The target may be its own format.
    s->Element(0);
    s->Set(ZEST_String("<%1>"));
    // The format has to be read before the target is overwritten. If the target were cleared
    // first, the pattern "<%1>" would be lost and the result would be empty instead of "<in>".
    Run_intrinsic(Rules_access::Printf_emul, "SPRINTF(s, s, 'in');", 58);
    EXPECT_EQ(Text_of("s"), "<in>");
    // A target that is not a string fails before the format is evaluated
    // (an undeclared format would fail with 8007).
    Global("n", ZEKB_DT_INT);
    Expect_error([] { Run_intrinsic(Rules_access::Printf_emul, "SPRINTF(n, undeclared, 1);", 58); }, 8012,
                 {"n", "interactive"});
}

TEST_F(IntrinsicsTest, MessageGoesToTheProgressCallback)
{
    g_progress.clear();
    zeut_set_wip(Progress);
    Run_intrinsic(Rules_access::Printf_emul, "MESSAGE('step %1 of %2', 1, 2);", 49);
    EXPECT_EQ(g_progress, "step 1 of 2");
    g_progress.clear();
    // A message number works as the format here too, as it does for PRINTF.
    Run_intrinsic(Rules_access::Printf_emul, "MESSAGE(8121, 'job', 9);", 49);
    EXPECT_EQ(g_progress, "Command job ended with exit status 9.");
    zeut_set_wip(nullptr);
}

TEST_F(IntrinsicsTest, FormatDateTakesADateOnly)
{
    ZEDT_Date date;
    // The value is 15:06:40 UTC on 1 July 2001. Twelve hours behind UTC it is still 1 July and
    // fourteen hours ahead it is 2 July, so '%Y/%m' gives 2001/07 in any time zone.
    date.SetTime(994000000);  // in July 2001 everywhere
    Global("d", ZEKB_DT_DATE)->Set(date);
    Global("text", ZEKB_DT_STRING)->Set(ZEST_String("07/01/2001"));
    Expect_results(Rules_access::Format_date, 156, {{"x = FORMAT_DATE('%Y/%m', d);", "2001/07", ZEKB_DT_STRING}});
    // The variable holds text that looks like a date, yet it is refused with 8015: the datatype
    // counts, and no conversion from text is tried.
    Expect_error([] { Run_intrinsic(Rules_access::Format_date, "x = FORMAT_DATE('%Y', text);", 156); }, 8015, {"text"});
    Expect_error([] { Run_intrinsic(Rules_access::Format_date, "x = FORMAT_DATE(5, d);", 156); }, 8012,
                 {"<expression>", "interactive"});
}

TEST_F(IntrinsicsTest, GetTextReadsTheCatalogue)
{
    ZEST_String expected;
    // The expected text comes from the catalogue itself, so the test does not depend on its
    // wording. The assertion matters: were the message not found, both sides could be empty and
    // the comparison would prove nothing.
    ASSERT_NE(expected.LoadMessage(8122), 0);
    // A fraction is cut off, so 8122.7 finds message 8122. A number without a message gives an
    // empty text and not an error.
    Expect_results(Rules_access::Get_text, 176,
                   {
                       {"x = GET_TEXT(8122);", expected.Text(), ZEKB_DT_STRING},
                       {"x = GET_TEXT(8122.7);", expected.Text(), ZEKB_DT_STRING},
                       {"x = GET_TEXT(1);", "", ZEKB_DT_STRING},
                   });
}

std::string g_prompt;

// Keeps the prompt it was given, so the test can check it, and answers every request with the same
// line.
void Answer(const ZEST_String& prompt, ZEST_String& line)
{
    g_prompt = prompt.Text();
    line = "typed";
}

TEST_F(IntrinsicsTest, GetStringReadsTheInteractiveChannel)
{
    // Without an interactive channel the statement does not wait or fail; it gives an empty
    // string.
    Expect_results(Rules_access::Get_string, 154, {{"x = GET_STRING('name? ');", "", ZEKB_DT_STRING}});
    // Nothing hands this channel to the intrinsic: creating it is enough for the next GET_STRING
    // to read from it. The test owns it and deletes it at the end.
    auto* gui = new ZEFL_Gui_Channel(Answer, nullptr, nullptr);
    Expect_results(Rules_access::Get_string, 154, {{"x = GET_STRING('name? ');", "typed", ZEKB_DT_STRING}});
    EXPECT_EQ(g_prompt, "name? ");
    delete gui;
}

// ---- Other intrinsics

TEST_F(IntrinsicsTest, ReleaseVariablesAndTypes)
{
    Global("plain", ZEKB_DT_INT);
    ZEKB_Engine::Declare(ZEST_String("kept"), 1L, ZEKB_SCOPE_PERMANENT);
    Run_intrinsic(Rules_access::Release, "RELEASE VARIABLE plain;", 56);
    EXPECT_EQ(Var("plain"), nullptr);
    // A permanent variable of the rules is released like any other.
    Run_intrinsic(Rules_access::Release, "#UNDEFINE kept", 56);
    EXPECT_EQ(Var("kept"), nullptr);
    // A second release finds no such variable and fails with 8007, so releasing is not silently
    // repeatable.
    Expect_error([] { Run_intrinsic(Rules_access::Release, "RELEASE VARIABLE plain;", 56); }, 8007,
                 {"plain", "interactive"});
    // The engine's own variables stay.
    for (const char* name :
         {"true", "FALSE", "success", "no_action", "procedure_name", "gl_master_id", "missing", "wip_interval"}) {
        const std::string statement = std::string("RELEASE VARIABLE ") + name + ";";
        Expect_error([&] { Run_intrinsic(Rules_access::Release, statement, 56); }, 8120, {name, "interactive"});
        // The error alone is not enough; the variable must also still be found after the refused
        // release.
        EXPECT_NE(Var(name), nullptr) << name;
    }
    // Types.
    new ZEKB_Int_c(nullptr, ZEST_String("counter_t"), ZEKB_SCOPE_GLOBAL, 1, 1);
    // Creating the object with no variable above it entered the type in the engine's table. This
    // is asserted first, so that the null found after the release is known to come from the
    // release.
    ASSERT_NE(ZEKB_Engine::Locate_typedef(ZEST_String("counter_t")), nullptr);
    Run_intrinsic(Rules_access::Release, "RELEASE TYPEDEF counter_t;", 70);
    EXPECT_EQ(ZEKB_Engine::Locate_typedef(ZEST_String("counter_t")), nullptr);
    Expect_error([] { Run_intrinsic(Rules_access::Release, "RELEASE TYPEDEF counter_t;", 70); }, 8019,
                 {"counter_t", "interactive"});
}

TEST_F(IntrinsicsTest, ReleaseInsideACallLeavesTheFrameConsistent)
{
    // Declared before any frame is pushed, so it is a global and not one of the call's locals.
    // Further down it is bound to the call as an argument.
    ZEKB_Var_c* argument = Global("argument", ZEKB_DT_INT);
    rule r;
    ZEST_String name("proc");
    r.name = &name;
    // The rule and its name live on the test's own stack, so the frame and m_rule_in_progress must
    // both be undone before the test returns.
    ZEKB_Engine::Push_frame(&r);
    zekb::g_state.m_rule_in_progress = &r;
    ZEKB_Engine::Alloc_var(nullptr, ZEST_String("local"), ZEKB_SCOPE_LOCAL, ZEKB_DT_STRING, 1);
    EXPECT_EQ(zekb::g_state.m_call_frames[0].local_count, 1);
    Run_intrinsic(Rules_access::Release, "RELEASE VARIABLE local;", 56);
    EXPECT_EQ(Var("local"), nullptr);
    // The frame counts its locals, and the count has to fall from 1 to 0 together with the
    // release. Otherwise the end of the frame would still reckon with a variable that is gone.
    EXPECT_EQ(zekb::g_state.m_call_frames[0].local_count, 0);

    // A variable bound to an argument of the call stays.
    zekb_frame_arg_s bound[1];
    bound[0].variable = argument;
    // The argument list is put into the frame by hand, with one entry that points to the global.
    // This is all the release has to go by when it refuses with 8120.
    zekb::g_state.m_call_frames[0].arguments = bound;
    zekb::g_state.m_call_frames[0].arg_count = 1;
    Expect_error([] { Run_intrinsic(Rules_access::Release, "RELEASE VARIABLE argument;", 56); }, 8120,
                 {"argument", "proc"});
    // The array belongs to the test and not to the frame, so it is taken out again before
    // Pop_frame ends the frame.
    zekb::g_state.m_call_frames[0].arguments = nullptr;
    zekb::g_state.m_call_frames[0].arg_count = 0;
    // Ending the frame touches nothing released.
    ZEKB_Engine::Pop_frame();
    zekb::g_state.m_rule_in_progress = nullptr;
    EXPECT_NE(Var("argument"), nullptr);
}

TEST_F(IntrinsicsTest, SleepYieldsItsArgument)
{
    Expect_results(Rules_access::Sleep, 40, {{"x = SLEEP(0);", "0", ZEKB_DT_INT}});
    ZEKB_Var_c* zero = Global("zero", ZEKB_DT_INT);
    zekb_test::Tree tree = zekb_test::Parse_one("x = SLEEP(zero);");
    // Only the SLEEP node is run, not the assignment around it, so x needs no declaration. The
    // tree must stay alive while its node is used.
    Rules_access::Sleep(ZEPR_TreeOps::Find_opcode(tree.get(), 40));
    // Compares pointers: the argument variable itself is passed on as the result, not a copy of
    // its value.
    EXPECT_EQ(ZEKB_Engine::Pop_arg(), zero);
}

TEST_F(IntrinsicsTest, BitOperationsYieldUnsignedValues)
{
    // In bits, 110 & 011 is 010, which is 2. The same operands give 111, or 7, with | and 101, or
    // 5, with ^. The float 2.9 is cut to 2 first, so 10 ^ 01 gives 11, which is 3.
    Expect_results(Rules_access::Bit_operation, 128,
                   {{"x = 6 & 3;", "2", ZEKB_DT_UINT}, {"x = -1 & 255;", "255", ZEKB_DT_UINT}});
    Expect_results(Rules_access::Bit_operation, 134, {{"x = 6 | 3;", "7", ZEKB_DT_UINT}});
    Expect_results(Rules_access::Bit_operation, 135,
                   {{"x = 6 ^ 3;", "5", ZEKB_DT_UINT}, {"x = 2.9 ^ 1;", "3", ZEKB_DT_UINT}});
    // The assignments store into the variable as its own type.
    ZEKB_Var_c* i = Global("i", ZEKB_DT_INT);
    i->Set(1L);
    // The three assignments build on each other, so their order matters: 1 | 4 is 5, 5 & 6 is 4,
    // and 4 ^ 12 is 8. They push no result, hence the kind -1.
    Expect_results(Rules_access::Bit_operation, 108, {{"i |= 4;", "", -1}});
    EXPECT_TRUE(i->Is_int());
    EXPECT_EQ(i->Int(), 5);
    Expect_results(Rules_access::Bit_operation, 109, {{"i &= 6;", "", -1}});
    EXPECT_EQ(i->Int(), 4);
    Expect_results(Rules_access::Bit_operation, 110, {{"i ^= 12;", "", -1}});
    EXPECT_EQ(i->Int(), 8);
    ZEKB_Var_c* f = Global("f", ZEKB_DT_FLOAT);
    f->Set(1.0);
    Run_intrinsic(Rules_access::Bit_operation, "f |= 2;", 108);
    // The float is taken as the whole number 1 for the operation, 1 | 2 is 3, and the result is
    // stored as a float again.
    EXPECT_DOUBLE_EQ(f->Float(), 3.0);
    // A value without a number fails; nothing is left on the stack.
    Global("s", ZEKB_DT_STRUCT);
    EXPECT_NE(zekb_test::Status_of([] { Run_intrinsic(Rules_access::Bit_operation, "x = s & 1;", 128); }), 0);
    ZEMM_Message::Purge();
    EXPECT_EQ(ZEKB_Engine::Arg_count(), 0);
}

TEST_F(IntrinsicsTest, GetenvReadsSettings)
{
    Setting set("ZEKB_TEST_SETTING", "value 1");
    Setting unset("ZEKB_TEST_UNSET", nullptr);
    // A name that is not set gives an empty string and no error, so a rule cannot tell it from a
    // setting that is empty.
    Expect_results(Rules_access::Getenv, 177,
                   {
                       {"x = GETENV('ZEKB_TEST_SETTING');", "value 1", ZEKB_DT_STRING},
                       {"x = GETENV('ZEKB_TEST_UNSET');", "", ZEKB_DT_STRING},
                   });
    Expect_error([] { Run_intrinsic(Rules_access::Getenv, "x = GETENV(12);", 177); }, 8012,
                 {"<expression>", "interactive"});
}

TEST_F(IntrinsicsTest, ShellRunsWithoutAShellAndReportsTheExitStatus)
{
    zekb_test::Scratch scratch;
    // The blanks in the name are deliberate: the file appears under this name only if the quoted
    // text reaches touch as one argument.
    const std::string file = scratch.Path("made by shell");
    Run_intrinsic(Rules_access::Shell, "SHELL touch '" + file + "'", 59);
    struct stat info { };
    EXPECT_EQ(stat(file.c_str(), &info), 0);
    // No shell reads the text: the semicolon is an argument of echo.
    Run_intrinsic(Rules_access::Shell, "SHELL echo ; touch '" + file + ".2'", 59);
    // Had a shell read the line, the semicolon would have ended echo and the touch after it would
    // have made this file.
    EXPECT_NE(stat((file + ".2").c_str(), &info), 0);
    // The message carries the command text as it follows the keyword, with its leading blank, and
    // then the exit status 1 of false.
    Expect_error([] { Run_intrinsic(Rules_access::Shell, "SHELL false", 59); }, 8121, {" false", "1"});
    ZEKB_Engine::Restricted(1);
    Expect_error([&] { Run_intrinsic(Rules_access::Shell, "SHELL touch '" + file + ".3'", 59); }, 8122, {"SHELL"});
    ZEKB_Engine::Restricted(0);
    // The refusal comes before the command is started, so the file was not made.
    EXPECT_NE(stat((file + ".3").c_str(), &info), 0);
}

// MIN and MAX answer one of their arguments, in the widest type of the
// numeric ones (int, uint, float); texts and dates keep the first value's
// type, and a text among numbers is read as the first value reads it.
TEST_F(IntrinsicsTest, MinAndMaxAnswerOneOfTheirArguments)
{
    ZEDT_Date early, late;
    early.SetTime(994000000);
    late.SetTime(1094000000);
    Global("early", ZEKB_DT_DATE)->Set(early);
    Global("late", ZEKB_DT_DATE)->Set(late);
    // The value is above 2147483647, the largest signed 32-bit number, so a comparison that
    // treated it as signed 32-bit would take it for a negative number and give wrong answers
    // below.
    Global("u", ZEKB_DT_UINT)->Set(4000000000UL);
    // In MIN(5, '3', 4.9) the text is read as 3 and the float among the values makes the answer
    // "3.00". MIN(-1, u) stays the int -1, which a uint could not hold, while MIN(u, 5) gives 5 as
    // a uint. Texts compare by character code, so 'B' (66) comes before 'a' (97).
    Expect_results(Rules_access::Min_max, 155,
                   {
                       {"x = MIN(3, 1, 2);", "1", ZEKB_DT_INT},
                       {"x = MIN(1, 1);", "1", ZEKB_DT_INT},
                       {"x = MIN(5, '3', 6);", "3", ZEKB_DT_INT},
                       {"x = MIN(5, '3', 4.9);", "3.00", ZEKB_DT_FLOAT},
                       {"x = MIN(3, 1.5, 2);", "1.50", ZEKB_DT_FLOAT},
                       {"x = MIN(2.5, '1.5');", "1.50", ZEKB_DT_FLOAT},
                       {"x = MIN(-1, u);", "-1", ZEKB_DT_INT},
                       {"x = MIN(u, 4000000001.5);", "4000000000.00", ZEKB_DT_FLOAT},
                       {"x = MIN('b', 'a', 'c');", "a", ZEKB_DT_STRING},
                       {"x = MIN('B', 'a');", "B", ZEKB_DT_STRING},
                       {"x = MIN(u, 5);", "5", ZEKB_DT_UINT},
                       {"x = MIN(late, early);", Text_of("early").c_str(), ZEKB_DT_DATE},
                   });
    // MAX(0, 0.9) must not be compared in the type of its first value: as an int, 0.9 would become
    // 0 and the answer would be lost. The pointers from Text_of stay valid because the temporary
    // strings live until the whole call has ended.
    Expect_results(Rules_access::Min_max, 165,
                   {
                       {"x = MAX(-5, -3);", "-3", ZEKB_DT_INT},
                       {"x = MAX(2.5, 7);", "7.00", ZEKB_DT_FLOAT},
                       {"x = MAX(1, 1.5);", "1.50", ZEKB_DT_FLOAT},
                       {"x = MAX(0, 0.9);", "0.90", ZEKB_DT_FLOAT},
                       {"x = MAX(-1, u);", "4000000000", ZEKB_DT_UINT},
                       {"x = MAX(1, 1e12);", "1000000000000.00", ZEKB_DT_FLOAT},
                       {"x = MAX(u, 5);", "4000000000", ZEKB_DT_UINT},
                       {"x = MAX('abc', 'abd', 'ab');", "abd", ZEKB_DT_STRING},
                       {"x = MAX(early, late);", Text_of("late").c_str(), ZEKB_DT_DATE},
                   });
    // A text among numbers has to be readable as a number; 'a' is not, and the statement fails
    // with 8012.
    Expect_error([] { Run_intrinsic(Rules_access::Min_max, "x = MIN('a', 1);", 155); }, 8012,
                 {"<expression>", "interactive"});
    Global("st", ZEKB_DT_STRUCT);
    Expect_error([] { Run_intrinsic(Rules_access::Min_max, "x = MAX(st, 1);", 165); }, 8015, {"st"});
    // Both failures above must leave no evaluated argument on the stack.
    EXPECT_EQ(ZEKB_Engine::Arg_count(), 0);
}

TEST_F(IntrinsicsTest, ExistsLeavesOtherMessagesAlone)
{
    Global("declared", ZEKB_DT_INT);
    Global("arr", ZEKB_DT_INT, 3);
    // A message is left pending on purpose. EXISTS must answer 0 for what it cannot find without
    // adding a message of its own and without removing this one.
    ZEMM_Message::InitSignal(7031);
    // Subscripts count from 0, so arr[2] is the last of three elements and arr[3] is past the end.
    // A subscript out of range and a field of a plain int both answer 0 instead of failing.
    Expect_results(Rules_access::Variable_exists, 159,
                   {
                       {"x = EXISTS(declared);", "1", ZEKB_DT_INT},
                       {"x = EXISTS(undeclared);", "0", ZEKB_DT_INT},
                       {"x = EXISTS(arr[2]);", "1", ZEKB_DT_INT},
                       {"x = EXISTS(arr[3]);", "0", ZEKB_DT_INT},
                       {"x = EXISTS(declared.field);", "0", ZEKB_DT_INT},
                   });
    // The message pending before is still there, and only it.
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7031);
    ZEMM_Message::Purge();
    // The answers are the engine's own truth values.
    zekb_test::Tree tree = zekb_test::Parse_one("x = EXISTS(declared);");
    Rules_access::Variable_exists(ZEPR_TreeOps::Find_opcode(tree.get(), 159));
    // Compares pointers, so a new variable that merely holds 1 would not pass.
    EXPECT_EQ(ZEKB_Engine::Pop_arg(), ZEKB_Engine::True());
}

TEST_F(IntrinsicsTest, ProcedureExistsLooksUpTheRuleTable)
{
    zekb_test::Run("RULE known() { }");
    zekb_test::Run("PROCEDURE pk::proc(a) { }");
    // A procedure that a package library registered.
    auto* external = new rule;
    // Kind 7 marks a procedure and 6 a rule, as the trace lines further down show.
    external->kind = 7;
    external->external = 1;
    // The rule takes the name that Insert returns, not the temporary string passed in, which is
    // gone after this statement.
    external->name = zekb::g_state.m_rules->Insert(0, 0, ZEST_String("lib::call"), external);
    // A name with a package is known only in full: pk::proc is found, proc alone is not.
    Expect_results(Rules_access::Procedure_exists, 160,
                   {
                       {"x = PROCEDURE_EXISTS(known);", "1", ZEKB_DT_INT},
                       {"x = PROCEDURE_EXISTS(pk::proc);", "1", ZEKB_DT_INT},
                       {"x = PROCEDURE_EXISTS(lib::call);", "1", ZEKB_DT_INT},
                       {"x = PROCEDURE_EXISTS(proc);", "0", ZEKB_DT_INT},
                       {"x = PROCEDURE_EXISTS(unknown);", "0", ZEKB_DT_INT},
                   });
}

TEST_F(IntrinsicsTest, VerifySwitchesTheRunningParsers)
{
    ZEKB_RuleParser parser(ZEPR_SRC_BUFFER);
    // Cli_verify reaches a parser through this list. The parser lives on the test's stack and is
    // entered by reference, so it must be taken out of the list before the test ends.
    zekb::g_state.m_parse_list.Append(&parser, ZELI_REFERENCE);
    Rules_access::Cli_verify(1);
    EXPECT_NE(parser.Verify(), 0);
    Rules_access::Cli_verify(0);
    EXPECT_EQ(parser.Verify(), 0);
    zekb::g_state.m_parse_list.Delete(&parser);
    // A parser started later is not affected.
    Rules_access::Cli_verify(1);
    ZEKB_RuleParser later(ZEPR_SRC_BUFFER);
    EXPECT_EQ(later.Verify(), 0);
}

TEST_F(IntrinsicsTest, TraceWritesEntryAndExitLines)
{
    zekb_exec_test::Output output;
    rule r;
    ZEST_String name("main");
    r.name = &name;
    r.kind = 6;
    ZEKB_Engine::Push_frame(&r);
    Rules_access::Trace(&r, 1);
    // Nothing is written while m_rule_trace is 0, although a frame is active and the rule has a
    // name.
    EXPECT_EQ(output.Text(), "");
    zekb::g_state.m_rule_trace = 1;
    // The second argument chooses the line: 1 for entering, 0 for leaving. Leaving reads r.status,
    // so the status is set between the two calls.
    Rules_access::Trace(&r, 1);
    r.status = 1;
    Rules_access::Trace(&r, 0);
    r.kind = 7;
    r.status = 32;
    Rules_access::Trace(&r, 1);
    Rules_access::Trace(&r, 0);
    // Status 1 is written as the word success and 32 as its number. Only the entry line tells a
    // rule from a procedure, and the first frame pushed counts as level 0.
    EXPECT_EQ(output.Text(),
              "Entering rule main at level 0.\n"
              "Leaving main at level 0 with status success.\n"
              "Entering procedure main at level 0.\n"
              "Leaving main at level 0 with status 32.\n");
    // The switch is engine state and not part of the rule, so it is turned off again.
    zekb::g_state.m_rule_trace = 0;
    ZEKB_Engine::Pop_frame();
}

TEST_F(IntrinsicsTest, RestrictedModeRefusesTheListedStatements)
{
    EXPECT_EQ(ZEKB_Engine::Restricted(), 0);
    // Outside restricted mode the check just returns for each of the names that the second loop
    // expects to be refused.
    for (const char* statement : {"SHELL", "ADD_PACKAGE", "SET OUTPUT", "EXECUTE_FILE", "@file", "#INCLUDE", "COMPILE"})
        ZEKB_Engine::Check_restricted(statement);
    // Restricted with an argument returns the setting that held before: 0 here, and 1 in the last
    // line when the mode is lifted. A caller can use this to put the old setting back.
    EXPECT_EQ(ZEKB_Engine::Restricted(1), 0);
    for (const char* statement : {"SHELL", "ADD_PACKAGE", "SET OUTPUT", "EXECUTE_FILE", "@file", "#INCLUDE", "COMPILE"})
        Expect_error([&] { ZEKB_Engine::Check_restricted(statement); }, 8122, {statement});
    EXPECT_EQ(ZEKB_Engine::Restricted(0), 1);
}

}  // namespace
