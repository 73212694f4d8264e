// A test fixture with a settings store of its own: a scratch directory
// (removed when the test ends), a store file in it named by CORVAN_REGISTRY
// (empty until Store is called), and an empty pending-message list before
// and after each test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "message_helpers.h"
#include "ze_scratch_dir.h"

class ScratchSettingsTest : public PendingMessagesTest {
protected:
    void SetUp() override
    {
        PendingMessagesTest::SetUp();
        m_registry = m_dir / "registry.ini";
        setenv("CORVAN_REGISTRY", m_registry.c_str(), 1);
        Store("");
    }
    void TearDown() override
    {
        unsetenv("CORVAN_REGISTRY");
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

    ZeScratchDir m_scratch{"zeut_test_"};
    std::filesystem::path m_dir = m_scratch.Path();
    std::filesystem::path m_registry;
};
