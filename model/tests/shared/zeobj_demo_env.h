// The embedded default of the object model's end-to-end tests: the Corvan
// demo instance (platform/cvn73/instance, built once per test program with
// build-demo) and, for each test, a demo repository made from the schema
// script in a private directory, registered beside the instance's services,
// with the database link DEMOLINK to the instance, logged on and passed
// through the version control's log-on check (control row, default user
// rules). Every folder's test program can include it (the build gives each
// one CVNADM_PATH, CVN_INSTANCE_DIR and ZEOBJ_SCHEMA).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../core/tests/zeob_test_env.h"
#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zedb_connection.h"
#include "zerc_repcontrol.h"

// The demo instance, built once into a directory of its own (removed when
// the program ends); empty when it did not build.
class DemoInstance {
public:
    static const std::string& Directory()
    {
        static const std::string dir = Build();
        return dir;
    }
    static bool Built() { return !Directory().empty(); }

    // The password of the instance's user SYSTEM.
    static const char* Password() { return "manager"; }

private:
    static std::string Build()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zeobj_demo_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr)
            return "";
        const std::string dir = tmpl + "/instance";
        const std::string cmd = "CVNADM='" + std::string(CVNADM_PATH) + "' CVN_DEMO_PASSWORD=" + Password() + " '" +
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

// A test on the demo repository and the demo instance: services "repo",
// "demo" and "demo_older" in the test's services file, the repository's
// link DEMOLINK to "demo" as SYSTEM, the repository connection open and
// checked. The target connection and the link name are cleared at the end.
class DemoTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ASSERT_TRUE(DemoInstance::Built()) << "the demo instance did not build";
        std::string error;
        for (const auto& [service, file] : {std::pair{"demo", "demo.db"}, std::pair{"demo_older", "demo-older.db"}})
            ASSERT_EQ(CVN_RegisterService(m_services, service, DemoInstance::Directory() + "/" + file, &error), CVN_OK)
                << error;
        ASSERT_EQ(CVN_DefineLink(m_repo, "demolink", "demo", "system", DemoInstance::Password(), &error), CVN_OK)
            << error;
        ZERC_RepControl control;
        control.Validate();
    }

    void TearDown() override
    {
        if (ZEDB_ConnectionMgr::LinkUsedFlag())
            Catch([] { ZEDB_ConnectionMgr::ClrLinkName(); });
        if (ZEDB_ConnectionMgr::TargetConnected())
            Catch([] { ZEDB_ConnectionMgr::DisconnectTarget(); });
        RepositoryTest::TearDown();
    }

    // The connect string of the demo instance's user SYSTEM (service "demo"
    // or "demo_older").
    static std::string DemoConnect(const char* service = "demo")
    {
        return std::string("system/") + DemoInstance::Password() + "@" + service;
    }
};
