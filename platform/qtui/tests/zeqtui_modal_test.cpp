// Modal runs through the script, data exchange with validation, message
// boxes, pumping with a quit, cursors, help, menus, accelerators, strings.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>

#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"
#include "zeqtui_test.h"
#include "zeqtui_window.h"

namespace zeqtui {
namespace {

const QString kModalSamples = QStringLiteral(":/qtui-samples");

// The connect sample with its data exchange: a user name of at most 8
// characters and a row limit of 1 to 1000000.
class ConnectDialog : public Dialog {
public:
    explicit ConnectDialog(const Catalogue& cat) : Dialog(cat, 501) { }
    QString user = QStringLiteral("scott");
    int limit = 100;

protected:
    // Each control's value is exchanged before its check. Text that is no integer is already
    // refused by the first call for 1090, while 0 gets past it and is refused by minMaxInt.
    void doDataExchange(DataExchange& dx) override
    {
        dx.text(1088, user);
        dx.maxChars(1088, user, 8);
        dx.text(1090, limit);
        dx.minMaxInt(1090, limit, 1, 1000000);
    }
};

// The steps are only recorded at first; runModal plays them. The refused click on 1 opens a
// message box inside the dialog's own run, so the second step plays in the middle of the first,
// which then goes on with its remaining actions.
TEST(QtUiModal, ScriptedRunByControlIdWithAFailedValidationThenOk)
{
    Catalogue cat(kModalSamples);
    ConnectDialog dialog(cat);
    test::ModalScript script;
    script.step(501, "connect")
        .expectText(1088, QStringLiteral("scott"))
        .type(1088, QStringLiteral("admin"))
        .type(1090, QStringLiteral("0"))
        .click(1)  // refused: the message box below
        .call([](QDialog& d) {
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.focusWidget(), Window::of(&d)->item(1090)) << "the refused control has the focus";
        })
        .type(1090, QStringLiteral("5000"))
        .click(1);
    script.step(0, "range message")
        .expectText(kMessageTextId, QStringLiteral("QTUI-2002: Enter an integer between 1 and 1000000."))
        .click(AnswerOk);
    EXPECT_EQ(runModal(dialog), 1);
    EXPECT_EQ(dialog.user, "admin");
    EXPECT_EQ(dialog.limit, 5000);
    // Results stand in the order in which the runs end, not in which the steps were written: the
    // box closes with AnswerOk while the dialog is still open.
    EXPECT_EQ(script.results(), (std::vector<int>{AnswerOk, 1}));
}

TEST(QtUiModal, TheEditLimitCutsTypingAndTextThatIsNoNumberIsRefused)
{
    Catalogue cat(kModalSamples);
    ConnectDialog dialog(cat);
    test::ModalScript script;
    // Escape must leave without another validation: "many" is still in 1090, and the script has
    // just one message box step to answer a refusal.
    script.step(501)
        .type(1088, QStringLiteral("administrator"))
        .expectText(1088, QStringLiteral("administ"))
        .type(1090, QStringLiteral("many"))
        .click(1)
        .key(Qt::Key_Escape);
    script.step(0).expectText(kMessageTextId, QStringLiteral("QTUI-2001: Enter an integer.")).key(Qt::Key_Escape);
    EXPECT_EQ(runModal(dialog), 2) << "Escape ends a dialog with 2";
    EXPECT_EQ(dialog.limit, 100) << "the refused value is not stored";
}

TEST(QtUiModal, MessageBoxAnswersTheButtonsIdAndEscapeOnlyWhereItMayCancel)
{
    struct Case {
        Buttons buttons;
        int click;  // 0: press Escape
        int answer;
    };
    // A click of 0 marks the rows answered by Escape. A box with a Cancel button then gives
    // AnswerCancel, and one with only OK gives AnswerOk.
    const Case cases[] = {
        {Buttons::Ok, 0, AnswerOk},
        {Buttons::OkCancel, 0, AnswerCancel},
        {Buttons::YesNoCancel, AnswerNo, AnswerNo},
        {Buttons::YesNo, AnswerYes, AnswerYes},
        {Buttons::AbortRetryIgnore, AnswerRetry, AnswerRetry},
        {Buttons::RetryCancel, 0, AnswerCancel},
    };
    for (const Case& c : cases) {
        // Each case has its own script, because a script reports its unused steps when it goes out
        // of scope; a box that did not open is thus noticed in its own case.
        test::ModalScript script;
        // The reference matters: the action chosen below must be added to the step held by the
        // script, not to a copy of it.
        auto& step = script.step(0);
        if (c.click != 0)
            step.click(c.click);
        else
            step.key(Qt::Key_Escape);
        EXPECT_EQ(messageBox(nullptr, QStringLiteral("text"), QStringLiteral("caption"), c.buttons, Icon::Question),
                  c.answer);
    }
    // Yes/No has no way out by Escape: the box stays until a button is pressed.
    test::ModalScript script;
    script.step(0).key(Qt::Key_Escape).call([](QDialog& d) { EXPECT_TRUE(d.isVisible()); }).click(AnswerNo);
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("Continue?"), QString(), Buttons::YesNo), AnswerNo);
}

TEST(QtUiModal, AnUnscriptedRunFailsTheTestAndEndsWithoutWaiting)
{
    Catalogue cat(kModalSamples);
    // The macro passes only if its block produces exactly one non-fatal failure containing the
    // given text. The inner check for 2 must therefore hold, since its failure would be a second
    // one.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ModalScript script;
            Dialog dialog(cat, 501);
            EXPECT_EQ(runModal(dialog), 2);
        },
        "unscripted modal run");
    // The script lives inside the block so that its destructor, which reports the unplayed step,
    // runs while the macro is still collecting failures.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ModalScript script;
            script.step(501, "never run");
        },
        "was not used");
    // The step types but does not close the dialog. The run has to end by itself once the actions
    // are used up, or runModal would not return.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ModalScript script;
            script.step(501, "forgets to end").type(1088, QStringLiteral("x"));
            Dialog dialog(cat, 501);
            runModal(dialog);
        },
        "left");
}

TEST(QtUiModal, ReturnInAMultiLineEditPressesTheDefaultButtonUnlessItAcceptsEnter)
{
    Catalogue cat(kModalSamples);
    Dialog dialog(cat, 506);
    test::ModalScript script;
    // The first Return is sent directly to 1303 and is kept by that edit. Focus then moves to
    // 1302, so the script's own Return meets an edit that does not take it, and the default button
    // ends the run with 1.
    script.step(506)
        .call([](QDialog& d) {
            Window::of(&d)->item(1303)->setFocus();
            QTest::keyClick(Window::of(&d)->item(1303), Qt::Key_Return);
            EXPECT_TRUE(d.isVisible()) << "1303 accepts Enter";
            Window::of(&d)->item(1302)->setFocus();
        })
        .key(Qt::Key_Return);
    EXPECT_EQ(runModal(dialog), 1);
}

TEST(QtUiModal, AQuitWhileAnActionPumpsEndsTheLoopAfterTheAction)
{
    int steps = 0;
    bool quitSeen = false;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 3; ++i) {
            // The quit is queued rather than called, so that it is delivered by the pumpMessages
            // of the second round, in the middle of the action.
            if (i == 1)
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
            // pumpMessages stands on the left of the || so that it runs in every round; the other
            // way round, short-circuiting would skip it once quitSeen is true.
            quitSeen = pumpMessages() || quitSeen;
            ++steps;
        }
    });
    QEventLoop loop;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, [] {});
    const int code = QCoreApplication::exec();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(steps, 3) << "the action ran to its end";
    EXPECT_TRUE(quitSeen);
}

TEST(QtUiModal, NestedWaitCursorsStack)
{
    // overrideCursor is null when no override is set, so the test relies on no earlier code having
    // left one behind. Each closing brace below then removes the top cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        {
            BusyCursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
            {
                WaitCursor innermost;
                EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            }
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor) << "the outer stretch is still busy";
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QtUiModal, HelpAsksTheHookWithTheContext)
{
    Catalogue cat(kModalSamples);
    std::vector<int> asked;
    // The handler refers to the local list, so the previous one has to be put back before the test
    // ends.
    const HelpHandler previous = setHelpHandler([&](int context, QWidget*) { asked.push_back(context); });
    Dialog connect(cat, 501);
    Page second(cat, 504);
    Page every(cat, 500);
    connect.show();
    QTest::keyClick(&connect, Qt::Key_F1);
    QTest::mouseClick(connect.itemAs<QPushButton>(9), Qt::LeftButton);
    QTest::keyClick(&second, Qt::Key_F1);
    every.itemAs<QPushButton>(1030)->click();  // noted "help"
    setHelpHandler(previous);
    // The usual context is 0x20000 plus the window's number: 131072 + 501 = 131573, asked once by
    // F1 and once by button 9. Page 504 gives 4242 instead of 131576, so a window can have a
    // context of its own.
    EXPECT_EQ(asked, (std::vector<int>{0x20000 + 501, 0x20000 + 501, 4242, 0x20000 + 500}));

    // Without a hook: a numbered message names the context.
    test::ModalScript script;
    script.step(0)
        .expectText(kMessageTextId, QStringLiteral("QTUI-1301: No help is available for context 131573."))
        .click(AnswerOk);
    connect.help();
}

TEST(QtUiModal, MenusCarryIdsSeparatorsTipsAndShortcutText)
{
    Catalogue cat(kModalSamples);
    auto menu = cat.menu(100);
    const QList<QAction*> top = menu->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), "&File");
    const QList<QAction*> file = top[0]->menu()->actions();
    ASSERT_EQ(file.size(), 4);
    EXPECT_EQ(file[0]->text(), "&New\tCtrl+N");
    EXPECT_EQ(file[0]->data().toInt(), 57600);
    // String 57600 is "Create a new document\nNew": the part before the line break becomes the
    // status tip and the part after it the tooltip.
    EXPECT_EQ(file[0]->statusTip(), "Create a new document");
    EXPECT_EQ(file[0]->toolTip(), "New");
    // QAction::toolTip() falls back to the action's text when none is set, so the property is what
    // shows that a tooltip is missing, as for 57665 below.
    EXPECT_EQ(file[0]->property("zeqtui_tooltip").toString(), "New");
    EXPECT_TRUE(file[2]->isSeparator());
    EXPECT_EQ(file[3]->data().toInt(), 57665);
    EXPECT_EQ(file[3]->statusTip(), "Quit the application; prompts to save documents");
    EXPECT_EQ(file[3]->property("zeqtui_tooltip").toString(), "") << "a prompt without \\n has no tooltip";
    EXPECT_EQ(top[1]->menu()->actions()[0]->statusTip(), "") << "no string, no prompt";
    auto popup = cat.menu(101);
    const QList<QAction*> entries = popup->actions()[0]->menu()->actions();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_TRUE(entries[2]->isSeparator());

    QMenuBar bar;
    cat.fillMenuBar(100, &bar);
    EXPECT_EQ(bar.actions().size(), 2);

    const std::vector<Shortcut> keys = cat.shortcuts(100);
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[2].command, 32790);
    EXPECT_EQ(keys[2].keys, QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(keys[3].keys, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    EXPECT_EQ(keys[3].command, 57635);
    EXPECT_EQ(cat.string(1), "Tab\there and a backslash \\");
}

TEST(QtUiModal, ACatalogueChainAnswersFromTheFirstSetThatHasTheId)
{
    // The list order is the search order: 57600 is answered by the first set, while 9001 is not
    // found there and falls through to the second.
    Catalogue chain(QStringList{kModalSamples, QStringLiteral(ZE_TEST_DATA "/chain")});
    EXPECT_EQ(chain.string(57600), "Create a new document\nNew") << "the program's own set first";
    EXPECT_EQ(chain.string(9001), "only in the second set");
    EXPECT_EQ(chain.prefixes().size(), 2);
}

}  // namespace
}  // namespace zeqtui
