// The frame of the object-model console commands.
#include "om_command.h"

#include <exception>

#include "om_cache.h"
#include "om_cursor.h"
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

// Undoes the failed command's work and leaves the level it took: the
// outermost level rolls the whole transaction back (omAbort); an inner
// level rolls back to its savepoint and drops the cache, whose objects may
// hold what was undone, so the outer script reads the rows again. The
// failure is what the caller reports, so a failure here is not reported
// again.
void undoCommand(bool outermost, const std::string& savepoint)
{
    if (outermost) {
        try {
            omAbort();
        } catch (...) { }
        return;
    }
    try {
        Repository* r = repository();
        if (!savepoint.empty() && r && r->loggedOn() && !r->autoCommit())
            r->rollbackToSavepoint(savepoint);
    } catch (...) { }
    if (!savepoint.empty())
        ObjectCache::instance().discard();
    omLockSection().leave();
}

}  // namespace

int omModelCommand(Tcl_Interp* interp, const char* file, int line, const std::function<void()>& body)
{
    return omTclGuard(interp, [&] {
        omLock();
        CriticalSection& lock = omLockSection();
        bool outermost = lock.depth() == 1;
        std::string savepoint;
        try {
            if (!outermost) {
                // The outer work goes to the rows first, so the savepoint
                // separates it from this command's.
                ObjectCache::instance().writeModified();
                Repository* r = repository();
                if (r && r->loggedOn() && !r->autoCommit()) {
                    std::string name = "om_command_" + std::to_string(lock.depth());
                    r->savepoint(name);
                    savepoint = name;
                }
            }
            body();
        } catch (const OMMessage& m) {
            m.report(0);
            undoCommand(outermost, savepoint);
            throw;
        } catch (const std::exception& e) {
            OMMessage m(OMMessage::where(file, line) + e.what());
            omReportError(m.arguments().front().asString(), 0);
            undoCommand(outermost, savepoint);
            throw m;
        } catch (...) {
            omReportError(OMMessage::where(file, line), 0);
            undoCommand(outermost, savepoint);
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
