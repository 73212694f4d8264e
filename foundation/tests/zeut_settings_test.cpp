// Settings lookup: order of product key, maker key and environment, the
// upper-casing of value names, an empty value hiding the environment, the
// home marker, the value area, directories and integer settings.
#include "zeut_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "zeex_exception.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "ze_scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A settings store of the test's own (CORVAN_REGISTRY) and a product key.
class Settings : public ::testing::Test {
protected:
    // Gives the store path a name without creating the file, so there is no store text at m_path
    // until a test calls Store. Base state is set here once per test, because googletest builds a
    // fresh fixture object for each one.
    void SetUp() override
    {
        m_path = m_dir / "registry.ini";
        setenv("CORVAN_REGISTRY", m_path.c_str(), 1);
        // The subkey is process-wide, so it is copied into a string of the fixture's own before
        // the next line replaces it; TearDown puts it back.
        m_saved_subkey = std::string(zeut_product_subkey().View());
        zeut_set_product_subkey(ZEST_String("TUNIVAR1.2.0"));
        // Tests count pending messages exactly, so leftovers from earlier tests have to go first.
        ZEMM_Message::Purge();
    }
    void TearDown() override
    {
        zeut_set_product_subkey(ZEST_String(m_saved_subkey.c_str()));
        unsetenv("CORVAN_REGISTRY");
        ZEMM_Message::Purge();
    }
    // Replaces the whole store. The stream closes on return, so the text is on disk before the
    // next lookup, and a second Store in the same test has to be seen by later lookups.
    void Store(const std::string& text)
    {
        std::ofstream out(m_path, std::ios::trunc);
        out << text;
    }
    // The result starts as "stale", so a lookup that finds nothing passes only if it clears the
    // string.
    static std::string Get(const char* name)
    {
        ZEST_String value("stale");
        zeut_getenv(ZEST_String(name), value);
        return std::string(value.View());
    }

    // Must stay declared before m_dir, whose initialiser calls m_scratch.Path(); members are
    // initialised in declaration order.
    ZeScratchDir m_scratch{"zeut_settings_"};
    fs::path m_dir = m_scratch.Path();
    fs::path m_path;
    std::string m_saved_subkey;
};

TEST_F(Settings, LookupFollowsProductKeyMakerKeyThenEnvironment)
{
    // LONG and FITS sit on both sides of the length limit: 254 characters come back whole, while
    // 255 make the lookup carry on to the environment. The doubled backslashes are C++ escapes;
    // the file holds single ones.
    Store("[SOFTWARE\\CORVAN]\n"
          "BOTH = maker\n"
          "MAKER_ONLY = maker\n"
          "HIDDEN =\n"
          "LONG = " +
          std::string(255, 'x') +
          "\n"
          "FITS = " +
          std::string(254, 'x') +
          "\n"
          "[SOFTWARE\\CORVAN\\TUNIVAR1.2.0]\n"
          "BOTH = product\n"
          "STARTLOG = from-store.log\n"
          "[SOFTWARE\\CORVAN\\OTHER1.2.0]\n"
          "OTHER_ONLY = other product\n");
    // Each variable holds the same word, so a result of "environment" shows which source answered.
    // MAKER_ONLY and HIDDEN exist in the store as well and must not yield it.
    setenv("ze_env_only", "environment", 1);
    setenv("MAKER_ONLY", "environment", 1);
    setenv("HIDDEN", "environment", 1);
    setenv("LONG", "environment", 1);
    setenv("OTHER_ONLY", "environment", 1);
    struct Case {
        const char* name;
        std::string want;
    } cases[] = {
        {"both", "product"},  // the product key first
        {"maker_only", "maker"},  // then the maker key, before the environment
        {"startlog", "from-store.log"},  // value names are upper-cased
        {"HIDDEN", ""},  // an empty value hides the environment
        {"ze_env_only", "environment"},  // the environment by the name as written
        {"ZE_ENV_ONLY", ""},  // ... and only by it
        {"LONG", "environment"},  // too long for the value area: not set
        {"FITS", std::string(254, 'x')},
        {"OTHER_ONLY", "environment"},  // another product's key is not read
        {"NOWHERE_AT_ALL", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.name), c.want) << c.name;

    // Before the workbench names the product, only the maker key is read.
    zeut_set_product_subkey(ZEST_String(""));
    // With an empty subkey the product section drops out: BOTH falls back to its maker value, and
    // STARTLOG, stored under the product alone, comes back empty.
    EXPECT_EQ(Get("both"), "maker");
    EXPECT_EQ(Get("startlog"), "");

    // Variables outlive the test within the process, so they are removed before other tests run.
    for (const char* v : {"ze_env_only", "MAKER_ONLY", "HIDDEN", "LONG", "OTHER_ONLY"})
        unsetenv(v);
}

TEST_F(Settings, TheFirstHomeMarkerIsReplacedByTheMakerKeysHome)
{
    // Shared by both stores below, so the same values are read once with a home in the maker key
    // and once without.
    const std::string values = "LIB = %CORVAN_HOME%\\bin\n"
                               "LIST = X;%CORVAN_HOME%\n"
                               "TWICE = %CORVAN_HOME%/a:%CORVAN_HOME%/b\n"
                               "LOWER = %corvan_home%\\bin\n";
    // IN_PRODUCT has its marker in the product key while the home stands in the maker key, so the
    // two need not share a section.
    Store("[SOFTWARE\\CORVAN]\nCORVAN_HOME = C:\\CVN\n" + values +
          "[SOFTWARE\\CORVAN\\TUNIVAR1.2.0]\nIN_PRODUCT = %CORVAN_HOME%/x\n");
    EXPECT_EQ(Get("lib"), "C:\\CVN\\bin");
    EXPECT_EQ(Get("list"), "X;C:\\CVN");
    // One replacement per value: the second marker stays as literal text.
    EXPECT_EQ(Get("twice"), "C:\\CVN/a:%CORVAN_HOME%/b");
    EXPECT_EQ(Get("lower"), "%corvan_home%\\bin");  // the marker is case-sensitive
    EXPECT_EQ(Get("in_product"), "C:\\CVN/x");

    // Without CORVAN_HOME in the maker key (here only in the product key and
    // the environment) the value is returned as read.
    setenv("CORVAN_HOME", "/env/home", 1);
    // Both other homes are decoys; if either were used, LIB would start with /product or /env/home
    // instead of the marker.
    Store("[SOFTWARE\\CORVAN]\n" + values + "[SOFTWARE\\CORVAN\\TUNIVAR1.2.0]\nCORVAN_HOME = /product\n");
    EXPECT_EQ(Get("lib"), "%CORVAN_HOME%\\bin");
    unsetenv("CORVAN_HOME");
}

TEST_F(Settings, PathsEndInASeparator)
{
    // A gains a slash although its own separators are backslashes, and B's closing backslash
    // already counts as a separator. E stays empty: adding a slash would turn an unset path into
    // the root directory.
    Store("[SOFTWARE\\CORVAN]\nA = C:\\data\nB = C:\\data\\\nC = /var/lib/corvan/\nD = /opt/x\nE =\n");
    struct Case {
        const char* name;
        const char* want;
    } cases[] = {{"A", "C:\\data/"}, {"B", "C:\\data\\"}, {"C", "/var/lib/corvan/"},
                 {"D", "/opt/x/"},   {"E", ""},           {"UNSET_PATH_SETTING", ""}};
    for (const Case& c : cases) {
        ZEST_String value;
        EXPECT_STREQ(zeut_getpath(ZEST_String(c.name), value).Text(), c.want) << c.name;
    }
}

TEST_F(Settings, IntegerSettingsAreCheckedAndNumbered)
{
    Store("[SOFTWARE\\CORVAN]\nN = 42\nPADDED =  42  \nNEG = -17\nEMPTY =\nBAD = 42x\nHUGE = 3000000000\n"
          "WORD = many\n");
    struct Case {
        const char* name;
        long want;
    } good[] = {{"N", 42}, {"PADDED", 42}, {"NEG", -17}, {"EMPTY", 0}, {"UNSET_NUMBER_SETTING", 0}};
    for (const Case& c : good) {
        // No case expects 99, so a call that leaves the variable untouched fails, also for empty
        // and unset settings, which must store 0.
        long v = 99;
        zeut_getenv(ZEST_String(c.name), &v);
        EXPECT_EQ(v, c.want) << c.name;
    }
    EXPECT_EQ(ZEMM_Message::Count(), 0);

    // The stored column is what the variable holds although the call throws: the leading digits of
    // 42x, the 32-bit maximum for 3000000000, and 0 where no digit was read.
    struct Bad {
        const char* name;
        long stored;
        const char* text;
    } bad[] = {{"BAD", 42, "42x"}, {"HUGE", 2147483647, "3000000000"}, {"WORD", 0, "many"}};
    for (const Bad& b : bad) {
        long v = 99;
        try {
            zeut_getenv(ZEST_String(b.name), &v);
            ADD_FAILURE() << b.name << " did not throw";
        } catch (const ZEEX_Exception& e) {
            EXPECT_EQ(e.Status(), 7038) << b.name;
        }
        EXPECT_EQ(v, b.stored) << b.name;
        // Stops the test when the count is wrong, since the lines below use the first pending
        // message.
        ASSERT_EQ(ZEMM_Message::Count(), 1) << b.name;
        ZEMM_Message* m = ZEMM_Message::Pending(0);
        EXPECT_EQ(m->Id(), 7038);
        EXPECT_STREQ(m->Arg(0).Text(), b.text);
        EXPECT_NE(std::string(m->Message().View()).find(b.text), std::string::npos) << m->Message().Text();
        // Without this the next case would find two messages instead of one.
        ZEMM_Message::Purge();
    }
}

TEST_F(Settings, DoubleSettingsAreChecked)
{
    Store("[SOFTWARE\\CORVAN]\nF = 2.5 \nBAD = 2.5.1\n");
    double d = 0;
    zeut_getenv_double(ZEST_String("f"), &d);
    // The blank stored after 2.5 does not count as bad text.
    EXPECT_EQ(d, 2.5);
    try {
        zeut_getenv_double(ZEST_String("bad"), &d);
        ADD_FAILURE() << "no exception";
    } catch (const ZEEX_Exception& e) {
        // Bad floating-point text has its own number, 7037, where bad integers give 7038.
        EXPECT_EQ(e.Status(), 7037);
    }
}

// Does not use the fixture, whose SetUp would point CORVAN_REGISTRY at a scratch store and hide
// the default one.
TEST(SettingsDefaults, AFreshBuildReadsItsDefaultStore)
{
    const char* saved = std::getenv("CORVAN_REGISTRY");
    // The pointer from getenv may not survive unsetenv, so the text is copied; afterwards saved
    // serves just to tell whether the variable was set.
    std::string keep = saved ? saved : "";
    unsetenv("CORVAN_REGISTRY");
    ZEST_String format, lib, language;
    zeut_getenv(ZEST_String("timestamp_format"), format);
    zeut_getpath(ZEST_String("cvnqel_zelib"), lib);
    zeut_getenv(ZEST_String("language"), language);
    // Restored before the checks, so a failing one cannot leave the variable unset for later
    // tests.
    if (saved)
        setenv("CORVAN_REGISTRY", keep.c_str(), 1);
    EXPECT_STREQ(format.Text(), "%m/%d/%Y %H:%M:%S");
    EXPECT_STREQ(language.Text(), "us");
    // Compares the directories themselves, so links or another spelling of the path do not matter.
    // That comparison cannot see the closing slash, which the next line checks.
    EXPECT_TRUE(fs::equivalent(fs::path(lib.Text()), fs::path(ZE_LIB_DIR))) << lib.Text();
    EXPECT_EQ(lib.View().back(), '/');
}

}  // namespace
