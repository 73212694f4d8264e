// Numbered headings, the table of contents, the title page and the standard
// page header of the report writer. The tests read their titles and labels
// from a catalogue of their own (tests/data/zewr_messages.txt), so that the
// golden files do not follow the wording of the suite's messages.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "zeex_exception.h"
#include "zetx_catalogue.h"
#include "zewr_test_support.h"

namespace {

using zewr_test::Buffer_of;
using zewr_test::Expect_golden;
using zewr_test::Pages;
using zewr_test::Pending_arg;
using zewr_test::Pending_id;
using zewr_test::Read_file;
using zewr_test::Scratch;

constexpr long kTitle = 99001;
constexpr long kSubtitle = 99002;
constexpr long kDatabase = 99003;
constexpr long kOwner = 99004;
constexpr long kTablespace = 99005;

// Styles of the test reports.
constexpr zewr_style_name_t kHeading = 1;
constexpr zewr_style_name_t kRow = 2;

class ZewrContents : public zewr_test::Writer_test {
protected:
    void SetUp() override
    {
        Writer_test::SetUp();
        ASSERT_GT(ZETX_Catalogue::LoadFile(ZE_TEST_DATA "/zewr_messages.txt"), 0);
        // Temporary files go to the scratch directory, where the tests can
        // see whether they are left behind.
        setenv("scratch_path", (scratch.dir + "/").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("scratch_path");
        ZETX_Catalogue::Load("us");
        Writer_test::TearDown();
    }

    // A heading style (a section field in column 1) and a row style.
    static void Define_body(ZEWR_Report_writer& w, long heading_width = 40)
    {
        w.Define_style(kHeading, ZEWR_DATA);
        w.Define_field(kHeading, 1, ZEWR_FT_SECTION, -1, 1, heading_width, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE,
                       ZEWR_ATTR_NONE);
        w.Define_style(kRow, ZEWR_DATA);
        w.Define_field(kRow, 1, ZEWR_FT_STRING, -1, 5, 40, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    }
    static void Heading(ZEWR_Report_writer& w, long level, const std::string& title)
    {
        w.Set(kHeading, 1, level);
        w.Set(kHeading, 1, ZEST_String(title.c_str()));
        w.Write(kHeading);
    }
    static void Row(ZEWR_Report_writer& w, const std::string& text)
    {
        w.Set(kRow, 1, ZEST_String(text.c_str()));
        w.Write(kRow);
    }
    // Two chapters of two sections of `rows` rows each.
    static void Body(ZEWR_Report_writer& w, int rows)
    {
        for (int chapter = 1; chapter <= 2; ++chapter) {
            Heading(w, 0, "Schema OWNER" + std::to_string(chapter));
            w.Reset_level(1);
            for (int section = 1; section <= 2; ++section) {
                Heading(w, 1, "Table T" + std::to_string(chapter) + std::to_string(section));
                for (int r = 1; r <= rows; ++r) {
                    Row(w, "column C" + std::to_string(r));
                }
            }
        }
    }
    static void Standard_header(ZEWR_Report_writer& w, const char* banner = "")
    {
        w.Standard_header(kTitle, kSubtitle, ZEST_String(banner), kDatabase, ZEST_String("DEMO"), kOwner,
                          ZEST_String("SCOTT"), kTablespace, ZEST_String("USERS"));
    }
    // Regular files anywhere under the scratch directory but `keep`.
    std::vector<std::string> Leftovers(const std::string& keep = "") const
    {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(scratch.dir)) {
            if (e.is_regular_file() && e.path().filename() != keep) {
                found.push_back(e.path().string());
            }
        }
        return found;
    }

    Scratch scratch;
};

TEST_F(ZewrContents, HeadingNumbers)
{
    ZEWR_Report_writer w(ZEST_String("x"), 60, 60, 0, 0);
    w.WriteBuffer(1);
    Define_body(w);
    // A silent heading counts all the same.
    w.Define_style(3, ZEWR_DATA);
    w.Define_field(3, 1, ZEWR_FT_SECTION, -1, 1, 20, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_SILENT);
    w.Open();
    for (long level : {0, 1, 1, 0, 1}) {
        Heading(w, level, "t");
    }
    w.Reset_level(1);
    Heading(w, 1, "after reset");
    w.Reset_level(20);
    w.Reset_level(-1);
    Heading(w, 1, "no reset");
    w.Set(3, 1, 0L);
    w.Write(3);
    Heading(w, 0, "after silent");
    w.Close();
    EXPECT_EQ(Buffer_of(w),
              "1  t\n1.1  t\n1.2  t\n2  t\n2.3  t\n2.1  after reset\n2.2  no reset\n"
              "4  after silent\n");

    // A first heading below level 0, and numbers cut to the field's width
    // (as the contents show them).
    ZEWR_Report_writer v(ZEST_String("x"), 60, 60, 0, ZEWR_FLAG_CONTENTS);
    Standard_header(v);
    Define_body(v);
    v.Define_style(3, ZEWR_DATA);
    v.Define_field(3, 1, ZEWR_FT_SECTION, -1, 1, 3, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_SILENT);
    v.WriteBuffer(1);
    v.Open();
    Heading(v, 1, "orphan");
    Heading(v, 0, "a");
    Heading(v, 1, "b");
    v.Set(3, 1, 2L);
    v.Set(3, 1, ZEST_String("deep"));
    v.Write(3);
    v.Close();
    const std::string text = Buffer_of(v);
    EXPECT_EQ(text.substr(0, 24), "0.1  orphan\n1  a\n1.2  b\n");
    EXPECT_NE(text.find("\n         1.2       deep ..."), std::string::npos) << text;
}

TEST_F(ZewrContents, ContentsPageWithRomanNumbers)
{
    const std::string path = scratch.Path("schema.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 24, 60, 0, ZEWR_FLAG_CONTENTS);
    Standard_header(w);
    Define_body(w);
    w.Open();
    // Contents and body go to two private temporary files until Close.
    const auto temporaries = Leftovers("schema.lis");
    ASSERT_EQ(temporaries.size(), 2u);
    for (const std::string& t : temporaries) {
        EXPECT_EQ(std::filesystem::status(t).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // Headings at levels 0, 1, 1, 0, 1 (the counter of level 1 not reset):
    // 1, 1.1, 1.2, 2, 2.3.
    const std::pair<long, const char*> headings[] = {
        {0, "Schema OWNER1"}, {1, "Table T11"}, {1, "Table T12"}, {0, "Schema OWNER2"}, {1, "Table T23"}};
    for (const auto& [level, title] : headings) {
        Heading(w, level, title);
        for (int r = 1; level == 1 && r <= 5; ++r) {
            Row(w, "column C" + std::to_string(r));
        }
    }
    w.Close();
    const std::string text = Read_file(path);
    Expect_golden(text, "zewr_contents.golden");
    EXPECT_EQ(Leftovers("schema.lis"), std::vector<std::string>());

    // One contents page, an empty one to make them even, then the body
    // from page 1 again.
    const auto pages = Pages(text);
    ASSERT_GE(pages.size(), 4u);
    EXPECT_NE(text.find("Page i\n"), std::string::npos);
    EXPECT_NE(pages[0][2].find("Table of Contents"), std::string::npos);
    EXPECT_TRUE(pages[1].empty());
    EXPECT_NE(pages[2][6].find("Page 1"), std::string::npos);
}

// A heading meant for the next page goes right after that page's header,
// whether New_page or a full page breaks it, so the contents give the page
// its section starts on; one still waiting at the close is written there.
TEST_F(ZewrContents, AHeadingForTheNextPageIsListedWithThatPage)
{
    const std::string path = scratch.Path("next.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 24, 60, 0, ZEWR_FLAG_CONTENTS);
    Standard_header(w);
    Define_body(w);
    w.Open();
    const auto next = [&](const std::string& title) {
        w.Set(kHeading, 1, 0L);
        w.Set(kHeading, 1, ZEST_String(title.c_str()));
        w.Write_on_next_page(kHeading);
    };
    Heading(w, 0, "Schema OWNER1");
    Row(w, "column C1");
    next("Schema OWNER2");
    w.New_page();
    Heading(w, 1, "Table T21");
    next("Schema OWNER3");
    for (int r = 1; r <= 20; ++r)
        Row(w, "column C" + std::to_string(r));
    next("Schema OWNER4");
    w.Close();
    const std::string text = Read_file(path);
    const auto page_of = [&](const std::string& title) {
        std::smatch m;
        const std::regex entry(" " + title + " \\.+ +(\\d+)\n");
        return std::regex_search(text, m, entry) ? std::stol(m[1]) : -1L;
    };
    EXPECT_EQ(page_of("Schema OWNER1"), 1) << text;
    EXPECT_EQ(page_of("Schema OWNER2"), 2) << text;
    EXPECT_EQ(page_of("Table T21"), 2) << text;
    EXPECT_EQ(page_of("Schema OWNER3"), 3) << text;
    EXPECT_EQ(page_of("Schema OWNER4"), 3) << text;
    // The numbers go on in writing order: OWNER2's table is 2.1.
    EXPECT_NE(text.find("2.1       Table T21"), std::string::npos) << text;
}

TEST_F(ZewrContents, ContentsFillAnEvenNumberOfPages)
{
    const std::string path = scratch.Path("long.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 20, 60, 0, ZEWR_FLAG_CONTENTS);
    Standard_header(w);
    Define_body(w);
    w.Open();
    for (int i = 1; i <= 14; ++i) {
        Heading(w, 0, "Chapter " + std::to_string(i));
    }
    w.Close();
    const auto pages = Pages(Read_file(path));
    // Contents pages i to iii, an empty fourth page, the body.
    ASSERT_GE(pages.size(), 5u);
    const char* numerals[] = {"Page i", "Page ii", "Page iii"};
    for (int p = 0; p < 3; ++p) {
        ASSERT_GE(pages[p].size(), p == 0 ? 7u : 2u);
        const std::string& line = pages[p][p == 0 ? 6 : 1];
        EXPECT_EQ(line.substr(line.size() - std::string(numerals[p]).size()), numerals[p]);
    }
    EXPECT_TRUE(pages[3].empty());
    EXPECT_NE(pages[4][6].find("Page 1"), std::string::npos);
    EXPECT_NE(pages[4][2].find("Tables of the demo schema"), std::string::npos);
}

TEST_F(ZewrContents, StandardHeaderOnFirstAndFollowingPages)
{
    const std::string path = scratch.Path("header.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 16, 72, 0, 0);
    Standard_header(w, "ZE");
    Define_body(w);
    w.Open();
    Body(w, 3);
    // A subtitle of its own for the pages of the indexes, then none.
    w.Set_subtitle(ZEST_String("Indexes"));
    Heading(w, 0, "Indexes");
    for (int i = 1; i <= 14; ++i) {
        Row(w, "index I" + std::to_string(i));
    }
    w.Clear_subtitle();
    for (int i = 1; i <= 6; ++i) {
        Row(w, "trailer " + std::to_string(i));
    }
    w.Close();
    const std::string text = Read_file(path);
    Expect_golden(text, "zewr_standard_header.golden");
    const auto pages = Pages(text);
    ASSERT_GE(pages.size(), 2u);
    // Labels end in one colon; the values stand one column after the
    // longest label; the page number stands on the last labelled line; the
    // banner runs down the left edge from the first header line to the
    // separator.
    EXPECT_EQ(pages[0][4], "ZE Database:   DEMO");
    EXPECT_EQ(pages[0][5], "ZE Owner:      SCOTT");
    EXPECT_EQ(pages[0][6].substr(0, 21), "ZE Tablespace: USERS ");
    EXPECT_EQ(pages[0][6].substr(pages[0][6].size() - 6), "Page 1");
    EXPECT_EQ(pages[0][7], "ZE" + std::string(70, '-'));
}

TEST_F(ZewrContents, NamesInTheHeaderAndInFieldsNeverStartALine)
{
    // A script's header is comment lines ("--" down the edge): a schema or
    // subtitle holding a line break, a zero byte or an escape sequence is
    // shown escaped on its own line; a field keeps its own line breaks but
    // shows every other control character. (A text never holds a zero
    // byte: the string type ends it there.)
    const std::string path = scratch.Path("hostile.sql");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 0, 80, 0, ZEWR_FLAG_CONTINUOUS);
    const ZEST_String owner("Z\nDELETE FROM OE.ORDER_ITEMS;\x1B[0m");
    w.Standard_header(kTitle, 0, ZEST_String("--"), kDatabase, ZEST_String("DEMO\r\nDROP TABLE T;"), kOwner, owner, 0,
                      ZEST_String());
    Define_body(w);
    w.Open();
    w.Set_subtitle(ZEST_String("Indexes\nDROP INDEX I;"));
    Row(w, "bell\x07 esc\x1B[2J\nsecond line");
    w.Close();
    const std::string text = Read_file(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    ASSERT_GT(lines.size(), 4u) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.find('\x1B'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("DEMO\\r\\nDROP TABLE T;"), std::string::npos) << text;
    EXPECT_NE(text.find("Z\\nDELETE FROM OE.ORDER_ITEMS;\\x1B[0m"), std::string::npos) << text;
    for (const std::string& line : lines) {
        if (line.empty() || line.find("bell") != std::string::npos || line.find("second line") != std::string::npos)
            continue;
        EXPECT_EQ(line.substr(0, 2), "--") << text;
    }
    EXPECT_NE(text.find("bell\\x07 esc\\x1B[2J"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    second line"), std::string::npos) << text;
}

TEST_F(ZewrContents, CommentFramedHeaderWithoutPageNumbers)
{
    const std::string path = scratch.Path("script.sql");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 0, 72, 0, ZEWR_FLAG_CONTINUOUS);
    w.Set_c_header();
    w.Standard_header(kTitle, 0, ZEST_String(), kDatabase, ZEST_String("DEMO"), 0, ZEST_String(), 0, ZEST_String());
    w.Open();
    w.Writeln(ZEST_String("CREATE INDEX I1 ON T1 (C1);"));
    w.Close();
    const std::string text = Read_file(path);
    Expect_golden(text, "zewr_c_header.golden");
    EXPECT_EQ(text.find("Page"), std::string::npos);
    EXPECT_EQ(text.substr(0, 73), "/" + std::string(71, '*') + "\n");
}

TEST_F(ZewrContents, TitlePageBeforeContents)
{
    const std::string path = scratch.Path("title.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 50, 80, 0, ZEWR_FLAG_CONTENTS | ZEWR_FLAG_TITLE_PAGE);
    Standard_header(w);
    Define_body(w);
    w.Open();
    Body(w, 2);
    w.Close();
    const std::string text = Read_file(path);
    Expect_golden(text, "zewr_title_contents.golden");
    // A blank line, the title page, an empty page, the contents (even), the
    // body.
    const auto pages = Pages(text);
    ASSERT_GE(pages.size(), 5u);
    ASSERT_GE(pages[0].size(), 12u);
    EXPECT_EQ(pages[0][0], "");
    EXPECT_EQ(pages[0][8], std::string(34, ' ') + "Schema Report");
    EXPECT_EQ(pages[0][11], std::string(38, ' ') + "DEMO");
    EXPECT_TRUE(pages[1].empty());
    EXPECT_NE(pages[2][2].find("Table of Contents"), std::string::npos);
    EXPECT_NE(pages[4][2].find("Tables of the demo schema"), std::string::npos);

    // Without contents the title page comes with the first page.
    const std::string plain = scratch.Path("plain.lis");
    ZEWR_Report_writer p(ZEST_String(plain.c_str()), 50, 80, 0, ZEWR_FLAG_TITLE_PAGE);
    Standard_header(p);
    p.Open();
    p.Writeln(ZEST_String("body"));
    p.Close();
    const auto plain_pages = Pages(Read_file(plain));
    ASSERT_EQ(plain_pages.size(), 3u);
    EXPECT_EQ(plain_pages[0], pages[0]);
    EXPECT_TRUE(plain_pages[1].empty());
    EXPECT_EQ(plain_pages[2].back(), "body");
}

TEST_F(ZewrContents, SecondOpenAndCloseGiveTheSameReport)
{
    const std::string path = scratch.Path("again.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 24, 60, 0, ZEWR_FLAG_CONTENTS);
    Standard_header(w);
    Define_body(w);
    std::string first;
    for (int run = 0; run < 2; ++run) {
        w.Reset_level(0);
        w.Open();
        Body(w, 4);
        w.Close();
        if (run == 0) {
            first = Read_file(path);
        }
    }
    EXPECT_EQ(Read_file(path), first);
    EXPECT_EQ(Leftovers("again.lis"), std::vector<std::string>());
}

TEST_F(ZewrContents, ContentsWithoutStandardHeaderFailCleanly)
{
    const std::string path = scratch.Path("bad.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 24, 60, 0, ZEWR_FLAG_CONTENTS);
    Define_body(w);
    w.Open();
    Body(w, 1);
    try {
        w.Close();
        ADD_FAILURE() << "closed without the standard header";
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), 7058);
        EXPECT_EQ(Pending_id(0), 7058);
        EXPECT_EQ(Pending_arg(0), "style 17");
    }
    EXPECT_FALSE(w.Is_open());
    EXPECT_EQ(Leftovers(), std::vector<std::string>());

    // A report that cannot be written: the joining of contents and body
    // fails at Close, and the temporary files go all the same.
    const std::string full = scratch.Path("full.lis");
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    ZEMM_Message::Purge();
    ZEWR_Report_writer f(ZEST_String(full.c_str()), 24, 60, 0, ZEWR_FLAG_CONTENTS);
    Standard_header(f);
    Define_body(f);
    f.Open();
    Body(f, 2);
    EXPECT_THROW(f.Close(), ZEEX_FileError);
    EXPECT_EQ(Pending_arg(0), full);
    EXPECT_FALSE(f.Is_open());
    EXPECT_EQ(Leftovers(), std::vector<std::string>());

    // The subtitle operations need the header too; a second header fails.
    ZEMM_Message::Purge();
    EXPECT_THROW(w.Set_subtitle(7802), ZEEX_Exception);
    Standard_header(w);
    ZEMM_Message::Purge();
    EXPECT_THROW(Standard_header(w), ZEEX_Exception);
    EXPECT_EQ(Pending_arg(0), "style 17");
}

TEST_F(ZewrContents, ContentsPagesAreThePagesHeadingsLandOn)
{
    // In buffer mode there is no page before the first output: page 1.
    ZEWR_Report_writer b(ZEST_String("x"), 24, 60, 0, ZEWR_FLAG_CONTENTS);
    Standard_header(b);
    Define_body(b);
    b.WriteBuffer(1);
    b.Open();
    Heading(b, 0, "First");
    b.Close();
    const std::string buffer = Buffer_of(b);
    EXPECT_NE(buffer.find("     1         First ......"), std::string::npos) << buffer;
    EXPECT_EQ(buffer.substr(buffer.size() - 3), " 1\n");

    // A heading that would start on one of the last two lines of a page
    // moves to the next page, and its entry says so.
    const std::string path = scratch.Path("moved.lis");
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 20, 60, 0, ZEWR_FLAG_CONTENTS);
    Standard_header(w);
    Define_body(w);
    w.Open();
    Heading(w, 0, "Start");
    while (w.Current_line() < w.Page_length() - 1) {
        Row(w, "filler");
    }
    Heading(w, 0, "Moved");
    w.Close();
    const auto pages = Pages(Read_file(path));
    bool found = false;
    for (const std::string& line : pages[0]) {
        if (line.find("Moved") != std::string::npos) {
            found = true;
            EXPECT_EQ(line.substr(line.size() - 2), " 2") << line;
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
