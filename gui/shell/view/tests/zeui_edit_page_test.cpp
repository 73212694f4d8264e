// The View/Edit page on ROAD_1 (a copy of the setting zetune ran on): the
// tree shows the navigator's rows, folders open lazily with their images,
// the pop-up menu acts on the item under the mouse, a stale page reloads
// when it is shown again. The expanded tree and the menu are grabbed.
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include "zeqtui_sheet.h"
#include "zeqtui_window.h"
#include "zeqtui_test.h"
#include "zeres_ids.h"
#include "zeshell_demo_env.h"
#include "zeui_application.h"
#include "zeui_document.h"
#include "zeui_edit_page.h"
#include "zeui_exit.h"
#include "zeui_main_frame.h"
#include "zeui_object_sheet.h"
#include "zeui_view.h"
#include "zeui_view_testing.h"

namespace {

namespace ctl = zeres::ctl;
namespace fs = std::filesystem;
namespace cmd = zeres::cmd;
using zeqtui::test::ModalScript;

class EditPage : public ShellRoadTest {
protected:
    void SetUp() override { ShellRoadTest::SetUp(); }
    // The shell's parts, with a View/Edit page whose pop-up menu runs
    // through m_menu (the menu runs for the user while it is empty).
    ZEUI_Parts Parts()
    {
        ZEUI_Parts parts = zeui_shell_parts();
        parts.pages[zeres::dlg::kNavigatorPage] = [this](ZEUI_Document& document, QWidget* parent) {
            return new ZEUI_EditPage(document, parent, [this](QMenu& menu, const QPoint& at) {
                return m_menu ? m_menu(menu, at) : menu.exec(at);
            });
        };
        return parts;
    }
    int Run(std::function<void(ZEUI_Application&)> inLoop)
    {
        ModalScript script;
        script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
        ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService}, Parts());
        PostInLoop(app, std::move(inLoop));
        return app.Run();
    }
    static void PostInLoop(ZEUI_Application& app, std::function<void(ZEUI_Application&)> inLoop)
    {
        zeui_post_in_loop(app, std::move(inLoop));
    }
    static ZEUI_View* View(ZEUI_Application& app) { return static_cast<ZEUI_View*>(app.MainFrame()->View()); }
    // Opens ROAD_1 and shows the View/Edit tab: its page.
    ZEUI_EditPage* OpenRoad(ZEUI_Application& app)
    {
        EXPECT_TRUE(app.Document()->Open(SessionId("ROAD_1"), "ROAD_1"));
        ZEUI_MainPropertySheet* sheet = View(app)->Sheet();
        sheet->setCurrentIndex(1);
        QApplication::processEvents();
        return dynamic_cast<ZEUI_EditPage*>(sheet->widget(1));
    }
    // Chooses from the View/Edit page's pop-up menu instead of a user.
    ZEUI_EditPage::MenuRunner m_menu;
};

}  // namespace

TEST_F(EditPage, TheTreeShowsRoad1AndTheMenuActsOnTheItemUnderTheMouse)
{
    EXPECT_EQ(
        Run([this](ZEUI_Application& app) {
            ZEUI_EditPage* page = OpenRoad(app);
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(page->isVisible());
            ZEUI_NavigatorModel& model = page->Model();
            // The top level: the session's four folders, the first selected
            // for the commands though the tree shows no selection.
            ASSERT_EQ(model.rowCount({}), 4);
            ZEUI_TreeItem& root = page->Navigator().RootItem();
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(model.index(row, 0, {}).data().toString().toStdString(),
                          std::string(root.children[static_cast<std::size_t>(row)]->node->Name().View()));
            EXPECT_EQ(page->Navigator().Selected()->Id(), 100);

            const QModelIndex databases = model.index(0, 0, {});
            EXPECT_TRUE(model.hasChildren(databases));
            EXPECT_EQ(model.rowCount(databases), 0);  // not read yet
            zeui_open_node(*page, {}, databases.data().toString());
            EXPECT_EQ(root.children[0]->image, 1);  // the open folder
            const QModelIndex demo = zeui_open_node(*page, databases, "DEMO");
            const QModelIndex schemas = zeui_open_node(*page, demo, model.index(1, 0, demo).data().toString());
            EXPECT_EQ(zeui_node_texts(*page, schemas).join(",").toStdString(), "HR,OE,SALES");
            const QModelIndex oe = zeui_open_node(*page, schemas, "OE");
            const QModelIndex tables = zeui_open_node(*page, oe, model.index(0, 0, oe).data().toString());
            const long oeId = model.Item(oe)->node->Id();
            EXPECT_EQ(model.rowCount(tables),
                      RepositoryNumber(("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NUM_ATTR_01 = 1 "
                                        "AND ZE_HIDDEN = 0 AND ZE_NEW_OBJECT = 0 AND ZE_PARENT = " +
                                        std::to_string(oeId))
                                           .c_str()));
            const QModelIndex orders = zeui_open_node(*page, tables, "ORDERS");
            const QModelIndex columns = zeui_open_node(*page, orders, model.index(0, 0, orders).data().toString());
            EXPECT_EQ(model.rowCount(columns),
                      RepositoryNumber(("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND ZE_PARENT = " +
                                        std::to_string(model.Item(orders)->node->Id()))
                                           .c_str()));
            EXPECT_FALSE(model.index(0, 0, columns).data(Qt::DecorationRole).value<QIcon>().isNull());
            zeui_open_node(*page, oe, model.index(2, 0, oe).data().toString());  // OE's indexes
            page->Tree().scrollTo(orders, QAbstractItemView::PositionAtTop);
            QApplication::processEvents();
            zeqtui::test::grabArtefact(*app.MainFrame(), "zeui_navigator");

            // A right click on the third table acts on the third table.
            page->Tree().scrollTo(tables, QAbstractItemView::PositionAtTop);
            QApplication::processEvents();
            const QModelIndex third = model.index(2, 0, tables);
            QStringList enabled;
            m_menu = [&](QMenu& menu, const QPoint& at) -> QAction* {
                for (QAction* action : menu.actions()) {
                    if (!action->isSeparator() && action->isEnabled())
                        enabled << action->text();
                }
                // The menu drawn where it opens over the main window
                // (a pop-up of its own cannot be shown offscreen).
                menu.ensurePolished();
                menu.resize(menu.sizeHint());
                QPixmap picture = app.MainFrame()->grab();
                QPainter painter(&picture);
                const QPoint place = app.MainFrame()->mapFromGlobal(at);
                menu.render(&painter, place);
                painter.end();
                EXPECT_TRUE(picture.save(QStringLiteral(ZE_ARTEFACT_DIR "/zeui_navigator_menu.png")));
                return nullptr;
            };
            EXPECT_EQ(page->ContextMenu(page->Tree().visualRect(third).center()), 0);
            ASSERT_NE(page->Navigator().Selected(), nullptr);
            EXPECT_EQ(page->Navigator().Selected(), model.Item(third)->node);
            EXPECT_EQ(page->Tree().currentIndex(), third);
            const ZEUI_CommandContext context = View(app)->Context();
            EXPECT_TRUE(zeui_command_enabled(cmd::kModifyObject, context));
            EXPECT_TRUE(zeui_command_enabled(cmd::kDeleteObject, context));
            EXPECT_FALSE(zeui_command_enabled(cmd::kAddObject, context));
            EXPECT_FALSE(zeui_command_enabled(cmd::kValidateObject, context));
            // The menu's items are the frame's commands, enabled as the Edit
            // menu's.
            EXPECT_EQ(enabled.join(",").toStdString(), "&Modify...,&Delete");

            // Empty space below the last item: the selection stays, the menu
            // still shows.
            page->Tree().collapseAll();
            QApplication::processEvents();
            int shown = 0;
            m_menu = [&](QMenu&, const QPoint&) -> QAction* {
                ++shown;
                return nullptr;
            };
            const QPoint below(5, page->Tree().viewport()->height() - 3);
            ASSERT_FALSE(page->Tree().indexAt(below).isValid());
            page->ContextMenu(below);
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(page->Navigator().Selected(), model.Item(third)->node);

            // A collection marks it stale while shown: it reloads when shown
            // again, the databases folder selected.
            app.Document()->MarkPagesStale(zeres::dlg::kCollectPage);
            View(app)->Sheet()->setCurrentIndex(0);
            QApplication::processEvents();
            EXPECT_TRUE(app.Document()->Stale(zeres::dlg::kNavigatorPage));
            View(app)->Sheet()->setCurrentIndex(1);
            QApplication::processEvents();
            EXPECT_FALSE(app.Document()->Stale(zeres::dlg::kNavigatorPage));
            EXPECT_EQ(model.rowCount({}), 4);
            EXPECT_EQ(model.rowCount(model.index(0, 0, {})), 0);
            EXPECT_EQ(page->Navigator().Selected()->Id(), 100);
            EXPECT_EQ(page->Navigator().Selected()->Type(), 9001);
        }),
        ZEUI_EXIT_OK);
}

// Modify through the Edit menu on a table: the object sheet shows, captioned
// with the table's name; Cancel leaves the repository as it was.
TEST_F(EditPage, ModifyShowsTheObjectSheetAndCancelKeepsEverything)
{
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    int pages = 0;
    QString caption;
    script.step(ModalScript::kAny, "object sheet")
        .call([&](QDialog& d) {
            pages = dynamic_cast<zeqtui::PropertySheet&>(d).pageCount();
            caption = d.windowTitle();
            zeqtui::test::grabArtefact(d, "zeui_modify_sheet");
        })
        .click(ctl::kCancel);
    const long rules = RepositoryNumber("SELECT COUNT(*) FROM ZE_USER_RULE");
    QString table;
    ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService}, zeui_shell_parts());
    PostInLoop(app, [&](ZEUI_Application& a) {
        ZEUI_EditPage* page = OpenRoad(a);
        ASSERT_NE(page, nullptr);
        ZEUI_NavigatorModel& model = page->Model();
        const QModelIndex demo =
            zeui_open_node(*page, zeui_open_node(*page, {}, model.index(0, 0, {}).data().toString()), "DEMO");
        const QModelIndex schemas = zeui_open_node(*page, demo, model.index(1, 0, demo).data().toString());
        const QModelIndex hr = zeui_open_node(*page, schemas, "HR");
        const QModelIndex tables = zeui_open_node(*page, hr, model.index(0, 0, hr).data().toString());
        page->Tree().setCurrentIndex(model.index(0, 0, tables));
        table = model.index(0, 0, tables).data().toString();
        EXPECT_TRUE(a.MainFrame()->Enabled(cmd::kModifyObject));
        EXPECT_TRUE(a.MainFrame()->Command(cmd::kModifyObject));
    });
    EXPECT_EQ(app.Run(), ZEUI_EXIT_OK);
    EXPECT_EQ(pages, 2);
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(caption, QStringLiteral("Modify ") + table);
    EXPECT_EQ(RepositoryNumber("SELECT COUNT(*) FROM ZE_USER_RULE"), rules);
}

// Add through the Edit menu on the applications folder: the object sheet
// captioned for the kind, the name typed in its first value's editor, OK:
// the application is stored under its normalised name and its row shows in
// the opened folder. Export of schema OE through its dialog with the SQL
// data alone: the file the navigator's export writes.
TEST_F(EditPage, AddAndExportThroughTheirWindows)
{
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    QString caption;
    script.step(ModalScript::kAny, "add sheet")
        .call([&](QDialog& d) {
            caption = d.windowTitle();
            auto& sheet = dynamic_cast<ZEUI_UDR_BaseSheet&>(d);
            EXPECT_EQ(sheet.pageCount(), 1);
            auto* attributes = dynamic_cast<ZEUI_EditAttributes*>(sheet.page(0));
            ASSERT_NE(attributes, nullptr);
            QApplication::processEvents();
            // The name's editor is open at once.
            auto* editor = qobject_cast<QLineEdit*>(attributes->ListCtrl().Editor());
            ASSERT_NE(editor, nullptr);
            editor->setText(QStringLiteral("gui app"));
            zeqtui::test::grabArtefact(d, "zeui_add_sheet");
        })
        .click(ctl::kOk);
    const QString dir = QString::fromStdString(m_scratch.Path());
    script.step(zeres::dlg::kExportFile, "export file")
        .call([&](QDialog& d) {
            zeqtui::Window* w = zeqtui::Window::of(&d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Export OE"));
            auto* sql = w->itemAs<QCheckBox>(ctl::kExportSql);
            auto* kwf = w->itemAs<QCheckBox>(ctl::kExportKwf);
            EXPECT_TRUE(sql->isChecked() && kwf->isChecked() && w->itemAs<QCheckBox>(ctl::kExportRules)->isChecked());
            // Clearing both data boxes leaves the other ticked.
            kwf->click();
            sql->click();
            EXPECT_TRUE(kwf->isChecked());
            EXPECT_FALSE(sql->isChecked());
            sql->click();
            kwf->click();
            EXPECT_TRUE(sql->isChecked());
            EXPECT_FALSE(kwf->isChecked());
            w->itemAs<QCheckBox>(ctl::kExportRules)->click();
            zeqtui::test::grabArtefact(d, "zeui_export_file");
            QFileDialog* chooser = w->fileChooser();
            chooser->setDirectory(dir);
            chooser->selectFile(QStringLiteral("oe.kwf"));
        })
        .click(ctl::kOk);
    ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService}, zeui_shell_parts());
    QStringList applications;
    long oe = 0;
    PostInLoop(app, [&](ZEUI_Application& a) {
        ZEUI_EditPage* page = OpenRoad(a);
        ASSERT_NE(page, nullptr);
        ZEUI_NavigatorModel& model = page->Model();
        QModelIndex apps;
        for (int row = 0; row < model.rowCount({}); ++row) {
            if (model.Item(model.index(row, 0, {}))->node->Id() == 701)
                apps = model.index(row, 0, {});
        }
        page->Tree().setCurrentIndex(apps);
        EXPECT_TRUE(a.MainFrame()->Enabled(cmd::kAddObject));
        EXPECT_TRUE(a.MainFrame()->Command(cmd::kAddObject));
        page->Tree().expand(apps);
        QApplication::processEvents();
        applications = zeui_node_texts(*page, apps);

        const QModelIndex demo =
            zeui_open_node(*page, zeui_open_node(*page, {}, model.index(0, 0, {}).data().toString()), "DEMO");
        const QModelIndex schemas = zeui_open_node(*page, demo, model.index(1, 0, demo).data().toString());
        const QModelIndex oeIndex = zeui_open_node(*page, schemas, "OE");
        oe = model.Item(oeIndex)->node->Id();
        page->Tree().setCurrentIndex(oeIndex);
        EXPECT_TRUE(a.MainFrame()->Enabled(cmd::kExportObject));
        EXPECT_TRUE(a.MainFrame()->Command(cmd::kExportObject));
    });
    EXPECT_EQ(app.Run(), ZEUI_EXIT_OK);
    EXPECT_EQ(caption, QStringLiteral("New Application"));
    EXPECT_TRUE(applications.contains(QStringLiteral("GUIAPP"))) << applications.join(' ').toStdString();
    EXPECT_EQ(RepositoryNumber("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 701 AND ZE_NAME = 'GUIAPP'"), 1);
    // The SQL file alone, without a rules file, as the model writes it.
    EXPECT_FALSE(fs::exists(m_scratch.Path("oe.kwf")));
    EXPECT_FALSE(fs::exists(m_scratch.Path("oe.kr")));
    const std::string written = FileText(m_scratch.Path("oe.sql"));
    EXPECT_NE(written.find("CREATE TABLE OE.ORDERS"), std::string::npos);
    EXPECT_EQ(written.find("UDR FILE"), std::string::npos);
    EXPECT_GT(oe, 0);
}

// Validate through the Edit menu on schema OE marked invalid: the result
// is the message dialog with the clean text, and the tree's image of OE
// loses its invalid mark.
TEST_F(EditPage, ValidateEndsWithItsResultDialog)
{
    RepositorySql({"UPDATE ZE_OBJECT SET ZE_STATUS = 1 WHERE ZE_TYPE = 400 AND ZE_NAME = 'OE'"});
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "validation result")
        .expectText(ctl::kMessageText, QStringLiteral("The validation found no problems."))
        .call([](QDialog& d) { zeqtui::test::grabArtefact(d, "zeui_validate_result"); })
        .click(ZEUI_ID_OK);
    ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService}, zeui_shell_parts());
    PostInLoop(app, [&](ZEUI_Application& a) {
        ZEUI_EditPage* page = OpenRoad(a);
        ASSERT_NE(page, nullptr);
        ZEUI_NavigatorModel& model = page->Model();
        const QModelIndex demo =
            zeui_open_node(*page, zeui_open_node(*page, {}, model.index(0, 0, {}).data().toString()), "DEMO");
        const QModelIndex schemas = zeui_open_node(*page, demo, model.index(1, 0, demo).data().toString());
        const QModelIndex oe = zeui_open_node(*page, schemas, "OE");
        EXPECT_EQ(model.Item(oe)->image, zeui_image_index(400, 1));
        page->Tree().setCurrentIndex(oe);
        EXPECT_TRUE(a.MainFrame()->Command(cmd::kValidateObject));
        EXPECT_EQ(model.Item(oe)->image, zeui_image_index(400, 0));
    });
    EXPECT_EQ(app.Run(), ZEUI_EXIT_OK);
}
