// The embedded default of the object model's end-to-end tests: the Corvan
// demo instance (platform/cvn73/instance), built once per build by the build
// step cvn_demo_instance into ZE_DEMO_DIR, and, for each test, private copies
// of its databases and a demo repository made from the schema script in the
// test's own directory, registered in the test's services file, with the
// database link DEMOLINK to the copy of the instance, logged on and passed
// through the version control's log-on check (control row, default user
// rules). The built files are never changed: whatever a test does stays on
// its copies. Every folder's test program can include it (the build gives
// each one CVNADM_PATH, ZE_DEMO_DIR and ZEOBJ_SCHEMA).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../core/tests/zeob_test_env.h"
#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_secret.h"
#include "zedb_connection.h"
#include "zerc_repcontrol.h"

extern char** environ;

// The demo instance as the build made it: the current release demo.db and
// the "older server" variant demo-older.db, user SYSTEM.
class DemoInstance {
public:
    // The built database of the variant (read it through a copy only).
    static std::string Database(bool older = false)
    {
        return std::string(ZE_DEMO_DIR) + (older ? "/demo-older.db" : "/demo.db");
    }

    // The built trace database of the instance: what the demo workload did
    // while the build traced it (read it through a copy only).
    static std::string TraceDatabase() { return std::string(ZE_DEMO_DIR) + "/demo-trace.db"; }

    // True when the build step made both variants and the trace database.
    static bool Built()
    {
        std::error_code ec;
        return std::filesystem::is_regular_file(Database(false), ec) &&
            std::filesystem::is_regular_file(Database(true), ec) &&
            std::filesystem::is_regular_file(TraceDatabase(), ec);
    }

    // The password of the instance's user SYSTEM (build-demo's default).
    static const char* Password() { return "manager"; }

    // Copies the variant's database to dir/<service>.db and registers it as
    // `service` in the services file; SYSTEM's password is hashed again at
    // the least cost there, so that the test's many log-ons stay fast.
    // Returns the copy's path (empty after a failed expectation).
    static std::string RegisterCopy(const std::string& dir, const std::string& services, const std::string& service,
                                    bool older = false)
    {
        return RegisterCopyOf(Database(older), dir, services, service);
    }

    // The same for the trace database (its user SYSTEM has the instance's
    // password): the trace import reads the copy as its trace.
    static std::string RegisterTraceCopy(const std::string& dir, const std::string& services,
                                         const std::string& service)
    {
        return RegisterCopyOf(TraceDatabase(), dir, services, service);
    }

private:
    static std::string RegisterCopyOf(const std::string& built, const std::string& dir, const std::string& services,
                                      const std::string& service)
    {
        const std::string path = dir + "/" + service + ".db";
        std::error_code ec;
        if (!std::filesystem::copy_file(built, path, ec)) {
            ADD_FAILURE() << "the demo instance is not built (" << built << "): " << ec.message();
            return "";
        }
        std::string error;
        CVN_SetCheapPasswordHashing(true);
        const int code = CVN_SetPassword(path, "SYSTEM", Password(), &error);
        CVN_SetCheapPasswordHashing(false);
        EXPECT_EQ(code, CVN_OK) << error;
        EXPECT_EQ(CVN_RegisterService(services, service, path, &error), CVN_OK) << error;
        return path;
    }
};

// Runs `argv` (no shell) with `env` ("NAME=value") added to the child's
// environment only, its standard output and error into the file `log`, and
// `input` (when given) on its standard input through a pipe. Returns the
// exit status, 128 + the signal of a killed child, -1 when it could not
// start. Passwords go through the environment or the pipe, never on a
// command line.
inline int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
                      const std::string& input = "")
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> vars;
    for (char** e = environ; *e != nullptr; ++e)
        vars.push_back(*e);
    for (const std::string& e : env)
        vars.push_back(const_cast<char*>(e.c_str()));
    vars.push_back(nullptr);
    int in[2] = {-1, -1};
    if (!input.empty() && pipe(in) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in[0] >= 0) {
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    int status = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&actions);
    if (in[0] >= 0) {
        close(in[0]);
        if (status == 0)
            (void)!write(in[1], input.data(), input.size());
        close(in[1]);
    }
    if (status != 0)
        return -1;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A test on the demo repository and the demo instance: services "repo",
// "demo" and "demo_older" (private copies of the built instance) in the
// test's services file, the repository's link DEMOLINK to "demo" as
// SYSTEM, the repository connection open and checked. The target connection
// and the link name are cleared at the end.
class DemoTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ASSERT_TRUE(DemoInstance::Built()) << "the demo instance is not built in " << ZE_DEMO_DIR;
        ASSERT_FALSE(CopyDemo("demo").empty());
        ASSERT_FALSE(CopyDemo("demo_older", true).empty());
        std::string error;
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

    // A private copy of the demo instance (or of its older variant)
    // registered as service `name`, for tests that want a target of their
    // own beside "demo"; returns its path.
    std::string CopyDemo(const std::string& name, bool older = false)
    {
        return DemoInstance::RegisterCopy(m_dir, m_services, name, older);
    }

    // The connect string of the demo instance's user SYSTEM (service "demo"
    // or "demo_older").
    static std::string DemoConnect(const char* service = "demo")
    {
        return std::string("system/") + DemoInstance::Password() + "@" + service;
    }
};
