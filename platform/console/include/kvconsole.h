// kvconsole: a management console of our own (outside the system) that
// hosts one distribution task control the way the console does, for people
// and for tests:
//
//   the repository log-on from the environment or the settings store (never
//   from a command line) -> libdpkocx.so loaded by absolute path ->
//   DllRegisterServer -> DPK_StartConsole with the console's volume callback
//   -> a control made by ProgID (zeole::CreateInstance) -> sited over a page
//   (SetClientSite with a zeqtui::ControlSite) -> InitializeTask -> the
//   page's dialog through zeqtui::runModal -> on OK GetTaskState, Validate,
//   GenerateTcl -> the script run by the stand-in agent, whose reports are
//   piped to the console interpreter's zask_processTcl -> stop.
//
// The reports reach zask_processTcl through a named pipe: the work directory's
// "reports", named by KITVANE_AGENT_REPORTS before the object model starts
// ("zask on" must be set for its usage thread to read it). After the agent's
// reports the console writes one command of its own, which appends to the
// named pipe "kvconsole.end" of the output directory (KITVANE_OUTPUT_DIRECTORY,
// the work directory's "output"): when that pipe is closed, every report
// before it has been evaluated, and the object model can stop.
//
// Everything runs on the calling thread, which must be the GUI thread of a
// QApplication. One task runs at a time in a process (one console).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "zeconsole_agent.h"
#include "zeole_variant.h"

class QWidget;

namespace kvconsole {

// A failure of the console itself, its text numbered "KVC-n: ...".
class Error : public std::runtime_error {
public:
    Error(int number, const std::string& text);
    int number() const { return number_; }

private:
    int number_;
};

// The repository the console logs on to. Shown nowhere, logged nowhere.
struct RepositoryLogon {
    std::string user;
    std::string password;
    std::string service;
};

// The settings key and values of the log-on, and the environment variables
// that take their place when set.
inline constexpr char kConsoleKey[] = "SOFTWARE\\CORVAN\\Kitvane\\Console";
inline constexpr char kUserValue[] = "Repository User";
inline constexpr char kPasswordValue[] = "Repository Password";
inline constexpr char kServiceValue[] = "Repository Service";
inline constexpr char kUserVariable[] = "KITVANE_REPOSITORY_USER";
inline constexpr char kPasswordVariable[] = "KITVANE_REPOSITORY_PASSWORD";
inline constexpr char kServiceVariable[] = "KITVANE_REPOSITORY_SERVICE";

// Each value from its environment variable when that is set, else from the
// settings store. Throws Error 1 naming the value (never its content) when
// the user or the service is missing in both; the password may be empty.
RepositoryLogon ReadLogon();

// True when the object manager's setting "zask on" is a number other than 0.
bool ZaskOn();

// The module next to this library (libdpkocx.so in the directory of
// libzekvconsole.so): the default of TaskRun::module.
std::filesystem::path DefaultModule();

struct TaskRun {
    std::filesystem::path module;  // libdpkocx.so; must be absolute
    std::string progId;  // "DPK.DistPackCtrl.1" ...
    // An existing directory of the caller's: the report pipe, the job script,
    // the agent's record "agent.calls", the output directory "output".
    std::filesystem::path workDirectory;
    // The stand-in agent's host description; empty: the script is generated
    // but not run.
    std::filesystem::path hostDescription;
    zeole::Variant taskState;  // a state saved before, or empty for a new task
    std::string consoleUser;  // the console's user given to the object model
    std::chrono::milliseconds timeout = std::chrono::seconds(30);  // agent, and reports after it
    QWidget* parent = nullptr;  // the page dialog's parent
};

enum class Outcome {
    Cancelled,  // the page was not ended with OK
    Refused,  // GetTaskState, Validate or GenerateTcl answered FALSE (errors)
    Generated,  // the script was generated; no host description to run it on
    Ran,  // the agent ran the script (exit code 0) and its reports were processed
    AgentFailed  // the agent ended with another exit code; its reports were processed
};

struct TaskResult {
    Outcome outcome = Outcome::Cancelled;
    zeole::Variant taskState;  // GetTaskState's answer after OK
    std::vector<std::string> errors;  // the control's messages when refused
    std::string script;  // GenerateTcl's script
    zeconsole::AgentRun agent;  // the agent's run (Ran, AgentFailed)
    // The console interpreter's tally of the agent's reports (with "zask
    // on"): how many it took up (evaluated or refused), how many it refused.
    long reports = 0;
    long refusedReports = 0;
};

// The text of a failed start of the object model: the log-on and the
// call interface's error found in the texts `shown` to the user while it
// started ("CVN-01017: ..."), and the setting to correct (the password or
// user for a refused log-on, else the service); without such an error the
// last text shown.
std::string StartFailure(const RepositoryLogon& logon, const std::vector<std::string>& shown);

// Runs one task as described above. Throws Error: 1 no log-on, 2 a relative
// or unloadable module, 3 the module refused registration or its start,
// 4 the ProgID makes no control, 5 the work directory or its pipes cannot
// be made, or another run holds the work directory (named by its process),
// 6 the reports were not taken up or evaluated within the timeout ("zask
// on" not set, no console start file, or the time ran out), 9 the host
// description cannot be read (before the page); std::runtime_error of the
// agent's runner (its timeout). The object model is stopped and the
// registration revoked whatever happens.
TaskResult RunTask(const TaskRun& run);

// A task state as the text a console saves (its one element), and back.
std::string StateText(const zeole::Variant& state);
zeole::Variant StateFromText(const std::string& text);

// The program's command line: kvconsole [--work DIR] [--host FILE]
// [--state FILE] [--module PATH] [--timeout SECONDS] [--headless]
// [--step T (--set ID=TEXT | --row ID=N | --click ID)...]... PROGID.
struct Arguments {
    TaskRun run;
    std::filesystem::path work;  // empty: a new directory, removed at the end
    std::filesystem::path stateFile;
    bool headless = false;  // offscreen: every window answered by the script
    bool timeoutGiven = false;  // --timeout bounds a person's windows too
    // The script's words in order (option, value), checked when read.
    std::vector<std::pair<std::string, std::string>> script;
};

// Exit statuses of the program.
inline constexpr int kExitDone = 0;  // the task was generated, or ran with every agent report taken
// Refused, cancelled, unanswered or failed (KVC-1..6, 9), or agent reports
// refused by the console.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;  // a wrong call (KVC-7)
inline constexpr int kExitNoDisplay = 3;  // no display to show the windows on (KVC-8)

// Reads the command line into `arguments` (needs no display). Returns
// nothing when the program goes on, else its exit status: 0 after --help,
// 2 after a wrong call (KVC-7 on the error stream).
std::optional<int> ParseArguments(int argc, const char* const* argv, Arguments& arguments);
// Before the application is made: sets the offscreen platform when run
// headless; without a display answers kExitNoDisplay after KVC-8 on the
// error stream (Qt would end the process).
std::optional<int> PrepareDisplay(const Arguments& arguments);
// The program's run once its arguments are read and the application made:
// its windows answered by the script, or on a display without one by a
// person (each window bounded by --timeout when given). Answers the exit
// status.
int Main(const Arguments& arguments);

}  // namespace kvconsole
