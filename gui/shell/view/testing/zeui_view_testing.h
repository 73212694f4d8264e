// Helpers of the tests that drive the program's main window.
#pragma once

#include <functional>
#include <utility>

#include <QThread>
#include <QTimer>

#include "zeres_ids.h"
#include "zeui_application.h"
#include "zeui_main_frame.h"

// Runs inLoop once the application's event loop runs (posted again until
// it does: a test starts the program and its loop after this call); with
// exit, the program is then closed through its Exit command.
inline void zeui_post_in_loop(ZEUI_Application& app, std::function<void(ZEUI_Application&)> inLoop, bool exit = true)
{
    QTimer::singleShot(0, [&app, inLoop = std::move(inLoop), exit] {
        if (QThread::currentThread()->loopLevel() == 0) {
            zeui_post_in_loop(app, inLoop, exit);
        } else {
            inLoop(app);
            if (exit)
                app.MainFrame()->Command(zeres::cmd::kAppExit);
        }
    });
}
