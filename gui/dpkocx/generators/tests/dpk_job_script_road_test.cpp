// The job road, end to end: a parallel procedure of several operations is
// written as Tcl, set into its schedule's line, and run as each agent job's
// script by the stand-in agent of each host; the agents' reports go through
// the console's zask_processTcl into the console interpreter of a running
// object model; after the stop a second log-on finds what the agents
// reported.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "dpk_generator_test_support.h"
#include "dpk_generators.h"
#include "dpk_interp.h"
#include "om_builtin.h"
#include "om_job.h"
#include "om_model_test_env.h"
#include "om_parameter.h"
#include "om_schedule.h"
#include "zeconsole_agent.h"

namespace {

std::mutex endLock;
std::condition_variable endSignal;
bool ended = false;

class JobScriptRoad : public ModelTest {
protected:
    void TearDown() override
    {
        setInterpreterExtension({});
        unsetenv("KITVANE_AGENT_REPORTS");
        unsetenv("KITVANE_OUTPUT_DIRECTORY");
        ModelTest::TearDown();
    }
    std::string S(long n) { return std::to_string(n); }
    // A statement of built-in `id` at `position` with its values.
    ParallelStatement Statement(long id, long position, const std::vector<std::pair<long, GeneratorValue>>& values)
    {
        ParallelStatement s = BuiltInStatement(id, values);
        s.setPosition(position);
        return s;
    }
};

TEST_F(JobScriptRoad, AProcedureRunByTheAgentsReachesTheRepository)
{
    // The seeded repository: two hosts, a package with products on alpha,
    // a release there, one parallel job with an agent job per host.
    Begin("", {"alpha", "beta"});
    Host alpha("alpha"), beta("beta");
    beta.setRPCAddress("10.0.0.2");
    beta.setFTPAddress("ftp.beta");
    Raw("insert into KTRelease_s values (7, 31, 1, 0, 0, '/kits/r1', 'Base', 'A-1', '')");
    Release release(7L);
    alpha.addRelease(release);
    Product server = Product::findOrCreate("Server", "Corvan Server", "7.3", 1, 100);
    release.addProduct(server);
    Raw("insert into KTPackage_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, Package_name_, "
        "Package_OS_, Package_state_) values (12, 14, 'Office', 1, 2)");
    Raw("insert into KTMOwnerLinks values (12, 14, " + S(server.objectID().sequenceID_) + ", 18, 15)");
    Raw("insert into KTBreakableLinks values (12, 14, " + S(alpha.objectID().sequenceID_) + ", 11, 38)");

    registerJobClasses();
    registerScheduleClasses();
    NamedObject job;
    auto* jobRep = new ParallelJobRep(nullptr);
    job.attach(jobRep);
    job.insertRow();
    NamedObject schedule;
    schedule.attach(new RepeatedScheduleRep(nullptr));
    static_cast<RepeatedScheduleRep*>(schedule.rep())->isImmediate_ = 1;
    schedule.insertRow();
    jobRep->schedule_.add(schedule.objectID());
    std::vector<long> agentJobs;
    for (Host* host : {&alpha, &beta}) {
        NamedObject agent;
        auto* agentRep = new AgentJobRep(nullptr);
        agent.attach(agentRep);
        agent.insertRow();
        agentRep->host_.add(host->objectID());
        jobRep->agentJobs_.add(agent.objectID());
        agentJobs.push_back(agent.objectID().sequenceID_);
    }
    job.markModified();

    // The procedure: distribute, install with a response file, startup,
    // register release, execute SQL with an output file, propagation, initial
    // refresh.
    std::string rsp = dir + "/office.rsp";
    std::ofstream(rsp) << "[setup]\nTARGET=C:\\corvan\n";
    ParallelProcedure procedure("road", 0);
    procedure.insert();
    procedure.addStatement(Statement(12, 1, {{150, "Office"}, {152, "beta"}}));
    procedure.addStatement(Statement(5, 2, {{29, "Office"}, {200, nlsString(203)}, {222, rsp}}));
    procedure.addStatement(Statement(7, 3, {{33, "PROD:1"}, {35, nlsString(131)}}));
    procedure.addStatement(Statement(100, 4, {{206, "/kits/r1"}, {208, 7L}}));
    procedure.addStatement(
        Statement(3, 5, {{19, "PROD:1"}, {20, "select 1 from dual"}, {23, "result_$h_$d.txt"}, {24, nlsString(71)}}));
    procedure.addStatement(Statement(11, 6, {}));
    procedure.addStatement(Statement(2, 7, {}));
    ParallelStatement top(0);
    top.setOperation(procedure);
    std::ostringstream body, line;
    ObjectMessageList messages;
    top.writeTcl(body, messages, 1);
    Schedule(schedule).writeTcl(line, "script", messages);
    ASSERT_TRUE(messages.empty()) << messages.front().message().text();
    std::string jobScript = tclSetLine("script", body.str()) + line.str();
    EXPECT_NE(jobScript.find("scheduleOnce -id $agentJobID -passwords $passwordInfo -script $script\n"),
              std::string::npos)
        << jobScript;
    Commit();
    omTerminate();
    omCommit();
    ObjectCache::instance().discard();
    console.Stop();

    // Each host's agent runs the job; the reports are gathered for the
    // console in one stream.
    std::string reports;
    struct Agent {
        std::string name, description;
        long agentJob;
    } agents[] = {
        // beta first: its agent finds no release there ("invalid"), and
        // alpha's report of the release comes last.
        {"beta", "instances {}\n", agentJobs[1]},
        {"alpha",
         "rpc 10.0.0.1 ftp ftp.alpha\n"
         "instances {{PROD 1 Down ARCHIVELOG}}\n"
         "tablespaces {PROD:1 {{SYSTEM 10 100 5 {}} {{USERS [x]} 1 2 1 {a b}}}}\n"
         "listeners {{tcp 1521}}\n"
         "releases {/kits/r1 {{Base A-2} CDROM {{Server {Corvan Server} 7.3 100 NT} "
         "{{[exec touch made]} {} 1 10 NT}}}}\n"
         "peers {10.0.0.2 beta}\n"
         "packages {Office 12}\n"
         // What the initial refresh reports besides the host and databases.
         "clients {{c1 NT 4.0} {{[c2]} NT 5.0}}\n"
         "clientProducts {{c1 {{Client {Corvan Client} 7.3 50 NT}}}}\n"
         "sharedServer 2 configurationVersion 7.3.2 conflictResolution {ADMINISTRATOR MANDATORY LOCAL}\n"
         "configurations {{cfg1 NT {user optional SHARED} {{Client {Corvan Client} 7.3 50 NT}} {{[c2]} nobody}}}\n"
         // PROD:1 is played by the repository's own service.
         "sqlClient {" +
             zeconsole::StandInSqlClient().string() +
             "}\n"
             "connections {PROD:1 {kt kitvane password}}\n",
         agentJobs[0]},
    };
    for (const Agent& a : agents) {
        std::filesystem::path agentDir = dir + "/agent_" + a.name;
        std::filesystem::create_directories(agentDir);
        std::ofstream(agentDir / "host") << "name " << a.name << "\nagentJobID " << a.agentJob << "\nuserJobName road\n"
                                         << a.description;
        std::ofstream(agentDir / "job.tcl") << jobScript;
        std::ofstream(agentDir / "password") << "s/e@cret\n";
        zeconsole::AgentRun run = zeconsole::RunStandInAgent(agentDir, agentDir / "host", agentDir / "job.tcl");
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(agentDir / "made"));
        reports += run.output;
    }
    std::string reportFile = dir + "/reports.tcl";
    std::ofstream(reportFile) << reports;

    // The console: console mode, "zask on", its start file, the output
    // directory; the end of the reports signals the test.
    std::string consoleDir = dir + "/console";
    std::string outputDir = dir + "/output";
    std::filesystem::create_directories(consoleDir);
    std::filesystem::create_directories(outputDir);
    std::filesystem::copy_file(DPK_CONSOLE_TCL, consoleDir + "/console.tcl");
    Settings("zask on = 1", "Console Directory = " + consoleDir);
    setenv("KITVANE_AGENT_REPORTS", reportFile.c_str(), 1);
    setenv("KITVANE_OUTPUT_DIRECTORY", outputDir.c_str(), 1);
    ended = false;
    setInterpreterExtension([](Tcl_Interp* interp) {
        Tcl_CreateCommand(
            interp, "zask_endOfReports",
            [](ClientData, Tcl_Interp*, int, const char*[]) {
                std::lock_guard<std::mutex> guard(endLock);
                ended = true;
                endSignal.notify_all();
                return TCL_OK;
            },
            nullptr, nullptr);
    });
    console.DiscoveryCache().SetObjectList(16385, {"alpha", "beta"});
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    omLock();
    omInitialize({}, nullptr, "", 1);
    omCommit();
    {
        std::unique_lock<std::mutex> guard(endLock);
        endSignal.wait(guard, [] { return ended; });
    }
    omLock();
    omTerminate();
    omCommit();

    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("kitvane", "s/e@cret", "kt"), 0);
    auto rows = [&](const std::string& sql) { return RowsOn(logon, sql); };
    // The package went to beta, and is saved there by name.
    EXPECT_EQ(rows("select h.Host_hostName_ from KTHost_s h, KTMOwnerLinks l where l.MOwnerID = "
                   "h.NamedObject_ID_sequenceID_ and l.MOwneeID = 12 and l.Association_ID_ = 34"),
              "beta");
    EXPECT_EQ(rows("select Package_state_ from KTPackage_s"), "2");
    // The startup's report: the instance open, with its tablespaces.
    EXPECT_EQ(rows("select Database_name_, Database_state_ from KTDatabase_s"), "PROD:1|3");
    EXPECT_EQ(rows("select Tablespace_name_ from KTTablespace_s order by 1"), "SYSTEM;USERS [x]");
    // The release: its state, description and products, the hostile one
    // kept as a name.
    EXPECT_EQ(rows("select Release_state_, Release_partNumber_ from KTRelease_s"), "2|A-2");
    EXPECT_EQ(rows("select p.Product_productName_ from KTProduct_s p, KTMOwnerLinks l where l.MOwnerID = 7 and "
                   "l.Association_ID_ = 36 and l.MOwneeID = p.NamedObject_ID_sequenceID_ order by 1"),
              "Server;[exec touch made]");
    // Each agent job ran once and succeeded; beta logged its unknown instance.
    EXPECT_EQ(rows("select AgentJob_state_, AgentJob_finishState_ from KTAgentJob_s order by 1"), "4|1;4|1");
    EXPECT_EQ(rows("select Run_state_, Run_finishState_ from KTRun_s order by 1"), "2|2;2|2");
    EXPECT_EQ(rows("select LogMessage_message_, LogMessage_priority_ from KTLogMessage_s order by 1"),
              "SID PROD:1 not found.|1;SID PROD:1 not found.|1");
    // The initial refresh: alpha's shared clients (one with its products),
    // its configuration with one shared configuration naming one of them.
    EXPECT_EQ(rows("select SKClient_name_, SKClient_os_, SKClient_osver_ from KTSharedCorvanClient_s order by 1"),
              "[c2]|1|5.0;c1|1|4.0");
    EXPECT_EQ(rows("select Host_isSKServer_ from KTHost_s where Host_hostName_ = 'alpha'"), "2");
    EXPECT_EQ(rows("select GConfig_version_, HConfig_SKSetting_ from KTGlobalConfiguration_s where "
                   "NamedObject_ID_objectType_ = 40"),
              "7.3.2|7");
    EXPECT_EQ(rows("select SKConfig_name_, SKConfig_OS_, SKConfig_SKSetting_ from KTSharedCorvanConfiguration_s"),
              "cfg1|1|0");
    EXPECT_EQ(rows("select c.SKClient_name_ from KTSharedCorvanClient_s c, KTBreakableLinks l where l.RhsID = "
                   "c.NamedObject_ID_sequenceID_ and l.RhsType = 35"),
              "[c2]");
    EXPECT_EQ(rows("select p.Product_productName_ from KTProduct_s p, KTMOwnerLinks l, KTOwnerLinks o where "
                   "l.MOwneeID = p.NamedObject_ID_sequenceID_ and l.MOwnerID = o.OwneeID and l.Association_ID_ = 18 "
                   "and o.Association_ID_ = 30"),
              "Client");
    // The execute-SQL result, appended on the console.
    std::string result = ReadFile(outputDir + "/result_alpha_PROD_1.txt");
    EXPECT_NE(result.find("road : ExecuteSQL @ "), std::string::npos) << result;
    EXPECT_NE(result.find("\n1\n1\n1 row selected.\nCommit complete.\n"), std::string::npos) << result;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outputDir), std::filesystem::directory_iterator()), 1);
}

}  // namespace
