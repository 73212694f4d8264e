// Console-user credentials: the default set of a console user (type 45),
// the set per host and console user (44, owned by the host through owner
// association 47) and the set per database and console user (43, owned by
// the database through owner association 46), the console user's default
// accessors and the credential resolution.
//
// Every value carries a flag saying whether it applies at that level. A
// credential resolves to the most specific level whose flag is set, else to
// the console user's default set, else to the machine-wide setting
// (om_settings.h). Console users compare exactly (case counts).
//
// Passwords at rest: the OS, DB and internal passwords are sealed in their
// columns (the call interface's secret box under the user's key file,
// cvn_secret.h; the text carries a version prefix). A clear value found in
// a column (written by an older console) is read as it is and sealed when
// the row is next written. Clear passwords are handed only to the caller
// (the console commands answer them to the console's own scripts); they
// never enter a message, a trace or "om.errors".
#pragma once

#include <tcl.h>

#include <cstdint>
#include <string>

#include "om_handle.h"

inline constexpr long kDatabaseAuthenticationType = 43;
inline constexpr long kHostAuthenticationType = 44;
inline constexpr long kDefaultAuthenticationType = 45;

// A password column: the stored text, sealed or (legacy) clear.
class SealedText {
public:
    // The clear value; OMMessage 291 when a sealed text cannot be opened.
    std::string clear() const;
    // Seals `clear` (an empty value stays empty); OMMessage 290 when sealing
    // is impossible (key file unusable).
    void setClear(const std::string& clear);
    // Seals a clear legacy value in place (before the row is written).
    void sealIfClear();
    // The stored text, bound to the column.
    std::string& column() { return stored_; }

private:
    std::string stored_;
};

// The fields of all three kinds; each kind describes only its own columns.
class AuthenticationRep : public NamedObjectRep {
public:
    AuthenticationRep() = default;
    // A new set for `consoleUser`: texts empty, flags 0, state new.
    AuthenticationRep(long type, const std::string& consoleUser);
    ~AuthenticationRep() override;

    std::string consoleUser_;
    std::string osUsername_;
    std::int32_t isOSUsernameSet_ = 0;
    SealedText osPassword_;
    std::int32_t isOSPasswordSet_ = 0;
    std::string dbUsername_;
    std::int32_t isDBUsernameSet_ = 0;
    SealedText dbPassword_;
    std::int32_t isDBPasswordSet_ = 0;
    SealedText internalPassword_;
    std::int32_t isInternalPasswordSet_ = 0;

protected:
    void describeUser(ColumnVisitor& visitor, const std::string& prefix);
    void describeOS(ColumnVisitor& visitor, const std::string& prefix);
    void describeDB(ColumnVisitor& visitor, const std::string& prefix);
};

// KTDefAuth_s, prefix DefAuth_: every column.
class ConsoleUserDefaultAuthenticationRep : public AuthenticationRep {
public:
    using AuthenticationRep::AuthenticationRep;
    void describeColumns(ColumnVisitor& visitor) override;
};
// KTHostAuth_s, prefix HostAuth_: user and the OS credentials.
class ConsoleUserHostAuthenticationRep : public AuthenticationRep {
public:
    using AuthenticationRep::AuthenticationRep;
    void describeColumns(ColumnVisitor& visitor) override;
};
// KTDBAuth_s, prefix DBAuth_: user and the DB credentials.
class ConsoleUserDatabaseAuthenticationRep : public AuthenticationRep {
public:
    using AuthenticationRep::AuthenticationRep;
    void describeColumns(ColumnVisitor& visitor) override;
};

// The accessors of the three handle classes. The setters serve the
// components that keep the credentials (and tests); the object model itself
// only reads them. Each setter marks the set modified.
class ConsoleUserAuthentication : public NamedObject {
public:
    ConsoleUserAuthentication() = default;
    std::string consoleUser() const { return rep_()->consoleUser_; }
    std::string osUsername() const { return rep_()->osUsername_; }
    long isOSUsernameSet() const { return rep_()->isOSUsernameSet_; }
    std::string osPassword() const { return rep_()->osPassword_.clear(); }
    long isOSPasswordSet() const { return rep_()->isOSPasswordSet_; }
    std::string dbUsername() const { return rep_()->dbUsername_; }
    long isDBUsernameSet() const { return rep_()->isDBUsernameSet_; }
    std::string dbPassword() const { return rep_()->dbPassword_.clear(); }
    long isDBPasswordSet() const { return rep_()->isDBPasswordSet_; }
    std::string internalPassword() const { return rep_()->internalPassword_.clear(); }
    long isInternalPasswordSet() const { return rep_()->isInternalPasswordSet_; }

    void setOSUsername(const std::string& value, long isSet);
    void setOSPassword(const std::string& value, long isSet);
    void setDBUsername(const std::string& value, long isSet);
    void setDBPassword(const std::string& value, long isSet);
    void setInternalPassword(const std::string& value, long isSet);

protected:
    AuthenticationRep* rep_() const { return static_cast<AuthenticationRep*>(rep()); }
};

class ConsoleUserDefaultAuthentication : public ConsoleUserAuthentication {
public:
    ConsoleUserDefaultAuthentication() = default;
    // The default set of `consoleUser` ("DefAuth_consoleUser_ = :1", the
    // first found); OMMessage 87 when there is none.
    explicit ConsoleUserDefaultAuthentication(const std::string& consoleUser);
    // Creates the default set of `consoleUser` and writes its row at once;
    // the first argument is not read.
    ConsoleUserDefaultAuthentication(int, const std::string& consoleUser);
    // Checked conversion (type 45; OMMessage 88 otherwise).
    explicit ConsoleUserDefaultAuthentication(const NamedObject& other);
};

class ConsoleUserHostAuthentication : public ConsoleUserAuthentication {
public:
    ConsoleUserHostAuthentication() = default;
    // A new set for `consoleUser` (state new: the row is written when a host
    // links it); the first argument is not read.
    ConsoleUserHostAuthentication(int, const std::string& consoleUser);
    // Checked conversion (type 44).
    explicit ConsoleUserHostAuthentication(const NamedObject& other);
};

class ConsoleUserDatabaseAuthentication : public ConsoleUserAuthentication {
public:
    ConsoleUserDatabaseAuthentication() = default;
    // A new set for `consoleUser` (written when a database links it).
    ConsoleUserDatabaseAuthentication(int, const std::string& consoleUser);
    // Checked conversion (type 43).
    explicit ConsoleUserDatabaseAuthentication(const NamedObject& other);
};

// The default set of the object model's console user, created (row written)
// when there is none.
ConsoleUserDefaultAuthentication consoleUserDefaultAuthentication();
// The value of the console user's default set when its flag is set, else "".
std::string consoleDefaultOSUsername();
std::string consoleDefaultOSPassword();
std::string consoleDefaultDBUsername();
std::string consoleDefaultDBPassword();
std::string consoleDefaultInternalPassword();
// The flags of the console user's default set.
long isConsoleDefaultOSUsernameSet();
long isConsoleDefaultOSPasswordSet();
long isConsoleDefaultDBUsernameSet();
long isConsoleDefaultDBPasswordSet();
long isConsoleDefaultInternalPasswordSet();

// The credentials of one set as the five resolvable values, in the order
// OS user name, OS password, DB user name, DB password, internal password.
enum class Credential { OSUsername, OSPassword, DBUsername, DBPassword, InternalPassword };

// Resolves one credential: `specific`'s value when its flag is set (a null
// handle is passed over), else the console user's default set when its flag
// is set, else the machine-wide default setting.
std::string resolveCredential(const ConsoleUserAuthentication& specific, Credential which);

// Registers the commands that answer clear credentials to the console's own
// scripts: sc_defaultHostAuthentication (OS user name and password of the
// console user's default level), sc_hostAuthentication hostName (the same
// resolved for a host), sc_databaseAuthentication databaseSequenceNumber
// (sid, identifier, DB user name, DB password, internal password) and
// sc_defaultDatabaseAuthentication (the three DB credentials of the default
// level). Register them only in the console's interpreter, never in one
// that runs queued or agent-supplied scripts.
int omRegisterCredentialCommands(Tcl_Interp* interp);
