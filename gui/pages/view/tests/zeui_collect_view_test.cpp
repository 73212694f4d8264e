// The Collect tab and the Setup Collection sheet in the program, in-process
// on a copy of the setting zetune ran on: the tab of ROAD_1 (collected)
// and of a session never collected, then Setup Collection with every class
// (the question for an analysed session first), each option page shown and
// grabbed, OK following the pages, and a refusal that shows the page to
// mend with the file name selected.
#include <filesystem>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "cvn_secret.h"
#include "zeqtui_modal.h"
#include "zeqtui_test.h"
#include "zepages_env.h"
#include "zeres_ids.h"
#include "zeui_application.h"
#include "zeui_collect_msgids.h"
#include "zeui_collect_sheet_view.h"
#include "zeui_collect_view.h"
#include "zeui_document.h"
#include "zeui_exit.h"
#include "zeui_main_frame.h"
#include "zeui_message.h"
#include "zeui_pages.h"
#include "zeui_view.h"
#include "zeui_view_testing.h"

namespace {

namespace ctl = zeres::ctl;
namespace cmd = zeres::cmd;
using zeqtui::test::ModalScript;

class CollectView : public PagesRoadTest {
protected:
    // The shell's parts and the workflow pages.
    static ZEUI_Parts Parts()
    {
        ZEUI_Parts parts = zeui_shell_parts();
        zeui_add_pages(parts, {});
        return parts;
    }
    int Run(std::function<void(ZEUI_Application&)> inLoop)
    {
        ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService}, Parts());
        zeui_post_in_loop(app, [inLoop](ZEUI_Application& a) {
            ASSERT_TRUE(a.MainFrame()->Command(cmd::kFileOpen));
            inLoop(a);
        });
        return app.Run();
    }
    static ZEUI_CollectPage* CollectTab(ZEUI_Application& app)
    {
        ZEUI_MainPropertySheet* sheet = static_cast<ZEUI_View*>(app.MainFrame()->View())->Sheet();
        sheet->setCurrentIndex(0);
        return dynamic_cast<ZEUI_CollectPage*>(sheet->widget(0));
    }
};

ZEUI_CollectPropSheet& CollectSheet(QDialog& d)
{
    return dynamic_cast<ZEUI_CollectPropSheet&>(d);
}

}  // namespace

TEST_F(CollectView, TheTabAndEveryPageOfSetupCollection)
{
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
    // ROAD_1 was analysed: the question, Yes.
    script.step(zeres::dlg::kMessage, "analysed").click(ZEUI_ID_YES);
    const std::string missing = m_scratch.Path("nowhere.kwf");
    script.step(ModalScript::kAny, "setup collection").call([&](QDialog& d) {
        ZEUI_CollectPropSheet& sheet = CollectSheet(d);
        ASSERT_EQ(sheet.pageCount(), 5);
        auto* ok = sheet.itemAs<QPushButton>(1);
        EXPECT_EQ(ok->text(), "Collect");
        EXPECT_EQ(sheet.windowTitle(), "Setup Collection");
        // At once: Collect is off and the sheet says which page is not
        // ready and why.
        const QLabel* line = sheet.NotReadyLine();
        auto lineNames = [&](int index) {
            const std::string title = sheet.tabs()->tabText(index).remove('&').toStdString();
            const std::string status = *sheet.View(index)->Logic().Control(zeres::ctl::kStatusMessage).text;
            EXPECT_EQ(line->text().toStdString(),
                      "Collect is not possible yet: the " + title + " page is not ready. " + status);
        };
        EXPECT_FALSE(ok->isEnabled());
        const ZEUI_CollectOptionsPage* first = sheet.Logic().FirstNotReady();
        ASSERT_NE(first, nullptr);
        lineNames(sheet.Logic().IndexOf(*first));
        zeqtui::test::grabArtefact(d, "zeui_setup_collection_not_ready");
        // The Schema page is ready once the schemas are read: ROAD_1's
        // stand in Collect.
        sheet.setActivePage(2);
        zeqtui::test::clickButton(sheet.View(2)->itemAs<QPushButton>(zeres::ctl::kGetSchemas));
        EXPECT_TRUE(sheet.View(2)->Logic().Ready());
        // The environment has no file yet: OK stays off until one is typed.
        ZEUI_CollectOptionsView* environment = sheet.View(3);
        EXPECT_FALSE(environment->Logic().Ready());
        EXPECT_FALSE(ok->isEnabled());
        lineNames(3);
        sheet.setActivePage(3);
        QTest::keyClicks(environment->itemAs<QLineEdit>(zeres::ctl::kKwfFile), QString::fromStdString(missing));
        EXPECT_TRUE(environment->ReadyIcon()->isVisibleTo(environment));
        // Every page ready: Collect is on, though the Instance and Workload
        // tabs were never opened.
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(line->text().isEmpty());
        EXPECT_FALSE(sheet.View(1)->Logic().WasShown());
        EXPECT_FALSE(sheet.View(4)->Logic().WasShown());
        const char* names[] = {"database", "instance", "schema", "environment", "workload"};
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(sheet.setActivePage(i));
            ZEUI_CollectOptionsView* page = sheet.View(i);
            EXPECT_TRUE(page->Logic().WasShown());
            // One indicator at a time, beside the status line.
            EXPECT_NE(page->ReadyIcon()->isVisibleTo(page), page->NotReadyIcon()->isVisibleTo(page));
            zeqtui::test::grabArtefact(d, QString("zeui_setup_collection_") + names[i]);
        }
        EXPECT_TRUE(ok->isEnabled());
        // The instances of ROAD_1 stand in Collect; the durations offered.
        ZEUI_CollectOptionsView* instance = sheet.View(1);
        EXPECT_EQ(instance->itemAs<QListWidget>(zeres::ctl::kInstancesCollected)->count(), 2);
        EXPECT_EQ(instance->itemAs<QComboBox>(zeres::ctl::kDuration)->count(), 6);
        // The file does not exist: OK refuses (the message step below) and
        // the Environment page is shown with the name selected.
        sheet.setActivePage(0);
        zeqtui::test::clickButton(ok);
        EXPECT_EQ(sheet.activeIndex(), 3);
        EXPECT_EQ(environment->itemAs<QLineEdit>(zeres::ctl::kKwfFile)->selectedText().toStdString(), missing);
        zeqtui::test::clickButton(sheet.itemAs<QAbstractButton>(2));
    });
    script.step(zeres::dlg::kMessage, "no file").click(ctl::kOk);
    EXPECT_EQ(
        Run([&](ZEUI_Application& app) {
            ZEUI_CollectPage* tab = CollectTab(app);
            ASSERT_NE(tab, nullptr);
            // ROAD_1: instances, database and schemas collected.
            auto* database = tab->itemAs<QLabel>(zeres::ctl::kDatabaseDate);
            EXPECT_EQ(database->text().toStdString(), std::string(app.Document()->Session().DatabaseCollDate().View()));
            EXPECT_EQ(tab->itemAs<QLabel>(zeres::ctl::kEnvironmentDate)->text(), "Never");
            EXPECT_FALSE(tab->itemAs<QCheckBox>(zeres::ctl::kCollectEnvironment)->isChecked());
            EXPECT_TRUE(tab->itemAs<QCheckBox>(zeres::ctl::kCollectEnvironment)->isEnabled());
            zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_collect_collected");
            EXPECT_TRUE(zeqtui::test::labelsFit(*tab));

            // Every class, Setup Collection: the script above.
            zeqtui::test::clickButton(tab->itemAs<QCheckBox>(zeres::ctl::kCollectEnvironment));
            zeqtui::test::clickButton(tab->itemAs<QPushButton>(zeres::ctl::kSetupCollection));
            EXPECT_TRUE(tab->itemAs<QPushButton>(zeres::ctl::kSetupCollection)->isEnabled());

            // A session never collected (its dates taken away).
            RawRepositorySql("UPDATE ZE_TUNING_SESSION SET ZE_DATABASE_COLLDATE = NULL, ZE_INSTANCE_COLLDATE = "
                             "NULL, ZE_SCHEMA_COLLDATE = NULL, ZE_WORKLOAD_COLLDATE = NULL");
            app.Document()->Session().SelectById();
            tab->Logic().Init();
            for (const int label :
                 {ctl::kDatabaseDate, ctl::kInstanceDate, ctl::kSchemaDate, ctl::kEnvironmentDate, ctl::kWorkloadDate})
                EXPECT_EQ(tab->itemAs<QLabel>(label)->text(), "Never") << label;
            zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_collect_never");
        }),
        ZEUI_EXIT_OK);
}

// The target down for maintenance (its database file moved away): Get
// Schemas on the Schema page fails with its box over the sheet. The box
// takes the user's clicks and keys as every command box does: Ignore (by
// the mouse) returns to the sheet; the next failure's Tab to Retry and
// Space, with the file back, read the schemas; the sheet's Cancel then
// ends it.
TEST_F(CollectView, TheBoxOfAFailedGetSchemasOverTheSheetTakesKeysAndClicks)
{
    const std::string target = m_demo + "/demo.db";
    const std::string away = m_demo + "/demo.db.maintenance";
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "analysed").click(ZEUI_ID_YES);
    script.step(ModalScript::kAny, "setup collection").call([&](QDialog& d) {
        ZEUI_CollectPropSheet& sheet = CollectSheet(d);
        sheet.setActivePage(2);
        auto* get = sheet.View(2)->itemAs<QPushButton>(zeres::ctl::kGetSchemas);
        std::filesystem::rename(target, away);
        zeqtui::test::clickButton(get);
        EXPECT_FALSE(sheet.View(2)->Logic().Ready());
        zeqtui::test::clickButton(get);
        EXPECT_TRUE(sheet.View(2)->Logic().Ready()) << "Retry read the schemas";
        // The sheet takes its clicks again.
        zeqtui::test::clickButton(sheet.itemAs<QAbstractButton>(2));
    });
    script.step(zeres::dlg::kMessage, "get schemas fails: Ignore by the mouse").click(ZEUI_ID_IGNORE);
    script.step(zeres::dlg::kMessage, "get schemas fails: Retry by the keys").call([&](QDialog& d) {
        zeqtui::Window* box = zeqtui::Window::of(&d);
        const std::string details = box->itemAs<QPlainTextEdit>(ctl::kMessageDetails)->toPlainText().toStdString();
        EXPECT_NE(details.find("ZE-07014"), std::string::npos) << details;
        zeqtui::test::grabArtefact(d, "zeui_get_schemas_failed");
        std::filesystem::rename(away, target);
        // Tab from Abort (focused first) to Retry, then Space.
        auto* retry = box->itemAs<QPushButton>(ZEUI_ID_RETRY);
        for (int i = 0; i < 4 && d.focusWidget() != retry; ++i)
            QTest::keyClick(d.focusWidget() != nullptr ? d.focusWidget() : &d, Qt::Key_Tab);
        ASSERT_EQ(d.focusWidget(), retry) << "Tab moves the focus to Retry";
        QTest::keyClick(retry, Qt::Key_Space);
    });
    EXPECT_EQ(Run([&](ZEUI_Application& app) {
                  ZEUI_CollectPage* tab = CollectTab(app);
                  ASSERT_NE(tab, nullptr);
                  zeqtui::test::clickButton(tab->itemAs<QPushButton>(zeres::ctl::kSetupCollection));
              }),
              ZEUI_EXIT_OK);
    EXPECT_EQ(script.results(), (std::vector<int>{1, 1, ZEUI_ID_YES, ZEUI_ID_IGNORE, ZEUI_ID_RETRY, 2}));
}

// The outcome of a KWF import appended beside applications of the same
// names: kept invalid, no schema, and the applications it numbered, each
// by its names, in one message (the longest the import gives).
TEST_F(CollectView, TheWorkloadOutcomeNamesTheApplicationsItNumbered)
{
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "numbered")
        .call([](QDialog& d) {
            zeqtui::test::grabArtefact(d, "zeui_collect_workload_numbered");
            EXPECT_TRUE(zeqtui::test::labelsFit(dynamic_cast<zeqtui::Window&>(d)));
        })
        .click(ctl::kOk);
    EXPECT_EQ(Run([&](ZEUI_Application&) {
                  const std::string text =
                      std::string(zeui_message_text(ZEUI_MSG_WKLD_KEPT_INVALID, ZEST_String("16")).View()) + " " +
                      std::string(zeui_message_text(ZEUI_MSG_WKLD_NO_SCHEMA).View()) + " " +
                      std::string(zeui_message_text(ZEUI_MSG_WKLD_NUMBERED, ZEST_String("2"),
                                                    ZEST_String("ORDER_ENTRY as ORDER_ENTRY_1, HR as HR_1"))
                                      .View());
                  ZEUI_MessageBox(ZEST_String(text.c_str()), ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
              }),
              ZEUI_EXIT_OK);
}
