// Processes of the duration collector: starting a program with an argument
// vector and a secret handed over on its standard input, and telling later,
// possibly from another process, whether the program then started still
// runs. A process is known by its id, its start time and the computer it
// runs on, since process ids are reused.
//
// The start time is Linux's: the start of the process in clock ticks after
// boot (/proc/<pid>/stat) plus the boot time (/proc/stat), expressed in
// 100-nanosecond units since 1 January 1601 and kept as two 32-bit halves,
// the form the session's columns hold. A tick is 10 ms, so the digits below
// it carry no time: they hold the start's whole seconds after boot (modulo
// 100,000). The boot time /proc/stat gives is in whole seconds but moves
// whenever the wall clock is set, so the start time read later can be off
// by any whole number of seconds; its digits below the second (the tick and
// the seconds after boot, 27 hours' worth of ticks) cannot, and they
// recognise the process.
//
// Any thread; nothing is shared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zest_string.h"

// Start time of a process as two 32-bit halves.
struct ZECO_StartTime {
    uint32_t Low = 0;
    uint32_t High = 0;
    bool operator==(const ZECO_StartTime&) const = default;
};

// The start time of the process pid; false when it cannot be read (no such
// process) or the process has ended (a zombie).
bool zeco_process_start_time(long pid, ZECO_StartTime* start);

// The name of this computer shortened to at most limit characters: the
// host name up to its first dot, then cut to the limit. When the name
// cannot be read, the text of message 7157.
ZEST_String zeco_computer_name(unsigned long limit);

// 1 when the process pid runs on this computer with that start time, that
// is when computer is this computer's name (as zeco_computer_name gives it
// with the same limit) and the process started at the tick after boot that
// start records (the clock may have been set since), or, for a start time
// recorded without the seconds after boot, within 2 seconds of it; else 0.
long zeco_process_running(long pid, const ZECO_StartTime& start, const ZEST_String& computer, unsigned long limit);

// Starts program (an absolute path) with the arguments (argv[1] ...),
// without a shell and detached from this process (it is not this process's
// child, so it leaves no zombie and outlives this process), with input on
// its standard input and its other descriptors closed except standard
// output and error. Returns the new process's id, or -1 with the system
// error code in *error when it could not be started (the program could not
// be run, or no process could be made).
long zeco_spawn_detached(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, int* error);

// 1 when path (absolute) names a regular file that its owner may execute
// and that others (outside its owner and group) may not change.
long zeco_safe_executable(const std::string& path);

// True when logon has the form the duration collector reads from its
// standard input: "user/password@service", or "user/password" (or
// "user/password@") for the default service, with a plain user and service
// (letters, digits, "_", "$", "#", "."); the password is what lies between
// the first "/" and the last "@", so a "/" or "@" in it is part of it. A
// line break anywhere is refused: the input is one line.
bool zeco_logon_well_formed(std::string_view logon);
