// The stand-in agent: a Tcl script of ours (tcl/agent.tcl) that plays a
// managed host's agent for tests and for the console program. It runs one
// agent job script the way an agent's job runner would, answers the agent
// commands from a host description file, and writes every text an agent
// sends to the console to standard output, one complete Tcl command per
// report, ready for the console's zask_processTcl.
//
// RunStandInAgent starts tclsh8.6 on that script in a child process, with an
// argument vector (never a shell), in a directory of the caller's choosing,
// and collects what it writes. A run that outlives its timeout is killed
// and reported as an error naming the timeout.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zeconsole {

// What one run of the stand-in agent produced.
struct AgentRun {
    int exitCode = -1;  // the process's exit status (0: the job ran)
    std::string output;  // standard output: the reports for the console
    std::string errors;  // standard error
};

// The Tcl 8.6 shell the stand-in agent runs in, and the agent's script.
std::filesystem::path TclShell();
std::filesystem::path StandInAgentScript();
// The database client a host description names as the agent's sqlClient
// (the kvsql program of this build).
std::filesystem::path StandInSqlClient();

// Runs the stand-in agent in `directory` (which must exist; the agent
// writes its record of calls, "agent.calls", there) on `jobScript` with the
// host description `hostDescription`. Throws std::runtime_error when the
// process cannot be started, or when it has not ended after `timeout`
// (the process is killed; the text names the timeout in seconds).
AgentRun RunStandInAgent(const std::filesystem::path& directory, const std::filesystem::path& hostDescription,
                         const std::filesystem::path& jobScript,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The general form: runs TclShell() with `arguments` (the script first) in
// `directory` under the same timeout rule.
AgentRun RunTclShell(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace zeconsole
