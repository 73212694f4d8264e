// The console command table and its registration, and the command `sleep`.
#include "dpk_commands.h"

#include <chrono>
#include <cstdlib>

#include "dpk_queue.h"
#include "om_auth.h"
#include "om_command.h"
#include "om_config.h"
#include "om_database.h"
#include "om_descriptor.h"
#include "om_host.h"
#include "om_job.h"
#include "om_script.h"
#include "om_start.h"
#include "om_tcl_commands.h"

// Ties the console's command names to the functions that create them, installs them in an
// interpreter, and implements `sleep`. registerConsoleCommands walks the table, whose entries
// include the two registrations defined here for gn_queue and sleep. sleepCommand computes a
// deadline and then alternates between looking for a cancel and waiting for the time left. It
// reads time and waits through sleepClock, one variable shared by all interpreters, which
// setSleepClock exchanges.
const std::array<ConsoleCommand, 31> consoleCommandTable{{
    {"er_error", omRegisterCoreCommands},
    {"xa_OMStartTransaction", omRegisterTransactionCommands},
    {"xa_OMCommitTransaction", omRegisterTransactionCommands},
    {"xa_OMAbortTransaction", omRegisterTransactionCommands},
    {"dg_trace", omRegisterScriptCommands},
    {"rf_processSnapshot", omRegisterDescriptorCommands},
    {"rf_deleteProcessedSnapshot", omRegisterDescriptorCommands},
    {"rf_host", omRegisterHostCommands},
    {"tm_getCurrentTime", omRegisterScriptCommands},
    {"jb_runAt", omRegisterJobCommands},
    {"jb_logMessage", omRegisterJobCommands},
    {"jb_runDone", omRegisterJobCommands},
    {"jb_setAgentJobStatus", omRegisterJobCommands},
    {"jb_logAgentJob", omRegisterJobCommands},
    {"jb_setAgentJobGone", omRegisterJobCommands},
    {"jb_setAgentJobReset", omRegisterJobCommands},
    {"jb_getUnfinishedAgentJobListForHost", omRegisterJobCommands},
    {"sc_databaseAuthentication", omRegisterCredentialCommands},
    {"ho_databasesForHost", omRegisterHostCommands},
    {"sc_hostAuthentication", omRegisterCredentialCommands},
    {"sc_defaultHostAuthentication", omRegisterCredentialCommands},
    {"ho_isHostKnown", omRegisterHostCommands},
    {"sc_defaultDatabaseAuthentication", omRegisterCredentialCommands},
    {"cl_addClient", omRegisterClientCommands},
    {"cl_removeClient", omRegisterClientCommands},
    {"sg_corvanIniValue", omRegisterScriptCommands},
    {"wg_setConnectString", omRegisterDatabaseCommands},
    {"gn_queue", registerQueueCommand},
    {"mc_isDPKSimplified", omRegisterCoreCommands},
    {"rp_connectString", omRegisterCoreCommands},
    {"sleep", registerSleepCommand},
}};

void registerConsoleCommands(Tcl_Interp* interp)
{
    for (std::size_t i = 0; i < consoleCommandTable.size(); ++i) {
        auto registration = consoleCommandTable[i].registration;
        bool earlier = false;
        // Entries of one set share a function pointer, so a match further up means the set is
        // already registered. omRegisterTransactionCommands runs at index 1 and is skipped at 2
        // and 3.
        for (std::size_t j = 0; j < i && !earlier; ++j)
            earlier = consoleCommandTable[j].registration == registration;
        if (!earlier)
            registration(interp);
    }
}

int registerQueueCommand(Tcl_Interp* interp)
{
    Tcl_CreateCommand(interp, "gn_queue", gn_queue, nullptr, nullptr);
    return TCL_OK;
}

int registerSleepCommand(Tcl_Interp* interp)
{
    Tcl_CreateCommand(interp, "sleep", sleepCommand, nullptr, nullptr);
    return TCL_OK;
}

namespace {

using Clock = std::chrono::steady_clock;

void notifierWait(std::chrono::microseconds most)
{
    // Tcl_Time holds whole seconds and the remaining microseconds: 2500000 becomes 2 and 500000.
    Tcl_Time wait{static_cast<long>(most.count() / 1000000), static_cast<long>(most.count() % 1000000)};
    Tcl_WaitForEvent(&wait);
}

SleepClock sleepClock{&Clock::now, &notifierWait};

// True (with Tcl's message as the result) once the evaluation on this thread
// has been cancelled. A cancel from another thread marks an asynchronous
// handler of this thread; running the ready handlers makes it visible.
bool cancelled(Tcl_Interp* interp)
{
    if (Tcl_AsyncReady())
        Tcl_AsyncInvoke(interp, TCL_OK);
    return Tcl_Canceled(interp, TCL_LEAVE_ERR_MSG) == TCL_ERROR;
}

}  // namespace

int sleepCommand(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 2, 2, "sleep seconds"))
        return TCL_ERROR;
    // atoi stops at the first character that does not fit, so "2.9" sleeps 2 seconds.
    long long seconds = std::atoi(argv[1]);
    if (seconds < 0)
        seconds = 0;
    // The end is fixed once, so waits that return early do not lengthen the sleep.
    const Clock::time_point end = sleepClock.now() + std::chrono::seconds(seconds);
    // Cleared before the loop, because a cancel found there leaves its message in the result,
    // which must survive the return.
    Tcl_ResetResult(interp);
    // The thread waits in Tcl's notifier, which a cancel from another thread
    // alerts, so the wait ends at once when the object model stops.
    for (;;) {
        // Looked at before the time, so even `sleep 0` reports a cancel that is already pending,
        // as does a sleep cancelled during its last wait.
        if (cancelled(interp))
            return TCL_ERROR;
        // The cast drops fractions, so a rest below one microsecond counts as elapsed.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - sleepClock.now());
        if (left.count() <= 0)
            return TCL_OK;
        // May return early for an unrelated event; the loop then waits for the rest. A 5 second
        // sleep woken after 2 seconds waits 3 more.
        sleepClock.wait(left);
    }
}

// Exchanges both functions as a pair, since they must agree: if wait does not move the time that
// now reports, a sleep longer than 0 ends only by a cancel.
SleepClock setSleepClock(SleepClock clock)
{
    const SleepClock previous = sleepClock;
    sleepClock = clock;
    return previous;
}
