// Fault injection for the tests of the database layer: a hook that makes a
// chosen call of the client library fail with a chosen return code, for the
// failures a working engine does not produce (a log-off or a commit that
// fails, a describe that fails with something else than "past the last
// column", a cursor that cannot be closed). Never installed in production
// code; without a hook each call costs one test of a pointer.
#pragma once

// The client library calls the database layer makes.
enum class ZEDB_Call {
    LogOn,
    LogOff,
    Commit,
    Rollback,
    OpenCursor,
    Parse,
    Bind,  // position: the placeholder number
    Describe,  // position: the column
    Define,  // position: the column
    Execute,  // also the first fetch of a stream (execute and fetch)
    Fetch,
    CloseCursor,
};

// Called before each call; returns 0 to let the call run, or the return
// code the call then reports without running.
using ZEDB_FaultHook = int (*)(ZEDB_Call call, int position, void* user);

// Installs hook (null: none) with its user data; returns the previous hook.
ZEDB_FaultHook zedb_set_fault_hook(ZEDB_FaultHook hook, void* user = nullptr);

// While the hook runs: the text of the statement the call belongs to
// (empty for the calls of a log-on: log on and off, commit, roll back, open
// cursor).
const char* zedb_fault_statement();
