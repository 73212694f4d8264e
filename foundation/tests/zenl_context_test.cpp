// The national-language context: the language symbol from the setting
// `language`, its default, refusal of a symbol that cannot name a file, and
// the one-context rule.
#include "zenl_context.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "zest_string.h"
#include "zetx_catalogue.h"
#include "zeut_workbench.h"

namespace fs = std::filesystem;

namespace {

// Opens the context afresh with a store whose maker key holds `language`
// (no value at all when null).
void OpenWith(const char* language)
{
    fs::path path = fs::temp_directory_path() / ("zenl_test_" + std::to_string(getpid()) + ".ini");
    {
        std::ofstream out(path, std::ios::trunc);
        out << "[SOFTWARE\\CORVAN]\n";
        if (language)
            out << "LANGUAGE = \"" << language << "\"\n";
    }
    setenv("CORVAN_REGISTRY", path.c_str(), 1);
    ZENLSContext::Reset();
    (void)ZENLSContext::LanguageId();  // opens, reading the setting
    unsetenv("CORVAN_REGISTRY");
    fs::remove(path);
}

class LanguageContext : public ::testing::Test {
protected:
    void TearDown() override { ZENLSContext::Reset(); }
};

TEST_F(LanguageContext, TheSymbolComesFromTheSettingAndDefaultsToUs)
{
    OpenWith(nullptr);
    EXPECT_STREQ(ZENLSContext::LanguageSymbol(), "us");
    EXPECT_STREQ(ZENLSContext::NLSLanguage(), "AMERICAN");
    EXPECT_EQ(ZENLSContext::LanguageId(), ZENL_LANGUAGE_US);
    EXPECT_NE(ZENLSContext::GlobalContext(), nullptr);
    EXPECT_NE(std::strlen(ZENLSContext::Version()), 0u);

    OpenWith("");
    EXPECT_STREQ(ZENLSContext::LanguageSymbol(), "us");

    OpenWith("de");
    EXPECT_STREQ(ZENLSContext::LanguageSymbol(), "de");
    EXPECT_STREQ(ZENLSContext::NLSLanguage(), "DE");
    EXPECT_EQ(ZENLSContext::LanguageId(), ZENL_LANGUAGE_OTHER);

    OpenWith("US");
    EXPECT_EQ(ZENLSContext::LanguageId(), ZENL_LANGUAGE_US);

    // The context keeps what it read until it is reset.
    setenv("CORVAN_REGISTRY", "/nonexistent/registry.ini", 1);
    setenv("language", "fr", 1);
    EXPECT_STREQ(ZENLSContext::LanguageSymbol(), "US");
    ZENLSContext::Reset();
    EXPECT_STREQ(ZENLSContext::LanguageSymbol(), "fr");  // the environment, when the store has none
    unsetenv("language");
    unsetenv("CORVAN_REGISTRY");
}

TEST_F(LanguageContext, ASymbolThatCannotNameAFileIsRefused)
{
    for (const char* bad : {"../etc", "u s", "a/b", "abcdefghijklmnopqrstuvwxyz0123456"}) {
        try {
            OpenWith(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const ZENLX_NLSError& e) {
            EXPECT_EQ(e.ErrorCode(), 1);
            EXPECT_NE(std::string(e.Explanation().View()).find(bad), std::string::npos) << e.Explanation().Text();
        }
    }
    OpenWith("abcdefghijklmnopqrstuvwxyz01234");  // 31 characters
    EXPECT_EQ(std::strlen(ZENLSContext::LanguageSymbol()), 31u);
}

TEST_F(LanguageContext, OnlyTheLibrarysOwnContextMayExist)
{
    try {
        ZENLSContext second;
        ADD_FAILURE() << "a second context was made";
    } catch (const ZENLX_NLSError& e) {
        EXPECT_EQ(e.ErrorCode(), 0);
        EXPECT_STREQ(e.Explanation().Text(), "ZENLSContext: Only one instance allowed");
        ZENLX_NLSError copy = e;
        EXPECT_STREQ(copy.Explanation().Text(), "ZENLSContext: Only one instance allowed");
    }
}

}  // namespace

// The catalogue follows the context's language and falls back to the shipped
// "us" catalogue for a language that has none; a setting that is no symbol
// also gives the shipped one instead of failing every message.
TEST_F(LanguageContext, CatalogueFollowsTheLanguageWithFallbackToUs)
{
    for (const char* language : {"us", "de", "a/b"}) {
        ZENLSContext::Reset();
        const std::string path = fs::temp_directory_path() / ("zenl_cat_" + std::to_string(getpid()) + ".ini");
        {
            std::ofstream out(path, std::ios::trunc);
            out << "[SOFTWARE\\CORVAN]\nLANGUAGE = \"" << language << "\"\n";
        }
        setenv("CORVAN_REGISTRY", path.c_str(), 1);
        zeut_apply_settings();  // the start-up pushes the language in
        EXPECT_STREQ(ZETX_Catalogue::Language(), "us") << language;
        EXPECT_NE(ZETX_Catalogue::Text(7029), nullptr) << language;
        unsetenv("CORVAN_REGISTRY");
        fs::remove(path);
    }
}
