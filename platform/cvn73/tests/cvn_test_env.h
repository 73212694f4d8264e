// Test environment of the CVN73 tests: a private directory holding the
// services file, the key directory and databases made from scripts, plus
// small helpers to run statements and read rows as text.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cvn_admin.h"
#include "cvn_call.h"
#include "ze_scratch_dir.h"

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
