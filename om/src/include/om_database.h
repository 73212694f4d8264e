// Databases (type 29) and tablespaces (30), and the database console
// commands.
//
// A database is one Corvan instance on a host, named "sid:identifier"; it
// owns its tablespaces (owner association 24) and one credential set per
// console user (owner association 46). A tablespace owns its texts as
// OMString objects (owner association 25). Hosts own their databases
// (association 20).
#pragma once

#include <tcl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "om_auth.h"
#include "om_handle.h"
#include "om_link.h"

inline constexpr long kDatabaseType = 29;
inline constexpr long kTablespaceType = 30;

// Open states of a database: the reported texts "Down", "Nomount", "Mount",
// "Open" and "Unknown". A new database is Unknown until its first report.
enum DatabaseState : long {
    kDatabaseDown = 0,
    kDatabaseNomount = 1,
    kDatabaseMount = 2,
    kDatabaseOpen = 3,
    kDatabaseUnknown = 4
};

class Tablespace;
using TablespaceList = std::vector<Tablespace>;
using StringList = std::vector<std::string>;

class DatabaseRep : public NamedObjectRep {
public:
    DatabaseRep() = default;
    // A new database (no row until its host links it): connect string empty,
    // state Unknown, archive-log mode 0. The identity is not read.
    DatabaseRep(const ObjectID*, const std::string& name, const std::string& description);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;

    std::string name() const { return name_; }
    // The clear connect string; OMMessage 291 when a sealed one cannot be
    // opened.
    std::string connectString() const { return connectString_.clear(); }
    // Keeps `text`: sealed when it holds a password, else as it is.
    // OMMessage 290 when sealing is impossible.
    void setConnectString(const std::string& text);
    // The name's part before its first ":" (the whole name when it has none).
    std::string sid() const;
    // The part after the first ":"; empty when there is none.
    std::string sidIdentifier() const;
    // The credential set of the object model's console user (exact
    // comparison; the first in link order); OMMessage 87 (databaserep, line
    // 130) when there is none.
    ConsoleUserDatabaseAuthentication authentication() const;

    std::string name_;
    std::string description_;
    // "user/password@service" (or a listener form without a password). At
    // rest a value with a password is sealed whole; a clear legacy value is
    // read as it is and sealed when the row is next written.
    SealedText connectString_;
    std::int32_t state_ = kDatabaseUnknown;
    std::int32_t archiveLM_ = 0;
    LinkObjectIDCollection tablespaces_;
    LinkObjectIDCollection authentications_;
};

class Database : public NamedObject {
public:
    Database() = default;
    // The database of that sequence number; OMMessage 87 when none.
    explicit Database(long sequence);
    // Checked conversion (type 29; 88 otherwise).
    explicit Database(const NamedObject& other);
    // A handle on a representation just created; the first argument is not read.
    Database(int, DatabaseRep* rep);

    std::string name() const;
    std::string sid() const;
    std::string sidIdentifier() const;
    std::string connectString() const;
    long state() const;
    long archiveLM() const;
    void tablespaces(TablespaceList& out) const;

    void setState(long state);
    void setConnectString(const std::string& text);
    void setArchiveLM(long mode);
    // Links the tablespace (its row first when it is new).
    void addTablespace(const Tablespace& tablespace);
    // Unlinks it, deleting the tablespace and its texts.
    void removeTablespace(const Tablespace& tablespace);

    // The console user's credential set on this database, created and linked
    // (rows written at once) when there is none.
    ConsoleUserDatabaseAuthentication consoleUserAuthentication() const;
    // The three database credentials, resolved through this database's set,
    // the console user's default set and the machine-wide defaults.
    std::string dbUsername() const;
    std::string dbPassword() const;
    std::string internalPassword() const;
};

class TablespaceRep : public NamedObjectRep {
public:
    TablespaceRep() = default;
    // A new tablespace (no row until its database links it).
    TablespaceRep(const ObjectID*, const std::string& name, unsigned long freeSpace, unsigned long totalSpace,
                  unsigned long largestFExt);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;
    // Makes the texts equal to `texts`: a text object whose value is still
    // listed keeps its identity (each listed position matches at most one
    // object), the others are deleted, and a new text object is made for
    // every listed position left unmatched, in list order.
    void setOMStrings(const StringList& texts);

    std::string name_;
    std::uint32_t freeSpace_ = 0;
    std::uint32_t totalSpace_ = 0;
    std::uint32_t largestFExt_ = 0;
    LinkObjectIDCollection texts_;
};

class Tablespace : public NamedObject {
public:
    Tablespace() = default;
    explicit Tablespace(const NamedObject& other);
    Tablespace(int, TablespaceRep* rep);

    std::string name() const;
    unsigned long freeSpace() const;
    unsigned long totalSpace() const;
    unsigned long largestFExt() const;
    // The texts' values in link order.
    StringList texts() const;

    void setSpace(unsigned long freeSpace, unsigned long totalSpace, unsigned long largestFExt);
    void setOMStrings(const StringList& texts);
};

// Registers wg_setConnectString in `interp` (TCL_OK). The credential
// commands are omRegisterCredentialCommands' (om_auth.h).
int omRegisterDatabaseCommands(Tcl_Interp* interp);
