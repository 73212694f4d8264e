// The script queue: `gn_queue` hands a script to a worker thread and returns
// at once; the worker evaluates the queued scripts one after another, in the
// order queued, in a TclInterpreter of its own (the console set-up, without
// the database command set).
//
// One process-wide queue. Its worker starts with the first script queued and
// runs until the object model's last stop (shutdownTcl), which drops the
// scripts not yet run, cancels the running one and joins the worker; a
// script queued after that starts a new worker with a new interpreter.
#pragma once

#include <tcl.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class ScriptQueue {
public:
    // The process-wide queue, created on the first call (thread-safe).
    static ScriptQueue& instance();

    // Appends a copy of `script` at the tail and wakes the worker, starting
    // it when none runs. Any thread, also the worker itself. While the queue
    // is being stopped the script is dropped.
    void enqueue(const std::string& script);
    // The script at the head, removed; waits while the list is empty. Empty
    // when the queue is being stopped (the worker then ends).
    std::optional<std::string> dequeue();
    // Drops the scripts not yet run, cancels the running script, wakes the
    // worker and joins it. The calling thread's levels of the object-model
    // lock are left meanwhile (the worker's script may be waiting for them).
    // Nothing when no worker runs. Not on the worker itself.
    void stop();
    // True while a worker has been started and not yet joined.
    bool running();

    ScriptQueue(const ScriptQueue&) = delete;
    ScriptQueue& operator=(const ScriptQueue&) = delete;

private:
    friend void scriptQueueWorker(ScriptQueue* queue);
    ScriptQueue() = default;
    ~ScriptQueue() = default;

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::string> scripts_;
    std::thread worker_;
    Tcl_Interp* running_ = nullptr;  // the worker's interpreter while it lives
    bool stopping_ = false;
};

// The worker thread's body: makes its TclInterpreter, then evaluates each
// dequeued script, ignoring its completion code and result, until the queue
// stops; deletes the interpreter and releases Tcl's data of the thread.
void scriptQueueWorker(ScriptQueue* queue);

// Tcl command `gn_queue script`: queues the script; empty result, TCL_OK at
// once (before the script runs). A wrong argument count is a usage error.
int gn_queue(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
