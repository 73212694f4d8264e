// Console commands of the object model's core, as Tcl command procedures
// that register into any Tcl interpreter handed to them:
//   er_error words...   raises OMMessage 13 with the words as one Tcl list
//   mc_isDPKSimplified  "1" in simplified mode, else the empty result
//   rp_connectString    the repository connect string as one list element
// No C++ exception crosses the Tcl library: a command that fails sets the
// result to the message's text, sets errorCode to {OM <id> <arguments>...}
// and returns TCL_ERROR; omMessageFromTcl rebuilds the message from there
// after the evaluation returns.
#pragma once

#include <tcl.h>

#include <functional>

#include "om_message.h"

// Registers the three commands in `interp` (TCL_OK).
int omRegisterCoreCommands(Tcl_Interp* interp);

// Runs `body` as a command body: TCL_OK when it returns; an OMMessage, or
// any other exception as message 62 with the text of OMMessage::where,
// becomes TCL_ERROR as described above.
int omTclGuard(Tcl_Interp* interp, const std::function<void()>& body);

// The OMMessage behind a TCL_ERROR of a command guarded by omTclGuard (id
// and arguments from errorCode); a plain Tcl error becomes message 62 with
// the interpreter's result.
OMMessage omMessageFromTcl(Tcl_Interp* interp);

// Holds a block that the Tcl library allocated and frees it with Tcl_Free.
class TclMemory {
public:
    explicit TclMemory(char* block) : block_(block) { }
    ~TclMemory()
    {
        if (block_)
            Tcl_Free(block_);
    }
    TclMemory(const TclMemory&) = delete;
    TclMemory& operator=(const TclMemory&) = delete;
    const char* get() const { return block_; }

private:
    char* block_;
};
