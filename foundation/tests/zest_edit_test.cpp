// String editing (quote-aware white-space compression and removal, 7078,
// Edit bits, case changes, replacements, quoting, line ends, tokens) and the
// character cursor over multibyte text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_helpers.h"
#include "zeex_exception.h"
#include "zest_string.h"

namespace {

using Editing = PendingMessagesTest;

TEST_F(Editing, WhiteSpaceIsCompressedOrRemovedOutsideQuotes)
{
    // One input with its expected result for each of the two operations.
    struct Case {
        const char* text;
        const char* compressed;
        const char* removed;
    };
    // A run of blanks, tabs or line feeds shrinks to one blank, also at the ends: "  a\t\tb "
    // becomes " a b " and is not trimmed. A doubled quote, as in 'it''s  ok', does not end the
    // quoted section, so the two blanks after it survive.
    const std::vector<Case> cases = {
        {"  a\t\tb ", " a b ", "ab"},
        {"'x  y'  z", "'x  y' z", "'x  y'z"},
        {"''  a", "'' a", "''a"},
        {"'it''s  ok'  x", "'it''s  ok' x", "'it''s  ok'x"},
        {"\"a  b\"\n\n c", "\"a  b\" c", "\"a  b\"c"},
        {"x  'open  text", "x 'open  text", "x'open  text"},  // single quotes: the rest is kept
        {"no_white", "no_white", "no_white"},
        {"\xC3\xA9  \xE2\x82\xAC", "\xC3\xA9 \xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        ZEST_String a(c.text);
        a.CompressWhite();
        EXPECT_EQ(S(a), c.compressed) << c.text;
        // A second string is needed because both operations edit in place.
        ZEST_String b(c.text);
        b.RemoveWhite();
        EXPECT_EQ(S(b), c.removed) << c.text;
    }
    // The row with an open single quote must pass without leaving a message, unlike an open double
    // quote.
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

TEST_F(Editing, AnUnclosedDoubleQuoteRaisesAndKeepsTheText)
{
    // The two blanks before the quote lie outside it and could be compressed before the missing
    // quote is noticed. The text must come back unchanged, so a failed edit may not leave partial
    // results.
    ZEST_String s("a  \"b  c");
    EXPECT_THROW(s.CompressWhite(), ZEEX_STUnbalancedQuotes);
    EXPECT_EQ(S(s), "a  \"b  c");
    EXPECT_THROW(s.RemoveWhite(), ZEEX_STUnbalancedQuotes);
    // One message is left pending for each of the two exceptions.
    EXPECT_EQ(PendingIds(), (std::vector<long>{7078, 7078}));
    // Quotes of action 0 are ordinary characters.
    s.DoubleQuoteAction(ZEST_String::QuoteOrdinary);
    s.CompressWhite();
    EXPECT_EQ(S(s), "a \"b c");
    ZEST_String t("'a  b'  c");
    t.SingleQuoteAction(ZEST_String::QuoteOrdinary);
    t.CompressWhite();
    EXPECT_EQ(S(t), "'a b' c");
    // Action 2 on single quotes raises too.
    ZEST_String u("x 'y");
    // The reaction to an open quote belongs to the string and is set per quote character; by
    // default an open single quote is tolerated.
    u.SingleQuoteAction(ZEST_String::QuoteBalanced);
    EXPECT_THROW(u.CompressWhite(), ZEEX_STUnbalancedQuotes);
}

// Order matters where bits are combined. With 32 | 4 the leading blanks go first, so that the
// capital falls on the h of "  hELLO"; the other way round it would fall on a blank. Bit 128 has
// no effect alone or beside others, and a negative value changes nothing although -1 has every bit
// set.
TEST_F(Editing, EditAppliesTheSetBitsInOrder)
{
    struct Case {
        long bits;
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {14, "  select x  ", "SELECT X"}, {0, "  a  ", "  a  "},         {-1, "  a  ", "  a  "},
        {128, "  a  ", "  a  "},          {1 | 16, "  A   B ", " a b "}, {64 | 8, " a b\tc ", "ABC"},
        {32 | 4, "  hELLO", "Hello"},     {2 | 128, "x  ", "x"},
    };
    for (const Case& c : cases) {
        ZEST_String s(c.text);
        s.Edit(c.bits);
        EXPECT_EQ(S(s), c.expected) << c.bits;
    }
}

TEST_F(Editing, CaseChanges)
{
    // Only the first character of the whole string becomes upper case, not that of each word; the
    // rest is lowered.
    ZEST_String s("HELLO wORLD");
    s.Capitalize();
    EXPECT_EQ(S(s), "Hello world");
    // The C after É is written as \x43 because a hex escape takes in all hex digits that follow; a
    // plain C would become part of \x89.
    ZEST_String e("\xC3\x89\x43OLE \xC3\xA0 \xD0\x9C\xD0\x98\xD0\xA0");  // ÉCOLE à МИР
    e.ChangeCase(ZEST_String::EditCapitalize);
    EXPECT_EQ(S(e), "\xC3\x89\x63ole \xC3\xA0 \xD0\xBC\xD0\xB8\xD1\x80");
    e.UpCase();
    EXPECT_EQ(S(e), "\xC3\x89\x43OLE \xC3\x80 \xD0\x9C\xD0\x98\xD0\xA0");
    e.DownCase();
    EXPECT_EQ(S(e), "\xC3\xA9\x63ole \xC3\xA0 \xD0\xBC\xD0\xB8\xD1\x80");
    e.ChangeCase(static_cast<ZEST_String::EditOperation>(2));  // not a case bit
    EXPECT_EQ(S(e), "\xC3\xA9\x63ole \xC3\xA0 \xD0\xBC\xD0\xB8\xD1\x80");
    ZEST_String empty;
    // An empty string has no first character to capitalize, which counts as a bounds error.
    EXPECT_THROW(empty.Capitalize(), ZEEX_STBoundsError);
    EXPECT_EQ(PendingIds(), std::vector<long>{7076});
}

TEST_F(Editing, OneCharacterChangesCaseInPlace)
{
    ZEST_String s("a\xC4\xB1z");  // a ı z: ı becomes the one-byte I
    s.ToUpper(1);
    EXPECT_EQ(S(s), "aIz");
    s.ToUpper(2);
    EXPECT_EQ(S(s), "aIZ");
    s.ToLower(0);
    EXPECT_EQ(S(s), "aIZ");
    // Index 3 is the end of a three-character text; it holds no character to change and is refused
    // like any larger one.
    EXPECT_THROW(s.ToUpper(3), ZEEX_STBoundsError);
    EXPECT_THROW(s.ToLower(99), ZEEX_STBoundsError);
}

TEST_F(Editing, TrimsReplacementsQuotesAndLineEnds)
{
    ZEST_String s(" \t x y \n");
    s.TrimLeading();
    EXPECT_EQ(S(s), "x y \n");
    s.TrimTrailing();
    EXPECT_EQ(S(s), "x y");
    // With nothing but blanks the scan from the end must stop at the start of the text.
    ZEST_String all("   ");
    all.TrimTrailing();
    EXPECT_EQ(S(all), "");

    // The literal is split so that the a after \xA9 is not read as another hex digit.
    ZEST_String r("a\xC3\xA9"
                  "a-b");
    r.Replace('a', 'o');
    EXPECT_EQ(S(r), "o\xC3\xA9o-b");
    r.Replace('\xA9', 'x');  // inside a character: not a character of its own
    EXPECT_EQ(S(r), "o\xC3\xA9o-b");
    // Replacing with a null character ends the text at that place, so "-b" is lost as a whole.
    r.Replace('-', '\0');
    EXPECT_EQ(S(r), "o\xC3\xA9o");

    ZEST_String w("a b\tc\nd");
    w.ReplaceWhite('_');
    EXPECT_EQ(S(w), "a_b_c_d");

    // Three kinds of unprintable character occur: a control byte, a byte that is not valid UTF-8,
    // and U+0085, which takes two bytes. Each gives a single question mark, while é is kept.
    ZEST_String np("a\x01\xC3\xA9\xFF"
                   "b\xC2\x85");
    np.ReplaceNonPrintable('?');
    EXPECT_EQ(S(np), "a?\xC3\xA9?b?");

    ZEST_String q("it's");
    // The quote inside is doubled and the whole enclosed; an empty string gives just the two
    // quotes.
    q.Quote('\'');
    EXPECT_EQ(S(q), "'it''s'");
    ZEST_String dq("");
    dq.Quote('"');
    EXPECT_EQ(S(dq), "\"\"");

    // A CR goes in before each LF even if one is there already, so "\r\n" turns into "\r\r\n".
    // Applying it twice therefore adds more of them.
    ZEST_String lines("one\ntwo\r\nthree\n");
    lines.InsertCR();
    EXPECT_EQ(S(lines), "one\r\ntwo\r\r\nthree\r\n");
}

TEST_F(Editing, EditingKeepsTheFormattingState)
{
    ZEST_String s;
    s.EnableFormatting(0);
    s.LeftMargin(2);
    s.Prefix(ZEST_String("# "));
    s.Copy("a  b");
    // Saved before the edit, as the laid-out text is checked only at the end.
    const std::string reflowed = S(s);
    // The edited text must not be laid out again, or margin and prefix would be added a second
    // time. The line length is counted afresh: " # a b" has 6 characters.
    s.CompressWhite();
    EXPECT_EQ(s.IsFormatting(), 1);
    EXPECT_EQ(s.LeftMargin(), 2u);
    EXPECT_EQ(S(s.Prefix()), "# ");
    EXPECT_EQ(S(s), " # a b");  // the margin's blanks are white space too
    EXPECT_EQ(s.LineLength(), 6u);
    EXPECT_EQ(reflowed, "  # a  b");
}

TEST_F(Editing, NextTokenWalksTokensBetweenDelimiters)
{
    ZEST_String text("a,, b\xC2\xB7\xC3\xA9t\xC3\xA9");  // a,, b·été
    ZEST_StringPtr cursor(&text);
    ZEST_String token;
    const ZEST_String delimiters(" ,\xC2\xB7");
    // The cursor carries the position from call to call. It stops on the delimiter after the
    // token, here index 1, and the next call skips the whole run of delimiters, so ",, " yields no
    // empty tokens.
    EXPECT_EQ(text.NextToken(delimiters, cursor, token), 1);
    EXPECT_EQ(S(token), "a");
    EXPECT_EQ(cursor.Index(), 1u);
    EXPECT_EQ(text.NextToken(delimiters, cursor, token), 1);
    // The middle dot is a two-byte delimiter and is matched as a character, not byte by byte.
    EXPECT_EQ(S(token), "b");
    EXPECT_EQ(text.NextToken(delimiters, cursor, token), 1);
    EXPECT_EQ(S(token), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(cursor.Index(), 9u);
    // With no token left the call returns 0 and empties the token instead of leaving the last one
    // in place.
    EXPECT_EQ(text.NextToken(delimiters, cursor, token), 0);
    EXPECT_EQ(S(token), "");

    ZEST_String other("x");
    ZEST_StringPtr foreign(&other);
    EXPECT_THROW(text.NextToken(delimiters, foreign, token), ZEEX_STBoundsError);
    // The cursor is made before the text is replaced by a longer one. It must be recognised as out
    // of date, because its old position may point into a buffer no longer in use.
    ZEST_StringPtr stale(&text);
    text.Copy("a much longer text that no longer fits the old buffer of the string");
    EXPECT_THROW(text.NextToken(delimiters, stale, token), ZEEX_STBoundsError);
    // A cursor left beyond the end of a shortened text is refused too.
    ZEST_String shrinking("abcdef");
    // Index 5 was valid in "abcdef" but lies past the end of "ab".
    ZEST_StringPtr late = ZEST_StringPtr(&shrinking) + 5;
    shrinking.Copy("ab");
    EXPECT_THROW(shrinking.NextToken(delimiters, late, token), ZEEX_STBoundsError);
}

TEST_F(Editing, CursorMovesWithinTheString)
{
    ZEST_String s("a\xC3\xA9\xF0\x9F\x98\x80");  // a é 😀
    ZEST_StringPtr p(&s);
    EXPECT_EQ((*p).Code(), static_cast<uint32_t>('a'));
    // The subscript is relative to the cursor and does not move it.
    EXPECT_EQ(p[1].Code(), 0xE9u);
    EXPECT_EQ(p->CharCount(), 3u);
    EXPECT_EQ(p.PointsTo(), &s);
    ++p;
    // The postfix form returns the old position, index 1, while p goes on to 2.
    ZEST_StringPtr before = p++;
    EXPECT_EQ(before.Index(), 1u);
    EXPECT_EQ((*p).Code(), 0x1F600u);
    EXPECT_EQ(p[-2].Code(), static_cast<uint32_t>('a'));  // walks from the start
    // From index 2 this would be the end position. A subscript may not reach it, although a cursor
    // standing there can be read and yields code 0.
    EXPECT_THROW(p[1], ZEEX_STBoundsError);
    ++p;
    EXPECT_EQ(p.Index(), 3u);
    EXPECT_EQ((*p).Code(), 0u);  // the end
    EXPECT_STREQ(static_cast<const char*>(p), "");
    // A failed step must leave the cursor where it was, as the index check below shows.
    EXPECT_THROW(++p, ZEEX_STBoundsError);
    EXPECT_EQ(p.Index(), 3u);
    --p;
    EXPECT_EQ((*p).Code(), 0x1F600u);
    p--;
    EXPECT_EQ((*p).Code(), 0xE9u);
    EXPECT_STREQ(static_cast<const char*>(p), "\xC3\xA9\xF0\x9F\x98\x80");

    const ZEST_StringPtr start(&s);
    // The end, index 3, is still a valid position; one more is not.
    EXPECT_NO_THROW(start + 3);
    EXPECT_THROW(start + 4, ZEEX_STBoundsError);
    EXPECT_EQ((start + 2).Index(), 2u);
    EXPECT_EQ(((start + 3) - 2).Index(), 1u);
    EXPECT_EQ(((start + 3) + (-3)).Index(), 0u);
    EXPECT_THROW(start - 1, ZEEX_STBoundsError);
    // Differences count characters and are signed.
    EXPECT_EQ((start + 3) - start, 3);
    EXPECT_EQ(start - (start + 2), -2);
    ZEST_StringPtr moved(&s);
    moved += 2;
    moved -= 1;
    EXPECT_EQ(moved.Index(), 1u);
}

TEST_F(Editing, CursorBoundsErrors)
{
    ZEST_String s("abc");
    ZEST_StringPtr p(&s);
    EXPECT_THROW(--p, ZEEX_STBoundsError);
    EXPECT_EQ(p.Index(), 0u);
    EXPECT_STREQ(static_cast<const char*>(p), "abc");
    ZEST_String t("abc");
    const ZEST_StringPtr q(&t);
    // Both strings hold "abc", yet the difference is refused: the cursors must belong to the same
    // string object, not to equal texts.
    EXPECT_THROW(p - q, ZEEX_STBoundsError);
    // A cursor without a string can be made and read, giving code 0, but not moved.
    ZEST_StringPtr empty(nullptr);
    EXPECT_EQ(empty.PointsTo(), nullptr);
    EXPECT_THROW(++empty, ZEEX_STBoundsError);
    EXPECT_EQ((*empty).Code(), 0u);
    // Three failures, three messages: the step before the start, the difference and the step of
    // the empty cursor. Reading the empty cursor adds none.
    EXPECT_EQ(PendingIds(), std::vector<long>(3, 7076));
}

}  // namespace
