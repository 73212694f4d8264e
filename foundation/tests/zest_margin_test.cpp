// Margins and line reflow: the layout of SQL-like text between margins with
// prefix, postfix and line ends; tokens that are never split; margin rules
// and their errors; appends that continue a line; and a line without room.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "message_helpers.h"
#include "zeex_exception.h"
#include "zest_string.h"

namespace {

using Margins = PendingMessagesTest;

// A string with formatting on between the margins left and right.
ZEST_String Formatted(long left, long right)
{
    // The left margin is set before the right one. The right margin is checked against the left,
    // whereas a left margin set last could push the right one up by the increment. A right margin
    // of 0 means that lines are not wrapped.
    ZEST_String s;
    s.EnableFormatting(0);
    s.LeftMargin(left);
    s.RightMargin(right);
    return s;
}

// Splits at each LF and leaves a CR at the end of its line. A text ending in LF yields a last
// empty line, and a text without LF yields one element, so the result is not empty.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (true) {
        const std::size_t lf = text.find('\n', from);
        lines.push_back(text.substr(from, lf == std::string::npos ? std::string::npos : lf - from));
        if (lf == std::string::npos)
            return lines;
        from = lf + 1;
    }
}

TEST_F(Margins, CopyLaysTextOutBetweenTheMargins)
{
    // A line must stay below column 20. The first ends at column 19 with its blank, and some_table
    // would go far beyond. On the second, "x" would reach 20 exactly and moves down. The blank
    // before a break stays on the old line.
    ZEST_String s = Formatted(2, 20);
    s.Copy("SELECT a, b FROM some_table WHERE x = 1");
    EXPECT_EQ(S(s), "  SELECT a, b FROM \n  some_table WHERE \n  x = 1");
    EXPECT_EQ(s.LineLength(), 7u);
}

TEST_F(Margins, PrefixPostfixAndLineEnds)
{
    ZEST_String s = Formatted(0, 0);
    s.Prefix(ZEST_String("-- "));
    s.Copy("a\nb");
    EXPECT_EQ(S(s), "-- a\n-- b");
    s.EnableAddCR();
    s.Copy("a\nb");
    EXPECT_EQ(S(s), "-- a\r\n-- b");
    s.DisableAddCR();
    s.Postfix(ZEST_String(";"));
    // CR and LF in the input count as one line end, and the CR is not kept once adding it is off.
    // The final LF opens a new line that holds just the prefix, hence the length of 3.
    s.Copy("a\r\nb\n");
    EXPECT_EQ(S(s), "-- a;\n-- b;\n-- ");
    EXPECT_EQ(s.LineLength(), 3u);
    s.Copy("");
    EXPECT_EQ(S(s), "");  // not even the margin for an empty text
}

TEST_F(Margins, AWordLongerThanTheLineStaysWholeOnItsOwnLine)
{
    ZEST_String s = Formatted(0, 10);
    // The word has 16 characters for 10 columns. It is neither cut nor refused, and the blank
    // behind it is dropped, as no room is left for it.
    s.Copy("ab verylongwordhere cd");
    EXPECT_EQ(S(s), "ab \nverylongwordhere\ncd");
}

TEST_F(Margins, UnclosedQuotesFollowTheQuoteActions)
{
    ZEST_String s = Formatted(0, 0);
    s.Copy("before");
    // The quotes are checked before the old text is given up, so "before" survives the exception.
    // An open single quote, as in "it's" below, is accepted by default.
    EXPECT_THROW(s.Copy("x = \"open"), ZEEX_STUnbalancedQuotes);
    EXPECT_EQ(S(s), "before");
    EXPECT_EQ(PendingIds(), std::vector<long>{7078});
    s.Copy("it's here");
    EXPECT_EQ(S(s), "it's here");
}

TEST_F(Margins, QuotedSectionsAreKeptWhole)
{
    ZEST_String s = Formatted(0, 12);
    // The section is 21 characters long and moves to its own line as one token, with both inner
    // blanks intact.
    s.Copy("x = 'a long quoted  text' y");
    EXPECT_EQ(S(s), "x = \n'a long quoted  text'\ny");
    // The doubled quote does not close the section, and "xy" belongs to the same token, so no
    // break can fall between them.
    s.Copy("abcdef 'q''r'xy");  // the text after the section continues its token
    EXPECT_EQ(S(s), "abcdef \n'q''r'xy");
}

TEST_F(Margins, OperatorsAndCommentsAreNeverSplit)
{
    for (const char* op : {"<=", "<>", ">=", "!=", "^=", "||", "/*", "*/"}) {
        ZEST_String s = Formatted(0, 10);
        // Eight letters and a two-character operator reach column 10, so the operator must move to
        // the next line. Its first character alone would still fit at column 9, which is where a
        // split would show.
        const std::string text = std::string("aaaaaaaa") + op + "b";
        s.Copy(text.c_str());
        const std::vector<std::string> lines = Lines(S(s));
        EXPECT_EQ(lines, (std::vector<std::string>{"aaaaaaaa", std::string(op) + "b"})) << op;
    }
    ZEST_String c = Formatted(0, 10);
    // A comment runs as one token to the end of its line, whatever its length, because words moved
    // to a new line would no longer be part of the comment.
    c.Copy("aaaa -- comment text that is long\nnext");
    EXPECT_EQ(Lines(S(c)), (std::vector<std::string>{"aaaa ", "-- comment text that is long", "next"}));
}

TEST_F(Margins, APointInANumberIsPartOfIt)
{
    ZEST_String s = Formatted(0, 10);
    // "abcdefg " takes eight columns, so "1" alone would still fit at column 9. The break before
    // it shows that 1.5E3 is one token.
    s.Copy("abcdefg 1.5E3");
    EXPECT_EQ(S(s), "abcdefg \n1.5E3");
    s.Copy("abcdef x.yzwv");
    EXPECT_EQ(S(s), "abcdef x.\nyzwv");  // a line may break after the point
}

TEST_F(Margins, EnableFormattingWithoutARightMarginRestoresTheDefaults)
{
    ZEST_String s("some text");
    // A right margin of 0 is what makes EnableFormatting reset the values below; they are set to
    // something other than the defaults so that the reset can be seen.
    s.RightMargin(0);
    s.LeftMargin(5);
    s.MinimumWidth(3);
    s.RightMarginIncrement(7);
    // Argument 0 leaves the text as it is, though its line length is counted; argument 1 further
    // down lays the text out again.
    s.EnableFormatting(0);
    EXPECT_EQ(s.IsFormatting(), 1);
    EXPECT_EQ(s.LeftMargin(), 0u);
    EXPECT_EQ(s.RightMargin(), 76u);
    EXPECT_EQ(s.SpecifiedRightMargin(), 76u);
    EXPECT_EQ(s.MinimumWidth(), 10u);
    EXPECT_EQ(s.RightMarginIncrement(), 20u);
    EXPECT_EQ(S(s), "some text");
    EXPECT_EQ(s.LineLength(), 9u);
    s.DisableFormatting();
    s.LeftMargin(3);
    s.EnableFormatting(1);  // reflows the text
    EXPECT_EQ(S(s), "   some text");
}

TEST_F(Margins, RightMarginMustLeaveTheMinimumWidth)
{
    ZEST_String s;
    s.LeftMargin(10);
    // With the left margin at 10 and a minimum width of 10, the right margin has to be at least
    // 20.
    EXPECT_THROW(s.RightMargin(15), ZEEX_STMarginBoundsError);
    EXPECT_EQ(s.RightMargin(), 76u);
    EXPECT_THROW(s.RightMargin(-1), ZEEX_STMarginBoundsError);
    // The setter returns the previous value, 76, while the getter below gives the new one. 0 is
    // exempt from the width rule and means no right margin.
    EXPECT_EQ(s.RightMargin(0), 76u);
    EXPECT_EQ(s.RightMargin(), 0u);
    // 20 is the smallest value accepted here, just the left margin plus the minimum width.
    EXPECT_EQ(s.RightMargin(20), 0u);
    EXPECT_EQ(s.SpecifiedRightMargin(), 20u);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7077, 7077}));
}

TEST_F(Margins, LeftMarginMovesTheRightMarginByTheIncrement)
{
    ZEST_String s;
    // 76 - 70 leaves 6 columns, fewer than the minimum of 10, so the right margin grows by the
    // increment of 20 to 96.
    EXPECT_EQ(s.LeftMargin(70), 0u);
    EXPECT_EQ(s.RightMargin(), 96u);
    s.LeftMargin(68);
    EXPECT_EQ(s.RightMargin(), 96u);  // 76 would leave less than the minimum width
    // The effective margin is worked out again from the specified one, so it falls back to 76 as
    // soon as there is enough room.
    s.LeftMargin(10);
    EXPECT_EQ(s.RightMargin(), 76u);
    EXPECT_EQ(s.LeftMargin(-4), 10u);  // negative: nothing changes
    EXPECT_EQ(s.LeftMargin(), 10u);
    s.IncrLeftMargin(5);
    EXPECT_EQ(s.LeftMargin(), 15u);
    s.DecrLeftMargin(15);
    EXPECT_EQ(s.LeftMargin(), 0u);
    s.IncrRightMargin(4);
    EXPECT_EQ(s.RightMargin(), 80u);
    s.DecrRightMargin(30);
    EXPECT_EQ(s.RightMargin(), 50u);
    EXPECT_EQ(s.SpecifiedRightMargin(), 50u);
    // 50 - 45 leaves 5 columns, so the margin in effect becomes 70 while 50 stays the specified
    // one.
    EXPECT_EQ(s.LeftMargin(45), 0u);
    EXPECT_EQ(s.RightMargin(), 70u);
    // Returns to the specified 50 even though only 5 columns remain beside the left margin of 45;
    // the minimum width is not applied here.
    s.RestoreOriginalRightMargin();
    EXPECT_EQ(s.RightMargin(), 50u);
}

TEST_F(Margins, MarginErrorsLeaveTheMarginsAlone)
{
    ZEST_String s;
    s.LeftMargin(3);
    // An increment of 0 could never widen a line that is too narrow.
    EXPECT_THROW(s.RightMarginIncrement(0), ZEEX_STMarginBoundsError);
    // The next values would be a left margin of -2, a right margin of 6 with 13 needed, and a
    // minimum width that needs 3 + 74 = 77 columns. Each is refused before anything is stored.
    EXPECT_THROW(s.DecrLeftMargin(5), ZEEX_STMarginBoundsError);
    EXPECT_THROW(s.DecrRightMargin(70), ZEEX_STMarginBoundsError);
    EXPECT_THROW(s.MinimumWidth(74), ZEEX_STMarginBoundsError);
    EXPECT_THROW(s.LeftMargin(5000000), ZEEX_STMarginBoundsError);
    EXPECT_EQ(s.LeftMargin(), 3u);
    EXPECT_EQ(s.RightMargin(), 76u);
    EXPECT_EQ(s.MinimumWidth(), 10u);
    EXPECT_EQ(s.RightMarginIncrement(), 20u);
    EXPECT_EQ(PendingIds(), std::vector<long>(5, 7077));
    // 3 + 73 is exactly 76, the largest minimum width that still fits; the old value is returned.
    EXPECT_EQ(s.MinimumWidth(73), 10u);
    EXPECT_EQ(s.RightMarginIncrement(5), 20u);
}

TEST_F(Margins, AnAppendContinuesTheCurrentLine)
{
    ZEST_String s = Formatted(0, 76);
    s.Copy(std::string(70, 'x').c_str());
    EXPECT_EQ(s.LineLength(), 70u);
    // The line already holds 70 characters. The blank makes 71 and stays, but "abcdef" would end
    // at 77 and starts a new line.
    s.Concatenate(" abcdef");
    EXPECT_EQ(S(s), std::string(70, 'x') + " \nabcdef");
    // The append goes on behind "abcdef" on the last line, without a new margin or break.
    s.Concatenate(" ghi");
    EXPECT_EQ(Lines(S(s)).back(), "abcdef ghi");
    s.NewLine();
    s.Concatenate("j");
    EXPECT_EQ(Lines(S(s)).back(), "j");

    ZEST_String indented = Formatted(4, 76);
    // An append to an empty string has to write the left margin itself, as there is no line yet to
    // continue.
    indented.Concatenate("first");
    indented.NewLine();
    indented.Concatenate("second");
    EXPECT_EQ(S(indented), "    first\n    second");
}

// Appends that fit their lines and those that reach the margin, with the
// margin, prefix, postfix and line end of each line.
TEST_F(Margins, AnAppendEndsEachLineAndBreaksOnlyAtTheMargin)
{
    // The start text, the text appended to it, the settings in force and the whole result. With
    // the postfix the limit is 20 - 2 = 18: up to n the line ends at column 17 and fits, and with
    // o it would reach 18 and breaks. The last line gets no postfix, since it has not been ended.
    struct Case {
        const char* start;
        const char* appended;
        bool prefixed, postfixed, cr;
        const char* expected;
    };
    // Right margin 20, left margin 2; the postfix " |" takes two columns
    // from the line.
    const Case cases[] = {
        {"ab", " cdefghijklmnop", false, false, false, "  ab cdefghijklmnop"},  // ends at column 19
        {"ab", " cdefghijklmnopq", false, false, false, "  ab \n  cdefghijklmnopq"},  // would reach 20
        {"ab", " cdefghijklmn", false, true, false, "  ab cdefghijklmn"},  // column 17 of 18
        {"ab", " cdefghijklmno", false, true, false, "  ab  |\n  cdefghijklmno"},
        {"ab", "\ncd\n", true, true, false, "  > ab |\n  > cd |\n  > "},
        {"ab", "\ncd", true, false, true, "  > ab\r\n  > cd"},
        {"", "x\ny", true, false, false, "  > x\n  > y"},
        {"ab", " (c, d) -- e", false, false, false, "  ab (c, d) -- e"},
        {"ab", " 'c d'", false, false, false, "  ab 'c d'"},
    };
    for (const Case& c : cases) {
        ZEST_String s = Formatted(2, 20);
        if (c.prefixed)
            s.Prefix(ZEST_String("> "));
        if (c.postfixed)
            s.Postfix(ZEST_String(" |"));
        if (c.cr)
            s.EnableAddCR();
        // Copy lays out the start first, so the append begins in the middle of a line, or on an
        // empty text where the start is "".
        s.Copy(c.start);
        s.Concatenate(c.appended);
        EXPECT_EQ(S(s), c.expected) << c.appended;
        const std::string text = S(s);
        const std::size_t lf = text.rfind('\n');
        // The expected length is that of the text after the last LF, or of the whole text if there
        // is none. Bytes may stand for characters here because the rows are plain ASCII.
        EXPECT_EQ(s.LineLength(), lf == std::string::npos ? text.size() : text.size() - lf - 1) << c.appended;
    }

    // The line length counts characters: a prefix of two bytes a character.
    ZEST_String wide = Formatted(2, 40);
    // The prefix is 3 characters in 5 bytes. With a margin of 2 and "ab" the line length is 7,
    // while a count of bytes would give 9.
    wide.Prefix(ZEST_String("\xC2\xBB\xC2\xBB "));
    for (const auto& [start, appended, length] :
         {std::tuple{"", "ab", 7u}, std::tuple{"ab", " cd\nef", 7u}, std::tuple{"ab", " cd", 10u}}) {
        wide.Copy(start);
        wide.Concatenate(appended);
        EXPECT_EQ(wide.LineLength(), length) << start << appended;
    }

    // A part of the string itself appended to it.
    ZEST_String s = Formatted(2, 40);
    s.Copy("abc\ndef");
    // The source lies in the buffer that is being extended, so it must not be lost when that
    // buffer grows. The copied second line brings its own two blanks, which follow the new margin,
    // so "def" ends up four columns in.
    s.Concatenate(s.Text() + 1);
    EXPECT_EQ(S(s), "  abc\n  def abc\n    def");
}

TEST_F(Margins, ALineWithoutRoomStillEnds)
{
    // The prefix alone is wider than the line: every token gets a line.
    ZEST_String s = Formatted(0, 10);
    // Twelve characters of prefix on a line of ten leave no room for any token, so the layout must
    // place one token anyway to make progress and come to an end.
    s.Prefix(ZEST_String("123456789012"));
    s.Copy("a+b%c&d");
    const std::vector<std::string> lines = Lines(S(s));
    std::string joined;
    for (const std::string& line : lines) {
        // A search backwards from position 0 can only match at the start, so this checks that the
        // line begins with the prefix.
        ASSERT_EQ(line.rfind("123456789012", 0), 0u) << line;
        joined += line.substr(12);
    }
    // Joined without their prefixes, the lines give back the text, so no token was lost or
    // repeated.
    EXPECT_EQ(joined, "a+b%c&d");
}

TEST_F(Margins, AppendingAFormattedStringTakesOverItsState)
{
    ZEST_String plain("start ");
    ZEST_String formatted = Formatted(3, 40);
    formatted.Copy("abc");
    // The text is added as it stands, with its three margin blanks, and is not laid out again; the
    // state comes from the appended string. The line length is 6 + 6 = 12.
    plain.Concatenate(formatted);
    EXPECT_EQ(S(plain), "start    abc");
    EXPECT_EQ(plain.IsFormatting(), 1);
    EXPECT_EQ(plain.LeftMargin(), 3u);
    EXPECT_EQ(plain.RightMargin(), 40u);
    EXPECT_EQ(plain.LineLength(), 12u);
}

TEST_F(Margins, AppendingAPlainStringUsesItsQuoteActions)
{
    ZEST_String s = Formatted(0, 0);
    ZEST_String text("say \"hi");
    // Both forms fail on the open quote, and the target stays empty.
    EXPECT_THROW(s.Concatenate(text), ZEEX_STUnbalancedQuotes);
    EXPECT_THROW(s.Concatenate("say \"hi"), ZEEX_STUnbalancedQuotes);
    EXPECT_EQ(S(s), "");
    text.DoubleQuoteAction(ZEST_String::QuoteOrdinary);
    // For a string argument its own quote actions decide, so the text that failed above now passes
    // without any change to the settings of s.
    s.Concatenate(text);
    EXPECT_EQ(S(s), "say \"hi");
}

TEST_F(Margins, CopyMarginInfoAndCopyDoNotReflow)
{
    ZEST_String source = Formatted(5, 30);
    source.Prefix(ZEST_String("> "));
    source.EnableAddCR();
    source.Copy("x");
    ZEST_String target("unchanged  text");
    target.SingleQuoteAction(ZEST_String::QuoteOrdinary);
    // Takes margins, prefix and the formatting flag, but neither the text nor the CR setting, and
    // the target keeps its own quote action.
    target.CopyMarginInfo(source);
    EXPECT_EQ(S(target), "unchanged  text");
    EXPECT_EQ(target.IsFormatting(), 1);
    EXPECT_EQ(target.LeftMargin(), 5u);
    EXPECT_EQ(target.RightMargin(), 30u);
    EXPECT_EQ(S(target.Prefix()), "> ");
    EXPECT_EQ(target.IsAddingCR(), 0);
    EXPECT_EQ(target.SingleQuoteAction(), ZEST_String::QuoteOrdinary);
    EXPECT_EQ(S(target.Postfix()), "");

    ZEST_String copy;
    copy.Copy(ZEST_String("a   long   text   that   is   wider   than   the   margins   allow"));
    ZEST_String narrow = Formatted(0, 12);
    // Copying from a string replaces text and formatting state together, so the narrow margins set
    // before have no effect. Copying from a character pointer, as in the tests above, lays the
    // text out instead.
    narrow.Copy(copy);  // a string is copied as it is
    EXPECT_EQ(S(narrow), S(copy));
    EXPECT_EQ(narrow.IsFormatting(), 0);  // ... with its own formatting state
}

}  // namespace
