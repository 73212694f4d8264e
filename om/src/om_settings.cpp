// The object model's settings over the settings store.
#include "om_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "om_message.h"
#include "zeconsole_settings.h"
#include "zereg_store.h"

namespace {

constexpr std::size_t kTextArea = 256;

// A local static is created on first use, so it is ready even for callers that run during static
// initialization.
OMSettings& table()
{
    static OMSettings settings;
    return settings;
}

// A default password: refused from a store that others can read.
std::string secretSetting(const std::string& name)
{
    std::string value = textSetting(name, "");
    // A password that is not set needs no permission check, so it raises no error.
    if (value.empty())
        return value;
    struct stat st { };
    std::string path = zereg::RegistryPath();
    // Any permission bit for group or others refuses the password: mode 0600 passes, while 0640
    // leaves 040 and raises.
    if (stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        omRaise(OM_MSG_SETTINGS_STORE_OPEN, __FILE__, __LINE__, path, name);
    }
    return value;
}

}  // namespace

// Number and text reads both pass through here. A store that exists but cannot be read raises, so
// its settings are not silently replaced by defaults.
std::string settingsKey()
{
    std::string path = zereg::RegistryPath();
    struct stat st { };
    if (stat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || access(path.c_str(), R_OK) != 0))
        omRaise(OM_MSG_SETTINGS_UNREADABLE, __FILE__, __LINE__);
    return kObjectManagerKey;
}

long numberSetting(const std::string& name, long defaultValue)
{
    std::optional<std::string> v = zereg::QueryValue(settingsKey(), name, kTextArea);
    if (!v || v->empty())
        return defaultValue;
    errno = 0;
    char* end = nullptr;
    // Base 0 accepts decimal, hexadecimal and octal: "0x10" is 16 and "010" is 8. Trailing
    // characters make the whole value invalid.
    long long x = std::strtoll(v->c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || x < INT32_MIN || x > UINT32_MAX)
        return defaultValue;
    // Values above INT32_MAX are read as 32-bit patterns, so "0xFFFFFFFF" gives -1.
    return static_cast<long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(x)));
}

std::string textSetting(const std::string& name, const std::string& defaultValue)
{
    return zereg::QueryValue(settingsKey(), name, kTextArea).value_or(defaultValue);
}

std::string registryString(const std::string& name)
{
    return textSetting(name, "");
}

void readSettings()
{
    // Filled locally and stored at the end, so an error while reading leaves the previous settings
    // whole.
    OMSettings s;
    s.autoCommit = numberSetting("auto commit", 0);
    s.profileSQL = numberSetting("profile SQL", 0);
    s.allowContinueOnError = numberSetting("allow continue on error", 0);
    s.zaskOn = numberSetting("zask on", 0);
    s.sqlTraceFile = textSetting("SQL trace file", "");
    table() = s;
}

// The reference is to the shared table, so its contents change with the next readSettings.
const OMSettings& omSettings()
{
    return table();
}

bool isDPKSimplified()
{
    // Only the exact text "TRUE" counts; "true" or "1" gives false.
    return textSetting("DPK_SIMPLIFIED", "FALSE") == "TRUE";
}

std::string defaultOSUsername()
{
    return textSetting("Default OS Username", "");
}
// Passwords are read from the store on each call and are not kept in the settings table.
std::string defaultOSPassword()
{
    return secretSetting("Default OS Password");
}
std::string defaultDBUsername()
{
    return textSetting("Default DB Username", "");
}
std::string defaultDBPassword()
{
    return secretSetting("Default DB Password");
}
std::string defaultInternalPassword()
{
    return secretSetting("Default Internal Password");
}

// The console's own reader: one place decides how the directory is read.
std::string consoleDirectory()
{
    return zeconsole::ConsoleDirectory();
}
