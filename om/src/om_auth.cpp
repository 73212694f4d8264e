// Console-user credentials and their sealing at rest.
#include "om_auth.h"

#include <vector>

#include "cvn_secret.h"
#include "om_column.h"
#include "om_domain.h"
#include "om_message.h"
#include "om_settings.h"
#include "om_start.h"

namespace {

// Keeps a console user's OS, database and internal credentials as persistent objects and decides
// which value applies. The handle setters pass passwords through SealedText, and the
// representations seal any password still in clear text before a column visitor sees it. Three
// classes share one base: a default set holding every credential, a host set with the OS pair, and
// a database set with the rest. Reading runs from a specific object to the user's default set and
// then to the machine-wide settings, guided by a flag stored beside each value.
[[maybe_unused]] const bool auth_classes_registered = [] {
    // Registration happens during static initialisation; the bool exists only so that the lambda
    // runs. Each factory returns a blank representation for its type number.
    NamedObjectRep::registerBlank(kDefaultAuthenticationType,
                                  []() -> NamedObjectRep* { return new ConsoleUserDefaultAuthenticationRep; });
    NamedObjectRep::registerBlank(kHostAuthenticationType,
                                  []() -> NamedObjectRep* { return new ConsoleUserHostAuthenticationRep; });
    NamedObjectRep::registerBlank(kDatabaseAuthenticationType,
                                  []() -> NamedObjectRep* { return new ConsoleUserDatabaseAuthenticationRep; });
    return true;
}();

// Callers pass their own __LINE__, so the message names the failing seal or unseal call and not
// this helper. Both rely on it not returning: otherwise clear() would build a value from a failed
// unseal and setClear() would overwrite the stored password.
[[noreturn]] void secretFailure(long id, const std::string& reason, int line)
{
    OMMessage m(id);
    m.addArgument(reason);
    throwOMMessage(m, OMMessage::where("om_auth", line));
}

}  // namespace

// ------------------------------------------------------------ sealed text

std::string SealedText::clear() const
{
    // A value that carries no seal is returned as it stands, so a row holding clear text stays
    // readable until sealIfClear() converts it.
    if (!CVN_IsSealed(stored_))
        return stored_;
    // Sized on the assumption that clear text is never longer than its sealed form: 40 stored
    // characters give 41 bytes. The reported length, not a terminating zero, bounds the result.
    std::vector<char> buffer(stored_.size() + 1);
    std::size_t length = 0;
    std::string error;
    if (CVN_Unseal(stored_, buffer.data(), buffer.size(), &length, &error) != 0)
        secretFailure(OM_MSG_UNSEAL_FAILED, error, __LINE__);
    std::string value(buffer.data(), length);
    CVN_Wipe(buffer.data(), buffer.size());
    return value;
}

void SealedText::setClear(const std::string& clear)
{
    // Empty text is stored empty and never sealed. Whether an empty password counts as set is told
    // only by the separate flag.
    if (clear.empty()) {
        stored_.clear();
        return;
    }
    // Sealing goes into a local, so a failure throws before stored_ is touched and the previous
    // password survives.
    std::string sealed, error;
    if (CVN_Seal(clear, &sealed, &error) != 0)
        secretFailure(OM_MSG_SEAL_FAILED, error, __LINE__);
    stored_ = sealed;
}

// Empty and already sealed texts are left alone, so repeated calls never seal twice.
void SealedText::sealIfClear()
{
    if (!stored_.empty() && !CVN_IsSealed(stored_)) {
        std::string clear = stored_;
        setClear(clear);
        CVN_Wipe(clear);
    }
}

// --------------------------------------------------------- representations

AuthenticationRep::AuthenticationRep(long type, const std::string& consoleUser)
    : NamedObjectRep(nullptr, type), consoleUser_(consoleUser)
{ }

AuthenticationRep::~AuthenticationRep() = default;

void AuthenticationRep::describeUser(ColumnVisitor& visitor, const std::string& prefix)
{
    // The qualified call matters: an unqualified one would dispatch to the subclass's
    // describeColumns, which calls describeUser again without end.
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(consoleUser_, prefix + "consoleUser_");
}

void AuthenticationRep::describeOS(ColumnVisitor& visitor, const std::string& prefix)
{
    // Must precede the password's stringColumn, which hands the stored text itself to the visitor.
    osPassword_.sealIfClear();
    visitor.stringColumn(osUsername_, prefix + "osUsername_");
    visitor.intColumn(isOSUsernameSet_, prefix + "isOSUsernameSet_");
    visitor.stringColumn(osPassword_.column(), prefix + "osPassword_");
    visitor.intColumn(isOSPasswordSet_, prefix + "isOSPasswordSet_");
}

void AuthenticationRep::describeDB(ColumnVisitor& visitor, const std::string& prefix)
{
    // Both passwords are sealed before the first database column, so a sealing failure raises its
    // message before this group is partly visited.
    dbPassword_.sealIfClear();
    internalPassword_.sealIfClear();
    visitor.stringColumn(dbUsername_, prefix + "dbUsername_");
    visitor.intColumn(isDBUsernameSet_, prefix + "isDBUsernameSet_");
    visitor.stringColumn(dbPassword_.column(), prefix + "dbPassword_");
    visitor.intColumn(isDBPasswordSet_, prefix + "isDBPasswordSet_");
    visitor.stringColumn(internalPassword_.column(), prefix + "internalPassword_");
    visitor.intColumn(isInternalPasswordSet_, prefix + "isInternalPasswordSet_");
}

void ConsoleUserDefaultAuthenticationRep::describeColumns(ColumnVisitor& visitor)
{
    describeUser(visitor, "DefAuth_");
    describeOS(visitor, "DefAuth_");
    describeDB(visitor, "DefAuth_");
}

void ConsoleUserHostAuthenticationRep::describeColumns(ColumnVisitor& visitor)
{
    // Only the OS group is visited. A database value set on a host object through the shared
    // setters changes memory but reaches no column.
    describeUser(visitor, "HostAuth_");
    describeOS(visitor, "HostAuth_");
}

void ConsoleUserDatabaseAuthenticationRep::describeColumns(ColumnVisitor& visitor)
{
    describeUser(visitor, "DBAuth_");
    describeDB(visitor, "DBAuth_");
}

// ----------------------------------------------------------------- handles

void ConsoleUserAuthentication::setOSUsername(const std::string& value, long isSet)
{
    // The flag is independent of the value: an empty name with isSet 1 is a set credential, and
    // resolveCredential returns it as empty instead of falling back.
    changeAndMark(*this, [&] {
        rep_()->osUsername_ = value;
        rep_()->isOSUsernameSet_ = static_cast<std::int32_t>(isSet);
    });
}

void ConsoleUserAuthentication::setOSPassword(const std::string& value, long isSet)
{
    changeAndMark(*this, [&] {
        // Sealing comes before the flag changes, so when it throws, the old password and old flag
        // still belong together.
        rep_()->osPassword_.setClear(value);
        rep_()->isOSPasswordSet_ = static_cast<std::int32_t>(isSet);
    });
}

void ConsoleUserAuthentication::setDBUsername(const std::string& value, long isSet)
{
    changeAndMark(*this, [&] {
        rep_()->dbUsername_ = value;
        rep_()->isDBUsernameSet_ = static_cast<std::int32_t>(isSet);
    });
}

void ConsoleUserAuthentication::setDBPassword(const std::string& value, long isSet)
{
    changeAndMark(*this, [&] {
        rep_()->dbPassword_.setClear(value);
        rep_()->isDBPasswordSet_ = static_cast<std::int32_t>(isSet);
    });
}

void ConsoleUserAuthentication::setInternalPassword(const std::string& value, long isSet)
{
    changeAndMark(*this, [&] {
        rep_()->internalPassword_.setClear(value);
        rep_()->isInternalPasswordSet_ = static_cast<std::int32_t>(isSet);
    });
}

ConsoleUserDefaultAuthentication::ConsoleUserDefaultAuthentication(const std::string& consoleUser)
{
    // A user without a default set ends in OM_MSG_NO_OBJECT, which
    // consoleUserDefaultAuthentication() relies on to know that it must create one.
    attach(kDefaultAuthenticationType,
           NamedObject(findByText(kDefaultAuthenticationType, "DefAuth_consoleUser_", consoleUser)));
}

ConsoleUserDefaultAuthentication::ConsoleUserDefaultAuthentication(int, const std::string& consoleUser)
{
    // The unnamed int only distinguishes creating from looking up. The handle is attached first,
    // then the row is inserted at once, so the next lookup by user can find it.
    auto* rep = new ConsoleUserDefaultAuthenticationRep(kDefaultAuthenticationType, consoleUser);
    attach(rep);
    insertRow();
}

ConsoleUserDefaultAuthentication::ConsoleUserDefaultAuthentication(const NamedObject& other)
{
    attach(kDefaultAuthenticationType, other);
}

ConsoleUserHostAuthentication::ConsoleUserHostAuthentication(int, const std::string& consoleUser)
{
    // Unlike the default set, no row is inserted here.
    attach(new ConsoleUserHostAuthenticationRep(kHostAuthenticationType, consoleUser));
}

ConsoleUserHostAuthentication::ConsoleUserHostAuthentication(const NamedObject& other)
{
    attach(kHostAuthenticationType, other);
}

ConsoleUserDatabaseAuthentication::ConsoleUserDatabaseAuthentication(int, const std::string& consoleUser)
{
    attach(new ConsoleUserDatabaseAuthenticationRep(kDatabaseAuthenticationType, consoleUser));
}

ConsoleUserDatabaseAuthentication::ConsoleUserDatabaseAuthentication(const NamedObject& other)
{
    attach(kDatabaseAuthenticationType, other);
}

// ------------------------------------------------------ console defaults

ConsoleUserDefaultAuthentication consoleUserDefaultAuthentication()
{
    std::string user = consoleUser();
    // Only a missing object leads to creation; any other message is passed on, so a repository
    // failure is not mistaken for a new user. Even a plain query of a default can therefore insert
    // a row.
    try {
        return ConsoleUserDefaultAuthentication(user);
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
    }
    return ConsoleUserDefaultAuthentication(0, user);
}

namespace {

// Ties together a credential's flag getter, value getter and settings reader, so that one lookup
// routine serves every kind.
struct Field {
    long (ConsoleUserAuthentication::*flag)() const;
    std::string (ConsoleUserAuthentication::*value)() const;
    std::string (*setting)();
};

const Field& field(Credential which)
{
    // Entries are picked by the enumerator's number, so their order must match Credential: value 2
    // selects the database user name. Reordering either side alone would return the wrong
    // credential.
    static const Field fields[] = {
        {&ConsoleUserAuthentication::isOSUsernameSet, &ConsoleUserAuthentication::osUsername, defaultOSUsername},
        {&ConsoleUserAuthentication::isOSPasswordSet, &ConsoleUserAuthentication::osPassword, defaultOSPassword},
        {&ConsoleUserAuthentication::isDBUsernameSet, &ConsoleUserAuthentication::dbUsername, defaultDBUsername},
        {&ConsoleUserAuthentication::isDBPasswordSet, &ConsoleUserAuthentication::dbPassword, defaultDBPassword},
        {&ConsoleUserAuthentication::isInternalPasswordSet, &ConsoleUserAuthentication::internalPassword,
         defaultInternalPassword},
    };
    return fields[static_cast<int>(which)];
}

std::string defaultValue(Credential which)
{
    ConsoleUserDefaultAuthentication set = consoleUserDefaultAuthentication();
    const Field& f = field(which);
    // An unset default gives empty text without consulting the machine-wide settings, unlike
    // resolveCredential. Callers tell unset from set but empty through the matching flag function.
    return (set.*f.flag)() ? (set.*f.value)() : std::string();
}

long defaultFlag(Credential which)
{
    ConsoleUserDefaultAuthentication set = consoleUserDefaultAuthentication();
    return (set.*field(which).flag)();
}

}  // namespace

std::string consoleDefaultOSUsername()
{
    return defaultValue(Credential::OSUsername);
}
std::string consoleDefaultOSPassword()
{
    return defaultValue(Credential::OSPassword);
}
std::string consoleDefaultDBUsername()
{
    return defaultValue(Credential::DBUsername);
}
std::string consoleDefaultDBPassword()
{
    return defaultValue(Credential::DBPassword);
}
std::string consoleDefaultInternalPassword()
{
    return defaultValue(Credential::InternalPassword);
}
long isConsoleDefaultOSUsernameSet()
{
    return defaultFlag(Credential::OSUsername);
}
long isConsoleDefaultOSPasswordSet()
{
    return defaultFlag(Credential::OSPassword);
}
long isConsoleDefaultDBUsernameSet()
{
    return defaultFlag(Credential::DBUsername);
}
long isConsoleDefaultDBPasswordSet()
{
    return defaultFlag(Credential::DBPassword);
}
long isConsoleDefaultInternalPasswordSet()
{
    return defaultFlag(Credential::InternalPassword);
}

std::string resolveCredential(const ConsoleUserAuthentication& specific, Credential which)
{
    const Field& f = field(which);
    // The null test must come first, since the flag is read through the handle. With a null
    // handle, or a host object whose OS name flag is 0, the search moves on to the default set.
    if (!specific.isNull() && (specific.*f.flag)())
        return (specific.*f.value)();
    ConsoleUserDefaultAuthentication set = consoleUserDefaultAuthentication();
    if ((set.*f.flag)())
        return (set.*f.value)();
    // Reached only when neither flag is set. A missing setting gives empty text, while a password
    // set in a store file that others can read raises OMMessage 250.
    return f.setting();
}
