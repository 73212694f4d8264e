// The archiver run of the GUI: runArchiver shows the progress dialog
// (template 10001), runs the archiver entry on a worker thread and keeps the
// GUI thread's events flowing until the worker ends; the worker's progress
// steps arrive as queued events that advance the bar by ten per step.
#pragma once

#include "gant_archiver.h"

#include <string>
#include <vector>

class QWidget;

namespace gant {

// Runs the archiver on `words` (gant_archiver.h). GUI thread only. The
// dialog's Cancel button or cancelArchiver() cancels the run. Answers the
// archiver's result; kArchiverBusy when a run is already in progress,
// kArchiverThreadFailed (with the system's error number) when the worker
// cannot be started.
ArchiverResult runArchiver(const std::vector<std::string>& words, QWidget* parent = nullptr);

// Asks the run in progress, if any, to stop (any thread): it ends with
// kArchiverCancelled and leaves the archive as it was.
void cancelArchiver();

// Whether a run is in progress.
bool archiverRunning();

// Asks the import in progress to stop as a failure stops it (the archiver
// run cancelled, the import undone) and every box it would still show to
// stay unshown. Safe in a signal handler: it only stores atomic flags.
void interruptImport();
// Whether interruptImport was called.
bool importInterrupted();
// Forgets an interruptImport (for the tests: a process interrupted ends).
void clearImportInterrupt();

// A test's hold: the next archiver run waits after the first file it has
// read, its archive's temporary file open, until the file `release` exists
// or the run is cancelled (an empty name: no hold). GUI thread only.
void holdNextArchiverRun(const std::string& release);

}  // namespace gant
