// Registration of the agent-report commands.
#include "dpk_reports.h"

// Binds command names to handlers through one shared Tcl procedure. Registration passes the
// address of a table row as client data, and agentReportCommand casts it back to call that row's
// handler.
const AgentReportCommand kAgentReportCommands[15] = {
    {"addHost", addHost},
    {"updateHost", updateHost},
    {"updateInstallations", updateInstallations},
    {"updateTablespaces", updateTablespaces},
    {"updateDatabases", updateDatabases},
    {"setDatabaseState", setDatabaseState},
    {"setHostState", setHostState},
    {"updateClients", updateClients},
    {"updateRelease", updateRelease},
    {"con_setIsSharedCorvanServer", con_setIsSharedCorvanServer},
    {"con_setVersion", con_setVersion},
    {"con_setConflictResolution", con_setConflictResolution},
    {"con_setAllConfigurations", con_setAllConfigurations},
    {"con_createPackageVolumeCallback", con_createPackageVolumeCallback},
    {"con_setPackageProgress", con_setPackageProgress},
};

int agentReportCommand(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return static_cast<const AgentReportCommand*>(clientData)->handler(interp, argc, argv);
}

void registerAgentReportCommands(Tcl_Interp* interp)
{
    // Bound by reference because Tcl keeps the address: a copy would be gone after the loop. The
    // const_cast only fits ClientData; the row is read as const again. Nothing is allocated, so no
    // delete procedure.
    for (const AgentReportCommand& c : kAgentReportCommands)
        Tcl_CreateCommand(interp, c.name, agentReportCommand, const_cast<AgentReportCommand*>(&c), nullptr);
}
