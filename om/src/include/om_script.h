// Text helpers for the Tcl that the console sends to its agents: a value
// as one Tcl list element, a variable assignment line, the per-instance
// wrapper of a database operation, and the numbered-name rule.
//
// Every value that enters a generated script goes through tclListElement,
// so a blank, brace, bracket, dollar or backslash in it can never change
// what the script does: the agent sees exactly the value. The helpers keep
// no state and may run on any thread.
#pragma once

#include <string>
#include <vector>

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
