// State tables of parallel jobs, agent jobs and runs, the agents' time and
// job-number texts, and log messages.
#include "om_test_env.h"

#include "om_host.h"
#include "om_job.h"
#include "om_schedule.h"
#include "om_start.h"
#include "om_tcl_commands.h"

namespace {

// gtest's fixtures have a member named Run.
using JobRun = ::Run;

// State changes reach three levels here: a run moves its agent job, and the agent job moves its
// parallel job. The helpers below therefore plant some values directly in the representations and
// send others through the public calls, so that a test starts from an exact state and triggers
// just the step it checks.
class Jobs : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        registerJobClasses();
        registerScheduleClasses();
        Connect();
    }
    // A stored job on a repeated schedule of `period` seconds (-1: a weekly
    // schedule) with agent jobs in the given (state, outcome) pairs.
    ParallelJob Job(long period, std::vector<std::pair<long, long>> agents = {})
    {
        // The job gets its row before the schedule and agent jobs are linked to it. A period of 0
        // makes a one-shot job, 3600 one that repeats hourly, and -1 a weekly calendar, which has
        // no period in seconds.
        NamedObject job;
        job.attach(new ParallelJobRep(nullptr));
        job.insertRow();
        NamedObject schedule;
        if (period < 0) {
            schedule.attach(new CalendarScheduleRep(nullptr, kWeeklyScheduleType));
        } else {
            auto* rep = new RepeatedScheduleRep(nullptr);
            rep->secondsInPeriod_ = static_cast<std::uint32_t>(period);
            schedule.attach(rep);
        }
        JobRep(job)->schedule_.add(schedule.objectID());
        for (auto [state, outcome] : agents)
            Agent(job, state, outcome);
        return ParallelJob(job);
    }
    // Adds an agent job with its state and outcome written straight into the representation. No
    // setter runs, so the parallel job keeps its state until the test makes the call that
    // recomputes it.
    AgentJob Agent(const NamedObject& job, long state, long outcome = 0)
    {
        NamedObject a;
        auto* rep = new AgentJobRep(nullptr);
        rep->state_ = static_cast<std::int32_t>(state);
        rep->finishState_ = static_cast<std::int32_t>(outcome);
        a.attach(rep);
        JobRep(job)->agentJobs_.add(a.objectID());
        return AgentJob(a);
    }
    // A run of `agent` in the given state and outcome.
    JobRun AddRun(AgentJob& agent, long state, long outcome = 0, std::time_t start = 1000)
    {
        JobRun run;
        auto* rep = new RunRep(nullptr, start);
        rep->state_ = static_cast<std::int32_t>(state);
        rep->finishState_ = static_cast<std::int32_t>(outcome);
        run.attach(rep);
        // Unlike Agent above, this uses the real addRun with its side effects: an agent job in
        // state 1 moves to 2 and takes its parallel job along.
        agent.addRun(run);
        return run;
    }
    // The cast is unchecked, so `job` must hold a ParallelJobRep. Tests use it to set fields past
    // the setters.
    static ParallelJobRep* JobRep(const NamedObject& job) { return static_cast<ParallelJobRep*>(job.rep()); }
    static std::string Number(const NamedObject& o) { return std::to_string(o.objectID().sequenceID_); }
};

// State 4 is a finished agent job. With {4,1}, {2,0}, {1,0} the first one is skipped and the 2
// decides, giving state 2; with {1,0} ahead of {2,0} the 1 decides and gives 3. When no agent job
// decides, the job is in state 5, and its outcome is 1 if all succeeded, 0 if none did and 2 for a
// mixture.
TEST_F(Jobs, TheFirstUnfinishedAgentJobDecidesTheParallelJobsState)
{
    struct Case {
        std::vector<std::pair<long, long>> agents;
        long state;
        long outcome;  // -1: left as it was
    };
    for (const Case& c : std::vector<Case>{
             {{{4, 1}, {2, 0}, {1, 0}}, 2, -1},
             {{{1, 0}, {2, 0}}, 3, -1},
             {{{0, 0}, {4, 1}}, 3, -1},
             {{{4, 1}, {4, 0}}, 5, 2},
             {{{4, 0}, {4, 0}}, 5, 0},
             {{{3, 0}, {4, 1}, {4, 1}}, 5, 2},  // state 3 is passed over, not counted
             {{{4, 1}, {4, 1}}, 5, 1},
             {{}, 5, 0},
         }) {
        ParallelJob job = Job(0, c.agents);
        // The table never expects 9 as an outcome, so a 9 afterwards proves that updateState left
        // the field alone, while a 0 proves that it wrote one.
        JobRep(job)->finishState_ = 9;
        job.updateState();
        EXPECT_EQ(job.state(), c.state) << c.agents.size();
        EXPECT_EQ(job.finishState(), c.outcome < 0 ? 9 : c.outcome) << c.agents.size();
    }
}

TEST_F(Jobs, ARunningOneShotJobIsFinishedOnceEveryHostFinishedARun)
{
    // Both schedules see the same runs: three hosts, two finished runs (state 2) and one open run
    // (state 0). Only the one-shot job may count as finished once the third run closes.
    for (long period : {0L, -1L}) {
        ParallelJob job = Job(period);
        JobRep(job)->state_ = 2;
        // Links to host ids are enough here; no host rows are created.
        for (long host = 1; host <= 3; ++host)
            JobRep(job)->hosts_.add(ObjectID(11, host));
        std::vector<JobRun> runs;
        for (long state : {2, 2, 0}) {
            JobRun run;
            auto* rep = new RunRep(nullptr, 1000);
            rep->state_ = static_cast<std::int32_t>(state);
            run.attach(rep);
            // The runs are linked to the parallel job itself, with no agent job between them, so
            // closing one cannot finish an agent job and change the stored state that way.
            JobRep(job)->runs_.add(run.objectID());
            runs.push_back(run);
        }
        EXPECT_EQ(job.currentState(), 2);
        runs[2].setState(2, 0);
        EXPECT_EQ(job.currentState(), period == 0 ? 5 : 2) << period;
        // currentState works its answer out on request and does not store it: the one-shot job
        // reports 5 while its stored state is still 2.
        EXPECT_EQ(job.state(), 2);
    }
    // A job without a schedule cannot be told to be one-shot or repeated, so currentState raises
    // 87 instead of assuming one.
    NamedObject bare;
    bare.attach(new ParallelJobRep(nullptr));
    bare.insertRow();
    ExpectMessage(87, [&] { ParallelJob(bare).currentState(); });
}

// Runs and agent jobs number their outcomes differently: for a run 2 is success and 1 failure, for
// an agent job 1 is success and 2 failure. So runs with 1 and 2 give the agent job 2, since one
// failed, and runs with 2 and 2 give it 1. An agent job with no runs counts as a success.
TEST_F(Jobs, FinishingAnAgentJobSetsItsOutcomeFromItsRuns)
{
    struct Case {
        std::vector<std::pair<long, long>> runs;  // (state, outcome)
        long outcome;
    };
    for (const Case& c : std::vector<Case>{{{{2, 1}, {2, 2}}, 2}, {{{2, 2}, {2, 2}}, 1}, {{}, 1}}) {
        ParallelJob job = Job(3600);
        AgentJob agent = Agent(job, 2);
        for (auto [state, outcome] : c.runs)
            AddRun(agent, state, outcome);
        agent.setState(4);
        EXPECT_EQ(agent.state(), 4);
        EXPECT_EQ(agent.finishState(), c.outcome);
        // The only agent job is finished, so setState has also recomputed the parallel job; no
        // updateState call is needed.
        EXPECT_EQ(job.state(), 5);
        EXPECT_EQ(job.finishState(), c.outcome == 2 ? 2 : 1);
    }
}

// Three ways to end an agent job that still has an open run. setFinished closes the run with
// outcome 0, setFailed leaves it open, and setGone closes it as failed (1) but keeps the outcome
// of a run that was already closed.
TEST_F(Jobs, KilledFailedAndGoneCloseRunsTheirOwnWay)
{
    ParallelJob job = Job(3600);
    AgentJob killed = Agent(job, 2);
    JobRun killedRun = AddRun(killed, 0);
    killed.setFinished();
    EXPECT_EQ(std::make_pair(killed.state(), killed.finishState()), std::make_pair(4L, 0L));
    EXPECT_EQ(std::make_pair(killedRun.state(), killedRun.finishState()), std::make_pair(2L, 0L));

    AgentJob failed = Agent(job, 2);
    JobRun failedRun = AddRun(failed, 0);
    failed.setFailed();
    EXPECT_EQ(std::make_pair(failed.state(), failed.finishState()), std::make_pair(4L, 2L));
    EXPECT_EQ(failedRun.state(), 0);  // left running

    AgentJob gone = Agent(job, 2);
    JobRun running = AddRun(gone, 0);
    JobRun done = AddRun(gone, 2, 2);
    gone.setGone();
    EXPECT_EQ(std::make_pair(running.state(), running.finishState()), std::make_pair(2L, 1L));
    EXPECT_EQ(std::make_pair(done.state(), done.finishState()), std::make_pair(2L, 2L));
    EXPECT_EQ(std::make_pair(gone.state(), gone.finishState()), std::make_pair(4L, 2L));
    // The three agent jobs ended with outcomes 0, 2 and 2. None succeeded, yet the job's outcome
    // is 2 and not 0, because failures are among them.
    EXPECT_EQ(std::make_pair(job.state(), job.finishState()), std::make_pair(5L, 2L));

    // State 4 is final: nothing changes and the job is not recomputed.
    JobRep(job)->state_ = 7;
    for (auto change : std::vector<std::function<void(AgentJob&)>>{
             [](AgentJob& a) { a.setState(1); }, [](AgentJob& a) { a.setGone(); }, [](AgentJob& a) { a.reset(); },
             [](AgentJob& a) { a.setFinished(); }, [](AgentJob& a) { a.setFailed(); }}) {
        change(killed);
        EXPECT_EQ(std::make_pair(killed.state(), killed.finishState()), std::make_pair(4L, 0L));
        // All three agent jobs are in state 4, so a recomputation would put 5 in place of the 7
        // planted above.
        EXPECT_EQ(job.state(), 7);
    }
}

TEST_F(Jobs, ARunStartsAScheduledAgentJobAndResetClosesRunsWithTheUpdate)
{
    ParallelJob job = Job(0);
    AgentJob agent = Agent(job, 1);
    // The open run starts the scheduled agent job, and the change goes on up to the parallel job
    // without a further call.
    AddRun(agent, 0);
    EXPECT_EQ(agent.state(), 2);
    EXPECT_EQ(job.state(), 2);
    AddRun(agent, 0, 0, 2000);
    EXPECT_EQ(agent.state(), 2);
    agent.reset();  // one-shot: the first closed run finishes the agent job
    RunList runs;
    agent.runs(runs);
    // Closing the first run already makes the agent job final, yet reset must still close the
    // second one; both end as failed.
    for (const JobRun& r : runs)
        EXPECT_EQ(std::make_pair(r.state(), r.finishState()), std::make_pair(2L, 1L));
    EXPECT_EQ(std::make_pair(agent.state(), agent.finishState()), std::make_pair(4L, 2L));
    EXPECT_EQ(std::make_pair(job.state(), job.finishState()), std::make_pair(5L, 2L));
}

// runAt finds the agent job's run by its start time and creates it if there is none. The same text
// twice gives one run, and a text one second later gives another.
TEST_F(Jobs, ReportsOfOneSecondReachOneRunAndResultsMoveTheAgentJob)
{
    ParallelJob once = Job(0);
    AgentJob agent = Agent(once, 1);
    JobRun first = JobRun::runAt(Number(agent), "2026/3/29 01:59:59");
    EXPECT_EQ(JobRun::runAt(Number(agent), "2026/3/29 01:59:59"), first);
    JobRun second = JobRun::runAt(Number(agent), "2026/3/29 2:00:00");
    EXPECT_NE(second, first);
    EXPECT_EQ(agent.state(), 2);
    EXPECT_EQ(first.finishState(), 0);  // the defined value of a run not yet closed
    EXPECT_EQ(Rows("select Run_finishState_ from KTRun_s where NamedObject_ID_sequenceID_ = " + Number(first)), "0");

    // The outcome goes in before the state. Closing the run finishes the one-shot agent job, which
    // takes its outcome from its runs then and is final afterwards, so an outcome set later would
    // come too late.
    first.setFinishState(2);  // "succeeded"
    first.setState(2, 1);
    // The run's 2 becomes the agent job's 1, and that becomes the parallel job's 1.
    EXPECT_EQ(std::make_pair(agent.state(), agent.finishState()), std::make_pair(4L, 1L));
    EXPECT_EQ(std::make_pair(once.state(), once.finishState()), std::make_pair(5L, 1L));
    // A finished agent job takes no new run, so an unknown start time raises 87, while the start
    // time of an existing run still finds it.
    ExpectMessage(87, [&] { JobRun::runAt(Number(agent), "2026/3/29 03:00:00"); });
    EXPECT_EQ(JobRun::runAt(Number(agent), "2026/3/29 01:59:59"), first);

    ParallelJob weekly = Job(-1);
    AgentJob again = Agent(weekly, 1);
    JobRun run = JobRun::runAt(Number(again), "2026/1/5 08:00:00");
    run.setFinishState(1);  // "failed"
    run.setState(2, 1);
    // The failure stays with the run: on a weekly schedule a closed run does not finish the agent
    // job, which goes back to state 1.
    EXPECT_EQ(std::make_pair(run.state(), run.finishState()), std::make_pair(2L, 1L));
    EXPECT_EQ(again.state(), 1);  // scheduled for the next time
}

TEST_F(Jobs, AgentTextsAreReadStrictly)
{
    ParallelJob job = Job(0);
    AgentJob agent = Agent(job, 1);
    // The refused texts include a 29 February outside a leap year, fields one past their range,
    // missing seconds, extra characters or spaces at either end or in the middle, a sign, other
    // separators, and years such as 1899 and 100.
    for (const char* bad : {"2026/2/29 10:00:00", "2026/13/1 0:0:0", "2026/1/1 24:00:00", "2026/1/1 10:60:00",
                            "2026/1/1 10:00", "2026/1/1 10:00:00x", " 2026/1/1 10:00:00", "2026/1/1  10:00:00",
                            "-1/1/1 1:1:1", "2026-01-01 10:00:00", "", "1899/1/1 0:0:0", "100/1/1 0:0:0"})
        ExpectMessage(271, [&] { JobRun::runAt(Number(agent), bad); });
    EXPECT_NO_THROW(agentTimeFromText("2024/2/29 23:59:59"));
    // A two-digit year 96 is read as 1996, and leading zeros make no difference.
    EXPECT_EQ(agentTimeFromText("96/7/4 13:05:09"), agentTimeFromText("1996/07/04 13:05:09"));
    // 4294967297 is 2 to the power 32 plus 1. Cut to 32 bits it would become 1 and could name a
    // real agent job, so it must be refused as text.
    for (const char* bad : {"", "12a", "-3", " 4", "+4", "4294967297", "1.0"})
        ExpectMessage(272, [&] { agentJobFromTclArgument(bad); });
    // 77 is a well-formed number, so it passes the text check and fails only in the lookup, with
    // 87 in place of 272.
    ExpectMessage(87, [] { agentJobFromTclArgument("77"); });
    // The refused start times must not have left a run behind.
    RunList runs;
    agent.runs(runs);
    EXPECT_TRUE(runs.empty());
}

TEST_F(Jobs, WithoutItsOwnerAnAgentJobOrRunRaises87AndChangesNothing)
{
    NamedObject a;
    a.attach(new AgentJobRep(nullptr));
    // Elsewhere the objects are added to an owner; this one has none, so its row is inserted
    // directly.
    a.insertRow();
    AgentJob orphan(a);
    ExpectMessage(87, [&] { orphan.parallelJob(); });
    ExpectMessage(87, [&] { orphan.setState(2); });
    // The owner is looked up before anything is written, so the state is still the 1 that a new
    // agent job starts with. The run below likewise keeps its 0.
    EXPECT_EQ(orphan.state(), 1);
    JobRun run;
    run.attach(new RunRep(nullptr, 1000));
    run.insertRow();
    ExpectMessage(87, [&] { run.setState(2, 1); });
    EXPECT_EQ(run.state(), 0);
}

// A line break becomes one space, whether it is a line feed alone or a carriage return with a line
// feed. The break at the end of a text becomes a trailing space and is not trimmed.
TEST_F(Jobs, LogMessagesAreStoredOnOneLine)
{
    ParallelJob job = Job(0);
    AgentJob agent = Agent(job, 1);
    std::string many;
    for (int i = 0; i < 13; ++i)
        many += "l\r\n";
    for (int i = 0; i < 13; ++i)
        many += "m\n";
    // 17 is the program counter and 3 the priority, as the row read below shows; the kind is
    // stored as 0.
    LogMessage mixed(1000, 17, 3, "a\r\nb\nc\r\nd");
    LogMessage long_(1000, 1, 1, many);
    agent.addLogMessage(mixed);
    JobRun::runAt(Number(agent), "2026/1/5 08:00:00").addLogMessage(long_);
    EXPECT_EQ(Rows("select LogMessage_message_, LogMessage_programCounter_, LogMessage_kind_, LogMessage_priority_ "
                   "from KTLogMessage_s where NamedObject_ID_sequenceID_ = " +
                   Number(mixed)),
              "a b c d|17|0|3");
    std::string expected;
    for (int i = 0; i < 13; ++i)
        expected += "l ";
    for (int i = 0; i < 13; ++i)
        expected += "m ";
    EXPECT_EQ(
        Rows("select LogMessage_message_ from KTLogMessage_s where NamedObject_ID_sequenceID_ = " + Number(long_)),
        expected);
    // An agent job and a run link their messages through the same association, so one message from
    // each gives 2.
    EXPECT_EQ(Rows("select count(*) from KTOwnerLinks where Association_ID_ = 48"), "2");
}

}  // namespace

namespace {

class JobCommands : public Jobs {
protected:
    void SetUp() override
    {
        // The base fixture connects first, and TearDown deletes the interpreter before the base
        // fixture is taken down, in the reverse order.
        Jobs::SetUp();
        interp = Tcl_CreateInterp();
        omRegisterJobCommands(interp);
    }
    void TearDown() override
    {
        Tcl_DeleteInterp(interp);
        Jobs::TearDown();
    }
    // The return code, and the message id of a TCL_ERROR (0 for a plain one).
    std::pair<int, long> Eval(const std::string& script)
    {
        int rc = Tcl_Eval(interp, script.c_str());
        // A script that succeeds has the id -1, which keeps it apart from the 0 of a plain error;
        // the tests compare with {TCL_OK, -1}.
        long id = rc == TCL_ERROR ? omMessageFromTcl(interp).id() : -1;
        return {rc, id};
    }
    Tcl_Interp* interp = nullptr;
};

TEST_F(JobCommands, ReportsMoveRunsAndAgentJobs)
{
    ParallelJob job = Job(0);
    AgentJob agent = Agent(job, 1);
    std::string id = Number(agent);
    const std::pair<int, long> ok = {TCL_OK, -1};
    EXPECT_EQ(Eval("jb_runAt " + id + " {2026/1/5 08:00:00} 5"), ok);
    // A second report for the same start time reaches the same run, and its lower program counter,
    // 3, does not replace the 5.
    EXPECT_EQ(Eval("jb_runAt " + id + " {2026/1/5 08:00:00} 3"), ok);
    RunList runs;
    agent.runs(runs);
    ASSERT_EQ(runs.size(), 1u);
    LongList counter;
    runs[0].programCounter(counter);
    EXPECT_EQ(counter, LongList{5});
    EXPECT_EQ(agent.state(), 2);
    EXPECT_EQ(Eval("jb_logMessage " + id + " {2026/1/5 08:00:00} {2026/1/5 08:00:07} 6 2 {line one\nline two}"), ok);
    EXPECT_EQ(Eval("jb_runDone " + id + " {2026/1/5 08:00:00} Succeeded"), ok);  // the word is exact
    // The unrecognised word is no error: the run is closed all the same with its outcome left at
    // 0, and being one-shot the agent job is finished with it.
    EXPECT_EQ(std::make_pair(runs[0].state(), runs[0].finishState()), std::make_pair(2L, 0L));
    EXPECT_EQ(agent.state(), 4);
    // A finished agent job: a new start time is dropped quietly, as is an
    // unknown agent job; nothing is created.
    EXPECT_EQ(Eval("jb_runAt " + id + " {2026/1/6 08:00:00} 1"), ok);
    EXPECT_EQ(Eval("jb_runAt 777 {2026/1/6 08:00:00} 1"), ok);
    EXPECT_EQ(Rows("select count(*) from KTRun_s"), "1");
    EXPECT_EQ(Rows("select LogMessage_message_, LogMessage_programCounter_, LogMessage_priority_ from KTLogMessage_s"),
              "line one line two|6|2");

    // A finished agent job still takes log lines. This command has no arguments for position or
    // priority, so the row gets -1 and 3.
    EXPECT_EQ(Eval("jb_logAgentJob " + id + " {agent note}"), ok);
    EXPECT_EQ(Rows("select LogMessage_programCounter_, LogMessage_priority_ from KTLogMessage_s "
                   "where LogMessage_message_ = 'agent note'"),
              "-1|3");
}

TEST_F(JobCommands, StatusWordsAndMalformedReports)
{
    ParallelJob job = Job(3600);
    AgentJob agent = Agent(job, 1);
    std::string id = Number(agent);
    const std::pair<int, long> ok = {TCL_OK, -1};
    EXPECT_EQ(Eval("jb_setAgentJobStatus " + id + " running"), ok);
    EXPECT_EQ(agent.state(), 2);
    // Unknown status words, including a known one in another case, are accepted without an error
    // and change nothing.
    EXPECT_EQ(Eval("jb_setAgentJobStatus " + id + " finished later"), ok);
    EXPECT_EQ(Eval("jb_setAgentJobStatus " + id + " Finished"), ok);
    EXPECT_EQ(agent.state(), 2);
    EXPECT_EQ(Eval("jb_setAgentJobStatus " + id + " finished killed"), ok);
    EXPECT_EQ(std::make_pair(agent.state(), agent.finishState()), std::make_pair(4L, 0L));

    // The agent job is finished by now, and a well-formed report of a new run would be dropped
    // quietly. These still fail, so the time texts are checked before the agent job's state
    // matters; the numbers below are too.
    for (const std::string& bad :
         std::vector<std::string>{"jb_runAt " + id + " {2026/1/5 8:00} 1", "jb_runDone " + id + " 2026/1/5 failed",
                                  "jb_logMessage " + id + " {2026/1/5 08:00:00} {2026/1/5 25:00:00} 1 1 x"})
        EXPECT_EQ(Eval(bad), std::make_pair(TCL_ERROR, 271L)) << bad;
    for (const std::string& bad :
         std::vector<std::string>{"jb_runAt " + id + " {2026/1/5 08:00:00} 1x", "jb_setAgentJobGone 4a",
                                  "jb_setAgentJobReset { 4}", "jb_setAgentJobStatus -1 running"})
        EXPECT_EQ(Eval(bad), std::make_pair(TCL_ERROR, 272L)) << bad;
    EXPECT_EQ(Eval("jb_runDone " + id), std::make_pair(TCL_ERROR, 62L));  // usage text
    // The failed commands must have given the lock back as well, or other threads would wait for
    // it.
    EXPECT_EQ(omLockSection().depth(), 0);

    // An unknown agent job's log line goes to the error handler and fails,
    // whatever the handler answers.
    EXPECT_EQ(Eval("jb_logAgentJob 777 x"), std::make_pair(TCL_ERROR, 87L));
    Settings("allow continue on error = 1");
    omResetErrorHandler();  // the handler takes the setting at its first report
    EXPECT_EQ(Eval("jb_logAgentJob 777 x"), std::make_pair(TCL_ERROR, 87L));
    EXPECT_EQ(omLockSection().depth(), 0);
}

TEST_F(JobCommands, AHostListsItsUnfinishedAgentJobs)
{
    // The base fixture registers only the job and schedule classes, so this test registers the
    // host class itself before it uses a host.
    NamedObjectRep::registerBlank(kHostType, []() -> NamedObjectRep* { return new HostRep; });
    Host host;
    host.attach(new HostRep(nullptr, "h 1", "", "", 0, ""));
    host.insertRow();
    ParallelJob job = Job(0);
    std::vector<AgentJob> agents = {Agent(job, 2), Agent(job, 4), Agent(job, 1)};
    for (AgentJob& a : agents)
        static_cast<AgentJobRep*>(a.rep())->host_.add(host.objectID());
    ASSERT_EQ(Tcl_Eval(interp, "jb_getUnfinishedAgentJobListForHost {h 1}"), TCL_OK);
    // The agent job in state 4 is left out; those in states 2 and 1 are listed in the order they
    // were added, with no space after the last.
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), Number(agents[0]) + " " + Number(agents[2]));
    // An unknown host gives an empty list, not an error.
    ASSERT_EQ(Tcl_Eval(interp, "jb_getUnfinishedAgentJobListForHost nobody"), TCL_OK);
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), "");
}

}  // namespace
