// Configurations and shared clients: the conflict-resolution word, shared
// client installations on hosts (type 35), shared configurations that group
// products and clients (37), the global configurations that own them (38,
// with the console's named configurations 39 and each host's configuration
// 40), the console's per-configuration settings (41) and the console's
// virtual-circuit end points (42); the console commands cl_addClient and
// cl_removeClient.
#pragma once

#include <tcl.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "om_cursor.h"
#include "om_handle.h"
#include "om_link.h"
#include "om_product.h"

inline constexpr long kSharedClientType = 35;
inline constexpr long kSharedConfigurationType = 37;
inline constexpr long kGlobalConfigurationType = 38;
inline constexpr long kConsoleConfigurationType = 39;
inline constexpr long kHostConfigurationType = 40;
inline constexpr long kConsoleSettingType = 41;
inline constexpr long kVCEndPointType = 42;

class Host;
class SharedCorvanClient;
class SharedCorvanConfiguration;
class ConsoleSharedCorvanSetting;
using HostList = std::vector<Host>;
using SharedCorvanClientList = std::vector<SharedCorvanClient>;
using SharedCorvanConfigurationList = std::vector<SharedCorvanConfiguration>;
using ConsoleSharedCorvanSettingList = std::vector<ConsoleSharedCorvanSetting>;

// The 32-bit conflict-resolution word: bit 0 administrator (else user),
// bit 1 mandatory (else optional), bits 2-3 sharing (0 SHARED, 1 LOCAL,
// 2 DISCONNECTED).
class ConflictResolution {
public:
    ConflictResolution() = default;
    explicit ConflictResolution(std::uint32_t word) : word_(word) { }
    std::uint32_t word() const { return word_; }
    long isAdministrator() const { return word_ & 1; }
    long isMandatory() const { return (word_ >> 1) & 1; }
    long sharing() const { return (word_ >> 2) & 3; }
    void setAdministrator(long v) { word_ = (word_ & ~1u) | (static_cast<std::uint32_t>(v) & 1); }
    void setMandatory(long v) { word_ = (word_ & ~2u) | ((static_cast<std::uint32_t>(v) & 1) << 1); }
    void setSharing(long v) { word_ = (word_ & ~12u) | ((static_cast<std::uint32_t>(v) & 3) << 2); }
    // Exact, case-sensitive words: "ADMINISTRATOR" sets bit 0, "MANDATORY"
    // bit 1; sharing "SHARED" 0, "LOCAL" 1, anything else 2.
    static std::uint32_t parse(const std::string& administrator, const std::string& mandatory,
                               const std::string& sharing);

private:
    std::uint32_t word_ = 0;
};

// "{ADMINISTRATOR|USER <sharing> MANDATORY|OPTIONAL}"; sharing 3, which has
// no name, writes "UNKNOWN".
std::ostream& operator<<(std::ostream& out, const ConflictResolution& resolution);

// ----------------------------------------------------------- shared client

class SharedCorvanClientRep : public NamedObjectRep {
public:
    SharedCorvanClientRep() = default;
    // A new client (no row until its host links it); the argument is not read.
    explicit SharedCorvanClientRep(int);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;

    std::string name_;
    std::int32_t os_ = 0;
    std::string osver_;
    LinkObjectIDCollection installations_;
};

class SharedCorvanClient : public NamedObject {
public:
    SharedCorvanClient() = default;
    // A new client; the argument is not read.
    explicit SharedCorvanClient(long);
    // Checked conversion (type 35; OMMessage 88 otherwise).
    explicit SharedCorvanClient(const NamedObject& other);

    std::string name() const;
    long os() const;
    std::string osver() const;
    void installations(InstallationList& out) const;
    // The host owning the client (association 31 read from the client's
    // side); OMMessage 87 when no host owns it.
    Host host() const;

    void setName(const std::string& name);
    void setOS(long os);
    void setOSVersion(const std::string& version);
    // Gives every listed installation machine type 1, then makes owner
    // association 30 hold exactly the list (installations left out are
    // deleted).
    void setInstallations(const InstallationList& installations);
};

// "{<host> <name>}": the owning host's name and the client's name as Tcl
// list elements.
std::ostream& operator<<(std::ostream& out, const SharedCorvanClient& client);

// ---------------------------------------------------- shared configuration

class SharedCorvanConfigurationRep : public NamedObjectRep {
public:
    SharedCorvanConfigurationRep() = default;
    // A new configuration: conflict resolution 0, kind 2 (not yet owned); no
    // row until a global configuration links it.
    SharedCorvanConfigurationRep(const std::string& name, long os);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;
    // The client association of the current kind: 41 for kind 0, else 40.
    LinkObjectIDCollection& clients();

    std::string name_;
    std::int32_t OS_ = 0;
    std::int32_t SKSetting_ = 0;
    std::int32_t kind_ = 2;
    LinkObjectIDCollection products_;
    LinkObjectIDCollection clients40_;
    LinkObjectIDCollection clients41_;
};

class SharedCorvanConfiguration : public NamedObject {
public:
    SharedCorvanConfiguration() = default;
    // A new configuration; the first argument is not read.
    SharedCorvanConfiguration(int, const std::string& name, long os);
    explicit SharedCorvanConfiguration(const NamedObject& other);

    std::string name() const;
    long OS() const;
    long SKSetting() const;
    long kind() const;
    void products(ProductList& out) const;
    void sharedCorvanClients(SharedCorvanClientList& out) const;

    void setProducts(const ProductList& products);
    void setSKSetting(long word);
    // Replaces the links of the client association of the current kind.
    void setSharedCorvanClients(const SharedCorvanClientList& clients);
    void setKind(long kind);
};

// "{<name> <OS> <conflict resolution> {<product> ...} {<client> ...}}", each
// product and client followed by a blank.
std::ostream& operator<<(std::ostream& out, const SharedCorvanConfiguration& configuration);

// ---------------------------------------------------- global configurations

class GlobalConfigurationRep : public NamedObjectRep {
public:
    GlobalConfigurationRep() = default;
    // A new configuration of `type` (39 or 40), empty version.
    explicit GlobalConfigurationRep(long type);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;

    std::string version_;
    LinkObjectIDCollection sharedConfigurations_;
};

class GlobalConfiguration : public NamedObject {
public:
    GlobalConfiguration() = default;
    explicit GlobalConfiguration(const NamedObject& other);

    std::string version() const;
    void sharedCorvanConfigurations(SharedCorvanConfigurationList& out) const;
    // Sets the configuration's kind by this holder's class (0 console, 1
    // host, 2 otherwise), then adds the owner link (its row first when new).
    void addSharedCorvanConfiguration(const SharedCorvanConfiguration& configuration);
    // Makes these the configuration's shared configurations (kinds set as
    // above); those it held and no longer lists are deleted with what they
    // own.
    void setSharedCorvanConfigurations(const SharedCorvanConfigurationList& configurations);
    void setVersion(const std::string& version);
};

class ConsoleConfigurationRep : public GlobalConfigurationRep {
public:
    // Blank: time now, replaced by the row's.
    ConsoleConfigurationRep();
    // A new console configuration whose name is made unique among console
    // configurations (nextNumberedName while the name is taken); its row is
    // written at once.
    explicit ConsoleConfigurationRep(const std::string& name);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;

    std::string name_;
    OMTime time_;
    LinkObjectIDCollection settings_;
};

class ConsoleConfiguration : public GlobalConfiguration {
public:
    ConsoleConfiguration() = default;
    // A new console configuration (see ConsoleConfigurationRep).
    ConsoleConfiguration(int, const std::string& name);
    explicit ConsoleConfiguration(const NamedObject& other);

    // The console configuration named `name` (exact; the first found); when
    // there is none, a new one with `create` set, else OMMessage 87.
    static ConsoleConfiguration lookup(const std::string& name, int create);

    std::string name() const;
    OMTime time() const;
    void settings(ConsoleSharedCorvanSettingList& out) const;
    // For each setting in link order its host and its word (parallel lists);
    // OMMessage 87 when a setting has no host.
    void sharedCorvanSettings(HostList& hosts, LongList& words) const;
};

class HostConfigurationRep : public GlobalConfigurationRep {
public:
    HostConfigurationRep();
    // The argument is not read: a new host configuration, word 0.
    explicit HostConfigurationRep(int);
    void describeColumns(ColumnVisitor& visitor) override;

    std::int32_t SKSetting_ = 0;
};

class HostConfiguration : public GlobalConfiguration {
public:
    HostConfiguration() = default;
    // A new host configuration (no row until its host links it); the
    // argument is not read.
    explicit HostConfiguration(long);
    explicit HostConfiguration(const NamedObject& other);
    long SKSetting() const;
    void setSKSetting(long word);
};

class ConsoleSharedCorvanSettingRep : public NamedObjectRep {
public:
    ConsoleSharedCorvanSettingRep() = default;
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;

    std::int32_t SKSetting_ = 0;
    LinkObjectIDCollection host_;
};

class ConsoleSharedCorvanSetting : public NamedObject {
public:
    ConsoleSharedCorvanSetting() = default;
    explicit ConsoleSharedCorvanSetting(const NamedObject& other);
    long SKSetting() const;
    // The host of dependent association 45; 87 when none.
    Host host() const;
};

class VirtualCircuitEndPointRep : public NamedObjectRep {
public:
    VirtualCircuitEndPointRep();
    void describeColumns(ColumnVisitor& visitor) override;

    std::int32_t isLive_ = 0;
    std::int32_t type_ = 0;
    std::string name_;
    OMTime time_;
    std::int32_t lastMessageNo_ = 0;
};

// Registers cl_addClient and cl_removeClient in `interp` (TCL_OK).
int omRegisterClientCommands(Tcl_Interp* interp);
