// The agents' report commands: runs, agent-job status and log lines.
#include <ctime>
#include <functional>
#include <string>

#include "om_job.h"
#include "om_message.h"
#include "om_start.h"
#include "om_tcl_commands.h"

namespace {

bool malformedAgentText(const OMMessage& m)
{
    return m.id() == 271 || m.id() == 272;
}

// Runs `body` under the object-model lock with a commit on every way out.
// A vanished object (87) ends the command quietly; a malformed agent text
// becomes a TCL_ERROR; other failures go to the error handler, whose "stop"
// becomes a TCL_ERROR carrying the message.
int reportFrame(Tcl_Interp* interp, const std::function<void()>& body, bool quietWhenMissing = true)
{
    omLock();
    bool open = true;
    auto commit = [&] {
        if (open) {
            open = false;  // omCommit leaves the lock also when it fails
            omCommit();
        }
    };
    return omTclGuard(interp, [&] {
        try {
            body();
        } catch (const OMMessage& m) {
            bool dropped = m.id() == 87 && quietWhenMissing;
            if (!dropped && (malformedAgentText(m) || !m.report(0))) {
                commit();
                throw;
            }
        } catch (const std::exception&) {
            if (!omReportError(OMMessage::where("jobcommands", __LINE__), 0)) {
                commit();
                throw;
            }
        } catch (...) {
            commit();
            throw;
        }
        commit();
    });
}

int usage(Tcl_Interp* interp, const char* text)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return TCL_ERROR;
}

int runAt(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc != 4)
        return usage(interp, "wrong # args: should be \"jb_runAt agentJob startTime programCounter\"");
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
    if (argc != 4)
        return usage(interp, "wrong # args: should be \"jb_runDone agentJob startTime outcome\"");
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
    if (argc != 3 && argc != 4)
        return usage(interp, "wrong # args: should be \"jb_setAgentJobStatus agentJob status ?detail?\"");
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
    if (argc != 2)
        return usage(interp, use);
    return reportFrame(interp, [&] { (agentJobFromTclArgument(argv[1]).*change)(); });
}

int setAgentJobGone(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return agentJobCommand(interp, argc, argv, &AgentJob::setGone,
                           "wrong # args: should be \"jb_setAgentJobGone agentJob\"");
}

int setAgentJobReset(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return agentJobCommand(interp, argc, argv, &AgentJob::reset,
                           "wrong # args: should be \"jb_setAgentJobReset agentJob\"");
}

int logMessage(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc != 7)
        return usage(interp,
                     "wrong # args: should be \"jb_logMessage agentJob startTime time programCounter "
                     "priority text\"");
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
    if (argc != 3)
        return usage(interp, "wrong # args: should be \"jb_logAgentJob agentJob text\"");
    std::time_t now = std::time(nullptr);
    // A line about an agent job that does not exist goes to the error
    // handler like any other failure.
    return reportFrame(
        interp, [&] { agentJobFromTclArgument(argv[1]).addLogMessage(LogMessage(now, -1, 3, argv[2])); }, false);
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
    return TCL_OK;
}
