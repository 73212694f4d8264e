// A test helper preloaded into the program zeui (LD_PRELOAD) by its
// program test: it answers the program's modal runs as an analyst who
// accepts what is offered (Connect Repository as pre-filled, the first
// session of Open Tuning Session), then opens that session, shows each page
// of the main tab sheet, grabs it into the directory ZEUI_DRIVE names and
// ends the program through Exit. It writes one line per page on standard
// error: "zeui_drive: page N <tab> <milliseconds since the helper loaded>".
// Any other modal run is cancelled and said. Nothing of it is part of the
// program: without ZEUI_DRIVE set it does nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>

#include "zeqtui_modal.h"
#include "zeqtui_window.h"
#include "zeres_ids.h"
#include "zeui_main_frame.h"
#include "zeui_view.h"

namespace {

const auto kLoaded = std::chrono::steady_clock::now();

long Elapsed()
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kLoaded).count());
}

ZEUI_MainFrame* MainFrame()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* frame = dynamic_cast<ZEUI_MainFrame*>(w); frame != nullptr && frame->isVisible())
            return frame;
    }
    return nullptr;
}

// Once the main window shows: File Open, every page, Exit.
void Walk(const std::string& grabs)
{
    ZEUI_MainFrame* frame = MainFrame();
    if (frame == nullptr) {
        QTimer::singleShot(20, [grabs] { Walk(grabs); });
        return;
    }
    frame->Command(zeres::cmd::kFileOpen);
    ZEUI_MainPropertySheet* sheet = static_cast<ZEUI_View*>(frame->View())->Sheet();
    for (int i = 0; i < sheet->count(); ++i) {
        sheet->setCurrentIndex(i);
        QApplication::processEvents();
        const std::string tab = sheet->tabText(i).toStdString();
        std::fprintf(stderr, "zeui_drive: page %d %s %ld\n", i, tab.c_str(), Elapsed());
        frame->grab().save(QString::fromStdString(grabs + "/page-" + std::to_string(i) + ".png"));
    }
    frame->Command(zeres::cmd::kAppExit);
}

int Answer(QDialog& dialog, const std::string& grabs)
{
    zeqtui::Window* window = zeqtui::Window::of(&dialog);
    const int id = window != nullptr ? window->templateId() : 0;
    if (id != zeres::dlg::kRepositoryLogon && id != zeres::dlg::kOpenSession) {
        std::fprintf(stderr, "zeui_drive: dialog %d \"%s\" cancelled\n", id, dialog.windowTitle().toUtf8().constData());
        return zeres::ctl::kCancel;
    }
    dialog.show();
    QApplication::processEvents();
    if (auto* ok = qobject_cast<QAbstractButton*>(window->item(zeres::ctl::kOk)))
        ok->click();
    if (id == zeres::dlg::kRepositoryLogon)
        QTimer::singleShot(0, [grabs] { Walk(grabs); });
    return dialog.result();
}

struct Driver {
    Driver()
    {
        const char* grabs = std::getenv("ZEUI_DRIVE");
        if (grabs == nullptr || *grabs == '\0')
            return;
        runner = std::make_unique<zeqtui::ModalRunner>(
            [dir = std::string(grabs)](QDialog& dialog) { return Answer(dialog, dir); });
    }
    std::unique_ptr<zeqtui::ModalRunner> runner;
};

const Driver g_driver;

}  // namespace
