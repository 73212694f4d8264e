// The agents' report commands: runs, agent-job status and log lines.
#include <ctime>
#include <functional>
#include <string>

#include "om_command.h"
#include "om_host.h"
#include "om_job.h"
#include "om_message.h"
#include "om_start.h"
#include "om_tcl_commands.h"

namespace {

// The command frame (lock, commit on every way out, failures reported and
// answered with TCL_ERROR). A report about an agent job or run that no
// longer exists, or a run that may no longer be opened (87), is dropped
// with TCL_OK when `quietWhenMissing` is set.
int reportFrame(Tcl_Interp* interp, const std::function<void()>& body, bool quietWhenMissing = true)
{
    return omModelCommand(interp, __FILE__, __LINE__, [&] {
        try {
            body();
        } catch (const OMMessage& m) {
            if (m.id() != 87 || !quietWhenMissing)
                throw;
        }
    });
}

int runAt(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 4, 4, "jb_runAt agentJob startTime programCounter"))
        return TCL_ERROR;
    return reportFrame(interp, [&] {
        long counter = numberFromTclArgument(argv[3]);
        Run run = Run::runAt(argv[1], argv[2]);
        LongList stored;
        run.programCounter(stored);
        if (stored.empty() || stored.front() < counter)
            run.setProgramCounter({static_cast<std::int32_t>(counter)});
    });
}

int runDone(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 4, 4, "jb_runDone agentJob startTime outcome"))
        return TCL_ERROR;
    return reportFrame(interp, [&] {
        Run run = Run::runAt(argv[1], argv[2]);
        std::string outcome = argv[3];
        if (outcome == "succeeded")
            run.setFinishState(2);
        else if (outcome == "failed")
            run.setFinishState(1);
        run.setState(2, 1);
    });
}

int setAgentJobStatus(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 3, 4, "jb_setAgentJobStatus agentJob status ?detail?"))
        return TCL_ERROR;
    return reportFrame(interp, [&] {
        AgentJob agent = agentJobFromTclArgument(argv[1]);
        std::string status = argv[2];
        if (status == "scheduled") {
            agent.setState(1);
        } else if (status == "running") {
            agent.setState(2);
        } else if (status == "finished") {
            std::string detail = argc == 4 ? argv[3] : "";
            if (argc == 3)
                agent.setState(4);
            else if (detail == "killed")
                agent.setFinished();
            else if (detail == "failed")
                agent.setFailed();
        }
    });
}

int agentJobCommand(Tcl_Interp* interp, int argc, const char* argv[], void (AgentJob::*change)(), const char* use)
{
    if (!omCheckArgs(interp, argc, 2, 2, use))
        return TCL_ERROR;
    return reportFrame(interp, [&] { (agentJobFromTclArgument(argv[1]).*change)(); });
}

int setAgentJobGone(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return agentJobCommand(interp, argc, argv, &AgentJob::setGone, "jb_setAgentJobGone agentJob");
}

int setAgentJobReset(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return agentJobCommand(interp, argc, argv, &AgentJob::reset, "jb_setAgentJobReset agentJob");
}

int logMessage(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 7, 7, "jb_logMessage agentJob startTime time programCounter priority text"))
        return TCL_ERROR;
    return reportFrame(interp, [&] {
        std::time_t time = agentTimeFromText(argv[3]);
        long counter = numberFromTclArgument(argv[4]);
        long priority = numberFromTclArgument(argv[5]);
        Run run = Run::runAt(argv[1], argv[2]);
        run.addLogMessage(LogMessage(time, counter, priority, argv[6]));
    });
}

int logAgentJob(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 3, 3, "jb_logAgentJob agentJob text"))
        return TCL_ERROR;
    std::time_t now = std::time(nullptr);
    // A line about an agent job that does not exist goes to the error
    // handler like any other failure.
    return reportFrame(
        interp, [&] { agentJobFromTclArgument(argv[1]).addLogMessage(LogMessage(now, -1, 3, argv[2])); }, false);
}

int unfinishedAgentJobsForHost(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 2, 2, "jb_getUnfinishedAgentJobListForHost hostName"))
        return TCL_ERROR;
    return reportFrame(interp, [&] {
        ObjectIDList ids;
        Host(std::string(argv[1])).agentJobIDs(ids);
        for (const ObjectID& id : ids)
            if (AgentJob(NamedObject(id)).state() != 4)
                Tcl_AppendElement(interp, std::to_string(id.sequenceID_).c_str());
    });
}

}  // namespace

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
