// The program's start, front end, commands and end (see
// zeui_application.h).
#include "zeui_application.h"

#include <cstdio>

#include <QApplication>
#include <QGuiApplication>

#include "cvn_secret.h"
#include "zedb_connection.h"
#include "zeex_exception.h"
#include "zemm_message.h"
#include "zeqtui_catalogue.h"
#include "zeqtui_error.h"
#include "zeqtui_modal.h"
#include "zeqtui_units.h"
#include "zeres_ids.h"
#include "zeui_dialogs.h"
#include "zeui_document.h"
#include "zeui_exit.h"
#include "zeui_frontend.h"
#include "zeui_logon.h"
#include "zeui_main_frame.h"
#include "zeui_message.h"
#include "zeui_message_dialog.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeui_qt.h"
#include "zeui_rules_view.h"
#include "zeui_sample.h"
#include "zeui_view.h"
#include "zeut_workbench.h"

namespace {

namespace cmd = zeres::cmd;

// Set when Run starts and cleared by the destructor of the same object, so it is null outside that
// span. The work-in-progress sink goes through it because its lambda captures nothing.
ZEUI_Application* g_theApp = nullptr;

// Help contexts: a window's is 0x20000 + its template (or resource) id.
constexpr int kHelpBase = 0x20000;
constexpr int kFrameHelp = kHelpBase + zeres::str::kDocumentTemplate;

// The foundation's message box (the resource library's load and its
// question) before the shell's own dialog can be built.
int FoundationBox(const ZEST_String& text, int ask)
{
    const int answer = zeqtui::messageBox(nullptr, zeui_qt(text), QStringLiteral("Corvan Tunivar"),
                                          ask ? zeqtui::Buttons::OkCancel : zeqtui::Buttons::Ok,
                                          ask ? zeqtui::Icon::Question : zeqtui::Icon::Exclamation);
    // Only OK answers 1; Cancel or any other way out answers 0.
    return answer == zeqtui::AnswerOk ? 1 : 0;
}

// The window's help context is the program's own business: the user is
// told only that there is no help.
void ShowNoHelp(int)
{
    zeui_message(ZEUI_MSG_NO_HELP, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
}

}  // namespace

// The windows' side of the logic.
class ZEUI_Application::Frontend : public ZEUI_Frontend {
public:
    explicit Frontend(ZEUI_Application& app) : m_app(app) { }
    ~Frontend() override
    {
        // Takes back the override cursors still counted, so Qt's application-wide cursor stack is
        // left as it was found: with a count of 2, two restores run.
        while (m_cursors-- > 0)
            QGuiApplication::restoreOverrideCursor();
    }

    long ShowMessage(const ZEST_String& text, const ZEUI_MessageStyle& style, const ZEST_String& details) override
    {
        // The parent is the modal dialog on top, else the main window once it is visible, else
        // none, as during the logon's early messages.
        QWidget* parent = QApplication::activeModalWidget();
        if (parent == nullptr && m_app.m_frame && m_app.m_frame->isVisible())
            parent = m_app.m_frame.get();
        // Until the resource library is loaded the message template cannot be built, so a plain
        // box with OK alone stands in. OK answers the id of the style's first button and anything
        // else answers cancel, so a style with several buttons still gets an id its caller knows.
        // The style must hold at least one button.
        if (!m_resources) {
            QString all = zeui_qt(text);
            if (!details.IsEmpty())
                all += QStringLiteral("\n\n") + zeui_qt(details);
            return zeqtui::messageBox(parent, all, QStringLiteral("Corvan Tunivar"), zeqtui::Buttons::Ok,
                                      zeqtui::Icon::Exclamation) == zeqtui::AnswerOk
                ? style.Buttons().front().id
                : ZEUI_ID_CANCEL;
        }
        ZEUI_MessageDialog dialog(zeui_catalogue(), text, style, details, parent);
        return zeqtui::runModal(dialog);
    }
    bool PumpMessages() override { return zeqtui::pumpMessages(); }
    bool StatusText(const ZEST_String& text) override
    {
        // False tells the caller that the text was not shown, which is the case until
        // ShowMainFrame has run.
        if (!m_app.m_frame || !m_app.m_frame->isVisible())
            return false;
        m_app.m_frame->SetStatusText(zeui_qt(text));
        return true;
    }
    void ProcessText(const ZEST_String& text) override
    {
        if (m_app.m_frame)
            m_app.m_frame->SetProcessText(zeui_qt(text));
    }
    void ProcessRunning(bool running) override
    {
        // Each true must be matched by a false, since every call moves the cursor stack. The
        // commands are judged again here because their enabling depends on whether a process runs.
        Cursor(running, Qt::BusyCursor);
        if (m_app.m_frame)
            m_app.m_frame->UpdateCommands();
    }
    void WaitCursor(bool on) override { Cursor(on, Qt::WaitCursor); }
    void Quit(int status) override { QCoreApplication::exit(status); }

    void ResourcesLoaded() { m_resources = true; }

private:
    // Qt stacks override cursors, and the busy and wait cursors share one count. A wait inside a
    // running process goes 1, 2, 1, and the busy cursor shows again after the second step. An off
    // without an on is ignored, so it cannot pop a cursor set elsewhere.
    void Cursor(bool on, Qt::CursorShape shape)
    {
        if (on) {
            QGuiApplication::setOverrideCursor(shape);
            ++m_cursors;
        } else if (m_cursors > 0) {
            QGuiApplication::restoreOverrideCursor();
            --m_cursors;
        }
    }

    ZEUI_Application& m_app;
    bool m_resources = false;
    int m_cursors = 0;
};

ZEUI_Application::ZEUI_Application(ZEUI_Options options, ZEUI_Parts parts)
    : m_options(std::move(options)), m_parts(std::move(parts))
{ }

ZEUI_Application::~ZEUI_Application()
{
    // RunLogon wipes the password too, but a start that ends before the logon never gets there.
    CVN_Wipe(m_options.password);
    if (g_theApp == this)
        g_theApp = nullptr;
}

ZEUI_Application* ZEUI_Application::Current()
{
    return g_theApp;
}

int ZEUI_Application::Run()
{
    g_theApp = this;
    // A quit request left from before would make RunLogon fail and replace the event loop's status
    // below.
    zeui_clear_quit();
    m_frontend = std::make_unique<Frontend>(*this);
    zeui_install_frontend(m_frontend.get());
    // The previous box is kept and put back after ExitInstance.
    const zeut_message_box_fn box = zeut_set_message_box(FoundationBox);
    zeqtui::setHelpHandler([](int context, QWidget*) { ShowNoHelp(context); });
    zeui_set_wip_sink([](const ZEST_String& text) {
        ZEUI_Application* app = g_theApp;
        if (app == nullptr)
            return;
        // The window is made at the first text and reused for later ones, until ShowMainFrame or
        // ExitInstance drops it.
        if (!app->m_wip)
            app->m_wip = std::make_unique<ZEUI_WorkInProgressDialog>();
        app->m_wip->SetText(zeui_qt(text));
    });
    int status = ZEUI_EXIT_OK;
    // A value from Start is the exit status, and the event loop is then never entered.
    // ExitInstance runs either way, so it has to cope with a frame or document that was never
    // made.
    if (const std::optional<int> failed = Start()) {
        status = *failed;
    } else {
        status = QApplication::exec();
        // A requested quit status outranks the loop's own: if exec returns 0 and the request holds
        // 3, Run answers 3.
        if (zeui_quit_requested())
            status = zeui_quit_status();
    }
    ExitInstance();
    zeut_set_message_box(box);
    return status;
}

void ZEUI_Application::ExitInstance()
{
    // The sink goes before the window; in the other order a text arriving in between would make a
    // new window.
    zeui_set_wip_sink(nullptr);
    m_wip.reset();
    zeut_set_wip(nullptr);
    zeut_set_refresh(nullptr);
    if (ZEDB_ConnectionMgr::RepositoryConnected()) {
        // The connection is discarded all the same; nothing of a failure
        // is left to say at exit.
        ZEMM_DiscardScope quietly;
        try {
            ZEDB_ConnectionMgr::DisconnectRepository();
        } catch (const ZEEX_Exception&) { }
    }
    // The view goes with the frame, before the document it observes.
    m_frame.reset();
    m_document.reset();
    zeqtui::setHelpHandler({});
    // The front end is uninstalled before it is destroyed, so the logic is not left with a
    // dangling pointer. It outlasts the frame and the document, whose teardown may still report
    // something.
    zeui_install_frontend(nullptr);
    m_frontend.reset();
    ZEEX_CException::ReportFile(nullptr);
}

bool ZEUI_Application::LoadResources()
{
    // A language that is no symbol, or a library that is not there: the
    // loader says so and offers the US library; refused, the process ends.
    zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String());
    try {
        // Fetching one template is the test of whether loading worked, since the catalogue throws
        // when no library is loaded. The message template is the one ShowMessage needs from here
        // on.
        zeui_catalogue().dialogTemplate(zeres::dlg::kMessage);
    } catch (const zeqtui::Error& e) {
        std::fprintf(stderr, "zeui: %s\n", e.what());
        return false;
    }
    m_frontend->ResourcesLoaded();
    return true;
}

void ZEUI_Application::CreateMainFrame()
{
    // Frame and document come first because the view keeps references to both. The frame stays
    // hidden until ShowMainFrame.
    m_frame = std::make_unique<ZEUI_MainFrame>();
    m_document = std::make_unique<ZEUI_Document>();
    m_frame->SetHandler(cmd::kAppAbout, [this] { OnAppAbout(); });
    m_frame->SetHandler(cmd::kAppExit, [this] { OnAppExit(); });
    m_frame->SetHandler(cmd::kCancelProcess, [this] { OnCancelProcess(); });
    m_frame->SetHandler(cmd::kLoadSample, [this] { OnLoadSample(); });
    m_frame->SetHandler(cmd::kDefaultRules, [this] { zeui_show_default_rules(m_frame.get()); });
    m_frame->SetHandler(cmd::kHelp, [this] { OnHelp(kFrameHelp); });
    m_frame->SetHandler(cmd::kContextHelp, [this] { OnHelp(kFrameHelp); });
    m_frame->SetHandler(cmd::kHelpIndex, [this] { OnHelp(0); });
    m_frame->SetHandler(cmd::kHelpUsing, [this] { OnHelp(0); });
    // The view: the form of template 169 holding the main tab sheet, which
    // the frame fits around; it takes the session-level commands.
    auto* view = new ZEUI_View(*m_document, *m_frame, m_parts);
    // The template's size is in dialog units, so it is converted with the view's own font before
    // it becomes the lower limit.
    view->setMinimumSize(
        zeqtui::dialogUnits(view->font()).pixels(zeui_catalogue().dialogTemplate(zeres::dlg::kViewForm).size));
    m_frame->SetView(view);
}

bool ZEUI_Application::RunLogon()
{
    ZEUI_Logon logon;
    logon.User() = m_options.user;
    logon.Password() = m_options.password;
    logon.Service() = m_options.service;
    CVN_Wipe(m_options.password);
    ZEUI_RepositoryLogonDialog dialog(logon);
    const int result = zeqtui::runModal(dialog);
    // A quit requested while the dialog was open counts as a failed logon, even if the dialog
    // ended with OK.
    if (result != zeres::ctl::kOk || zeui_quit_requested())
        return false;
    // Taken from the logon, not the options, because the user can change the name in the dialog.
    m_repositoryUser = logon.ConnectedUser();
    return true;
}

void ZEUI_Application::ShowMainFrame()
{
    zeui_set_wip_sink(nullptr);
    m_wip.reset();
    m_frame->show();
}

void ZEUI_Application::OnAppAbout()
{
    ZEUI_AboutDialog dialog(m_frame.get());
    zeqtui::runModal(dialog);
}

void ZEUI_Application::OnAppExit()
{
    m_frame->close();
}

void ZEUI_Application::OnCancelProcess()
{
    // Yes only raises the interrupt; this method does not wait for the process to stop.
    if (zeui_message(ZEUI_MSG_CANCEL_PROCESS, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS,
                     zeui_process_text(ZEUI_RunningProcess::Current())) == ZEUI_ID_YES)
        zeut_set_ctrl_c();
}

void ZEUI_Application::OnLoadSample()
{
    // The sample makes the sample session again: an open sample session is
    // closed first, when the user agrees; another session stays open.
    if (m_document && m_document->HasSession() && m_document->Session().SampleSession() != 0) {
        if (zeui_message(ZEUI_MSG_CLOSE_SAMPLE, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS) !=
            ZEUI_ID_YES)
            return;
        // A close that does not go through leaves the session open and the sample unloaded.
        if (!m_document->Close())
            return;
    }
    zeui_load_sample(std::string(zeut_library_directory().View()));
}

void ZEUI_Application::OnHelp(int context)
{
    // The handler installed in Run shows the same no-help message whatever the context, so the
    // frame's context and 0 currently look alike to the user.
    zeqtui::showHelp(context, m_frame.get());
}
