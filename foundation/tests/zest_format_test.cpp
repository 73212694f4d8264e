// Message formatting: %1 .. %5 substitution (no re-scan of inserted text, %%,
// the message-format escapes), formatting by id from the catalogue, empty
// patterns, the formatting state left alone, and ZEST_Arg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_helpers.h"
#include "zeex_exception.h"
#include "zest_string.h"

namespace {

using Format = PendingMessagesTest;

TEST_F(Format, SubstitutesPlaceholdersFromATable)
{
    struct Case {
        const char* pattern;
        std::vector<const char*> args;
        const char* expected;
    };
    // In "%. %! %  end" the last percent sign and the blank after it give one blank; with the
    // blank before and the one after, three stand before "end". Width parts follow printf, so
    // !-5s! pads "ab" on the right to five columns and !5s! on the left. A sign that starts no
    // known escape, as in "50%x", stays as written.
    const std::vector<Case> cases = {
        {"%1 %2|%3|%4|%5", {"a", "b", "c", "d", "e"}, "a b|c|d|e"},
        {"%1%%", {"95"}, "95%"},
        {"%1", {"%2"}, "%2"},  // inserted text is not examined again
        {"%2 before %1", {"x", "y"}, "y before x"},
        {"%1%1", {"ab"}, "abab"},
        {"line%nnext", {}, "line\nnext"},
        {"kept%0 dropped", {}, "kept"},
        {"%. %! %  end", {}, ". !   end"},
        {"[%1!-5s!]", {"ab"}, "[ab   ]"},
        {"[%1!5s!]", {"ab"}, "[   ab]"},
        {"[%1!.2s!]", {"abcd"}, "[ab]"},
        {"[%1!d!]", {"42"}, "[42]"},
        {"[%1!x]", {"7"}, "[7!x]"},  // an unclosed width part is text
        {"%3|%9", {"a"}, "|"},  // no such argument: nothing
        {"50%x and 5%", {}, "50%x and 5%"},  // other percent signs stay
        {"multi\nline %1", {"\xC3\xA9"}, "multi\nline \xC3\xA9"},
        {"%1", {""}, ""},
    };
    for (const Case& c : cases) {
        std::vector<ZEST_Arg> a;
        for (const char* text : c.args)
            a.emplace_back(text);
        while (a.size() < 5)
            a.emplace_back("");
        // Old text that must be gone afterwards, so that a Format which appended would be noticed.
        ZEST_String out("previous");
        // The choice goes by the row's own count and not by the padded vector. The row "%3|%9"
        // thus really calls the form with one argument, and its gaps come from missing arguments
        // rather than empty ones.
        switch (c.args.size()) {
        case 0: out.Format(ZEST_String(c.pattern)); break;
        case 1: out.Format(ZEST_String(c.pattern), a[0]); break;
        case 2: out.Format(ZEST_String(c.pattern), a[0], a[1]); break;
        case 3: out.Format(ZEST_String(c.pattern), a[0], a[1], a[2]); break;
        case 4: out.Format(ZEST_String(c.pattern), a[0], a[1], a[2], a[3]); break;
        default: out.Format(ZEST_String(c.pattern), a[0], a[1], a[2], a[3], a[4]); break;
        }
        EXPECT_EQ(S(out), c.expected) << c.pattern;
    }
}

TEST_F(Format, EmptyPatternCopiesThePatternWithItsMargins)
{
    ZEST_String pattern;
    pattern.EnableFormatting(0);
    pattern.LeftMargin(6);
    pattern.RightMargin(50);
    ZEST_String out("old text");
    // With nothing to substitute, the pattern string is taken over together with its margins and
    // formatting flag, and the argument is ignored.
    out.Format(pattern, ZEST_Arg("unused"));
    EXPECT_EQ(S(out), "");
    EXPECT_EQ(out.IsFormatting(), 1);
    EXPECT_EQ(out.LeftMargin(), 6u);
    EXPECT_EQ(out.RightMargin(), 50u);
}

TEST_F(Format, LeavesTheFormattingStateAndDoesNotWrap)
{
    ZEST_String out;
    out.EnableFormatting(0);
    out.LeftMargin(2);
    out.RightMargin(20);
    out.Copy("one");
    // Taken while the text is "  one", so it is 5. Format must leave this value alone too, even
    // though the new text is longer.
    const unsigned long lineLength = out.LineLength();
    // The result has 80 characters against a right margin of 20, so wrapping would show.
    const std::string longText(60, 'w');
    out.Format(ZEST_String("%1 and %2"), ZEST_Arg(longText.c_str()), ZEST_Arg("more words here"));
    EXPECT_EQ(S(out), longText + " and more words here");
    EXPECT_EQ(out.LeftMargin(), 2u);
    EXPECT_EQ(out.RightMargin(), 20u);
    EXPECT_EQ(out.IsFormatting(), 1);
    EXPECT_EQ(out.LineLength(), lineLength);
}

TEST_F(Format, PatternAndArgumentsMayBeTheStringItself)
{
    ZEST_String s("<%1>");
    // The string is pattern, argument and target at once, so both inputs must be read before it is
    // overwritten. "<" + "<%1>" + ">" gives "<<%1>>"; the inserted %1 stays as text.
    s.Format(s, ZEST_Arg(s));
    EXPECT_EQ(S(s), "<<%1>>");
}

TEST_F(Format, ByIdTakesTheCatalogueText)
{
    ZEST_String s;
    s.Format(7029, ZEST_Arg("/tmp/x"));
    EXPECT_EQ(S(s), "File /tmp/x does not exist.");
    // The number is turned into text when the argument is built: %05ld makes 07029 of 7029.
    s.Format(23024, ZEST_Arg("ZE"), ZEST_Arg(7029L, "%05ld"), ZEST_Arg("text"));
    EXPECT_EQ(S(s), "ZE-07029: text");
}

TEST_F(Format, AnIdWithoutTextKeepsTheIdAndArguments)
{
    ZEST_String s("unchanged");
    // A result of 0 means the id has no text, and the string is left as it was.
    EXPECT_EQ(s.LoadMessage(99998), 0);
    EXPECT_EQ(S(s), "unchanged");
    // Format, unlike LoadMessage, still produces a text, so id and arguments are not lost. Without
    // arguments the colon and list are left out.
    s.Format(99998, ZEST_Arg("a"), ZEST_Arg("b"));
    EXPECT_EQ(S(s), "Message 99998 (no text): a, b");
    s.Format(99998);
    EXPECT_EQ(S(s), "Message 99998 (no text)");
}

TEST_F(Format, LoadMessageGivesTheTextUnsubstituted)
{
    ZEST_String s;
    EXPECT_NE(s.LoadMessage(7029), 0);
    EXPECT_EQ(S(s), "File %1 does not exist.");
    ZEST_String t;
    // Loads by id in the same way and also leaves the placeholders in the text.
    EXPECT_NE(t.LoadStringA(7087), 0);
    EXPECT_NE(t.Find("%2"), -1);
}

TEST_F(Format, ArgumentsFromValues)
{
    EXPECT_EQ(S(ZEST_Arg(7L, "%04d")), "0007");
    EXPECT_EQ(S(ZEST_Arg(2.5, "%.2f")), "2.50");
    EXPECT_EQ(S(ZEST_Arg(-3, "%d")), "-3");
    EXPECT_EQ(S(ZEST_Arg(40000u, "%u")), "40000");
    EXPECT_EQ(S(ZEST_Arg(static_cast<unsigned short>(65535), "%x")), "ffff");
    EXPECT_EQ(S(ZEST_Arg('q', "%c")), "q");
    EXPECT_EQ(S(ZEST_Arg(3.14159, "%3.2f")), "3.14");
    // The pattern may hold literal text beside its conversion; the bar follows the padding to six
    // columns.
    EXPECT_EQ(S(ZEST_Arg("name", "%-6s|")), "name  |");
    EXPECT_EQ(S(ZEST_Arg(12L)), "12");  // null pattern: %ld
    EXPECT_EQ(S(ZEST_Arg(0.5)), "0.5");  // null pattern: %g
    ZEST_String margins("kept");
    margins.LeftMargin(9);
    // An argument made from a string keeps its margins along with the text, and so does a copy of
    // that argument.
    const ZEST_Arg copy(margins);
    EXPECT_EQ(S(copy), "kept");
    EXPECT_EQ(copy.LeftMargin(), 9u);
    const ZEST_Arg again(copy);
    EXPECT_EQ(again.LeftMargin(), 9u);
}

TEST_F(Format, AnArgumentWithABadPatternIsATypeMismatch)
{
    // The pattern has to be checked before any formatting: printf would take the number as an
    // address for %s, and %n writes through a pointer.
    EXPECT_THROW(ZEST_Arg(5L, "%s"), ZEEX_TypeMismatch);
    EXPECT_THROW(ZEST_Arg("text", "%n"), ZEEX_TypeMismatch);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7020, 7020}));
}

}  // namespace
