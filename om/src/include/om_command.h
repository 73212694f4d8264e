// The frame every object-model console command runs in, and the checks of
// its arguments.
//
// A command checks its argument count and the shape of its list arguments
// first and answers a Tcl usage text ("wrong # args: should be ...") with
// TCL_ERROR when they do not fit. Its work then runs under the object-model
// lock: omLock at entry, omCommit when the work succeeds. A failing command
// undoes what it changed: at the outermost level by omAbort; inside an outer
// transaction (xa_OMStartTransaction, or a command that evaluates another)
// back to a savepoint set at its start, after the cache's queue was written,
// and the cache is then dropped; the outer work stays. (With auto-commit on,
// every statement is already committed and only the cache is dropped.) A
// failure is reported to the error handler (an OMMessage with
// OMMessage::report(0), anything else with omReportError and the location
// of the command) and the command answers TCL_ERROR with the message,
// whatever the handler answered: a script never sees a failed command as a
// success, and the library never ends the process. No C++ exception crosses
// the Tcl library.
#pragma once

#include <tcl.h>

#include <functional>
#include <string>
#include <vector>

#include "om_message.h"

// True when argc (the command word included) lies in [least, most] (`most`
// -1: no upper limit); else sets "wrong # args: should be \"<usage>\"" as
// the result and answers false.
bool omCheckArgs(Tcl_Interp* interp, int argc, int least, int most, const char* usage);

// Splits `list` into `out`; false with a usage text naming `what` as the
// result when the text is not a Tcl list or has fewer than `least` elements.
bool omSplitList(Tcl_Interp* interp, const char* list, std::size_t least, const char* what,
                 std::vector<std::string>& out);

// Runs `body` under the lock, commit and rollback of the frame above;
// `file` and `line` locate failures that are not OMMessages. TCL_OK when the
// body returns.
int omModelCommand(Tcl_Interp* interp, const char* file, int line, const std::function<void()>& body);

// What a report command does when the object it is about does not exist
// (its lookup raises OMMessage 87).
enum class OMMissing {
    Create,  // the command's `create` makes it, and the work goes on
    Ignore,  // the report is dropped: nothing changes, TCL_OK
    Report,  // a failure like any other
};

// A report command about one object on the frame of omModelCommand:
// `lookup` finds the object, `missing` says what happens when it raises 87
// (with OMMissing::Create, `create` makes the object), `work` does the
// command's work on it. The handle lives inside the frame, so it is
// released under the lock. A failure of `work` or `create` is never dropped.
template <typename H>
int omReportFrame(Tcl_Interp* interp, const char* file, int line, OMMissing missing, const std::function<H()>& lookup,
                  const std::function<void(H&)>& work, const std::function<H()>& create = {})
{
    return omModelCommand(interp, file, line, [&] {
        H object;
        try {
            object = lookup();
        } catch (const OMMessage& m) {
            if (m.id() != OM_MSG_NO_OBJECT || missing == OMMissing::Report)
                throw;
            if (missing == OMMissing::Ignore)
                return;
            object = create();
        }
        work(object);
    });
}

// Runs `body` holding only the object-model lock (commands that read or
// write no object); failures answer TCL_ERROR as omTclGuard does.
int omLockedCommand(Tcl_Interp* interp, const std::function<void()>& body);
