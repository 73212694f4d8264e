// The Tcl interpreters of the distribution controls and the process-level
// Tcl steps of the object model's start and stop.
//
// Every interpreter the controls make is a TclInterpreter with the console's
// set-up: the console directory as its Tcl library directory, the console's
// start file "console.tcl" sourced from there, then the agent-report
// commands and the console command table registered (so a command replaces a
// procedure of the same name from the start file). An interpreter is used
// only by the thread that made it.
//
// Tcl 8.6 has no process-wide library setter: each interpreter gets the
// console directory as its `tcl_library` variable, and none runs Tcl_Init
// (the start file is the only script sourced). Tcl is never finalized for
// the process, so the object model can be started again.
#pragma once

#include <tcl.h>

#include <functional>
#include <string>

class TclInterpreter {
public:
    // Creates the interpreter on the calling thread and sets it up
    // (setUpConsoleInterpreter).
    TclInterpreter();
    // Deletes the interpreter with every command and variable in it.
    virtual ~TclInterpreter();
    TclInterpreter(const TclInterpreter&) = delete;
    TclInterpreter& operator=(const TclInterpreter&) = delete;

    // The owned interpreter, never null.
    Tcl_Interp* interp() const { return interp_; }
    // Evaluates `script` in the interpreter; returns the completion code
    // (TCL_OK, TCL_ERROR, ...), the interpreter's result holds the script's
    // result or error text. Only on the thread that made the interpreter.
    int eval(const std::string& script);

private:
    Tcl_Interp* interp_;
};

// The console interpreter: a TclInterpreter that also carries the database
// command set (initDatabaseCommands). The usage thread of an object model
// started in console mode makes it at its first instance() call and deletes
// it with release() when its one evaluation returns, on that thread, so the
// database commands log off there; the next start of the object model makes
// a new one. The queue's worker and every other interpreter have no
// database command.
class ConsoleTclInterpreter : public TclInterpreter {
public:
    // The console interpreter, made (set up, its start file sourced once) at
    // the first call after a release. Only on the usage thread.
    static ConsoleTclInterpreter& instance();
    // Deletes the console interpreter, if any (every cursor closed, every
    // database logon logged off). On the thread that made it.
    static void release();
    // True while a console interpreter exists.
    static bool exists();

    ~ConsoleTclInterpreter() override;

private:
    ConsoleTclInterpreter();
};

// The console set-up of `interp`: `tcl_library` set to the console
// directory; "source" of "<console directory>/console.tcl" (one list
// element, so blanks and braces in the directory survive; a missing or
// failing start file is ignored; no start file without a console
// directory); the agent-report commands; the console command table (the
// object model's command sets and gn_queue); the host program's extension.
// Returns 0.
int setUpConsoleInterpreter(Tcl_Interp* interp);

// Commands the host program adds to every interpreter of the controls,
// registered after the console command table (on the interpreter's thread,
// so `extend` must be safe to call from any thread). Empty: none.
void setInterpreterExtension(std::function<void(Tcl_Interp*)> extend);

// The object model's first start: prepares the Tcl library for every thread
// (once per process).
void initializeTcl();
// The object model's last stop: stops the script queue (its running script
// cancelled, its worker joined while the object-model lock is left). Tcl
// itself stays ready for a later start.
void shutdownTcl();
