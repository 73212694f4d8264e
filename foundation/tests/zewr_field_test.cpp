// Styles and fields of the report writer: the clamps of a field's place, the
// defaults of its justification, the definition error 7058 and its argument,
// and the texts of the field kinds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "zedt_date.h"
#include "zeex_exception.h"
#include "zewr_test_support.h"

namespace {

using zewr_test::Pending_arg;
using zewr_test::Pending_id;

// Google Test builds a new fixture object for each test, so fields defined in style 1 by one test
// never clash with the same names in another. Text_field writes to that style and Text reads from
// it, and both go through the writer.
class ZewrField : public zewr_test::Writer_test {
protected:
    // A buffer-mode writer of 60 lines of 80 characters with one data
    // style 1.
    ZewrField() : writer(ZEST_String("x"), 60, 80, 0, 0)
    {
        writer.WriteBuffer(1);
        writer.Define_style(1, ZEWR_DATA);
    }
    // The reference returned is to the writer's own field, not a copy, so a test can keep it and
    // see later calls such as writer.Set_column through it. The data justification is left at
    // ZEWR_JUST_NONE, so the default for strings applies; only the column justification can be
    // chosen.
    ZEWR_Field& Text_field(zewr_field_name_t name, long line, long column, long width,
                           zewr_field_just_t column_just = ZEWR_JUST_NONE)
    {
        return writer.Define_field(1, name, ZEWR_FT_STRING, line, column, width, 0, 0, ZEWR_JUST_NONE, column_just,
                                   ZEWR_ATTR_NONE);
    }
    // With 1 as its last argument Find_style raises 7058 for a missing style, where 0 would give a
    // null pointer, so a wrong style shows up as an error. The text is copied out of the view so
    // that it can be compared after the field has been set again.
    std::string Text(zewr_field_name_t name)
    {
        return std::string(writer.Find_style(1, 1)->Find_field(name, 1)->String().View());
    }

    ZEWR_Report_writer writer;
};

TEST_F(ZewrField, DefineFieldClampsPlaceToPage)
{
    struct Case {
        long line, column, width;
        zewr_field_just_t column_just;
        long want_line, want_column, want_width;
    };
    const Case cases[] = {
        {1, 75, 10, ZEWR_JUST_NONE, 1, 75, 6},  // cut to end at column 80
        {1, 0, 10, ZEWR_JUST_NONE, 1, 1, 10},  // below 1
        {1, 80, 10, ZEWR_JUST_NONE, 1, 79, 2},  // at the page width
        {1, 200, 5, ZEWR_JUST_NONE, 1, 79, 2},  // past it
        {1, 40, 100, ZEWR_JUST_RIGHT, 1, 1, 80},  // justified: column 1
        {1, 40, 10, ZEWR_JUST_CENTRE, 1, 1, 10}, {0, 1, 5, ZEWR_JUST_NONE, -1, 1, 5},  // the current line
        {-70, 1, 5, ZEWR_JUST_NONE, 60, 1, 5},  // relative past the page
        {70, 1, 5, ZEWR_JUST_NONE, 60, 1, 5},  // absolute past the page
        {-3, 1, 5, ZEWR_JUST_NONE, -3, 1, 5},    {-60, 1, 5, ZEWR_JUST_NONE, -60, 1, 5},
        {60, 1, 5, ZEWR_JUST_NONE, 60, 1, 5},
    };
    // Each case needs a name of its own, because a second field of one name in a style raises
    // 7058. The name also tells which case failed.
    zewr_field_name_t name = 1;
    for (const Case& c : cases) {
        ZEWR_Field& f = Text_field(name, c.line, c.column, c.width, c.column_just);
        EXPECT_EQ(f.Line(), c.want_line) << "case " << name;
        EXPECT_EQ(f.Column(), c.want_column) << "case " << name;
        EXPECT_EQ(f.Width(), c.want_width) << "case " << name;
        ++name;
    }
}

TEST_F(ZewrField, SettersClampLikeDefineField)
{
    ZEWR_Field& f = Text_field(1, 1, 10, 20);
    // From column 75 the old width of 20 would end at column 94, so it shrinks to 6.
    writer.Set_column(1, 1, 75);  // the width follows the column
    EXPECT_EQ(f.Column(), 75);
    EXPECT_EQ(f.Width(), 6);
    // A width once cut is not restored: going back to column 1 leaves it at 6, not at the 20 of
    // the definition.
    writer.Set_column(1, 1, -4);
    EXPECT_EQ(f.Column(), 1);
    EXPECT_EQ(f.Width(), 6);
    writer.Set_width(1, 1, 500);
    EXPECT_EQ(f.Width(), 80);
    writer.Set_line(1, 1, 0);
    EXPECT_EQ(f.Line(), -1);
    // One past the lowest relative line, -60, so it becomes the absolute last line and not -60.
    writer.Set_line(1, 1, -61);
    EXPECT_EQ(f.Line(), 60);
    // The field's own setters store what they are given.
    EXPECT_EQ(f.Width(500), 500);
    EXPECT_EQ(f.Column(0), 0);
}

TEST_F(ZewrField, PageSizeIsCapped)
{
    // A length of 0 gives 60 lines, while lengths above 66 and widths above 132 are brought down
    // to those limits.
    const ZEWR_Report_writer wide(ZEST_String("x"), 0, 200, 0, 0);
    EXPECT_EQ(wide.Page_length(), 60);
    EXPECT_EQ(wide.Page_width(), 132);
    const ZEWR_Report_writer long_one(ZEST_String("x"), 100, 80, 0, 0);
    EXPECT_EQ(long_one.Page_length(), 66);
}

TEST_F(ZewrField, DataJustificationDefaultsByKind)
{
    // Indexed by kind - 1, so the entries must stay in the order of the kinds from ZEWR_FT_INT to
    // ZEWR_FT_SECTION. A kind added in that range needs its entry here, or the loop reads the
    // wrong one or runs off the end.
    const zewr_field_just_t want[] = {
        ZEWR_JUST_RIGHT, ZEWR_JUST_RIGHT, ZEWR_JUST_RIGHT, ZEWR_JUST_LEFT, ZEWR_JUST_LEFT,  ZEWR_JUST_LEFT,
        ZEWR_JUST_LEFT,  ZEWR_JUST_RIGHT, ZEWR_JUST_LEFT,  ZEWR_JUST_LEFT, ZEWR_JUST_RIGHT,
    };
    for (int kind = ZEWR_FT_INT; kind <= ZEWR_FT_SECTION; ++kind) {
        // The kind serves as the field's name too, which keeps the names distinct; the field
        // defined after the loop takes 20 to stay clear of them.
        ZEWR_Field& f = writer.Define_field(1, kind, static_cast<zewr_field_type_t>(kind), 1, 1, 10, 0, 0,
                                            ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        EXPECT_EQ(f.Type(), kind);
        EXPECT_EQ(f.Data_just(), want[kind - 1]) << "kind " << kind;
    }
    // A justification given is kept.
    EXPECT_EQ(writer.Define_field(1, 20, ZEWR_FT_INT, 1, 1, 5, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE)
                  .Data_just(),
              ZEWR_JUST_CENTRE);
}

TEST_F(ZewrField, DefinitionErrorsRaise7058WithTheName)
{
    // Style 2 with its single field 3 is what the duplicate cases below collide with. It also
    // takes the one place for a first-page header, so style 7 is refused although its name is
    // free.
    writer.Define_style(2, ZEWR_FIRST_PAGE_HEADER);
    writer.Define_field(2, 3, ZEWR_FT_STRING, 1, 1, 5, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    // The action is stored as a function so that it runs inside the try block and not while the
    // table is built. The argument is the kind of object and its name padded to two digits, as in
    // "field 03".
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* argument;
    };
    const Case cases[] = {
        {"second field of one name",
         [&] { writer.Define_field(2, 3, ZEWR_FT_INT, 1, 1, 5, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE); },
         "field 03"},
        {"unknown kind",
         [&] {
             writer.Define_field(2, 4, static_cast<zewr_field_type_t>(12), 1, 1, 5, 0, 0, ZEWR_JUST_NONE,
                                 ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
         },
         "field 04"},
        {"field of a missing style",
         [&] { writer.Define_field(9, 1, ZEWR_FT_INT, 1, 1, 5, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE); },
         "style 09"},
        {"second style of one name", [&] { writer.Define_style(2, ZEWR_DATA); }, "style 02"},
        {"second first-page header", [&] { writer.Define_style(7, ZEWR_FIRST_PAGE_HEADER); }, "style 07"},
        {"missing style", [&] { writer.Find_style(5, 1); }, "style 05"},
        {"delete missing style", [&] { writer.Delete_style(5); }, "style 05"},
        {"delete missing field", [&] { writer.Delete_field(2, 8); }, "field 08"},
        {"set missing field", [&] { writer.Set(2, 11, 5L); }, "field 11"},
        {"write missing style", [&] { writer.Write(static_cast<zewr_style_name_t>(12)); }, "style 12"},
    };
    for (const Case& c : cases) {
        // Messages stay pending from one case to the next, so without this the count of 1 and the
        // message at index 0 would not belong to the case at hand.
        ZEMM_Message::Purge();
        try {
            c.action();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ZEEX_Exception& e) {
            EXPECT_EQ(e.Status(), 7058) << c.what;
            ASSERT_EQ(ZEMM_Message::Count(), 1) << c.what;
            EXPECT_EQ(Pending_id(0), 7058) << c.what;
            EXPECT_EQ(Pending_arg(0), c.argument) << c.what;
        }
    }
    // Nothing was changed by the failed operations.
    EXPECT_EQ(writer.Find_style(2, 1)->Field_count(), 1);
    EXPECT_EQ(writer.Find_style(2, 1)->Type(), ZEWR_FIRST_PAGE_HEADER);
    EXPECT_EQ(writer.Find_style(7, 0), nullptr);
    EXPECT_EQ(writer.Find_style(9, 0), nullptr);
}

TEST_F(ZewrField, StylesKeepFieldsInOrderAndGrowByTen)
{
    ZEWR_Style& style = writer.Define_style(3, ZEWR_COL_HEADER);
    EXPECT_TRUE(style.Is_col_header());
    // Field_length is the room allocated and Field_count the part in use. Nothing is allocated
    // before the first field; the eleventh field no longer fits the first ten places, so the room
    // becomes 20.
    EXPECT_EQ(style.Field_length(), 0);
    for (int i = 1; i <= 11; ++i) {
        writer.Define_field(3, i, ZEWR_FT_STRING, 1, i, 1, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    }
    EXPECT_EQ(style.Field_count(), 11);
    EXPECT_EQ(style.Field_length(), 20);
    // Deleting closes the gap: field 6 moves from index 5 to index 4, where field 5 stood.
    writer.Delete_field(3, 5);
    ASSERT_EQ(style.Field_count(), 10);
    EXPECT_EQ(style.Fields()[4]->Name(), 6);
    EXPECT_EQ(style.Find_field(5, 0), nullptr);

    // A pointer the style does not hold changes nothing.
    ZEWR_Field& foreign = Text_field(1, 1, 1, 5);
    // Style 3 has a field named 1 as well, so the unchanged count shows that the field is matched
    // by its pointer and not by its name.
    style.Delete_field(&foreign);
    EXPECT_EQ(style.Field_count(), 10);

    writer.Delete_style(3);
    EXPECT_EQ(writer.Find_style(3, 0), nullptr);
}

TEST_F(ZewrField, NumbersInNumericAndTextFields)
{
    writer.Define_field(1, 1, ZEWR_FT_INT, 1, 1, 10, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    writer.Define_field(1, 2, ZEWR_FT_UNS, 1, 1, 12, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    writer.Define_field(1, 3, ZEWR_FT_FLOAT, 1, 1, 10, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    Text_field(4, 1, 1, 20);
    writer.Define_field(1, 5, ZEWR_FT_INT, 1, 1, 3, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);

    // Fractions are dropped towards zero and not rounded, hence 2 and -2 rather than 3 and -3.
    writer.Set(1, 1, 2.75);
    EXPECT_EQ(Text(1), "2");
    writer.Set(1, 1, -2.75);
    EXPECT_EQ(Text(1), "-2");
    writer.Set(1, 1, 4294967295UL);  // the same 32 bits
    EXPECT_EQ(Text(1), "-1");
    writer.Set(1, 2, -1L);
    EXPECT_EQ(Text(2), "4294967295");
    writer.Set(1, 3, 7L);
    EXPECT_EQ(Text(3), "7.00");
    // With two decimals this is 1000000000000.00. A number too long for its field is shown as
    // asterisks over the whole width, since a cut number would pass for a different value.
    writer.Set(1, 3, 1e12);  // 16 characters in a field of 10
    EXPECT_EQ(Text(3), "**********");
    writer.Set(1, 4, 2.75);
    EXPECT_EQ(Text(4), "2.750000");
    writer.Set(1, 4, -42);
    EXPECT_EQ(Text(4), "-42");
    writer.Set(1, 5, 12345);
    EXPECT_EQ(Text(5), "***");
    // The sign counts towards the width, so -99 just fills the 3 characters.
    writer.Set(1, 5, -99);
    EXPECT_EQ(Text(5), "-99");

    // A value of a sort the kind does not take is ignored.
    writer.Set(1, 5, ZEST_String("77"));
    EXPECT_EQ(Text(5), "-99");
}

TEST_F(ZewrField, RepeatingPatternFillsTheWidthExactly)
{
    writer.Define_field(1, 1, ZEWR_FT_REPEATING, 1, 1, 7, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    // Three whole copies make 6 characters and the seventh is the start of a fourth.
    writer.Set(1, 1, ZEST_String("xy"));
    EXPECT_EQ(Text(1), "xyxyxyx");
    writer.Set(1, 1, ZEST_String("-"));
    EXPECT_EQ(Text(1), "-------");
    writer.Set(1, 1, ZEST_String(""));  // an empty pattern changes nothing
    EXPECT_EQ(Text(1), "-------");
    writer.Set(1, 1, ZEST_String("abcdefghijk"));  // cut to the width
    EXPECT_EQ(Text(1), "abcdefg");
    // Two characters of two bytes each: the result holds 7 characters in 14 bytes, and no
    // character is split.
    writer.Set(1, 1, ZEST_String("\xc3\xa9\xc3\xa0"));  // counted in characters
    EXPECT_EQ(Text(1), "\xc3\xa9\xc3\xa0\xc3\xa9\xc3\xa0\xc3\xa9\xc3\xa0\xc3\xa9");
    writer.Set_width(1, 1, 5);
    writer.Set(1, 1, ZEST_String("ab"));
    EXPECT_EQ(Text(1), "ababa");
}

TEST_F(ZewrField, PageNumbersAndMessageTexts)
{
    ZEWR_Field& page =
        writer.Define_field(1, 1, ZEWR_FT_PAGENUMBER, 1, 1, 20, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    struct Case {
        long page, roman;
        const char* numeral;
    };
    // Numerals are lower case and reach up to 20; from there on the page is shown in digits even
    // when roman is asked for. Pages of 0 or less give no numeral, but the text around it remains.
    const Case cases[] = {
        {4, 1, "iv"},  {9, 1, "ix"}, {14, 1, "xiv"}, {19, 1, "xix"}, {20, 1, "xx"},
        {21, 1, "21"}, {4, 0, "4"},  {0, 1, ""},     {-3, 1, ""},
    };
    for (const Case& c : cases) {
        ZEST_String want;
        // The expected text is built from the same message, so the test does not depend on its
        // wording.
        want.Format(7803, ZEST_Arg(c.numeral));
        EXPECT_EQ(page.String(c.page, c.roman).View(), want.View()) << c.page;
    }
    ZEST_String label;
    // Had the message no text or no placeholder, the comparisons above would hold whatever the
    // numeral was, so both are checked here.
    ASSERT_TRUE(label.LoadMessage(7803));
    EXPECT_NE(label.View().find("%1"), std::string_view::npos);

    writer.Define_field(1, 2, ZEWR_FT_EXTERNAL_STRING, 1, 1, 40, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    writer.Set(1, 2, 7803);  // the message text, not substituted
    EXPECT_EQ(Text(2), std::string(label.View()));
    // Unlike a value of the wrong sort, an unknown message number does replace the old text, with
    // an empty one.
    writer.Set(1, 2, 999999);  // no such message: no text
    EXPECT_EQ(Text(2), "");
    writer.Set(1, 2, ZEST_String("own words"));
    EXPECT_EQ(Text(2), "own words");
}

TEST_F(ZewrField, SectionLevelAndTitle)
{
    ZEWR_Field& heading =
        writer.Define_field(1, 1, ZEWR_FT_SECTION, -1, 1, 10, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    writer.Set(1, 1, ZEST_String("Tables"));
    // Setting a number changes only the level, cut from 2.9 to 2, and leaves the title in place.
    writer.Set(1, 1, 2.9);
    EXPECT_EQ(heading.Level(), 2);
    EXPECT_EQ(heading.Title().View(), "Tables");
    // Set_level also clears the title, so a caller has to set the level first and the title after
    // it.
    writer.Set_level(1, 1, 1);
    EXPECT_EQ(heading.Level(), 1);
    EXPECT_EQ(heading.Title().View(), "");
    // Other kinds have level 0 and ignore a level.
    ZEWR_Field& text = Text_field(2, 1, 1, 10);
    writer.Set(1, 2, ZEST_String("t"));
    // The call is ignored as a whole: the text is not cleared either, as a section's title would
    // be.
    writer.Set_level(1, 2, 3);
    EXPECT_EQ(text.Level(), 0);
    EXPECT_EQ(Text(2), "t");
}

TEST_F(ZewrField, DatesShowInTheTimestampFormat)
{
    // Set before the fields are defined, because the text of the ZEWR_FT_CURDATE field is read
    // straight after its definition. The format gives 10 characters of date, a space and 8 of
    // time, which is the 19 checked below.
    setenv("timestamp_format", "%Y-%m-%d %H:%M:%S", 1);
    writer.Define_field(1, 1, ZEWR_FT_DATE, 1, 1, 30, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    ZEWR_Field& defined =
        writer.Define_field(1, 2, ZEWR_FT_CURDATE, 1, 1, 30, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    writer.Define_field(1, 3, ZEWR_FT_INT, 1, 1, 10, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    const std::string when_defined(defined.String().View());
    EXPECT_EQ(when_defined.size(), 19u);

    const ZEDT_Date new_year(2026, 1, 2, 3, 4, 5);
    writer.Set(1, 1, new_year);
    EXPECT_EQ(Text(1), "2026-01-02 03:04:05");
    // Numbers into a date, and dates into a number or the date of
    // definition, change nothing.
    writer.Set(1, 1, 5L);
    EXPECT_EQ(Text(1), "2026-01-02 03:04:05");
    // A known value goes in first, so that a date wrongly accepted would be seen.
    writer.Set(1, 3, 7);
    writer.Set(1, 3, new_year);
    EXPECT_EQ(Text(3), "7");
    writer.Set(1, 2, new_year);
    EXPECT_EQ(Text(2), when_defined);
}

}  // namespace
