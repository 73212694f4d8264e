// The job-report road and the console's start-up: the object model starts in
// console mode with usage reporting on and the console's start file; its
// zask_processTcl reads a recorded stream of two agents' job reports and
// evaluates each in a safe child. A procedure of the start file then reads
// rows back through the database commands of the console interpreter. After
// the object model stops, a second log-on finds the runs, agent jobs,
// parallel job and log messages, and the credentials appear nowhere.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "dpk_interp.h"
#include "om_events.h"
#include "om_job.h"
#include "om_model_test_env.h"
#include "om_schedule.h"

namespace {

std::mutex endLock;
std::condition_variable endSignal;
bool ended = false;
std::string queried;  // what the start file's query procedure answered

// Tells the test that the start file's procedure reached its end.
int signalEnd(ClientData, Tcl_Interp*, int, const char*[])
{
    std::lock_guard<std::mutex> guard(endLock);
    ended = true;
    endSignal.notify_all();
    return TCL_OK;
}

// Replaces the start file's zask_endOfReports: reads the agent-job rows
// through the start file's query procedure, then tells the test.
void addEndOfReports(Tcl_Interp* interp)
{
    Tcl_CreateCommand(
        interp, "zask_endOfReports",
        [](ClientData, Tcl_Interp* interp, int, const char*[]) {
            int code = Tcl_Eval(interp,
                                "zask_queryRows [lindex [rp_connectString] 0] "
                                "{select NamedObject_ID_sequenceID_, AgentJob_state_, AgentJob_finishState_ "
                                "from KTAgentJob_s order by 1}");
            {
                std::lock_guard<std::mutex> guard(endLock);
                queried = (code == TCL_OK ? "" : "ERROR ") + std::string(Tcl_GetStringResult(interp));
            }
            return signalEnd(nullptr, interp, 0, nullptr);
        },
        nullptr, nullptr);
}

class JobRoad : public ModelTest {
protected:
    void TearDown() override
    {
        setInterpreterExtension({});
        unsetenv("KITVANE_AGENT_REPORTS");
        ModelTest::TearDown();
    }
    // A console directory holding the console's start file (none when
    // `withStartFile` is false), named in the settings with `zask`.
    void Console(const std::string& zask, bool withStartFile)
    {
        std::string consoleDir = dir + "/console dir";
        std::filesystem::create_directories(consoleDir);
        if (withStartFile)
            std::filesystem::copy_file(DPK_CONSOLE_TCL, consoleDir + "/console.tcl",
                                       std::filesystem::copy_options::overwrite_existing);
        Settings(zask, "Console Directory = " + consoleDir);
    }
    void Start(long consoleMode)
    {
        console.DiscoveryCache().SetObjectList(16385, {});
        ASSERT_EQ(console.Start(), zeole::Status::Ok);
        omLock();
        omInitialize({}, nullptr, "", consoleMode);
        omCommit();
    }
    void Stop()
    {
        omLock();
        omTerminate();
        omCommit();
    }
};

TEST_F(JobRoad, RecordedJobReportsReachTheRepository)
{
    {
        // A one-shot parallel job with an agent job on each of two hosts.
        registerJobClasses();
        registerScheduleClasses();
        Connect();
        NamedObject job;
        auto* jobRep = new ParallelJobRep(nullptr);
        job.attach(jobRep);
        job.insertRow();
        NamedObject schedule;
        schedule.attach(new RepeatedScheduleRep(nullptr));
        schedule.insertRow();
        jobRep->schedule_.add(schedule.objectID());
        for (const char* name : {"alpha", "beta"}) {
            Host host = Host::create(name, "", "", 1, "4.0");
            NamedObject agent;
            auto* agentRep = new AgentJobRep(nullptr);
            agent.attach(agentRep);
            agent.insertRow();
            agentRep->host_.add(host.objectID());
            jobRep->agentJobs_.add(agent.objectID());
        }
        ObjectCache::instance().writeModified();
        repository->commit();
        ASSERT_EQ(Rows("select count(*) from KTAgentJob_s"), "2");
        ObjectCache::instance().clear();
        Repository::setCurrent(nullptr);
        repository.reset();
    }
    Console("zask on = 1", true);
    setenv("KITVANE_AGENT_REPORTS", ZE_TEST_DATA "/job_reports.tcl", 1);
    ended = false;
    setInterpreterExtension(addEndOfReports);
    Start(1);
    {
        std::unique_lock<std::mutex> guard(endLock);
        endSignal.wait(guard, [] { return ended; });
    }
    Stop();
    EXPECT_FALSE(ConsoleTclInterpreter::exists());
    // The start file's procedure read the rows through the database commands.
    EXPECT_EQ(queried, "{1 4 1} {2 4 2}");

    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("kitvane", "s/e@cret", "kt"), 0);
    auto rows = [&](const std::string& sql) { return RowsOn(logon, sql); };
    EXPECT_EQ(rows("select AgentJob_state_, AgentJob_finishState_ from KTAgentJob_s order by 1"), "4|1;4|2");
    EXPECT_EQ(rows("select ParallelJob_state_, ParallelJob_finishState_ from KTParallelJob_s"), "5|2");
    EXPECT_EQ(rows("select Run_state_, Run_finishState_, Run_programCounter_ from KTRun_s order by 1"), "2|2|4;2|1|1");
    EXPECT_EQ(rows("select LogMessage_message_, LogMessage_priority_ from KTLogMessage_s "
                   "order by NamedObject_ID_sequenceID_"),
              "copying files 50% done |2;disk full |1;agent job failed|3");
    EXPECT_EQ(rows("select Host_hostName_, Host_RPCAddress_ from KTHost_s order by 1"), "alpha|10.1.1.1;beta|-999");
    EXPECT_EQ(rows("select Database_name_ from KTDatabase_s"), "ORCL:1");
    EXPECT_EQ(rows("select count(*) from KTOwnerLinks where Association_ID_ = 48"), "3");
    // The credential reached neither the answer nor the error file.
    EXPECT_EQ(queried.find("cret"), std::string::npos);
    // The malformed time stamp went to the error file, nothing more.
    std::string errors = ReadFile(dir + "/console dir/om.errors");
    EXPECT_NE(errors.find("2026/13/45"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("cret"), std::string::npos);
}

TEST_F(JobRoad, WithoutConsoleModeOrZaskThereIsNoConsoleInterpreter)
{
    for (auto [zask, consoleMode] : {std::pair{"zask on = 1", 0L}, std::pair{"zask on = 0", 1L}}) {
        Console(zask, true);
        Start(consoleMode);
        EXPECT_FALSE(usageThreadRunning()) << zask << consoleMode;
        EXPECT_FALSE(ConsoleTclInterpreter::exists());
        Stop();
    }
}

TEST_F(JobRoad, WithoutAStartFileTheUsageThreadEndsAndTheProcessGoesOn)
{
    Console("zask on = 1", false);
    // The library's own factory, with a signal when the thread drops the
    // interpreter.
    bool dropped = false;
    omSetUsageInterpreterFactory([] { return ConsoleTclInterpreter::instance().interp(); },
                                 [&](Tcl_Interp*) {
                                     ConsoleTclInterpreter::release();
                                     std::lock_guard<std::mutex> guard(endLock);
                                     dropped = true;
                                     endSignal.notify_all();
                                 });
    testing::internal::CaptureStderr();
    Start(1);
    {
        std::unique_lock<std::mutex> guard(endLock);
        endSignal.wait(guard, [&] { return dropped; });
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ConsoleTclInterpreter::exists());
    Stop();
    omSetUsageInterpreterFactory([] { return ConsoleTclInterpreter::instance().interp(); },
                                 [](Tcl_Interp*) { ConsoleTclInterpreter::release(); });
    EXPECT_NE(said.find("invalid command name \"zask_processTcl\""), std::string::npos) << said;
    EXPECT_FALSE(usageThreadRunning());
    EXPECT_FALSE(ConsoleTclInterpreter::exists());
    // The object model starts again with a new console interpreter.
    Start(1);
    Stop();
}

TEST_F(JobRoad, StoppingTheObjectModelEndsTheUsageThreadsLongSleepAtOnce)
{
    std::string consoleDir = dir + "/sleepy";
    std::filesystem::create_directories(consoleDir);
    std::ofstream(consoleDir + "/console.tcl") << "proc zask_processTcl {} { zask_endOfReports; sleep 100000 }\n";
    Settings("zask on = 1", "Console Directory = " + consoleDir);
    ended = false;
    setInterpreterExtension(
        [](Tcl_Interp* interp) { Tcl_CreateCommand(interp, "zask_endOfReports", signalEnd, nullptr, nullptr); });
    Start(1);
    {
        std::unique_lock<std::mutex> guard(endLock);
        endSignal.wait(guard, [] { return ended; });
    }
    auto start = std::chrono::steady_clock::now();
    Stop();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
    EXPECT_FALSE(usageThreadRunning());
}

TEST_F(JobRoad, TheConsoleInterpreterIsSourcedOnceAndCarriesTheDatabaseCommands)
{
    std::string consoleDir = dir + "/once";
    std::filesystem::create_directories(consoleDir);
    std::ofstream(consoleDir + "/console.tcl") << "incr sourced\n";
    Settings("", "Console Directory = " + consoleDir);
    ConsoleTclInterpreter& first = ConsoleTclInterpreter::instance();
    EXPECT_EQ(&ConsoleTclInterpreter::instance(), &first);
    ASSERT_EQ(first.eval("list $sourced [lsort [info commands cvn*]] [info commands sleep]"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(first.interp()),
                 "1 {cvnautocom cvncancel cvnclose cvncols cvncommit cvnfetch "
                 "cvngxexec cvnlogoff cvnlogon cvnopen cvnreadlong cvnroll "
                 "cvnsql cvnwritelong} sleep");
    ConsoleTclInterpreter::release();
    EXPECT_FALSE(ConsoleTclInterpreter::exists());
}

}  // namespace
