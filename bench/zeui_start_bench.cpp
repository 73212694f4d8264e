// The start of the GUI program: from the start to the Connect Repository
// dialog shown (texts, resource library, workbench, the hidden main window,
// the dialog), and from the start through the logon and the repository
// check to the main window shown, on a copy of the demo setting; against a
// bare QApplication showing template 150 built by the dialog layer. Aim: the
// start to the logon dialog within twice the bare dialog.
//
//   build/bin/zeui_start_bench     (offscreen; taskset -c N for one core)
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "qt_bench_main.h"
#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"
#include "zeqtui_window.h"
#include "zeres_ids.h"
#include "zeui_application.h"
#include "zeui_main_frame.h"
#include "zeut_workbench.h"

namespace {

namespace fs = std::filesystem;

// Shows the dialog, lets it paint, and ends it with `result` (clicking OK
// for 1, as a user would).
int ShowAndEnd(QDialog& dialog, int result)
{
    dialog.show();
    QCoreApplication::processEvents();
    if (result == 1) {
        zeqtui::Window::of(&dialog)->itemAs<QPushButton>(zeres::ctl::kOk)->click();
    } else {
        dialog.done(result);
    }
    dialog.hide();
    return dialog.result();
}

void BM_BareTemplate150(benchmark::State& state)
{
    zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String());
    const zeqtui::Catalogue catalogue(QStringLiteral(":/zeres"));
    zeqtui::ModalRunner runner([](QDialog& d) { return ShowAndEnd(d, 2); });
    for (auto _ : state) {
        zeqtui::Dialog dialog(catalogue, zeres::dlg::kRepositoryLogon);
        benchmark::DoNotOptimize(zeqtui::runModal(dialog));
    }
}
BENCHMARK(BM_BareTemplate150)->Unit(benchmark::kMillisecond);

// The start up to the logon dialog shown, then Cancel.
void BM_StartToLogonDialog(benchmark::State& state)
{
    zeqtui::ModalRunner runner([](QDialog& d) { return ShowAndEnd(d, 2); });
    for (auto _ : state) {
        ZEUI_Application app(ZEUI_Options{"ANALYST", "analyst", "repo"}, ZEUI_Parts{});
        if (app.Run() != 6)
            state.SkipWithError("the start did not reach the logon dialog");
    }
}
BENCHMARK(BM_StartToLogonDialog)->Unit(benchmark::kMillisecond);

// The whole start: the logon, the repository check, the main window shown
// (then Exit).
void BM_StartToMainWindow(benchmark::State& state)
{
    zeqtui::ModalRunner runner([](QDialog& d) { return ShowAndEnd(d, 1); });
    for (auto _ : state) {
        ZEUI_Application app(ZEUI_Options{"ANALYST", "analyst", "repo"}, ZEUI_Parts{});
        std::function<void()> exitInLoop;
        exitInLoop = [&] {
            if (QThread::currentThread()->loopLevel() == 0)
                QTimer::singleShot(0, exitInLoop);
            else
                app.MainFrame()->Command(zeres::cmd::kAppExit);
        };
        QTimer::singleShot(0, exitInLoop);
        if (app.Run() != 0)
            state.SkipWithError("the start did not reach the main window");
    }
}
BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // A private copy of the demo setting the tests use.
    const std::string dir = BenchTempDir("zeui_start_bench_");
    fs::copy(ZESHELL_DEMO, dir + "/demo", fs::copy_options::recursive);
    ::chmod((dir + "/demo").c_str(), 0700);
    setenv("CVN_SERVICES", (dir + "/demo/services").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("startlog", (dir + "/zestart.log").c_str(), 1);
    const int status = runQtBenchmarks(argc, argv);
    fs::remove_all(dir);
    return status;
}
