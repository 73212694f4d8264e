// The input preprocessor of ZEFL_IO_Channel::Read: conditionals, DEFINE,
// EXIT, includes (nesting, depth limit, files already open), verify, line
// counting and the end-of-input reset of the conditional state.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "message_helpers.h"
#include "zefl_channel.h"
#include "zefl_test_support.h"

namespace {

// The callbacks are plain functions and leave their results in these globals. SetUp resets those
// the fixture's callbacks use, so a test starts with "YES" as the one defined name.
std::set<std::string> g_defined;
std::vector<std::string> g_asked;
std::vector<std::pair<std::string, std::string>> g_defines;
std::vector<std::string> g_output;
std::vector<std::string> g_readErrors;

// Logs each question before answering it, so a test can tell a conditional that failed from one
// that was never evaluated.
long is_defined(const ZEST_String& name)
{
    g_asked.emplace_back(name.Text());
    return g_defined.count(name.Text()) != 0 ? 1 : 0;
}

void on_define(const ZEST_String& name, const ZEST_String& value)
{
    g_defines.emplace_back(name.Text(), value.Text());
}

void record_output(const ZEST_String& text)
{
    g_output.emplace_back(text.Text());
}
void record_error(const ZEST_String& text)
{
    g_readErrors.emplace_back(text.Text());
}

class PreprocessorTest : public PendingMessagesTest {
protected:
    void SetUp() override
    {
        PendingMessagesTest::SetUp();
        // Channels register themselves while they exist, and an open one can receive another
        // test's output. The count must therefore be 0 before a test and again after it, which
        // means that tests keep their channels in local scope.
        ASSERT_EQ(ZEFL_IO_Channel::Channel_count(), 0);
        g_defined = {"YES"};
        g_asked.clear();
        g_defines.clear();
        g_output.clear();
        g_readErrors.clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(ZEFL_IO_Channel::Channel_count(), 0);
        PendingMessagesTest::TearDown();
    }

    // The lines of text read through a buffer channel with the callbacks.
    static std::vector<std::string> Lines(const char* text)
    {
        // Nesting is not switched on here, so a line that starts with "@" comes back as ordinary
        // text.
        ZEFL_Buffer_Channel buffer{ZEST_String(text)};
        buffer.Set_ifdef(is_defined);
        buffer.Set_define(on_define);
        return ReadLines(buffer);
    }

    TempDir dir;
};

using Lines_t = std::vector<std::string>;

TEST_F(PreprocessorTest, FailedConditionalsDropEverythingUpToTheirEndif)
{
    // The inner block must be counted even while lines are being skipped. Otherwise the #endif
    // after "skipped 2" would close the outer block and "skipped 3" would come through.
    const char* text = "before\n"
                       "  #ifdef  X\n"
                       "skipped 1\n"
                       "#ifdef YES\n"
                       "skipped 2\n"
                       "#endif\n"
                       "skipped 3\n"
                       "#endif\n"
                       "after\n"
                       "#ifndef X\n"
                       "in ifndef\n"
                       "#endif\n"
                       "#IF DEFINED(YES)\n"
                       "in if defined\n"
                       "#ENDIF\n"
                       "#IF !DEFINED YES\n"
                       "hidden\n"
                       "#endif\n"
                       "#endif\n"  // a surplus ENDIF is dropped silently
                       "last\n";
    EXPECT_EQ(Lines(text), Lines_t({"before", "after", "in ifndef", "in if defined", "last"}));
    // Nested conditionals inside a failed one are not evaluated.
    EXPECT_EQ(g_asked, Lines_t({"X", "X", "YES", "YES"}));
    EXPECT_TRUE(g_readErrors.empty());
}

TEST_F(PreprocessorTest, DirectiveNamesAreTakenAsWritten)
{
    struct Case {
        const char* line;
        const char* name;
    };
    // The name ends at a blank or a closing parenthesis and keeps its case. An opening parenthesis
    // is dropped only directly after DEFINED; with a blank between them it becomes part of the
    // name, "(X".
    const Case cases[] = {
        {"#IF !DEFINED(X)", "X"},        {"#IF !DEFINED X", "X"},          {"#IF DEFINED (X)", "(X"},
        {"#if defined(lower)", "lower"}, {"#ifdef Y trailing words", "Y"}, {"\t#IFNDEF\tTAB", "TAB"},
    };
    for (const Case& c : cases) {
        g_asked.clear();
        g_defined = {c.name};
        const std::string text = std::string(c.line) + "\nbody\n#endif\n";
        Lines(text.c_str());
        EXPECT_EQ(g_asked, Lines_t({c.name})) << c.line;
    }
}

TEST_F(PreprocessorTest, WithoutAnIfdefCallbackNoConditionalFails)
{
    // With a callback, #ifdef and #ifndef give opposite answers for the same name; without one
    // both let their lines through. The last #endif has no line end and must still be recognised.
    ZEFL_Buffer_Channel buffer{ZEST_String("#ifdef X\ninside\n#endif\n#ifndef Y\nalso\n#endif")};
    EXPECT_EQ(ReadLines(buffer), Lines_t({"inside", "also"}));
}

TEST_F(PreprocessorTest, DefineReachesTheCallbackAndTheCaller)
{
    // A define that is read goes to the callback and is also returned as a line, while one in a
    // skipped block does neither. The first word is the name and everything after it the value,
    // here "10 20".
    EXPECT_EQ(Lines("#DEFINE MAX 10 20\n#ifdef X\n#define HIDDEN 1\n#endif"), Lines_t({"#DEFINE MAX 10 20"}));
    ASSERT_EQ(g_defines.size(), 1u);
    EXPECT_EQ(g_defines[0], std::make_pair(std::string("MAX"), std::string("10 20")));
}

TEST_F(PreprocessorTest, LinesThatOnlyLookLikeDirectivesAreOrdinary)
{
    // INCLUDE needs the debug letter I and "@" the nesting bit; a directive
    // word must follow "#" directly and be known.
    const Lines_t lines = {
        "# ENDIF", "#UNDEFINE X", "#INCLUDE file.krl", "#include \"f.krl\"", "@sub", "#IF X", "#", "exit_code = 1;",
        "EXITS",   "Exiting"};
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    EXPECT_EQ(Lines(text.c_str()), lines);
}

TEST_F(PreprocessorTest, ExitEndsTheInputOnlyAsAWordOfItsOwn)
{
    struct Case {
        const char* line;
        bool ends;
    };
    // The word counts in any case and after leading blanks, provided that the line ends there or a
    // blank, a tab or a semicolon follows. An underscore, a letter, "(" or "-" makes it an
    // ordinary line.
    const Case cases[] = {
        {"exit", true},    {"EXIT now", true}, {"Exit;", true},
        {"   exit", true}, {"exit\t", true},   {"exit_code = 1;", false},
        {"EXITS", false},  {"exit(1)", false}, {"EXIT-1", false},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("first\n") + c.line + "\nafter\n";
        const Lines_t expected = c.ends ? Lines_t({"first"}) : Lines_t({"first", c.line, "after"});
        EXPECT_EQ(Lines(text.c_str()), expected) << c.line;
    }
}

TEST_F(PreprocessorTest, ANoExitChannelReadsExitLinesAsOrdinaryLines)
{
    // A file of statements: a block's EXIT statement on a line of its own
    // must not end the input, and the lines after it must be read.
    const char* text = "LOOP\n  EXIT WHEN done;\nEXIT;\nEND LOOP;\n";
    ZEFL_Buffer_Channel buffer{ZEST_String(text)};
    buffer.Set_noexit();
    EXPECT_FALSE(buffer.Allow_exit());
    EXPECT_EQ(ReadLines(buffer), Lines_t({"LOOP", "  EXIT WHEN done;", "EXIT;", "END LOOP;"}));
    // Set back, the directive holds again.
    buffer.Set_exit();
    // A channel that has reached its end can be given new text and read again.
    buffer.Buffer(ZEST_String(text));
    EXPECT_EQ(ReadLines(buffer), Lines_t({"LOOP"}));
}

TEST_F(PreprocessorTest, LinesAreCountedDirectivesAndSkippedLinesIncluded)
{
    ZEFL_Buffer_Channel buffer{ZEST_String("#ifdef X\nskip\n#endif\n\nline")};
    buffer.Set_ifdef(is_defined);
    ZEST_String line;
    // Read returns 1 for a line, even an empty one, and 0 at the end. The three lines of the
    // skipped block count as well, so the empty line is number 4.
    ASSERT_EQ(buffer.Read(ZEST_String(), line), 1);
    EXPECT_STREQ(line.Text(), "");
    EXPECT_EQ(buffer.Line(), 4);
    ASSERT_EQ(buffer.Read(ZEST_String(), line), 1);
    EXPECT_STREQ(line.Text(), "line");
    EXPECT_EQ(buffer.Line(), 5);
}

TEST_F(PreprocessorTest, AnUnbalancedConditionalIsResetAtTheEndOfItsInput)
{
    // Receives the error output of the other channels, so it has to be there before they read.
    ZEFL_Gui_Channel gui(nullptr, record_output, record_error);
    {
        ZEFL_Buffer_Channel buffer{ZEST_String("seen\n#ifdef X\nlost\n")};
        buffer.Set_ifdef(is_defined);
        EXPECT_EQ(ReadLines(buffer), Lines_t({"seen"}));
        EXPECT_EQ(buffer.Conditional_depth(), 0);
        ASSERT_EQ(g_readErrors.size(), 1u);
        EXPECT_NE(g_readErrors[0].find("buffer"), std::string::npos) << g_readErrors[0];

        // The same channel, and any other, reads its next input in full.
        buffer.Buffer(ZEST_String("visible"));
        EXPECT_EQ(ReadLines(buffer), Lines_t({"visible"}));
    }
    EXPECT_EQ(Lines("also visible"), Lines_t({"also visible"}));
    // A conditional that passed but was never closed is reported too.
    EXPECT_EQ(Lines("#ifdef YES\nshown"), Lines_t({"shown"}));
    // One report for each unclosed conditional, whether it failed or passed. The balanced reads in
    // between added none.
    EXPECT_EQ(g_readErrors.size(), 2u);
}

TEST_F(PreprocessorTest, ShortIncludeReadsTheFileBesideTheOutermostOne)
{
    // "@sub" has neither directory nor extension; the file found is sub.krl in the directory of
    // main.krl.
    const std::string main = dir.Write("main.krl", "m1\n@sub\nm2\n");
    dir.Write("sub.krl", "s1\nexit\ns2\n");
    ZEFL_File_Channel channel;
    channel.Input_file(ZEST_String(main.c_str()));
    channel.Set_nesting();
    ZEST_String line;
    ASSERT_EQ(channel.Read(ZEST_String(), line), 1);
    EXPECT_STREQ(line.Text(), "m1");
    ASSERT_EQ(channel.Read(ZEST_String(), line), 1);
    EXPECT_STREQ(line.Text(), "s1");
    // While an include is open, the line number and the hash are those of the included file,
    // though the caller asks the outer channel.
    EXPECT_EQ(channel.Line(), 1);
    EXPECT_STREQ(channel.Current()->Open_file().Text(), dir.Path("sub.krl").c_str());
    EXPECT_EQ(channel.Hash(), ZEST_String(dir.Path("sub.krl").c_str()).ComputeHash());
    // EXIT ends the included file only.
    ASSERT_EQ(channel.Read(ZEST_String(), line), 1);
    EXPECT_STREQ(line.Text(), "m2");
    EXPECT_EQ(channel.Line(), 3);
    EXPECT_EQ(channel.Child(), nullptr);
    EXPECT_EQ(channel.Read(ZEST_String(), line), 0);
}

TEST_F(PreprocessorTest, IncludeNeedsTheDebugLetterAndTakesTheNameAsWritten)
{
    const std::string inc = dir.Write("inc.txt", "included\n");
    const std::string text = "#INCLUDE \"" + inc + "\"\nafter\n";
    EXPECT_EQ(Lines(text.c_str()), Lines_t({"#INCLUDE \"" + inc + "\"", "after"}));
    ScopedDebugFlags letters("I");
    EXPECT_EQ(Lines(text.c_str()), Lines_t({"included", "after"}));
}

TEST_F(PreprocessorTest, AnIncludedFileThatFailsEndsOnlyTheIncludeChain)
{
    ScopedDebugFlags letters("I");
    ZEFL_Buffer_Channel buffer{ZEST_String("#INCLUDE file.krl\nnext\n")};
    ZEST_String line;
    try {
        buffer.Read(ZEST_String(), line);
        FAIL() << "an include without a quoted name was read";
    } catch (const ZEEX_FileError& e) {
        EXPECT_EQ(e.Status(), 7029);
    }
    EXPECT_EQ(buffer.Child(), nullptr);
    // The faulty line was used up by the failed read, so the channel goes on with the line after
    // it instead of failing again.
    EXPECT_EQ(ReadLines(buffer), Lines_t({"next"}));
}

TEST_F(PreprocessorTest, IncludesNestSixteenDeep)
{
    // f0 includes f1, ..., f15 includes f16: sixteen levels below f0.
    for (int i = 0; i < 16; ++i)
        dir.Write("f" + std::to_string(i) + ".krl", "@f" + std::to_string(i + 1) + "\n");
    dir.Write("f16.krl", "leaf\n");
    ZEFL_File_Channel channel;
    channel.Input_file(ZEST_String(dir.Path("f0.krl").c_str()));
    channel.Set_nesting();
    EXPECT_EQ(ReadLines(channel), Lines_t({"leaf"}));

    // One more level is refused and the whole chain closed.
    dir.Write("f16.krl", "@f17\n");
    // The file exists, so the refusal can come only from the depth and not from a missing file.
    dir.Write("f17.krl", "too deep\n");
    ZEFL_File_Channel deeper;
    deeper.Input_file(ZEST_String(dir.Path("f0.krl").c_str()));
    deeper.Set_nesting();
    ZEST_String line;
    try {
        deeper.Read(ZEST_String(), line);
        FAIL() << "a 17th level was included";
    } catch (const ZEEX_FileError& e) {
        EXPECT_EQ(e.Status(), 7193);
    }
    // The exception passes through the whole chain of channels but leaves a single message, and no
    // child stays open behind it.
    EXPECT_EQ(PendingIds(), std::vector<long>({7193}));
    EXPECT_EQ(deeper.Child(), nullptr);
}

TEST_F(PreprocessorTest, AFileAlreadyOpenInTheChainIsNotIncludedAgain)
{
    dir.Write("a.krl", "a1\n@b\na2\n");
    dir.Write("b.krl", "b1\n@a\n");
    dir.Write("self.krl", "@self\n");
    // One chain comes back to its start through a second file, the other at once. In both, the
    // file named in the message is the one the chain began with.
    for (const char* start : {"a.krl", "self.krl"}) {
        ZEMM_Message::Purge();
        ZEFL_File_Channel channel;
        channel.Input_file(ZEST_String(dir.Path(start).c_str()));
        channel.Set_nesting();
        ZEST_String line;
        try {
            // Lines before the repeated include, such as "a1" and "b1", are still delivered, so
            // the loop reads on until the exception comes.
            while (channel.Read(ZEST_String(), line) == 1) { }
            FAIL() << start << " included itself";
        } catch (const ZEEX_FileError& e) {
            EXPECT_EQ(e.Status(), 7192) << start;
        }
        EXPECT_EQ(channel.Child(), nullptr);
        ASSERT_EQ(ZEMM_Message::Count(), 1);
        EXPECT_NE(std::string(ZEMM_Message::Pending(0)->Message().Text()).find(start), std::string::npos);
    }
}

TEST_F(PreprocessorTest, VerifyEchoesEveryLineReadWithItsPrompt)
{
    ZEFL_Gui_Channel gui(nullptr, record_output, nullptr);
    ZEFL_Buffer_Channel buffer{ZEST_String("one\n#ifdef X\ntwo\n#endif")};
    buffer.Set_verify();
    // No ifdef callback is set, so the conditional passes. Directives are echoed although they are
    // not returned, each with the prompt in front and a carriage return and line feed behind.
    EXPECT_EQ(ReadLines(buffer, "p> "), Lines_t({"one", "two"}));
    EXPECT_EQ(g_output, Lines_t({"p> one\r\n", "p> #ifdef X\r\n", "p> two\r\n", "p> #endif\r\n"}));
}

std::vector<std::string> g_progress;
void record_progress(const ZEST_String& text)
{
    g_progress.emplace_back(text.Text());
}

int g_gui_lines_left = 0;
void gui_lines(const ZEST_String&, ZEST_String& line)
{
    // Ends the input by exception once the counter is used up. Set to 2500, it delivers 2500 lines
    // and throws on the next call.
    if (g_gui_lines_left-- <= 0)
        throw ZEFL_End_of_file();
    line = "typed";
}

TEST_F(PreprocessorTest, ProgressIsReportedEveryIntervalOfFileLinesOnly)
{
    // An interval of 1 stands for a thousand lines, so 2500 lines give two reports, at 1000 and
    // 2000, and none for the last 500.
    ScopedSetting interval("work_in_progress_interval", "1");
    std::string text;
    for (int i = 1; i <= 2500; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::string file = dir.Write("long.krl", text);
    g_progress.clear();
    zeut_set_wip(record_progress);
    {
        ZEFL_File_Channel channel;
        channel.Input_file(ZEST_String(file.c_str()));
        EXPECT_EQ(ReadLines(channel).size(), 2500u);
        ASSERT_EQ(g_progress.size(), 2u);
        EXPECT_NE(g_progress[0].find(file), std::string::npos) << g_progress[0];
        EXPECT_NE(g_progress[0].find("1000"), std::string::npos) << g_progress[0];
        EXPECT_NE(g_progress[1].find("2000"), std::string::npos) << g_progress[1];

        g_gui_lines_left = 2500;
        ZEFL_Gui_Channel gui(gui_lines, nullptr, nullptr);
        EXPECT_EQ(ReadLines(gui).size(), 2500u);
        // The channel without a file delivered just as many lines, yet the count of reports has
        // not moved.
        EXPECT_EQ(g_progress.size(), 2u);
    }
    // The callback belongs to the whole process and would go on recording in later tests.
    zeut_set_wip(nullptr);
}

TEST_F(PreprocessorTest, ACancelRequestEndsTheReadAndTheIncludeChain)
{
    dir.Write("inner.krl", "i1\ni2\n");
    const std::string outer = dir.Write("outer.krl", "@inner\nafter\n");
    ZEFL_File_Channel channel;
    channel.Input_file(ZEST_String(outer.c_str()));
    channel.Set_nesting();
    ZEST_String line;
    ASSERT_EQ(channel.Read(ZEST_String(), line), 1);
    EXPECT_STREQ(line.Text(), "i1");
    // Requested between two reads, while inner.krl is still open with "i2" unread, so the next
    // Read has both a line to give up and a child to close.
    zeut_set_ctrl_c();
    try {
        channel.Read(ZEST_String(), line);
        FAIL() << "the cancel request was not seen";
    } catch (const ZEEX_Warning& w) {
        EXPECT_EQ(w.Status(), 7011);
    }
    EXPECT_EQ(PendingIds(), std::vector<long>({7011}));
    // The request is used up by the read it ends; if it stayed set, the following read would be
    // cancelled too. The line variable is emptied, so "i1" cannot be taken for a new line.
    EXPECT_FALSE(zeut_ctrl_c_pressed());
    EXPECT_STREQ(line.Text(), "");
    EXPECT_EQ(channel.Child(), nullptr);
    // The outer file goes on after its "@inner" line. The unread "i2" was lost with the closed
    // include.
    EXPECT_EQ(ReadLines(channel), Lines_t({"after"}));
}

}  // namespace
