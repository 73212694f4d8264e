// The message catalogue: found beside the library, well formed, a text for
// every id the strings, messages and exceptions use, escapes, what an
// unreadable file gives, and which loads read the file again.
#include "zetx_catalogue.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "zest_string.h"
#include "ze_msgids_check.h"
#include "zeut_msgids.h"

namespace {

std::string RealPath(const char* path)
{
    char buffer[PATH_MAX];
    return realpath(path, buffer) ? std::string(buffer) : std::string();
}

const std::string kBuilt = std::string(ZE_LIB_DIR) + "/zetxt_us.txt";

TEST(Catalogue, LiesBesideTheLibrary)
{
    EXPECT_EQ(RealPath(ZETX_Catalogue::LibraryDirectory()), RealPath(ZE_LIB_DIR));
    ASSERT_NE(ZETX_Catalogue::Text(7029), nullptr);
    EXPECT_EQ(std::string(ZETX_Catalogue::Language()), "us");
    EXPECT_EQ(RealPath(ZETX_Catalogue::Path()), RealPath(kBuilt.c_str()));
}

TEST(Catalogue, BuiltCatalogueIsWellFormedWithoutDuplicates)
{
    ZEST_String report;
    EXPECT_EQ(ZETX_Catalogue::Check(kBuilt.c_str(), report), 0) << report.Text();
}

TEST(Catalogue, HasATextForEveryIdOfTheMessageIdHeader)
{
    std::vector<std::pair<std::string, long>> ids = ze_message_ids(ZE_INCLUDE_DIR "/zeut_msgids.h");
    ASSERT_FALSE(ids.empty());
    for (const auto& entry : ze_message_ids(ZE_INCLUDE_DIR "/zefl_line_limit.h"))
        ids.push_back(entry);
    for (const auto& [name, id] : ids)
        EXPECT_NE(ZETX_Catalogue::Text(id), nullptr) << name << " " << id;
    // The hardware faults between the first and the last.
    for (long id = ZEUT_MSG_FAULT_FIRST; id <= ZEUT_MSG_FAULT_UNKNOWN; ++id)
        EXPECT_NE(ZETX_Catalogue::Text(id), nullptr) << id;
    EXPECT_EQ(ZETX_Catalogue::Text(0), nullptr);
    EXPECT_EQ(ZETX_Catalogue::Text(-7029), nullptr);
}

// A catalogue file of the test's own, removed when the test ends.
class CatalogueFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zetx_catalogue_XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = pattern;
    }
    void TearDown() override
    {
        if (!path_.empty())
            std::remove(path_.c_str());
        ZETX_Catalogue::Load("us");
    }
    void Write(const std::string& text) { std::ofstream(path_) << text; }
    std::string path_;
};

TEST_F(CatalogueFile, TranslatesEscapesAndSkipsWhatIsNoText)
{
    Write("# comment\n"
          "\n"
          "1\tfirst\\nsecond\\tand \\\\ \\x\n"
          "2\tcarriage return\r\n"
          "3\tfirst text wins\n"
          "3\tsecond text\n"
          "no id\tx\n"
          "0\tzero\n"
          "4\n");
    EXPECT_EQ(ZETX_Catalogue::LoadFile(path_.c_str()), 3);
    EXPECT_STREQ(ZETX_Catalogue::Text(1), "first\nsecond\tand \\ \\x");
    EXPECT_STREQ(ZETX_Catalogue::Text(2), "carriage return");
    EXPECT_STREQ(ZETX_Catalogue::Text(3), "first text wins");
    EXPECT_EQ(ZETX_Catalogue::Text(4), nullptr);
    EXPECT_EQ(ZETX_Catalogue::Text(7029), nullptr);  // the catalogue was replaced
    ZEST_String report;
    EXPECT_EQ(ZETX_Catalogue::Check(path_.c_str(), report), 4);
    EXPECT_NE(report.Find("id 3 given twice"), -1);
    EXPECT_NE(report.Find("line 7:"), -1);
}

TEST_F(CatalogueFile, AnUnreadableCatalogueHasNoTexts)
{
    EXPECT_EQ(ZETX_Catalogue::LoadFile("/nonexistent/zetxt_us.txt"), -1);
    EXPECT_EQ(ZETX_Catalogue::Text(7029), nullptr);
    ZEST_String s("kept");
    EXPECT_EQ(s.LoadMessage(7029), 0);
    EXPECT_EQ(ZETX_Catalogue::Load("xx"), -1);
    EXPECT_EQ(std::string(ZETX_Catalogue::Language()), "xx");
    EXPECT_EQ(ZETX_Catalogue::Check("/nonexistent/zetxt_us.txt", s), -1);
}

// Bytes this process has read through read calls so far (the kernel's count
// in /proc/self/io, which reading it adds a few hundred bytes to).
long long BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = -1;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return -1;
}

// Catalogues of a language of the test's own beside the library, where
// LoadForLanguage looks for them; each is larger than anything else the
// loads read, so the bytes read tell whether it was read.
class LanguageCatalogue : public ::testing::Test {
protected:
    static constexpr long long kPadding = 64 * 1024;

    void SetUp() override
    {
        ASSERT_GE(BytesRead(), 0) << "no read count in /proc/self/io";
        language_ = "t" + std::to_string(getpid());
        path_ = std::string(ZETX_Catalogue::LibraryDirectory()) + "/zetxt_" + language_ + ".txt";
    }
    void TearDown() override
    {
        std::remove(path_.c_str());
        ZETX_Catalogue::Load("us");
    }
    // The language's catalogue with the given lines after a long comment.
    void Write(const std::string& lines)
    {
        std::ofstream(path_, std::ios::trunc) << "# " << std::string(kPadding, 'x') << "\n" << lines;
    }
    // The bytes read while call runs.
    static long long ReadBy(const std::function<void()>& call)
    {
        const long long before = BytesRead();
        call();
        return BytesRead() - before;
    }
    std::string language_;
    std::string path_;
};

long long FileSize(const std::string& path)
{
    return static_cast<long long>(std::filesystem::file_size(path));
}

// The start-up loads "us" for the first message and then the configured
// language: the same unchanged file is not read a second time, with the
// same texts, count, language and path as a reading gives. Load always reads.
TEST_F(LanguageCatalogue, TheLoadedUnchangedCatalogueIsNotReadAgain)
{
    const long count = ZETX_Catalogue::Load("us");
    ASSERT_GT(count, 0);
    const std::string text = ZETX_Catalogue::Text(7029);
    const std::string path = ZETX_Catalogue::Path();
    for (const char* language : std::vector<const char*>{"us", "US", "", nullptr}) {
        long n = 0;
        EXPECT_LT(ReadBy([&] { n = ZETX_Catalogue::LoadForLanguage(language); }), 4096)
            << (language ? language : "null");
        EXPECT_EQ(n, count);
        EXPECT_STREQ(ZETX_Catalogue::Language(), "us");
        EXPECT_EQ(ZETX_Catalogue::Path(), path);
        ASSERT_NE(ZETX_Catalogue::Text(7029), nullptr);
        EXPECT_EQ(ZETX_Catalogue::Text(7029), text);
    }
    EXPECT_GE(ReadBy([] { ZETX_Catalogue::Load("us"); }), FileSize(path));

    Write("1\tone\n2\ttwo\n");
    ASSERT_EQ(ZETX_Catalogue::Load(language_.c_str()), 2);
    EXPECT_LT(ReadBy([&] { EXPECT_EQ(ZETX_Catalogue::LoadForLanguage(language_.c_str()), 2); }), 4096);
    EXPECT_STREQ(ZETX_Catalogue::Text(2), "two");
    EXPECT_GE(ReadBy([&] { ZETX_Catalogue::LoadFile(path_.c_str()); }), FileSize(path_));
}

// Whatever else is loaded, LoadForLanguage reads the file and ends exactly as
// a first load of that language does.
TEST_F(LanguageCatalogue, ADifferentChangedOrFailedCatalogueIsReadAgain)
{
    const std::string us = std::string(ZETX_Catalogue::LibraryDirectory()) + "/zetxt_us.txt";
    struct Case {
        const char* what;
        std::function<void()> before;  // loads what is loaded when it is asked for
        bool own;  // asks for the test's language, not "us"
        long texts;  // LoadForLanguage's result (-1: the "us" count)
        const char* text1;  // the text of id 1 afterwards
        bool readAgain;  // asked once more, the files are read again
    };
    const std::vector<Case> cases = {
        {"another language loaded",
         [this] {
             Write("1\tone\n");
             ASSERT_EQ(ZETX_Catalogue::Load(language_.c_str()), 1);
         },
         false, -1, nullptr, false},
        {"another file of the same language",
         [this] {
             Write("1\tone\n");
             ASSERT_EQ(ZETX_Catalogue::LoadFile(path_.c_str()), 1);
             ASSERT_STREQ(ZETX_Catalogue::Language(), "us");
         },
         false, -1, nullptr, false},
        {"the file changed since",
         [this] {
             Write("1\tone\n");
             ASSERT_EQ(ZETX_Catalogue::Load(language_.c_str()), 1);
             Write("1\tuno\n2\tdue\n");
         },
         true, 2, "uno", false},
        {"the file could not be read",
         [this] {
             ASSERT_EQ(ZETX_Catalogue::Load(language_.c_str()), -1);
             Write("1\tone\n");
         },
         true, 1, "one", false},
        {"the file has no texts: the shipped one",
         [this] {
             Write("");
             ASSERT_EQ(ZETX_Catalogue::Load(language_.c_str()), 0);
         },
         true, -1, nullptr, true},
    };
    const long usTexts = ZETX_Catalogue::Load("us");
    ASSERT_GT(usTexts, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const std::string asked = c.own ? language_ : "us";
        const long expected = c.texts < 0 ? usTexts : c.texts;
        long n = 0;
        const long long read = ReadBy([&] { n = ZETX_Catalogue::LoadForLanguage(asked.c_str()); });
        EXPECT_EQ(n, expected);
        EXPECT_GE(read, FileSize(c.texts < 0 ? us : path_));
        EXPECT_STREQ(ZETX_Catalogue::Language(), c.texts < 0 ? "us" : asked.c_str());
        EXPECT_EQ(ZETX_Catalogue::Path(), c.texts < 0 ? us : path_);
        if (c.text1)
            EXPECT_STREQ(ZETX_Catalogue::Text(1), c.text1);
        else
            EXPECT_NE(ZETX_Catalogue::Text(7029), nullptr);
        // Asked again with nothing changed: read again only where the
        // language has no texts of its own and the shipped ones replace them.
        const long long again = ReadBy([&] { EXPECT_EQ(ZETX_Catalogue::LoadForLanguage(asked.c_str()), n); });
        if (c.readAgain)
            EXPECT_GE(again, FileSize(us) + FileSize(path_));
        else
            EXPECT_LT(again, 4096);
        std::remove(path_.c_str());
        ZETX_Catalogue::Load("us");
    }
}

}  // namespace
