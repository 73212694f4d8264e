// The character model (zest_utf8.h) on odd inputs, and the string type, the
// parser's scanner, the channels and the report writer agreeing with it (the
// rule console's test is among the rule engine's).
#include "zest_utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "message_helpers.h"
#include "ze_utf8_cases.h"
#include "zefl_channel.h"
#include "zefl_test_support.h"
#include "zepr_parser.h"
#include "zepr_test_grammar.h"
#include "zest_string.h"
#include "zewr_test_support.h"

namespace {

TEST(Utf8, DecodeCountAndEncodeAgreeOnOddInputs)
{
    for (const Utf8_case& c : kUtf8Cases) {
        const std::string s = c.bytes;
        const char* end = s.data() + s.size();
        EXPECT_EQ(zest_utf8::Count(s.data(), s.size()), c.chars) << s;
        EXPECT_EQ(zest_utf8::Decode(s.data(), end), c.first_bytes) << s;
        EXPECT_EQ(zest_utf8::Decode(s.c_str()), c.first_bytes) << s;
        EXPECT_EQ(zest_utf8::Offset(s.data(), s.size(), 1), c.first_bytes) << s;
        // Decoding and encoding every character gives the bytes back.
        std::string again;
        for (const char* p = s.data(); p < end;) {
            uint32_t code = 0;
            p += zest_utf8::Decode(p, end, &code);
            char out[4];
            again.append(out, zest_utf8::Encode(code, out));
        }
        EXPECT_EQ(again, s);
        // Counting backwards finds the same characters.
        std::size_t back = 0;
        for (const char* q = end; q > s.data(); q -= zest_utf8::DecodeBack(s.data(), q))
            ++back;
        EXPECT_EQ(back, c.chars) << s;
    }
}

// ASCII runs are counted eight bytes at a time: each odd input after and
// before runs of every length up to 17 counts as the run plus its own.
TEST(Utf8, CountAgreesWhereverAnAsciiRunEnds)
{
    for (const Utf8_case& c : kUtf8Cases) {
        for (std::size_t run = 0; run <= 17; ++run) {
            const std::string ascii(run, 'a');
            for (const std::string& s : {ascii + c.bytes, std::string(c.bytes) + ascii, ascii + c.bytes + ascii}) {
                const std::size_t runs = s.size() > ascii.size() + std::string(c.bytes).size() ? 2 : 1;
                EXPECT_EQ(zest_utf8::Count(s.data(), s.size()), c.chars + runs * run) << s;
            }
        }
    }
}

TEST(Utf8, ABoundedDecodeReadsNothingPastItsEnd)
{
    // The sequence would be well formed if the view went on.
    const char text[] = "\xE2\x82\xAC";
    EXPECT_EQ(zest_utf8::Decode(text, text + 2), 1u);
    EXPECT_EQ(zest_utf8::Count(text, 2), 2u);
    EXPECT_EQ(zest_utf8::Count(text, 3), 1u);
}

TEST(Utf8, TheStringTypeCountsAsTheModel)
{
    for (const Utf8_case& c : kUtf8Cases) {
        const ZEST_String s(c.bytes);
        EXPECT_EQ(s.CharCount(), c.chars) << c.bytes;
        EXPECT_EQ(std::string(s.Left(1).View()), std::string(c.bytes, c.first_bytes)) << c.bytes;
    }
}

// The one case rule: two names are equal but for case exactly when the
// string type upper-cases them alike; the fold keeps every name's length in
// characters (the sharp s is kept, a dotless i becomes a one-byte I).
TEST(Utf8, NamesCompareAndFoldAsTheStringTypeUpperCases)
{
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"größe", "GRÖßE", true},
        {"größe'x", "GRÖßE'X", true},
        {"ÄBC", "äbc", true},
        {"Emp_1", "eMP_1", true},
        {"σοφία", "ΣΟΦΊΑ", true},
        {"дом", "ДОМ", true},
        {"ıd", "ID", true},  // two bytes and one: the same name
        {"a\xFF", "A\xFF", true},  // a stray byte is compared as itself
        {"", "", true},
        {"größe", "GROSSE", false},  // the sharp s is not SS
        {"größe", "grösse", false},
        {"ÄBC", "ABC", false},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"a\xFF", "a\xFE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(zest_utf8::EqualNoCase(c.a, c.b), c.equal);
        EXPECT_EQ(zest_utf8::EqualNoCase(c.b, c.a), c.equal);
        EXPECT_EQ(zest_utf8::CompareNoCase(c.a, c.b) == 0, c.equal);
        EXPECT_EQ(zest_utf8::UpperCase(c.a) == zest_utf8::UpperCase(c.b), c.equal);
        for (const char* text : {c.a, c.b}) {
            ZEST_String upper(text);
            upper.UpCase();
            EXPECT_EQ(zest_utf8::UpperCase(text), std::string(upper.View()));
            const std::string folded = zest_utf8::UpperCase(text);
            EXPECT_EQ(zest_utf8::Count(folded.data(), folded.size()), zest_utf8::Count(text, std::strlen(text)));
        }
    }
    EXPECT_EQ(zest_utf8::UpperCase("größe'x"), "GRÖßE'X");
    EXPECT_EQ(zest_utf8::LowerCase("GRÖßE"), "größe");

    EXPECT_TRUE(zest_utf8::StartsWithNoCase("Größenordnung", "GRÖß"));
    EXPECT_TRUE(zest_utf8::StartsWithNoCase("größe", ""));
    EXPECT_FALSE(zest_utf8::StartsWithNoCase("GR", "GRÖß"));
    EXPECT_FALSE(zest_utf8::StartsWithNoCase("Grosse", "GRÖß"));
    // Sorted as a list that ignores case shows names: "_" before letters.
    EXPECT_LT(zest_utf8::CompareNoCase("A_B", "ab"), 0);
    EXPECT_LT(zest_utf8::CompareNoCase("äbc", "ÄBD"), 0);
    EXPECT_GT(zest_utf8::CompareNoCase("abc", "AB"), 0);
}

// Over every pair of characters the rule has cases for, the order agrees
// with the equality and is antisymmetric.
TEST(Utf8, TheOrderButForCaseAgreesWithTheEqualityOnEveryPair)
{
    std::vector<std::string> texts;
    for (uint32_t code = 0x20; code < 0x530; ++code) {
        char bytes[4];
        texts.emplace_back(bytes, zest_utf8::Encode(code, bytes));
    }
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            const int order = zest_utf8::CompareNoCase(a, b);
            ASSERT_EQ(order == 0, zest_utf8::EqualNoCase(a, b)) << a << " " << b;
            ASSERT_EQ(order<0, zest_utf8::CompareNoCase(b, a)> 0) << a << " " << b;
        }
    }
}

// The strings a parser of the test grammar hands over for text: the leaves of
// each statement's tree, in order.
std::vector<std::string> g_leaves;
void Collect_leaves(const zepr_tree* t)
{
    if (t->IsLeaf()) {
        if (t->count == ZEPR_LEAF_STRING)
            g_leaves.emplace_back(t->string_value->Text());
        return;
    }
    for (unsigned i = 0; i < t->count; ++i)
        Collect_leaves(t->Child(i));
}
void Collect(void*, zepr_tree* tree)
{
    Collect_leaves(tree);
}

std::vector<std::string> Scanned(const std::string& text)
{
    g_leaves.clear();
    ZEPR_Parser p(ZEPR_SRC_BUFFER);
    p.Grammar(zepr_test_grammar);
    p.Set_xlate_controls();
    p.Interp_cb(Collect);
    p.Input_buffer(ZEST_String(text.c_str()));
    p.Parse();
    return g_leaves;
}

class Utf8Parser : public PendingMessagesTest { };

TEST_F(Utf8Parser, TheScannerKeepsOddInputsWholeInNamesStringsAndEscapes)
{
    // An unknown escape keeps its backslash and the whole first character
    // of the model; a decoder that took a cut-off sequence's next bytes
    // would swallow the closing quote.
    for (const Utf8_case& c : kUtf8Cases) {
        const std::string odd = c.bytes;
        EXPECT_EQ(Scanned("PRINT x" + odd + "\n"), std::vector<std::string>{"x" + odd}) << odd;
        EXPECT_EQ(Scanned("PRINT '" + odd + "'\n"), std::vector<std::string>{odd}) << odd;
        if (static_cast<unsigned char>(odd[0]) < 0x80)
            continue;  // an ASCII letter after a backslash may be a known escape
        EXPECT_EQ(Scanned("PRINT '\\" + odd + "'\n"), std::vector<std::string>{"\\" + odd}) << odd;
        EXPECT_EQ(Scanned("PRINT '\\" + odd + "', 'z'\n"), (std::vector<std::string>{"\\" + odd, "z"})) << odd;
    }
}

class Utf8Channel : public PendingMessagesTest {
protected:
    TempDir dir;
};

TEST_F(Utf8Channel, LongLinesAreCutAtTheModelsCharacterBoundaries)
{
    // 1022 bytes, then the odd input: the first piece takes its first
    // character when that is one byte (1023 fit), else stops before it.
    for (const Utf8_case& c : kUtf8Cases) {
        const std::string line = std::string(1022, 'a') + c.bytes + "zz";
        const std::string file = dir.Write("odd.txt", line + "\n");
        RawFileChannel raw(file);
        const std::vector<std::string> pieces = raw.Pieces();
        ASSERT_EQ(pieces.size(), 2u) << c.bytes;
        EXPECT_EQ(pieces[0].size(), 1022 + (c.first_bytes == 1 ? 1 : 0)) << c.bytes;
        EXPECT_EQ(pieces[0] + pieces[1], line + "\n");
        ZEFL_File_Channel channel;
        channel.Input_file(ZEST_String(file.c_str()));
        EXPECT_EQ(ReadLines(channel), std::vector<std::string>{line}) << c.bytes;
    }
}

class Utf8Report : public zewr_test::Writer_test { };

TEST_F(Utf8Report, ARepeatingFieldRepeatsWholeCharactersOfTheModel)
{
    for (const Utf8_case& c : kUtf8Cases) {
        ZEWR_Report_writer writer(ZEST_String("x"), 60, 80, 0, 0);
        writer.WriteBuffer(1);
        writer.Define_style(1, ZEWR_DATA);
        ZEWR_Field& field = writer.Define_field(1, 1, ZEWR_FT_REPEATING, 1, 1, static_cast<long>(2 * c.chars), 0, 0,
                                                ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        field.Set(ZEST_String(c.bytes));
        EXPECT_EQ(std::string(field.String().View()), std::string(c.bytes) + c.bytes) << c.bytes;
    }
}

}  // namespace
