// Test environment of the tuning session's objects: the object model's
// repository test environment with a prepared control row and a tuning
// session row, helpers that write and read definition files, and a session
// on the demo repository with the Corvan demo instance as its target.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../core/tests/zeob_test_env.h"
#include "../../tests/shared/zeobj_demo_env.h"
#include "zeob_base.h"

class SessionTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        m_session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        setenv("default_kwf", (m_dir + "/default.kwf").c_str(), 1);
    }

    static long Rows(const std::string& where) { return Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE " + where); }

    // Writes text to a file of the test directory; returns its path.
    std::string WriteFile(const std::string& name, const std::string& text) const
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    long m_session = -999;
};

// A tuning session "S1" on the demo repository, with the demo instance as
// its target (see zeobj_demo_env.h).
class DemoSessionTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        m_session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        setenv("default_kwf", (m_dir + "/default.kwf").c_str(), 1);
    }

    long m_session = -999;
};
