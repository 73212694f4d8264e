// Helpers of the report writer's tests: a private scratch directory, reading
// a report back, splitting it into pages, and comparison with the pinned
// golden files under tests/data (set ZE_UPDATE_GOLDEN=1 to write them anew,
// then review the difference by eye before committing).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ze_scratch_dir.h"
#include "zemm_message.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace zewr_test {

// A directory of its own under the system's temporary directory, removed
// with everything in it at the end of the test.
class Scratch : public ZeScratchDir {
public:
    Scratch() : ZeScratchDir("zewr_") { }
    // Names of the files in the directory, sorted.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::string& dir = Path();
};

inline std::string Read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Buffer_of(const ZEWR_Report_writer& writer)
{
    ZEST_String text;
    writer.ReportBuffer(text);
    return std::string(text.View());
}

// The pages of a report (separated by "\f\n"; "\f" alone ends an empty
// page), each as its lines without line ends.
inline std::vector<std::vector<std::string>> Pages(const std::string& text)
{
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\f') {
            if (!line.empty()) {
                pages.back().push_back(line);
                line.clear();
            }
            pages.emplace_back();
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '\n') {
            pages.back().push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        pages.back().push_back(line);
    }
    return pages;
}

// Compares the text with the golden file tests/data/<name>.
inline void Expect_golden(const std::string& actual, const std::string& name)
{
    const std::string path = std::string(ZE_TEST_DATA) + "/" + name;
    const char* update = std::getenv("ZE_UPDATE_GOLDEN");
    if (update != nullptr && *update != '\0' && *update != '0') {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "golden file missing: " << path;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected) << "differs from " << path;
}

// The id and first argument of pending message i ("" when there is none).
inline long Pending_id(long i)
{
    ZEMM_Message* m = ZEMM_Message::Pending(i);
    return m != nullptr ? m->Id() : 0;
}
inline std::string Pending_arg(long i)
{
    ZEMM_Message* m = ZEMM_Message::Pending(i);
    return m != nullptr ? std::string(m->Arg(0).View()) : std::string();
}

// Every test starts and ends with no pending message. Settings come from the
// environment only (no settings store), dates show as the fixed text of the
// timestamp format below, and the product is the tuning tool, so that the
// golden files do not depend on the clock or the machine. The product table
// is put back at the end, so that the tests that follow in the same process
// (it holds three products) find it as it was.
class Writer_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZEMM_Message::Purge();
        Save("CORVAN_REGISTRY", m_registry);
        Save("timestamp_format", m_format);
        setenv("CORVAN_REGISTRY", "/nonexistent/zewr/registry.ini", 1);
        setenv("timestamp_format", "MM/DD/YYYY HH:MM:SS", 1);
        m_environment = *zeut_get_environment();
        zeut_register_product(ZEST_String("Corvan Tunivar"), ZEST_String("1.2.0"), ZEST_String("TUNIVAR"));
    }
    void TearDown() override
    {
        Restore("CORVAN_REGISTRY", m_registry);
        Restore("timestamp_format", m_format);
        zeut_set_environment(&m_environment);
        ZEMM_Message::Purge();
    }

private:
    static void Save(const char* name, std::unique_ptr<std::string>& saved)
    {
        const char* value = std::getenv(name);
        saved.reset(value != nullptr ? new std::string(value) : nullptr);
    }
    static void Restore(const char* name, const std::unique_ptr<std::string>& saved)
    {
        if (saved) {
            setenv(name, saved->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::unique_ptr<std::string> m_registry;
    std::unique_ptr<std::string> m_format;
    wb_env_struct m_environment;
};

}  // namespace zewr_test
