// The archiver run on a worker thread with the GUI thread pumping events.
#include "gant_run.h"
#include "gant_ids.h"

#include "gant_ui.h"
#include "zeqtui_modal.h"
#include "zeqtui_window.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include <unistd.h>

namespace gant {

namespace {

std::atomic<bool> g_run_in_progress{false};
std::atomic<bool> g_cancel{false};
std::atomic<bool> g_interrupted{false};
std::string g_hold;  // GUI thread

static_assert(std::atomic<bool>::is_always_lock_free, "the flags are set from a signal handler");

// Waits until `release` exists or `cancel` is set (the test's hold).
void hold(const std::string& release)
{
    while (!g_cancel.load() && ::access(release.c_str(), F_OK) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

void interruptImport()
{
    g_interrupted.store(true);
    if (g_run_in_progress.load()) {
        g_cancel.store(true);
    }
}

bool importInterrupted()
{
    return g_interrupted.load();
}

void clearImportInterrupt()
{
    g_interrupted.store(false);
}

void holdNextArchiverRun(const std::string& release)
{
    g_hold = release;
}

void cancelArchiver()
{
    if (g_run_in_progress.load()) {
        g_cancel.store(true);
    }
}

bool archiverRunning()
{
    return g_run_in_progress.load();
}

ArchiverResult runArchiver(const std::vector<std::string>& words, QWidget* parent)
{
    bool expected = false;
    if (!g_run_in_progress.compare_exchange_strong(expected, true)) {
        return ArchiverResult{kArchiverBusy, {}, 0};
    }
    struct Running {
        ~Running()
        {
            g_cancel.store(false);
            g_run_in_progress.store(false);
        }
    } running;
    g_cancel.store(importInterrupted());
    const std::string held = std::exchange(g_hold, std::string());
    bool holding = !held.empty();  // worker thread only, from here

    zeqtui::Dialog dialog(catalogue(), gant::dlg::kProgress, parent);
    auto* bar = dialog.itemAs<QProgressBar>(ctl::kProgressBar);
    bar->setRange(0, 100);
    bar->setValue(0);
    dialog.on(ctl::kCancel, zeqtui::Notify::Clicked, [](const zeqtui::Event&) { g_cancel.store(true); });
    dialog.setModal(false);
    dialog.show();
    zeqtui::WaitCursor wait;

    // The worker posts its progress to the loop, which lives on this thread,
    // and waits until the bar has moved: a Cancel pressed meanwhile is seen
    // before the next file is read. (At most ten such posts per run.) The
    // loop ends with the worker's last event.
    QEventLoop loop;
    QPointer<QProgressBar> target(bar);
    ArchiverResult result;
    std::mutex mutex;
    std::condition_variable shown;
    int pending = 0;
    auto advance = [&](int steps) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++pending;
        }
        QMetaObject::invokeMethod(
            &loop,
            [&, target, steps] {
                if (target) {
                    target->setValue(std::min(100, target->value() + 10 * steps));
                }
                std::lock_guard<std::mutex> lock(mutex);
                --pending;
                shown.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(mutex);
        shown.wait(lock, [&] { return pending == 0; });
    };
    std::thread worker;
    try {
        worker = std::thread([&] {
            result = archiverEntry(
                words,
                [&](int steps) {
                    if (holding) {
                        holding = false;
                        hold(held);
                    }
                    if (steps >= 1) {
                        advance(steps);
                    }
                },
                &g_cancel);
            QMetaObject::invokeMethod(
                &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error& error) {
        return ArchiverResult{kArchiverThreadFailed, {}, error.code().value()};
    }
    loop.exec();
    worker.join();
    return result;
}

}  // namespace gant
