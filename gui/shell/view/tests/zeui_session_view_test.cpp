// The view over the document, in-process on a copy of the setting zetune
// ran on: the no-session page with its picture, File Open to ROAD_1 and its
// five pages, the session-level commands (Close, Delete, the two reports
// with their file dialogs and the question before replacing a file), and a
// report refused while a process runs. Each window is grabbed.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTabBar>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "zedb_txn.h"
#include "zeqtui_test.h"
#include "zeres_ids.h"
#include "zeshell_demo_env.h"
#include "zeui_application.h"
#include "zeui_document.h"
#include "zeui_exit.h"
#include "zeui_main_frame.h"
#include "zeui_msgids.h"
#include "zeui_no_session_page.h"
#include "zeui_process.h"
#include "zeui_view.h"
#include "zeui_view_testing.h"

namespace {

namespace ctl = zeres::ctl;
namespace cmd = zeres::cmd;
using zeqtui::test::ModalScript;

std::string Undated(std::string text)
{
    static const std::regex dates(R"(\d\d[-/]\w{2,3}[-/]\d{2,4}[ T]?\d\d:\d\d(:\d\d)?)");
    return std::regex_replace(text, dates, "<date>");
}

class SessionView : public ShellRoadTest {
protected:
    void SetUp() override { ShellRoadTest::SetUp(); }
    void TearDown() override { ShellRoadTest::TearDown(); }

    // Runs the program with the analyst's logon scripted first; `inLoop`
    // runs once the event loop has started.
    int Run(std::function<void(ZEUI_Application&)> inLoop)
    {
        ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService}, zeui_shell_parts());
        PostInLoop(app, std::move(inLoop));
        return app.Run();
    }
    static void PostInLoop(ZEUI_Application& app, std::function<void(ZEUI_Application&)> inLoop)
    {
        zeui_post_in_loop(app, std::move(inLoop));
    }
    static void Logon(ModalScript& script) { script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk); }
    static ZEUI_View* View(ZEUI_Application& app) { return static_cast<ZEUI_View*>(app.MainFrame()->View()); }
    // The file chooser of a step's dialog on a file of the test's directory.
    std::function<void(QDialog&)> InScratch(const QString& name) const
    {
        const QString dir = QString::fromStdString(m_scratch.Path());
        return [dir, name](QDialog& d) {
            QFileDialog* chooser = zeqtui::Window::of(&d)->fileChooser();
            chooser->setDirectory(dir);
            chooser->selectFile(name);
        };
    }
};

// No session: the no-session page alone, without tabs, with the picture
// and the version; the session commands off.
TEST_F(SessionView, NoSessionShowsThePictureAndTheVersion)
{
    ModalScript script;
    Logon(script);
    EXPECT_EQ(Run([](ZEUI_Application& app) {
                  ZEUI_MainPropertySheet* sheet = View(app)->Sheet();
                  ASSERT_EQ(sheet->count(), 1);
                  EXPECT_FALSE(sheet->tabBar()->isVisible());
                  auto* page = dynamic_cast<ZEUI_NoSessionPage*>(sheet->widget(0));
                  ASSERT_NE(page, nullptr);
                  ASSERT_TRUE(page->Button()->HasPicture());
                  EXPECT_EQ(page->Button()->size(), QSize(320, 200));
                  auto* version = page->itemAs<QLabel>(ctl::kProductVersion);
                  EXPECT_EQ(version->text().toStdString(), "Version 1.2.0 - Production");
                  EXPECT_EQ(version->y(), 207);
                  EXPECT_EQ(page->Button()->x(), (page->width() - 320) / 2);
                  EXPECT_FALSE(app.MainFrame()->Enabled(cmd::kFileClose));
                  EXPECT_FALSE(app.MainFrame()->Enabled(cmd::kDeleteSession));
                  EXPECT_TRUE(app.MainFrame()->Enabled(cmd::kFileOpen));
                  EXPECT_EQ(app.MainFrame()->windowTitle().toStdString(), "No tuning session - Corvan Tunivar");
                  zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_no_session");
              }),
              ZEUI_EXIT_OK);
}

// File Open: ROAD_1 preselected; OK opens it with the five pages, Collect
// first; Close goes back to the no-session page.
TEST_F(SessionView, OpenShowsTheFivePagesAndCloseReturns)
{
    ModalScript script;
    Logon(script);
    script.step(zeres::dlg::kOpenSession, "open")
        .expectText(ctl::kChosenSession, "ROAD_1")
        .call([](QDialog& d) {
            EXPECT_EQ(zeqtui::Window::of(&d)->itemAs<QListWidget>(ctl::kSessionList)->count(), 1);
            zeqtui::test::grabArtefact(d, "zeui_open_session");
        })
        .click(ctl::kOk);
    EXPECT_EQ(
        Run([this](ZEUI_Application& app) {
            ASSERT_TRUE(app.MainFrame()->Command(cmd::kFileOpen));
            ZEUI_MainPropertySheet* sheet = View(app)->Sheet();
            ASSERT_EQ(sheet->count(), 5);
            QStringList titles;
            for (int i = 0; i < 5; ++i)
                titles << sheet->tabText(i);
            EXPECT_EQ(titles.join(",").toStdString(), "Collect,View/Edit,Analyze,Review Recommendations,Implement");
            EXPECT_EQ(sheet->currentIndex(), 0);
            EXPECT_TRUE(sheet->tabBar()->isVisible());
            EXPECT_EQ(app.Document()->Session().Id(), SessionId("ROAD_1"));
            EXPECT_EQ(app.MainFrame()->windowTitle().toStdString(), "ROAD_1 - Corvan Tunivar");
            for (int command : {cmd::kFileClose, cmd::kDeleteSession, cmd::kSessionDataReport, cmd::kAnalysisReport})
                EXPECT_TRUE(app.MainFrame()->Enabled(command)) << command;
            // Its window comes with the tuning-session sheet.
            EXPECT_FALSE(app.MainFrame()->Enabled(cmd::kSessionProperties));
            zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_sheet_road1");
            ASSERT_TRUE(app.MainFrame()->Command(cmd::kFileClose));
            EXPECT_EQ(View(app)->Sheet()->count(), 1);
            EXPECT_FALSE(app.Document()->HasSession());
        }),
        ZEUI_EXIT_OK);
}

// A session name wider than the Open dialog's list is not cut: the list
// scrolls to it.
TEST_F(SessionView, ALongSessionNameScrollsInTheOpenList)
{
    const std::string name(70, 'W');
    RepositorySql({("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME, ZE_STATUS, ZE_HIDDEN, ZE_NEW_OBJECT) "
                    "VALUES (987654, 0, 10, '" +
                    name + "', 0, 0, 0)")
                       .c_str()});
    ModalScript script;
    Logon(script);
    script.step(zeres::dlg::kOpenSession, "open")
        .call([&](QDialog& d) {
            auto* list = zeqtui::Window::of(&d)->itemAs<QListWidget>(ctl::kSessionList);
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
            EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
            EXPECT_TRUE(list->horizontalScrollBar()->isVisible());
            zeqtui::test::grabArtefact(d, "zeui_open_session_long_name");
        })
        .click(ctl::kCancel);
    EXPECT_EQ(Run([](ZEUI_Application& app) { app.MainFrame()->Command(cmd::kFileOpen); }), ZEUI_EXIT_OK);
}

// A double click in the Open dialog is OK.
TEST_F(SessionView, ADoubleClickOpens)
{
    ModalScript script;
    Logon(script);
    script.step(zeres::dlg::kOpenSession, "open").call([](QDialog& d) {
        auto* list = zeqtui::Window::of(&d)->itemAs<QListWidget>(ctl::kSessionList);
        emit list->doubleClicked(list->model()->index(0, 0));
    });
    EXPECT_EQ(Run([](ZEUI_Application& app) {
                  app.MainFrame()->Command(cmd::kFileOpen);
                  EXPECT_EQ(app.Document()->SessionName(), "ROAD_1");
              }),
              ZEUI_EXIT_OK);
}

// What a report's file chooser offers: the report files first, and the
// name zetune gives the report.
void ExpectReportChooser(QFileDialog& chooser, const char* name)
{
    ASSERT_FALSE(chooser.nameFilters().isEmpty());
    EXPECT_EQ(chooser.nameFilters().front().toStdString(), "Report files (*.lis)");
    EXPECT_EQ(chooser.defaultSuffix().toStdString(), "lis");
    auto* edit = chooser.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), name);
}

// A report file as the program leaves it: for its owner alone, and nothing
// else beside it in the directory.
void ExpectOwnerOnlyAndAlone(const std::string& file)
{
    struct stat st { };
    ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".zefl-", 0), std::string::npos) << entry.path();
}

// The session data report through its dialog: the sections chosen in its
// boxes, the file as zetune writes it, owner-only; writing it again asks
// first, and No shows the dialog again.
TEST_F(SessionView, TheSessionDataReportThroughItsDialog)
{
    const std::string file = m_scratch.Path("report.lis");
    ModalScript script;
    Logon(script);
    script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
    script.step(zeres::dlg::kReportFile, "report file")
        .call([](QDialog& d) {
            for (int box : {ctl::kReportDatabase, ctl::kReportInstance, ctl::kReportSchema, ctl::kReportTablespace,
                            ctl::kReportDatabaseUsers, ctl::kReportEnvironment, ctl::kReportRules,
                            ctl::kReportPublicSynonyms, ctl::kReportWorkload})
                EXPECT_TRUE(zeqtui::Window::of(&d)->itemAs<QCheckBox>(box)->isChecked()) << box;
            ExpectReportChooser(*zeqtui::Window::of(&d)->fileChooser(), "ROAD_1.lis");
            zeqtui::test::grabArtefact(d, "zeui_report_file");
        })
        .call(InScratch("report.lis"))
        .click(ctl::kOk);
    // (Chosen, not typed: typing a name that exists opens the completer.)
    script.step(zeres::dlg::kReportFile, "again").call(InScratch("report.lis")).click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "replace?")
        .expectText(ctl::kMessageText, QString::fromStdString(file + " exists already. Replace it?"))
        .click(ZEUI_ID_NO);
    script.step(zeres::dlg::kReportFile, "shown again").click(ctl::kCancel);
    EXPECT_EQ(Run([](ZEUI_Application& app) {
                  app.MainFrame()->Command(cmd::kFileOpen);
                  app.MainFrame()->Command(cmd::kSessionDataReport);
                  app.MainFrame()->Command(cmd::kSessionDataReport);
              }),
              ZEUI_EXIT_OK);
    EXPECT_EQ(Undated(FileText(file)), Undated(FileText(m_demo + "/ROAD_1.lis")));
    ExpectOwnerOnlyAndAlone(file);
}

// A typed name holding a double quote is refused by name and the dialog
// comes again, in the report dialog and in the export dialog alike: no file
// of a part of that name is written.
TEST_F(SessionView, AReportNameWithADoubleQuoteIsRefusedByName)
{
    const QString typed = QString::fromUtf8("größe'q\"x.lis");
    const struct {
        int dialog;
        int command;
        const char* dir;
    } cases[] = {
        {zeres::dlg::kReportFile, cmd::kSessionDataReport, "report"},
        {zeres::dlg::kExportFile, cmd::kExportWorkload, "export"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const QString dir = QString::fromStdString(m_scratch.Path(c.dir));
        std::filesystem::create_directory(dir.toStdString());
        ModalScript script;
        Logon(script);
        script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
        script.step(c.dialog, "quoted name")
            .call([&](QDialog& d) {
                QFileDialog* chooser = zeqtui::Window::of(&d)->fileChooser();
                chooser->setDirectory(dir);
                chooser->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
            })
            .click(ctl::kOk);
        script.step(zeres::dlg::kMessage, "refused")
            .expectText(ctl::kMessageText,
                        "The name " + typed +
                            " holds a double quote, which the file dialog cannot take as part of a "
                            "name: choose a name without one.")
            .click(ZEUI_ID_OK);
        script.step(c.dialog, "shown again").click(ctl::kCancel);
        EXPECT_EQ(Run([&](ZEUI_Application& app) {
                      app.MainFrame()->Command(cmd::kFileOpen);
                      app.MainFrame()->Command(c.command);
                  }),
                  ZEUI_EXIT_OK);
        EXPECT_EQ(script.results(), (std::vector<int>{1, 1, 1, 1, 2}));
        EXPECT_TRUE(std::filesystem::is_empty(dir.toStdString()));
    }
}

// The session exports' name boxes start with the name of the session's
// file: Export Workload with the name zetune gives the session's workload,
// as the reports' boxes do, Export Environment with the session's name
// too. ROAD_1's environment was never collected: Export Environment asks
// first, and Cancel leaves it without a dialog.
TEST_F(SessionView, TheSessionExportsStartWithTheSessionsName)
{
    const auto nameIs = [](const char* name, const char* grab) {
        return [name, grab](QDialog& d) {
            auto* edit = zeqtui::Window::of(&d)->fileChooser()->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text().toStdString(), name);
            zeqtui::test::grabArtefact(d, grab);
        };
    };
    ModalScript script;
    Logon(script);
    script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
    script.step(zeres::dlg::kExportFile, "export workload")
        .call(nameIs("ROAD_1.kwf", "zeui_export_workload"))
        .click(ctl::kCancel);
    script.step(zeres::dlg::kMessage, "no environment: cancel")
        .expectText(ctl::kMessageText,
                    "The environment of the tuning session ROAD_1 was never collected: the file would hold only the "
                    "names of its systems. OK exports it anyway, Cancel leaves it.")
        .call([](QDialog& d) { zeqtui::test::grabArtefact(d, "zeui_export_no_environment"); })
        .click(ZEUI_ID_CANCEL);
    script.step(zeres::dlg::kMessage, "no environment: OK").click(ZEUI_ID_OK);
    script.step(zeres::dlg::kExportFile, "export environment")
        .call(nameIs("ROAD_1_environment.kwf", "zeui_export_environment"))
        .click(ctl::kCancel);
    EXPECT_EQ(Run([](ZEUI_Application& app) {
                  app.MainFrame()->Command(cmd::kFileOpen);
                  EXPECT_TRUE(app.MainFrame()->Command(cmd::kExportWorkload));
                  EXPECT_TRUE(app.MainFrame()->Command(cmd::kExportEnvironment));
                  EXPECT_TRUE(app.MainFrame()->Command(cmd::kExportEnvironment));
              }),
              ZEUI_EXIT_OK);
    EXPECT_EQ(script.results(), (std::vector<int>{1, 1, 2, ZEUI_ID_CANCEL, ZEUI_ID_OK, 2}));
}

// The analysis report through the plain file dialog, owner-only.
TEST_F(SessionView, TheAnalysisReportThroughItsDialog)
{
    const std::string file = m_scratch.Path("analysis.lis");
    ModalScript script;
    Logon(script);
    script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
    script.step(0, "analysis report file").call([&](QDialog& d) {
        auto& chooser = static_cast<QFileDialog&>(d);
        EXPECT_EQ(chooser.windowTitle().toStdString(), "Analysis Report");
        ExpectReportChooser(chooser, "ROAD_1_analysis.lis");
        chooser.selectFile(QString::fromStdString(file));
        static_cast<QDialog&>(chooser).accept();
    });
    EXPECT_EQ(Run([](ZEUI_Application& app) {
                  app.MainFrame()->Command(cmd::kFileOpen);
                  app.MainFrame()->Command(cmd::kAnalysisReport);
              }),
              ZEUI_EXIT_OK);
    EXPECT_EQ(Undated(FileText(file)), Undated(FileText(m_demo + "/ROAD_1_analysis.lis")));
    ExpectOwnerOnlyAndAlone(file);
}

// Delete Session from the File menu, and a report refused while a
// collection runs (no file dialog).
TEST_F(SessionView, DeleteAndARefusedReport)
{
    ModalScript script;
    Logon(script);
    script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "report refused")
        .expectText(ctl::kMessageText, "Please wait until the collection has ended.")
        .click(ZEUI_ID_OK);
    script.step(zeres::dlg::kMessage, "delete?").click(ZEUI_ID_YES);
    EXPECT_EQ(Run([](ZEUI_Application& app) {
                  app.MainFrame()->Command(cmd::kFileOpen);
                  {
                      ZEUI_RunningProcess collection(ZEUI_PROCESS_COLLECTION);
                      EXPECT_FALSE(app.MainFrame()->Command(cmd::kSessionDataReport));
                  }
                  EXPECT_TRUE(app.MainFrame()->Command(cmd::kDeleteSession));
                  EXPECT_FALSE(app.Document()->HasSession());
                  EXPECT_EQ(View(app)->Sheet()->count(), 1);
              }),
              ZEUI_EXIT_OK);
    EXPECT_EQ(SessionId("ROAD_1"), ZEVA_MISSING);
}

// Load Sample with the sample session open: No leaves it open and runs
// nothing; Yes closes it and runs the sample, which makes its session.
TEST_F(SessionView, LoadSampleClosesTheSampleSessionWhenTheUserAgrees)
{
    RepositorySql({"UPDATE ZE_OBJECT SET ZE_NUM_ATTR_07 = 1 WHERE ZE_TYPE = 10 AND ZE_NAME = 'ROAD_1'"});
    ModalScript script;
    Logon(script);
    script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "close the sample?")
        .expectText(ctl::kMessageText, "The open session is the sample session. Close it and load the sample again?")
        .click(ZEUI_ID_NO);
    script.step(zeres::dlg::kMessage, "close the sample?").click(ZEUI_ID_YES);
    EXPECT_EQ(Run([](ZEUI_Application& app) {
                  app.MainFrame()->Command(cmd::kFileOpen);
                  app.MainFrame()->Command(cmd::kLoadSample);
                  EXPECT_TRUE(app.Document()->HasSession());
                  EXPECT_EQ(SessionId("SAMPLE"), ZEVA_MISSING);
                  app.MainFrame()->Command(cmd::kLoadSample);
                  EXPECT_FALSE(app.Document()->HasSession());
              }),
              ZEUI_EXIT_OK);
    EXPECT_NE(SessionId("SAMPLE"), ZEVA_MISSING);
}

}  // namespace

// The open session deleted by another program (on its own connection): the
// page shown next and a command each find it gone before anything runs on
// it, say so once by name and close it (no page reads it, no file dialog).
TEST_F(SessionView, ASessionDeletedElsewhereIsClosedBeforeAnythingRunsOnIt)
{
    ModalScript script;
    Logon(script);
    script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "ROAD_1 gone")
        .expectText(ctl::kMessageText,
                    "The tuning session ROAD_1 no longer exists: another window or program deleted or replaced it. "
                    "It is closed here; nothing was written.")
        .call([](QDialog& d) { zeqtui::test::grabArtefact(d, "zeui_session_gone"); })
        .click(ZEUI_ID_OK);
    script.step(zeres::dlg::kMessage, "OTHER gone").click(ZEUI_ID_OK);
    EXPECT_EQ(Run([](ZEUI_Application& app) {
                  ASSERT_TRUE(app.MainFrame()->Command(cmd::kFileOpen));
                  RepositorySql({"DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = 'ROAD_1'"});
                  // The View/Edit tab: its tree is not read; the session is
                  // closed once the tab's change is handled.
                  View(app)->Sheet()->setCurrentIndex(1);
                  QCoreApplication::processEvents();
                  EXPECT_FALSE(app.Document()->HasSession());
                  EXPECT_EQ(View(app)->Sheet()->count(), 1);
                  EXPECT_EQ(app.MainFrame()->windowTitle().toStdString(), "No tuning session - Corvan Tunivar");

                  long other = 0;
                  {
                      ZEDB_ReadWriteRepositoryTxn txn;
                      ZEOB_Tunesession session;
                      session.Name(ZEST_String("OTHER"));
                      session.Insert();
                      txn.Commit();
                      other = session.Id();
                  }
                  ASSERT_TRUE(app.Document()->Open(other, "OTHER"));
                  RepositorySql({"DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = 'OTHER'"});
                  // A command: the session is closed first, and the report
                  // that needs one does not run (no file dialog).
                  EXPECT_FALSE(app.MainFrame()->Command(cmd::kSessionDataReport));
                  EXPECT_FALSE(app.Document()->HasSession());
                  EXPECT_EQ(View(app)->Sheet()->count(), 1);
              }),
              ZEUI_EXIT_OK);
}
