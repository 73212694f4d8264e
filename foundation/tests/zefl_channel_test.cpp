// I/O channels: output and error routing, redirection, the raw readers of
// the buffer, GUI, console and file kinds, flags along a chain, the progress
// interval and the file-name registry.
#include "zefl_channel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "message_helpers.h"
#include "zefl_file.h"
#include "zefl_test_support.h"

namespace {

// The GUI callbacks are plain functions without a context argument, so what they receive is
// collected in globals, which SetUp empties before each test.
std::vector<std::string> g_written;
std::vector<std::string> g_errors;

void record_write(const ZEST_String& text)
{
    g_written.emplace_back(text.Text());
}
void record_error(const ZEST_String& text)
{
    g_errors.emplace_back(text.Text());
}

// Channels register themselves in state shared by the process, and the static Write and Error
// route through it. A channel or redirection left over from one test would therefore take the
// output of the next, which is why the count must be 0 before and after.
class ChannelTest : public PendingMessagesTest {
protected:
    void SetUp() override
    {
        PendingMessagesTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running at all.
        ASSERT_EQ(ZEFL_IO_Channel::Channel_count(), 0) << "a channel of another test is alive";
        g_written.clear();
        g_errors.clear();
    }
    void TearDown() override
    {
        // Comes first, so that a test that stopped half way does not leave its file open and
        // redirected for the next one.
        ZEFL_IO_Channel::Cancel_redirection();
        EXPECT_EQ(ZEFL_IO_Channel::Channel_count(), 0);
        PendingMessagesTest::TearDown();
    }
    // As a member it outlives TearDown, so a redirection into this directory is closed before the
    // directory object goes away.
    TempDir dir;
};

TEST_F(ChannelTest, OutputGoesToTheFirstChannelThatAcceptsIt)
{
    // First in order but takes no output, so routing has to pass over it to the GUI channel. The
    // console channel after that could take output but gets none, since the GUI channel already
    // has.
    ZEFL_Buffer_Channel buffer(ZEST_String("no output here"));
    ZEFL_Gui_Channel gui(nullptr, record_write, record_error);
    // Temporary files take the place of standard output and standard error, so that anything
    // wrongly routed to the console can be read back.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ZEFL_TTY_Channel tty(nullptr, out, err);

    ZEFL_IO_Channel::Write(ZEST_String("w1"));
    ZEFL_IO_Channel::Error(ZEST_String("e1"));
    EXPECT_EQ(g_written, std::vector<std::string>({"w1"}));
    EXPECT_EQ(g_errors, std::vector<std::string>({"e1"}));
    EXPECT_EQ(ReadAll(out), "");
    EXPECT_EQ(ReadAll(err), "");
    std::fclose(out);
    std::fclose(err);
}

TEST_F(ChannelTest, RedirectionTakesAllOutputAndACopyOfErrors)
{
    ZEFL_Gui_Channel gui(nullptr, record_write, record_error);
    const std::string file = dir.Path("out.txt");
    ZEFL_IO_Channel::Redirect(ZEST_String(file.c_str()), "w");
    EXPECT_TRUE(ZEFL_IO_Channel::Is_redirected());
    ZEFL_IO_Channel::Write(ZEST_String("to file\n"));
    // Unlike normal output, an error goes to both places: unchanged into the file, and to the GUI
    // channel, which turns its line feed into "\r\n".
    ZEFL_IO_Channel::Error(ZEST_String("error\n"));
    ZEFL_IO_Channel::Cancel_redirection();
    // After the cancellation, output reaches the GUI channel again.
    ZEFL_IO_Channel::Write(ZEST_String("to gui"));

    EXPECT_EQ(Slurp(file), "to file\nerror\n");
    EXPECT_EQ(g_written, std::vector<std::string>({"to gui"}));
    EXPECT_EQ(g_errors, std::vector<std::string>({"error\r\n"}));

    // Appending keeps what is there.
    ZEFL_IO_Channel::Redirect(ZEST_String(file.c_str()), "a");
    ZEFL_IO_Channel::Write(ZEST_String("more\n"));
    ZEFL_IO_Channel::Cancel_redirection();
    EXPECT_EQ(Slurp(file), "to file\nerror\nmore\n");
}

TEST_F(ChannelTest, RedirectionFailuresAreFileErrorsAndLeaveItOff)
{
    ZEFL_Gui_Channel gui(nullptr, record_write, record_error);
    const std::string file = dir.Path("x.txt");
    try {
        // Redirection needs a mode that writes. "r" gets its own status 7190, different from the
        // 7029 of a file that cannot be opened.
        ZEFL_IO_Channel::Redirect(ZEST_String(file.c_str()), "r");
        FAIL() << "a read mode was accepted";
    } catch (const ZEEX_FileError& e) {
        EXPECT_EQ(e.Status(), 7190);
    }
    EXPECT_EQ(PendingIds(), std::vector<long>({7190}));
    EXPECT_FALSE(ZEFL_IO_Channel::Is_redirected());
    // Without this the count of 1 checked below would include the message of the first failure.
    ZEMM_Message::Purge();

    try {
        ZEFL_IO_Channel::Redirect(ZEST_String(dir.Path("no/such/dir/x.txt").c_str()), "w");
        FAIL() << "a file in a missing directory was opened";
    } catch (const ZEEX_FileError& e) {
        EXPECT_EQ(e.Status(), 7029);
    }
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    // The message must name the path that could not be opened.
    EXPECT_NE(std::string(ZEMM_Message::Pending(0)->Message().Text()).find("no/such/dir/x.txt"), std::string::npos);
    EXPECT_FALSE(ZEFL_IO_Channel::Is_redirected());
    // A failed redirection must not swallow output: it still goes to the GUI channel.
    ZEFL_IO_Channel::Write(ZEST_String("still here"));
    EXPECT_EQ(g_written, std::vector<std::string>({"still here"}));
}

TEST_F(ChannelTest, WithoutAnOutputChannelErrorsGoToStandardErrorAndOutputIsDropped)
{
    // A channel exists but accepts neither output nor errors. Normal output is then lost, while
    // errors fall back to standard error.
    ZEFL_Buffer_Channel buffer;
    testing::internal::CaptureStderr();
    ZEFL_IO_Channel::Write(ZEST_String("dropped"));
    ZEFL_IO_Channel::Error(ZEST_String("to stderr"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr");
}

TEST_F(ChannelTest, PrintfFollowsTheChannelsWhileAnyExist)
{
    {
        // While this channel lives, the formatted text goes to its callbacks. The inner block
        // destroys it, and the same zefl_printf then writes to standard output.
        ZEFL_Gui_Channel gui(nullptr, record_write, record_error);
        zefl_printf(ZEST_String("%1 and %2"), ZEST_Arg("this"), ZEST_Arg(2L));
        zefl_print_error(ZEST_String("bad"));
    }
    EXPECT_EQ(g_written, std::vector<std::string>({"this and 2"}));
    EXPECT_EQ(g_errors, std::vector<std::string>({"bad"}));
    testing::internal::CaptureStdout();
    zefl_printf(ZEST_String("plain"));
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain");
}

TEST_F(ChannelTest, DestroyingTheLastChannelClosesTheRedirection)
{
    const std::string file = dir.Path("last.txt");
    {
        // The inner block ends the last channel without cancelling the redirection; its destructor
        // has to close the file, or the text read back below could be incomplete.
        ZEFL_Buffer_Channel buffer;
        ZEFL_IO_Channel::Redirect(ZEST_String(file.c_str()), "w");
        ZEFL_IO_Channel::Write(ZEST_String("kept"));
    }
    EXPECT_FALSE(ZEFL_IO_Channel::Is_redirected());
    EXPECT_EQ(Slurp(file), "kept");
}

TEST_F(ChannelTest, BufferChannelSplitsLinesAtLineFeedCarriageReturnAndFormFeed)
{
    // Each of the three characters ends a line by itself, so "a\r\nb" has an empty line between \r
    // and \n. A separator at the very end starts no further line: "a\nb\n" gives two lines, "\n"
    // one empty line and "" none.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb", {"a", "", "b"}}, {"a\nb\n", {"a", "b"}}, {"a\fb\rc", {"a", "b", "c"}}, {"\n", {""}}, {"", {}},
        {"  x  \t\n", {"  x"}},  // Read removes trailing white space only
    };
    for (const Case& c : cases) {
        ZEFL_Buffer_Channel buffer{ZEST_String(c.text)};
        EXPECT_EQ(ReadLines(buffer), c.lines) << "text: " << c.text;
    }
}

TEST_F(ChannelTest, BufferChannelStartsAgainWithNewText)
{
    ZEFL_Buffer_Channel buffer;
    EXPECT_EQ(ReadLines(buffer), std::vector<std::string>());
    // New text replaces the old and is read from its start, even though the channel has already
    // reported its end.
    buffer.Buffer(ZEST_String("one\ntwo"));
    EXPECT_EQ(ReadLines(buffer), std::vector<std::string>({"one", "two"}));
    // The count stands at 2 after two lines; the failed read at the end adds nothing.
    EXPECT_EQ(buffer.Line(), 2);
    buffer.Buffer(ZEST_String("three"));
    EXPECT_EQ(ReadLines(buffer), std::vector<std::string>({"three"}));
}

TEST_F(ChannelTest, GuiChannelTurnsLineFeedsIntoCarriageReturnLineFeed)
{
    ZEFL_Gui_Channel gui;
    // The callbacks can also be set after construction, with the same effect as passing them to
    // the constructor.
    gui.Set_write(record_write);
    gui.Set_error(record_error);
    ZEFL_IO_Channel::Write(ZEST_String("x\ny"));
    // Form feeds and carriage returns are dropped, so "a\fb\r" arrives as "ab"; only line feeds
    // are expanded.
    ZEFL_IO_Channel::Write(ZEST_String("a\fb\r"));
    ZEFL_IO_Channel::Error(ZEST_String("e\n"));
    EXPECT_EQ(g_written, std::vector<std::string>({"x\r\ny", "ab"}));
    EXPECT_EQ(g_errors, std::vector<std::string>({"e\r\n"}));
}

// Also serves as the call counter of gui_read, so it must be emptied before a test uses that
// callback.
std::vector<std::string> g_prompts;
// The first two calls give a line each and the third throws the end of file. The prompt is stored
// before the throw, so the failed call is recorded as well.
void gui_read(const ZEST_String& prompt, ZEST_String& line)
{
    g_prompts.emplace_back(prompt.Text());
    if (g_prompts.size() > 2)
        throw ZEFL_End_of_file();
    line = g_prompts.size() == 1 ? "first  " : "second";
}

TEST_F(ChannelTest, GuiChannelReadsThroughItsCallbackAndIsInteractive)
{
    g_prompts.clear();
    // Created first, so that zefl_get_line has to look past a channel that is not interactive to
    // find the GUI one.
    ZEFL_Buffer_Channel buffer;
    ZEFL_Gui_Channel gui(gui_read, nullptr, nullptr);
    EXPECT_TRUE(gui.Is_tty());
    EXPECT_TRUE(gui.Is_gui());
    ZEST_String line;
    EXPECT_EQ(zefl_get_line(ZEST_String("? "), line), 1);
    // The callback gave "first  "; the trailing blanks are trimmed on the way out.
    EXPECT_STREQ(line.Text(), "first");
    EXPECT_EQ(gui.Line(), 1);
    EXPECT_EQ(zefl_get_line(ZEST_String("?? "), line), 1);
    EXPECT_STREQ(line.Text(), "second");
    EXPECT_EQ(gui.Line(), 1);  // an interactive line is always line 1
    // The end-of-file exception of the callback does not get out; it becomes the return value 0.
    EXPECT_EQ(zefl_get_line(ZEST_String("? "), line), 0);
    EXPECT_EQ(g_prompts, std::vector<std::string>({"? ", "?? ", "? "}));
}

TEST_F(ChannelTest, GetLineWithoutAnInteractiveChannelGivesNothing)
{
    ZEFL_Buffer_Channel buffer{ZEST_String("not interactive")};
    // The preset text shows that the caller's string is left alone when no line can be read.
    ZEST_String line("unchanged");
    EXPECT_EQ(zefl_get_line(ZEST_String("? "), line), 0);
    EXPECT_STREQ(line.Text(), "unchanged");
}

TEST_F(ChannelTest, ConsoleChannelPromptsAndReadsItsInputStream)
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fputs("first line  \nsecond\n", in);
    // The stream was just written, so it has to go back to its start before the channel can read
    // it.
    std::rewind(in);
    {
        // The inner block ends the channel before the streams are closed. The test closes them
        // itself, since the channel does not own them.
        ZEFL_TTY_Channel tty(in, out, nullptr);
        ZEST_String line;
        ASSERT_EQ(tty.Read(ZEST_String("kbl> "), line), 1);
        EXPECT_STREQ(line.Text(), "first line");
        ASSERT_EQ(tty.Read(ZEST_String("kbl> "), line), 1);
        EXPECT_STREQ(line.Text(), "second");
        EXPECT_EQ(tty.Line(), 1);
        EXPECT_EQ(tty.Read(ZEST_String("kbl> "), line), 0);
        ZEFL_IO_Channel::Write(ZEST_String("out"));
    }
    // Three prompts for two lines: the prompt is written before the read that finds the end of the
    // input.
    EXPECT_EQ(ReadAll(out), "kbl> kbl> kbl> out");
    std::fclose(in);
    std::fclose(out);
}

TEST_F(ChannelTest, FileChannelReadsLinesAndRecordsTheFileName)
{
    // Covers both line endings, an empty line and a last line without a line feed. Here "\r\n"
    // ends one line only, unlike in the buffer channel, where it ends two.
    const std::string file = dir.Write("input.krl", "alpha\r\nbeta\n\ngamma");
    ZEFL_File_Channel channel;
    channel.Input_file(ZEST_String(file.c_str()));
    // Input_file only stores the name; the file is opened by the first Read.
    EXPECT_FALSE(channel.Is_open());
    EXPECT_STREQ(channel.Open_file().Text(), "");
    EXPECT_EQ(ReadLines(channel), std::vector<std::string>({"alpha", "beta", "", "gamma"}));
    EXPECT_EQ(channel.Line(), 4);
    // The name stays available after the file has been read to its end.
    EXPECT_STREQ(channel.Open_file().Text(), file.c_str());

    // The hash is computed from the file name, not the content, and is the key under which the
    // name was registered when the file was opened.
    const unsigned long hash = channel.Hash();
    EXPECT_EQ(hash, ZEST_String(file.c_str()).ComputeHash());
    ZEFL_Hash* record = ZEFL_IO_Channel::Filename_by_hash(hash);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->Filename().Text(), file.c_str());
    // Flipping some bits always gives a different key, so the lookup must answer nullptr instead
    // of the nearest record.
    EXPECT_EQ(ZEFL_IO_Channel::Filename_by_hash(hash ^ 0x5A5A5A5Au), nullptr);
}

TEST_F(ChannelTest, FileChannelCompletesTheNameFromTheDefaultSpec)
{
    dir.Write("sub.krl", "from sub\n");
    ZEFL_File_Channel channel;
    // "sub" has neither directory nor extension; both are taken from the default name, giving
    // sub.krl beside main.krl. main.krl is never created, so only its name matters.
    channel.Input_file(ZEST_String("sub"));
    channel.Default_file(ZEST_String(dir.Path("main.krl").c_str()));
    EXPECT_EQ(ReadLines(channel), std::vector<std::string>({"from sub"}));
    EXPECT_STREQ(channel.Open_file().Text(), dir.Path("sub.krl").c_str());
}

TEST_F(ChannelTest, MissingFileIsAFileErrorAndTheChannelTriesAgain)
{
    const std::string file = dir.Path("later.krl");
    ZEFL_File_Channel channel;
    channel.Input_file(ZEST_String(file.c_str()));
    ZEST_String line;
    try {
        // The open happens here, so this is where the missing file is reported, not at Input_file.
        channel.Read(ZEST_String(), line);
        FAIL() << "a missing file was read";
    } catch (const ZEEX_FileError& e) {
        EXPECT_EQ(e.Status(), 7029);
    }
    EXPECT_EQ(PendingIds(), std::vector<long>({7029}));
    EXPECT_FALSE(channel.Is_open());
    // The failed open leaves the channel usable: once the file exists, the same channel opens and
    // reads it.
    dir.Write("later.krl", "now here\n");
    EXPECT_EQ(ReadLines(channel), std::vector<std::string>({"now here"}));
}

// A file read as input must be a regular file: a FIFO without a writer, a
// directory or a device is refused at once with 7194 naming it (never
// waited for), and so is a link to one; a regular file through a link is
// read.
TEST_F(ChannelTest, OnlyRegularFilesAreReadAndNothingWaits)
{
    // Opening a FIFO for reading normally waits until a writer appears. If the channel did that,
    // this test would hang instead of failing.
    const std::string fifo = dir.Path("rules.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string linked = dir.Path("link.krl");
    ASSERT_EQ(::symlink(fifo.c_str(), linked.c_str()), 0);
    const std::string folder = dir.Path("folder.krl");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, linked, folder, std::string("/dev/null"), std::string("/dev/zero")}) {
        ZEFL_File_Channel channel;
        channel.Input_file(ZEST_String(path.c_str()));
        ZEST_String line;
        try {
            channel.Read(ZEST_String(), line);
            // ADD_FAILURE lets the loop go on to the other paths, where FAIL would leave the test
            // at the first one.
            ADD_FAILURE() << path << " was read";
        } catch (const ZEEX_FileError& e) {
            EXPECT_EQ(e.Status(), 7194) << path;
        }
        ASSERT_EQ(PendingIds(), std::vector<long>({7194})) << path;
        const std::string text(ZEMM_Message::Pending(0)->Message().View());
        EXPECT_NE(text.find(path), std::string::npos) << text;
        // Each path expects exactly one pending message, so the list is emptied before the next
        // round.
        ZEMM_Message::Purge();
        EXPECT_FALSE(channel.Is_open()) << path;
    }
    dir.Write("plain.krl", "text\n");
    // Counterpart to the link to the FIFO: a link is followed and judged by its target.
    const std::string plain_link = dir.Path("plain_link.krl");
    ASSERT_EQ(::symlink(dir.Path("plain.krl").c_str(), plain_link.c_str()), 0);
    ZEFL_File_Channel channel;
    channel.Input_file(ZEST_String(plain_link.c_str()));
    EXPECT_EQ(ReadLines(channel), std::vector<std::string>({"text"}));
}

TEST_F(ChannelTest, LongLinesComeInPiecesThatNeverSplitACharacter)
{
    // 1022 ASCII bytes and then two-byte characters: the first piece may
    // take 1022 + 0 bytes only, since the next character would end at 1024.
    std::string text(1022, 'a');
    for (int i = 0; i < 10; ++i)
        text += "\xC3\xA9";  // e with acute accent
    const std::string exact(1023, 'b');  // exactly one piece: no empty rest
    const std::string file = dir.Write("long.txt", text + "\n" + exact + "\nend\n");
    // Gives the pieces as the raw reader delivers them, with their line feeds, before Read joins
    // and trims them.
    RawFileChannel raw(file);
    const std::vector<std::string> pieces = raw.Pieces();
    // Two pieces for the first line and one for each of the other two. The ASSERT protects the
    // indexing below.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], std::string(1022, 'a'));
    // Ten characters of two bytes and the line feed.
    EXPECT_EQ(pieces[1].size(), 21u);
    EXPECT_EQ(pieces[0] + pieces[1], text + "\n");
    EXPECT_EQ(pieces[2], exact + "\n");
    EXPECT_EQ(pieces[3], "end\n");
    // Read joins the pieces: one line for one line of the file.
    ZEFL_File_Channel channel;
    channel.Input_file(ZEST_String(file.c_str()));
    EXPECT_EQ(ReadLines(channel), std::vector<std::string>({text, exact, "end"}));
}

TEST_F(ChannelTest, ALongLineIsReadCountedTrimmedAndClassifiedWhole)
{
    // Lines whose pieces cut at byte 1023: a blank at the cut stays, a
    // directive word that starts a piece is text, trailing blanks of a
    // piece are not trimmed, and the last line has no line feed.
    const std::string pad(1023, 'x');
    // The blank is byte 1023, the last one of the first piece. Trimming each piece instead of the
    // joined line would lose it.
    const std::string blank_at_cut = std::string(1022, 'a') + " b";
    // The padding fills one piece exactly, so "#ENDIF" opens the second piece and would look like
    // a directive if pieces were classified one by one. The two lines below do the same with other
    // special words.
    const std::string directive = pad + "#ENDIF";
    const std::string exit_word = pad + "EXIT";
    const std::string include = pad + "@other";
    // 1020 letters and three blanks make 1023 bytes, so the first piece ends in blanks that belong
    // inside the line. The two blanks added after this text in the file are real trailing ones and
    // do go.
    const std::string trailing = std::string(1020, 'c') + "   d";
    const std::string last(3000, 'z');
    const std::string file =
        dir.Write("long.krl",
                  "#IFDEF NOTSET\nskipped " + pad + "#ENDIF\n#ENDIF\n" + blank_at_cut + "\n" + directive + "\n" +
                      exit_word + "\n" + include + "\n" + trailing + "  \n" + last);
    ZEFL_File_Channel channel;
    channel.Input_file(ZEST_String(file.c_str()));
    channel.Set_nesting();
    // Answers 0 for any name, so NOTSET counts as undefined and the block is skipped. Its middle
    // line ends in "#ENDIF", which must not close the block.
    channel.Set_ifdef([](const ZEST_String&) -> long { return 0; });
    const std::vector<std::string> lines = ReadLines(channel);
    EXPECT_EQ(lines, std::vector<std::string>({blank_at_cut, directive, exit_word, include, trailing, last}));
    // Lines of the file are counted, not pieces: three for the skipped block and six that were
    // returned.
    EXPECT_EQ(channel.Line(), 9);
    EXPECT_TRUE(PendingIds().empty());
}

TEST_F(ChannelTest, AConsoleLineLongerThanAPieceIsOneLineWithOnePrompt)
{
    // 1503 characters, more than one piece holds.
    const std::string longer = std::string(1500, 'q') + " 42";
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fputs((longer + "\nshort\n").c_str(), in);
    std::rewind(in);
    {
        ZEFL_TTY_Channel console(in, out, out);
        EXPECT_EQ(ReadLines(console, "> "), std::vector<std::string>({longer, "short"}));
    }
    // One prompt for each of the two lines and one for the read that finds the end; fetching the
    // rest of the long line adds none.
    EXPECT_EQ(ReadAll(out), "> > > ");
    std::fclose(in);
    std::fclose(out);
}

TEST_F(ChannelTest, FlagsReachDownTheChainButAreAskedOfOneChannel)
{
    ZEFL_Buffer_Channel outer;
    // Passing the parent to the constructor links both ways, and the newest channel becomes the
    // current one of the chain.
    ZEFL_File_Channel inner(&outer);
    EXPECT_EQ(outer.Child(), &inner);
    EXPECT_EQ(inner.Parent(), &outer);
    EXPECT_EQ(outer.Current(), &inner);
    outer.Set_verify();
    EXPECT_TRUE(inner.Verify());
    // Setting goes from a channel down to its children, never up, so the outer channel keeps its
    // own value.
    inner.Set_noverify();
    EXPECT_TRUE(outer.Verify());
    outer.Set_nesting();
    EXPECT_TRUE(inner.Allow_nesting());
    outer.Set_nonesting();
    EXPECT_FALSE(inner.Allow_nesting());
}

long defined_never(const ZEST_String&)
{
    return 0;
}

TEST_F(ChannelTest, CopiesTakeTheSettingsButNotTheChain)
{
    ZEFL_Buffer_Channel outer{ZEST_String("text")};
    outer.Set_verify();
    outer.Set_ifdef(defined_never);
    ZEFL_File_Channel inner(&outer);
    inner.Input_file(ZEST_String("x.krl"));

    // A copy is a channel of its own: it counts as the third one alive. It has no child, because
    // inner still belongs to outer.
    ZEEL_Element* copy = outer.Clone();
    auto* buffer = static_cast<ZEFL_Buffer_Channel*>(copy);
    EXPECT_EQ(ZEFL_IO_Channel::Channel_count(), 3);
    EXPECT_EQ(buffer->Child(), nullptr);
    EXPECT_TRUE(buffer->Verify());
    EXPECT_STREQ(buffer->Text().Text(), "text");
    delete copy;

    // The copy knows which file to read but has neither the parent nor an open file.
    auto* file_copy = static_cast<ZEFL_File_Channel*>(inner.Clone());
    EXPECT_EQ(file_copy->Parent(), nullptr);
    EXPECT_STREQ(file_copy->Input_name().Text(), "x.krl");
    EXPECT_FALSE(file_copy->Is_open());
    delete file_copy;
    // Deleting the copies leaves just the two original channels.
    EXPECT_EQ(ZEFL_IO_Channel::Channel_count(), 2);
}

TEST_F(ChannelTest, TheFirstChannelReadsTheProgressInterval)
{
    ScopedSetting setting("work_in_progress_interval", "5");
    {
        ZEFL_Buffer_Channel first;
        // The setting is multiplied by 1000: "5" becomes 5000.
        EXPECT_EQ(ZEFL_IO_Channel::Wip_interval(), 5000);
        ScopedSetting changed("work_in_progress_interval", "7");
        // The interval is read only when no other channel exists, so the changed setting has no
        // effect on this second one.
        ZEFL_Buffer_Channel second;
        EXPECT_EQ(ZEFL_IO_Channel::Wip_interval(), 5000);
    }
    // 1000 is the lower limit: zero, a negative number and an empty setting end there too, the
    // same as "1".
    for (const char* value : {"0", "1", "-3", ""}) {
        ScopedSetting low("work_in_progress_interval", value);
        // Declared after the setting, which its constructor reads, and destroyed at the end of
        // each round, so that the next round's channel is again the first one.
        ZEFL_Buffer_Channel only;
        EXPECT_EQ(ZEFL_IO_Channel::Wip_interval(), 1000) << "setting " << value;
    }
}

}  // namespace
