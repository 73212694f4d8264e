// Event notification and usage reporting of an object model started in
// console mode.
//
// The console's event control (QELEventCtrl) is told which events to deliver
// to the two handlers; with "zask on" set a usage thread runs the console
// start file's procedure zask_processTcl. The usage thread evaluates only in
// an interpreter of its own (never in another thread's) and is cancelled and
// joined when the object model stops.
#pragma once

#include <tcl.h>

#include <functional>
#include <string>

inline constexpr char kEventNotificationHandler[] = "PXN.EVENTNOTIFICATIONHANDLER";
inline constexpr char kUsageEventHandler[] = "PXN.ZASKEVENTHANDLER";

// The handler ProgID of the next event-control call.
std::string eventHandlerProgId();
// Registers `path` with filter "*" for the current handler; OMMessage 226
// when the control answers FALSE.
void RegisterEventInterest(const std::string& path);
// Flushes the current handler's queue; OMMessage 226 when refused.
void FlushNotificationQueue();

// The two event paths for the event-notification handler (226 ignored),
// then its flush (every failure passed on).
void registerEventInterests();
// With "zask on": starts the usage thread, then registers the usage path for
// the usage handler (226 ignored).
void startUsageReporting();
// The interpreter of the usage thread: `make` runs on that thread and gives
// an interpreter set up for the console (its start file sourced, its
// commands registered); `drop` deletes it there, before the thread releases
// Tcl. Without a factory (both empty) the thread makes a plain interpreter
// with the core and transaction commands and sources the start file itself.
void omSetUsageInterpreterFactory(std::function<Tcl_Interp*()> make, std::function<void(Tcl_Interp*)> drop);
// Cancels the usage thread's evaluation and waits for it.
void stopConsoleServices();
// True while a usage thread has been started and not yet joined.
bool usageThreadRunning();
