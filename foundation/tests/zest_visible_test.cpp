// The one rule for outside text in lines people read and programs run:
// every control character (and every byte outside the character model)
// becomes a visible escape, so no name can end a comment line or start a
// new one; ordinary text, quotes and backslashes are left alone.
#include "zest_visible.h"

#include <gtest/gtest.h>

#include <string>

#include "ze_utf8_cases.h"
#include "zest_utf8.h"

namespace {

TEST(Visible, ControlCharactersBecomeEscapesAndTheRestStays)
{
    using namespace std::string_literals;
    const struct {
        std::string in, out;
    } cases[] = {
        {"ORDERS", "ORDERS"},
        {"", ""},
        {"Z\nDELETE FROM OE.ORDER_ITEMS", "Z\\nDELETE FROM OE.ORDER_ITEMS"},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {"nul\0end"s, "nul\\0end"},
        {"esc\x1B[2J", "esc\\x1B[2J"},
        {"bell\x07", "bell\\x07"},
        {"del\x7F", "del\\x7F"},
        {"c1 \xC2\x85 next line", "c1 \\x85 next line"},
        {"stray \xFF byte", "stray \\xFF byte"},
        {"cut \xE2\x82", "cut \\xE2\\x82"},
        {"line\xE2\x80\xA8sep", "line\\u2028sep"},
        {"para\xE2\x80\xA9sep", "para\\u2029sep"},
        {"rtl\xE2\x80\xAEtxt.sql", "rtl\\u202Etxt.sql"},
        {"iso\xE2\x81\xA6x", "iso\\u2066x"},
        {"-- ; /* */ \"q\" 'q' \\n", "-- ; /* */ \"q\" 'q' \\n"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zest_visible(c.in), c.out) << c.out;
        EXPECT_EQ(zest_has_control(c.in), c.in != c.out) << c.out;
        const std::string shown = zest_visible(c.in);
        EXPECT_EQ(shown.find('\n'), std::string::npos);
        EXPECT_FALSE(zest_has_control(shown)) << c.out;
    }
}

TEST(Visible, TheStringFormKeepsTextWithoutControlsAndEscapesTheRest)
{
    EXPECT_EQ(zest_visible(ZEST_String("OE")).View(), "OE");
    EXPECT_EQ(zest_visible(ZEST_String("a\nb")).View(), "a\\nb");
    // Every odd input of the character model comes out printable.
    for (const Utf8_case& c : kUtf8Cases) {
        const std::string shown = zest_visible(std::string(c.bytes));
        const char* p = shown.data();
        const char* end = p + shown.size();
        while (p < end) {
            uint32_t code = 0;
            p += zest_utf8::Decode(p, end, &code);
            EXPECT_TRUE(zest_utf8::IsPrintable(code)) << shown;
        }
    }
}

// The start of a value for a message: cut between characters, the cut
// shown, what is kept made visible.
TEST(Visible, TheStartOfATextIsCutBetweenCharacters)
{
    const struct {
        std::string in;
        std::size_t max;
        std::string out;
    } cases[] = {
        {"garbage", 7, "garbage"},
        {"garbage", 3, "gar..."},
        {"a\xC3\xA9"
         "b",
         2, "a..."},  // the cut would split the second character
        {"a\xC3\xA9"
         "b",
         3, "a\xC3\xA9..."},
        {"\x1B[2Jx", 4, "\\x1B[2J..."},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zest_visible_start(c.in, c.max), c.out) << c.in << " " << c.max;
}

}  // namespace
