// The script queue and its worker thread.
#include "dpk_queue.h"

#include "dpk_interp.h"
#include "om_command.h"
#include "om_start.h"

ScriptQueue& ScriptQueue::instance()
{
    // Made once, thread-safe; never destroyed, so a worker still running at
    // the process's exit finds it.
    static ScriptQueue* queue = new ScriptQueue;
    return *queue;
}

void ScriptQueue::enqueue(const std::string& script)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_)
        return;
    scripts_.push_back(script);
    if (!worker_.joinable())
        worker_ = std::thread(scriptQueueWorker, this);
    wake_.notify_one();
}

std::optional<std::string> ScriptQueue::dequeue()
{
    std::unique_lock<std::mutex> guard(lock_);
    wake_.wait(guard, [this] { return stopping_ || !scripts_.empty(); });
    if (stopping_)
        return std::nullopt;
    std::string script = std::move(scripts_.front());
    scripts_.pop_front();
    return script;
}

void ScriptQueue::stop()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!worker_.joinable() || stopping_)
            return;
        stopping_ = true;
        scripts_.clear();
        // A cancel given before the worker starts its next evaluation makes
        // that evaluation fail at once, so none is missed.
        if (running_)
            Tcl_CancelEval(running_, nullptr, nullptr, TCL_CANCEL_UNWIND);
        wake_.notify_all();
        worker = std::move(worker_);
    }
    // The running script may wait for the object-model lock.
    int levels = omLockSection().leaveAll();
    worker.join();
    omLockSection().enterLevels(levels);
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = false;
}

bool ScriptQueue::running()
{
    std::lock_guard<std::mutex> guard(lock_);
    return worker_.joinable() || stopping_;
}

void scriptQueueWorker(ScriptQueue* queue)
{
    {
        TclInterpreter interpreter;
        {
            std::lock_guard<std::mutex> guard(queue->lock_);
            queue->running_ = interpreter.interp();
        }
        while (std::optional<std::string> script = queue->dequeue()) {
            interpreter.eval(*script);
            // A script that ended (or was cancelled) inside a transaction of
            // its own leaves it rolled back, never the lock held.
            while (omLockSection().depth() > 0) {
                try {
                    omAbort();  // leaves the level also when the rollback fails
                } catch (...) { }
            }
        }
        std::lock_guard<std::mutex> guard(queue->lock_);
        queue->running_ = nullptr;
    }
    Tcl_FinalizeThread();
}

int gn_queue(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 2, 2, "gn_queue script"))
        return TCL_ERROR;
    ScriptQueue::instance().enqueue(argv[1]);
    Tcl_ResetResult(interp);
    return TCL_OK;
}
