// A test fixture with a settings store of its own: a scratch directory
// (removed when the test ends, or at the latest when its process exits), a
// store file in it named by CORVAN_REGISTRY (empty until Store is called),
// and an empty pending-message list before and after each test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "message_helpers.h"

// The scratch directories a process made and has not removed yet. A death
// test's child process ends inside the test body and never reaches
// TearDown: what it made goes when it exits. Only the process that made a
// directory removes it.
class ScratchDirectories {
public:
    static ScratchDirectories& Instance()
    {
        static ScratchDirectories directories;
        return directories;
    }
    // A new directory "<prefix>XXXXXX" under the system's temporary
    // directory; empty when none could be made.
    std::filesystem::path Make(const std::string& prefix)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (mkdtemp(tmpl.data()) == nullptr)
            return {};
        m_paths.insert(tmpl);
        return tmpl;
    }
    void Remove(const std::filesystem::path& path)
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        m_paths.erase(path);
    }
    ~ScratchDirectories()
    {
        if (getpid() != m_owner)
            return;
        for (const std::filesystem::path& path : m_paths) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }

private:
    ScratchDirectories() = default;
    const pid_t m_owner = getpid();
    std::set<std::filesystem::path> m_paths;
};

class ScratchSettingsTest : public PendingMessagesTest {
protected:
    void SetUp() override
    {
        PendingMessagesTest::SetUp();
        m_dir = ScratchDirectories::Instance().Make("zeut_test_");
        ASSERT_FALSE(m_dir.empty()) << "no scratch directory in " << std::filesystem::temp_directory_path();
        m_registry = m_dir / "registry.ini";
        setenv("CORVAN_REGISTRY", m_registry.c_str(), 1);
        Store("");
    }
    void TearDown() override
    {
        unsetenv("CORVAN_REGISTRY");
        if (!m_dir.empty())
            ScratchDirectories::Instance().Remove(m_dir);
        PendingMessagesTest::TearDown();
    }
    // Replaces the store with these maker-key settings ("NAME = value"
    // lines).
    void Store(const std::string& makerLines)
    {
        std::ofstream out(m_registry, std::ios::trunc);
        out << "[SOFTWARE\\CORVAN]\n" << makerLines;
    }
    // Writes a file in the scratch directory and returns its path.
    std::string WriteFile(const std::string& name, const std::string& content)
    {
        std::filesystem::path p = m_dir / name;
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << content;
        return p.string();
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_registry;
};
