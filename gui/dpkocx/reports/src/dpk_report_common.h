// Helpers shared by the agent-report commands: list splitting with usage
// texts, the finding rules for hosts, and list quoting of nested commands.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

#include "om_command.h"
#include "om_host.h"

using Words = std::vector<std::string>;

// Splits each of `lists` into at least `least` elements; false (with the
// usage text naming `what` as the result) at the first that does not fit.
bool splitEach(Tcl_Interp* interp, const Words& lists, std::size_t least, const char* what, std::vector<Words>& out);

// The host of that name; OMMessage 87 when none.
inline Host hostNamed(const char* name)
{
    return Host(std::string(name));
}

// The words as one Tcl command: each a list element.
std::string tclCommand(const Words& words);
