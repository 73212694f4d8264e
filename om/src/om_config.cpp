// Configurations, shared configurations and shared clients, and the console
// commands cl_addClient and cl_removeClient.
#include "om_config.h"

#include <cstdlib>
#include <ctime>

#include "om_column.h"
#include "om_command.h"
#include "om_descriptor.h"
#include "om_domain.h"
#include "om_host.h"
#include "om_message.h"
#include "om_script.h"

namespace {

// Registers one factory for each type number during static initialisation. The bool exists only to
// give the registrations an initialiser to run in, hence maybe_unused. The factories use the
// default constructors, not the ones that take a name or a selector argument.
[[maybe_unused]] const bool config_classes_registered = [] {
    NamedObjectRep::registerBlank(kSharedClientType, []() -> NamedObjectRep* { return new SharedCorvanClientRep; });
    NamedObjectRep::registerBlank(kSharedConfigurationType,
                                  []() -> NamedObjectRep* { return new SharedCorvanConfigurationRep; });
    NamedObjectRep::registerBlank(kConsoleConfigurationType,
                                  []() -> NamedObjectRep* { return new ConsoleConfigurationRep; });
    NamedObjectRep::registerBlank(kHostConfigurationType, []() -> NamedObjectRep* { return new HostConfigurationRep; });
    NamedObjectRep::registerBlank(kConsoleSettingType,
                                  []() -> NamedObjectRep* { return new ConsoleSharedCorvanSettingRep; });
    NamedObjectRep::registerBlank(kVCEndPointType, []() -> NamedObjectRep* { return new VirtualCircuitEndPointRep; });
    return true;
}();

// These numbers tell the links apart, so the code that sets up a link and the code that queries it
// must use the same one. A shared configuration's clients have two numbers: 41 when its kind is 0,
// and 40 otherwise.
constexpr long kClientInstallations = 30;
constexpr long kHostClients = 31;
constexpr long kClientsOfOtherKinds = 40;
constexpr long kClientsOfKind0 = 41;
constexpr long kGlobalSharedConfigurations = 42;
constexpr long kConfigurationProducts = 43;
constexpr long kConsoleSettings = 44;
constexpr long kSettingHost = 45;

// The range test keeps a stored value below 0 or above 2 from indexing outside the table; such a
// value prints as UNKNOWN.
const char* sharingName(long sharing)
{
    static const char* names[] = {"SHARED", "LOCAL", "DISCONNECTED"};
    return sharing >= 0 && sharing < 3 ? names[sharing] : "UNKNOWN";
}

}  // namespace

// ------------------------------------------------------ conflict resolution

std::uint32_t ConflictResolution::parse(const std::string& administrator, const std::string& mandatory,
                                        const std::string& sharing)
{
    // The words are compared exactly, including case, and an unknown word raises no error.
    // Anything but ADMINISTRATOR means user, anything but MANDATORY means optional, and any
    // sharing word other than SHARED or LOCAL becomes 2, DISCONNECTED. For example,
    // "ADMINISTRATOR", "" and "LOCAL" give an administrator's optional setting with sharing 1.
    ConflictResolution r;
    r.setAdministrator(administrator == "ADMINISTRATOR");
    r.setMandatory(mandatory == "MANDATORY");
    r.setSharing(sharing == "SHARED" ? 0 : sharing == "LOCAL" ? 1 : 2);
    return r.word();
}

// Prints the sharing word before the mandatory word, while parse takes them the other way round,
// so the printed words can't be passed on in the same order.
std::ostream& operator<<(std::ostream& out, const ConflictResolution& r)
{
    return out << "{" << (r.isAdministrator() ? "ADMINISTRATOR" : "USER") << " " << sharingName(r.sharing()) << " "
               << (r.isMandatory() ? "MANDATORY" : "OPTIONAL") << "}";
}

// ------------------------------------------------------------ shared client

SharedCorvanClientRep::SharedCorvanClientRep(int) : NamedObjectRep(nullptr, kSharedClientType)
{
    // The links are initialised with id_, a member of the base class, so this has to follow the
    // base constructor.
    setupLinks();
}

// The base columns come first, then this class's own. RowCursor numbers the columns and RowImage
// saves the values in this order, so it must not vary between visits. The installations are
// missing here because they are kept as links, not as a column.
void SharedCorvanClientRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(name_, "SKClient_name_");
    visitor.intColumn(os_, "SKClient_os_");
    visitor.stringColumn(osver_, "SKClient_osver_");
}

void SharedCorvanClientRep::setupLinks()
{
    installations_.init(kOwnerLink, kClientInstallations, id_, 0);
}

// The argument is ignored and only selects the constructor that makes a new object. Name, system
// and version are filled in afterwards through the setters.
SharedCorvanClient::SharedCorvanClient(long)
{
    attach(new SharedCorvanClientRep(0));
}

SharedCorvanClient::SharedCorvanClient(const NamedObject& other)
{
    attach(kSharedClientType, other);
}

std::string SharedCorvanClient::name() const
{
    return repOf<SharedCorvanClientRep>(*this)->name_;
}
long SharedCorvanClient::os() const
{
    return repOf<SharedCorvanClientRep>(*this)->os_;
}
std::string SharedCorvanClient::osver() const
{
    return repOf<SharedCorvanClientRep>(*this)->osver_;
}

void SharedCorvanClient::installations(InstallationList& out) const
{
    ObjectIDList ids;
    repOf<SharedCorvanClientRep>(*this)->installations_.load(ids);
    appendHandles(ids, out);
}

// The client keeps no link of its own to the host, so the host's owner link is searched by the
// client's id. A client not yet given to a host has no result and raises OM_MSG_NO_OBJECT.
Host SharedCorvanClient::host() const
{
    ObjectIDList ids;
    LinkObjectIDCollection::queryLinks(objectID(), kOwnerLink, kHostClients, ids, 1);
    if (ids.isEmpty())
        omRaise(OM_MSG_NO_OBJECT, "link", 78);
    return Host(NamedObject(ids.first()));
}

// The setters here change the representation inside changeAndMark; an assignment made outside it
// would bypass the marking.
void SharedCorvanClient::setName(const std::string& name)
{
    changeAndMark(*this, [&] { repOf<SharedCorvanClientRep>(*this)->name_ = name; });
}

void SharedCorvanClient::setOS(long os)
{
    changeAndMark(*this, [&] { repOf<SharedCorvanClientRep>(*this)->os_ = static_cast<std::int32_t>(os); });
}

void SharedCorvanClient::setOSVersion(const std::string& version)
{
    changeAndMark(*this, [&] { repOf<SharedCorvanClientRep>(*this)->osver_ = version; });
}

// Each installation gets machine type 1 before it is linked to the client. The loop copies the
// handles because the list is const and setMachineType needs a non-const one.
void SharedCorvanClient::setInstallations(const InstallationList& installations)
{
    changeAndMark(*this, [&] {
        for (Installation i : installations)
            i.setMachineType(1);
        repOf<SharedCorvanClientRep>(*this)->installations_.set(idsOf(installations));
    });
}

// Looks up the host while printing, so a client without a host raises here instead of printing an
// empty element.
std::ostream& operator<<(std::ostream& out, const SharedCorvanClient& client)
{
    return out << "{" << client.host() << " " << tclListElement(client.name()) << "}";
}

// ----------------------------------------------------- shared configuration

SharedCorvanConfigurationRep::SharedCorvanConfigurationRep(const std::string& name, long os)
    : NamedObjectRep(nullptr, kSharedConfigurationType), name_(name), OS_(static_cast<std::int32_t>(os))
{
    setupLinks();
}

// SKSetting_ is stored as one integer, the packed word that ConflictResolution reads. Products and
// clients are links and have no column.
void SharedCorvanConfigurationRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(name_, "SKConfig_name_");
    visitor.intColumn(OS_, "SKConfig_OS_");
    visitor.intColumn(SKSetting_, "SKConfig_SKSetting_");
    visitor.intColumn(kind_, "SKConfig_kind_");
}

// Both client links are set up whatever the kind, because the kind can still change after
// construction.
void SharedCorvanConfigurationRep::setupLinks()
{
    products_.init(kManyOwnerLink, kConfigurationProducts, id_, 0);
    clients40_.init(kBreakableLink, kClientsOfOtherKinds, id_, 0);
    clients41_.init(kBreakableLink, kClientsOfKind0, id_, 0);
}

// The kind chooses the link, so it must be settled before clients are stored. Clients set while
// the kind is 0 go under 41; after a change to kind 1 this returns the link for 40, and they are
// no longer found through it.
LinkObjectIDCollection& SharedCorvanConfigurationRep::clients()
{
    return kind_ == 0 ? clients41_ : clients40_;
}

// The int is ignored and only tells this constructor from the others. The new object is attached
// without inserting a row here.
SharedCorvanConfiguration::SharedCorvanConfiguration(int, const std::string& name, long os)
{
    attach(new SharedCorvanConfigurationRep(name, os));
}

SharedCorvanConfiguration::SharedCorvanConfiguration(const NamedObject& other)
{
    attach(kSharedConfigurationType, other);
}

std::string SharedCorvanConfiguration::name() const
{
    return repOf<SharedCorvanConfigurationRep>(*this)->name_;
}
long SharedCorvanConfiguration::OS() const
{
    return repOf<SharedCorvanConfigurationRep>(*this)->OS_;
}
long SharedCorvanConfiguration::SKSetting() const
{
    return repOf<SharedCorvanConfigurationRep>(*this)->SKSetting_;
}
long SharedCorvanConfiguration::kind() const
{
    return repOf<SharedCorvanConfigurationRep>(*this)->kind_;
}

void SharedCorvanConfiguration::products(ProductList& out) const
{
    ObjectIDList ids;
    repOf<SharedCorvanConfigurationRep>(*this)->products_.load(ids);
    appendHandles(ids, out);
}

void SharedCorvanConfiguration::sharedCorvanClients(SharedCorvanClientList& out) const
{
    ObjectIDList ids;
    repOf<SharedCorvanConfigurationRep>(*this)->clients().load(ids);
    appendHandles(ids, out);
}

void SharedCorvanConfiguration::setProducts(const ProductList& products)
{
    changeAndMark(*this, [&] { repOf<SharedCorvanConfigurationRep>(*this)->products_.set(idsOf(products)); });
}

void SharedCorvanConfiguration::setSKSetting(long word)
{
    changeAndMark(*this,
                  [&] { repOf<SharedCorvanConfigurationRep>(*this)->SKSetting_ = static_cast<std::int32_t>(word); });
}

// Stores the clients under the link for the current kind, so setKind has to come first if the kind
// is to change.
void SharedCorvanConfiguration::setSharedCorvanClients(const SharedCorvanClientList& clients)
{
    changeAndMark(*this, [&] { repOf<SharedCorvanConfigurationRep>(*this)->clients().set(idsOf(clients)); });
}

// Changes the number only; clients already linked are not moved to the other link.
void SharedCorvanConfiguration::setKind(long kind)
{
    changeAndMark(*this, [&] { repOf<SharedCorvanConfigurationRep>(*this)->kind_ = static_cast<std::int32_t>(kind); });
}

// Writes a nested Tcl list of name, system, conflict setting, products and clients. tclListElement
// keeps a name with spaces as one element. Each product and client is followed by a space, which a
// Tcl list allows before the closing brace. With neither, the text ends in "{} {}}".
std::ostream& operator<<(std::ostream& out, const SharedCorvanConfiguration& c)
{
    out << "{" << tclListElement(c.name()) << " " << static_cast<OSType>(c.OS()) << " "
        << ConflictResolution(static_cast<std::uint32_t>(c.SKSetting())) << " {";
    ProductList products;
    c.products(products);
    for (const Product& p : products)
        out << p << " ";
    out << "} {";
    SharedCorvanClientList clients;
    c.sharedCorvanClients(clients);
    for (const SharedCorvanClient& client : clients)
        out << client << " ";
    return out << "}}";
}

// --------------------------------------------------- global configurations

GlobalConfigurationRep::GlobalConfigurationRep(long type) : NamedObjectRep(nullptr, type)
{
    // A virtual call made during construction would not reach a derived class anyway. A derived
    // class with links of its own must therefore set them up in its own constructor.
    GlobalConfigurationRep::setupLinks();
}

void GlobalConfigurationRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(version_, "GConfig_version_");
}

void GlobalConfigurationRep::setupLinks()
{
    sharedConfigurations_.init(kOwnerLink, kGlobalSharedConfigurations, id_, 0);
}

GlobalConfiguration::GlobalConfiguration(const NamedObject& other)
{
    attach(kGlobalConfigurationType, other);
}

std::string GlobalConfiguration::version() const
{
    return repOf<GlobalConfigurationRep>(*this)->version_;
}

void GlobalConfiguration::sharedCorvanConfigurations(SharedCorvanConfigurationList& out) const
{
    ObjectIDList ids;
    repOf<GlobalConfigurationRep>(*this)->sharedConfigurations_.load(ids);
    appendHandles(ids, out);
}

// Sets the kind from the type of this configuration: 0 for console, 1 for host, 2 for anything
// else. That kind later decides where the shared configuration's clients are kept. The handle is
// copied because the argument is const and setKind changes the object.
void GlobalConfiguration::addSharedCorvanConfiguration(const SharedCorvanConfiguration& configuration)
{
    changeAndMark(*this, [&] {
        long type = objectID().objectType_;
        SharedCorvanConfiguration c = configuration;
        c.setKind(type == kConsoleConfigurationType ? 0 : type == kHostConfigurationType ? 1 : 2);
        repOf<GlobalConfigurationRep>(*this)->sharedConfigurations_.add(c.objectID());
    });
}

// Hands over the complete list, where addSharedCorvanConfiguration adds a single entry. Each entry
// gets its kind by the same rule before it is linked.
void GlobalConfiguration::setSharedCorvanConfigurations(const SharedCorvanConfigurationList& configurations)
{
    changeAndMark(*this, [&] {
        long type = objectID().objectType_;
        for (SharedCorvanConfiguration c : configurations)
            c.setKind(type == kConsoleConfigurationType ? 0 : type == kHostConfigurationType ? 1 : 2);
        repOf<GlobalConfigurationRep>(*this)->sharedConfigurations_.set(idsOf(configurations));
    });
}

void GlobalConfiguration::setVersion(const std::string& version)
{
    changeAndMark(*this, [&] { repOf<GlobalConfigurationRep>(*this)->version_ = version; });
}

// The current time is only a starting value; reading a row through describeColumns puts the stored
// CConfig_time_ in its place.
ConsoleConfigurationRep::ConsoleConfigurationRep()
{
    time_.value = std::time(nullptr);
}

// The base constructor has set up only the base's links, so the call below adds the settings link.
// It also repeats the base's setup with the same values.
ConsoleConfigurationRep::ConsoleConfigurationRep(const std::string& name)
    : GlobalConfigurationRep(kConsoleConfigurationType), name_(name)
{
    time_.value = std::time(nullptr);
    ConsoleConfigurationRep::setupLinks();
}

void ConsoleConfigurationRep::describeColumns(ColumnVisitor& visitor)
{
    GlobalConfigurationRep::describeColumns(visitor);
    visitor.stringColumn(name_, "CConfig_name_");
    visitor.timeColumn(time_, "CConfig_time_");
}

// An override must call the base version too, or the shared configurations would be left out
// whenever only this one is called.
void ConsoleConfigurationRep::setupLinks()
{
    GlobalConfigurationRep::setupLinks();
    settings_.init(kOwnerLink, kConsoleSettings, id_, 0);
}

// Makes a configuration under a name not yet in use. If the given name is taken, nextNumberedName
// supplies another, and this repeats until a lookup finds nothing.
ConsoleConfiguration::ConsoleConfiguration(int, const std::string& name)
{
    std::string unique = name;
    for (;;) {
        try {
            // Only whether this raises matters; the result is dropped. The 0 is essential: with
            // creation allowed, lookup would call this constructor for a missing name, which would
            // call lookup again without end.
            lookup(unique, 0);
        } catch (const OMMessage& m) {
            // Only "no object" means the name is free. Any other failure is passed on, so that a
            // failed search is not taken for an unused name.
            if (m.id() != OM_MSG_NO_OBJECT)
                throw;
            break;
        }
        unique = nextNumberedName(unique);
    }
    attach(new ConsoleConfigurationRep(unique));
    // The row is written at once, so the chosen name is in the table before the constructor
    // returns. The other constructors here that make new objects only attach them.
    insertRow();
}

ConsoleConfiguration::ConsoleConfiguration(const NamedObject& other)
{
    attach(kConsoleConfigurationType, other);
}

// With create set to 0 a missing name raises OM_MSG_NO_OBJECT; otherwise a new configuration is
// made. Other errors are rethrown in both cases. The constructor searches for the name once more
// before it uses it.
ConsoleConfiguration ConsoleConfiguration::lookup(const std::string& name, int create)
{
    try {
        return ConsoleConfiguration(NamedObject(findByText(kConsoleConfigurationType, "CConfig_name_", name)));
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_OBJECT || !create)
            throw;
    }
    return ConsoleConfiguration(0, name);
}

std::string ConsoleConfiguration::name() const
{
    return repOf<ConsoleConfigurationRep>(*this)->name_;
}
OMTime ConsoleConfiguration::time() const
{
    return repOf<ConsoleConfigurationRep>(*this)->time_;
}

void ConsoleConfiguration::settings(ConsoleSharedCorvanSettingList& out) const
{
    ObjectIDList ids;
    repOf<ConsoleConfigurationRep>(*this)->settings_.load(ids);
    appendHandles(ids, out);
}

// Fills two parallel lists: the host and the word at one index belong to the same setting. Entries
// are added at the end, so the lists must start with equal lengths for the indexes to agree.
void ConsoleConfiguration::sharedCorvanSettings(HostList& hosts, LongList& words) const
{
    ConsoleSharedCorvanSettingList all;
    settings(all);
    for (const ConsoleSharedCorvanSetting& s : all) {
        hosts.push_back(s.host());
        words.push_back(static_cast<std::int32_t>(s.SKSetting()));
    }
}

HostConfigurationRep::HostConfigurationRep() = default;

// Adds no links of its own, so the setup done by the base constructor is enough.
HostConfigurationRep::HostConfigurationRep(int) : GlobalConfigurationRep(kHostConfigurationType) { }

void HostConfigurationRep::describeColumns(ColumnVisitor& visitor)
{
    GlobalConfigurationRep::describeColumns(visitor);
    visitor.intColumn(SKSetting_, "HConfig_SKSetting_");
}

HostConfiguration::HostConfiguration(long)
{
    attach(new HostConfigurationRep(0));
}

HostConfiguration::HostConfiguration(const NamedObject& other)
{
    attach(kHostConfigurationType, other);
}

long HostConfiguration::SKSetting() const
{
    return repOf<HostConfigurationRep>(*this)->SKSetting_;
}

// The word is narrowed to 32 bits, the size of the column field.
void HostConfiguration::setSKSetting(long word)
{
    changeAndMark(*this, [&] { repOf<HostConfigurationRep>(*this)->SKSetting_ = static_cast<std::int32_t>(word); });
}

void ConsoleSharedCorvanSettingRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.intColumn(SKSetting_, "CSKSetting_SKSetting_");
}

// The host is a link, so it does not appear in describeColumns and is read through host_ instead.
void ConsoleSharedCorvanSettingRep::setupLinks()
{
    host_.init(kDependentLink, kSettingHost, id_, 0);
}

ConsoleSharedCorvanSetting::ConsoleSharedCorvanSetting(const NamedObject& other)
{
    attach(kConsoleSettingType, other);
}

long ConsoleSharedCorvanSetting::SKSetting() const
{
    return repOf<ConsoleSharedCorvanSettingRep>(*this)->SKSetting_;
}

Host ConsoleSharedCorvanSetting::host() const
{
    return Host(NamedObject(repOf<ConsoleSharedCorvanSettingRep>(*this)->host_.first()));
}

// As with the console configuration, the present time stands until a stored row replaces it.
VirtualCircuitEndPointRep::VirtualCircuitEndPointRep()
{
    time_.value = std::time(nullptr);
}

void VirtualCircuitEndPointRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.intColumn(isLive_, "VC_isLive_");
    visitor.intColumn(type_, "VC_type_");
    visitor.stringColumn(name_, "VC_name_");
    visitor.timeColumn(time_, "VC_time_");
    visitor.longColumn(lastMessageNo_, "VC_lastMessageNo_");
}

// ---------------------------------------------------------------- commands

namespace {

// The host named `name`, or a null handle when there is none.
Host hostOrNull(const std::string& name)
{
    try {
        return Host(name);
    } catch (const OMMessage& m) {
        // Only a missing host becomes a null handle. Other errors go on to omModelCommand, which
        // undoes the command.
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
    }
    return Host();
}

// All lists are split before omModelCommand starts, so malformed input returns TCL_ERROR without
// taking the lock or changing an object. The count of 4 includes the command name. The lengths are
// minimums, so extra elements in the client or in a product are ignored.
int clAddClient(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    std::vector<std::string> client, products;
    std::vector<std::vector<std::string>> productFields;
    if (!omCheckArgs(interp, argc, 4, 4,
                     "cl_addClient hostName {name os osVersion} {{name label version size os} ...}") ||
        !omSplitList(interp, argv[2], 3, "{name os osVersion}", client) ||
        !omSplitList(interp, argv[3], 0, "a list of products", products))
        return TCL_ERROR;
    for (const std::string& p : products) {
        productFields.emplace_back();
        if (!omSplitList(interp, p.c_str(), 5, "{name label version size os}", productFields.back()))
            return TCL_ERROR;
    }
    return omModelCommand(interp, "sharedcorvanclient", 177, [&] {
        Host host = hostOrNull(argv[1]);
        // An unknown host is not an error: the command ends successfully and adds nothing.
        if (host.isNull())
            return;
        std::vector<long> sizes;  // all read before anything is made
        for (const std::vector<std::string>& q : productFields)
            sizes.push_back(productSizeFromText(q[3]));
        SharedCorvanClient created(0L);
        created.setName(client[0]);
        created.setOS(osTypeFromString(client[1]));
        created.setOSVersion(client[2]);
        SharedCorvanClientList clients;
        // The host's clients are set as a whole list, so the present ones are loaded and the new
        // one appended. Passing only the new client would leave the others out.
        host.sharedCorvanClients(clients);
        clients.push_back(created);
        host.setSharedCorvanClients(clients);
        // Without products no installation is made, and the client stays linked to the host on its
        // own.
        if (productFields.empty())
            return;
        // Takes the system and version from the client, so it must come after setOS and
        // setOSVersion.
        Installation installation(0, new InstallationRep(nullptr, "", "", created.os(), created.osver()));
        created.setInstallations({installation});
        for (std::size_t i = 0; i < productFields.size(); ++i) {
            const std::vector<std::string>& q = productFields[i];
            // The fields are name, label, version, size and os. The size was already converted
            // from q[3], and sizes[i] belongs to the product at the same index.
            installation.addProduct(Product::findOrCreate(q[0], q[1], q[2], osTypeFromString(q[4]), sizes[i]));
        }
    });
}

// Removes the first client of the host whose name equals the first element of the list; further
// elements are ignored. If the host or the client is not found, the command succeeds without a
// change.
int clRemoveClient(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    std::vector<std::string> client;
    if (!omCheckArgs(interp, argc, 3, 3, "cl_removeClient hostName {name ...}") ||
        !omSplitList(interp, argv[2], 1, "{name ...}", client))
        return TCL_ERROR;
    return omModelCommand(interp, "sharedcorvanclient", 219, [&] {
        Host host = hostOrNull(argv[1]);
        if (host.isNull())
            return;
        SharedCorvanClientList clients;
        host.sharedCorvanClients(clients);
        for (auto it = clients.begin(); it != clients.end(); ++it)
            if (it->name() == client[0]) {
                // erase invalidates the iterator, so the loop must not continue after it. The
                // shortened list is then stored as the host's complete set of clients.
                clients.erase(it);
                host.setSharedCorvanClients(clients);
                return;
            }
    });
}

}  // namespace

// Neither command needs client data or a delete callback, hence the null pointers. Tcl replaces an
// existing command of the same name, so registering again in one interpreter does no harm.
int omRegisterClientCommands(Tcl_Interp* interp)
{
    Tcl_CreateCommand(interp, "cl_addClient", clAddClient, nullptr, nullptr);
    Tcl_CreateCommand(interp, "cl_removeClient", clRemoveClient, nullptr, nullptr);
    return TCL_OK;
}
