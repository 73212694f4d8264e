// The object edit sheet on a table of ROAD_1 (a copy of the setting zetune
// ran on): its Attributes page keeps an invalid value on the page for a tab
// change and for OK, its rules page has a tab per rule category; and the
// Scope page's groups. Each window is grabbed.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "zedm_directory.h"
#include "zeob_base.h"
#include "zeqtui_sheet.h"
#include "zeqtui_test.h"
#include "zeres_ids.h"
#include "zeshell_demo_env.h"
#include "zeui_view_testing.h"
#include "zeui_application.h"
#include "zeui_main_frame.h"
#include "zeui_message.h"
#include "zeui_object_sheet.h"
#include "zeui_qt.h"

namespace {

namespace ctl = zeres::ctl;
namespace cmd = zeres::cmd;
using zeqtui::test::ModalScript;

class ObjectSheet : public ShellRoadTest {
protected:
    int Run(std::function<void(ZEUI_Application&)> inLoop)
    {
        ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService}, ZEUI_Parts{});
        PostInLoop(app, std::move(inLoop));
        return app.Run();
    }
    static void PostInLoop(ZEUI_Application& app, std::function<void(ZEUI_Application&)> inLoop)
    {
        zeui_post_in_loop(app, std::move(inLoop));
    }
};

// The Scope page in a sheet of its own: None and All of each group.
void ScopePageChecks();

}  // namespace

TEST_F(ObjectSheet, AnInvalidValueKeepsTheAttributesPageForATabChangeAndForOk)
{
    const long table = RepositoryNumber("SELECT MIN(ZE_ID) FROM ZE_OBJECT WHERE ZE_TYPE = 401");
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    std::string shown;
    ZEUI_EditAttributes* attributes = nullptr;
    int row = -1;
    script.step(ModalScript::kAny, "object sheet")
        .call([&](QDialog& d) {
            auto& sheet = dynamic_cast<ZEUI_UDR_BaseSheet&>(d);
            ASSERT_EQ(sheet.pageCount(), 2);
            attributes = dynamic_cast<ZEUI_EditAttributes*>(sheet.page(0));
            auto* rules = dynamic_cast<ZEUI_EdObjRules*>(sheet.page(1));
            ASSERT_NE(attributes, nullptr);
            ASSERT_NE(rules, nullptr);
            EXPECT_GT(rules->TabCount(), 0);
            // Modify: Help, the advanced toggle, Revert and Store.
            for (const int id :
                 {ZEUI_RULE_BUTTON_HELP, ZEUI_RULE_BUTTON_ADVANCED, ZEUI_RULE_BUTTON_REVERT, ZEUI_RULE_BUTTON_STORE})
                EXPECT_NE(sheet.Button(id), nullptr) << id;
            EXPECT_FALSE(attributes->ListCtrl().IsEditing());  // Modify opens no editor
            zeqtui::test::grabArtefact(d, "zeui_object_sheet_attributes");

            row = zeui_attribute_row(*attributes, "Rows");
            ASSERT_GE(row, 0);
            QLineEdit* edit = zeui_click_attribute_value(*attributes, row);
            ASSERT_NE(edit, nullptr);
            ZEUI_EditListCtrl& ctrl = attributes->ListCtrl();
            edit->setText("-5");
            // The rules tab: refused, the Attributes page stays.
            sheet.tabs()->setCurrentIndex(1);
            QApplication::processEvents();  // the editor opens again once its page shows again
            EXPECT_EQ(sheet.activeIndex(), 0);
            ASSERT_NE(qobject_cast<QLineEdit*>(ctrl.Editor()), nullptr);
            EXPECT_EQ(qobject_cast<QLineEdit*>(ctrl.Editor())->text(), "-5");
            // OK: refused too.
            QTest::mouseClick(qobject_cast<QPushButton*>(sheet.item(ctl::kOk)), Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            qobject_cast<QLineEdit*>(ctrl.Editor())->setText("1234");
            sheet.tabs()->setCurrentIndex(1);
            EXPECT_EQ(sheet.activeIndex(), 1);
            // The table's rules are advanced ones: listed once asked for.
            auto* rulesPage = dynamic_cast<ZEUI_EdObjRules*>(sheet.page(1));
            EXPECT_EQ(rulesPage->ListCtrl().List().RowCount(), 0);
            QTest::mouseClick(sheet.Button(ZEUI_RULE_BUTTON_ADVANCED), Qt::LeftButton);
            EXPECT_GT(rulesPage->ListCtrl().List().RowCount(), 0);
            EXPECT_EQ(sheet.Button(ZEUI_RULE_BUTTON_ADVANCED)->text(), zeui_qt_message(ZEUI_MSG_HIDE_ADVANCED));
            zeqtui::test::grabArtefact(d, "zeui_object_sheet_rules");
        })
        .click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "refused for the tab").click(ZEUI_ID_CONTINUE);
    script.step(zeres::dlg::kMessage, "refused for OK").click(ZEUI_ID_CONTINUE);
    const int status = Run([&](ZEUI_Application& app) {
        std::unique_ptr<ZEDM_Directory> node(ZEDM_Directory().CreateDirObject(401, table));
        ZEOB_Base* object = node->LoadObject(0);
        ASSERT_NE(object, nullptr);
        node->Name(object->Name());
        object->AttributesOnEdit(0);
        std::unique_ptr<ZEUI_UDR_BaseSheet> sheet = zeui_make_object_sheet(*node, *object, true, app.MainFrame());
        EXPECT_EQ(zeqtui::runModal(*sheet), 1);
        // The value is in the object; writing it is the command's.
        shown = zeui_format_value(*attributes->Logic().AttributeAt(row), false);
    });
    EXPECT_EQ(status, 0);
    // The value as the table shows its row count (digits, perhaps grouped).
    std::string digits;
    for (const char c : shown) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    EXPECT_EQ(digits, "1234") << shown;
}

// A request's trace counts past 32 bits show on its Attributes page as the
// whole numbers they are.
TEST_F(ObjectSheet, ARequestShowsItsCountsPast32BitsWhole)
{
    const long request =
        RepositoryNumber("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = 'DEPARTMENT_STAFF'");
    RepositorySql({("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_15 = 1, ZE_NUM_ATTR_09 = 3000000000, ZE_NUM_ATTR_10 = "
                    "9007199254740992 WHERE ZE_ID = " +
                    std::to_string(request))
                       .c_str()});
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    std::string missed, rows;
    script.step(ModalScript::kAny, "request sheet")
        .call([&](QDialog& d) {
            auto& sheet = dynamic_cast<ZEUI_UDR_BaseSheet&>(d);
            auto* attributes = dynamic_cast<ZEUI_EditAttributes*>(sheet.page(0));
            ASSERT_NE(attributes, nullptr);
            for (auto [label, shown] : {std::pair{"Missed", &missed}, std::pair{"Row count", &rows}}) {
                const int row = zeui_attribute_row(*attributes, label);
                ASSERT_GE(row, 0) << label;
                *shown = zeui_format_value(*attributes->Logic().AttributeAt(row), false);
            }
            zeqtui::test::grabArtefact(d, "zeui_object_sheet_request_counts");
        })
        .click(ctl::kCancel);
    EXPECT_EQ(Run([&](ZEUI_Application& app) {
                  std::unique_ptr<ZEDM_Directory> node(ZEDM_Directory().CreateDirObject(704, request));
                  ZEOB_Base* object = node->LoadObject(0);
                  ASSERT_NE(object, nullptr);
                  node->Name(object->Name());
                  object->AttributesOnEdit(0);
                  std::unique_ptr<ZEUI_UDR_BaseSheet> sheet =
                      zeui_make_object_sheet(*node, *object, true, app.MainFrame());
                  zeqtui::runModal(*sheet);
              }),
              0);
    EXPECT_EQ(missed, "3000000000");
    EXPECT_EQ(rows, "9007199254740992");
}

TEST_F(ObjectSheet, TheScopePagesAllAndNoneSetTheirGroup)
{
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    EXPECT_EQ(Run([](ZEUI_Application&) { ScopePageChecks(); }), 0);
}

namespace {

void ScopePageChecks()
{
    zeqtui::PropertySheet sheet("Scope");
    auto* page = new ZEUI_TS_Focus;
    sheet.addPage(page);
    sheet.show();
    ASSERT_TRUE(page->Initialised());
    EXPECT_FALSE(page->NothingChosen());
    for (const int none : {ctl::kScopeInstanceNone, ctl::kScopeApplicationNone, ctl::kScopeStructureNone})
        zeqtui::test::clickButton(page->itemAs<QPushButton>(none));
    EXPECT_TRUE(page->NothingChosen());
    for (const int box : {ctl::kScopeSga, ctl::kScopeParallelQuery, ctl::kScopeIo, ctl::kScopeSort,
                          ctl::kScopeSqlTuning, ctl::kScopeAccessMethods, ctl::kScopeSizing, ctl::kScopePlacement})
        EXPECT_FALSE(page->itemAs<QCheckBox>(box)->isChecked()) << box;
    zeqtui::test::clickButton(page->itemAs<QPushButton>(zeres::ctl::kScopeApplicationAll));  // Application: All
    EXPECT_EQ(std::vector<int>(page->flags, page->flags + 8), (std::vector<int>{0, 0, 0, 0, 1, 1, 0, 0}));
    zeqtui::test::clickButton(page->itemAs<QCheckBox>(zeres::ctl::kScopeSizing));  // Sizing by hand
    EXPECT_EQ(page->flags[6], 1);
    EXPECT_TRUE(page->itemAs<QCheckBox>(zeres::ctl::kScopeSizing)->isChecked());
    zeqtui::test::grabArtefact(sheet, "zeui_scope_page");

    // A page never shown lets a session with no area be confirmed.
    ZEUI_TS_Focus unseen;
    for (int& flag : unseen.flags)
        flag = 0;
    EXPECT_FALSE(unseen.NothingChosen());
}

}  // namespace
