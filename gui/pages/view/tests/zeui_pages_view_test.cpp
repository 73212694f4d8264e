// The workflow pages in the program, in-process on a copy of the setting
// zetune ran on (ROAD_1 put back to collected and never analysed where a
// test analyses it): the Analyze page before, during and after a run, and
// a cancel through the main window's Cancel Process. Each window is
// grabbed for a person to look at.
#include <filesystem>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "zeqtui_modal.h"
#include "zeqtui_test.h"
#include "zepages_env.h"
#include "zeres_ids.h"
#include "zeui_analysis.h"
#include "zeui_analysis_page.h"
#include "zeui_detail_dialog.h"
#include "zeui_implement_page.h"
#include "zeui_recommendation_page.h"
#include "zeui_application.h"
#include "zeui_document.h"
#include "zeui_exit.h"
#include "zeui_main_frame.h"
#include "zeui_message.h"
#include "zeui_pages.h"
#include "zeui_process.h"
#include "zeui_view.h"
#include "zeui_view_testing.h"
#include "zeob_tunesession.h"
#include "zeut_workbench.h"

namespace {

namespace ctl = zeres::ctl;
namespace cmd = zeres::cmd;
using zeqtui::test::ModalScript;

class PagesView : public PagesRoadTest {
protected:
    void SetUp() override
    {
        PagesRoadTest::SetUp();
        m_road = SessionId("ROAD_1");
    }

    // The shell's parts and the workflow pages, the Analyze page running the
    // example rules.
    static ZEUI_Parts Parts()
    {
        ZEUI_Parts parts = zeui_shell_parts();
        ZEUI_PagesSettings settings;
        settings.rules = [] { return std::make_shared<ExampleRulesScope>(); };
        zeui_add_pages(parts, std::move(settings));
        return parts;
    }

    // The script's first steps: the logon and File Open of ROAD_1.
    static void LogonAndOpen(ModalScript& script)
    {
        script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
        script.step(zeres::dlg::kOpenSession, "open").click(ctl::kOk);
    }
    // Runs the program: File Open, then `inLoop` once the event loop runs,
    // then Exit.
    int Run(std::function<void(ZEUI_Application&)> inLoop)
    {
        ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService}, Parts());
        PostInLoop(app, [inLoop](ZEUI_Application& a) {
            ASSERT_TRUE(a.MainFrame()->Command(cmd::kFileOpen));
            inLoop(a);
        });
        return app.Run();
    }
    static void PostInLoop(ZEUI_Application& app, std::function<void(ZEUI_Application&)> inLoop)
    {
        zeui_post_in_loop(app, std::move(inLoop));
    }
    static ZEUI_MainPropertySheet* Sheet(ZEUI_Application& app)
    {
        return static_cast<ZEUI_View*>(app.MainFrame()->View())->Sheet();
    }
    template <class Page>
    static Page* ShowPage(ZEUI_Application& app, int index)
    {
        Sheet(app)->setCurrentIndex(index);
        return dynamic_cast<Page*>(Sheet(app)->widget(index));
    }

    long m_road = ZEVA_MISSING;
};

}  // namespace

// The Analyze page of a never analysed session: "Never", the status report
// in the fixed-pitch face; Perform Analysis disables both buttons and says
// "Analysing ..." while the run pumps; afterwards the date, the buttons on,
// the rows zetune wrote, and the Recommendations page marked stale.
TEST_F(PagesView, TheAnalyzePageBeforeDuringAndAfterARun)
{
    const std::vector<std::string> reference = AnalysisRows(m_road);
    Unanalyse(m_road);
    ModalScript script;
    LogonAndOpen(script);
    EXPECT_EQ(Run([&](ZEUI_Application& app) {
                  auto* page = ShowPage<ZEUI_AnalysisPage>(app, 2);
                  ASSERT_NE(page, nullptr);
                  auto* date = page->itemAs<QLabel>(ctl::kAnalysisDate);
                  auto* status = page->itemAs<QPlainTextEdit>(ctl::kAnalysisText);
                  auto* perform = page->itemAs<QPushButton>(ctl::kPerformAnalysis);
                  EXPECT_EQ(date->text().toStdString(), "Never");
                  EXPECT_TRUE(status->toPlainText().contains("Tuning focus"));
                  EXPECT_TRUE(QFontInfo(status->font()).fixedPitch());
                  EXPECT_EQ(status->font().pixelSize(), 14);
                  EXPECT_TRUE(perform->isEnabled());
                  zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_analyze_before");
                  bool sawRun = false;
                  // Runs inside the run's first pump.
                  QTimer::singleShot(0, [&] {
                      sawRun = true;
                      EXPECT_FALSE(perform->isEnabled());
                      EXPECT_FALSE(page->itemAs<QPushButton>(ctl::kViewControlParameters)->isEnabled());
                      EXPECT_EQ(date->text().toStdString(), "Running ...");
                      EXPECT_EQ(ZEUI_RunningProcess::Current(), ZEUI_PROCESS_ANALYSIS);
                      EXPECT_TRUE(app.MainFrame()->Enabled(cmd::kCancelProcess));
                      zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_analyze_during");
                  });
                  zeqtui::test::clickButton(perform);
                  EXPECT_TRUE(sawRun);
                  EXPECT_TRUE(perform->isEnabled());
                  EXPECT_EQ(date->text().toStdString(),
                            std::string(app.Document()->Session().LastAnalysisDate().View()));
                  EXPECT_NE(date->text().toStdString(), "Never");
                  EXPECT_TRUE(app.Document()->Stale(zeres::dlg::kRecommendationPage));
                  // What the run found, counted.
                  EXPECT_TRUE(status->toPlainText().contains("The last analysis made 5 recommendations."))
                      << status->toPlainText().toStdString();
                  zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_analyze_after");
              }),
              ZEUI_EXIT_OK);
    EXPECT_EQ(AnalysisState(m_road), "2 1 0");
    EXPECT_EQ(AnalysisRows(m_road), reference);
}

// Cancel Process while the analysis pumps: the question, then 23013 with
// the run's context; the session stays incomplete and the label says so.
TEST_F(PagesView, CancelProcessDuringTheRun)
{
    Unanalyse(m_road);
    ModalScript script;
    LogonAndOpen(script);
    script.step(zeres::dlg::kMessage, "cancel?")
        .expectText(ctl::kMessageText, "Cancel the analysis?")
        .click(ZEUI_ID_YES);
    script.step(zeres::dlg::kMessage, "cancelled")
        .expectText(ctl::kMessageText, "Analysing the session was cancelled.")
        .click(ZEUI_ID_CONTINUE);
    EXPECT_EQ(Run([&](ZEUI_Application& app) {
                  auto* page = ShowPage<ZEUI_AnalysisPage>(app, 2);
                  QTimer::singleShot(0, [&] { app.MainFrame()->Command(cmd::kCancelProcess); });
                  zeqtui::test::clickButton(page->itemAs<QPushButton>(ctl::kPerformAnalysis));
                  EXPECT_EQ(page->itemAs<QLabel>(ctl::kAnalysisDate)->text().toStdString(), "Never (incomplete)");
                  EXPECT_TRUE(page->itemAs<QPushButton>(ctl::kPerformAnalysis)->isEnabled());
              }),
              ZEUI_EXIT_OK);
    EXPECT_EQ(AnalysisState(m_road), "1 0 0");
}

// The Review Recommendations page: the tree with an accepted and a
// rejected entry (a double click or Space rejects), its legend, View
// Detail's dialog with the audit text, a right click selecting the item
// under the cursor.
TEST_F(PagesView, TheRecommendationTreeAndTheDetailDialog)
{
    ModalScript script;
    LogonAndOpen(script);
    script.step(zeres::dlg::kRecommendationDetail, "detail")
        .expectText(zeres::ctl::kDetailLabel, "Change the default storage of USERS to MINEXTENTS 2, PCTINCREASE 10")
        .call([](QDialog& d) {
            auto* box = zeqtui::Window::of(&d)->itemAs<QPlainTextEdit>(zeres::ctl::kDetailText);
            EXPECT_TRUE(box->toPlainText().contains("The tablespace USERS holds")) << box->toPlainText().toStdString();
            EXPECT_TRUE(box->isReadOnly());
            EXPECT_TRUE(QFontInfo(box->font()).fixedPitch());
            EXPECT_EQ(d.windowTitle().toStdString(), "Recommendation Detail");
            zeqtui::test::grabArtefact(d, "zeui_recommendation_detail");
        })
        .click(1);
    EXPECT_EQ(Run([&](ZEUI_Application& app) {
                  auto* page = ShowPage<ZEUI_RecommendationPage>(app, 3);
                  ASSERT_NE(page, nullptr);
                  QTreeWidget* tree = page->Tree();
                  ASSERT_EQ(tree->topLevelItemCount(), 5);
                  // Every finding of the example rules may be rejected, the index
                  // proposals (the last two) too.
                  for (int i = 0; i < tree->topLevelItemCount(); ++i)
                      EXPECT_EQ(page->ImageOf(tree->topLevelItem(i)), ZEUI_IMAGE_ACCEPTED) << i;
                  // Space toggles the selected one as a double click does.
                  tree->setCurrentItem(tree->topLevelItem(4));
                  QTest::keyClick(tree, Qt::Key_Space);
                  EXPECT_EQ(page->ImageOf(tree->topLevelItem(4)), ZEUI_IMAGE_REJECTED);
                  QTest::keyClick(tree, Qt::Key_Space);
                  EXPECT_EQ(page->ImageOf(tree->topLevelItem(4)), ZEUI_IMAGE_ACCEPTED);
                  // The legend names the three marks and how to toggle; with
                  // recommendations there is nothing to say about their absence.
                  EXPECT_FALSE(page->Legend()->isHidden());
                  const QList<QLabel*> legend = page->Legend()->findChildren<QLabel*>();
                  QStringList words;
                  for (QLabel* label : legend)
                      words << label->text();
                  const std::string said = words.join(" | ").toStdString();
                  for (const char* text : {"accepted", "rejected", "cannot be rejected", "Double-click", "Space"})
                      EXPECT_NE(said.find(text), std::string::npos) << text << ": " << said;
                  EXPECT_TRUE(page->EmptyLabel()->isHidden());
                  page->OnDoubleClick(tree->topLevelItem(3));
                  EXPECT_EQ(page->ImageOf(tree->topLevelItem(3)), ZEUI_IMAGE_REJECTED);
                  EXPECT_EQ(app.Document()->Session().RejectedRecommendationCount(), 1);
                  tree->setCurrentItem(tree->topLevelItem(1));
                  zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_recommendations");
                  // Accepted back: count 0 again, so View Detail asks nothing.
                  page->OnDoubleClick(tree->topLevelItem(3));
                  EXPECT_EQ(page->ImageOf(tree->topLevelItem(3)), ZEUI_IMAGE_ACCEPTED);
                  EXPECT_EQ(app.Document()->Session().RejectedRecommendationCount(), 0);
                  // The right click selects the item under the cursor.
                  const QRect fourth = tree->visualItemRect(tree->topLevelItem(4));
                  QMenu* menu = page->ContextMenu(fourth.center());
                  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(4));
                  EXPECT_FALSE(menu->actions().isEmpty());
                  // Outside any item: the selection stays.
                  page->ContextMenu(QPoint(5, tree->viewport()->height() - 2));
                  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(4));
                  tree->setCurrentItem(tree->topLevelItem(1));
                  zeqtui::test::clickButton(page->itemAs<QPushButton>(ctl::kViewDetail));
              }),
              ZEUI_EXIT_OK);
}

// A rejection made on the Review page outlives the next analysis: the
// same proposals (a parameter's change, an index on the same columns) come
// back rejected and counted, the others accepted; a double click accepts
// one again.
TEST_F(PagesView, ARejectionOutlivesTheNextAnalysisOnTheReviewPage)
{
    ModalScript script;
    LogonAndOpen(script);
    script.step(zeres::dlg::kMessage, "analyse again").click(ZEUI_ID_YES);
    const auto rejectable = [](const QTreeWidgetItem* item) {
        const QString text = item->text(0);
        return text.startsWith("Change open_cursors") || text.contains("(CUSTOMER_ID, ORDER_DATE)");
    };
    EXPECT_EQ(Run([&](ZEUI_Application& app) {
                  auto* page = ShowPage<ZEUI_RecommendationPage>(app, 3);
                  ASSERT_NE(page, nullptr);
                  QTreeWidget* tree = page->Tree();
                  int chosen = 0;
                  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                      if (rejectable(tree->topLevelItem(i))) {
                          page->OnDoubleClick(tree->topLevelItem(i));
                          ++chosen;
                      }
                  }
                  ASSERT_EQ(chosen, 2);
                  auto* analysis = ShowPage<ZEUI_AnalysisPage>(app, 2);
                  ASSERT_NE(analysis, nullptr);
                  zeqtui::test::clickButton(analysis->itemAs<QPushButton>(ctl::kPerformAnalysis));
                  EXPECT_EQ(app.Document()->Session().Analysis_status(), ZEOBTS_COMPLETE);
                  page = ShowPage<ZEUI_RecommendationPage>(app, 3);
                  tree = page->Tree();
                  ASSERT_EQ(tree->topLevelItemCount(), 5);
                  QTreeWidgetItem* kept = nullptr;
                  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                      QTreeWidgetItem* item = tree->topLevelItem(i);
                      EXPECT_EQ(page->ImageOf(item), rejectable(item) ? ZEUI_IMAGE_REJECTED : ZEUI_IMAGE_ACCEPTED)
                          << item->text(0).toStdString();
                      if (rejectable(item) && kept == nullptr)
                          kept = item;
                  }
                  EXPECT_EQ(app.Document()->Session().RejectedRecommendationCount(), 2);
                  EXPECT_TRUE(page->EarlierLabel()->isHidden());
                  tree->setCurrentItem(kept);
                  zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_recommendations_kept");
                  // Accepted again here: no longer rejected, nor counted.
                  page->OnDoubleClick(kept);
                  EXPECT_EQ(page->ImageOf(kept), ZEUI_IMAGE_ACCEPTED);
                  EXPECT_EQ(app.Document()->Session().RejectedRecommendationCount(), 1);
              }),
              ZEUI_EXIT_OK);
    EXPECT_EQ(
        Rows("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_OBJECT_TYPE = 9002 AND ZE_ID = " + std::to_string(m_road)),
        std::vector<std::string>{"1"});
}

// A session without recommendations: the Review page says so instead of
// showing an empty tree.
TEST_F(PagesView, TheReviewPageOfASessionWithoutRecommendationsSaysSo)
{
    Unanalyse(m_road);
    ModalScript script;
    LogonAndOpen(script);
    EXPECT_EQ(Run([&](ZEUI_Application& app) {
                  auto* page = ShowPage<ZEUI_RecommendationPage>(app, 3);
                  ASSERT_NE(page, nullptr);
                  EXPECT_EQ(page->Tree()->topLevelItemCount(), 0);
                  EXPECT_FALSE(page->EmptyLabel()->isHidden());
                  EXPECT_TRUE(page->EmptyLabel()->text().startsWith("No recommendations:"))
                      << page->EmptyLabel()->text().toStdString();
                  zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_recommendations_none");
              }),
              ZEUI_EXIT_OK);
}

// The detail dialog's text form: the caller's caption, or the template's
// when it is empty; line breaks kept.
TEST_F(PagesView, TheDetailDialogsTextForm)
{
    // Without the program: the resource library as its start loads it.
    zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String());
    for (const std::string& caption : {std::string(""), std::string("Rule Help")}) {
        ZEUI_RecommendationDetailDialog dialog("Label", "one\ntwo", caption);
        ModalScript script;
        script.step(zeres::dlg::kRecommendationDetail, "text form")
            .expectText(zeres::ctl::kDetailLabel, "Label")
            .call([&](QDialog& d) {
                EXPECT_EQ(d.windowTitle().toStdString(), caption.empty() ? "Recommendation Detail" : caption);
                EXPECT_EQ(
                    zeqtui::Window::of(&d)->itemAs<QPlainTextEdit>(zeres::ctl::kDetailText)->document()->blockCount(),
                    2);
            })
            .click(1);
        zeqtui::runModal(dialog);
    }
}

// The Implement page: the files in the list, a location typed into its
// cell, and Generate Files taking over the open editor.
TEST_F(PagesView, TheImplementPageTakesOverAnOpenEditor)
{
    const std::string out = m_scratch.Path("files");
    std::filesystem::create_directory(out);
    setenv("implement_directory", out.c_str(), 1);
    ModalScript script;
    LogonAndOpen(script);
    script.step(zeres::dlg::kMessage, "refused location").click(ctl::kOk);
    EXPECT_EQ(Run([&](ZEUI_Application& app) {
                  auto* page = ShowPage<ZEUI_ImplementPage>(app, 4);
                  ASSERT_NE(page, nullptr);
                  ZEUI_EditListCtrl& list = page->List();
                  ASSERT_EQ(list.List().RowCount(), 4);
                  EXPECT_TRUE(page->itemAs<QPushButton>(ctl::kGenerateFiles)->isEnabled());
                  list.List().SetCurrentCell(0, 0);
                  list.EditCurrentCell();
                  EXPECT_FALSE(list.IsEditing());
                  list.List().SetCurrentCell(0, 1);
                  list.EditCurrentCell();
                  ASSERT_TRUE(list.IsEditing());
                  auto* edit = qobject_cast<QLineEdit*>(list.Editor());
                  ASSERT_NE(edit, nullptr);
                  // A refused location keeps the editor open with what was
                  // typed; Escape gives it up and the cell keeps its name.
                  const std::string before = list.List().CellText(0, 1);
                  edit->setText("../up.sql");
                  QTest::keyClick(edit, Qt::Key_Return);
                  ASSERT_TRUE(list.IsEditing());
                  edit = qobject_cast<QLineEdit*>(list.Editor());
                  ASSERT_NE(edit, nullptr);
                  EXPECT_EQ(edit->text().toStdString(), "../up.sql");
                  QTest::keyClick(edit, Qt::Key_Escape);
                  EXPECT_FALSE(list.IsEditing());
                  EXPECT_EQ(list.List().CellText(0, 1), before);
                  list.EditCurrentCell();
                  ASSERT_TRUE(list.IsEditing());
                  edit = qobject_cast<QLineEdit*>(list.Editor());
                  ASSERT_NE(edit, nullptr);
                  EXPECT_EQ(edit->text().toStdString(), before);
                  edit->setText("chosen_idx.sql");
                  zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_implement");
                  zeqtui::test::clickButton(page->itemAs<QPushButton>(ctl::kGenerateFiles));
                  EXPECT_FALSE(list.IsEditing());
                  EXPECT_EQ(list.List().CellText(0, 1), "chosen_idx.sql");
              }),
              ZEUI_EXIT_OK);
    unsetenv("implement_directory");
    EXPECT_TRUE(std::filesystem::exists(out + "/chosen_idx.sql"));
    EXPECT_TRUE(std::filesystem::exists(out + "/DEMO_ts.sql"));
}
