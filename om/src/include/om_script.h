// Text helpers for the Tcl that the console sends to its agents: a value
// as one Tcl list element, a variable assignment line, the per-instance
// wrapper of a database operation, and the numbered-name rule.
//
// Every value that enters a generated script goes through tclListElement,
// so a blank, brace, bracket, dollar or backslash in it can never change
// what the script does: the agent sees exactly the value. The helpers keep
// no state and may run on any thread.
#pragma once

#include <tcl.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "om_cursor.h"

// `text` as exactly one Tcl list element, quoted by Tcl's own list merge
// (an empty text gives "{}", a text with blanks is braced, an unbalanced
// brace is escaped with backslashes).
std::string tclListElement(const std::string& text);

// "set <name> <tclListElement(value)>\n". `name` is a variable name that
// the generator chooses, written as it stands.
std::string tclSetLine(const std::string& name, const std::string& value);

// The wrapper that runs `body` once for every database instance named in
// `compoundSids` ("sid:identifier" texts, split on the agent at the first
// colon). `body` is generated Tcl that refers to $sid and $sid_identifier;
// it is written unchanged. An instance unknown to the agent is logged at
// level 1 and skipped; a failing body is logged at level 3 and counted;
// after the loop any failure raises the Tcl error
// "database_operation_failure". The instance names are written as list
// elements (tclListElement).
std::string perSidDatabaseOperation(const std::string& body, const std::vector<std::string>& compoundSids);

// The name with its trailing ":N" (a colon and decimal digits at the very
// end) raised by one ("a:09" -> "a:10"), or the name with ":2" appended
// when it has no such ending ("console" -> "console:2", "a:" -> "a::2").
// Digits beyond the range of a long saturate at its largest value.
std::string nextNumberedName(const std::string& name);

// The agent time stamp of `time` in the local zone: "%y/%m/%d %H:%M:%S"
// ("96/07/04 13:05:09"), the form of every time agents and console exchange.
std::string agentTimeText(std::time_t time);

// Reads an agent time stamp ("%d/%d/%d %d:%d:%d": year, month, day, hour,
// minute, second, local zone). A two-digit year below 69 is 20yy, one from
// 69 to 99 is 19yy (the rule strftime's "%y" is read back with), so every
// stamp agentTimeText writes reads back as the same second; a year of 100
// or more is taken as it is. A text that does not give all six numbers, or
// numbers that name no time, gives the invalid time (OMTime::isValid false).
OMTime timeFromTclString(const std::string& text);

// A case-sensitive hash of the text (32-bit FNV-1a), the hash of the
// name-keyed tables of the console callbacks.
std::uint32_t textHash(const std::string& text);

// The value of `key` in the section "Corvan" of the database client's
// configuration file, else `defaultValue`. The file is named by the value
// "CVN_CONFIG" of the settings-store key "Corvan" (standing in for the
// user profile's entry); no such value, no such file, section or key gives
// the default. Values longer than 999 bytes count as missing.
std::string corvanIniValue(const std::string& key, const std::string& defaultValue);

// The trace buffer that dg_trace fills: the last piece (at most 500
// characters) of the last traced text.
std::string dgTraceBuffer();

// Registers the console commands that need no object model:
//   dg_trace words...            keeps the words (as one Tcl list) in the
//                                trace buffer; empty result
//   tm_getCurrentTime            the current local time as an agent time stamp
//   sg_corvanIniValue key default  corvanIniValue of key and default
// Each holds the object-model lock while it runs; sg_corvanIniValue refuses
// a call without exactly two arguments with a Tcl usage text.
int omRegisterScriptCommands(Tcl_Interp* interp);
