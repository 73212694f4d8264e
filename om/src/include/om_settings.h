// Settings of the distribution object model, read from the settings store
// (platform/registry) that stands in for the machine-wide registry branch.
//
// Object-manager key "SOFTWARE\Corvan\Kitvane\Object Manager": the switches
// "auto commit", "profile SQL", "allow continue on error" and "zask on"
// (32-bit numbers, default 0), the texts "SQL trace file" (default empty),
// "DPK_SIMPLIFIED" (default "FALSE") and the five default credentials
// (default empty). Product key "SOFTWARE\CORVAN\Kitvane": "Console
// Directory". A text of 256 bytes or more counts as missing.
//
// The default passwords are secrets: they are read only from a store file
// that no one but its owner can read (mode 0600); from any other store they
// are refused with OMMessage 250.
#pragma once

#include <string>

inline constexpr char kObjectManagerKey[] = "SOFTWARE\\Corvan\\Kitvane\\Object Manager";
inline constexpr char kKitvaneProductKey[] = "SOFTWARE\\CORVAN\\Kitvane";

// The settings read at each start of the object model.
struct OMSettings {
    long autoCommit = 0;
    long profileSQL = 0;
    long allowContinueOnError = 0;
    long zaskOn = 0;
    std::string sqlTraceFile;
};

// Reads the four numeric settings and "SQL trace file" into the settings
// table (OMMessage 86 when the store cannot be read).
void readSettings();
// The settings table: defaults until the first readSettings().
const OMSettings& omSettings();

// The object-manager key path, after checking that the store can be read:
// OMMessage 86 when the store exists but is not a readable file. A store file
// that does not exist is an empty store.
std::string settingsKey();

// A numeric value of the object-manager key: a decimal 32-bit number (or
// 0x hexadecimal); missing or not a number gives `defaultValue`.
long numberSetting(const std::string& name, long defaultValue);
// A text value of the object-manager key, or `defaultValue`.
std::string textSetting(const std::string& name, const std::string& defaultValue);
// Any text value of the object-manager key, default "".
std::string registryString(const std::string& name);

// True when "DPK_SIMPLIFIED" is exactly "TRUE"; read at each call.
bool isDPKSimplified();

// The machine-wide default credentials, read at each call; "" when missing.
// The three passwords raise OMMessage 250 when they are set in a store file
// that others can read.
std::string defaultOSUsername();
std::string defaultOSPassword();
std::string defaultDBUsername();
std::string defaultDBPassword();
std::string defaultInternalPassword();

// "Console Directory" of the product key (at most 259 bytes), "" when the
// key or the value is missing.
std::string consoleDirectory();
