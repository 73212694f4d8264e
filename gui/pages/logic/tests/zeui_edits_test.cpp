// The notifying edits' notices over typed sequences, and the name a
// quote-aware field holds.
#include <gtest/gtest.h>

#include "zeui_edits.h"

namespace {

using N = ZEUI_EditNotice;

// The notices a field gives along the texts it holds after each typed
// character (backspace included).
std::vector<N> Along(N (*check)(std::string_view), std::initializer_list<const char*> texts)
{
    std::vector<N> notices;
    for (const char* t : texts)
        notices.push_back(check(t));
    return notices;
}

}  // namespace

TEST(Edits, NoticesFollowTheTypedCharacters)
{
    // Plain: the first character, a second (nothing), a backspace back to
    // one (first again), the backspace that empties it.
    EXPECT_EQ(Along(zeui_notify_check, {"S", "SC", "S", ""}), (std::vector<N>{N::First, N::None, N::First, N::Empty}));
    // Quote-aware: a lone quote is no content yet; the next character is.
    EXPECT_EQ(Along(zeui_quote_check, {"\"", "\"a", "\"ab", "\"a", "\"", ""}),
              (std::vector<N>{N::Empty, N::First, N::None, N::First, N::Empty, N::Empty}));
    // Without a quote it is a plain field.
    EXPECT_EQ(Along(zeui_quote_check, {"H", "HR", "H", ""}), (std::vector<N>{N::First, N::None, N::First, N::Empty}));
    // Characters, not bytes: an accented capital (two bytes in UTF-8) is one.
    EXPECT_EQ(Along(zeui_notify_check, {"\xC3\x89", "\xC3\x89S"}), (std::vector<N>{N::First, N::None}));
    EXPECT_EQ(Along(zeui_quote_check, {"\"\xC3\x89", "\"\xC3\x89S"}), (std::vector<N>{N::First, N::None}));
}

TEST(Edits, ParseNameUpperCasesPlainNamesAndKeepsQuotedOnes)
{
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"hr", "HR"},
        {"Scott_1", "SCOTT_1"},
        {"", ""},
        {"\"MixedCase\"", "MixedCase"},
        {"\"a b\"", "a b"},
        {"\"\"", ""},
        {"x\"y", "X\"Y"},
        // Folded as the target folds an unquoted name: ASCII letters alone.
        {"größe'x", "GRößE'X"},
        {"äbc", "äBC"},
        {"\"größe\"", "größe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zeui_parse_name(c.text, true), c.name) << c.text;
        EXPECT_EQ(zeui_parse_name(c.text, false), c.name) << c.text;
    }
}

TEST(Edits, AQuotedNameNotClosedIsAMismatchOnlyWhenChecked)
{
    for (const char* text : {"\"", "\"open", "\"ab\"c"}) {
        EXPECT_THROW(zeui_parse_name(text, true), ZEUI_QuoteMismatch) << text;
        EXPECT_NO_THROW(zeui_parse_name(text, false)) << text;
    }
    // Unchecked, the text after the opening quote, as typed so far.
    EXPECT_EQ(zeui_parse_name("\"open", false), "open");
    EXPECT_EQ(zeui_parse_name("\"", false), "");
}
