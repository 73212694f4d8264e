// The agent-report commands: what the agents find about hosts, databases,
// installations, shared clients, releases, configurations and packages,
// handed by the console's Tcl to the object model.
//
// Fifteen commands, registered in every interpreter of the controls before
// the console command table. Each checks its argument count and the shape of
// its lists first (a Tcl usage text and TCL_ERROR, nothing touched), then
// runs on the object model's command frame (omReportFrame): the lock for the
// whole command, a commit when it succeeds, its own work undone when it
// fails (TCL_ERROR, the failure reported with can-continue 0). A report
// about a host, release or package that does not exist is dropped (TCL_OK),
// created, or a failure, by the rule of each command. Words are data: they
// are compared, stored or list-quoted, never evaluated.
#pragma once

#include <tcl.h>

#include <cstddef>

// One report command's work: (interpreter, argument count, argument vector)
// to a Tcl completion code.
using AgentReportHandler = int (*)(Tcl_Interp* interp, int argc, const char* argv[]);

struct AgentReportCommand {
    const char* name;
    AgentReportHandler handler;
};

// The fifteen commands in their order of registration.
extern const AgentReportCommand kAgentReportCommands[15];

// The procedure Tcl calls for every report command: `clientData` is the
// command's entry of kAgentReportCommands; answers what its handler
// answers.
int agentReportCommand(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[]);

// Registers the fifteen commands in `interp`, in table order (a name
// registered before, such as a start-file procedure, is replaced).
void registerAgentReportCommands(Tcl_Interp* interp);

// The handlers (one file per group of reports).
int addHost(Tcl_Interp* interp, int argc, const char* argv[]);
int updateHost(Tcl_Interp* interp, int argc, const char* argv[]);
int updateInstallations(Tcl_Interp* interp, int argc, const char* argv[]);
int updateTablespaces(Tcl_Interp* interp, int argc, const char* argv[]);
int updateDatabases(Tcl_Interp* interp, int argc, const char* argv[]);
int setDatabaseState(Tcl_Interp* interp, int argc, const char* argv[]);
int setHostState(Tcl_Interp* interp, int argc, const char* argv[]);
int updateClients(Tcl_Interp* interp, int argc, const char* argv[]);
int updateRelease(Tcl_Interp* interp, int argc, const char* argv[]);
int con_setIsSharedCorvanServer(Tcl_Interp* interp, int argc, const char* argv[]);
int con_setVersion(Tcl_Interp* interp, int argc, const char* argv[]);
int con_setConflictResolution(Tcl_Interp* interp, int argc, const char* argv[]);
int con_setAllConfigurations(Tcl_Interp* interp, int argc, const char* argv[]);
int con_createPackageVolumeCallback(Tcl_Interp* interp, int argc, const char* argv[]);
int con_setPackageProgress(Tcl_Interp* interp, int argc, const char* argv[]);
