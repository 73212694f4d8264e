// The agents' report commands: runs, agent-job status and log lines.
#include <ctime>
#include <functional>
#include <string>

#include "om_command.h"
#include "om_host.h"
#include "om_job.h"
#include "om_message.h"

namespace {

// The report frame of these commands: an agent job or run that no longer
// exists (87, also a run that may no longer be opened) drops the report with
// TCL_OK unless `quietWhenMissing` is cleared.
template <typename H>
int reportFrame(Tcl_Interp* interp, const std::function<H()>& lookup, const std::function<void(H&)>& work,
                bool quietWhenMissing = true)
{
    return omReportFrame<H>(interp, __FILE__, __LINE__, quietWhenMissing ? OMMissing::Ignore : OMMissing::Report,
                            lookup, work);
}

// The stored counter only moves forward: with 5 stored, a report of 3 changes nothing and a report
// of 8 writes 8, so late or repeated reports cannot set a run back.
int runAt(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 4, 4, "jb_runAt agentJob startTime programCounter"))
        return TCL_ERROR;
    // Declared outside both callbacks because the lookup fills it and the work callback reads it;
    // the frame has to run them in that order.
    long counter = 0;
    return reportFrame<Run>(
        interp,
        [&] {
            // Converted inside the lookup callback, so anything the conversion raises surfaces
            // within omReportFrame and not in the bare Tcl callback.
            counter = numberFromTclArgument(argv[3]);
            return Run::runAt(argv[1], argv[2]);
        },
        [&](Run& run) {
            LongList stored;
            run.programCounter(stored);
            // An empty list means that no counter has been stored yet, so the first report is
            // written whatever its value, even 0. The test also keeps front() from being called on
            // an empty list.
            if (stored.empty() || stored.front() < counter)
                run.setProgramCounter({static_cast<std::int32_t>(counter)});
        });
}

int runDone(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 4, 4, "jb_runDone agentJob startTime outcome"))
        return TCL_ERROR;
    return reportFrame<Run>(
        interp, [&] { return Run::runAt(argv[1], argv[2]); },
        [&](Run& run) {
            std::string outcome = argv[3];
            // Only these two words touch the finish state. With any other outcome it stays as it
            // was, while the run still moves to state 2 below.
            if (outcome == "succeeded")
                run.setFinishState(2);
            else if (outcome == "failed")
                run.setFinishState(1);
            run.setState(2, 1);
        });
}

// Translates the agent's status word into a state change on the agent job. A status word outside
// the three tested here changes nothing.
int setAgentJobStatus(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 3, 4, "jb_setAgentJobStatus agentJob status ?detail?"))
        return TCL_ERROR;
    return reportFrame<AgentJob>(
        interp, [&] { return agentJobFromTclArgument(argv[1]); },
        [&](AgentJob& agent) {
            std::string status = argv[2];
            if (status == "scheduled") {
                agent.setState(1);
            } else if (status == "running") {
                agent.setState(2);
            } else if (status == "finished") {
                std::string detail = argc == 4 ? argv[3] : "";
                // The choice rests on the argument count: a bare "finished" sets state 4, while a
                // detail selects its own method, and a detail other than "killed" or "failed"
                // leaves the job untouched.
                if (argc == 3)
                    agent.setState(4);
                else if (detail == "killed")
                    agent.setFinished();
                else if (detail == "failed")
                    agent.setFailed();
            }
        });
}

// Shared body of the commands that take just an agent job and call one parameterless method on it.
// The method comes in as a member pointer, so a further command of this shape needs only a wrapper
// and a registration.
int agentJobCommand(Tcl_Interp* interp, int argc, const char* argv[], void (AgentJob::*change)(), const char* use)
{
    if (!omCheckArgs(interp, argc, 2, 2, use))
        return TCL_ERROR;
    return reportFrame<AgentJob>(
        interp, [&] { return agentJobFromTclArgument(argv[1]); }, [&](AgentJob& agent) { (agent.*change)(); });
}

int setAgentJobGone(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return agentJobCommand(interp, argc, argv, &AgentJob::setGone, "jb_setAgentJobGone agentJob");
}

int setAgentJobReset(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return agentJobCommand(interp, argc, argv, &AgentJob::reset, "jb_setAgentJobReset agentJob");
}

// The three text arguments are converted before the run is looked up, so a conversion that raises
// does so before any lookup. The results live out here for the work callback to read.
int logMessage(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 7, 7, "jb_logMessage agentJob startTime time programCounter priority text"))
        return TCL_ERROR;
    std::time_t time = 0;
    long counter = 0, priority = 0;
    return reportFrame<Run>(
        interp,
        [&] {
            time = agentTimeFromText(argv[3]);
            counter = numberFromTclArgument(argv[4]);
            priority = numberFromTclArgument(argv[5]);
            return Run::runAt(argv[1], argv[2]);
        },
        [&](Run& run) { run.addLogMessage(LogMessage(time, counter, priority, argv[6])); });
}

int logAgentJob(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 3, 3, "jb_logAgentJob agentJob text"))
        return TCL_ERROR;
    // The caller passes no time, so the line is stamped with the clock at the start of the
    // command, before the job lookup.
    std::time_t now = std::time(nullptr);
    // A line about an agent job that does not exist goes to the error
    // handler like any other failure.
    return reportFrame<AgentJob>(
        interp, [&] { return agentJobFromTclArgument(argv[1]); },
        [&](AgentJob& agent) { agent.addLogMessage(LogMessage(now, -1, 3, argv[2])); }, false);
}

// Leaves the sequence ids of the host's agent jobs as list elements in the Tcl result, which gains
// nothing when no job qualifies.
int unfinishedAgentJobsForHost(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 2, 2, "jb_getUnfinishedAgentJobListForHost hostName"))
        return TCL_ERROR;
    return reportFrame<Host>(
        interp, [&] { return Host(std::string(argv[1])); },
        [&](Host& host) {
            AgentJobList jobs;
            host.agentJobs(jobs);
            // State 4 is what a bare "finished" report sets in setAgentJobStatus; a job in any
            // other state is listed.
            for (const AgentJob& job : jobs)
                if (job.state() != 4)
                    Tcl_AppendElement(interp, std::to_string(job.objectID().sequenceID_).c_str());
        });
}

}  // namespace

// The handlers ignore their client data, so null is registered for it, and there is no delete
// callback because the commands own nothing. The names must agree with the usage texts in the
// handlers.
int omRegisterJobCommands(Tcl_Interp* interp)
{
    Tcl_CreateCommand(interp, "jb_runAt", runAt, nullptr, nullptr);
    Tcl_CreateCommand(interp, "jb_runDone", runDone, nullptr, nullptr);
    Tcl_CreateCommand(interp, "jb_setAgentJobStatus", setAgentJobStatus, nullptr, nullptr);
    Tcl_CreateCommand(interp, "jb_setAgentJobGone", setAgentJobGone, nullptr, nullptr);
    Tcl_CreateCommand(interp, "jb_setAgentJobReset", setAgentJobReset, nullptr, nullptr);
    Tcl_CreateCommand(interp, "jb_logMessage", logMessage, nullptr, nullptr);
    Tcl_CreateCommand(interp, "jb_logAgentJob", logAgentJob, nullptr, nullptr);
    Tcl_CreateCommand(interp, "jb_getUnfinishedAgentJobListForHost", unfinishedAgentJobsForHost, nullptr, nullptr);
    return TCL_OK;
}
