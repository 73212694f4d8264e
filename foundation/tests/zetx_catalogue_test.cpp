// The message catalogue: found beside the library, well formed, a text for
// every id the strings, messages and exceptions use, escapes, and what an
// unreadable file gives.
#include "zetx_catalogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>
#include <string>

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
    const std::vector<std::pair<std::string, long>> ids = ze_message_ids(ZE_INCLUDE_DIR "/zeut_msgids.h");
    ASSERT_FALSE(ids.empty());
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

}  // namespace
