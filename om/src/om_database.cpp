// Databases, tablespaces and the database console commands.
#include "om_database.h"

#include <cstdint>

#include "om_column.h"
#include "om_command.h"
#include "om_domain.h"
#include "om_host.h"
#include "om_message.h"
#include "om_start.h"
#include "om_string.h"

namespace {

// The initializer runs the registration during static initialization; the constant itself exists
// only for that effect.
[[maybe_unused]] const bool database_classes_registered = [] {
    // The blank makers let the base class create an empty object of the right class from a type
    // number alone.
    NamedObjectRep::registerBlank(kDatabaseType, []() -> NamedObjectRep* { return new DatabaseRep; });
    NamedObjectRep::registerBlank(kTablespaceType, []() -> NamedObjectRep* { return new TablespaceRep; });
    return true;
}();

// These numbers tell init() which link a collection stands for. The two database collections share
// link type and owner id, so only this number keeps them apart.
constexpr long kDatabaseTablespaces = 24;
constexpr long kTablespaceTexts = 25;
constexpr long kDatabaseAuthentications = 46;

// True when a connect string "user/password@service" has a password: the
// text after the first "/" up to the last "@" after it (all of it without
// one) is not empty. "/@service", "user@service" and listener forms have
// none. A sealed text may answer true; sealing leaves it as it is.
bool connectStringHasPassword(const std::string& text)
{
    std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    std::size_t at = text.rfind('@');
    // An "@" before the slash does not end the password. For "u/pw@db" the slash is at 1 and the
    // end at 4, so 4 > 2 is true; for "/@db" they are 0 and 1, so 1 > 1 is false. Taking the last
    // "@" keeps a password that contains one whole.
    std::size_t end = (at == std::string::npos || at < slash) ? text.size() : at;
    return end > slash + 1;
}

}  // namespace

// --------------------------------------------------------------- databases

DatabaseRep::DatabaseRep(const ObjectID*, const std::string& name, const std::string& description)
    : NamedObjectRep(nullptr, kDatabaseType), name_(name), description_(description)
{
    // The links are set up in the body because they need id_, which belongs to the base class and
    // is ready by then.
    setupLinks();
}

// Pairs each stored field with its column name, the base class columns first. Fields are handed
// over as they are, so a new stored field has to be added here to be seen by visitors.
void DatabaseRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(name_, "Database_name_");
    visitor.stringColumn(description_, "Database_description_");
    // A connect string still in clear text is sealed before the visitor gets the column; texts
    // without a password are passed on as plain text.
    if (connectStringHasPassword(connectString_.column()))
        connectString_.sealIfClear();
    visitor.stringColumn(connectString_.column(), "Database_connectString_");
    visitor.intColumn(state_, "Database_state_");
    visitor.intColumn(archiveLM_, "Database_archiveLM_");
}

// Ties both collections to this object's id, so it must run again if id_ changes.
void DatabaseRep::setupLinks()
{
    tablespaces_.init(kOwnerLink, kDatabaseTablespaces, id_, 0);
    authentications_.init(kOwnerLink, kDatabaseAuthentications, id_, 0);
}

// Only a text with a password goes through setClear(); any other is stored directly in the column
// and stays readable.
void DatabaseRep::setConnectString(const std::string& text)
{
    if (connectStringHasPassword(text))
        connectString_.setClear(text);
    else
        connectString_.column() = text;
}

// The part of the name before the first colon: "prod:eu1" gives "prod". Without a colon find()
// returns npos, and substr() then yields the whole name.
std::string DatabaseRep::sid() const
{
    return name_.substr(0, name_.find(':'));
}

// The part after the first colon, "eu1" for "prod:eu1", or an empty text when there is no colon.
// Further colons stay in the result.
std::string DatabaseRep::sidIdentifier() const
{
    std::size_t colon = name_.find(':');
    return colon == std::string::npos ? std::string() : name_.substr(colon + 1);
}

// Searches the linked authentications for the one of the current console user.
// Database::consoleUserAuthentication() relies on the OM_MSG_NO_OBJECT raised when there is none.
ConsoleUserDatabaseAuthentication DatabaseRep::authentication() const
{
    ObjectIDList ids;
    // The cast is needed because load() is not const, while this lookup is offered on a const
    // object.
    const_cast<LinkObjectIDCollection&>(authentications_).load(ids);
    std::string user = consoleUser();
    for (const ObjectID& id : ids) {
        ConsoleUserDatabaseAuthentication a{NamedObject(id)};
        if (a.consoleUser() == user)
            return a;
    }
    omRaise(OM_MSG_NO_OBJECT, "databaserep", 130);
}

// Looks the object up by its sequence number and attaches the handle to the result.
Database::Database(long sequence)
{
    attach(kDatabaseType, NamedObject(findBySequence(kDatabaseType, sequence)));
}

Database::Database(const NamedObject& other)
{
    attach(kDatabaseType, other);
}

// The unnamed int is not used; it only sets this constructor apart from the others. The handle
// attaches directly to the given representation.
Database::Database(int, DatabaseRep* rep)
{
    attach(rep);
}

std::string Database::name() const
{
    return repOf<DatabaseRep>(*this)->name();
}
std::string Database::sid() const
{
    return repOf<DatabaseRep>(*this)->sid();
}
std::string Database::sidIdentifier() const
{
    return repOf<DatabaseRep>(*this)->sidIdentifier();
}
std::string Database::connectString() const
{
    return repOf<DatabaseRep>(*this)->connectString();
}
long Database::state() const
{
    return repOf<DatabaseRep>(*this)->state_;
}
long Database::archiveLM() const
{
    return repOf<DatabaseRep>(*this)->archiveLM_;
}

void Database::tablespaces(TablespaceList& out) const
{
    ObjectIDList ids;
    repOf<DatabaseRep>(*this)->tablespaces_.load(ids);
    appendHandles(ids, out);
}

// Like the other setters, hands its edit to changeAndMark() instead of touching the representation
// directly. The value is narrowed to the 32 bits of the stored column.
void Database::setState(long state)
{
    changeAndMark(*this, [&] { repOf<DatabaseRep>(*this)->state_ = static_cast<std::int32_t>(state); });
}

void Database::setConnectString(const std::string& text)
{
    changeAndMark(*this, [&] { repOf<DatabaseRep>(*this)->setConnectString(text); });
}

void Database::setArchiveLM(long mode)
{
    changeAndMark(*this, [&] { repOf<DatabaseRep>(*this)->archiveLM_ = static_cast<std::int32_t>(mode); });
}

// Links the tablespace by its object id; removeTablespace() undoes this with the same id.
void Database::addTablespace(const Tablespace& tablespace)
{
    changeAndMark(*this, [&] { repOf<DatabaseRep>(*this)->tablespaces_.add(tablespace.objectID()); });
}

void Database::removeTablespace(const Tablespace& tablespace)
{
    changeAndMark(*this, [&] { repOf<DatabaseRep>(*this)->tablespaces_.remove(tablespace.objectID()); });
}

// Finds the current console user's authentication or creates it, so although const, the first
// request for a user adds an object to the database's links.
ConsoleUserDatabaseAuthentication Database::consoleUserAuthentication() const
{
    try {
        return repOf<DatabaseRep>(*this)->authentication();
    } catch (const OMMessage& m) {
        // Only "no object" means that the entry has yet to be created; any other error is passed
        // on, so that a failed lookup does not produce a second entry.
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
    }
    ConsoleUserDatabaseAuthentication created(0, consoleUser());
    repOf<DatabaseRep>(*this)->authentications_.add(created.objectID());
    return created;
}

// This and the two password getters go through consoleUserAuthentication(), so reading a
// credential may create the user's entry first.
std::string Database::dbUsername() const
{
    return resolveCredential(consoleUserAuthentication(), Credential::DBUsername);
}

std::string Database::dbPassword() const
{
    return resolveCredential(consoleUserAuthentication(), Credential::DBPassword);
}

std::string Database::internalPassword() const
{
    return resolveCredential(consoleUserAuthentication(), Credential::InternalPassword);
}

// ------------------------------------------------------------- tablespaces

TablespaceRep::TablespaceRep(const ObjectID*, const std::string& name, unsigned long freeSpace,
                             unsigned long totalSpace, unsigned long largestFExt)
    : NamedObjectRep(nullptr, kTablespaceType), name_(name), freeSpace_(static_cast<std::uint32_t>(freeSpace)),
      totalSpace_(static_cast<std::uint32_t>(totalSpace)), largestFExt_(static_cast<std::uint32_t>(largestFExt))
{
    setupLinks();
}

void TablespaceRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(name_, "Tablespace_name_");
    visitor.unsignedLongColumn(freeSpace_, "Tablespace_freeSpace_");
    visitor.unsignedLongColumn(totalSpace_, "Tablespace_totalSpace_");
    visitor.unsignedLongColumn(largestFExt_, "Tablespace_largestFExt_");
}

void TablespaceRep::setupLinks()
{
    texts_.init(kOwnerLink, kTablespaceTexts, id_, 0);
}

// Replaces the linked texts but reuses the objects that already hold a wanted value. With "a" and
// "b" linked and "b" and "c" requested, the object for "b" is kept, one for "c" is created and "a"
// is left out of the new set.
void TablespaceRep::setOMStrings(const StringList& texts)
{
    ObjectIDList current;
    texts_.load(current);
    // Remembers which requested texts have an object already, so that the second loop creates only
    // the others.
    std::vector<bool> present(texts.size(), false);
    std::vector<OMString> members;
    for (const ObjectID& id : current) {
        OMString s{NamedObject(id)};
        std::string value = s.value();
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == value) {
                members.push_back(s);
                present[i] = true;
                break;
            }
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!present[i])
            members.push_back(OMString(texts[i]));
    // Kept objects come first, in their loaded order, followed by the new ones, so the order of
    // the request is not necessarily preserved.
    texts_.set(idsOf(members));
}

Tablespace::Tablespace(const NamedObject& other)
{
    attach(kTablespaceType, other);
}

Tablespace::Tablespace(int, TablespaceRep* rep)
{
    attach(rep);
}

std::string Tablespace::name() const
{
    return repOf<TablespaceRep>(*this)->name_;
}
unsigned long Tablespace::freeSpace() const
{
    return repOf<TablespaceRep>(*this)->freeSpace_;
}
unsigned long Tablespace::totalSpace() const
{
    return repOf<TablespaceRep>(*this)->totalSpace_;
}
unsigned long Tablespace::largestFExt() const
{
    return repOf<TablespaceRep>(*this)->largestFExt_;
}

// Loads the links afresh on each call and reads the value of each linked text.
StringList Tablespace::texts() const
{
    ObjectIDList ids;
    repOf<TablespaceRep>(*this)->texts_.load(ids);
    StringList out;
    for (const ObjectID& id : ids)
        out.push_back(OMString(NamedObject(id)).value());
    return out;
}

void Tablespace::setSpace(unsigned long freeSpace, unsigned long totalSpace, unsigned long largestFExt)
{
    // All three sizes are set within one change, so the object is marked once for the whole group.
    changeAndMark(*this, [&] {
        TablespaceRep* rep = repOf<TablespaceRep>(*this);
        rep->freeSpace_ = static_cast<std::uint32_t>(freeSpace);
        rep->totalSpace_ = static_cast<std::uint32_t>(totalSpace);
        rep->largestFExt_ = static_cast<std::uint32_t>(largestFExt);
    });
}

void Tablespace::setOMStrings(const StringList& texts)
{
    changeAndMark(*this, [&] { repOf<TablespaceRep>(*this)->setOMStrings(texts); });
}

// ---------------------------------------------------------------- commands

namespace {

// Sets the connect string of the database with the given sid on the given host. An unknown host or
// sid leaves everything as it is and is not reported as an error.
int wgSetConnectString(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    // The count of 4 includes the command name itself.
    if (!omCheckArgs(interp, argc, 4, 4, "wg_setConnectString hostName sid connectString"))
        return TCL_ERROR;
    return omModelCommand(interp, "database", 322, [&] {
        Host host;
        try {
            host = Host(std::string(argv[1]));
        } catch (const OMMessage& m) {
            // Only a missing host is passed over quietly; other errors leave the lambda for
            // omModelCommand() to deal with.
            if (m.id() != OM_MSG_NO_OBJECT)
                throw;
            return;  // an unknown host changes nothing
        }
        DatabaseList databases;
        host.databases(databases);
        for (Database& d : databases)
            if (d.sid() == argv[2]) {
                d.setConnectString(argv[3]);
                break;
            }
    });
}

}  // namespace

int omRegisterDatabaseCommands(Tcl_Interp* interp)
{
    Tcl_CreateCommand(interp, "wg_setConnectString", wgSetConnectString, nullptr, nullptr);
    return TCL_OK;
}
