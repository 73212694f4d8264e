// Test environment of the CVN73 tests: a private directory holding the
// services file, the key directory and databases made from scripts, plus
// small helpers to run statements and read rows as text.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_secret.h"
#include "ze_scratch_dir.h"

extern char** environ;

class CvnTestEnv {
public:
    CvnTestEnv() : scratch("cvn73_test_"), dir(scratch.Path())
    {
        services = dir + "/services";
        std::ofstream(services) << "# test services\n";
        setenv("CVN_SERVICES", services.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    }

    // Creates database <service>.db from `script`, registers the service and
    // adds `user` with `password` (cheaply hashed, to keep the tests fast).
    std::string MakeDatabase(const std::string& service, const std::string& script, const std::string& user = "SCOTT",
                             const std::string& password = "tiger")
    {
        std::string path = dir + "/" + service + ".db";
        std::string error;
        EXPECT_EQ(CVN_CreateDatabase(path, script, user, &error), CVN_OK) << error;
        EXPECT_EQ(CVN_RegisterService(services, service, path, &error), CVN_OK) << error;
        if (!user.empty())
            AddFastUser(path, user, password);
        return path;
    }

    // Copies the built demo instance's file `file` (demo.db, demo-older.db,
    // demo-trace.db) to <service>.db and registers it as `service`; SYSTEM's
    // password ("manager") is hashed again at the least cost. The built file
    // is only read. Returns the copy's path.
    std::string CopyBuilt(const std::string& file, const std::string& service)
    {
        const std::string copy = dir + "/" + service + ".db";
        std::error_code ec;
        EXPECT_TRUE(std::filesystem::copy_file(std::string(ZE_DEMO_DIR) + "/" + file, copy, ec))
            << "the demo instance is not built in " << ZE_DEMO_DIR << ": " << ec.message();
        std::string error;
        CVN_SetCheapPasswordHashing(true);
        EXPECT_EQ(CVN_SetPassword(copy, "SYSTEM", "manager", &error), CVN_OK) << error;
        CVN_SetCheapPasswordHashing(false);
        EXPECT_EQ(CVN_RegisterService(services, service, copy, &error), CVN_OK) << error;
        return copy;
    }

    static void AddFastUser(const std::string& path, const std::string& user, const std::string& password)
    {
        EXPECT_GE(sodium_init(), 0);
        char hash[crypto_pwhash_STRBYTES];
        ASSERT_EQ(crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                                    crypto_pwhash_MEMLIMIT_MIN),
                  0);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO CVN_USER VALUES (upper(?1), ?2, 'now')", -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, hash, -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    ZeScratchDir scratch;
    std::string dir;
    std::string services;
};

// Runs `sql` with text binds :1, :2, ... and returns its rows as
// "a|b;c|d" (NULL shows as the missing text). A failure gives "ERROR <code>".
inline std::string Rows(CVN_Logon& logon, const std::string& sql, const std::vector<std::string>& binds = {})
{
    CVN_Cursor c;
    int code = c.Open(logon);
    if (code == CVN_OK)
        code = c.Parse(sql);
    for (std::size_t i = 0; code == CVN_OK && i < binds.size(); ++i)
        code = c.Bind(static_cast<int>(i + 1), binds[i].c_str(), static_cast<int>(binds[i].size() + 1), CVN_EXT_STRING);
    if (code == CVN_OK)
        code = c.Execute();
    std::string out;
    while (code == CVN_OK && c.ColumnCount() > 0 && (code = c.Fetch()) == CVN_OK) {
        if (!out.empty())
            out += ";";
        for (int col = 1; col <= c.ColumnCount(); ++col) {
            std::string_view v;
            c.ColumnText(col, &v);
            if (col > 1)
                out += "|";
            out.append(v);
        }
    }
    if (code != CVN_OK && code != CVN_NO_DATA)
        return "ERROR " + std::to_string(code);
    return out;
}

// Runs a statement that returns no rows; returns its code.
inline int Exec(CVN_Logon& logon, const std::string& sql, long long* rows = nullptr)
{
    CVN_Cursor c;
    int code = c.Open(logon);
    if (code == CVN_OK)
        code = c.Parse(sql);
    if (code == CVN_OK)
        code = c.Execute();
    if (rows)
        *rows = c.RowsProcessed();
    return code;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts `argv` (no shell) with `input` on its standard input through a
// pipe (passwords go this way, never on a command line) and its standard
// output and error into the file `log`. Returns its process id, -1 when it
// could not start.
inline pid_t StartWithInput(const std::vector<std::string>& argv, const std::string& input, const std::string& log)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int in[2];
    if (pipe(in) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    if (started == 0 && !input.empty())
        (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    return started == 0 ? pid : -1;
}

// Waits for a started process: its exit status, 128 + the signal of a
// killed one, -1 for no process.
inline int WaitFor(pid_t pid)
{
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int RunWithInput(const std::vector<std::string>& argv, const std::string& input, const std::string& log)
{
    return WaitFor(StartWithInput(argv, input, log));
}
