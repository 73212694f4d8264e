// The program run in-process on a copy of the demo setting, headless: the
// start through a scripted logon to the main window, About, Exit; a refused
// logon that stays open; the repository states that end the start; help;
// the main window's commands, its panes and its refusal to close while a
// process runs; a quit during a long action. Each window passed through is
// grabbed for a person to look at.
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "zeex_signal.h"
#include "zeqtui_test.h"
#include "zeres_ids.h"
#include "zeshell_demo_env.h"
#include "zeui_application.h"
#include "zeui_command.h"
#include "zeui_dialogs.h"
#include "zeui_exit.h"
#include "zeui_main_frame.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeui_view.h"
#include "zeui_view_testing.h"

namespace {

namespace ctl = zeres::ctl;
namespace cmd = zeres::cmd;
using zeqtui::test::ModalScript;

class Application : public ShellDemoTest {
protected:
    static ZEUI_Options Analyst(const char* password = kPassword) { return ZEUI_Options{kUser, password, kService}; }

    // Runs the program; `inLoop` runs once its event loop has started (the
    // start pumps events too: the call waits for the loop).
    static int Run(ZEUI_Options options, std::function<void(ZEUI_Application&)> inLoop = {})
    {
        // The shell's parts, as the program has them.
        ZEUI_Application app(std::move(options), zeui_shell_parts());
        if (inLoop)
            PostInLoop(app, std::move(inLoop));
        return app.Run();
    }
    static void PostInLoop(ZEUI_Application& app, std::function<void(ZEUI_Application&)> inLoop)
    {
        zeui_post_in_loop(app, std::move(inLoop), false);
    }

    // The text and the details of the message dialog a step is on.
    static std::string MessageText(QDialog& d)
    {
        return zeqtui::Window::of(&d)->itemAs<QLabel>(ctl::kMessageText)->text().toStdString();
    }
    static std::string MessageDetails(QDialog& d)
    {
        return zeqtui::Window::of(&d)->itemAs<QPlainTextEdit>(ctl::kMessageDetails)->toPlainText().toStdString();
    }
    // The details with every run of blanks and line ends as one blank: a
    // message naming a long path is folded onto several lines.
    static std::string FlatDetails(QDialog& d)
    {
        return zeqtui::Window::of(&d)
            ->itemAs<QPlainTextEdit>(ctl::kMessageDetails)
            ->toPlainText()
            .simplified()
            .toStdString();
    }
};

// The main road: logon, the main window with no session, About, Exit with 0.
TEST_F(Application, StartsToTheMainWindowShowsAboutAndExits)
{
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon")
        .expectText(ctl::kLogonUser, "ANALYST")
        .expectText(ctl::kLogonService, "repo")
        .call([](QDialog& d) { zeqtui::test::grabArtefact(d, "zeui_logon"); })
        .click(ctl::kOk);
    script.step(zeres::dlg::kAbout, "about")
        .call([](QDialog& d) {
            const QString text = zeqtui::Window::of(&d)->itemAs<QLabel>(ctl::kAboutTitle)->text();
            EXPECT_TRUE(text.startsWith("Corvan Tunivar\nVersion 1.2.0\nBuilt with Qt ")) << text.toStdString();
            EXPECT_TRUE(zeqtui::test::withinTemplate(*zeqtui::Window::of(&d)));
            zeqtui::test::grabArtefact(d, "zeui_about");
        })
        .click(ctl::kOk);
    bool inLoop = false;
    const int status = Run(Analyst(), [&](ZEUI_Application& app) {
        inLoop = true;
        ZEUI_MainFrame* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(app.RepositoryUser(), "ANALYST");
        EXPECT_EQ(ZEDB_ConnectionMgr::RepositoryConnected(), 1);
        // No session: the session commands are off, the application's on.
        EXPECT_TRUE(frame->Enabled(cmd::kAppAbout));
        EXPECT_TRUE(frame->Enabled(cmd::kAppExit));
        EXPECT_FALSE(frame->Enabled(cmd::kCancelProcess));
        EXPECT_FALSE(frame->Enabled(cmd::kSessionDataReport));
        EXPECT_EQ(frame->StatusText().toStdString(), "For Help, press F1");
        EXPECT_EQ(frame->ProcessText().toStdString(), "");
        zeqtui::test::grabArtefact(*frame, "zeui_main_frame");
        // A menu item's tip shows while the item is under the mouse and
        // goes with its menu.
        QMenu* file = frame->menuBar()->actions().front()->menu();
        ASSERT_NE(file, nullptr);
        QAction* item = frame->Action(cmd::kAppExit);
        ASSERT_NE(item, nullptr);
        QStatusTipEvent tip(item->statusTip());
        QCoreApplication::sendEvent(frame, &tip);
        EXPECT_FALSE(frame->statusBar()->currentMessage().isEmpty());
        emit file->aboutToHide();
        EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
        EXPECT_TRUE(frame->Command(cmd::kAppAbout));
        EXPECT_TRUE(frame->Command(cmd::kAppExit));
    });
    EXPECT_TRUE(inLoop);
    EXPECT_EQ(status, ZEUI_EXIT_OK);
    EXPECT_EQ(ZEDB_ConnectionMgr::RepositoryConnected(), 0);
    // The first start made the repository's control row.
    EXPECT_EQ(RepositoryNumber("SELECT ZE_REPOS_VERSION FROM ZE_REP_CONTROL"), 409);
}

// A wrong password: the message with the client's reason, the dialog stays
// for a correction; the password appears in nothing shown or written.
TEST_F(Application, AWrongPasswordKeepsTheDialog)
{
    std::string shown;
    ModalScript script;
    // Back on the dialog after Continue, nothing covers it: the window that
    // showed the attempt's progress has gone.
    std::vector<std::string> covering;
    script.step(zeres::dlg::kRepositoryLogon, "logon")
        .click(ctl::kOk)
        .call([&](QDialog& d) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &d && w->isVisible() && dynamic_cast<ZEUI_WorkInProgressDialog*>(w) != nullptr)
                    covering.push_back(dynamic_cast<ZEUI_WorkInProgressDialog*>(w)->Text().toStdString());
            zeqtui::test::grabArtefact(d, "zeui_logon_after_refusal");
        })
        .type(ctl::kLogonPassword, kPassword)
        .click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "logon refused")
        .call([&](QDialog& d) {
            shown = MessageText(d) + "\n" + MessageDetails(d);
            EXPECT_TRUE(zeqtui::Window::of(&d)->item(ZEUI_ID_ABORT)->isVisible());
            zeqtui::test::grabArtefact(d, "zeui_message_details");
        })
        .click(ZEUI_ID_CONTINUE);
    const int status = Run(Analyst("Open-Sesame/7"), [](ZEUI_Application& app) { app.MainFrame()->close(); });
    EXPECT_EQ(status, ZEUI_EXIT_OK);
    EXPECT_NE(shown.find("Connecting to the repository did not succeed."), std::string::npos) << shown;
    EXPECT_NE(shown.find("ZE-07015"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Sesame"), std::string::npos) << shown;
    EXPECT_EQ(FileText(StartLog()).find("Sesame"), std::string::npos);
    EXPECT_TRUE(covering.empty()) << covering.front();
}

// How a start ends: each cause with its own status, the main window never
// shown.
TEST_F(Application, AFailedStartEndsWithItsStatus)
{
    {
        ModalScript script;
        script.step(zeres::dlg::kRepositoryLogon, "logon cancelled").click(ctl::kCancel);
        EXPECT_EQ(Run(Analyst()), ZEUI_EXIT_LOGON);
    }
    {
        ModalScript script;
        script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
        script.step(zeres::dlg::kMessage, "logon refused").click(ZEUI_ID_ABORT);
        EXPECT_EQ(Run(Analyst("wrong")), ZEUI_EXIT_LOGON);
    }
    ControlRow(407, "4.0.7");
    {
        ModalScript script;
        script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
        script.step(zeres::dlg::kMessage, "version refused")
            .call([](QDialog& d) {
                EXPECT_EQ(MessageText(d), "Checking the repository did not succeed.");
                EXPECT_NE(MessageDetails(d).find("ZE-07032"), std::string::npos);
            })
            .click(ZEUI_ID_ABORT);
        EXPECT_EQ(Run(Analyst()), ZEUI_EXIT_REPOSITORY);
    }
    EXPECT_EQ(ZEDB_ConnectionMgr::RepositoryConnected(), 0);
    EXPECT_EQ(RepositoryNumber("SELECT ZE_REPOS_VERSION FROM ZE_REP_CONTROL"), 407);
}

// A repository of version 408 is upgraded on the way to the main window.
TEST_F(Application, AnOlderRepositoryIsUpgraded)
{
    RepositorySql({"ALTER TABLE ZE_OBJECT MODIFY (ZE_STR_ATTR_03 VARCHAR2(30), ZE_STR_ATTR_05 VARCHAR2(30))",
                   "DROP INDEX ZE_OBJECT_PARENT",
                   "CREATE INDEX ZE_OBJECT_PARENT ON ZE_OBJECT (ZE_PARENT, ZE_TYPE, ZE_NAME)"});
    ControlRow(408, "4.0.8", 0);
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    EXPECT_EQ(Run(Analyst(), [](ZEUI_Application& app) { app.MainFrame()->Command(cmd::kAppExit); }), ZEUI_EXIT_OK);
    EXPECT_EQ(RepositoryNumber("SELECT ZE_REPOS_VERSION FROM ZE_REP_CONTROL"), 409);
    EXPECT_GT(RepositoryNumber("SELECT COUNT(*) FROM ZE_USER_RULE"), 0);
}

// F1 and Help reach the help hook with the window's context; no help is
// installed, and a numbered message says so without the program's own ids.
TEST_F(Application, HelpSaysThatNoneIsInstalled)
{
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kHelp).click(ctl::kCancel);
    script.step(zeres::dlg::kMessage, "no help")
        .call([](QDialog& d) {
            EXPECT_EQ(MessageText(d), "No help is installed with this program, so there is no help for this window.");
            EXPECT_FALSE(zeqtui::Window::of(&d)->item(ctl::kMessageDetails)->isVisible());
            zeqtui::test::grabArtefact(d, "zeui_message_short");
        })
        .click(ZEUI_ID_OK);
    EXPECT_EQ(Run(Analyst()), ZEUI_EXIT_LOGON);
}

// While a process runs: its name in the process pane, Cancel Process on,
// Exit and the close box refused with 23020; Cancel Process asks, then sets
// the cancel flag; when it ends the pane is empty and Exit works.
TEST_F(Application, TheMainWindowFollowsARunningProcess)
{
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "exit refused")
        .expectText(ctl::kMessageText, "Please wait until the collection has ended.")
        .click(ZEUI_ID_OK);
    script.step(zeres::dlg::kMessage, "close refused").click(ZEUI_ID_OK);
    script.step(zeres::dlg::kMessage, "cancel?")
        .expectText(ctl::kMessageText, "Cancel the collection?")
        .click(ZEUI_ID_YES);
    const int status = Run(Analyst(), [](ZEUI_Application& app) {
        ZEUI_MainFrame* frame = app.MainFrame();
        {
            ZEUI_RunningProcess collection(ZEUI_PROCESS_COLLECTION);
            EXPECT_EQ(frame->ProcessText().toStdString(), "the collection");
            EXPECT_TRUE(frame->Enabled(cmd::kCancelProcess));
            EXPECT_TRUE(frame->Action(cmd::kCancelProcess)->isEnabled());
            zeqtui::test::grabArtefact(*frame, "zeui_main_frame_process");
            EXPECT_FALSE(frame->Command(cmd::kAppExit));
            EXPECT_FALSE(frame->close());
            EXPECT_TRUE(frame->isVisible());
            EXPECT_TRUE(frame->Command(cmd::kCancelProcess));
            EXPECT_NE(zeut_ctrl_c_pressed(), 0);
            zeut_clear_ctrl_c();
        }
        EXPECT_EQ(frame->ProcessText().toStdString(), "");
        EXPECT_FALSE(frame->Action(cmd::kCancelProcess)->isEnabled());
        EXPECT_TRUE(frame->Command(cmd::kAppExit));
    });
    EXPECT_EQ(status, ZEUI_EXIT_OK);
}

// Load Sample from the Help menu with the setting sample naming a directory
// without a sample script: the command's message names the missing script.
TEST_F(Application, LoadSampleNamesTheMissingScript)
{
    const std::string empty = m_scratch.Path("no-sample");
    std::filesystem::create_directory(empty);
    setenv("sample", empty.c_str(), 1);
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "no sample")
        .call([](QDialog& d) {
            EXPECT_EQ(MessageText(d), "Loading the sample did not succeed.");
            EXPECT_NE(FlatDetails(d).find("zeps.krl does not exist"), std::string::npos) << MessageDetails(d);
            EXPECT_TRUE(zeqtui::Window::of(&d)->item(ZEUI_ID_RETRY)->isVisible());
        })
        .click(ZEUI_ID_IGNORE);
    const int status = Run(Analyst(), [](ZEUI_Application& app) {
        app.MainFrame()->Action(cmd::kLoadSample)->trigger();
        app.MainFrame()->Command(cmd::kAppExit);
    });
    unsetenv("sample");
    EXPECT_EQ(status, ZEUI_EXIT_OK);
}

// Load Sample runs the sample script installed beside the libraries: it
// makes the sample session SAMPLE from the demo's files (the schemas OE and
// HR with every table their definition files create, the workload with
// every request of its file) without a word, and
// opens nothing. Loaded again, it replaces its own session. A session of
// that name that is no sample is refused by name and kept, and the failure's
// details hold only the messages of that run.
TEST_F(Application, LoadSampleMakesTheSampleSession)
{
    const std::string lib = std::getenv("ZE_LIB_DIR");
    const auto occurrences = [](const std::string& text, const std::string& what) {
        long n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const long oeTables = occurrences(FileText(lib + "/zeps_OE.sql"), "\nCREATE TABLE ");
    const long hrTables = occurrences(FileText(lib + "/zeps_HR.sql"), "\nCREATE TABLE ");
    const long requests = occurrences(FileText(lib + "/zeps.kwf"), "REQUEST '");
    ASSERT_GT(oeTables, 5);
    ASSERT_GT(hrTables, 1);
    ASSERT_GT(requests, 10);
    const auto number = [](const std::string& sql) { return RepositoryNumber(sql.c_str()); };
    const std::string session = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = 'SAMPLE')";
    const auto tables = [&](const char* schema) {
        return number("SELECT COUNT(*) FROM ZE_OBJECT T, ZE_OBJECT S, ZE_OBJECT D WHERE T.ZE_TYPE = 401 "
                      "AND T.ZE_NUM_ATTR_01 = 1 AND T.ZE_PARENT = S.ZE_ID AND S.ZE_NAME = '" +
                      std::string(schema) + "' AND S.ZE_PARENT = D.ZE_ID AND D.ZE_PARENT = " + session);
    };
    const auto expectSample = [&] {
        EXPECT_EQ(number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = 'SAMPLE'"), 1);
        EXPECT_EQ(number("SELECT ZE_NUM_ATTR_07 FROM ZE_OBJECT WHERE ZE_ID = " + session), 1);
        EXPECT_EQ(number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 100 AND ZE_NAME = 'DEMO' AND ZE_PARENT = " +
                         session),
                  1);
        EXPECT_EQ(tables("OE"), oeTables);
        EXPECT_EQ(tables("HR"), hrTables);
        EXPECT_EQ(number("SELECT COUNT(*) FROM ZE_REQUEST R, ZE_OBJECT O WHERE O.ZE_ID = R.ZE_REQUEST "
                         "AND R.ZE_TUNE = " +
                         session + " AND (O.ZE_STATUS & 1) = 0 AND COALESCE(O.ZE_NUM_ATTR_06, 0) = 0"),
                  requests);
    };
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "not a sample")
        .call([](QDialog& d) {
            EXPECT_EQ(MessageText(d), "Loading the sample did not succeed.");
            // The refusal alone: nothing the commands before left pending.
            const std::string details = MessageDetails(d);
            EXPECT_EQ(details.rfind("ZE-12256: The tuning session SAMPLE exists and is no sample session", 0), 0u)
                << details;
            EXPECT_EQ(details.find("ZE-", 1), std::string::npos) << details;
            zeqtui::test::grabArtefact(d, "zeui_load_sample_refused");
        })
        .click(ZEUI_ID_IGNORE);
    long kept = 0;
    EXPECT_EQ(Run(Analyst(),
                  [&](ZEUI_Application& app) {
                      EXPECT_TRUE(app.MainFrame()->Command(cmd::kLoadSample));
                      EXPECT_FALSE(app.Document()->HasSession());
                      expectSample();
                      const long first = number(session);
                      EXPECT_TRUE(app.MainFrame()->Command(cmd::kLoadSample));
                      expectSample();
                      EXPECT_NE(number(session), first);
                      // The same name on a session that is no sample.
                      RepositorySql({"UPDATE ZE_OBJECT SET ZE_NUM_ATTR_07 = 0 WHERE ZE_TYPE = 10 "
                                     "AND ZE_NAME = 'SAMPLE'"});
                      kept = number(session);
                      // A warning an earlier command left pending.
                      zemm_signal(ZEUI_MSG_REPLACE_FILE, "left.lis");
                      app.MainFrame()->Command(cmd::kLoadSample);
                      app.MainFrame()->Command(cmd::kAppExit);
                  }),
              ZEUI_EXIT_OK);
    EXPECT_EQ(script.results().size(), 2u);
    EXPECT_EQ(number(session), kept);
    EXPECT_EQ(number("SELECT ZE_NUM_ATTR_07 FROM ZE_OBJECT WHERE ZE_ID = " + session), 0);
    EXPECT_EQ(tables("OE"), oeTables);
}

// A quit asked for while a long action pumps ends the program once the
// action has finished. (A quit that closes the windows first, as
// QCoreApplication::quit does, is refused like the close box while the
// process runs.)
TEST_F(Application, AQuitDuringALongActionEndsTheProgramAfterIt)
{
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    bool finished = false;
    const int status = Run(Analyst(), [&](ZEUI_Application& app) {
        ZEUI_Command(ZEUI_MSG_CTX_SAMPLE).Run([&] {
            ZEUI_RunningProcess sample(ZEUI_PROCESS_SAMPLE);
            QCoreApplication::exit(0);
            zeut_wip_message(ZEUI_MSG_LOADING_SAMPLE);
            EXPECT_EQ(app.MainFrame()->StatusText().toStdString(), "Loading the sample ...");
            zeut_refresh();
            finished = true;
        });
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(status, ZEUI_EXIT_OK);
}

}  // namespace
