// The controls' Tcl interpreters, their console set-up and the Tcl steps of
// the object model's start and stop.
#include "dpk_interp.h"

#include <functional>
#include <memory>
#include <mutex>

#include "dpk_commands.h"
#include "dpk_database_commands.h"
#include "dpk_queue.h"
#include "dpk_reports.h"
#include "om_events.h"
#include "om_script.h"
#include "om_settings.h"
#include "om_start.h"
#include "zeconsole_settings.h"

namespace {

struct Extension {
    std::mutex lock;
    std::function<void(Tcl_Interp*)> extend;
};

Extension& extension()
{
    static Extension e;
    return e;
}

}  // namespace

TclInterpreter::TclInterpreter() : interp_(Tcl_CreateInterp())
{
    setUpConsoleInterpreter(interp_);
}

TclInterpreter::~TclInterpreter()
{
    Tcl_DeleteInterp(interp_);
}

int TclInterpreter::eval(const std::string& script)
{
    return Tcl_Eval(interp_, script.c_str());
}

int setUpConsoleInterpreter(Tcl_Interp* interp)
{
    std::string directory = consoleDirectory();
    Tcl_SetVar2(interp, "tcl_library", nullptr, directory.c_str(), TCL_GLOBAL_ONLY);
    // A missing or failing start file leaves its procedures undefined; the
    // commands are registered all the same. Without a console directory
    // there is no start file (never one at the file-system root).
    if (!directory.empty()) {
        std::string source = "source " + tclListElement(directory + "/" + zeconsole::kTclStartFileName);
        Tcl_Eval(interp, source.c_str());
        Tcl_ResetResult(interp);
    }
    registerAgentReportCommands(interp);
    registerConsoleCommands(interp);
    std::function<void(Tcl_Interp*)> extend;
    {
        std::lock_guard<std::mutex> guard(extension().lock);
        extend = extension().extend;
    }
    if (extend)
        extend(interp);
    return 0;
}

void setInterpreterExtension(std::function<void(Tcl_Interp*)> extend)
{
    std::lock_guard<std::mutex> guard(extension().lock);
    extension().extend = std::move(extend);
}

void initializeTcl()
{
    omPrepareTcl();
}

void shutdownTcl()
{
    ScriptQueue::instance().stop();
}

namespace {

// The console interpreter; made and deleted on the usage thread, read by
// exists() from any thread.
std::mutex consoleLock;
ConsoleTclInterpreter* consoleInterpreter = nullptr;

}  // namespace

ConsoleTclInterpreter::ConsoleTclInterpreter()
{
    initDatabaseCommands(interp());
}

ConsoleTclInterpreter::~ConsoleTclInterpreter() = default;

ConsoleTclInterpreter& ConsoleTclInterpreter::instance()
{
    std::lock_guard<std::mutex> guard(consoleLock);
    if (!consoleInterpreter)
        consoleInterpreter = new ConsoleTclInterpreter;
    return *consoleInterpreter;
}

void ConsoleTclInterpreter::release()
{
    std::unique_ptr<ConsoleTclInterpreter> gone;
    {
        std::lock_guard<std::mutex> guard(consoleLock);
        gone.reset(consoleInterpreter);
        consoleInterpreter = nullptr;
    }
}

bool ConsoleTclInterpreter::exists()
{
    std::lock_guard<std::mutex> guard(consoleLock);
    return consoleInterpreter != nullptr;
}

namespace {

// Every start of the object model takes these steps, and the usage thread
// evaluates in a TclInterpreter, once the control module is loaded.
[[maybe_unused]] const bool installed = [] {
    omSetTclSteps(&initializeTcl, &shutdownTcl);
    omSetUsageInterpreterFactory([] { return ConsoleTclInterpreter::instance().interp(); },
                                 [](Tcl_Interp*) { ConsoleTclInterpreter::release(); });
    return true;
}();

}  // namespace
