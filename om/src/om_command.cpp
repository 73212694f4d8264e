// The frame of the object-model console commands.
#include "om_command.h"

#include <exception>

#include "om_message.h"
#include "om_start.h"
#include "om_tcl_commands.h"

bool omCheckArgs(Tcl_Interp* interp, int argc, int least, int most, const char* usage)
{
    if (argc >= least && (most < 0 || argc <= most))
        return true;
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "wrong # args: should be \"", usage, "\"", nullptr);
    return false;
}

bool omSplitList(Tcl_Interp* interp, const char* list, std::size_t least, const char* what,
                 std::vector<std::string>& out)
{
    int count = 0;
    const char** items = nullptr;
    if (Tcl_SplitList(nullptr, list, &count, &items) == TCL_OK) {
        out.assign(items, items + count);
        Tcl_Free(reinterpret_cast<char*>(items));
        if (out.size() >= least)
            return true;
    }
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "malformed list: should be ", what, nullptr);
    return false;
}

namespace {

// Ends the transaction after a failure; the failure is what the caller
// reports, so a failing commit on this path is not reported again.
void commitAfterFailure()
{
    try {
        omCommit();
    } catch (...) { }
}

}  // namespace

int omModelCommand(Tcl_Interp* interp, const char* file, int line, const std::function<void()>& body)
{
    return omTclGuard(interp, [&] {
        omLock();
        try {
            body();
        } catch (const OMMessage& m) {
            m.report(0);
            commitAfterFailure();
            throw;
        } catch (const std::exception& e) {
            OMMessage m(OMMessage::where(file, line) + e.what());
            omReportError(m.arguments().front().asString(), 0);
            commitAfterFailure();
            throw m;
        } catch (...) {
            omReportError(OMMessage::where(file, line), 0);
            commitAfterFailure();
            throw;
        }
        omCommit();
    });
}

int omLockedCommand(Tcl_Interp* interp, const std::function<void()>& body)
{
    CriticalSection& lock = omLockSection();
    lock.enter();
    int code = omTclGuard(interp, body);
    lock.leave();
    return code;
}
