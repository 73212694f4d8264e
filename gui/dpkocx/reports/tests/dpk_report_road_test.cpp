// The report road: the object model starts in console mode with usage
// reporting on and the console's start file; its zask_processTcl reads a
// recorded stream of agent reports and evaluates each in a safe child. After
// the object model stops, a second log-on finds what the reports left in
// the repository, and the hostile lines changed nothing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "dpk_interp.h"
#include "om_model_test_env.h"
#include "om_package.h"

namespace {

std::mutex endLock;
std::condition_variable endSignal;
bool ended = false;

// Replaces the start file's zask_endOfReports: tells the test the channel
// has been read to its end.
void addEndOfReports(Tcl_Interp* interp)
{
    Tcl_CreateCommand(
        interp, "zask_endOfReports",
        [](ClientData, Tcl_Interp*, int, const char*[]) {
            std::lock_guard<std::mutex> guard(endLock);
            ended = true;
            endSignal.notify_all();
            return TCL_OK;
        },
        nullptr, nullptr);
}

class Volumes : public VolumeCallback {
public:
    long createPackageVolume(const std::string&, const std::string&, const std::string&, long, std::string& location,
                             const std::string& request) override
    {
        this->request = request;
        location = "/volumes/1";
        return 1;
    }
    std::string request;
};

class ReportRoad : public ModelTest { };

TEST_F(ReportRoad, RecordedReportsReachTheRepository)
{
    std::string consoleDir = dir + "/console dir";
    std::filesystem::create_directories(consoleDir);
    std::filesystem::copy_file(DPK_CONSOLE_TCL, consoleDir + "/console.tcl");
    Settings("zask on = 1", "Console Directory = " + consoleDir);
    setenv("KITVANE_AGENT_REPORTS", ZE_TEST_DATA "/agent_reports.tcl", 1);
    std::filesystem::current_path(dir);  // where a hostile "touch" would write
    ended = false;
    setInterpreterExtension(addEndOfReports);
    {
        // The release and package the reports name, committed beforehand.
        CVN_Logon logon;
        ASSERT_EQ(logon.LogOn("kitvane", "s/e@cret", "kt"), 0);
        RowsOn(logon, "insert into KTRelease_s values (1, 31, 1, 0, 0, '/mnt/cd', '', '', 'remark')");
        RowsOn(logon,
               "insert into KTPackage_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, "
               "Package_name_, Package_state_) values (1, 14, 'pkg', 0)");
        ASSERT_EQ(logon.Commit(), 0);
    }
    Volumes volumes;
    console.DiscoveryCache().SetObjectList(16385, {});
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    omLock();
    omInitialize({}, &volumes, "", 1);
    omCommit();
    {
        std::unique_lock<std::mutex> guard(endLock);
        endSignal.wait(guard, [] { return ended; });
    }
    omLock();
    omTerminate();
    omCommit();
    setInterpreterExtension({});
    unsetenv("KITVANE_AGENT_REPORTS");

    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("kitvane", "s/e@cret", "kt"), 0);
    auto rows = [&](const std::string& sql) { return RowsOn(logon, sql); };
    EXPECT_EQ(rows("select Host_hostName_, Host_RPCAddress_, Host_OS_, Host_OSVersion_, Host_state_ from KTHost_s "
                   "order by Host_hostName_"),
              "alpha|10.1.1.1|1|4.0|0;beta|-999|0|-999|1");
    EXPECT_EQ(rows("select Database_name_, Database_state_, Database_archiveLM_, Database_connectString_ "
                   "from KTDatabase_s order by NamedObject_ID_sequenceID_"),
              "ORCL:1|3|1|t:10.1.1.1:ORCL;TEST:2|2|2|t:10.1.1.1:TEST;ORCL:1|3|2|l:beta:ORCL");
    EXPECT_EQ(rows("select Tablespace_name_, Tablespace_freeSpace_ from KTTablespace_s order by Tablespace_name_"),
              "SYSTEM|100;USERS|5");
    EXPECT_EQ(rows("select count(*) from KTOMString_s where OMString_value_ = 'sys'"), "1");
    EXPECT_EQ(rows("select Installation_corvanHome_, Installation_OS_ from KTInstallation_s "
                   "order by NamedObject_ID_sequenceID_"),
              "/corvan|1;-999|1");
    EXPECT_EQ(rows("select Product_productName_, Product_productSize_ from KTProduct_s order by Product_productName_"),
              "Client|200;Server|1000");
    EXPECT_EQ(rows("select SKClient_name_, SKClient_os_ from KTSharedCorvanClient_s order by SKClient_name_"),
              "c1|1;c2|5");
    EXPECT_EQ(rows("select Release_state_, Release_description_, Release_partNumber_, Release_mediaType_ "
                   "from KTRelease_s"),
              "2|Release one|PN-1|0");
    EXPECT_EQ(rows("select GConfig_version_ from KTGlobalConfiguration_s"), "2.1");
    EXPECT_EQ(rows("select SKConfig_name_, SKConfig_SKSetting_ from KTSharedCorvanConfiguration_s"), "cfg|7");
    EXPECT_EQ(rows("select Package_state_ from KTPackage_s"), "2");
    // Links: host-database (20), database-tablespace (24), host-installation
    // (19), host-package (34), release-product (36).
    EXPECT_EQ(rows("select count(*) from KTOwnerLinks where Association_ID_ = 20"), "3");
    EXPECT_EQ(rows("select count(*) from KTOwnerLinks where Association_ID_ = 24"), "2");
    EXPECT_EQ(rows("select count(*) from KTOwnerLinks where Association_ID_ = 19"), "1");
    EXPECT_EQ(rows("select count(*) from KTMOwnerLinks where Association_ID_ = 34"), "1");
    EXPECT_EQ(rows("select count(*) from KTMOwnerLinks where Association_ID_ = 36"), "1");
    EXPECT_EQ(volumes.request, "volume please");
    // The hostile lines and the credential command changed nothing.
    EXPECT_FALSE(std::filesystem::exists(dir + "/hostile"));
    EXPECT_EQ(rows("select count(*) from KTHost_s"), "2");
    EXPECT_EQ(rows("select count(*) from KTHostAuth_s"), "0");
}

}  // namespace
