// The analyst's whole road through the program, in-process and headless on
// a private copy of the demo setting (the demo instance after its workload
// ran): logon, New Session on the demo database (direct), Setup Collection
// with every class (every application schema, the workload from the shared
// SQL area), the navigator on the collected objects, one table's attribute
// changed and stored, Analyze, one recommendation rejected, Generate Files,
// the session data report and the analysis report, Close, Exit. After each
// step the repository holds what the step writes; each window passed
// through is grabbed into artefacts/road/, numbered in road order.
#include <filesystem>
#include <regex>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "cvn_secret.h"
#include "zeqtui_modal.h"
#include "zeqtui_test.h"
#include "zepages_env.h"
#include "zeres_ids.h"
#include "zeui_analysis.h"
#include "zeui_analysis_page.h"
#include "zeui_application.h"
#include "zeui_collect_schema_view.h"
#include "zeui_collect_view.h"
#include "zeui_document.h"
#include "zeui_edit_page.h"
#include "zeui_object_sheet.h"
#include "zeui_exit.h"
#include "zeui_implement_page.h"
#include "zeui_main_frame.h"
#include "zeui_message.h"
#include "zeui_pages.h"
#include "zeui_recommendation_page.h"
#include "zeui_schema_choice.h"
#include "zeui_ts_sheet_view.h"
#include "zeui_view.h"
#include "zeui_view_testing.h"

namespace {

namespace ctl = zeres::ctl;
namespace cmd = zeres::cmd;
namespace fs = std::filesystem;
using zeqtui::test::ModalScript;

// The key of the user who built the settings (the demo's passwords are
// sealed under it), read before any test moves the configuration.
const std::string kRoadBuildersKey = CVN_KeyFilePath();

class GuiRoad : public PagesRoadTest {
protected:
    // The demo setting as zetune finds it before its first run.
    GuiRoad() { m_template = ZESHELL_DEMO; }

    void SetUp() override
    {
        PagesRoadTest::SetUp();
        fs::create_directories(fs::path(CVN_KeyFilePath()).parent_path());
        fs::copy_file(kRoadBuildersKey, CVN_KeyFilePath());
        zeui_register_shell_pages();
        zeui_register_pages();
        zeui_register_session_commands();
        ZEUI_AnalysisLogic::SetRulesScope([] { return std::make_shared<ExampleRulesScope>(); });
        m_files = m_scratch.Path("files");
        fs::create_directory(m_files);
        setenv("implement_directory", m_files.c_str(), 1);
        RunDemoWorkload();
        QDir(QStringLiteral(ZE_ARTEFACT_DIR "/road")).removeRecursively();
        QDir().mkpath(QStringLiteral(ZE_ARTEFACT_DIR "/road"));
    }
    void TearDown() override
    {
        unsetenv("implement_directory");
        ZEUI_AnalysisLogic::SetRulesScope(nullptr);
        zeui_clear_pages();
        zeui_clear_commands();
        PagesRoadTest::TearDown();
    }

    // The demo workload run further on the copy's instance (the setting's
    // own run is short): its order desks look orders up by customer often
    // enough for the analysis to ask for an index.
    static void RunDemoWorkload()
    {
        const std::string command = std::string(CVNWORK_PATH) + " demo --transactions 100 --seed 2 > /dev/null 2>&1";
        FILE* work = popen(command.c_str(), "w");
        ASSERT_NE(work, nullptr);
        std::fprintf(work, "%s\n", DemoPassword().c_str());
        ASSERT_EQ(pclose(work), 0);
    }

    // Grabs a window into the gallery as the road's next picture.
    void Grab(QWidget& window, const char* name)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", ++m_grabs);
        zeqtui::test::grabArtefact(window, QString("road/%1-%2").arg(number, name));
    }

    static std::string DemoPassword()
    {
        const char* p = std::getenv("CVN_DEMO_PASSWORD");
        return p && *p ? p : "manager";
    }
    static ZEUI_MainPropertySheet* Sheet(ZEUI_Application& app)
    {
        return static_cast<ZEUI_View*>(app.MainFrame()->View())->Sheet();
    }
    template <class Page>
    static Page* ShowPage(ZEUI_Application& app, int index)
    {
        Sheet(app)->setCurrentIndex(index);
        QApplication::processEvents();
        return dynamic_cast<Page*>(Sheet(app)->widget(index));
    }
    // The single value a query gives ("" when none).
    std::string Value(const std::string& sql) const
    {
        const std::vector<std::string> rows = Rows(sql);
        return rows.empty() ? "" : rows.front();
    }
    std::string SessionSql(const char* sql) const
    {
        return std::regex_replace(std::string(sql), std::regex(":session"), std::to_string(m_session));
    }

    // The child of parent shown as text on the View/Edit page, expanded.
    static QModelIndex Open(ZEUI_EditPage& page, const QModelIndex& parent, const QString& text)
    {
        QAbstractItemModel& model = page.Model();
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (index.data().toString() == text) {
                page.Tree().expand(index);
                QApplication::processEvents();
                return index;
            }
        }
        ADD_FAILURE() << "no " << text.toStdString();
        return {};
    }
    static QStringList Texts(ZEUI_EditPage& page, const QModelIndex& parent)
    {
        QStringList texts;
        for (int row = 0; row < page.Model().rowCount(parent); ++row)
            texts << page.Model().index(row, 0, parent).data().toString();
        return texts;
    }
    // The row of the attribute whose label is label.
    static int RowOf(ZEUI_EditAttributes& page, const std::string& label)
    {
        for (int row = 0; row < page.ListCtrl().List().RowCount(); ++row) {
            if (page.ListCtrl().List().CellText(row, 0) == label)
                return row;
        }
        return -1;
    }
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

    // The indexes the analysis proposed in the session's schemas, each as
    // "SCHEMA.NAME ON TABLE (COLUMNS)".
    std::vector<std::string> ProposedIndexes() const
    {
        return Rows(SessionSql(
            "SELECT s.ZE_NAME || '.' || x.ZE_NAME || ' ON ' || x.ZE_TABLE_NAME || ' (' || (SELECT group_concat(c, ', "
            "') "
            "FROM (SELECT k.ZE_COLUMN_NAME c FROM ZE_INDEX_COLUMN k WHERE k.ZE_INDEX = x.ZE_INDEX ORDER BY "
            "k.ZE_POSITION)) || ')' FROM ZE_INDEX x JOIN ZE_OBJECT s ON s.ZE_ID = x.ZE_LSCHEMA JOIN ZE_OBJECT d ON "
            "d.ZE_ID = s.ZE_PARENT WHERE (x.ZE_FLAGS & 16) <> 0 AND d.ZE_PARENT = :session ORDER BY 1"));
    }

    std::string m_files;
    long m_session = -999;
    int m_grabs = 0;
    std::string m_rejected;
};

}  // namespace

TEST_F(GuiRoad, OneSessionFromLogonToTheImplementationFiles)
{
    const QString password = QString::fromStdString(DemoPassword());
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon")
        .expectText(ctl::kLogonUser, "ANALYST")
        .call([&](QDialog& d) { Grab(d, "logon"); })
        .click(ctl::kOk);
    script.step(ModalScript::kAny, "new session")
        .call([&](QDialog& d) {
            auto& sheet = dynamic_cast<ZEUI_TS_PropertySheet&>(d);
            QTest::keyClicks(sheet.Ident().itemAs<QLineEdit>(1098), "GUI_ROAD");
            Grab(d, "new-session");
            ASSERT_TRUE(sheet.setActivePage(ZEUI_TS_PAGE_DATABASE));
            ZEUI_TS_Instance& db = *sheet.Instance();
            QTest::keyClicks(db.itemAs<QLineEdit>(1063), "SYSTEM");
            QTest::keyClicks(db.itemAs<QLineEdit>(1064), password);
            QTest::keyClicks(db.itemAs<QLineEdit>(1109), "demo");
            Grab(d, "new-session-database");
        })
        .click(ctl::kOk);
    script.step(ModalScript::kAny, "setup collection").call([&](QDialog& d) {
        auto& sheet = dynamic_cast<ZEUI_CollectPropSheet&>(d);
        // Database, Instance, Schema, Workload (the environment unticked).
        ASSERT_EQ(sheet.pageCount(), 4);
        // The database as the road collects it: nothing replaced.
        ASSERT_TRUE(sheet.setActivePage(0));
        zeqtui::test::clickButton(sheet.View(0)->itemAs<QCheckBox>(1170));
        Grab(d, "setup-collection-database");
        ASSERT_TRUE(sheet.setActivePage(1));
        Grab(d, "setup-collection-instance");
        // Every application schema moved to Collect (the dictionary's
        // own owners stay, as the road leaves them).
        ASSERT_TRUE(sheet.setActivePage(2));
        auto* schemaPage = dynamic_cast<ZEUI_CollectSchemaView*>(sheet.View(2));
        ASSERT_NE(schemaPage, nullptr);
        zeqtui::test::clickButton(schemaPage->itemAs<QPushButton>(ZEUI_CTL_GET_SCHEMAS));
        QTreeWidget* left = schemaPage->Trees().Tree(ZEUI_ChoiceTree::DoNotCollect);
        QTreeWidget* collect = schemaPage->Trees().Tree(ZEUI_ChoiceTree::Collect);
        for (const char* owner : {"HR", "OE", "SALES"}) {
            const QList<QTreeWidgetItem*> found = left->findItems(owner, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << owner;
            left->setFocus();
            left->setCurrentItem(found.front());
            zeqtui::test::clickButton(schemaPage->itemAs<QPushButton>(ZEUI_CTL_MOVE_TO_COLLECT));
        }
        EXPECT_EQ(collect->topLevelItemCount(), 3);
        std::vector<std::string> leftOut;
        for (int i = 0; i < left->topLevelItemCount(); ++i)
            leftOut.push_back(left->topLevelItem(i)->text(0).toStdString());
        EXPECT_EQ(leftOut, std::vector<std::string>{"SYS"});
        Grab(d, "setup-collection-schema");
        // The workload: the shared SQL area of the instances, added.
        ASSERT_TRUE(sheet.setActivePage(3));
        Grab(d, "setup-collection-workload");
        auto* ok = sheet.itemAs<QPushButton>(1);
        ASSERT_TRUE(ok->isEnabled());
        zeqtui::test::clickButton(ok);
    });
    // HR.JOBS's row count changed on the object sheet, stored with OK.
    script.step(ModalScript::kAny, "object sheet")
        .call([&](QDialog& d) {
            auto& sheet = dynamic_cast<ZEUI_UDR_BaseSheet&>(d);
            auto* attributes = dynamic_cast<ZEUI_EditAttributes*>(sheet.page(0));
            ASSERT_NE(attributes, nullptr);
            const int row = RowOf(*attributes, "Rows");
            ASSERT_GE(row, 0);
            ZEUI_EditListCtrl& ctrl = attributes->ListCtrl();
            const QRect cell = ctrl.visualRect(ctrl.model()->index(row, 1));
            QTest::mouseClick(ctrl.viewport(), Qt::LeftButton, {}, cell.center());
            auto* edit = qobject_cast<QLineEdit*>(ctrl.Editor());
            ASSERT_NE(edit, nullptr);
            edit->setText("1234");
            Grab(d, "object-sheet");
        })
        .click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "rejected recommendations")
        .call([&](QDialog& d) { Grab(d, "implement-question"); })
        .click(ZEUI_ID_OK);
    script.step(zeres::dlg::kReportFile, "session data report")
        .call([&](QDialog& d) { Grab(d, "session-data-report"); })
        .call(InScratch("GUI_ROAD.lis"))
        .click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "report with a rejected recommendation")
        .call([&](QDialog& d) { Grab(d, "analysis-report-question"); })
        .click(ZEUI_ID_OK);
    script.step(0, "analysis report file").call([&](QDialog& d) {
        Grab(d, "analysis-report");
        auto& chooser = static_cast<QFileDialog&>(d);
        chooser.selectFile(QString::fromStdString(m_scratch.Path("GUI_ROAD_analysis.lis")));
        static_cast<QDialog&>(chooser).accept();
    });

    ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService});
    zeui_post_in_loop(app, [&](ZEUI_Application& a) {
        ZEUI_MainFrame& frame = *a.MainFrame();
        Grab(frame, "main-window");
        // New Session: the sheet above; the session opened.
        ASSERT_TRUE(frame.Command(cmd::kFileNew));
        ASSERT_TRUE(a.Document()->HasSession());
        m_session = a.Document()->Session().Id();
        EXPECT_EQ(Value(SessionSql("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_ID = :session")),
                  "GUI_ROAD");
        Grab(frame, "collect-tab-new");

        // Collect: every class but the environment, Setup Collection.
        auto* tab = ShowPage<ZEUI_CollectPage>(a, 0);
        ASSERT_NE(tab, nullptr);
        zeqtui::test::clickButton(tab->itemAs<QPushButton>(ZEUI_CTL_SETUP_COLLECTION));
        Grab(frame, "collect-tab-collected");
        // Every class's date, the schemas chosen, parameters and a
        // statistics sample of the instance, the shared SQL area's
        // statements as the workload.
        EXPECT_EQ(Value(SessionSql("SELECT (ZE_DATABASE_COLLDATE IS NOT NULL) || (ZE_INSTANCE_COLLDATE IS NOT NULL) || "
                                   "(ZE_SCHEMA_COLLDATE IS NOT NULL) || (ZE_WORKLOAD_COLLDATE IS NOT NULL) FROM "
                                   "ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = :session")),
                  "1111");
        EXPECT_EQ(Rows(SessionSql("SELECT s.ZE_NAME FROM ZE_OBJECT s JOIN ZE_OBJECT d ON s.ZE_PARENT = d.ZE_ID "
                                  "WHERE s.ZE_TYPE = 400 AND d.ZE_PARENT = :session ORDER BY 1")),
                  (std::vector<std::string>{"HR", "OE", "SALES"}));
        EXPECT_GT(std::stol(Value(SessionSql("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS p JOIN ZE_OBJECT i ON "
                                             "p.ZE_INSTANCE = i.ZE_ID WHERE i.ZE_PARENT IN (SELECT ZE_ID FROM "
                                             "ZE_OBJECT WHERE ZE_PARENT = :session)"))),
                  10);

        // The navigator: the database, its schemas, HR's tables.
        auto* edit = ShowPage<ZEUI_EditPage>(a, 1);
        ASSERT_NE(edit, nullptr);
        ZEUI_NavigatorModel& model = edit->Model();
        const QModelIndex top = Open(*edit, {}, model.index(0, 0, {}).data().toString());
        const QModelIndex demo = Open(*edit, top, "DEMO");
        const QModelIndex schemas = Open(*edit, demo, model.index(1, 0, demo).data().toString());
        EXPECT_EQ(Texts(*edit, schemas), (QStringList{"HR", "OE", "SALES"}));
        const QModelIndex hr = Open(*edit, schemas, "HR");
        const QModelIndex tables = Open(*edit, hr, model.index(0, 0, hr).data().toString());
        const QStringList hrTables = Texts(*edit, tables);
        EXPECT_TRUE(hrTables.contains("JOBS") && hrTables.contains("EMPLOYEES")) << hrTables.join(",").toStdString();
        const QModelIndex jobs = model.index(hrTables.indexOf("JOBS"), 0, tables);
        edit->Tree().setCurrentIndex(jobs);
        Grab(frame, "navigator");
        ASSERT_TRUE(frame.Command(cmd::kModifyObject));
        EXPECT_EQ(Value(SessionSql("SELECT t.ZE_CARD FROM ZE_TABLE t JOIN ZE_OBJECT o ON o.ZE_ID = t.ZE_TABLE JOIN "
                                   "ZE_OBJECT s ON s.ZE_ID = o.ZE_PARENT JOIN ZE_OBJECT d ON d.ZE_ID = s.ZE_PARENT "
                                   "WHERE o.ZE_NAME = 'JOBS' AND s.ZE_NAME = 'HR' AND d.ZE_PARENT = :session")),
                  "1234");

        // Analyze.
        auto* analyze = ShowPage<ZEUI_AnalysisPage>(a, 2);
        ASSERT_NE(analyze, nullptr);
        zeqtui::test::clickButton(analyze->itemAs<QPushButton>(ctl::kPerformAnalysis));
        Grab(frame, "analyze");
        EXPECT_EQ(AnalysisState(m_session), "2 1 0");
        // The missing index on ORDERS.CUSTOMER_ID, found from the
        // workload, proposed.
        EXPECT_EQ(ProposedIndexes(),
                  (std::vector<std::string>{"OE.INVENTORIES_WAREHOUSE_ID_IX ON INVENTORIES (WAREHOUSE_ID)",
                                            "OE.ORDERS_CUSTOMER_ID_IX ON ORDERS (CUSTOMER_ID, ORDER_DATE)",
                                            "OE.ORDER_ITEMS_PRODUCT_ID_IX ON ORDER_ITEMS (PRODUCT_ID)"}));

        // Review: the first parameter recommendation rejected.
        auto* review = ShowPage<ZEUI_RecommendationPage>(a, 3);
        ASSERT_NE(review, nullptr);
        QTreeWidget* tree = review->Tree();
        ASSERT_GT(tree->topLevelItemCount(), 3);
        QTreeWidgetItem* rejected = nullptr;
        for (int i = 0; i < tree->topLevelItemCount() && !rejected; ++i) {
            if (tree->topLevelItem(i)->text(0).startsWith("Change open_cursors"))
                rejected = tree->topLevelItem(i);
        }
        ASSERT_NE(rejected, nullptr);
        m_rejected = rejected->text(0).toStdString();
        review->OnDoubleClick(rejected);
        EXPECT_EQ(review->ImageOf(rejected), ZEUI_IMAGE_REJECTED);
        tree->setCurrentItem(rejected);
        Grab(frame, "review");
        EXPECT_EQ(AnalysisState(m_session), "2 1 1");

        // Implement: Generate Files (the question on the rejected one).
        auto* implement = ShowPage<ZEUI_ImplementPage>(a, 4);
        ASSERT_NE(implement, nullptr);
        Grab(frame, "implement");
        zeqtui::test::clickButton(implement->itemAs<QPushButton>(ctl::kGenerateFiles));

        // The reports.
        ASSERT_TRUE(frame.Command(cmd::kSessionDataReport));
        ASSERT_TRUE(frame.Command(cmd::kAnalysisReport));

        // Close.
        ASSERT_TRUE(frame.Command(cmd::kFileClose));
        EXPECT_FALSE(a.Document()->HasSession());
        Grab(frame, "closed");
    });
    EXPECT_EQ(app.Run(), ZEUI_EXIT_OK);

    // The files: the index script creates the missing index; the rejected
    // parameter is left commented out of the parameter file.
    std::vector<std::string> files;
    for (const auto& f : fs::directory_iterator(m_files))
        files.push_back(f.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"DEMO_idx.sql", "DEMO_ts.sql", "DEMO_usr.sql", "init_DEMO.ora"}));
    const std::string indexes = FileText(m_files + "/DEMO_idx.sql");
    EXPECT_NE(indexes.find("ORDERS_CUSTOMER_ID_IX"), std::string::npos) << indexes;
    const std::string parameters = FileText(m_files + "/init_DEMO.ora");
    EXPECT_TRUE(std::regex_search(parameters, std::regex("\n#rejected: open_cursors = "))) << parameters;
    EXPECT_FALSE(std::regex_search(parameters, std::regex("\nopen_cursors = "))) << parameters;
    EXPECT_EQ(m_rejected.rfind("Change open_cursors to ", 0), 0u);
    // The reports: every schema's section; the recommendations and why.
    const std::string report = FileText(m_scratch.Path("GUI_ROAD.lis"));
    for (const char* schema : {"HR", "OE", "SALES"})
        EXPECT_NE(report.find(std::string("Schema report: ") + schema), std::string::npos) << schema;
    const std::string analysis = FileText(m_scratch.Path("GUI_ROAD_analysis.lis"));
    EXPECT_NE(analysis.find("ORDERS_CUSTOMER_ID_IX"), std::string::npos) << analysis;
}
