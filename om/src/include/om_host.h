// Hosts (type 11): the computers the distribution manager administers, and
// the host console commands.
//
// A host owns its installations (association 19), databases (20), shared
// clients (31), releases (33), configuration (39) and per-console-user OS
// credentials (47), many-owns the packages distributed to it (34), and agent
// jobs depend on it (28). Hosts are created at the object model's start for
// every host the console's discovery knows (synchronizeWithConsole).
#pragma once

#include <tcl.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "om_auth.h"
#include "om_config.h"
#include "om_database.h"
#include "om_handle.h"
#include "om_link.h"
#include "om_package.h"
#include "om_product.h"

inline constexpr long kHostType = 11;

using DatabaseList = std::vector<Database>;
class AgentJob;  // om_job.h
using AgentJobList = std::vector<AgentJob>;

class HostRep : public NamedObjectRep {
public:
    // Blank for a load.
    HostRep() = default;
    // A new host (the identity is not read: a new number is taken): state 1,
    // both flags 0. The caller writes its row (Host::create does at once).
    HostRep(const ObjectID*, const std::string& hostName, const std::string& rpcAddress, const std::string& ftpAddress,
            long os, const std::string& osVersion);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;
    LinkObjectIDCollection* linkCollection(long association) override;
    // The OS credential set of the console user (exact comparison, the last
    // match in link order); OMMessage 87 (hostrep, line 209) when none.
    ConsoleUserHostAuthentication hostAuthentication() const;

    std::string hostName_;
    std::string RPCAddress_;
    std::string FTPAddress_;
    std::int32_t OS_ = 0;
    std::string OSVersion_;
    std::int32_t state_ = 1;
    std::int32_t isSKServer_ = 0;
    std::int32_t isDistributionHost_ = 0;
    LinkObjectIDCollection installations_;
    LinkObjectIDCollection databases_;
    LinkObjectIDCollection sharedClients_;
    LinkObjectIDCollection releases_;
    LinkObjectIDCollection packages_;
    LinkObjectIDCollection configuration_;
    LinkObjectIDCollection hostAuthentications_;
};

class Host : public NamedObject {
public:
    Host() = default;
    // The host of that name (exact comparison; the first row found);
    // OMMessage 87 when none.
    explicit Host(const std::string& name);
    explicit Host(const char* name) : Host(std::string(name)) { }
    // The host of that sequence number; 87 when none.
    explicit Host(long sequence);
    // Checked conversion (type 11; 88 otherwise).
    explicit Host(const NamedObject& other);
    // A handle on a representation just created; the first argument is not read.
    Host(int, HostRep* rep);

    // A new host with its row written at once.
    static Host create(const std::string& hostName, const std::string& rpcAddress, const std::string& ftpAddress,
                       long os, const std::string& osVersion);
    // Every host with a positive sequence number, in fetch order.
    static void all(std::vector<Host>& out);
    // Creates a host for every name the console's discovery lists (object
    // type 16385) that the repository does not have; nothing is deleted.
    static void synchronizeWithConsole();

    std::string hostName() const;
    std::string RPCAddress() const;
    std::string FTPAddress() const;
    long os() const;
    std::string osVersion() const;
    long state() const;
    long isSKServer() const;
    long isDistributionHost() const;
    void installations(InstallationList& out) const;
    void databases(DatabaseList& out) const;
    void sharedCorvanClients(SharedCorvanClientList& out) const;
    void releases(ReleaseList& out) const;
    void packages(PackageList& out) const;
    // The first configuration; OMMessage 87 (link, line 78) when none.
    HostConfiguration configuration() const;
    // Appends the agent jobs depending on the host (association 28, read
    // anew) in link order.
    void agentJobs(AgentJobList& out) const;
    // The console user's OS credential set on this host, created and linked
    // (rows written at once) when there is none.
    ConsoleUserHostAuthentication hostAuthentication() const;
    // The OS credentials resolved through the host's set, the console user's
    // default set and the machine-wide defaults.
    std::string osUsername() const;
    std::string osPassword() const;

    void setState(long state);
    void setOS(long os);
    void setOSVersion(const std::string& version);
    void setIsSKServer(long flag);
    void setRPCAddress(const std::string& address);
    void setFTPAddress(const std::string& address);
    // Sets the installation's machine type to 0, then links it.
    void addInstallation(const Installation& installation);
    void removeInstallation(const Installation& installation);
    void addDatabase(const Database& database);
    void removeDatabase(const Database& database);
    void addRelease(const Release& release);
    void setSharedCorvanClients(const SharedCorvanClientList& clients);
    void setPackages(const PackageList& packages);
    // Keeps exactly this configuration (the former ones are deleted).
    void setConfiguration(const HostConfiguration& configuration);
    // Deletes every configuration of the host.
    void removeConfigurations();
    void addHostAuthentication(const ConsoleUserHostAuthentication& authentication);
};

// The host's name as one Tcl list element.
std::ostream& operator<<(std::ostream& out, const Host& host);

// The host names the console's discovery cache lists, in its order.
void consoleHostNames(std::vector<std::string>& out);

// Registers rf_host, ho_isHostKnown and ho_databasesForHost in `interp`
// (TCL_OK). The credential commands are omRegisterCredentialCommands'.
int omRegisterHostCommands(Tcl_Interp* interp);
