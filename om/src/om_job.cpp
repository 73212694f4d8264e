// Parallel jobs, agent jobs, runs and log messages: their rows and their
// state tables.
#include "om_job.h"

#include <limits>

#include "om_column.h"
#include "om_console.h"
#include "om_message.h"
#include "om_parameter.h"
#include "om_package.h"
#include "om_schedule.h"
#include "om_script.h"

namespace {

// These numbers must agree with the other end of each link: 28 also appears in om_host.cpp. Runs
// and agent jobs both use 48 for their log messages.
constexpr long kScheduleAssociation = 10;
constexpr long kJobOwnedAssociation = 8;
constexpr long kJobHostsAssociation = 7;
constexpr long kJobParametersAssociation = 5;
constexpr long kJobRunsAssociation = 9;
constexpr long kAgentJobsAssociation = 27;
constexpr long kAgentHostAssociation = 28;
constexpr long kAgentRunsAssociation = 29;
constexpr long kRunHostAssociation = 21;
constexpr long kRunDatabaseAssociation = 22;
constexpr long kLogMessagesAssociation = 48;

[[maybe_unused]] const bool job_classes_registered = [] {
    registerJobClasses();
    // Packages derive their state from their parallel job's.
    omSetParallelJobStateReader([](const ObjectID& job) { return ParallelJob(NamedObject(job)).currentState(); });
    return true;
}();

// The first object holding `object` through owner association `association`
// (87 when none).
NamedObject ownerOf(const ObjectID& object, long association, int line)
{
    ObjectIDList owners;
    LinkObjectIDCollection::queryLinks(object, kOwnerLink, association, owners, 1);
    // The callers use this to fail before they change anything: a run without an agent job, or an
    // agent job without a parallel job, stops here.
    if (owners.isEmpty())
        omRaise(OM_MSG_NO_OBJECT, "agentjob", line);
    return NamedObject(owners.first());
}

// True when the parallel job runs its script once.
bool runsOnce(const ParallelJob& job)
{
    Schedule schedule = job.schedule();
    // The type is tested first, so the schedule is treated as a repeated one only when it is. A
    // period of 0 seconds means no repetition; any other kind of schedule gives false.
    return isA(schedule.objectID().objectType_, kRepeatedScheduleType) &&
        RepeatedSchedule(schedule).secondsInPeriod() == 0;
}

// Does not return, so the parsers below need no exit of their own after calling it.
[[noreturn]] void badText(long id, const std::string& text, int line)
{
    OMMessage m(id);
    m.addArgument(text);
    throwOMMessage(m, OMMessage::where("agenttext", line));
}

// Reads decimal digits at `pos` into `value`; false when there are none or
// the number exceeds `limit`.
bool readNumber(const std::string& text, std::size_t& pos, long limit, long& value)
{
    std::size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        // Checked after each digit: with a limit of 12, "13" fails at the 3. Leading zeros pass,
        // so "08" gives 8.
        if (value > limit)
            return false;
        ++pos;
    }
    return pos > start;
}

// The month must be 1 to 12, as it indexes the table. By the leap rule, February has 29 days in
// 2000, which 400 divides, but 28 in 1900.
int daysInMonth(long year, long month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

// Gives createBlank a maker for each of the four classes; the static initialiser above calls it at
// program start.
void registerJobClasses()
{
    NamedObjectRep::registerBlank(kParallelJobType, []() -> NamedObjectRep* { return new ParallelJobRep; });
    NamedObjectRep::registerBlank(kRunType, []() -> NamedObjectRep* { return new RunRep; });
    NamedObjectRep::registerBlank(kLogMessageType, []() -> NamedObjectRep* { return new LogMessageRep; });
    NamedObjectRep::registerBlank(kAgentJobType, []() -> NamedObjectRep* { return new AgentJobRep; });
}

// ------------------------------------------------------------ agent texts

std::time_t agentTimeFromText(const std::string& text)
{
    // Y/M/D h:m:s with these separators exactly; each field bounded.
    static const char kSeparators[] = {'/', '/', ' ', ':', ':', '\0'};
    static const long kLimits[] = {9999, 12, 31, 23, 59, 59};
    long fields[6] = {};
    std::size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (!readNumber(text, pos, kLimits[i], fields[i]))
            badText(OM_MSG_AGENT_TIME, text, __LINE__);
        // The last field has no separator after it; text left over behind the seconds is caught by
        // the comparison of `pos` with the size below.
        if (i < 5) {
            if (pos >= text.size() || text[pos] != kSeparators[i])
                badText(OM_MSG_AGENT_TIME, text, __LINE__);
            ++pos;
        }
    }
    // Short years are widened for the checks: 5 becomes 2005, 68 becomes 2068, 69 becomes 1969 and
    // 99 becomes 1999. A year such as 150 stays as it is and fails the lower bound of 1900.
    long year = fields[0] < 69 ? fields[0] + 2000 : fields[0] < 100 ? fields[0] + 1900 : fields[0];
    // The month is tested before daysInMonth is called, because month 0 would index in front of
    // its table. "2023/2/29 0:0:0" is refused here, as 29 is more than 28.
    if (pos != text.size() || year < 1900 || fields[1] < 1 || fields[2] < 1 || fields[2] > daysInMonth(year, fields[1]))
        badText(OM_MSG_AGENT_TIME, text, __LINE__);
    // The conversion gets the text as it was passed, not the widened year; the checks before it
    // only decide whether the text is accepted.
    OMTime time = timeFromTclString(text);
    if (!time.isValid())
        badText(OM_MSG_AGENT_TIME, text, __LINE__);
    return time.value;
}

// Accepts an optional minus sign and digits, nothing else: "-12" gives -12, while an empty text,
// "-" and "+5" are refused. The limit applies to the digits, so the lowest number is -2147483647.
long numberFromTclArgument(const std::string& text)
{
    bool negative = !text.empty() && text[0] == '-';
    std::size_t pos = negative ? 1 : 0;
    long number = 0;
    if (!readNumber(text, pos, std::numeric_limits<std::int32_t>::max(), number) || pos != text.size())
        badText(OM_MSG_AGENT_NUMBER, text, __LINE__);
    return negative ? -number : number;
}

// Takes digits only, without a sign, and loads the agent job with that sequence number. A number
// without a row fails in the load.
AgentJob agentJobFromTclArgument(const std::string& text)
{
    std::size_t pos = 0;
    long number = 0;
    if (!readNumber(text, pos, std::numeric_limits<std::int32_t>::max(), number) || pos != text.size())
        badText(OM_MSG_AGENT_NUMBER, text, __LINE__);
    return AgentJob(NamedObject(ObjectID(kAgentJobType, number)));
}

// ------------------------------------------------------------ log messages

LogMessageRep::LogMessageRep()
{
    // Only a starting value: for a stored message, the time read from the row replaces it.
    time_.value = std::time(nullptr);
}

LogMessageRep::LogMessageRep(const ObjectID*, std::time_t time, long programCounter, long priority,
                             const std::string& text)
    : NamedObjectRep(nullptr, kLogMessageType), programCounter_{static_cast<std::int32_t>(programCounter)},
      message_(text), priority_(static_cast<std::int32_t>(priority))
{
    time_.value = time;
    // Line breaks become single spaces, and the pair must go first: "a\r\nb" gives "a b", whereas
    // replacing "\n" first would leave the "\r" in the text.
    replaceAll(message_, "\r\n", " ");
    replaceAll(message_, "\n", " ");
    setupLinks();
}

void LogMessageRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.timeColumn(time_, "LogMessage_time_");
    visitor.integerListColumn(programCounter_, "LogMessage_programCounter_");
    visitor.stringColumn(message_, "LogMessage_message_");
    visitor.intColumn(kind_, "LogMessage_kind_");
    visitor.intColumn(priority_, "LogMessage_priority_");
}

LogMessage::LogMessage(const NamedObject& other)
{
    attach(kLogMessageType, other);
}

LogMessage::LogMessage(std::time_t time, long programCounter, long priority, const std::string& text)
{
    attach(new LogMessageRep(nullptr, time, programCounter, priority, text));
}

std::string LogMessage::message() const
{
    return repOf<LogMessageRep>(*this)->message_;
}

LongList LogMessage::programCounter() const
{
    return repOf<LogMessageRep>(*this)->programCounter_;
}

long LogMessage::priority() const
{
    return repOf<LogMessageRep>(*this)->priority_;
}

// ---------------------------------------------------------------- runs

RunRep::RunRep()
{
    startTime_.value = endTime_.value = std::time(nullptr);
}

RunRep::RunRep(const ObjectID*, std::time_t startTime) : NamedObjectRep(nullptr, kRunType)
{
    startTime_.value = startTime;
    // The end time starts as the time of creation, not as an empty value.
    endTime_.value = std::time(nullptr);
    setupLinks();
}

void RunRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.intColumn(state_, "Run_state_");
    visitor.timeColumn(startTime_, "Run_startTime_");
    visitor.timeColumn(endTime_, "Run_endTime_");
    visitor.integerListColumn(programCounter_, "Run_programCounter_");
    visitor.intColumn(finishState_, "Run_finishState_");
}

// The host and database are dependent links of the run, while it owns its log messages. Each needs
// id_, so this runs after the identifier is known.
void RunRep::setupLinks()
{
    host_.init(kDependentLink, kRunHostAssociation, id_, 0);
    database_.init(kDependentLink, kRunDatabaseAssociation, id_, 0);
    logMessages_.init(kOwnerLink, kLogMessagesAssociation, id_, 0);
}

Run::Run(const NamedObject& other)
{
    attach(kRunType, other);
}

long Run::state() const
{
    return runRep()->state_;
}

std::time_t Run::startTime() const
{
    return runRep()->startTime_.value;
}

long Run::finishState() const
{
    return runRep()->finishState_;
}

void Run::programCounter(LongList& out) const
{
    const LongList& own = runRep()->programCounter_;
    // The caller may pass the run's own list, in which case there is nothing to copy.
    if (&out != &own)
        out = own;
}

void Run::setProgramCounter(const LongList& counter)
{
    changeAndMark(*this, [&] {
        LongList& own = runRep()->programCounter_;
        if (&counter != &own)
            own = counter;
    });
}

// With `updateAgentJob` set, the agent job moves too, whatever the run's new state is: to 4 when
// the parallel job runs once, otherwise to 1. Callers set the finish state first, because an agent
// job entering state 4 derives its own from the runs.
void Run::setState(long state, int updateAgentJob)
{
    if (!updateAgentJob) {
        changeAndMark(*this, [&] { runRep()->state_ = static_cast<std::int32_t>(state); });
        return;
    }
    // The owner, its job and the job's schedule are found first, so that a
    // run without them changes nothing.
    AgentJob agent(ownerOf(objectID(), kAgentRunsAssociation, __LINE__));
    long next = runsOnce(agent.parallelJob()) ? 4 : 1;
    changeAndMark(*this, [&] { runRep()->state_ = static_cast<std::int32_t>(state); });
    agent.setState(next);
}

void Run::setFinishState(long finishState)
{
    changeAndMark(*this, [&] { runRep()->finishState_ = static_cast<std::int32_t>(finishState); });
}

void Run::addLogMessage(const LogMessage& message)
{
    changeAndMark(*this, [&] { runRep()->logMessages_.add(message.objectID()); });
}

// Finds the agent job's run with this start time or creates it, so two calls with the same
// arguments give the same run.
Run Run::runAt(const std::string& agentJob, const std::string& time)
{
    std::time_t start = agentTimeFromText(time);
    AgentJob agent = agentJobFromTclArgument(agentJob);
    RunList runs;
    agent.runs(runs);
    for (const Run& run : runs)
        if (run.startTime() == start)
            return run;
    // An agent job in state 4 takes no new runs, but its existing ones are still found by the loop
    // above.
    if (agent.state() == 4)
        omRaise(OM_MSG_NO_OBJECT, "run", 145);
    Run run;
    run.attach(new RunRep(nullptr, start));
    agent.addRun(run);
    return run;
}

// ---------------------------------------------------------- agent jobs

AgentJobRep::AgentJobRep(const ObjectID*) : NamedObjectRep(nullptr, kAgentJobType)
{
    setupLinks();
}

void AgentJobRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.intColumn(state_, "AgentJob_state_");
    visitor.intColumn(finishState_, "AgentJob_finishState_");
}

void AgentJobRep::setupLinks()
{
    host_.init(kDependentLink, kAgentHostAssociation, id_, 0);
    runs_.init(kOwnerLink, kAgentRunsAssociation, id_, 0);
    logMessages_.init(kOwnerLink, kLogMessagesAssociation, id_, 0);
}

AgentJob::AgentJob(const NamedObject& other)
{
    attach(kAgentJobType, other);
}

long AgentJob::state() const
{
    return agentRep()->state_;
}

long AgentJob::finishState() const
{
    return agentRep()->finishState_;
}

ParallelJob AgentJob::parallelJob() const
{
    return ParallelJob(ownerOf(objectID(), kAgentJobsAssociation, __LINE__));
}

void AgentJob::runs(RunList& out) const
{
    ObjectIDList ids;
    agentRep()->runs_.load(ids);
    appendHandles(ids, out);
}

// A run in state 0 moves an agent job waiting in state 1 to state 2; in other states the job only
// gains the link. setState then passes the change on to the parallel job.
void AgentJob::addRun(const Run& run)
{
    agentRep()->runs_.add(run.objectID());
    if (state() == 1 && run.state() == 0)
        setState(2);
}

// State 4 is final: later calls return without a change, as does a request for state 0. Otherwise
// the agent job changes first and the parallel job then recomputes its own state from it.
void AgentJob::setState(long state)
{
    if (state == 0 || this->state() == 4)
        return;
    ParallelJob job = parallelJob();  // an agent job without its job changes nothing
    changeAndMark(*this, [&] {
        AgentJobRep* r = agentRep();
        r->state_ = static_cast<std::int32_t>(state);
        if (state == 4) {
            RunList list;
            runs(list);
            // Entering state 4 sets the finish state from the runs: one run with finish state 1
            // makes it 2, otherwise it is 1, also when there are no runs.
            r->finishState_ = 1;
            for (const Run& run : list)
                if (run.finishState() == 1) {
                    r->finishState_ = 2;
                    break;
                }
        }
    });
    job.updateState();
}

void AgentJob::addLogMessage(const LogMessage& message)
{
    changeAndMark(*this, [&] { agentRep()->logMessages_.add(message.objectID()); });
}

// Ends the agent job together with its open runs.
void AgentJob::setGone()
{
    if (state() == 4)
        return;
    ParallelJob job = parallelJob();
    RunList list;
    runs(list);
    for (Run& run : list)
        if (run.state() != 2) {
            // Set before setState(4) below, which looks for runs with finish state 1: a single run
            // closed here gives the agent job finish state 2.
            run.setFinishState(1);
            // The 0 keeps the run from moving the agent job, which is ended once after the loop.
            run.setState(2, 0);
        }
    setState(4);
    job.updateState();
}

// Closes the open runs, but lets them decide about the agent job: with a repeating schedule it
// returns to state 1, and with a job that runs once it ends in state 4.
void AgentJob::reset()
{
    if (state() == 4)
        return;
    ParallelJob job = parallelJob();
    RunList list;
    runs(list);
    for (Run& run : list)
        if (run.state() != 2) {
            run.setFinishState(1);
            // For a job that runs once, the first run closed here puts the agent job in state 4.
            // Further runs are still closed, but their calls no longer change the agent job.
            run.setState(2, 1);
        }
    job.updateState();
}

// Writes state 4 and finish state 0 directly instead of calling setState, which would derive 1 or
// 2 from the runs. Open runs are closed with finish state 0 as well.
void AgentJob::setFinished()
{
    if (state() == 4)
        return;
    ParallelJob job = parallelJob();
    changeAndMark(*this, [&] {
        agentRep()->state_ = 4;
        agentRep()->finishState_ = 0;
    });
    RunList list;
    runs(list);
    for (Run& run : list)
        if (run.state() != 2) {
            run.setFinishState(0);
            run.setState(2, 0);
        }
    job.updateState();
}

// Sets finish state 2 directly and leaves the runs as they are. One such agent job is enough to
// give an ended parallel job finish state 2.
void AgentJob::setFailed()
{
    if (state() == 4)
        return;
    ParallelJob job = parallelJob();
    changeAndMark(*this, [&] {
        agentRep()->state_ = 4;
        agentRep()->finishState_ = 2;
    });
    job.updateState();
}

// ------------------------------------------------------- parallel jobs

ParallelJobRep::ParallelJobRep()
{
    lastSaveTime_.value = std::time(nullptr);
}

ParallelJobRep::ParallelJobRep(const ObjectID*) : NamedObjectRep(nullptr, kParallelJobType)
{
    lastSaveTime_.value = std::time(nullptr);
    setupLinks();
}

void ParallelJobRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.intColumn(isSelfDeleting_, "ParallelJob_isSelfDeleting_");
    visitor.timeColumn(lastSaveTime_, "ParallelJob_lastSaveTime_");
    visitor.intColumn(state_, "ParallelJob_state_");
    visitor.intColumn(finishState_, "ParallelJob_finishState_");
    visitor.longColumn(wbcJobID_, "ParallelJob_wbcJobID_");
}

void ParallelJobRep::setupLinks()
{
    schedule_.init(kOwnerLink, kScheduleAssociation, id_, 0);
    owned_.init(kOwnerLink, kJobOwnedAssociation, id_, 0);
    hosts_.init(kDependentLink, kJobHostsAssociation, id_, 0);
    parameters_.init(kOwnerLink, kJobParametersAssociation, id_, 0);
    runs_.init(kOwnerLink, kJobRunsAssociation, id_, 0);
    agentJobs_.init(kOwnerLink, kAgentJobsAssociation, id_, 0);
}

ParallelJob::ParallelJob(const NamedObject& other)
{
    attach(kParallelJobType, other);
}

long ParallelJob::state() const
{
    return jobRep()->state_;
}

long ParallelJob::finishState() const
{
    return jobRep()->finishState_;
}

Schedule ParallelJob::schedule() const
{
    return Schedule(NamedObject(jobRep()->schedule_.first()));
}

// Derives the parallel job's state from its agent jobs. The first one in list order that is in
// state 0, 1 or 2 decides: 0 or 1 gives 3, and 2 gives 2. When none is, the job gets state 5 and a
// finish state.
void ParallelJob::updateState()
{
    changeAndMark(*this, [&] {
        ObjectIDList ids;
        jobRep()->agentJobs_.load(ids);
        std::size_t killed = 0, succeeded = 0;
        for (const ObjectID& id : ids) {
            AgentJob agent{NamedObject(id)};
            long s = agent.state();
            if (s == 0 || s == 1) {
                jobRep()->state_ = 3;
                // Leaves only the lambda, so the finish state keeps its earlier value while an
                // agent job is still open.
                return;
            }
            if (s == 2) {
                jobRep()->state_ = 2;
                return;
            }
            if (s == 4) {
                if (agent.finishState() == 0)
                    ++killed;
                else if (agent.finishState() == 1)
                    ++succeeded;
            }
        }
        ParallelJobRep* r = jobRep();
        r->state_ = 5;
        // All agent jobs at 0 give 0, all at 1 give 1, and a mixture gives 2: finish states 1, 1
        // and 2 count two successes out of three, hence 2. A job without agent jobs gets 0, since
        // both counts equal the empty list's size.
        r->finishState_ = killed == ids.entries() ? 0 : succeeded == ids.entries() ? 1 : 2;
    });
}

// Looks past the stored state only for a job in state 2 that runs once; the result is not written
// back.
long ParallelJob::currentState() const
{
    Schedule schedule = this->schedule();
    long s = state();
    if (s != 2 || !isA(schedule.objectID().objectType_, kRepeatedScheduleType) ||
        RepeatedSchedule(schedule).secondsInPeriod() != 0)
        return s;
    ObjectIDList hosts, runs;
    jobRep()->hosts_.load(hosts);
    jobRep()->runs_.load(runs);
    std::size_t finished = 0;
    for (const ObjectID& id : runs)
        if (Run(NamedObject(id)).state() == 2)
            ++finished;
    // One finished run per host is expected: with three hosts, three runs in state 2 give 5, while
    // two leave the state at 2.
    return finished == hosts.entries() ? 5 : s;
}
