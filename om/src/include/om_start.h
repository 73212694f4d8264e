// Start, stop, lock and transactions of the distribution object model.
//
// The object model is one process-wide service: one repository connection,
// one object cache and one recursive lock shared by every task control,
// console command and worker thread. omInitialize / omTerminate are counted
// (only the first start and the last stop work); a transaction runs from
// omLock to omCommit, or to omAbort, which rolls the repository back and
// drops the cache's pending changes. Transactions nest on one thread: only
// the outermost end commits. OMTransactionScope holds the lock for a block
// and rolls back when an exception leaves it.
#pragma once

#include <tcl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "om_observer.h"

class Repository;
class VolumeCallback;  // the package-volume callback of the package classes

// A recursive lock that knows its owner: the owning thread may enter again,
// and each enter needs its own leave.
class CriticalSection {
public:
    CriticalSection() = default;
    virtual ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter();
    // Leaves once; OMMessage 254 when the calling thread does not hold it.
    void leave();
    // How often the calling thread holds it (0 when it does not).
    int depth() const;
    // Leaves every level the calling thread holds and returns their number;
    // enterLevels takes them again. For waiting on a thread that may need the
    // lock itself.
    int leaveAll();
    void enterLevels(int levels);

private:
    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;
};

// The work of the start that belongs to higher layers (built-in operations,
// the Tcl library's thread support, hosts from the console's discovery);
// each may be empty.
struct OMStartSteps {
    std::function<void()> createBuiltIns;
    std::function<void()> initializeTcl;
    std::function<void()> synchronizeHosts;
    std::function<void()> shutdownTcl;
};
void omSetStartSteps(OMStartSteps steps);
// Installs only the step that creates the built-in operations, leaving the
// other steps as they are.
void omSetCreateBuiltIns(std::function<void()> step);
// Installs only the two Tcl steps (run by the first start and the last stop),
// leaving the other steps as they are. Without them the start prepares the
// Tcl library (omPrepareTcl) and the stop does nothing for Tcl.
void omSetTclSteps(std::function<void()> initializeTcl, std::function<void()> shutdownTcl);
// Prepares the Tcl library for interpreters on any thread (Tcl_FindExecutable),
// once per process; later calls do nothing. Tcl is never finalized for the
// process, so a later start finds it ready.
void omPrepareTcl();

// Counted start. The first call: keeps the console mode and the console user
// (the hosting console's own user name), reads the settings, takes the
// repository log-on from the console's repository control running in this
// process, logs on, installs the observer, creates the built-in operations,
// keeps the volume callback, removes this process's leftover clique rows,
// prepares Tcl, synchronises the hosts, and in console mode registers the
// event interests and starts usage reporting. A failed first start undoes
// what it did (logged off, count back to 0) and passes the message on, so
// the next call tries again.
void omInitialize(ObjectChangeHook observer, VolumeCallback* volumes, const std::string& consoleUser, long consoleMode);
// Counted stop: the call that brings the count to 0 writes and commits, stops
// the console services (waits for the usage thread), releases Tcl and logs
// off. The cache keeps what it holds.
void omTerminate();
// The number of starts not yet matched by a stop.
long omInitializationCount();

// Enters the object-model lock.
void omLock();
// Ends a transaction and leaves the lock once. The outermost level of the
// thread delivers the pending change notification, outside console mode
// empties the cache after writing it, writes the queue and commits; an inner
// level only leaves. A failure of the writing or the commit (OMMessage 91)
// propagates, and the lock is left all the same.
void omCommit();
// Rolls back: drops the cache's pending changes and every cached object,
// rolls the repository back, and leaves the lock once. OMMessage 254 when
// the thread holds no transaction.
void omAbort();

// The object model's lock (for tests and waiting code).
CriticalSection& omLockSection();
// The console-mode flag (1 until the first start sets it).
long omConsoleMode();
// The console user of the first start.
std::string consoleUser();
// The repository of the running object model, or null.
Repository* repository();
// The volume callback of the first start, or null.
VolumeCallback* omVolumeCallback();
// Delivers the pending object change once more (installed by the change
// notification of the controls; nothing by default).
void omSetFlushObjectChange(std::function<void()> flush);

// Holds the object-model lock for a block. Leaving normally commits (inner
// scopes commit nothing early; a failing commit throws from the destructor);
// leaving by an exception rolls the transaction back, and a failure of that
// rollback is written to standard error, never thrown.
class OMTransactionScope {
public:
    OMTransactionScope();
    ~OMTransactionScope() noexcept(false);
    OMTransactionScope(const OMTransactionScope&) = delete;
    OMTransactionScope& operator=(const OMTransactionScope&) = delete;

private:
    int uncaught_;
};

// Registers xa_OMStartTransaction, xa_OMCommitTransaction and
// xa_OMAbortTransaction in `interp` (TCL_OK).
int omRegisterTransactionCommands(Tcl_Interp* interp);

// Installs only the step that synchronises the hosts with the console's
// discovery, leaving the other steps as they are. The host classes install
// Host::synchronizeWithConsole when the library loads.
void omSetSynchronizeHosts(std::function<void()> step);
