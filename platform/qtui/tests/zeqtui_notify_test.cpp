// Notifications and their triggers, not-automatic radio buttons, and the
// vetoes of a tab control and of a property sheet.
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include "zeqtui_catalogue.h"
#include "zeqtui_sheet.h"
#include "zeqtui_test.h"
#include "zeqtui_window.h"

namespace zeqtui {
namespace {

const QString kNotifySamples = QStringLiteral(":/qtui-samples");

// Counts the notifications of each control of the notify sample.
struct Counter {
    std::map<std::pair<int, Notify>, int> seen;
    void watch(Window& w, int id, Notify what)
    {
        // The key comes from the event itself, not from the arguments of watch, so a notification
        // reported under a wrong id or kind is missing from the expected count. The handler holds
        // this Counter's address, so the object must stay in place while events arrive.
        w.on(id, what, [this](const Event& e) { ++seen[{e.id, e.what}]; });
    }
    int operator()(int id, Notify what) const
    {
        // find() leaves the map unchanged, as a const method must; a pair that was not seen counts
        // as 0.
        const auto it = seen.find({id, what});
        return it == seen.end() ? 0 : it->second;
    }
};

TEST(QtUiNotify, EachNotificationHasTheTriggersOfTheOriginalControl)
{
    Catalogue cat(kNotifySamples);
    Dialog d(cat, 506);
    d.show();
    Counter count;
    count.watch(d, 1301, Notify::Change);
    count.watch(d, 1301, Notify::MaxText);
    count.watch(d, 1302, Notify::Change);
    count.watch(d, 1302, Notify::MaxText);
    count.watch(d, 1304, Notify::SelChange);
    count.watch(d, 1305, Notify::EditChange);
    count.watch(d, 1306, Notify::SelChange);
    count.watch(d, 1307, Notify::Clicked);
    auto* edit = d.itemAs<QLineEdit>(1301);
    auto* multi = d.itemAs<QPlainTextEdit>(1302);
    auto* list = d.itemAs<QComboBox>(1304);
    auto* combo = d.itemAs<QComboBox>(1305);
    auto* box = d.itemAs<QListWidget>(1306);
    auto* check = d.itemAs<QCheckBox>(1307);
    edit->setMaxLength(3);

    struct Case {
        const char* what;
        std::function<void()> act;
        int id;
        Notify notify;
        int expected;  // notifications from this action
    };
    // The rows run in order on the same controls and build on each other. The edit goes from "ab"
    // to "abc", its limit of 3, so D and E are both cut. The drop-down list is set to index 2
    // first, so that Up has an entry to move to, and the list box stands on row 1 before row 2 is
    // clicked.
    const Case cases[] = {
        {"program sets a single-line edit", [&] { edit->setText(QStringLiteral("ab")); }, 1301, Notify::Change, 1},
        {"user types into a single-line edit", [&] { QTest::keyClick(edit, Qt::Key_C); }, 1301, Notify::Change, 1},
        {"typing past the limit is cut", [&] { QTest::keyClick(edit, Qt::Key_D); }, 1301, Notify::MaxText, 1},
        {"... and changes nothing", [&] { QTest::keyClick(edit, Qt::Key_E); }, 1301, Notify::Change, 0},
        {"program sets a multi-line edit", [&] { multi->setPlainText(QStringLiteral("x")); }, 1302, Notify::Change, 0},
        {"user types into a multi-line edit", [&] { QTest::keyClick(multi, Qt::Key_Y); }, 1302, Notify::Change, 1},
        {"program selects in a drop-down list", [&] { list->setCurrentIndex(2); }, 1304, Notify::SelChange, 0},
        {"user chooses in a drop-down list",
         [&] {
             list->setFocus();
             QTest::keyClick(list, Qt::Key_Up);
         },
         1304, Notify::SelChange, 1},
        {"program sets an editable combo's text", [&] { combo->setEditText(QStringLiteral("z")); }, 1305,
         Notify::EditChange, 0},
        {"user types into an editable combo", [&] { QTest::keyClick(combo->lineEdit(), Qt::Key_Q); }, 1305,
         Notify::EditChange, 1},
        {"program selects in a list box", [&] { box->setCurrentRow(1); }, 1306, Notify::SelChange, 0},
        {"user clicks in a list box",
         [&] { QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(2)).center()); },
         1306, Notify::SelChange, 1},
        {"program checks a check box", [&] { check->setChecked(true); }, 1307, Notify::Clicked, 0},
        {"user clicks a check box", [&] { test::clickButton(check); }, 1307, Notify::Clicked, 1},
        {"program clicks a button", [&] { check->click(); }, 1307, Notify::Clicked, 1},
    };
    for (const Case& c : cases) {
        // Taking the difference keeps the rows apart: Clicked of 1307 is used by three rows, which
        // add 0, 1 and 1 to a total of 2.
        const int before = count(c.id, c.notify);
        c.act();
        EXPECT_EQ(count(c.id, c.notify) - before, c.expected) << c.what;
    }
    EXPECT_EQ(edit->text(), "abc");
}

TEST(QtUiNotify, AMultiLineEditsLimitCutsInputAndReportsIt)
{
    Catalogue cat(kNotifySamples);
    class Limited : public Dialog {
    public:
        using Dialog::Dialog;
        QString text;

    protected:
        void doDataExchange(DataExchange& dx) override { dx.maxChars(1302, text, 5); }
    } d(cat, 506);
    // Passing false runs the exchange from the members to the controls, which puts the limit of 5
    // on the edit. The dialog is not run here, so this call has to come before the typing.
    d.updateData(false);
    int maxText = 0;
    d.on(1302, Notify::MaxText, [&](const Event&) { ++maxText; });
    auto* multi = d.itemAs<QPlainTextEdit>(1302);
    QTest::keyClicks(multi, QStringLiteral("abcdefg"));
    EXPECT_EQ(multi->toPlainText(), "abcde");
    // Five of the seven letters fit; f and g are refused one by one, and each reports MaxText.
    EXPECT_EQ(maxText, 2);
}

TEST(QtUiNotify, ANotAutomaticRadioStaysUncheckedWhenClickedAndNotifies)
{
    Catalogue cat(kNotifySamples);
    Dialog d(cat, 506);
    d.show();
    int clicked = 0;
    d.on(1308, Notify::Clicked, [&](const Event&) { ++clicked; });
    auto* radio = d.itemAs<QRadioButton>(1308);
    // A plain QRadioButton checks itself on a click; this one has to stay as it was and only
    // notify.
    test::clickButton(radio);
    EXPECT_FALSE(radio->isChecked());
    EXPECT_EQ(clicked, 1);
    // Setting the state from code does not notify, so clicked rises from 1 to 2 by the second
    // click alone.
    radio->setChecked(true);  // the window's code decides
    test::clickButton(radio);
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(clicked, 2);

    // Automatic radio buttons: one group per run in template order.
    Page page(cat, 500);
    // The order matters: 1036 is checked before 1014 is clicked, so if they shared a group, that
    // last click would clear 1036 as it clears 1013.
    page.itemAs<QRadioButton>(1013)->click();
    page.itemAs<QRadioButton>(1036)->click();
    page.itemAs<QRadioButton>(1014)->click();
    EXPECT_FALSE(page.itemAs<QRadioButton>(1013)->isChecked());
    EXPECT_TRUE(page.itemAs<QRadioButton>(1014)->isChecked());
    EXPECT_TRUE(page.itemAs<QRadioButton>(1036)->isChecked()) << "1036 starts a group of its own";
}

TEST(QtUiNotify, RightClickReportsTheItemUnderTheEventsPosition)
{
    Catalogue cat(kNotifySamples);
    Dialog d(cat, 506);
    auto* tree = d.itemAs<QTreeView>(1309);
    // The tree is the model's parent and so deletes it; setModel itself takes no ownership.
    auto* model = new QStandardItemModel(tree);
    for (const char* name : {"first", "second", "third"})
        model->appendRow(new QStandardItem(QString::fromLatin1(name)));
    tree->setModel(model);
    d.show();
    QModelIndex hit;
    QPoint at;
    d.on(1309, Notify::RightClick, [&](const Event& e) {
        hit = e.item;
        at = e.pos;
    });
    int current = 0;
    d.on(1309, Notify::SelChange, [&](const Event&) { ++current; });
    // visualRect gives viewport coordinates, and the event is sent to the viewport with the same
    // point, so the position reported to the handler can be compared with pos directly.
    const QPoint pos = tree->visualRect(model->index(2, 0)).center();
    // The event is built by hand, so the real mouse may be anywhere; the item has to be found from
    // the event's position, not from the cursor or the current item.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, tree->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(tree->viewport(), &event);
    EXPECT_EQ(hit.data().toString(), "third");
    EXPECT_EQ(at, pos);
    // The total of 1 below comes from this line, so the right click on the third row did not
    // notify a selection change.
    tree->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(current, 1) << "a view's current item notifies, also after a new model";
}

// An owner that refuses or allows, and counts its questions.
struct Owner : ChangeOwner {
    // Starts out refusing; the tests switch it on between two changes.
    bool allow = false;
    int asked = 0;
    Change last;
    bool allowChange(const Change& change) override
    {
        ++asked;
        last = change;
        return allow;
    }
};

TEST(QtUiNotify, ATabControlsChangeIsVetoedByItsOwner)
{
    Catalogue cat(kNotifySamples);
    Page page(cat, 503);
    auto* tabs = page.itemAs<QTabBar>(1219);
    // QTabBar makes the first added tab current, so the refused change below runs from 0 to 1.
    tabs->addTab(QStringLiteral("One"));
    tabs->addTab(QStringLiteral("Two"));
    tabs->addTab(QStringLiteral("Three"));
    page.show();
    Owner owner;
    page.setChangeOwner(1219, &owner);
    int changes = 0;
    // Only the allowed change may get here: the click on tab 1 is refused before any notification,
    // so the index seen is 2.
    page.on(1219, Notify::SelChange, [&](const Event& e) {
        ++changes;
        EXPECT_EQ(e.index, 2);
    });
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(tabs->currentIndex(), 0) << "refused: the tab stays";
    EXPECT_EQ(owner.asked, 1);
    EXPECT_EQ(owner.last.from, 0);
    EXPECT_EQ(owner.last.to, 1);
    EXPECT_EQ(changes, 0);
    owner.allow = true;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(owner.asked, 2);
    EXPECT_EQ(changes, 1);
    tabs->setCurrentIndex(0);  // the program's change asks nobody
    EXPECT_EQ(owner.asked, 2);
    EXPECT_EQ(changes, 1);
}

// A page that counts its activations.
class CountingPage : public Page {
public:
    using Page::Page;
    int activated = 0;
    bool onSetActive() override
    {
        ++activated;
        return true;
    }
};

TEST(QtUiNotify, APropertySheetGoesBackWhenItsOwnerRefusesATabChange)
{
    Catalogue cat(kNotifySamples);
    PropertySheet sheet(QStringLiteral("Sheet"));
    auto* first = new CountingPage(cat, 503);
    auto* second = new CountingPage(cat, 504);
    sheet.addPage(first);
    sheet.addPage(second);
    // Adding the first page already activates it, before the sheet is run or has an owner.
    EXPECT_EQ(first->activated, 1);
    Owner owner;
    sheet.setChangeOwner(&owner);
    test::ModalScript script;
    // After the refusal the tab bar has to return to 0, which is itself a tab change; asked
    // staying at 1 shows that this move does not reach the owner. The first call action then sets
    // allow, so the same select succeeds the second time and asked becomes 2.
    script.step(0, "sheet")
        .select(PropertySheet::kTabsId, 1)
        .call([&](QDialog&) {
            EXPECT_EQ(sheet.activeIndex(), 0);
            EXPECT_EQ(sheet.tabs()->currentIndex(), 0) << "the page stays";
            EXPECT_EQ(owner.asked, 1) << "asked once, not again while going back";
            EXPECT_EQ(second->activated, 0);
            owner.allow = true;
        })
        .select(PropertySheet::kTabsId, 1)
        .call([&](QDialog&) {
            EXPECT_EQ(sheet.activeIndex(), 1);
            EXPECT_EQ(owner.asked, 2);
            EXPECT_EQ(second->activated, 1) << "the page's handler runs once";
            EXPECT_EQ(owner.last.id, PropertySheet::kTabsId);
        })
        .click(1);
    EXPECT_EQ(runModal(sheet), 1);
    test::grabArtefact(sheet, QStringLiteral("qtui_property_sheet"));
}

}  // namespace
}  // namespace zeqtui
