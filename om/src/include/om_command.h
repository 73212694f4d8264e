// The frame every object-model console command runs in, and the checks of
// its arguments.
//
// A command checks its argument count and the shape of its list arguments
// first and answers a Tcl usage text ("wrong # args: should be ...") with
// TCL_ERROR when they do not fit. Its work then runs under the object-model
// lock: omLock at entry, omCommit on every way out (a failure keeps what was
// written before it, as the console expects). A failure is reported to the
// error handler (an OMMessage with OMMessage::report(0), anything else with
// omReportError and the location of the command) and the command answers
// TCL_ERROR with the message, whatever the handler answered: a script never
// sees a failed command as a success. No C++ exception crosses the Tcl
// library.
#pragma once

#include <tcl.h>

#include <functional>
#include <string>
#include <vector>

// True when argc (the command word included) lies in [least, most] (`most`
// -1: no upper limit); else sets "wrong # args: should be \"<usage>\"" as
// the result and answers false.
bool omCheckArgs(Tcl_Interp* interp, int argc, int least, int most, const char* usage);

// Splits `list` into `out`; false with a usage text naming `what` as the
// result when the text is not a Tcl list or has fewer than `least` elements.
bool omSplitList(Tcl_Interp* interp, const char* list, std::size_t least, const char* what,
                 std::vector<std::string>& out);

// Runs `body` under the lock and commit of the frame above; `file` and
// `line` locate failures that are not OMMessages. TCL_OK when the body
// returns.
int omModelCommand(Tcl_Interp* interp, const char* file, int line, const std::function<void()>& body);

// Runs `body` holding only the object-model lock (commands that read or
// write no object); failures answer TCL_ERROR as omTclGuard does.
int omLockedCommand(Tcl_Interp* interp, const std::function<void()>& body);
