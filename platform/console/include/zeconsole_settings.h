// The management console's settings as the distribution component reads
// them from the settings store (platform/registry): the console directory,
// which holds the console's files, and the console's Tcl start file in it.
#pragma once

#include <cstddef>
#include <string>

namespace zeconsole {

// Key and value of the console directory in the settings store, and the
// size of the area it is read into (its terminator included).
inline constexpr char kProductKey[] = "SOFTWARE\\CORVAN\\Kitvane";
inline constexpr char kConsoleDirectoryValue[] = "Console Directory";
inline constexpr std::size_t kConsoleDirectoryArea = 260;
// File name of the console's Tcl start file in the console directory.
inline constexpr char kTclStartFileName[] = "console.tcl";

// The console directory; empty when the key or the value is missing or the
// value does not fit in kConsoleDirectoryArea bytes. Read afresh each call.
std::string ConsoleDirectory();

// The path of the Tcl start file: the console directory, one "/", and
// kTclStartFileName; empty when the console directory is empty.
std::string TclStartFile();

}  // namespace zeconsole
