// The console command table: the thirty-one commands through which the
// console's Tcl and the agents' reports reach the object model (transactions,
// errors, snapshots of hosts, agent-job and run reports, credentials, shared
// clients, connect strings, the script queue and `sleep`), each named with
// the registration that provides it.
//
// Every interpreter of the controls gets the whole table after the
// agent-report commands (setUpConsoleInterpreter). The object model's command
// sets register their commands in one call each; registerConsoleCommands runs
// each registration once, in the order of the table's first use of it.
#pragma once

#include <tcl.h>

#include <array>
#include <chrono>

// One entry: a command name and the registration that creates it (among
// others of the same set).
struct ConsoleCommand {
    const char* name;
    int (*registration)(Tcl_Interp* interp);
};

// The table in its fixed order (er_error ... sleep).
extern const std::array<ConsoleCommand, 31> consoleCommandTable;

// Registers every command of the table in `interp` (a name that is already a
// command is replaced). The registrations create no command outside the
// table.
void registerConsoleCommands(Tcl_Interp* interp);

// Registers `gn_queue` (the script queue) in `interp` (TCL_OK).
int registerQueueCommand(Tcl_Interp* interp);
// Registers `sleep` in `interp` (TCL_OK).
int registerSleepCommand(Tcl_Interp* interp);

// Tcl command `sleep seconds`: suspends the calling thread for the seconds
// as C atoi reads them (a word that is no number, or a negative number,
// sleeps 0). No lock is taken or left. The wait ends early when the
// evaluation is cancelled (the object model's stop cancels the usage
// thread's and the queue worker's evaluation): then TCL_ERROR with Tcl's
// cancel message. Otherwise an empty result and TCL_OK. Without exactly one
// argument: a usage error.
int sleepCommand(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);

// The clock `sleep` reads and waits on: steady time, and a wait in Tcl's
// notifier for at most the given time (a cancel from another thread alerts
// it). A test installs a clock of its own and restores the one returned.
struct SleepClock {
    std::chrono::steady_clock::time_point (*now)();
    void (*wait)(std::chrono::microseconds most);
};
SleepClock setSleepClock(SleepClock clock);
