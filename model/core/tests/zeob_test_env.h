// Test environment of the object model: a private directory with a services
// file and a key directory, a repository made from the schema script with a
// user whose password is hashed cheaply, the repository connection, the rule
// engine's settings for the installed upgrade module, and helpers that read
// rows through a second log-on (committed rows only) or change them behind
// the object model's back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_secret.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zeli_list.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zest_string.h"
#include "zeut_workbench.h"
#include "zeva_int.h"
#include "ze_db_test_helpers.h"
#include "ze_scratch_dir.h"

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A plain ZE_OBJECT row of the type under parent, inserted through the
// object model (an id from its sequence); returns its id.
inline long zeob_insert_row(long parent, ze_type_t type, const std::string& name)
{
    ZEOB_Base o;
    o.Parent(parent);
    o.Type(type);
    o.Name(ZEST_String(name.c_str()));
    o.Insert();
    return o.Id();
}

class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearMessages();
        m_services = m_dir + "/services";
        setenv("CVN_SERVICES", m_services.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
        setenv("CORVAN_REGISTRY", (m_dir + "/registry.ini").c_str(), 1);
        // The installed upgrade module and its package library.
        setenv("cvnqel_zelib", ZE_LIB_DIR, 1);
        setenv("kb_binary_extension", ".kbb", 1);
        setenv("kb_activate_style", "binary", 1);
        unsetenv("commit_interval");
        m_repo = MakeRepository("repo");
        Connect();
    }

    void TearDown() override
    {
        zeut_clear_ctrl_c();
        if (ZEDB_ConnectionMgr::RepositoryConnected())
            Catch([] { ZEDB_ConnectionMgr::DisconnectRepository(); });
        ClearMessages();
    }

    static void ClearMessages() { ZEMM_Message::PurgeAll(); }

    static std::vector<long> PendingIds()
    {
        std::vector<long> ids;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            ids.push_back(ZEMM_Message::Pending(i)->Id());
        return ids;
    }

    // Text of pending message i (its formatted message line).
    static std::string PendingText(long i) { return std::string(ZEMM_Message::Pending(i)->Message().View()); }

    // <service>.db from the schema script (or another script), registered,
    // with user scott/tiger.
    std::string MakeRepository(const std::string& service, const std::string& script = ZEOBJ_SCHEMA)
    {
        std::string path = m_dir + "/" + service + ".db";
        std::string error;
        EXPECT_EQ(CVN_CreateDatabase(path, ReadFile(script), "SCOTT", &error), CVN_OK) << error;
        EXPECT_EQ(CVN_RegisterService(m_services, service, path, &error), CVN_OK) << error;
        AddFastUser(path, "SCOTT", "tiger");
        return path;
    }

    static void AddFastUser(const std::string& path, const std::string& user, const std::string& password)
    {
        std::string error;
        CVN_SetCheapPasswordHashing(true);
        EXPECT_EQ(CVN_AddUser(path, user, password, &error), CVN_OK) << error;
        CVN_SetCheapPasswordHashing(false);
    }

    static void Connect(const char* connect = "scott/tiger@repo")
    {
        ZEST_String c(connect);
        ZEDB_ConnectionMgr::ConnectToRepository(c);
    }

    // Runs a statement through a log-on of its own and commits it.
    static void Sql(const std::string& sql)
    {
        ZEDB_Connection other;
        other.Open(nullptr, ZEST_String("scott/tiger@repo"));
        ReadWriteOn txn(other);
        txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
        txn.Commit();
    }

    // The first column of the first row, as a separate log-on sees it
    // (committed rows only); ZEVA_MISSING when there is no row.
    static long Number(const std::string& sql)
    {
        ZEDB_Connection other;
        other.Open(nullptr, ZEST_String("scott/tiger@repo"));
        ZEVA_Int n(ZEVA_MISSING);
        ReadOnlyOn txn(other);
        txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&n});
        txn.Commit();
        return n.Int();
    }

    static std::string Text(const std::string& sql)
    {
        ZEDB_Connection other;
        other.Open(nullptr, ZEST_String("scott/tiger@repo"));
        ZEST_String s;
        ReadOnlyOn txn(other);
        txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&s});
        txn.Commit();
        return std::string(s.View());
    }

    // The control row of a prepared repository of version 409.
    static void ControlRow(long version = 409, long rules_loaded = 1, const char* product = "1.2.0")
    {
        Sql("INSERT INTO ZE_REP_CONTROL VALUES ('" + std::string(product) + "', " + std::to_string(version) + ", " +
            std::to_string(rules_loaded) + ", '-999', -999)");
    }

    ZeScratchDir m_scratch{"zeobj_test_"};
    std::string m_dir = m_scratch.Path();
    std::string m_services;
    std::string m_repo;
};
