// The editable list control with each of its editors (the end-edit request
// and its refusal, an editor asked for before the list is shown, a masked
// value that never shows), and the Default Rules sheet through its command
// on a copy of the setting zetune ran on: a refused value, a type change
// refused with it, Cancel that keeps every base rule and OK that stores
// the edit. Each window is grabbed.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "zeqtui_test.h"
#include "zeres_ids.h"
#include "zeshell_demo_env.h"
#include "zeui_view_testing.h"
#include "zeui_application.h"
#include "zeui_edit_list_ctrl.h"
#include "zeui_main_frame.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_rules_view.h"
#include "zeut_utility.h"

namespace {

namespace ctl = zeres::ctl;
namespace cmd = zeres::cmd;
using zeqtui::test::ModalScript;

// A window holding a list of three columns and rows of every editor.
struct ListWindow {
    // Fills six rows, one for each kind of editor cell the tests use, and plays the owner of the
    // control through its two callbacks. Both callbacks capture `this`; the QWidget member keeps
    // the struct from being copied, so that pointer stays good. The window is declared before
    // `ctrl`, so it exists when the control is built on it, and as the parent it deletes the
    // control.
    ListWindow() : ctrl(new ZEUI_EditListCtrl(&window))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(ctrl);
        window.resize(520, 260);
        ZEUI_EditList& list = ctrl->List();
        list.InsertColumn("Attribute", 100, ZEUI_EDIT_READONLY, true, true);
        list.InsertColumn("Value", 200, ZEUI_EDIT_SINGLE, true, true);
        list.InsertColumn("Note", 80, ZEUI_EDIT_READONLY, true, false);
        const struct {
            const char* label;
            const char* value;
            unsigned flags;
        } rows[] = {
            {"Name", "EMPLOYEES", ZEUI_EDIT_SINGLE},
            {"Comment", "first line", ZEUI_EDIT_MULTI},
            {"Logging", "Enabled", ZEUI_EDIT_CHOICE},
            {"Columns", "<click to view>", ZEUI_EDIT_CHOICE | ZEUI_EDIT_READONLY},
            {"Password", "*", ZEUI_EDIT_SINGLE | ZEUI_EDIT_MASKED},
            {"A label far too long for its column to show whole", "a value", ZEUI_EDIT_SINGLE},
        };
        for (const auto& r : rows) {
            // The returned row number ties the value and the editor flags to the row just made.
            // The flags set here override the single-line editor the Value column was given.
            const int row = list.InsertRow(r.label, nullptr);
            list.SetCellText(row, 1, r.value);
            list.SetCellEditor(row, 1, r.flags);
        }
        // The same text comes back whatever the cell, yet the tests see it in the masked row's
        // editor alone: row 0 opens with its own "EMPLOYEES".
        list.SetValueText([](int, int) { return std::string("tiger-secret"); });
        ctrl->SyncRows();
        // The control calls this when an edit is about to end, and the result says whether it may.
        // A refusal reopens the editor first, so the typed text stays. Otherwise the handler
        // itself must write or close: for "STAFF" typed in row 0, EditorText fills the string and
        // SetCellTextAndClose stores it.
        ctrl->onEndEdit = [this] {
            ++requests;
            if (refuse) {
                ctrl->ReopenEditor();
                return false;
            }
            std::string text;
            // -1 means the editor has no value to give, as with the read-only list box. The cell
            // must then keep its text, so the editor is closed without a write.
            if (ctrl->EditorText(&text) == -1)
                ctrl->CloseEditor();
            else
                ctrl->SetCellTextAndClose(text);
            return true;
        };
        ctrl->onClick = [this] { ctrl->EditCurrentCell(); };
    }

    // visualRect answers in viewport coordinates, which is why Click sends the mouse event to the
    // viewport and not to the control itself.
    QPoint CellCentre(int row, int column) const
    {
        return ctrl->visualRect(ctrl->model()->index(row, column)).center();
    }
    void Click(int row, int column)
    {
        QTest::mouseClick(ctrl->viewport(), Qt::LeftButton, {}, CellCentre(row, column));
    }

    QWidget window;
    ZEUI_EditListCtrl* ctrl;
    // Counts the end-edit requests, refused ones included, since the handler raises it before it
    // looks at `refuse`.
    int requests = 0;
    bool refuse = false;
};

}  // namespace

// Goes through the cells on one window, so each edit has to be over before the next click.
// `refuse` stays false, so the owner agrees to each request.
TEST(EditListCtrl, EachCellOpensItsEditorAndTheOwnerDecidesWhenItEnds)
{
    ListWindow w;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    ZEUI_EditListCtrl& ctrl = *w.ctrl;
    // The long label's column widened to twice its nominal width at most.
    EXPECT_EQ(ctrl.header()->sectionSize(0), 200);

    // A single-line edit: Enter asks the owner, who writes the value.
    w.Click(0, 1);
    // The cast gives null for an editor of another class as well as for none, so the assertion
    // checks the kind of editor too and stops the test before the pointer is used.
    auto* edit = qobject_cast<QLineEdit*>(ctrl.Editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "EMPLOYEES");
    EXPECT_EQ(edit->selectedText(), "EMPLOYEES");
    zeqtui::test::grabArtefact(w.window, "zeui_edit_list_single");
    edit->setText("STAFF");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(ctrl.IsEditing());
    EXPECT_EQ(ctrl.List().CellText(0, 1), "STAFF");
    // Exactly one request: closing the editor after Enter must not ask the owner a second time.
    EXPECT_EQ(w.requests, 1);

    // Multi-line: Enter breaks the line; the confirm button ends the edit.
    w.Click(1, 1);
    auto* text = qobject_cast<QPlainTextEdit*>(ctrl.Editor());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(ctrl.ConfirmButton(), nullptr);
    EXPECT_GE(ctrl.ConfirmButton()->height(), ctrl.ConfirmButton()->sizeHint().height());
    // The new line has to go after "first line"; with the cursor elsewhere, Return would split or
    // precede the existing text.
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "second line");
    EXPECT_TRUE(ctrl.IsEditing());
    zeqtui::test::grabArtefact(w.window, "zeui_edit_list_multi");
    QTest::mouseClick(ctrl.ConfirmButton(), Qt::LeftButton);
    EXPECT_EQ(ctrl.List().CellText(1, 1), "first line\nsecond line");

    // A drop-down starts on the choice the cell's text begins.
    ctrl.List().Choices() = {"Disabled", "Enabled", "(missing)"};
    // The choices must be in place before the click that opens the editor. They are empty again
    // once the edit has ended, so the next cell that needs some has to get its own.
    w.Click(2, 1);
    auto* combo = qobject_cast<QComboBox*>(ctrl.Editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "Enabled");
    zeqtui::test::grabArtefact(w.window, "zeui_edit_list_combo");
    combo->setCurrentIndex(0);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(ctrl.List().CellText(2, 1), "Disabled");
    EXPECT_TRUE(ctrl.List().Choices().empty());

    // A read-only list: a list box with nothing chosen, nothing to read.
    ctrl.List().Choices() = {"EMPNO", "ENAME", "SAL"};
    w.Click(3, 1);
    auto* box = qobject_cast<QListWidget*>(ctrl.Editor());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentRow(), -1);
    zeqtui::test::grabArtefact(w.window, "zeui_edit_list_listbox");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(ctrl.List().CellText(3, 1), "<click to view>");

    // A masked value: its editor holds it hidden; the cell, its
    // accessibility text and the editor's never show it.
    w.Click(4, 1);
    edit = qobject_cast<QLineEdit*>(ctrl.Editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // text() gives the real value whatever the echo mode. It comes from the SetValueText callback,
    // as the cell itself holds just "*".
    EXPECT_EQ(edit->text(), "tiger-secret");
    const QModelIndex masked = ctrl.model()->index(4, 1);
    EXPECT_EQ(masked.data(Qt::DisplayRole).toString(), "*");
    EXPECT_EQ(masked.data(Qt::AccessibleTextRole).toString(), "*");
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(edit)) {
        EXPECT_FALSE(a->text(QAccessible::Value).contains("tiger"));
        EXPECT_FALSE(a->text(QAccessible::Name).contains("tiger"));
    }
    zeqtui::test::grabArtefact(w.window, "zeui_edit_list_password");
    // Closed directly and not with Enter: the owner's handler writes whatever it reads from the
    // editor into the cell, which would put the hidden value there.
    ctrl.CloseEditor();
    EXPECT_EQ(ctrl.List().CellText(4, 1), "*");
}

TEST(EditListCtrl, ARefusedEditKeepsTheClickTheCellAndTheTypedText)
{
    ListWindow w;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    ZEUI_EditListCtrl& ctrl = *w.ctrl;
    w.Click(0, 1);
    qobject_cast<QLineEdit*>(ctrl.Editor())->setText("bad value");
    // Set once the editor is open, so the next attempt to leave it is the one refused.
    w.refuse = true;
    w.Click(5, 1);  // another row: refused, ignored
    // The list keeps its own current row beside the view's current index. A refused click must
    // leave both on row 0, or later edits would go to a different row from the one highlighted.
    EXPECT_EQ(ctrl.List().CurrentRow(), 0);
    EXPECT_EQ(ctrl.currentIndex().row(), 0);
    // Fetched again, because the refusal went through ReopenEditor and an earlier pointer may no
    // longer be the open editor.
    auto* edit = qobject_cast<QLineEdit*>(ctrl.Editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "bad value");
    EXPECT_EQ(ctrl.List().CellText(0, 1), "EMPLOYEES");

    // Scrolling asks too (the value is not dropped unasked).
    const int before = w.requests;
    ctrl.verticalScrollBar()->setValue(ctrl.verticalScrollBar()->maximum());
    ctrl.scrollTo(ctrl.model()->index(5, 0));
    EXPECT_TRUE(ctrl.IsEditing());
    w.refuse = false;
    // Now the owner agrees: "bad value" is written to row 0 before the click moves on to row 5.
    // That click opens an editor there, which is closed before the next check.
    w.Click(5, 1);
    EXPECT_GT(w.requests, before);
    EXPECT_EQ(ctrl.List().CellText(0, 1), "bad value");

    // Right of the last column: no current cell.
    ctrl.CloseEditor();
    // The point lies at the height of row 0 but beyond its last cell, so it belongs to no column;
    // the row is cleared along with the column.
    const QRect last = ctrl.visualRect(ctrl.model()->index(0, 2));
    QTest::mouseClick(ctrl.viewport(), Qt::LeftButton, {}, QPoint(last.right() + 20, last.center().y()));
    EXPECT_EQ(ctrl.List().CurrentRow(), -1);
    EXPECT_EQ(ctrl.List().CurrentColumn(), -1);
    EXPECT_FALSE(ctrl.IsEditing());
}

TEST(EditListCtrl, AnEditorAskedForBeforeTheListIsShownOpensOnceItIs)
{
    ListWindow w;
    // Set by code, since a list not yet shown cannot be clicked. The request to edit is remembered
    // and opens nothing until the list is visible.
    w.ctrl->List().SetCurrentCell(0, 1);
    w.ctrl->EditCurrentCell();
    EXPECT_EQ(w.ctrl->Editor(), nullptr);
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QApplication::processEvents();
    ASSERT_NE(w.ctrl->Editor(), nullptr);
    EXPECT_TRUE(w.ctrl->Editor()->isVisible());
}

namespace {

class DefaultRules : public ShellRoadTest {
protected:
    // Builds a fresh application for each call and queues the callback before Run, so it executes
    // inside the event loop. Returns the program's exit status.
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
    // Reads the stored rule from the repository and not from the sheet, so it tells whether an
    // edit was really saved.
    static long BaseLimit()
    {
        return RepositoryNumber("SELECT ZE_INT FROM ZE_USER_RULE WHERE ZE_OWNER_ID = 0 AND ZE_RULE_TYPE = 401 AND "
                                "ZE_RULE_NAME = 'analysis_row_limit'");
    }
    // The sheet's page on the table rules, the editor open on the value of
    // analysis_row_limit.
    static ZEUI_UDR_Page* EditLimit(QDialog& d)
    {
        auto& sheet = dynamic_cast<ZEUI_UDR_BaseSheet&>(d);
        QComboBox* combo = sheet.TypeCombo();
        ZEST_String table;
        zeut_symbol(401, table);
        const int index = combo->findText(QString::fromUtf8(table.Text()));
        EXPECT_GE(index, 0);
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user,
        // so the signal is sent by hand to make the sheet change its page.
        emit combo->activated(index);
        ZEUI_UDR_Page* page = sheet.ActiveRulePage();
        ZEUI_EditListCtrl& ctrl = page->ListCtrl();
        int row = 0;
        while (row < ctrl.List().RowCount() && page->Logic().RuleAt(row)->Rule_name().View() != "analysis_row_limit")
            ++row;
        const QRect cell = ctrl.visualRect(ctrl.model()->index(row, page->Logic().ValueColumn()));
        QTest::mouseClick(ctrl.viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_NE(qobject_cast<QLineEdit*>(ctrl.Editor()), nullptr);
        return page;
    }
};

}  // namespace

TEST_F(DefaultRules, CancelKeepsEveryBaseRuleAndOkStoresTheEdit)
{
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    script.step(ModalScript::kAny, "default rules, cancelled")
        .call([&](QDialog& d) {
            auto& sheet = dynamic_cast<ZEUI_UDR_BaseSheet&>(d);
            // Help alone beside OK; the combo box in place of the tabs.
            EXPECT_NE(sheet.Button(ZEUI_RULE_BUTTON_HELP), nullptr);
            EXPECT_FALSE(sheet.Button(ZEUI_RULE_BUTTON_HELP)->isEnabled());
            EXPECT_EQ(sheet.Button(ZEUI_RULE_BUTTON_STORE), nullptr);
            EXPECT_EQ(sheet.Button(ZEUI_RULE_BUTTON_REVERT), nullptr);
            EXPECT_FALSE(sheet.tabs()->tabBar()->isVisible());
            EXPECT_EQ(sheet.TypeCombo()->count(), static_cast<int>(zeui_default_rule_types().size()));
            ZEUI_UDR_Page* page = EditLimit(d);
            EXPECT_TRUE(sheet.Button(ZEUI_RULE_BUTTON_HELP)->isEnabled());
            ZEUI_EditListCtrl& ctrl = page->ListCtrl();
            // A refused value: reported, the editor open again with it; a
            // type change then keeps the type.
            qobject_cast<QLineEdit*>(ctrl.Editor())->setText("-5");
            QTest::keyClick(ctrl.Editor(), Qt::Key_Return);
            // A failed ASSERT leaves just this lambda; the step's Cancel click is still to follow.
            ASSERT_NE(qobject_cast<QLineEdit*>(ctrl.Editor()), nullptr);
            EXPECT_EQ(qobject_cast<QLineEdit*>(ctrl.Editor())->text(), "-5");
            const int type = sheet.TypeCombo()->currentIndex();
            sheet.TypeCombo()->setCurrentIndex(0);
            // The sheet first has to end the open edit. "-5" is refused again, which brings the
            // second message, and the combo box goes back to the type it had.
            emit sheet.TypeCombo()->activated(0);
            EXPECT_EQ(sheet.TypeCombo()->currentIndex(), type);
            qobject_cast<QLineEdit*>(ctrl.Editor())->setText("2500");
            QTest::keyClick(ctrl.Editor(), Qt::Key_Return);
            EXPECT_FALSE(ctrl.IsEditing());
            zeqtui::test::grabArtefact(d, "zeui_default_rules");
        })
        .click(ctl::kCancel);
    // This message and the next come up while the first sheet is still open, the one from Enter
    // and the other from the type change, so their steps stand before that of the second sheet.
    script.step(zeres::dlg::kMessage, "below the minimum").click(ZEUI_ID_IGNORE);
    script.step(zeres::dlg::kMessage, "still below the minimum").click(ZEUI_ID_IGNORE);
    script.step(ModalScript::kAny, "default rules, OK with the edit open")
        .call([&](QDialog& d) {
            ZEUI_UDR_Page* page = EditLimit(d);
            // Enter is not pressed: OK itself has to end the open edit and take 3000 before it
            // stores.
            qobject_cast<QLineEdit*>(page->ListCtrl().Editor())->setText("3000");
        })
        .click(ctl::kOk);
    const int status = Run([&](ZEUI_Application& app) {
        app.MainFrame()->Command(cmd::kDefaultRules);
        // The command returns after its sheet has closed, so the repository can be read at once.
        // The 2500 accepted in the cell went with Cancel, leaving 1000; the second run stores
        // 3000.
        EXPECT_EQ(BaseLimit(), 1000);
        app.MainFrame()->Command(cmd::kDefaultRules);
        EXPECT_EQ(BaseLimit(), 3000);
    });
    EXPECT_EQ(status, 0);
}
