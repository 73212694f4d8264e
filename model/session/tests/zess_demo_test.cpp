// The demo setting: the tests' embedded default (a checked repository with
// the demo instance behind its link) and the command that builds the demo
// repository and the demo instance into a directory for a person to use.
#include <filesystem>
#include <string>
#include <vector>

#include "zedb_connection.h"
#include "zess_test_env.h"

namespace {

class DemoSettingTest : public DemoTest {
protected:
    // Rows of the view as the repository's log-on sees them through DEMOLINK.
    static long ThroughLink(const std::string& view) { return Number("SELECT COUNT(*) FROM " + view + "@DEMOLINK"); }
};

TEST_F(DemoSettingTest, EmbeddedDefaultIsACheckedRepositoryWithTheInstanceBehindItsLink)
{
    EXPECT_EQ(Number("SELECT ZE_REPOS_VERSION FROM ZE_REP_CONTROL"), 409);
    EXPECT_EQ(Number("SELECT ZE_RULES_LOADED FROM ZE_REP_CONTROL"), 1);
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = 0"), 0);
    EXPECT_GE(ThroughLink("SYS.DBA_TABLES"), 14);
    EXPECT_EQ(ThroughLink("V$DATABASE"), 1);
    // Both variants of the instance answer under their services.
    for (const char* service : {"demo", "demo_older"}) {
        ZEDB_Connection target;
        target.Open(nullptr, ZEST_String(DemoConnect(service).c_str()));
        ZEVA_Int n(-999);
        ReadOnlyOn txn(target);
        txn.Select(ZEST_String("SELECT COUNT(*) FROM V$VERSION"), nullptr, ZEDB_Values{&n});
        txn.Commit();
        EXPECT_GT(n.Int(), 0) << service;
    }
    // The built instance's trace, as the trace import reads it: the
    // facility and its event tables, the workload's sessions.
    ASSERT_FALSE(DemoInstance::RegisterTraceCopy(m_dir, m_services, "demo_trace").empty());
    ZEDB_Connection trace;
    trace.Open(nullptr, ZEST_String(DemoConnect("demo_trace").c_str()));
    ZEST_String vendor, version;
    ZEVA_Int facility(5), tables(-999), sessions(-999);
    ZEST_String table("V_CORVAN_F_5_E_9_7_3_2");
    ReadOnlyOn txn(trace);
    txn.Select(ZEST_String("SELECT VENDOR,FACILITY_VERSION FROM FACILITY WHERE FACILITY_NUMBER=:1"),
               ZEDB_Values{&facility}, ZEDB_Values{&vendor, &version});
    txn.Select(ZEST_String("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME= :1"), ZEDB_Values{&table},
               ZEDB_Values{&tables});
    txn.Select(ZEST_String("SELECT COUNT(*) FROM V_CORVAN_F_5_E_1_7_3_2"), nullptr, ZEDB_Values{&sessions});
    txn.Commit();
    EXPECT_EQ(std::string(vendor.View()) + " " + std::string(version.View()), "CORVAN 7.3.2");
    EXPECT_EQ(tables.Int(), 1);
    EXPECT_EQ(sessions.Int(), 5);
}

TEST_F(DemoSettingTest, BuildCommandMakesRepositoryInstanceServicesAndLink)
{
    const std::string dir = m_dir + "/demo";
    const std::string log = m_dir + "/demo.log";
    const std::vector<std::string> env = {std::string("CVNADM=") + CVNADM_PATH,
                                          std::string("CVNWORK=") + CVNWORK_PATH,
                                          std::string("ZEOBJ_SCHEMA=") + ZEOBJ_SCHEMA,
                                          "ZE_DEMO_PASSWORD=secret",
                                          "CVN_DEMO_TRANSACTIONS=20",
                                          "CVN_CHEAP_PASSWORD_HASHING=1"};
    ASSERT_EQ(RunProgram({ZEOBJ_DEMO_SCRIPT, dir}, env, log), 0) << ReadFile(log);
    // The older variant only when asked.
    EXPECT_FALSE(std::filesystem::exists(dir + "/demo-older.db"));
    // A second run leaves the directory as it is.
    EXPECT_NE(RunProgram({ZEOBJ_DEMO_SCRIPT, dir}, env, log), 0);

    ZEDB_ConnectionMgr::DisconnectRepository();
    setenv("CVN_SERVICES", (dir + "/services").c_str(), 1);
    Connect("analyst/secret@repo");
    ZERC_RepControl control;
    control.Validate();
    ZEVA_Int tables(-999), rules(-999);
    ReadOnlyOn txn(ZEDB_ConnectionMgr::Repository());
    txn.Select(ZEST_String("SELECT COUNT(*) FROM SYS.DBA_TABLES@DEMOLINK"), nullptr, ZEDB_Values{&tables});
    txn.Select(ZEST_String("SELECT ZE_RULES_LOADED FROM ZE_REP_CONTROL"), nullptr, ZEDB_Values{&rules});
    txn.Commit();
    EXPECT_GE(tables.Int(), 14);
    EXPECT_EQ(rules.Int(), 1);
}

}  // namespace
