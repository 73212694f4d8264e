// Utilities: the object-kind table, naming phrases, text-to-number and
// word-to-flag conversions, version comparison, digit grouping, the product
// name and file deletion.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "message_helpers.h"
#include "zeex_exception.h"
#include "zest_string.h"
#include "zeut_utility.h"
#include "ze_scratch_dir.h"
#include "zeut_workbench.h"

namespace {

// The base class supplies the handling of pending messages, such as Clear and PendingIds. S turns
// library strings into std::string, which googletest can compare and print.
class Utilities : public PendingMessagesTest {
protected:
    static std::string S(const ZEST_String& s) { return std::string(s.View()); }
    static std::string Message(long id)
    {
        // The text is copied out by S before the local string it was formatted in goes away.
        ZEST_String s;
        return S(s.Format(id));
    }
};

TEST_F(Utilities, KindTableMapsCodesToMessagesAndNames)
{
    struct Case {
        int32_t kind;
        int32_t message;
        const char* name;
    } cases[] = {
        {-999, 7716, "???"},
        {2, 7785, "ZE_K_OBJ_UNKNOWN_SYSTEM"},
        {10, 7783, "ZE_K_OBJ_TUNE_SESSION"},
        {223, 7748, "ZE_K_OBJ_IP_CHECKPOINT_PROCESS"},
        {401, 7778, "ZE_K_OBJ_TABLE"},
        {513, 7722, "ZE_K_OBJ_DATAFILE_UI"},
        {922, 7707, "ZE_K_OBJ_CTRL_VORDAPP"},
        {9998, 7701, "ZE_K_OBJ_COMMON"},
        {0, 7726, "???"},
        {201, 7726, "???"},
        {9999, 7726, "???"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zeut_map_symbol(c.kind), c.message) << c.kind;
        // Filled beforehand, so an unknown kind must overwrite the string too.
        ZEST_String name("x");
        EXPECT_EQ(S(zeut_symbol_name(c.kind, name)), c.name) << c.kind;
        ZEST_String text;
        // Compared with the catalogue text of the expected id, so rewording a message does not
        // break the test.
        EXPECT_EQ(S(zeut_symbol(c.kind, text)), Message(c.message)) << c.kind;
    }
}

TEST_F(Utilities, NamingPhrases)
{
    ZEST_String text;
    // Trailing blanks of the name are dropped, and the phrase brings its own commas to fit into a
    // sentence.
    EXPECT_EQ(S(zeut_get_name(401, ZEST_String("ORDERS  "), text)), "Table, 'ORDERS',");
    // Kinds 600 and 700 give the kind alone, even though a name is passed.
    EXPECT_EQ(S(zeut_get_name(600, ZEST_String("PROD"), text)), "Environment");
    EXPECT_EQ(S(zeut_get_name(700, ZEST_String("W"), text)), "Workload");
    // The comparison ignores case: "table" matches "Table", so the name is not repeated.
    EXPECT_EQ(S(zeut_get_name(401, ZEST_String("table"), text)), "Table") << "name equal to the kind";
    EXPECT_EQ(S(zeut_get_name(-999, ZEST_String(""), text)), "entry");
    EXPECT_EQ(S(zeut_get_name(0, ZEST_String(""), text)), "entry") << "kind 0 counts as none";
    // With a name but no kind, the phrase keeps its leading comma.
    EXPECT_EQ(S(zeut_get_name(0, ZEST_String("X"), text)), ", 'X',");

    // Empty parts leave no stray dot, as the index case shows with two of its four parts empty.
    // The kind word is lower-case here, unlike in zeut_get_name.
    EXPECT_EQ(
        S(zeut_format_path(text, 401, ZEST_String("SALES"), ZEST_String("ORDERS"), ZEST_String(""), ZEST_String(""))),
        "table 'SALES.ORDERS'");
    EXPECT_EQ(S(zeut_format_path(text, 408, ZEST_String(""), ZEST_String("S"), ZEST_String(""), ZEST_String("I"))),
              "index 'S.I'");
}

TEST_F(Utilities, NumberConversionsKeepWhatWasReadAndSignalOnBadText)
{
    // The value column holds for failures too: 42x leaves 42, and numbers out of range leave the
    // nearest 32-bit limit.
    struct Case {
        const char* text;
        long status;  // -1: converted
        int32_t value;
    } cases[] = {
        {" 42 ", -1, 42},
        {"", -1, 0},
        {"   ", -1, 0},
        {"-7", -1, -7},
        {"42x", 7038, 42},
        {"x", 7038, 0},
        {"99999999999", 7038, INT32_MAX},
        {"-99999999999", 7038, INT32_MIN},
    };
    for (const Case& c : cases) {
        int32_t v = 555;
        long status = -1;
        // An arbitrary value planted to show that the conversion restores errno, also when it
        // leaves by an exception.
        errno = 33;
        try {
            zeut_atol(ZEST_String(c.text), &v);
        } catch (const ZEEX_Exception& e) {
            status = e.Status();
        }
        EXPECT_EQ(status, c.status) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(errno, 33) << "errno is kept";
        if (c.status != -1) {
            ASSERT_EQ(ZEMM_Message::Count(), 1);
            // The message carries the text as it was passed in, not the part that was read.
            EXPECT_EQ(S(ZEMM_Message::Pending(0)->Arg(0)), c.text);
        }
        // Empties the list so that the count of one holds for the next bad text.
        Clear();
    }
    // Exercises the overload for long; the cases above use the one for int32_t.
    long wide = 0;
    zeut_atol(ZEST_String("-12"), &wide);
    EXPECT_EQ(wide, -12);

    double d = 0;
    zeut_atof(ZEST_String(" 2.5e2 "), &d);
    EXPECT_EQ(d, 250.0);
    EXPECT_THROW(zeut_atof(ZEST_String("2.5.1"), &d), ZEEX_Exception);
    // The part before the second dot is stored despite the exception.
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(PendingIds(), std::vector<long>{7037});
}

TEST_F(Utilities, WordsToFlags)
{
    // The two flags share "1" but not their words: "t" sets the first alone, "e" the second alone.
    // Blanks around a word and its case are ignored, yet the whole word must match, so "truest"
    // gives 0.
    struct Case {
        const char* text;
        int32_t tf, ed;
    } cases[] = {
        {"", 0, 0},      {"1", 1, 1}, {"0", 0, 0},       {" t ", 1, 0}, {"TRUE", 1, 0},   {"f", 0, 0},
        {"false", 0, 0}, {"e", 0, 1}, {"enabled", 0, 1}, {"d", 0, 0},   {"truest", 0, 0}, {"yes", 0, 0},
    };
    for (const Case& c : cases) {
        // Neither 0 nor 1, so each call has to store a result; it is set again before the second
        // call.
        int32_t v = 7;
        zeut_atotf(ZEST_String(c.text), &v);
        EXPECT_EQ(v, c.tf) << c.text;
        v = 7;
        zeut_atoed(ZEST_String(c.text), &v);
        EXPECT_EQ(v, c.ed) << c.text;
    }
    // Unknown words such as "yes" quietly give 0, where zeut_atol would throw and leave a message.
    EXPECT_EQ(ZEMM_Message::Count(), 0) << "no text is an error";
}

TEST_F(Utilities, VersionComparison)
{
    // Parts compare as numbers, so 10.0 is above 9.9, and missing parts count as zero. An empty
    // part ends the comparison: in 7.3..9 the 9 is not looked at, or the result would be 1. The
    // last pair differs in its tenth part alone.
    struct Case {
        const char* a;
        const char* b;
        int32_t result;
    } cases[] = {
        {"7.3.2", "7.3.2.0", 0}, {"7.1.6", "7.3", -1},
        {"8", "7.3.4", 1},       {"7.3.2 ", "7.3.2", 0},
        {"7.3..9", "7.3", 0},    {"", "0", 0},
        {"10.0", "9.9", 1},      {"1.2.3.4.5.6.7.8.9.10", "1.2.3.4.5.6.7.8.9.11", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zeut_cmp_cvn_version(ZEST_String(c.a), ZEST_String(c.b)), c.result) << c.a << " vs " << c.b;
    EXPECT_THROW(zeut_cmp_cvn_version(ZEST_String("7.3.x"), ZEST_String("7.3")), ZEEX_Exception);
    EXPECT_EQ(PendingIds(), std::vector<long>{7038});
}

TEST_F(Utilities, IntegerGroupingUsesTheLocaleSeparator)
{
    ZEST_String text;
    EXPECT_EQ(S(zeut_format_integer(text, 1234567, 1)), "1234567") << "C locale: no separator";
    // The smallest value has no positive counterpart in 32 bits, so a plain negation before
    // formatting would overflow.
    EXPECT_EQ(S(zeut_format_integer(text, INT32_MIN, 0)), "-2147483648");
    // A locale with a separator: the system's, or one compiled for the test.
    namespace fs = std::filesystem;
    const ZeScratchDir scratch("zeut_locale_");
    const fs::path dir = scratch.Path();
    // Stays -1 when the system's own locale could be used; otherwise it holds the result of
    // localedef, which the skip message prints.
    int built = -1;
    if (std::setlocale(LC_NUMERIC, "en_US.UTF-8") == nullptr) {
        std::string cmd = "localedef -i en_US -f UTF-8 " + (dir / "en_US.UTF-8").string() + " >/dev/null 2>&1";
        built = std::system(cmd.c_str());
        if (built == 0) {
            // Tells the C library where to find the compiled locale, so it must be set before
            // setlocale is tried again.
            setenv("LOCPATH", dir.c_str(), 1);
            std::setlocale(LC_NUMERIC, "en_US.UTF-8");
        }
    }
    // Asks for the separator actually in force, which covers both ways of getting the locale and
    // the failure of both.
    bool haveLocale = std::string(std::localeconv()->thousands_sep) == ",";
    // Both results are taken while the locale is active and checked after it is reset, so neither
    // a skip nor a failure leaves the process in a foreign locale.
    std::string grouped = S(zeut_format_integer(text, -1234567, 0));
    std::string small = S(zeut_format_integer(text, 123, 0));
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    if (!haveLocale)
        GTEST_SKIP() << "no locale with a thousands separator on this machine (localedef: " << built << ")";
    // Groups count from the right, and the sign gets no separator after it.
    EXPECT_EQ(grouped, "-1,234,567");
    EXPECT_EQ(small, "123");
}

TEST_F(Utilities, ProductNameAndDelete)
{
    // A copy, not a pointer into the live environment, so the state from before the registration
    // can be put back below.
    wb_env_struct saved = *zeut_get_environment();
    zeut_register_product(ZEST_String("Corvan Tunivar"), ZEST_String("1.2.0"), ZEST_String("ZE"));
    ZEST_String name("unchanged");
    EXPECT_EQ(S(zeut_get_product_name(name)), "Corvan Tunivar 1.2.0");
    EXPECT_EQ(zeut_installed(ZEST_String("ZE")), 1);
    EXPECT_EQ(zeut_installed(ZEST_String("ZX")), 0);
    zeut_set_environment(&saved);

    // The process id keeps test runs at the same time from deleting each other's file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("zeut_delete_test_" + std::to_string(getpid()) + ".tmp")).string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    zeut_delete(ZEST_String(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    zeut_delete(ZEST_String(path.c_str()));  // nothing to delete: no failure
}

}  // namespace
