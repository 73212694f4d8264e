// The test setting of the shell's tests, logic and view alike: a private
// copy of a demo setting the build made once (build-demo: the demo
// repository, fresh as a first start finds it, and the demo instance; or,
// for a ShellRoadTest, the same after one run of zetune: the session ROAD_1
// collected and analysed, its reports beside it), its
// services file as CVN_SERVICES, the start log and the configuration inside
// the copy. The repository's password is build-demo's default, read as the
// program reads it (ZE_DEMO_PASSWORD), never written on a command line.
// The passwords the setting keeps sealed (the demo link's, the instances')
// are sealed again under a key of the test's own, made in the copy's
// private configuration: the tests need no key of the user who built the
// setting. Nothing outside the copy is changed; the copy goes with the test.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "cvn_secret.h"
#include "ze_db_test_helpers.h"
#include "ze_scratch_dir.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zeui_logon.h"
#include "zeut_workbench.h"
#include "zeli_list.h"
#include "zeva_int.h"

class ShellDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        ASSERT_TRUE(fs::is_regular_file(std::string(m_template) + "/build-demo.done"))
            << "the demo setting is not built in " << m_template;
        m_demo = m_scratch.Path("demo");
        fs::copy(m_template, m_demo, fs::copy_options::recursive);
        ::chmod(m_demo.c_str(), 0700);
        setenv("CVN_SERVICES", (m_demo + "/services").c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_scratch.Path("config").c_str(), 1);
        setenv("startlog", m_scratch.Path("zestart.log").c_str(), 1);
        unsetenv("ZE_DEMO_PASSWORD");
        SealWithOwnKey();
        ZEMM_Message::Purge();
        zeut_clear_ctrl_c();
        ZEEX_Exception::SavedStatus(ZEEX_SUCCESS);
    }

    void TearDown() override
    {
        if (ZEDB_ConnectionMgr::RepositoryConnected()) {
            try {
                ZEDB_ConnectionMgr::DisconnectRepository();
            } catch (const ZEEX_Exception&) { }
        }
        ZEMM_Message::Purge();
        zeut_clear_ctrl_c();
    }

    // The demo's SYSTEM password, as build-demo sets it.
    static std::string DemoSystemPassword()
    {
        const char* p = std::getenv("CVN_DEMO_PASSWORD");
        return p && *p ? p : "manager";
    }

    // Seals the SYSTEM password under the copy's own key (made now, in the
    // copy's configuration) in place of every sealed password the copy's
    // repository holds: the demo link's and the instances' are all SYSTEM's.
    void SealWithOwnKey() const
    {
        std::string sealed;
        std::string error;
        ASSERT_EQ(CVN_Seal(DemoSystemPassword(), &sealed, &error), 0) << error;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_demo + "/repo.db").c_str(), &db), SQLITE_OK);
        for (const char* sql :
             {"UPDATE CVN_LINK SET PASSWORD = ?1 WHERE PASSWORD LIKE 'sealed:%'",
              "UPDATE ZE_OBJECT SET ZE_STR_ATTR_05 = ?1 WHERE ZE_TYPE = 200 AND ZE_STR_ATTR_05 LIKE 'sealed:%'"}) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_bind_text(st, 1, sealed.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }

    // The demo's analyst.
    static constexpr const char* kUser = "ANALYST";
    static constexpr const char* kPassword = "analyst";
    static constexpr const char* kService = "repo";

    // Logs on to the copy's repository as the demo's analyst through the
    // logon logic, as the Connect Repository dialog does; false when
    // refused.
    static bool LogOnAnalyst()
    {
        ZEUI_Logon logon;
        logon.User() = kUser;
        logon.Password() = kPassword;
        logon.Service() = kService;
        return logon.Ok();
    }

    // Runs statements on the copy's repository through a log-on of its own.
    static void RepositorySql(std::initializer_list<const char*> statements)
    {
        ZEDB_Connection other;
        other.Open(nullptr, kUser, kPassword, kService);
        for (const char* sql : statements) {
            ReadWriteOn txn(other);
            txn.ExecuteSql(ZEST_String(sql), nullptr);
            txn.Commit();
        }
    }

    // Runs a statement on the copy's repository file with sqlite3 itself,
    // for what the database layer does not run (triggers): log off first.
    void RawRepositorySql(const char* sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_demo + "/repo.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // The number the query gives, through a log-on of its own.
    static long RepositoryNumber(const char* sql)
    {
        ZEDB_Connection other;
        other.Open(nullptr, kUser, kPassword, kService);
        ZEVA_Int n(-999);
        ZELI_List results(ZELI_REFERENCE);
        results.Append(&n, ZELI_REFERENCE);
        ReadOnlyOn txn(other);
        txn.Select(ZEST_String(sql), nullptr, &results);
        txn.Commit();
        return n.Int();
    }

    // The control row of a repository of that version.
    static void ControlRow(long version, const char* product, long rulesLoaded = 1)
    {
        const std::string insert = "INSERT INTO ZE_REP_CONTROL (ZE_PROD_VERSION, ZE_REPOS_VERSION, ZE_RULES_LOADED) "
                                   "VALUES ('" +
            std::string(product) + "', " + std::to_string(version) + ", " + std::to_string(rulesLoaded) + ")";
        RepositorySql({"DELETE FROM ZE_REP_CONTROL", insert.c_str()});
    }

    // The text of a file of the test ("" when there is none).
    static std::string FileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string StartLog() const { return m_scratch.Path("zestart.log"); }

    // The setting copied.
    const char* m_template = ZESHELL_DEMO;
    ZeScratchDir m_scratch;
    std::string m_demo;
};

// The setting after zetune's run: ROAD_1 and its reports.
class ShellRoadTest : public ShellDemoTest {
protected:
    ShellRoadTest() { m_template = ZESHELL_ROAD; }

    // The id of the session of that name (-999 when none).
    static long SessionId(const std::string& name)
    {
        const std::string sql = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = '" + name + "'";
        return RepositoryNumber(sql.c_str());
    }
};
