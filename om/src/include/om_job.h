// Parallel jobs, agent jobs, runs and log messages.
//
// A parallel job (made by the management console) runs on a schedule on a
// set of hosts, with one agent job per host (association 27). The agents
// report through console commands: an agent job is scheduled (1), running
// (2) or finished (4, final), and each execution of its script is a run
// (association 29) identified by its start time. Every change of an agent
// job makes its parallel job recompute its own state (3 scheduled, 2
// running, 5 finished) and outcome. Log messages hang off runs and agent
// jobs (association 48). Everything here runs under the object-model lock.
//
// State values:
//   agent job state    0 stored only, 1 scheduled, 2 running, 3 passed over, 4 finished
//   agent job outcome  0 killed, 1 finished without a failed run, 2 failed
//   run state          0 running, 2 finished
//   run outcome        0 killed (also the value of a run not yet closed), 1 failed, 2 succeeded
//   parallel job       3 scheduled, 2 running, 5 finished; outcome 0 all killed
//                      (or no agent job), 1 all finished without failure, 2 mixed
#pragma once

#include <tcl.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "om_cursor.h"
#include "om_handle.h"
#include "om_link.h"

inline constexpr long kParallelJobType = 13;
inline constexpr long kRunType = 19;
inline constexpr long kLogMessageType = 22;
inline constexpr long kAgentJobType = 34;

class AgentJob;
class Run;
class Schedule;
class LogMessage;
using AgentJobList = std::vector<AgentJob>;
using RunList = std::vector<Run>;

// ------------------------------------------------------------ log messages

// Type 22, table KTLogMessage_s.
class LogMessageRep : public NamedObjectRep {
public:
    // Blank: the current time, empty counter and text.
    LogMessageRep();
    // A new message (no row until an owner links it): the time, a program
    // counter of the one value, the priority, kind 0, and the text with
    // every CR LF and then every remaining LF turned into one blank. The
    // first argument is not read.
    LogMessageRep(const ObjectID*, std::time_t time, long programCounter, long priority, const std::string& text);
    void describeColumns(ColumnVisitor& visitor) override;

    OMTime time_;
    LongList programCounter_;
    std::string message_;
    std::int32_t kind_ = 0;
    std::int32_t priority_ = 0;
};

class LogMessage : public NamedObject {
public:
    LogMessage() = default;
    explicit LogMessage(const NamedObject& other);  // type 22
    // A new message as LogMessageRep's create constructor.
    LogMessage(std::time_t time, long programCounter, long priority, const std::string& text);
    std::string message() const;
    LongList programCounter() const;
    long priority() const;
};

// ---------------------------------------------------------------- runs

// Type 19, table KTRun_s.
class RunRep : public NamedObjectRep {
public:
    // Blank: both times now until the row is read.
    RunRep();
    // A new run started at `startTime`: state 0 (running), end time now,
    // outcome 0 until a result is reported; no row until its agent job
    // links it. The first argument is not read.
    RunRep(const ObjectID*, std::time_t startTime);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;

    LinkObjectIDCollection host_;
    LinkObjectIDCollection database_;
    std::int32_t state_ = 0;
    OMTime startTime_;
    OMTime endTime_;
    LinkObjectIDCollection logMessages_;
    LongList programCounter_;
    std::int32_t finishState_ = 0;
};

class Run : public NamedObject {
public:
    Run() = default;
    explicit Run(const NamedObject& other);  // type 19
    long state() const;
    std::time_t startTime() const;
    long finishState() const;
    void programCounter(LongList& out) const;
    void setProgramCounter(const LongList& counter);
    // Sets the state; with `updateAgentJob` set also moves the owning agent
    // job on: to 4 when its parallel job runs once (a repeated schedule of
    // period 0), else back to 1. A run no agent job owns raises 87.
    void setState(long state, int updateAgentJob);
    void setFinishState(long finishState);
    void addLogMessage(const LogMessage& message);
    // The run of the agent job numbered `agentJob` that started at `time`
    // (agent texts, read strictly: messages 272 and 271); created and added
    // to the agent job when there is none, unless the agent job is finished
    // (87, run line 145).
    static Run runAt(const std::string& agentJob, const std::string& time);

private:
    RunRep* runRep() const { return static_cast<RunRep*>(rep()); }
};

// ---------------------------------------------------------- agent jobs

// Type 34, table KTAgentJob_s.
class AgentJobRep : public NamedObjectRep {
public:
    AgentJobRep() = default;
    // A new agent job in state 1 (the console's stand-in and tests).
    explicit AgentJobRep(const ObjectID*);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;

    std::int32_t state_ = 1;
    std::int32_t finishState_ = 0;
    LinkObjectIDCollection host_;
    LinkObjectIDCollection runs_;
    LinkObjectIDCollection logMessages_;
};

class ParallelJob;

class AgentJob : public NamedObject {
public:
    AgentJob() = default;
    explicit AgentJob(const NamedObject& other);  // type 34
    long state() const;
    long finishState() const;
    // The owning parallel job; 87 when no parallel job owns it.
    ParallelJob parallelJob() const;
    void runs(RunList& out) const;
    // Links the run (writing a new run's row first); a scheduled agent job
    // becomes running when the run is running.
    void addRun(const Run& run);
    // Ignored for 0 and once the agent job is finished. Entering 4 sets the
    // outcome: 2 when a run failed, else 1. Then the parallel job
    // recomputes its state.
    void setState(long state);
    void addLogMessage(const LogMessage& message);
    // The host is gone: unfinished runs fail and close; the agent job
    // finishes (outcome 2 when a run failed).
    void setGone();
    // Unfinished runs fail and close with the agent-job update.
    void reset();
    // Finished as killed: outcome 0, unfinished runs closed as killed.
    void setFinished();
    // Finished as failed: outcome 2, runs left as they are.
    void setFailed();

private:
    AgentJobRep* agentRep() const { return static_cast<AgentJobRep*>(rep()); }
};

// ------------------------------------------------------- parallel jobs

// Type 13, table KTParallelJob_s.
class ParallelJobRep : public NamedObjectRep {
public:
    // Blank: last save time now until the row is read.
    ParallelJobRep();
    // A new job in state 3 (the console's stand-in and tests).
    explicit ParallelJobRep(const ObjectID*);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;

    std::int32_t isSelfDeleting_ = 0;
    OMTime lastSaveTime_;
    std::int32_t state_ = 3;
    std::int32_t finishState_ = 0;
    std::int32_t wbcJobID_ = 0;
    LinkObjectIDCollection schedule_;
    LinkObjectIDCollection owned_;
    LinkObjectIDCollection hosts_;
    LinkObjectIDCollection parameters_;
    LinkObjectIDCollection runs_;
    LinkObjectIDCollection agentJobs_;
};

class ParallelJob : public NamedObject {
public:
    ParallelJob() = default;
    explicit ParallelJob(const NamedObject& other);  // type 13
    long state() const;
    long finishState() const;
    // The schedule (87, link 78, when none).
    Schedule schedule() const;
    // The first agent job in state 0, 1 or 2 decides (3 for 0 and 1, 2 for
    // 2); without one the job is finished (5) with the outcome 0 when every
    // agent job was killed (or there is none), 1 when every one finished
    // without failure, else 2. Marks the job modified.
    void updateState();
    // state(), except that a running job on a one-shot schedule counts as
    // finished (5) once it has as many finished runs as hosts. 87 without a
    // schedule.
    long currentState() const;

private:
    ParallelJobRep* jobRep() const { return static_cast<ParallelJobRep*>(rep()); }
};

// ------------------------------------------------------- agent texts

// The local time of an agent's time stamp "Y/M/D h:m:s" (timeFromTclString
// of om_script reads it: a two-digit year is 19yy or 20yy), checked
// strictly first: six decimal fields with exactly these separators and
// nothing else, every field in range (month 1-12, a day of that month, hour
// 0-23, minute and second 0-59, year 1900-9999 after the two-digit rule);
// anything else raises 271 with the text.
std::time_t agentTimeFromText(const std::string& text);
// The agent job whose sequence number is the text: decimal digits only,
// within 32 bits (272 otherwise); 87 when there is no such agent job.
AgentJob agentJobFromTclArgument(const std::string& text);
// A whole number of an agent's report: an optional "-" and decimal digits
// within 32 bits, nothing else (272 otherwise).
long numberFromTclArgument(const std::string& text);

// Registers the agents' report commands in `interp`:
//   jb_runAt agentJob startTime programCounter   keeps the highest counter
//   jb_runDone agentJob startTime outcome        "succeeded" 2, "failed" 1; closes the run
//   jb_setAgentJobStatus agentJob status ?detail?  scheduled, running, finished [killed|failed]
//   jb_setAgentJobGone agentJob, jb_setAgentJobReset agentJob
//   jb_logMessage agentJob startTime time programCounter priority text
//   jb_logAgentJob agentJob text                  program counter -1, priority 3
//   jb_getUnfinishedAgentJobListForHost hostName  the numbers of the host's agent
//                                                 jobs not finished, as a Tcl list
// They run in the console-command frame (om_command.h): the object-model
// lock, a commit on every way out, failures reported and answered with
// TCL_ERROR, among them a malformed time stamp or number (271, 272) and a
// wrong argument count. A report about an agent job or run that no longer
// exists, or a run that may no longer be opened, is dropped with TCL_OK
// (jb_logAgentJob reports it like any failure).
int omRegisterJobCommands(Tcl_Interp* interp);

void registerJobClasses();
