// Hosts, their synchronisation with the console's discovery, and the host
// console commands.
#include "om_host.h"

#include <set>
#include <sstream>

#include "om_column.h"
#include "om_command.h"
#include "om_console.h"
#include "om_descriptor.h"
#include "om_domain.h"
#include "om_job.h"
#include "om_message.h"
#include "om_script.h"
#include "om_settings.h"
#include "om_start.h"
#include "zeole_variant.h"

namespace {

// Initialised at program start for its side effect: without the registered maker, createBlank
// could not build a host from its row.
[[maybe_unused]] const bool host_classes_registered = [] {
    NamedObjectRep::registerBlank(kHostType, []() -> NamedObjectRep* { return new HostRep; });
    return true;
}();

// Association numbers are shared by both ends of a link. For example, 28 is used here to find a
// host's agent jobs and in om_job.cpp for an agent job's host, so a number must be changed on both
// sides together.
constexpr long kHostInstallationsAssociation = 19;
constexpr long kHostDatabasesAssociation = 20;
constexpr long kHostAgentJobsAssociation = 28;
constexpr long kHostClientsAssociation = 31;
constexpr long kHostReleasesAssociation = 33;
constexpr long kHostPackagesAssociation = 34;
constexpr long kHostConfigurationAssociation = 39;
constexpr long kHostAuthenticationsAssociation = 47;
constexpr short kDiscoveredHostType = 16385;

// The way in for the setters and link changes of Host. The representation is fetched inside the
// change, and changeAndMark wraps the whole step, so a new setter should use this rather than
// write to the representation directly.
template <class F>
void changeHost(Host& host, F change)
{
    changeAndMark(host, [&] { change(repOf<HostRep>(host)); });
}

}  // namespace

// ---------------------------------------------------------- representation

HostRep::HostRep(const ObjectID*, const std::string& hostName, const std::string& rpcAddress,
                 const std::string& ftpAddress, long os, const std::string& osVersion)
    : NamedObjectRep(nullptr, kHostType), hostName_(hostName), RPCAddress_(rpcAddress), FTPAddress_(ftpAddress),
      OS_(static_cast<std::int32_t>(os)), OSVersion_(osVersion)
{
    // Called here because the base constructor cannot reach this class's override. The base has
    // already allocated id_, which the links need.
    setupLinks();
}

// The identifier columns of the base come first. A new persistent field needs a line here, or the
// visitor does not see it.
void HostRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(hostName_, "Host_hostName_");
    visitor.stringColumn(RPCAddress_, "Host_RPCAddress_");
    visitor.stringColumn(FTPAddress_, "Host_FTPAddress_");
    visitor.intColumn(OS_, "Host_OS_");
    visitor.stringColumn(OSVersion_, "Host_OSVersion_");
    visitor.intColumn(state_, "Host_state_");
    visitor.intColumn(isSKServer_, "Host_isSKServer_");
    visitor.intColumn(isDistributionHost_, "Host_isDistributionHost_");
}

// Ties each collection to this host's id_, so it must run again whenever a representation gets its
// identifier: the constructor does it for new hosts, load() for stored ones. Packages use
// kManyOwnerLink, unlike the other links here.
void HostRep::setupLinks()
{
    installations_.init(kOwnerLink, kHostInstallationsAssociation, id_, 0);
    databases_.init(kOwnerLink, kHostDatabasesAssociation, id_, 0);
    sharedClients_.init(kOwnerLink, kHostClientsAssociation, id_, 0);
    releases_.init(kOwnerLink, kHostReleasesAssociation, id_, 0);
    packages_.init(kManyOwnerLink, kHostPackagesAssociation, id_, 0);
    configuration_.init(kOwnerLink, kHostConfigurationAssociation, id_, 0);
    hostAuthentications_.init(kOwnerLink, kHostAuthenticationsAssociation, id_, 0);
}

// A link added to setupLinks belongs in this list too, or it cannot be found by its association
// number.
LinkObjectIDCollection* HostRep::linkCollection(long association)
{
    return linkOf(association,
                  {&installations_, &databases_, &sharedClients_, &releases_, &packages_, &configuration_,
                   &hostAuthentications_});
}

// Looks for the authentication of the current console user among those linked to this host. Having
// none raises OM_MSG_NO_OBJECT, which Host::hostAuthentication takes as the signal to create one.
ConsoleUserHostAuthentication HostRep::hostAuthentication() const
{
    ObjectIDList ids;
    // load() is not const, hence the cast in this const method.
    const_cast<LinkObjectIDCollection&>(hostAuthentications_).load(ids);
    std::string user = consoleUser();
    ConsoleUserHostAuthentication found;
    for (const ObjectID& id : ids) {
        ConsoleUserHostAuthentication a{NamedObject(id)};
        // The search does not stop at a match, so with two entries for the same user the later one
        // in the list is returned.
        if (a.consoleUser() == user)
            found = a;
    }
    if (found.isNull())
        omRaise(OM_MSG_NO_OBJECT, "hostrep", 209);
    return found;
}

// ------------------------------------------------------------------ handle

Host::Host(const std::string& name)
{
    // Callers that test for a host, such as synchronizeWithConsole and ho_isHostKnown, rely on
    // OM_MSG_NO_OBJECT coming out of this constructor for an unknown name.
    attach(kHostType, NamedObject(findByText(kHostType, "Host_hostName_", name)));
}

Host::Host(long sequence)
{
    attach(kHostType, NamedObject(findBySequence(kHostType, sequence)));
}

Host::Host(const NamedObject& other)
{
    attach(kHostType, other);
}

// Takes the first reference to a freshly made representation; the int only tells this constructor
// from the others.
Host::Host(int, HostRep* rep)
{
    attach(rep);
}

Host Host::create(const std::string& hostName, const std::string& rpcAddress, const std::string& ftpAddress, long os,
                  const std::string& osVersion)
{
    // The handle keeps the new object alive until its row is written. If insertRow throws, the
    // handle's destructor gives back the last reference, and the object, still kNew, is dropped
    // from the cache.
    Host host(0, new HostRep(nullptr, hostName, rpcAddress, ftpAddress, os, osVersion));
    host.insertRow();
    return host;
}

// Lists only hosts with a sequence number above 0, because allOfType filters on it.
void Host::all(std::vector<Host>& out)
{
    ObjectIDList ids;
    allOfType(kHostType, ids);
    appendHandles(ids, out);
}

// Appends the names the console has discovered to `out`, without clearing it. A result that is no
// array, or has no or more than two dimensions, adds nothing.
void consoleHostNames(std::vector<std::string>& out)
{
    zeole::Variant result;
    GetObjectList(kDiscoveredHostType, "", 1, 0, &result);
    const zeole::Variant& list = result.Deref();
    if (!list.IsArray())
        return;
    const zeole::SafeArray& array = list.Array();
    if (array.Dimensions() == 0 || array.Dimensions() > 2)
        return;
    // One dimension: every element; two: the first row, counting the second
    // index up.
    std::size_t counted = array.Dimensions() - 1;
    std::uint32_t count = array.ElementCount(counted);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::vector<std::int32_t> index;
        // Indexes start at each dimension's own lower bound. With bounds 1 to 1 and 0 to 2, the
        // loop reads (1,0), (1,1) and (1,2).
        for (std::size_t d = 0; d < array.Dimensions(); ++d)
            index.push_back(array.LowerBound(d) + (d == counted ? static_cast<std::int32_t>(i) : 0));
        zeole::Variant element, text;
        // An element that cannot be read or turned into text is skipped, and the remaining names
        // are still collected.
        if (array.GetElement(index, element) != zeole::Status::Ok)
            continue;
        if (zeole::ChangeType(element.Deref(), zeole::VarType::BStr, text) != zeole::Status::Ok)
            continue;
        out.push_back(text.BStr().Text());
    }
}

// Adds hosts the console knows and the store does not. Stored hosts the console no longer reports
// are left alone.
void Host::synchronizeWithConsole()
{
    std::vector<Host> stored;
    all(stored);
    std::set<std::string> known;
    for (const Host& h : stored)
        known.insert(h.hostName());
    std::vector<std::string> names;
    consoleHostNames(names);
    for (const std::string& name : names) {
        if (known.count(name))
            continue;
        try {
            Host found(name);  // hosts numbered 0 or below are not listed, but found by name
        } catch (const OMMessage& m) {
            // Only a missing host leads to a new row; other failures end the synchronisation, with
            // the hosts created so far already written.
            if (m.id() != OM_MSG_NO_OBJECT)
                throw;
            create(name, "", "", 0, "");
        }
        // Remembers the name, so that a repeat in the console's list is skipped without another
        // query.
        known.insert(name);
    }
}

std::string Host::hostName() const
{
    return repOf<HostRep>(*this)->hostName_;
}
std::string Host::RPCAddress() const
{
    return repOf<HostRep>(*this)->RPCAddress_;
}
std::string Host::FTPAddress() const
{
    return repOf<HostRep>(*this)->FTPAddress_;
}
long Host::os() const
{
    return repOf<HostRep>(*this)->OS_;
}
std::string Host::osVersion() const
{
    return repOf<HostRep>(*this)->OSVersion_;
}
long Host::state() const
{
    return repOf<HostRep>(*this)->state_;
}
long Host::isSKServer() const
{
    return repOf<HostRep>(*this)->isSKServer_;
}
long Host::isDistributionHost() const
{
    return repOf<HostRep>(*this)->isDistributionHost_;
}

namespace {

// Shared body of the association getters: the member pointer picks the collection, and its
// identifiers are turned into handles of the list's type.
template <class H>
void readAssociation(const Host& host, LinkObjectIDCollection HostRep::*member, std::vector<H>& out)
{
    ObjectIDList ids;
    (repOf<HostRep>(host)->*member).load(ids);
    appendHandles(ids, out);
}

}  // namespace

void Host::installations(InstallationList& out) const
{
    readAssociation(*this, &HostRep::installations_, out);
}
void Host::databases(DatabaseList& out) const
{
    readAssociation(*this, &HostRep::databases_, out);
}
void Host::sharedCorvanClients(SharedCorvanClientList& out) const
{
    readAssociation(*this, &HostRep::sharedClients_, out);
}
void Host::releases(ReleaseList& out) const
{
    readAssociation(*this, &HostRep::releases_, out);
}
void Host::packages(PackageList& out) const
{
    readAssociation(*this, &HostRep::packages_, out);
}

// A host has one configuration at most when it is set through setConfiguration, so the first link
// is enough.
HostConfiguration Host::configuration() const
{
    return HostConfiguration(NamedObject(repOf<HostRep>(*this)->configuration_.first()));
}

// HostRep keeps no collection for agent jobs. The link belongs to the agent job, whose host_ is a
// dependent link, so the holders of such links to this host are queried instead.
void Host::agentJobs(AgentJobList& out) const
{
    ObjectIDList ids;
    LinkObjectIDCollection::queryLinks(objectID(), kDependentLink, kHostAgentJobsAssociation, ids, 1);
    appendHandles(ids, out);
}

// Reading can write: when the console user has no authentication for this host yet, one is created
// and linked. Later calls then find it.
ConsoleUserHostAuthentication Host::hostAuthentication() const
{
    try {
        return repOf<HostRep>(*this)->hostAuthentication();
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
    }
    ConsoleUserHostAuthentication created(0, consoleUser());
    // This method is const, so the link is added through a second handle; both name the same
    // object.
    Host self = *this;
    self.addHostAuthentication(created);
    return created;
}

// Can add an authentication to the host, since hostAuthentication() creates a missing one. The
// same holds for osPassword().
std::string Host::osUsername() const
{
    return resolveCredential(hostAuthentication(), Credential::OSUsername);
}

std::string Host::osPassword() const
{
    return resolveCredential(hostAuthentication(), Credential::OSPassword);
}

void Host::setState(long state)
{
    changeHost(*this, [&](HostRep* r) { r->state_ = static_cast<std::int32_t>(state); });
}
void Host::setOS(long os)
{
    changeHost(*this, [&](HostRep* r) { r->OS_ = static_cast<std::int32_t>(os); });
}
void Host::setOSVersion(const std::string& version)
{
    changeHost(*this, [&](HostRep* r) { r->OSVersion_ = version; });
}
void Host::setIsSKServer(long flag)
{
    changeHost(*this, [&](HostRep* r) { r->isSKServer_ = static_cast<std::int32_t>(flag); });
}
void Host::setRPCAddress(const std::string& address)
{
    changeHost(*this, [&](HostRep* r) { r->RPCAddress_ = address; });
}
void Host::setFTPAddress(const std::string& address)
{
    changeHost(*this, [&](HostRep* r) { r->FTPAddress_ = address; });
}

void Host::addInstallation(const Installation& installation)
{
    changeHost(*this, [&](HostRep* r) {
        // The parameter is const, so the machine type is set through a copy of the handle. The
        // copy names the same installation, which therefore changes itself.
        Installation i = installation;
        i.setMachineType(0);
        r->installations_.add(i.objectID());
    });
}
void Host::removeInstallation(const Installation& installation)
{
    changeHost(*this, [&](HostRep* r) { r->installations_.remove(installation.objectID()); });
}
void Host::addDatabase(const Database& database)
{
    changeHost(*this, [&](HostRep* r) { r->databases_.add(database.objectID()); });
}
void Host::removeDatabase(const Database& database)
{
    changeHost(*this, [&](HostRep* r) { r->databases_.remove(database.objectID()); });
}
void Host::addRelease(const Release& release)
{
    changeHost(*this, [&](HostRep* r) { r->releases_.add(release.objectID()); });
}
// Replaces the whole list rather than adding to it; clients not in `clients` lose their link.
// setPackages works the same way.
void Host::setSharedCorvanClients(const SharedCorvanClientList& clients)
{
    changeHost(*this, [&](HostRep* r) { r->sharedClients_.set(idsOf(clients)); });
}
void Host::setPackages(const PackageList& packages)
{
    changeHost(*this, [&](HostRep* r) { r->packages_.set(idsOf(packages)); });
}
void Host::setConfiguration(const HostConfiguration& configuration)
{
    // Setting a list of one replaces any earlier configuration, which keeps the single link that
    // configuration() reads.
    changeHost(*this, [&](HostRep* r) { r->configuration_.set(idsOf(std::vector<HostConfiguration>{configuration})); });
}
void Host::removeConfigurations()
{
    changeHost(*this, [&](HostRep* r) { r->configuration_.set(ObjectIDList()); });
}
void Host::addHostAuthentication(const ConsoleUserHostAuthentication& authentication)
{
    changeHost(*this, [&](HostRep* r) { r->hostAuthentications_.add(authentication.objectID()); });
}

std::ostream& operator<<(std::ostream& out, const Host& host)
{
    return out << tclListElement(host.hostName());
}

// ---------------------------------------------------------------- commands

namespace {

// Copies the operating system and its version from a snapshot to a known host. The count of 4
// includes the command name, and argv[2] is not used.
int rfHost(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 4, 4, "rf_host hostName unused snapshotHandle"))
        return TCL_ERROR;
    // Runs inside the transaction of the script that calls it: it holds the
    // lock and reports nothing; its failures fail the calling evaluation.
    return omLockedCommand(interp, [&] {
        Host host{std::string(argv[1])};
        std::uint64_t handle = descriptorFromString(argv[3]);
        const TclDescriptor* snapshot = TclDescriptorTable::find(handle);
        // The host has been looked up by now, so an unknown host is reported before an unknown
        // snapshot handle.
        if (!snapshot) {
            omRaise(OM_MSG_NO_SNAPSHOT, "host", __LINE__, argv[3]);
        }
        host.setOS(osTypeFromString(snapshot->value("operatingSystem")));
        host.setOSVersion(snapshot->value("operatingSystemVersion"));
    });
}

// Answers by trying to build the handle: an unknown name gives "0" instead of an error, and other
// failures are still raised.
int hoIsHostKnown(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 2, 2, "ho_isHostKnown hostName"))
        return TCL_ERROR;
    return omModelCommand(interp, "host", 401, [&] {
        try {
            Host host{std::string(argv[1])};
        } catch (const OMMessage& m) {
            if (m.id() != OM_MSG_NO_OBJECT)
                throw;
            // TCL_STATIC lets Tcl keep the pointer without copying, which a literal allows. The
            // cast is there because Tcl_SetResult takes a non-const pointer.
            Tcl_SetResult(interp, const_cast<char*>("0"), TCL_STATIC);
            return;
        }
        Tcl_SetResult(interp, const_cast<char*>("1"), TCL_STATIC);
    });
}

// Returns the sequence numbers of the host's databases, each followed by a space: 12 and 15 give
// "12 15 ". A host without databases gives an empty result.
int hoDatabasesForHost(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 2, 2, "ho_databasesForHost hostName"))
        return TCL_ERROR;
    return omModelCommand(interp, "host", 477, [&] {
        Host host{std::string(argv[1])};
        DatabaseList databases;
        host.databases(databases);
        std::ostringstream text;
        for (const Database& d : databases)
            text << d.objectID().sequenceID_ << ' ';
        Tcl_AppendResult(interp, text.str().c_str(), nullptr);
    });
}

}  // namespace

int omRegisterHostCommands(Tcl_Interp* interp)
{
    Tcl_CreateCommand(interp, "rf_host", rfHost, nullptr, nullptr);
    Tcl_CreateCommand(interp, "ho_isHostKnown", hoIsHostKnown, nullptr, nullptr);
    Tcl_CreateCommand(interp, "ho_databasesForHost", hoDatabasesForHost, nullptr, nullptr);
    return TCL_OK;
}
