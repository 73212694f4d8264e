// Event registration with the console's event control and the usage thread.
#include "om_events.h"

#include <tcl.h>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "om_console.h"
#include "om_message.h"
#include "om_settings.h"
#include "om_start.h"
#include "om_tcl_commands.h"
#include "zeconsole_settings.h"

namespace {

// The ProgID sent with registrations and flushes. registerEventInterests and startUsageReporting
// each set it before they register, so later calls go out under the handler set last.
std::string& handlerProgId()
{
    static std::string id = kEventNotificationHandler;
    return id;
}

// Calls `method` of the event control with `args`; 226 when it says FALSE.
void callEventControl(const char* method, std::vector<zeole::Variant>& args)
{
    zeole::DispatchDriver driver;
    attachActiveObject(driver, kEventCtrlProgId);
    zeole::Variant answer = driver.InvokeMethod(dispatchID(driver, method), args);
    if (!consoleAnswerIsTrue(answer))
        throwConsoleError(driver);
}

// Lets set-up go on without a console: OM_MSG_CONSOLE_UNREACHABLE is swallowed, while other
// failures still reach the caller.
template <typename F>
void ignoringConsoleMissing(F body)
{
    try {
        body();
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_CONSOLE_UNREACHABLE)
            throw;
    }
}

// The usage thread and the interpreter it evaluates in.
struct Usage {
    // Guards the fields below, which the usage thread shares with the callers that start and stop
    // it.
    std::mutex lock;
    std::thread thread;
    // Non-null only while the interpreter may be cancelled. The thread clears it under the lock
    // before deleting the interpreter, so stopConsoleServices cannot cancel a deleted one.
    Tcl_Interp* interp = nullptr;
    bool stopping = false;
};

Usage& usage()
{
    static Usage u;
    return u;
}

struct UsageFactory {
    std::mutex lock;
    std::function<Tcl_Interp*()> make;
    std::function<void(Tcl_Interp*)> drop;
};

UsageFactory& usageFactory()
{
    static UsageFactory f;
    return f;
}

// The landed set-up without a factory: core and transaction commands, then
// the start file.
Tcl_Interp* plainUsageInterpreter(const std::string& startFile, int& code)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    omRegisterCoreCommands(interp);
    omRegisterTransactionCommands(interp);
    // Without a start file `code` keeps the caller's TCL_OK; a start file that fails makes
    // usageThread skip the usage command.
    if (!startFile.empty() && std::filesystem::exists(startFile))
        code = Tcl_EvalFile(interp, startFile.c_str());
    return interp;
}

// Makes, uses and deletes the interpreter all in this thread, because Tcl ties an interpreter to
// the thread that created it.
void usageThread(std::string startFile)
{
    Usage& u = usage();
    std::function<Tcl_Interp*()> make;
    std::function<void(Tcl_Interp*)> drop;
    {
        std::lock_guard<std::mutex> guard(usageFactory().lock);
        // Both functions are copied under one lock, so an interpreter is dropped by the partner of
        // the function that made it, even if the factory is replaced meanwhile.
        make = usageFactory().make;
        drop = usageFactory().drop;
    }
    {
        std::lock_guard<std::mutex> guard(u.lock);
        if (u.stopping)
            return;
    }
    int code = TCL_OK;
    Tcl_Interp* interp = make ? make() : plainUsageInterpreter(startFile, code);
    bool stopping;
    {
        std::lock_guard<std::mutex> guard(u.lock);
        u.interp = interp;
        // A stop that came while the interpreter was being made found `interp` null and had
        // nothing to cancel. Reading the flag in the same locked step that publishes `interp`
        // catches that case.
        stopping = u.stopping;
    }
    if (code == TCL_OK && !stopping)
        code = Tcl_Eval(interp, "zask_processTcl\n");
    if (code != TCL_OK && !Tcl_Canceled(interp, 0))
        std::cerr << "Kitvane: usage reporting ended: " << Tcl_GetStringResult(interp) << '\n';
    {
        std::lock_guard<std::mutex> guard(u.lock);
        u.interp = nullptr;
    }
    if (drop)
        drop(interp);
    else
        Tcl_DeleteInterp(interp);
    Tcl_FinalizeThread();
}

}  // namespace

std::string eventHandlerProgId()
{
    return handlerProgId();
}

void RegisterEventInterest(const std::string& path)
{
    std::vector<zeole::Variant> args{zeole::Variant(handlerProgId()), zeole::Variant(path), zeole::Variant("*")};
    callEventControl("RegisterEventInterest", args);
}

void FlushNotificationQueue()
{
    zeole::Variant count{std::int32_t{0}};
    // The count is passed by reference, as a 32-bit integer the control can write to; its value is
    // not used afterwards.
    std::vector<zeole::Variant> args{zeole::Variant(handlerProgId()), zeole::Variant::Ref(count, zeole::VarType::I4)};
    callEventControl("FlushNotificationQueue", args);
}

void registerEventInterests()
{
    handlerProgId() = kEventNotificationHandler;
    ignoringConsoleMissing([] { RegisterEventInterest("/corvan/host/fault/updown"); });
    ignoringConsoleMissing([] { RegisterEventInterest("/corvan/kitvn/internal/alert"); });
    FlushNotificationQueue();
}

void startUsageReporting()
{
    if (omSettings().zaskOn == 0)
        return;
    omPrepareTcl();
    Usage& u = usage();
    {
        std::lock_guard<std::mutex> guard(u.lock);
        // A thread stays joinable until stopConsoleServices joins it, so a second call starts no
        // second thread, even when the script has already ended.
        if (!u.thread.joinable()) {
            u.stopping = false;
            u.thread = std::thread(usageThread, zeconsole::TclStartFile());
        }
    }
    handlerProgId() = kUsageEventHandler;
    ignoringConsoleMissing([] { RegisterEventInterest("/corvan/zask/usageinfo"); });
}

void omSetUsageInterpreterFactory(std::function<Tcl_Interp*()> make, std::function<void(Tcl_Interp*)> drop)
{
    std::lock_guard<std::mutex> guard(usageFactory().lock);
    usageFactory().make = std::move(make);
    usageFactory().drop = std::move(drop);
}

void stopConsoleServices()
{
    Usage& u = usage();
    {
        std::lock_guard<std::mutex> guard(u.lock);
        if (!u.thread.joinable())
            return;
        u.stopping = true;
        // Tcl_CancelEval may be called from another thread. TCL_CANCEL_UNWIND keeps a `catch` in
        // the script from swallowing the cancellation.
        if (u.interp)
            Tcl_CancelEval(u.interp, nullptr, nullptr, TCL_CANCEL_UNWIND);
    }
    // The usage script may be waiting for the object-model lock: give up this
    // thread's levels while it finishes.
    int levels = omLockSection().leaveAll();
    // Joined without holding u.lock, because the thread takes that lock again to clear `interp`
    // before it ends.
    u.thread.join();
    omLockSection().enterLevels(levels);
}

bool usageThreadRunning()
{
    std::lock_guard<std::mutex> guard(usage().lock);
    return usage().thread.joinable();
}
