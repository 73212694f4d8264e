// The console's settings, read from the settings store.
#include "zeconsole_settings.h"

#include "zereg_store.h"

namespace zeconsole {

// Reads the console directory from the settings store and builds the start file's path from it;
// without a directory both are empty.
std::string ConsoleDirectory()
{
    return zereg::QueryValue(kProductKey, kConsoleDirectoryValue, kConsoleDirectoryArea).value_or(std::string());
}

std::string TclStartFile()
{
    std::string dir = ConsoleDirectory();
    if (dir.empty())
        return dir;
    // Leaves exactly one slash before the name: "/c//" becomes "/c/", and "/" stays.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir != "/")
        dir += '/';
    return dir + kTclStartFileName;
}

}  // namespace zeconsole
