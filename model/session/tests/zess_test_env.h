// Test environment of the tuning session's objects: the object model's
// repository test environment with a prepared control row and a tuning
// session row, helpers that write and read definition files, and the Corvan
// demo instance (built once per test program) registered as service "demo"
// beside the repository.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../core/tests/zeob_test_env.h"
#include "zeob_base.h"

class SessionTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        m_session = InsertRow(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        setenv("default_kwf", (m_dir + "/default.kwf").c_str(), 1);
    }

    // A plain row of the type under parent; returns its id.
    static long InsertRow(long parent, ze_type_t type, const char* name)
    {
        ZEOB_Base o;
        o.Parent(parent);
        o.Type(type);
        o.Name(ZEST_String(name));
        o.Insert();
        return o.Id();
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

// The demo instance, built once into a directory of its own.
class DemoInstance {
public:
    static const std::string& Directory()
    {
        static const std::string dir = Build();
        return dir;
    }
    static bool Built() { return !Directory().empty(); }

private:
    static std::string Build()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zess_demo_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr)
            return "";
        const std::string dir = tmpl + "/instance";
        const std::string cmd = "CVNADM='" + std::string(CVNADM_PATH) + "' CVN_DEMO_PASSWORD=manager '" +
            std::string(CVN_INSTANCE_DIR) + "/build-demo' '" + dir + "' > '" + tmpl + "/build.log' 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return "";
        // The path is kept apart from Directory()'s string, which is destroyed
        // before the exit handlers registered while it was being made run.
        static const std::string* root = new std::string(tmpl);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*root, ec);
        });
        return dir;
    }
};
