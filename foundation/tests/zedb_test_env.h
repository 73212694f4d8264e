// Test environment of the database layer: a private directory with a
// services file (CVN_SERVICES) and a key directory (XDG_CONFIG_HOME),
// databases made from scripts with users whose passwords are hashed cheaply
// (so that log-ons stay fast), helpers that build value lists, catch the
// layer's exceptions and read the pending messages, and transactions on any
// connection.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_secret.h"
#include "message_helpers.h"
#include "zedb_connection.h"
#include "zedb_fault.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zeli_list.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zeut_workbench.h"
#include "zeva_int.h"
#include "ze_db_test_helpers.h"
#include "ze_scratch_dir.h"

class DbTest : public PendingMessagesTest {
protected:
    void SetUp() override
    {
        PendingMessagesTest::SetUp();
        m_services = m_dir + "/services";
        setenv("CVN_SERVICES", m_services.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
        m_repo = MakeDatabase("repo", kScript);
    }

    void TearDown() override
    {
        zedb_set_fault_hook(nullptr);
        zeut_clear_ctrl_c();
        if (ZEDB_ConnectionMgr::LinkUsedFlag())
            Catch([] { ZEDB_ConnectionMgr::ClrLinkName(); });
        if (ZEDB_ConnectionMgr::TargetConnected())
            Catch([] { ZEDB_ConnectionMgr::DisconnectTarget(); });
        if (ZEDB_ConnectionMgr::RepositoryConnected())
            Catch([] { ZEDB_ConnectionMgr::DisconnectRepository(); });
        PendingMessagesTest::TearDown();
    }

    // Creates <service>.db from script, registers the service and adds the
    // user with a cheaply hashed password. Returns the file's path.
    std::string MakeDatabase(const std::string& service, const std::string& script, const std::string& user = "SCOTT",
                             const std::string& password = "tiger")
    {
        std::string path = m_dir + "/" + service + ".db";
        std::string error;
        EXPECT_EQ(CVN_CreateDatabase(path, script, user, &error), CVN_OK) << error;
        EXPECT_EQ(CVN_RegisterService(m_services, service, path, &error), CVN_OK) << error;
        AddFastUser(path, user, password);
        return path;
    }

    // Adds the user through the stand-in's administration interface, its
    // password hashed at the least cost.
    static void AddFastUser(const std::string& path, const std::string& user, const std::string& password)
    {
        std::string error;
        CVN_SetCheapPasswordHashing(true);
        EXPECT_EQ(CVN_AddUser(path, user, password, &error), CVN_OK) << error;
        CVN_SetCheapPasswordHashing(false);
    }

    static void ConnectRepository(const char* connect = "scott/tiger@repo")
    {
        ZEST_String c(connect);
        ZEDB_ConnectionMgr::ConnectToRepository(c);
    }

    // Texts of the pending messages, oldest first.
    static std::vector<std::string> PendingTexts()
    {
        std::vector<std::string> texts;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            texts.emplace_back(ZEMM_Message::Pending(i)->Message().Text());
        return texts;
    }

    // Rows of table T seen by a separate log-on (committed rows only).
    long CommittedRows(const char* table = "T")
    {
        ZEDB_Connection other;
        other.Open(nullptr, ZEST_String("scott/tiger@repo"));
        ZEVA_Int n;
        ZEDB_Values results{&n};
        ReadOnlyOn txn(other);
        txn.Select(ZEST_String((std::string("SELECT COUNT(*) FROM ") + table).c_str()), nullptr, results);
        txn.Commit();
        return n.Int();
    }

    static void InsertId(ZEDB_ReadWriteTxn& txn, int32_t id)
    {
        ZEVA_Int v(id);
        ZEDB_Values binds{&v};
        txn.Insert(ZEST_String("INSERT INTO T (ID) VALUES (:1)"), binds);
    }

    static constexpr const char* kScript =
        "CREATE TABLE T (ID NUMBER(10), NAME VARCHAR2(30), F NUMBER, D DATE, H NUMBER(12,2),"
        " N NUMBER, S VARCHAR2(60), L LONG);\n"
        "CREATE TABLE U (ID NUMBER(10));\n";

    ZeScratchDir m_scratch{"zedb_test_"};
    std::string m_dir = m_scratch.Path();
    std::string m_services;
    std::string m_repo;
};
