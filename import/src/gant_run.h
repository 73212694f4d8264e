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

}  // namespace gant
