// Start, stop, lock and transactions of the object model, and the console
// commands that expose the transactions to scripts.
#include "om_start.h"

#include <exception>
#include <iostream>
#include <memory>

#include "om_cache.h"
#include "om_clique.h"
#include "om_console.h"
#include "om_cursor.h"
#include "om_events.h"
#include "om_message.h"
#include "om_settings.h"
#include "om_tcl_commands.h"

namespace {

// Process-wide state; changed only under the object-model lock.
struct StartState {
    // Counts starts not yet matched by a stop; the real work happens only on the way from 0 to 1
    // and back.
    long count = 0;
    long consoleMode = 1;
    std::string consoleUser;
    // Owns the repository, while Repository::setCurrent receives only a bare pointer to it.
    std::unique_ptr<Repository> repository;
    VolumeCallback* volumes = nullptr;
    OMStartSteps steps{{}, &omPrepareTcl, {}, {}};
    std::function<void()> flushObjectChange;
};

StartState& state()
{
    static StartState s;
    return s;
}

void run(const std::function<void()>& step)
{
    // Steps are optional, and calling an empty std::function would throw.
    if (step)
        step();
}

void dropRepository()
{
    // The current pointer is cleared first, so that it does not point to a repository being
    // destroyed.
    Repository::setCurrent(nullptr);
    state().repository.reset();
}

// The order matters: settings are read before the logon, and the repository is current before the
// built-ins are created. Tcl is then initialized before the hosts are synchronized.
void startWork(ObjectChangeHook observer, VolumeCallback* volumes, const std::string& user, long consoleMode)
{
    StartState& s = state();
    s.consoleMode = consoleMode;
    s.consoleUser = user;
    readSettings();
    RepositoryLogon logon;
    GetRepLogonInfo(logon.user, logon.password, logon.service);
    Repository::setConnectString(logon);
    // The repository runs "profile SQL"'s trace statement as it logs on.
    s.repository = std::make_unique<Repository>(logon);
    Repository::setCurrent(s.repository.get());
    setObjectChangeHook(std::move(observer));
    run(s.steps.createBuiltIns);
    s.volumes = volumes;
    Clique::clearAll();
    run(s.steps.initializeTcl);
    run(s.steps.synchronizeHosts);
    if (consoleMode) {
        registerEventInterests();
        startUsageReporting();
    }
}

}  // namespace

// ------------------------------------------------------------------- lock

CriticalSection::~CriticalSection() = default;

// A thread may enter again while it holds the lock, and each entry needs its own leave. Owner and
// depth are changed only while the mutex is held.
void CriticalSection::enter()
{
    mutex_.lock();
    owner_ = std::this_thread::get_id();
    ++depth_;
}

void CriticalSection::leave()
{
    if (owner_.load() != std::this_thread::get_id() || depth_ == 0)
        omRaise(OM_MSG_NO_TRANSACTION, "criticalsection", __LINE__);
    // The owner is cleared before the mutex is released; afterwards another thread may already
    // have written its own id there.
    if (--depth_ == 0)
        owner_ = std::thread::id();
    mutex_.unlock();
}

int CriticalSection::depth() const
{
    // Other threads get 0 without touching depth_, which only the owner may read.
    return owner_.load() == std::this_thread::get_id() ? depth_ : 0;
}

// Gives up the lock completely and returns the number of levels, which enterLevels takes to
// restore the same depth.
int CriticalSection::leaveAll()
{
    int levels = depth();
    for (int i = 0; i < levels; ++i)
        leave();
    return levels;
}

void CriticalSection::enterLevels(int levels)
{
    for (int i = 0; i < levels; ++i)
        enter();
}

CriticalSection& omLockSection()
{
    static CriticalSection* section = new CriticalSection;  // lives until the process ends
    return *section;
}

void omLock()
{
    omLockSection().enter();
}

// Only the outermost level commits; at depth 2 the call merely goes down to 1. One level is
// released even when the commit fails, so a caller must not leave again after an error.
void omCommit()
{
    CriticalSection& lock = omLockSection();
    if (lock.depth() == 0)
        omRaise(OM_MSG_NO_TRANSACTION, "omcommit", __LINE__);
    StartState& s = state();
    bool outermost = lock.depth() == 1;
    try {
        if (outermost && s.count != 0) {
            // Runs before the commit, so that database changes it makes are part of the same
            // transaction.
            run(s.flushObjectChange);
            if (!s.consoleMode)
                ObjectCache::instance().clear();
            if (s.repository)
                s.repository->commitIfNeeded();
        }
    } catch (...) {
        if (outermost)
            ObjectCache::instance().dropFailed();
        // Without this the failing thread would keep the lock and block the others.
        lock.leave();
        throw;
    }
    if (outermost)
        ObjectCache::instance().dropFailed();
    lock.leave();
}

// Discards the cached objects and rolls back at any depth, so an inner abort also undoes the outer
// levels' uncommitted work. It still releases only one level.
void omAbort()
{
    CriticalSection& lock = omLockSection();
    if (lock.depth() == 0)
        omRaise(OM_MSG_NO_TRANSACTION, "omabort", __LINE__);
    try {
        ObjectCache::instance().discard();
        if (state().repository && state().repository->loggedOn())
            state().repository->rollback();
    } catch (...) {
        lock.leave();
        throw;
    }
    lock.leave();
}

// ------------------------------------------------------------ start, stop

void omSetStartSteps(OMStartSteps steps)
{
    // Replaces all steps together, including the preset omPrepareTcl.
    state().steps = std::move(steps);
}
void omSetCreateBuiltIns(std::function<void()> step)
{
    state().steps.createBuiltIns = std::move(step);
}

void omSetTclSteps(std::function<void()> initializeTcl, std::function<void()> shutdownTcl)
{
    state().steps.initializeTcl = std::move(initializeTcl);
    state().steps.shutdownTcl = std::move(shutdownTcl);
}

void omPrepareTcl()
{
    static std::once_flag ready;
    // Tcl needs this call before its other functions are used, and once per process is enough.
    std::call_once(ready, [] { Tcl_FindExecutable(nullptr); });
}

void omSetFlushObjectChange(std::function<void()> flush)
{
    state().flushObjectChange = std::move(flush);
}

void omInitialize(ObjectChangeHook observer, VolumeCallback* volumes, const std::string& consoleUser, long consoleMode)
{
    StartState& s = state();
    // Later calls only raise the count; their arguments are ignored. The count is already 1 while
    // startWork runs, so a commit made by a start step takes effect.
    if (s.count++ != 0)
        return;
    try {
        startWork(std::move(observer), volumes, consoleUser, consoleMode);
    } catch (...) {
        // Undo the start so that the next call tries again from the beginning.
        s.count = 0;
        // An error during cleanup is swallowed so that the throw below passes on the one that
        // stopped the start.
        try {
            stopConsoleServices();
        } catch (...) { }
        dropRepository();
        throw;
    }
}

// After two starts the first stop only lowers the count. The last one commits, stops the services
// and Tcl, and drops the repository at the end, even if an earlier step fails.
void omTerminate()
{
    StartState& s = state();
    if (s.count == 0)
        return;
    if (--s.count != 0)
        return;
    try {
        if (s.repository)
            s.repository->commitIfNeeded();
        if (s.consoleMode)
            stopConsoleServices();
        run(s.steps.shutdownTcl);
    } catch (...) {
        dropRepository();
        throw;
    }
    dropRepository();
}

long omInitializationCount()
{
    return state().count;
}
long omConsoleMode()
{
    return state().consoleMode;
}
std::string consoleUser()
{
    return state().consoleUser;
}
// Null before the first start and after the last stop; the caller does not own the pointer.
Repository* repository()
{
    return state().repository.get();
}
VolumeCallback* omVolumeCallback()
{
    return state().volumes;
}

// ---------------------------------------------------------------- scope

OMTransactionScope::OMTransactionScope() : uncaught_(std::uncaught_exceptions())
{
    omLock();
}

// Commits on normal exit and aborts when an exception is leaving the scope. It may throw, because
// a failed commit has to reach the caller.
OMTransactionScope::~OMTransactionScope() noexcept(false)
{
    // Comparing with the count saved at construction lets a scope opened during unwinding still
    // commit: 1 at both ends is no new exception.
    if (std::uncaught_exceptions() > uncaught_) {
        try {
            omAbort();
        } catch (const OMMessage& m) {
            // Reported and not rethrown, since a second exception during unwinding would end the
            // process.
            std::cerr << "Kitvane: the transaction could not be rolled back: " << m.text() << '\n';
        } catch (...) {
            std::cerr << "Kitvane: the transaction could not be rolled back\n";
        }
        return;
    }
    omCommit();
}

// ------------------------------------------------------- console commands

namespace {

int transactionCommand(ClientData action, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc != 1) {
        Tcl_WrongNumArgs(interp, 1, objv, "");
        return TCL_ERROR;
    }
    // The client data is the function given at registration, so one handler serves all three
    // commands. The start command returns with the lock held, and the script must commit or abort
    // on the same thread.
    auto step = reinterpret_cast<void (*)()>(action);
    return omTclGuard(interp, [step] { step(); });
}

}  // namespace

int omRegisterTransactionCommands(Tcl_Interp* interp)
{
    Tcl_CreateObjCommand(interp, "xa_OMStartTransaction", transactionCommand, reinterpret_cast<ClientData>(&omLock),
                         nullptr);
    Tcl_CreateObjCommand(interp, "xa_OMCommitTransaction", transactionCommand, reinterpret_cast<ClientData>(&omCommit),
                         nullptr);
    Tcl_CreateObjCommand(interp, "xa_OMAbortTransaction", transactionCommand, reinterpret_cast<ClientData>(&omAbort),
                         nullptr);
    return TCL_OK;
}

void omSetSynchronizeHosts(std::function<void()> step)
{
    // Runs on the next real start, after the Tcl step.
    state().steps.synchronizeHosts = std::move(step);
}
