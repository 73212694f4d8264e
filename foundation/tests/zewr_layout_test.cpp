// Pages and layout of the report writer: page breaks, headers, the plain
// output operations, the layout of styles (wrapping, fill characters,
// justification, bottom alignment), buffer mode and write errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ze_file_size_limit.h"
#include "zeex_exception.h"
#include "zewr_test_support.h"

namespace {

using zewr_test::Buffer_of;
using zewr_test::Expect_golden;
using zewr_test::Pages;
using zewr_test::Pending_arg;
using zewr_test::Pending_id;
using zewr_test::Read_file;
using zewr_test::Scratch;

class ZewrLayout : public zewr_test::Writer_test {
protected:
    // A text field of style `style` on the current line.
    static void Text(ZEWR_Report_writer& w, zewr_style_name_t style, zewr_field_name_t name, long column, long width,
                     long line = -1, zewr_field_just_t data_just = ZEWR_JUST_NONE,
                     zewr_field_just_t column_just = ZEWR_JUST_NONE, zewr_field_attr_t attr = ZEWR_ATTR_NONE,
                     long indent = 0, long fill = 0)
    {
        w.Define_field(style, name, ZEWR_FT_STRING, line, column, width, indent, fill, data_just, column_just, attr);
    }
    // Writes data style `style` once per text, setting its field 1.
    static void Rows(ZEWR_Report_writer& w, zewr_style_name_t style, std::initializer_list<const char*> texts)
    {
        for (const char* t : texts) {
            w.Set(style, 1, ZEST_String(t));
            w.Write(style);
        }
    }

    Scratch scratch;
};

TEST_F(ZewrLayout, TwoPageReportWithHeadersAndPageNumbers)
{
    const std::string path = scratch.Path("inventory.lis");
    {
        ZEWR_Report_writer w(ZEST_String(path.c_str()), 12, 40, 0, 0);
        w.Define_style(1, ZEWR_FIRST_PAGE_HEADER);
        Text(w, 1, 1, 1, 20, 1);
        w.Set(1, 1, ZEST_String("Inventory"));
        w.Define_field(1, 2, ZEWR_FT_PAGENUMBER, 1, 0, 12, 0, 0, ZEWR_JUST_RIGHT, ZEWR_JUST_RIGHT, ZEWR_ATTR_NONE);
        w.Define_style(2, ZEWR_FOLLOWING_PAGE_HEADER);
        Text(w, 2, 1, 1, 30, 1, ZEWR_JUST_CENTRE, ZEWR_JUST_CENTRE);
        w.Set(2, 1, ZEST_String("Inventory (continued)"));
        w.Define_field(2, 2, ZEWR_FT_PAGENUMBER, 2, 0, 12, 0, 0, ZEWR_JUST_RIGHT, ZEWR_JUST_RIGHT, ZEWR_ATTR_NONE);
        w.Define_style(3, ZEWR_DATA);
        w.Define_field(3, 1, ZEWR_FT_INT, -1, 1, 4, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        Text(w, 3, 2, 7, 20);
        w.Open();
        EXPECT_EQ(w.File_name().View(), path);
        for (int i = 1; i <= 15; ++i) {
            w.Set(3, 1, i);
            w.Set(3, 2, ZEST_String(("item " + std::to_string(i)).c_str()));
            w.Write(3);
        }
        w.Writeln(ZEST_String("end of listing"));
        EXPECT_EQ(w.Page_number(), 2);
        w.Close();
    }
    const std::string text = Read_file(path);
    Expect_golden(text, "zewr_two_pages.golden");
    // Page 1 starts without a form feed; style rows stop before line 12.
    ASSERT_NE(text[0], '\f');
    const auto pages = Pages(text);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 11u);
    EXPECT_EQ(pages[0][1], "");  // one blank line after the first-page header
    EXPECT_EQ(pages[0][2], "   1  item 1");
    EXPECT_EQ(pages[1][2], "");  // two after a following-page header
    EXPECT_EQ(pages[1][3], "");
    EXPECT_EQ(pages[1][4], "  10  item 10");
}

TEST_F(ZewrLayout, PlainOutputBreaksPastTheLastLine)
{
    const std::string path = scratch.Path("plain.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 4, 20, 0, 0);
    w.Open();
    for (const char* t : {"a", "b", "c", "d", "e"}) {
        w.Writeln(ZEST_String(t));
    }
    w.Write(2, ZEST_String("f"), 0);
    w.Spaces(1);
    w.Write(ZEST_String("g"));
    w.Writeln();
    w.Repeat(ZEST_String("=-"), 3, 1);
    w.Writeln(ZEST_String("h"));
    w.Blank_line();  // line 5 of a 4-line page: a new page, no blank line
    w.Writeln(ZEST_String("i"));
    w.Close();
    EXPECT_EQ(Read_file(path), "a\nb\nc\nd\n\f\ne\n  f g\n=-=-=-\nh\n\f\ni\n");
}

TEST_F(ZewrLayout, StyleRowsStopBeforeTheLastLine)
{
    const std::string path = scratch.Path("rows.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 4, 20, 0, 0);
    w.Define_style(1, ZEWR_DATA);
    Text(w, 1, 1, 1, 10);
    w.Open();
    Rows(w, 1, {"r1", "r2", "r3"});
    w.Writeln(ZEST_String("w4"));  // plain text takes the last line
    Rows(w, 1, {"r5", "r6", "r7", "r8"});
    w.Close();
    EXPECT_EQ(Read_file(path), "r1\nr2\nr3\nw4\n\f\nr5\nr6\nr7\n\f\nr8\n");
}

TEST_F(ZewrLayout, StyleWrittenDirectlyAfterOpenStartsThePage)
{
    const std::string path = scratch.Path("direct.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 10, 20, 0, 0);
    w.Define_style(1, ZEWR_FIRST_PAGE_HEADER);
    Text(w, 1, 1, 1, 10, 1);
    w.Set(1, 1, ZEST_String("HEAD"));
    ZEWR_Style& data = w.Define_style(2, ZEWR_DATA);
    Text(w, 2, 1, 1, 10);
    w.Set(2, 1, ZEST_String("row"));
    w.Open();
    w.Write(&data);
    w.Close();
    EXPECT_EQ(Read_file(path), "HEAD\n\nrow\n");
}

TEST_F(ZewrLayout, SpacingAfterDataRows)
{
    const std::string path = scratch.Path("spacing.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 5, 20, 2, 0);
    w.Define_style(1, ZEWR_DATA);
    Text(w, 1, 1, 1, 10);
    w.Open();
    // The spacing of r2 would pass the page end: a page break instead.
    Rows(w, 1, {"r1", "r2", "r3"});
    w.Close();
    EXPECT_EQ(Read_file(path), "r1\n\n\nr2\n\f\nr3\n\n\n");

    ZEWR_Report_writer one(ZEST_String(path.c_str()), 6, 20, 1, 0);
    one.Define_style(1, ZEWR_DATA);
    Text(one, 1, 1, 1, 10);
    one.Open();
    Rows(one, 1, {"r1", "r2", "r3", "r4"});
    one.Close();
    EXPECT_EQ(Read_file(path), "r1\n\nr2\n\nr3\n\n\f\nr4\n\n");
}

TEST_F(ZewrLayout, HeaderFlags)
{
    struct Case {
        long flags;
        const char* want;
    };
    const Case cases[] = {
        // Following pages take the following-page header and two blank lines.
        {0, "H1\n\nr1\nr2\nr3\n\f\nH5\n\n\nr4\nr5\n"},
        // First-page header on every page, column header instead of blanks.
        {ZEWR_FLAG_FIRST_HEADER_ALWAYS | ZEWR_FLAG_COL_HEADER, "H1\nC\nr1\nr2\nr3\n\f\nH1\nC\nr4\nr5\n"},
        // Continuous: one header, no form feeds.
        {ZEWR_FLAG_CONTINUOUS, "H1\nr1\nr2\nr3\nr4\nr5\n"},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.Path("flags.lis");
        ZEWR_Report_writer w(ZEST_String(path.c_str()), 6, 20, 0, c.flags);
        w.Define_style(1, ZEWR_FIRST_PAGE_HEADER);
        Text(w, 1, 1, 1, 10, 1);
        w.Set(1, 1, ZEST_String("H1"));
        w.Define_style(2, ZEWR_FOLLOWING_PAGE_HEADER);
        Text(w, 2, 1, 1, 10, 1);
        w.Set(2, 1, ZEST_String("H5"));
        w.Define_style(3, ZEWR_DEFAULT_COL_HEADER);
        Text(w, 3, 1, 1, 10);
        w.Set(3, 1, ZEST_String("C"));
        w.Define_style(4, ZEWR_DATA);
        Text(w, 4, 1, 1, 10);
        w.Open();
        Rows(w, 4, {"r1", "r2", "r3", "r4", "r5"});
        w.Close();
        EXPECT_EQ(Read_file(path), c.want) << "flags " << c.flags;
    }
}

TEST_F(ZewrLayout, BlankLineAtAPageBreak)
{
    const std::string path = scratch.Path("blank.lis");
    for (long flags : {0L, static_cast<long>(ZEWR_FLAG_CONTINUOUS)}) {
        ZEWR_Report_writer w(ZEST_String(path.c_str()), 2, 20, 0, flags);
        w.Open();
        w.Writeln(ZEST_String("a"));
        w.Writeln(ZEST_String("b"));
        w.Blank_line();
        w.Writeln(ZEST_String("c"));
        w.Close();
        // Dropped at the top of a page, except on continuous pages.
        EXPECT_EQ(Read_file(path), flags == 0 ? "a\nb\n\f\nc\n" : "a\nb\n\nc\n");
    }
}

TEST_F(ZewrLayout, AppendKeepsTheFile)
{
    const std::string path = scratch.Path("append.lis");
    for (long flags : {0L, static_cast<long>(ZEWR_FLAG_APPEND)}) {
        ZEWR_Report_writer w(ZEST_String(path.c_str()), 60, 20, 0, flags);
        w.Open();
        w.Writeln(ZEST_String("line"));
        w.Close();
    }
    EXPECT_EQ(Read_file(path), "line\nline\n");
}

// A report is written into a regular file or a character device (a
// terminal, /dev/null): a FIFO without a reader or a directory is refused
// at once with 7236 naming it (the open never waits), and a link to a
// regular file is written through.
TEST_F(ZewrLayout, OnlyARegularFileIsWrittenAndNothingWaits)
{
    const std::string fifo = scratch.Path("report.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string linked = scratch.Path("fifo_link.lis");
    ASSERT_EQ(::symlink(fifo.c_str(), linked.c_str()), 0);
    const std::string folder = scratch.Path("folder.lis");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, linked, folder}) {
        for (long flags : {0L, static_cast<long>(ZEWR_FLAG_APPEND)}) {
            ZEWR_Report_writer w(ZEST_String(path.c_str()), 60, 20, 0, flags);
            try {
                w.Open();
                ADD_FAILURE() << path << " was opened";
            } catch (const ZEEX_FileError& e) {
                EXPECT_EQ(e.Status(), 7236) << path;
            }
            EXPECT_EQ(Pending_id(0), 7236) << path;
            EXPECT_EQ(Pending_arg(0), path);
            ZEMM_Message::Purge();
        }
    }
    const std::string plain = scratch.Path("plain.lis");
    const std::string link = scratch.Path("link.lis");
    ASSERT_EQ(::symlink(plain.c_str(), link.c_str()), 0);
    ZEWR_Report_writer w(ZEST_String(link.c_str()), 60, 20, 0, 0);
    w.Open();
    w.Writeln(ZEST_String("through"));
    w.Close();
    EXPECT_EQ(Read_file(plain), "through\n");
}

// A writer that writes beside its file replaces it only with a complete
// file, at an explicit Close: a disk that fills up, or a writer that goes
// without that Close (an export that failed half-way), leaves the old file
// as it was and nothing beside it.
TEST_F(ZewrLayout, AFileWrittenBesideReplacesTheOldOneOnlyWhenComplete)
{
    const std::string path = scratch.Path("beside.lis");
    const auto old_file = [&] {
        std::ofstream(path) << "old\n";
        ::chmod(path.c_str(), 0644);
    };
    const std::string line = "a line of a report that fills the disk";
    const auto write = [&](bool close) {
        ZEWR_Report_writer w(ZEST_String(path.c_str()), 60, 80, 0, ZEWR_FLAG_CONTINUOUS | ZEWR_FLAG_BESIDE);
        w.Open();
        for (int i = 0; i < 2000; ++i)
            w.Writeln(ZEST_String(line.c_str()));
        if (close)
            w.Close();
    };
    old_file();
    {
        const ZeFileSizeLimit full(4096);
        EXPECT_THROW(write(true), ZEEX_FileError);
    }
    EXPECT_EQ(Pending_arg(0), path);
    ZEMM_Message::Purge();
    EXPECT_EQ(Read_file(path), "old\n");
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"beside.lis"});
    write(false);
    EXPECT_EQ(Read_file(path), "old\n");
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"beside.lis"});
    write(true);
    EXPECT_EQ(Read_file(path).size(), 2000u * (line.size() + 1));
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"beside.lis"});
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ZewrLayout, FileNameIsCompleted)
{
    const std::string base = scratch.Path("listing");
    ZEWR_Report_writer w(ZEST_String(base.c_str()), 60, 80, 0, 0);
    w.Open();
    w.Writeln(ZEST_String("x"));
    w.Close();
    EXPECT_EQ(w.File_name().View(), base + ".lis");
    EXPECT_EQ(Read_file(base + ".lis"), "x\n");
}

TEST_F(ZewrLayout, PrintfCountsLineFeedsInBothModes)
{
    const std::string path = scratch.Path("printf.lis");
    for (long buffer : {0L, 1L}) {
        ZEWR_Report_writer w(ZEST_String(path.c_str()), 60, 80, 0, 0);
        w.WriteBuffer(buffer);
        w.Open();
        w.Printf(ZEST_String("%1 of %2\r\nnext\nlast\n"), ZEST_Arg("50%"), ZEST_Arg(7L, "%d"));
        EXPECT_EQ(w.Current_line(), 4) << "buffer " << buffer;
        w.Close();
        if (buffer) {
            // The buffer keeps the text as formatted.
            EXPECT_EQ(Buffer_of(w), "50% of 7\r\nnext\nlast\n");
        } else {
            EXPECT_EQ(Read_file(path), "50% of 7\nnext\nlast\n");
        }
    }
}

TEST_F(ZewrLayout, BufferModeHasNoFormFeeds)
{
    ZEWR_Report_writer w(ZEST_String("unused"), 3, 20, 0, 0);
    w.Define_style(1, ZEWR_FIRST_PAGE_HEADER);
    Text(w, 1, 1, 1, 10, 1);
    w.Set(1, 1, ZEST_String("HEAD"));
    w.Define_style(2, ZEWR_DATA);
    Text(w, 2, 1, 1, 10);
    w.WriteBuffer(1);
    w.Open();
    Rows(w, 2, {"r1", "r2", "r3", "r4"});
    w.Writeln(ZEST_String("w"));
    w.Close();
    // No header, no form feed; the page is only counted.
    EXPECT_EQ(Buffer_of(w), "r1\nr2\nr3\nr4\nw\n");
    EXPECT_EQ(w.Page_number(), 1);
    EXPECT_EQ(access("unused.lis", F_OK), -1);
}

TEST_F(ZewrLayout, WrappingFillAndUnderscore)
{
    ZEWR_Report_writer w(ZEST_String("x"), 60, 80, 0, 0);
    w.WriteBuffer(1);
    w.Define_style(1, ZEWR_DATA);
    Text(w, 1, 1, 1, 10);
    Text(w, 1, 2, 14, 10, -1, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE, 0, '.');
    Text(w, 1, 3, 27, 12, -1, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE, 2);
    Text(w, 1, 4, 42, 10, -1, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_STICKY_SPACE);
    Text(w, 1, 5, 55, 8, -1, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_UNDERSCORE);
    Text(w, 1, 6, 66, 12, -1, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE, 0, '*');
    w.Set(1, 1, ZEST_String("alpha beta, gamma delta."));
    w.Set(1, 2, ZEST_String("abc"));
    w.Set(1, 3, ZEST_String("the quick brown fox jumps"));
    w.Set(1, 4, ZEST_String("alpha beta, gamma delta."));
    w.Set(1, 5, ZEST_String("Total"));
    w.Set(1, 6, ZEST_String("see the notes"));
    w.Open();
    w.Write(1);

    // Column header: the one-line field stands on the last line of the
    // two-line one.
    w.Define_style(2, ZEWR_COL_HEADER);
    Text(w, 2, 1, 1, 10, -1, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_UNDERSCORE);
    Text(w, 2, 2, 14, 8, -1, ZEWR_JUST_RIGHT, ZEWR_JUST_NONE, ZEWR_ATTR_UNDERSCORE);
    w.Set(2, 1, ZEST_String("Table name"));
    w.Set(2, 2, ZEST_String("Rows"));
    w.Set_width(2, 1, 6);
    w.Write(2);
    w.Close();

    const std::string text = Buffer_of(w);
    Expect_golden(text, "zewr_wrap_fill.golden");
    const auto lines = Pages(text)[0];
    ASSERT_GE(lines.size(), 4u);
    // alpha / beta, / gamma / delta. each keeping its blank; the point fill
    // gives exactly 10 characters; sticky blanks keep "alpha beta" together.
    EXPECT_EQ(lines[0].substr(0, 6), "alpha ");
    EXPECT_EQ(lines[0].substr(13, 10), "abc ......");
    EXPECT_EQ(lines[1].substr(0, 6), "beta, ");
    EXPECT_EQ(lines[2].substr(0, 6), "gamma ");
    EXPECT_EQ(lines[3].substr(0, 6), "delta.");
    EXPECT_EQ(lines[0].substr(41, 10), "alpha beta");
}

TEST_F(ZewrLayout, Justification)
{
    ZEWR_Report_writer w(ZEST_String("x"), 60, 80, 0, 0);
    w.WriteBuffer(1);
    w.Define_style(1, ZEWR_DATA);
    const zewr_field_just_t justs[] = {ZEWR_JUST_NONE, ZEWR_JUST_LEFT, ZEWR_JUST_CENTRE, ZEWR_JUST_RIGHT};
    zewr_field_name_t name = 1;
    for (zewr_field_just_t column_just : justs) {
        for (zewr_field_just_t data_just : justs) {
            w.Define_field(1, name, ZEWR_FT_INT, name, 5, 10, 0, 0, data_just, column_just, ZEWR_ATTR_NONE);
            w.Set(1, name, 42);
            ++name;
        }
    }
    w.Define_field(1, name, ZEWR_FT_STRING, name, 30, 11, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    w.Set(1, name, ZEST_String("\xc3\xa9t\xc3\xa9"));  // three characters, centred by characters
    w.Open();
    w.Write(1);
    w.Close();
    const std::string text = Buffer_of(w);
    Expect_golden(text, "zewr_justify.golden");
    const auto lines = Pages(text)[0];
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[3], std::string(12, ' ') + "42");  // right in width 10 at column 5
    EXPECT_EQ(lines[15], std::string(78, ' ') + "42");  // right on the page: ends in 80
    EXPECT_EQ(lines[16], std::string(33, ' ') + "\xc3\xa9t\xc3\xa9");
}

TEST_F(ZewrLayout, FieldTextsAreCleanedAndSplit)
{
    ZEWR_Report_writer w(ZEST_String("x"), 60, 40, 0, 0);
    w.WriteBuffer(1);
    w.Define_style(1, ZEWR_DATA);
    Text(w, 1, 1, 1, 20);
    Text(w, 1, 2, 25, 10, -1, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_UNDERSCORE);
    w.Open();
    // A text that fits its width prints every piece between line feeds;
    // empty pieces give no line; an empty field places nothing, not even
    // its underline.
    w.Set(1, 1, ZEST_String("one\n\ntwo\nthree"));
    w.Write(1);
    // A tab prints a blank, carriage returns and form feeds go; in a wrapped
    // text two line feeds give no empty line.
    w.Set(1, 1, ZEST_String("a\tb\r\x0c"));
    w.Set(1, 2, ZEST_String("first part\n\nsecond"));
    w.Write(1);
    w.Close();
    EXPECT_EQ(Buffer_of(w),
              "one\n"
              "two\n"
              "three\n"
              "a b                     first part\n"
              "                        second\n"
              "                        ----------\n");
}

TEST_F(ZewrLayout, RowsOfSilentAndAbsoluteFields)
{
    ZEWR_Report_writer w(ZEST_String("x"), 60, 40, 0, 0);
    w.WriteBuffer(1);
    w.Define_style(1, ZEWR_DATA);
    Text(w, 1, 1, 1, 10, 3);  // absolute line 3
    Text(w, 1, 2, 12, 10, -2);  // the line after the current one
    Text(w, 1, 3, 24, 10, -1, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_SILENT);
    w.Set(1, 1, ZEST_String("abs"));
    w.Set(1, 2, ZEST_String("rel"));
    w.Set(1, 3, ZEST_String("hidden"));
    w.Open();
    w.Write(1);
    w.Write(1);  // now past line 3: the absolute field is skipped
    w.Close();
    EXPECT_EQ(Buffer_of(w), "\n           rel\nabs\n\n           rel\n");
}

TEST_F(ZewrLayout, WriteErrorsRaise)
{
    // A full device: the error shows at the latest when the file is closed.
    const std::string full = scratch.Path("full.lis");
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    struct Case {
        const char* what;
        void (*write)(ZEWR_Report_writer&);
    };
    const Case cases[] = {
        {"Writeln", [](ZEWR_Report_writer& w) { w.Writeln(ZEST_String("text")); }},
        {"Printf", [](ZEWR_Report_writer& w) { w.Printf(ZEST_String("text\n")); }},
        {"Blank_line",
         [](ZEWR_Report_writer& w) {
             w.Blank_line();
             w.Blank_line();
         }},
        {"long report",
         [](ZEWR_Report_writer& w) {
             for (int i = 0; i < 20000; ++i) {
                 w.Writeln(ZEST_String("a line of a long report that does not fit"));
             }
         }},
    };
    for (const Case& c : cases) {
        ZEMM_Message::Purge();
        ZEWR_Report_writer w(ZEST_String(full.c_str()), 60, 80, 0, 0);
        w.Open();
        try {
            c.write(w);
            w.Close();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ZEEX_FileError& e) {
            EXPECT_EQ(e.Status(), zemm_errno_to_message(ENOSPC)) << c.what;
            EXPECT_EQ(Pending_id(0), e.Status()) << c.what;
            EXPECT_EQ(Pending_arg(0), full) << c.what;
        }
        // The writer stays open after a failed write; closing it reports the
        // truncated file again, and it ends closed whatever happens.
        try {
            w.Close();
        } catch (const ZEEX_FileError&) { }
        EXPECT_FALSE(w.Is_open());
    }

    // A file that cannot be created: the writer stays closed.
    ZEMM_Message::Purge();
    ZEWR_Report_writer w(ZEST_String(scratch.Path("no/such/dir/r.lis").c_str()), 60, 80, 0, 0);
    try {
        w.Open();
        ADD_FAILURE() << "opened";
    } catch (const ZEEX_FileError& e) {
        EXPECT_EQ(e.Status(), zemm_errno_to_message(ENOENT));
        EXPECT_EQ(Pending_arg(0), scratch.Path("no/such/dir/r.lis"));
    }
    EXPECT_FALSE(w.Is_open());
    // Writing to a file report that is not open is an error, not a crash.
    EXPECT_THROW(w.Writeln(ZEST_String("x")), ZEEX_FileError);
}

}  // namespace
