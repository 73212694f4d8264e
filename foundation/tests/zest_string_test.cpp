// Strings: characters counted as UTF-8 code points, substrings and search
// with multibyte text, bounds, hashing, the typed-value slots, printf
// patterns (and the refusal of unsafe ones), and ZEST_Char. The string
// cache is tested with the block caches.
#include "zest_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "message_helpers.h"
#include "zeex_exception.h"

namespace {

using Strings = PendingMessagesTest;

// "é" is 2 bytes, "€" 3, "😀" 4.
const char* const kMixed = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                           "a";

// The values here are the baseline for the copy and substring tests below, which change a setting
// away from its default so that a kept value and a reset one can be told apart.
TEST_F(Strings, NewStringHasTheDefaultState)
{
    ZEST_String s("x");
    EXPECT_EQ(s.DataType(), ZEVA_K_STRING);
    EXPECT_EQ(s.IsSafe(), 1);
    EXPECT_EQ(s.IsFormatting(), 0);
    EXPECT_EQ(s.IsAddingCR(), 0);
    EXPECT_EQ(s.LeftMargin(), 0u);
    EXPECT_EQ(s.RightMargin(), 76u);
    EXPECT_EQ(s.SpecifiedRightMargin(), 76u);
    EXPECT_EQ(s.MinimumWidth(), 10u);
    EXPECT_EQ(s.RightMarginIncrement(), 20u);
    // The two quote actions have different defaults, and neither is QuoteOrdinary, so the copy
    // tests use QuoteOrdinary as a value that must have come from the source.
    EXPECT_EQ(s.SingleQuoteAction(), ZEST_String::QuoteKeep);
    EXPECT_EQ(s.DoubleQuoteAction(), ZEST_String::QuoteBalanced);
}

// Each setting is moved off its default before the copy. A default read back from the copy
// therefore means the setting was dropped, and a changed value means it was carried over. The
// prefix is compared by address as well as by text, because the copy must own its own prefix
// string.
TEST_F(Strings, CopyConstructionTakesStateButNotTypeBitsOrUnsafeFlag)
{
    ZEST_String src("text");
    src.DataType(ZEVA_K_USE_DEFAULTED);
    src.SetUnsafe();
    src.LeftMargin(4);
    src.Prefix(ZEST_String("> "));
    src.SingleQuoteAction(ZEST_String::QuoteOrdinary);
    ZEST_String copy(src);
    EXPECT_EQ(S(copy), "text");
    EXPECT_EQ(copy.DataType(), ZEVA_K_STRING);
    EXPECT_EQ(copy.IsSafe(), 1);
    EXPECT_EQ(copy.LeftMargin(), 4u);
    EXPECT_EQ(S(copy.Prefix()), "> ");
    EXPECT_NE(&copy.Prefix(), &src.Prefix());  // a clone, not shared
    EXPECT_EQ(copy.SingleQuoteAction(), ZEST_String::QuoteOrdinary);
}

// Assignment differs from copy construction in the quote actions: the constructor takes them from
// the source, while assignment leaves the target's own. Here the source says QuoteOrdinary and the
// target stays at QuoteBalanced. Text and margins do come across.
TEST_F(Strings, CopyKeepsTheTargetsTypeWordAndQuoteActions)
{
    ZEST_String src("abc");
    src.LeftMargin(3);
    src.DoubleQuoteAction(ZEST_String::QuoteOrdinary);
    ZEST_String target;
    target.DataType(ZEVA_K_USE_DEFAULTED);
    target = src;
    EXPECT_EQ(S(target), "abc");
    EXPECT_EQ(target.LeftMargin(), 3u);
    EXPECT_TRUE(target.UseDefaulted());
    EXPECT_EQ(target.DoubleQuoteAction(), ZEST_String::QuoteBalanced);
}

TEST_F(Strings, LengthsCountCodePoints)
{
    // The bytes lie as é at 0-1, € at 2-4, the emoji at 5-8 and 'a' at 9, ten in all. Character 2
    // therefore starts at byte 5.
    ZEST_String s(kMixed);
    EXPECT_EQ(s.CharCount(), 4u);
    EXPECT_EQ(s.DataSize(), 10u);
    EXPECT_EQ(s.ByteOffset(2), 5u);
    // A character index past the end gives the byte length, 10, and no error; indexing with [] is
    // stricter and throws.
    EXPECT_EQ(s.ByteOffset(9), 10u);
    EXPECT_EQ(s.CharOffset(5), 2u);
    // The first three bytes hold é and one byte of €, so the count is 2.
    EXPECT_EQ(s.CharOffset(3), 2u);  // a character cut by the limit counts
    EXPECT_EQ(s[2].Code(), 0x1F600u);
    EXPECT_EQ(s.GetAt(3).Code(), static_cast<uint32_t>('a'));
}

TEST_F(Strings, BytesOutsideUtf8AreCharactersOfTheirOwn)
{
    // The literal is split because a hex escape runs on over hex digits: without the break,
    // "\xE9b" would be read as one escape.
    ZEST_String s("a\xE9"
                  "b\xC3");  // a Latin-1 byte and a cut sequence
    EXPECT_EQ(s.CharCount(), 4u);
    // A byte that is not part of a well-formed sequence gets the code 0xDC00 plus the byte: 0xE9
    // becomes 0xDCE9 and 0xC3 becomes 0xDCC3. The Mid check below shows that the original bytes,
    // not these codes, come back out.
    EXPECT_EQ(s[1].Code(), 0xDCE9u);
    EXPECT_EQ(s[3].Code(), 0xDCC3u);
    EXPECT_EQ(s[1].IsPrintable(), 0);
    EXPECT_EQ(S(s.Mid(1, 2)),
              "\xE9"
              "b");
}

// One call of a substring method. The op names ending in 2 stand for the two-argument overloads,
// and m is read for those alone; n is a start for the Mid family and a count for Left and Right.
struct SubstringCase {
    const char* text;
    const char* op;
    int n;
    int m;
    const char* expected;
};

TEST_F(Strings, SubstringsCountCharactersOrBytes)
{
    // The table keeps pointers into this string, so it must outlive the cases. Its five bytes
    // separate the two ways of counting: Left(3) takes the whole text, while LeftBytes(3) cuts the
    // second é after its first byte.
    const std::string two = "\xC3\xA9\xC3\xA9x";  // two 2-byte characters and x
    const std::vector<SubstringCase> cases = {
        {two.c_str(), "Left", 3, 0, "\xC3\xA9\xC3\xA9x"},
        {two.c_str(), "LeftBytes", 3, 0, "\xC3\xA9\xC3"},
        {"abcde", "Right", 10, 0, "abcde"},
        {"abcde", "Right", 2, 0, "de"},
        {"abcde", "Mid", 7, 0, ""},
        {"abcde", "Mid2", 1, 2, "bc"},
        {"abcde", "Mid2", 3, 10, "de"},
        {kMixed, "Mid2", 1, 2, "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {kMixed, "Right", 2, 0,
         "\xF0\x9F\x98\x80"
         "a"},
        {"abcde", "Left", -1, 0, "abcde"},  // negative count: no limit
        {"abcde", "Mid2", -2, 2, "ab"},  // negative start counts as 0
        {"abcde", "MidBytes2", 2, 2, "cd"},
        {"abcde", "RightBytes", 3, 0, "cde"},
        {"abcde", "MidBytes", 9, 0, ""},
    };
    for (const SubstringCase& c : cases) {
        const ZEST_String s(c.text);
        const std::string op = c.op;
        // An op name that matches no branch leaves this empty, so a new name in the table needs
        // its own branch below.
        ZEST_String r;
        if (op == "Left")
            r = s.Left(c.n);
        else if (op == "LeftBytes")
            r = s.LeftBytes(c.n);
        else if (op == "Right")
            r = s.Right(c.n);
        else if (op == "RightBytes")
            r = s.RightBytes(c.n);
        else if (op == "Mid")
            r = s.Mid(c.n);
        else if (op == "Mid2")
            r = s.Mid(c.n, c.m);
        else if (op == "MidBytes")
            r = s.MidBytes(c.n);
        else if (op == "MidBytes2")
            r = s.MidBytes(c.n, c.m);
        // The call and its text are added to the failure output because all cases share this one
        // check.
        EXPECT_EQ(S(r), c.expected) << op << "(" << c.n << ", " << c.m << ") of " << c.text;
    }
}

// CopyBytes takes a text of known length as Copy takes a terminated one:
// up to the first zero byte, nothing past the view's end, and reflowed
// when formatting is on.
TEST_F(Strings, CopyBytesStopsAtTheViewsEndOrAZeroByte)
{
    ZEST_String s("previous text");
    EXPECT_EQ(S(s.CopyBytes(std::string_view("abcdef", 3))), "abc");
    EXPECT_EQ(s.DataSize(), 3u);
    // The view's length of 5 reaches past the embedded zero, yet the copy ends at the zero and the
    // length becomes 2.
    EXPECT_EQ(S(s.CopyBytes(std::string_view("ab\0cd", 5))), "ab");
    EXPECT_EQ(s.DataSize(), 2u);
    // A default view has a null data pointer and length 0; copying it empties the string.
    EXPECT_EQ(S(s.CopyBytes(std::string_view())), "");
    EXPECT_EQ(S(s.CopyBytes(std::string_view(kMixed, 5))), "\xC3\xA9\xE2\x82\xAC");
    // Each run of 100 characters is wider than the default right margin of 76, so with formatting
    // on the text has to be reflowed.
    const std::string line(100, 'w');
    ZEST_String a;
    ZEST_String b;
    a.EnableFormatting(1);
    b.EnableFormatting(1);
    // The expected layout is taken from Copy instead of being spelled out, so the test holds the
    // two methods together without fixing where the lines break.
    a.Copy((line + " " + line).c_str());
    b.CopyBytes(line + " " + line + "tail");
    EXPECT_EQ(S(b), S(a) + "tail");
}

// Substrings are built as new strings, not as trimmed copies: the margin of 5, which copy
// construction would carry over, is back at 0 in the result.
TEST_F(Strings, SubstringsHaveTheDefaultsOfANewString)
{
    ZEST_String s("abcdef");
    s.LeftMargin(5);
    s.DataType(ZEVA_K_USE_DEFAULTED);
    const ZEST_String left = s.Left(2);
    EXPECT_EQ(left.LeftMargin(), 0u);
    EXPECT_EQ(left.DataType(), ZEVA_K_STRING);
}

TEST_F(Strings, FindGivesCharacterAndByteIndexes)
{
    // The text has 'a' at byte 0, é at bytes 1-2 and 'x' at byte 3, so 'x' is character 2 but byte
    // 3. The index of é is 1 either way, since one single-byte character precedes it.
    const ZEST_String s("a\xC3\xA9x");
    EXPECT_EQ(s.Find('x'), 2);
    EXPECT_EQ(s.FindAtByte('x'), 3);
    EXPECT_EQ(s.Find('y'), -1);
    EXPECT_EQ(s.FindAtByte("y"), -1);
    EXPECT_EQ(s.Find("\xC3\xA9x"), 1);
    EXPECT_EQ(s.FindAtByte("\xC3\xA9x"), 1);
    // A trail byte alone never matches inside a character.
    EXPECT_EQ(s.Find("\xA9"), -1);
    // The second 0xA9 follows a complete é and so is a character of its own, at index 1. The
    // search must pass over the equal byte inside é.
    EXPECT_EQ(ZEST_String("\xC3\xA9\xA9").Find("\xA9"), 1);
}

TEST_F(Strings, CompareOrdersByCodePoint)
{
    const ZEST_String s("abc\xC3\xA9");
    // At a limit of 3, 'c' against 'd' decides; at 2 the strings are still equal. A limit beyond
    // both texts is allowed, and then the longer string is the greater, as with "abc" below.
    EXPECT_EQ(s.Compare("abd", 3), -1);
    EXPECT_EQ(s.Compare("abd", 2), 0);
    EXPECT_EQ(s.Compare("abc\xC3\xA8", 10), 1);
    EXPECT_EQ(s.Compare("abc\xC3\xA9", 10), 0);
    EXPECT_EQ(s.Compare("abc", 10), 1);
    EXPECT_TRUE(ZEST_String("b") > ZEST_String("a"));
    EXPECT_TRUE(ZEST_String("a") == ZEST_String("a"));
}

TEST_F(Strings, CharacterIndexOutsideTheTextRaisesBoundsError)
{
    const ZEST_String s("abc");
    // The index equal to the length is already outside: there is no readable terminator position,
    // and an empty string has no valid index at all.
    EXPECT_THROW(s[3], ZEEX_STBoundsError);
    EXPECT_THROW(s[-1], ZEEX_STBoundsError);
    EXPECT_THROW(ZEST_String().GetAt(0), ZEEX_STBoundsError);
    // Each throw also leaves a pending message. The list is read before the next indexing, so it
    // covers just the three throws above.
    EXPECT_EQ(PendingIds(), (std::vector<long>{7076, 7076, 7076}));
    try {
        s[3L];
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), 7076);
    }
}

TEST_F(Strings, CheckCharCountSignalsAndThrowsOverTheLimit)
{
    const ZEST_String s("ab\xC3\xA9"
                        "cd");  // five characters, six bytes
    // A limit equal to the count passes. Counting bytes would give 6 and throw here.
    EXPECT_NO_THROW(s.CheckCharCount(5));
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    try {
        s.CheckCharCount(4);
        FAIL() << "no exception";
    } catch (const ZEEX_Error& e) {
        EXPECT_EQ(e.Status(), 7087);
    }
    // This has to be an assertion that ends the test, because the message at index 0 is used
    // through a pointer right after it.
    ASSERT_EQ(PendingIds(), std::vector<long>{7087});
    ZEMM_Message* m = ZEMM_Message::Pending(0);
    EXPECT_EQ(S(m->Arg(0)),
              "ab\xC3\xA9"
              "cd");
    // The second argument is the limit that was passed, not the actual count of 5.
    EXPECT_EQ(S(m->Arg(1)), "4");
}

TEST_F(Strings, HashRotatesAndXorsSignedBytes)
{
    // For each byte the hash is rotated left by 5 bits and then XORed with the byte. 'a' gives
    // 0x61; rotated, 0xC20 ^ 0x62 = 0xC42; rotated again, 0x18840 ^ 0x63 = 0x18823.
    EXPECT_EQ(ZEST_String("abc").ComputeHash(), 0x18823u);
    EXPECT_EQ(ZEST_String().ComputeHash(), 0u);
    EXPECT_EQ(ZEST_String("\xFF").ComputeHash(), 0xFFFFFFFFu);  // sign-extended
    // All ones stay all ones under rotation, so only the XOR with 'a' (0x61) shows. A plain shift
    // would bring in zero bits and give another value.
    EXPECT_EQ(ZEST_String("\xFF"
                          "a")
                  .ComputeHash(),
              0xFFFFFFFFu ^ 0x61u);
}

TEST_F(Strings, MissingValueIsTheText999)
{
    ZEST_String s("-999");
    EXPECT_EQ(s.IsMissing(), 1);
    // The whole text must match: a longer text that merely starts with -999 is an ordinary value.
    ZEST_String t("-9990");
    EXPECT_EQ(t.IsMissing(), 0);
    EXPECT_EQ(t.SetMissing(), 1);
    EXPECT_EQ(S(t), "-999");
    EXPECT_EQ(t.IsMissing(), 1);
}

TEST_F(Strings, DisplayShowsMissingAsMessage7131Or7130)
{
    ZEST_String missing("-999");
    ZEST_String out;
    missing.Display(out);
    ZEST_String expected;
    // The expected text is loaded by message number, so the test does not depend on its wording.
    // The assertion stops the test if the load fails, since the comparison would then mean
    // nothing.
    ASSERT_TRUE(expected.LoadMessage(7131));
    EXPECT_EQ(S(out), S(expected));
    // The text is unchanged; the type word alone switches the display from message 7131 to 7130.
    missing.DataType(ZEVA_K_USE_DEFAULTED);
    missing.Display(out);
    ASSERT_TRUE(expected.LoadMessage(7130));
    EXPECT_EQ(S(out), S(expected));
    ZEST_String present("value");
    present.Display(out);
    EXPECT_EQ(S(out), "value");
}

TEST_F(Strings, NumericReadsAndForeignComparisonsAreTypeMismatches)
{
    // The text would parse as a number, yet no read converts it. Each of the seven calls throws
    // and leaves one message 7020.
    const ZEST_String s("12");
    EXPECT_THROW(s.Int(), ZEEX_TypeMismatch);
    EXPECT_THROW(s.UInt(), ZEEX_TypeMismatch);
    EXPECT_THROW(s.Short(), ZEEX_TypeMismatch);
    EXPECT_THROW(s.UShort(), ZEEX_TypeMismatch);
    EXPECT_THROW(s.Char(), ZEEX_TypeMismatch);
    EXPECT_THROW(s.UChar(), ZEEX_TypeMismatch);
    EXPECT_THROW(s.Float(), ZEEX_TypeMismatch);
    EXPECT_EQ(PendingIds(), std::vector<long>(7, 7020));
}

// The smallest non-string value: enough to be compared with.
class IntValue : public ZEVABaseType {
public:
    IntValue() : ZEVABaseType(ZEVA_K_INT) { }
    ZEEL_Element* Clone() const override { return new IntValue(*this); }
    int32_t IsMissing() const override { return 0; }
    int32_t SetMissing() override { return 1; }
    std::size_t BufferSize() const override { return 4; }
    std::size_t DataSize() const override { return 4; }
    ZEST_String& Display(ZEST_String& out) override { return out; }
    void* Data() override { return nullptr; }
    int32_t Int() const override { return 0; }
    uint32_t UInt() const override { return 0; }
    short Short() const override { return 0; }
    unsigned short UShort() const override { return 0; }
    char Char() const override { return 0; }
    unsigned char UChar() const override { return 0; }
    double Float() const override { return 0; }
    ZEST_String& String(ZEST_String& out) const override { return out; }
    ZEDT_Date& Date(ZEDT_Date& out) const override { return out; }
    using ZEVABaseType::Set;
    // The using-declaration above keeps base overloads not repeated here visible; declaring any
    // Set in this class would otherwise hide them.
    void Set(const ZEDT_Date&, const char*) override { }
    void Set(const ZEST_String&, const char*) override { }
    void Set(double, const char*) override { }
    void Set(unsigned char, const char*) override { }
    void Set(char, const char*) override { }
    void Set(unsigned short, const char*) override { }
    void Set(short, const char*) override { }
    void Set(uint32_t, const char*) override { }
    void Set(int32_t, const char*) override { }
    // Reporting equality without throwing means that the mismatches in the next test cannot come
    // from this side of the comparison.
    int32_t Compare(const ZEVABaseType&) const override { return 0; }
};

TEST_F(Strings, CompareWithAValueOfAnotherKindIsATypeMismatch)
{
    const ZEST_String s("1");
    const IntValue i;
    EXPECT_THROW(s.Compare(i), ZEEX_TypeMismatch);
    EXPECT_THROW((void)(s == i), ZEEX_TypeMismatch);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7020, 7020}));
}

TEST_F(Strings, SetFormatsValuesWithPatterns)
{
    ZEST_String s;
    s.Set(42L, "%05ld");
    EXPECT_EQ(S(s), "00042");
    s.Set(2.5, "%.2f");
    EXPECT_EQ(S(s), "2.50");
    // The value must be formatted at its own width: widened to a 64-bit long, -1 would print
    // sixteen digits instead of eight.
    s.Set(int32_t{-1}, "%x");
    EXPECT_EQ(S(s), "ffffffff");  // the result of a 32-bit value
    // The signed conversion is accepted for an unsigned value and reads the same 32 bits, so the
    // largest value prints as -1.
    s.Set(uint32_t{4294967295u}, "%d");
    EXPECT_EQ(S(s), "-1");
    s.Set(int32_t{7}, "[%-3d|%%]");
    EXPECT_EQ(S(s), "[7  |%]");
    s.Set(short{-3}, "%hd");
    EXPECT_EQ(S(s), "-3");
    s.Set('A', "%c!");
    EXPECT_EQ(S(s), "A!");
    s.Set(12.0, "%3.0f%%");
    EXPECT_EQ(S(s), " 12%");
    // The text has three characters in five bytes. Width 5 adds two spaces; a width counted in
    // bytes would add none.
    s.Set(ZEST_String("\xC3\xA9t\xC3\xA9"), "<%-5s>");
    EXPECT_EQ(S(s), "<\xC3\xA9t\xC3\xA9  >");  // widths count characters
    s.Set(ZEST_String("abcdef"), "%.3s");
    EXPECT_EQ(S(s), "abc");
}

TEST_F(Strings, SetWithANullPatternCopiesTheStringAndItsMargins)
{
    ZEST_String src("abc");
    src.LeftMargin(7);
    ZEST_String s;
    s.Set(src, nullptr);
    EXPECT_EQ(S(s), "abc");
    EXPECT_EQ(s.LeftMargin(), 7u);
}

// A pattern needs exactly one conversion, and it must suit the value's kind. The table covers no
// conversion, two of them, %n, widths or precisions taken from an argument, positional arguments,
// an oversized width, and conversions or modifiers that do not fit the value.
TEST_F(Strings, UnsafePatternsAreRefusedAndLeaveTheText)
{
    struct Case {
        const char* pattern;
        // Selects which Set overload receives the pattern, since the same pattern may be fine for
        // one kind and refused for another: "%d" fails here for a double and for a string.
        char kind;  // l long, d double, s string
    };
    const std::vector<Case> cases = {
        {"%n", 'l'},   {"%d%n", 'l'},    {"%d %d", 'l'}, {"%*d", 'l'}, {"%.*f", 'd'}, {"text", 'l'},
        {"%", 'l'},    {"%s", 'l'},      {"%d", 'd'},    {"%f", 'l'},  {"%ls", 's'},  {"%d", 's'},
        {"%05s", 's'}, {"%99999d", 'l'}, {"%Ld", 'l'},   {"%p", 'l'},  {"%1$d", 'l'}, {"%s%s", 's'},
    };
    for (const Case& c : cases) {
        // A fresh string for each pattern, so that "old" at the end of the round proves this call
        // changed nothing.
        ZEST_String s("old");
        if (c.kind == 'l')
            EXPECT_THROW(s.Set(5L, c.pattern), ZEEX_TypeMismatch) << c.pattern;
        else if (c.kind == 'd')
            EXPECT_THROW(s.Set(5.0, c.pattern), ZEEX_TypeMismatch) << c.pattern;
        else
            EXPECT_THROW(s.Set(ZEST_String("x"), c.pattern), ZEEX_TypeMismatch) << c.pattern;
        EXPECT_EQ(S(s), "old") << c.pattern;
    }
    // One message per refused pattern, with no extra ones from nested checks.
    EXPECT_EQ(ZEMM_Message::Count(), static_cast<long>(cases.size()));
}

TEST_F(Strings, RowIdTextIsLastWordFirst)
{
    ZEST_String s;
    const uint16_t all[8] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    s.SetRowIdWords(all);
    EXPECT_EQ(S(s), "FFFFFFFFFFFFFFFFFFFFFFFF.FFFF.FFFF");
    // Distinct words make the order visible: words 7 down to 2 form the first 24 digits, then word
    // 1 and word 0 follow, each after a dot. Every word is padded to four digits, so 0xAB appears
    // as 00AB.
    const uint16_t words[8] = {0, 1, 2, 3, 4, 5, 0xAB, 0x1234};
    s.Set(reinterpret_cast<const ze_rowid_t*>(words));
    EXPECT_EQ(S(s), "123400AB0005000400030002.0001.0000");
    // The pattern has no effect on a row id: the argument's text is the same as that of Set.
    EXPECT_EQ(S(ZEST_Arg(*reinterpret_cast<const ze_rowid_t*>(words), "%d")), S(s));
}

TEST_F(Strings, BuffersGrowAndUnlockTakesTheWrittenLength)
{
    ZEST_String s;
    // Sizes are checked as lower bounds, which leaves the growth step free to change.
    EXPECT_GE(s.ExtendString(10, 0), 22u);
    EXPECT_GE(s.BufferSize(), 22u);
    s.Copy("abc");
    const std::size_t grown = s.ExtendBuffer(100, 1);
    EXPECT_EQ(grown, s.BufferSize());
    // The request counts from the stored text: 3 bytes plus 100 more.
    EXPECT_GE(grown, 103u);
    EXPECT_EQ(S(s), "abc");
    char* data = static_cast<char*>(s.Data());
    EXPECT_EQ(s.DataSize(), 3u);  // the length stays until Unlock
    // Writing through the pointer is in bounds because the buffer holds at least 103 bytes. The
    // string does not notice the write until Unlock looks for the terminator and sets the length.
    std::strcpy(data, "written in place");
    s.Unlock();
    EXPECT_EQ(S(s), "written in place");
    // A buffer filled to the end without a terminator still unlocks.
    std::memset(s.Data(), 'z', s.BufferSize());
    s.Unlock();
    EXPECT_EQ(s.DataSize(), s.BufferSize());
}

TEST_F(Strings, ConstructorsAndAppends)
{
    EXPECT_EQ(S(ZEST_String("abcdef", 3)), "abc");
    EXPECT_EQ(S(ZEST_String('-', 4)), "----");
    // The separate size type keeps a capacity from being taken for a count: 100 here reserves
    // room, whereas the plain 3 above limits the text.
    EXPECT_EQ(S(ZEST_String("abc", ZEST_BufferSize(100))), "abc");
    EXPECT_GE(ZEST_String(ZEST_BufferSize(100)).BufferSize(), 100u);
    // The pair 0xD83D, 0xDE00 joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The 0xDC00 after
    // it has no first half and becomes U+FFFD, and the final 0 ends the input.
    const unsigned short utf16[] = {'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xDC00, 'z', 0};
    EXPECT_EQ(S(ZEST_String(utf16)), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDz");
    ZEST_String s("ab");
    // Source and target share one buffer here and in the Copy below, so the text must survive
    // being moved or overwritten while it is read.
    s += s;
    EXPECT_EQ(S(s), "abab");
    s.Copy(s.Text() + 1);
    EXPECT_EQ(S(s), "bab");
    // The count is in characters: two of them take five bytes, é and €.
    s.Copy(kMixed, 2u);
    EXPECT_EQ(S(s), "\xC3\xA9\xE2\x82\xAC");
    s.Concatenate("xyz", 2u);
    s += 'q';
    // The argument adds a carriage return before the line feed; with 0 the line feed stands alone.
    s.NewLine(1);
    s.NewLine(0);
    EXPECT_EQ(S(s), "\xC3\xA9\xE2\x82\xACxyq\r\n\n");
    // Bytes of a known length: only those, also from the string itself
    // while it grows.
    ZEST_String known("ab");
    known.Concatenate(std::string_view("12345", 3));
    known.Concatenate(known.View());
    EXPECT_EQ(S(known), "ab123ab123");
    // A long text, appended many times, moves to the heap and back.
    ZEST_String big;
    for (int i = 0; i < 100; ++i)
        big += "0123456789";
    EXPECT_EQ(big.DataSize(), 1000u);
    // The move must leave the source empty but usable, since it is read and then assigned to again
    // below.
    ZEST_String moved(std::move(big));
    EXPECT_EQ(moved.DataSize(), 1000u);
    EXPECT_EQ(big.DataSize(), 0u);
    big = std::move(moved);
    EXPECT_EQ(big.DataSize(), 1000u);
}

TEST_F(Strings, CharactersClassifyAndMapCase)
{
    struct Case {
        const char* text;
        int alpha, digit, space, upper, lower, punct, printable;
        const char* up;
        const char* low;
    };
    const std::vector<Case> cases = {
        {"a", 1, 0, 0, 0, 1, 0, 1, "A", "a"},
        {"Z", 1, 0, 0, 1, 0, 0, 1, "Z", "z"},
        {"7", 0, 1, 0, 0, 0, 0, 1, "7", "7"},
        {"\t", 0, 0, 1, 0, 0, 0, 0, "\t", "\t"},
        {" ", 0, 0, 1, 0, 0, 0, 1, " ", " "},
        {",", 0, 0, 0, 0, 0, 1, 1, ",", ","},
        {"\xC3\xA9", 1, 0, 0, 0, 1, 0, 1, "\xC3\x89", "\xC3\xA9"},  // é
        {"\xC3\x9F", 1, 0, 0, 0, 1, 0, 1, "\xC3\x9F", "\xC3\x9F"},  // ß
        {"\xC3\xBF", 1, 0, 0, 0, 1, 0, 1, "\xC5\xB8", "\xC3\xBF"},  // ÿ -> Ÿ
        {"\xC2\xA7", 0, 0, 0, 0, 0, 1, 1, "\xC2\xA7", "\xC2\xA7"},  // §
        {"\xC3\x97", 0, 0, 0, 0, 0, 1, 1, "\xC3\x97", "\xC3\x97"},  // ×
        {"\xC5\x81", 1, 0, 0, 1, 0, 0, 1, "\xC5\x81", "\xC5\x82"},  // Ł
        {"\xC4\xB1", 1, 0, 0, 0, 1, 0, 1, "I", "\xC4\xB1"},  // ı
        {"\xCF\x82", 1, 0, 0, 0, 1, 0, 1, "\xCE\xA3", "\xCF\x82"},  // ς
        {"\xCE\x86", 1, 0, 0, 1, 0, 0, 1, "\xCE\x86", "\xCE\xAC"},  // Ά
        {"\xD0\xB6", 1, 0, 0, 0, 1, 0, 1, "\xD0\x96", "\xD0\xB6"},  // ж
        {"\xD0\x81", 1, 0, 0, 1, 0, 0, 1, "\xD0\x81", "\xD1\x91"},  // Ё
        {"\xE6\x97\xA5", 1, 0, 0, 0, 0, 0, 1, "\xE6\x97\xA5", "\xE6\x97\xA5"},  // 日
        {"\xE2\x80\x94", 0, 0, 0, 0, 0, 1, 1, "\xE2\x80\x94", "\xE2\x80\x94"},  // —
        {"\xC2\x85", 0, 0, 0, 0, 0, 0, 0, "\xC2\x85", "\xC2\x85"},  // C1 control
        {"\xFF", 0, 0, 0, 0, 0, 0, 0, "\xFF", "\xFF"},  // stray byte
    };
    for (const Case& c : cases) {
        const ZEST_Char ch(c.text);
        EXPECT_EQ(ch.IsAlphabetic(), c.alpha) << c.text;
        EXPECT_EQ(ch.IsDigit(), c.digit) << c.text;
        EXPECT_EQ(ch.IsSpace(), c.space) << c.text;
        EXPECT_EQ(ch.IsUpper(), c.upper) << c.text;
        EXPECT_EQ(ch.IsLower(), c.lower) << c.text;
        EXPECT_EQ(ch.IsPunctuation(), c.punct) << c.text;
        EXPECT_EQ(ch.IsPrintable(), c.printable) << c.text;
        // Each mapping starts from its own copy, because going up and then down need not return to
        // the start: ς goes to Σ, whose lower case is σ.
        ZEST_Char up = ch, low = ch;
        EXPECT_STREQ(static_cast<const char*>(up.ToUpper()), c.up) << c.text;
        EXPECT_STREQ(static_cast<const char*>(low.ToLower()), c.low) << c.text;
    }
}

TEST_F(Strings, CharacterBytesAndComparisons)
{
    // Only the first character of the text is taken; "rest" is ignored.
    ZEST_Char e("\xC3\xA9rest");
    EXPECT_EQ(e.Code(), 0xE9u);
    EXPECT_EQ(e.ByteLength(), 2u);
    EXPECT_EQ(e.IsDoubleByte(), 1);
    EXPECT_EQ(e.IsSingleByte(), 0);
    EXPECT_EQ(e.IsASCII(), 0);
    EXPECT_EQ(e.IsCTRL(), 0);
    EXPECT_EQ(e.IsHexDigit(), 0);
    EXPECT_STREQ(static_cast<const char*>(e), "\xC3\xA9");
    EXPECT_TRUE(e == ZEST_Char::FromCode(0xE9));
    EXPECT_TRUE(e != '\xE9');  // a lone byte is not the character é
    ZEST_Char x;
    EXPECT_EQ(x.Code(), 0u);
    EXPECT_TRUE(x == '\0');
    x = 'x';
    EXPECT_TRUE(x == 'x');
    EXPECT_EQ(x.IsHexDigit(), 0);
    x = '\x07';
    EXPECT_EQ(x.IsCTRL(), 1);
    // A surrogate code is not a character, so the replacement character U+FFFD takes its place.
    EXPECT_EQ(ZEST_Char::FromCode(0xD800).Code(), 0xFFFDu);
    ZEST_String s;
    // Assigning a character replaces the whole text, while += appends it with all its bytes.
    s = ZEST_Char("\xE2\x82\xAC");
    s += ZEST_Char("!");
    EXPECT_EQ(S(s), "\xE2\x82\xAC!");
}

}  // namespace
