// Modal runs, message boxes, event pumping, cursors and the help hook.
#include "zeqtui_modal.h"

#include <vector>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "zeqtui_error.h"
#include "zeqtui_units.h"
#include "zeqtui_window.h"

namespace zeqtui {
namespace {

// Sends modal dialogs through one path: runModal shows the dialog to the watches in scope, then
// hands it to the innermost runner, or to the dialog's own exec() when there is no runner. The
// runners, the watches and the help handler live in function-local statics that are changed
// without a lock, so all of this belongs on the GUI thread. messageBox takes the same path, which
// lets a runner answer a box and read its words with messageText. showHelp falls back to such a
// box when no handler is set. Runners must end in the reverse order of their making, because each
// destructor removes the top entry.
std::vector<ModalRunner::Run>& runners()
{
    static std::vector<ModalRunner::Run> stack;
    return stack;
}

// The watches in scope by slot; a slot whose watch ended is empty, and the
// list shrinks as the innermost ones end.
std::vector<ModalWatch::Seen>& watches()
{
    static std::vector<ModalWatch::Seen> list;
    return list;
}

HelpHandler& helpHandler()
{
    static HelpHandler handler;
    return handler;
}

struct ButtonWord {
    int answer;
    const char* text;
};

// The order here is the order on screen, and the constructor's defaultButton counts along it from
// 0: with YesNoCancel, 1 makes "No" the default.
std::vector<ButtonWord> buttonsOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return {{AnswerOk, "OK"}};
    case Buttons::OkCancel: return {{AnswerOk, "OK"}, {AnswerCancel, "Cancel"}};
    case Buttons::AbortRetryIgnore:
        return {{AnswerAbort, "&Abort"}, {AnswerRetry, "&Retry"}, {AnswerIgnore, "&Ignore"}};
    case Buttons::YesNoCancel: return {{AnswerYes, "&Yes"}, {AnswerNo, "&No"}, {AnswerCancel, "Cancel"}};
    case Buttons::YesNo: return {{AnswerYes, "&Yes"}, {AnswerNo, "&No"}};
    case Buttons::RetryCancel: return {{AnswerRetry, "&Retry"}, {AnswerCancel, "Cancel"}};
    }
    return {};
}

// A message box: icon 20, text 65535 and one button per answer id; each
// button ends it with its id.
class MessageBox : public Dialog {
public:
    MessageBox(QWidget* parent, const QString& text, const QString& caption, Buttons buttons, Icon icon,
               int defaultButton)
        : Dialog(parent)
    {
        setWindowTitle(caption);
        auto* iconLabel = new QLabel(this);
        // SP_CustomBase serves as "no picture": Icon::None leaves it in place, and the label is
        // then hidden but still registered under its id.
        QStyle::StandardPixmap standard = QStyle::SP_CustomBase;
        switch (icon) {
        case Icon::Stop: standard = QStyle::SP_MessageBoxCritical; break;
        case Icon::Question: standard = QStyle::SP_MessageBoxQuestion; break;
        case Icon::Exclamation: standard = QStyle::SP_MessageBoxWarning; break;
        case Icon::Information: standard = QStyle::SP_MessageBoxInformation; break;
        case Icon::None: break;
        }
        if (standard != QStyle::SP_CustomBase) {
            const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            iconLabel->setPixmap(style()->standardIcon(standard, nullptr, this).pixmap(size, size));
        } else {
            iconLabel->hide();
        }
        auto* textLabel = new QLabel(text, this);
        // Plain text keeps Qt from taking a message that contains tags for rich text.
        textLabel->setTextFormat(Qt::PlainText);
        textLabel->setWordWrap(true);
        textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        addControl(kMessageIconId, iconLabel);
        addControl(kMessageTextId, textLabel);

        auto* top = new QHBoxLayout;
        top->addWidget(iconLabel, 0, Qt::AlignTop);
        top->addWidget(textLabel, 1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        const std::vector<ButtonWord> words = buttonsOf(buttons);
        for (std::size_t i = 0; i < words.size(); ++i) {
            auto* button = new QPushButton(QString::fromLatin1(words[i].text), this);
            // Push buttons in a dialog are auto-default unless told otherwise, and Enter would
            // then follow the focus from button to button. A defaultButton outside the list leaves
            // the box with no default.
            button->setAutoDefault(false);
            button->setDefault(static_cast<int>(i) == defaultButton);
            row->addWidget(button);
            addControl(words[i].answer, button);
            answers_.push_back(words[i].answer);
        }
        row->addStretch(1);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addLayout(row);
        // Measured in the box's own font, so a line holds about the same number of letters at any
        // font size. A horizontal unit is a quarter of an average letter: 120 units are about 30
        // letters, 280 about 70.
        const DialogUnits du = dialogUnits(font());
        textLabel->setMinimumWidth(du.pixelsX(120));
        textLabel->setMaximumWidth(du.pixelsX(280));
        adjustSize();
    }

protected:
    void defaultClick(int id) override { done(id); }
    void onOk() override { done(AnswerOk); }
    // Escape and close: Cancel when there is one, OK when it is the only
    // button, nothing otherwise.
    void onCancel() override
    {
        for (int answer : answers_)
            if (answer == AnswerCancel) {
                done(AnswerCancel);
                return;
            }
        // With YesNo or AbortRetryIgnore neither test holds, so Escape leaves the box open until a
        // button is chosen.
        if (answers_.size() == 1 && answers_.front() == AnswerOk)
            done(AnswerOk);
    }

private:
    std::vector<int> answers_;
};

// Notes a Quit event and returns false, so the event still reaches its receiver.
class QuitWatch : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Quit)
            seen = true;
        return false;
    }
};

}  // namespace

int runModal(QDialog& dialog)
{
    // A copy: a watch may open or end a scope of its own.
    const std::vector<ModalWatch::Seen> seen = watches();
    // Oldest watch first. Empty entries are the slots of watches that ended before a younger one;
    // a watch that ends during this loop is still called from the copy.
    for (const ModalWatch::Seen& watch : seen)
        if (watch)
            watch(dialog);
    if (!runners().empty()) {
        // Copied because the run may open another ModalRunner, and a growing vector would move the
        // function while it executes.
        const ModalRunner::Run run = runners().back();
        return run(dialog);
    }
    return dialog.exec();
}

ModalRunner::ModalRunner(Run run)
{
    runners().push_back(std::move(run));
}

ModalRunner::~ModalRunner()
{
    runners().pop_back();
}

// The slot is taken before the push, so it is the index the new entry gets.
ModalWatch::ModalWatch(Seen seen) : slot_(watches().size())
{
    watches().push_back(std::move(seen));
}

// Watches may end in any order, since the slots of the others must not shift. With slots 0, 1 and
// 2, ending 1 just empties it; ending 2 then drops both 2 and 1 and leaves 0.
ModalWatch::~ModalWatch()
{
    watches()[slot_] = nullptr;
    while (!watches().empty() && !watches().back())
        watches().pop_back();
}

QString messageText(QDialog& dialog)
{
    Window* window = Window::of(&dialog);
    if (window == nullptr || dynamic_cast<MessageBox*>(&dialog) == nullptr)
        return QString();
    auto* label = qobject_cast<QLabel*>(window->item(kMessageTextId));
    return label != nullptr ? label->text() : QString();
}

int messageBox(QWidget* parent, const QString& text, const QString& caption, Buttons buttons, Icon icon,
               int defaultButton)
{
    MessageBox box(parent, text, caption, buttons, icon, defaultButton);
    return runModal(box);
}

// Handles the events that are pending, without waiting for more, and returns true when a Quit
// event was among them. The filter sits on the application object, where it sees events for other
// objects too.
bool pumpMessages()
{
    QuitWatch watch;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    app->installEventFilter(&watch);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&watch);
    return watch.seen;
}

// Qt keeps override cursors on a stack shared with BusyCursor, so these scopes must nest.
WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

// Gives back the handler it replaces, so a caller can restore it later; an empty one brings back
// the message box of showHelp.
HelpHandler setHelpHandler(HelpHandler handler)
{
    HelpHandler previous = std::move(helpHandler());
    helpHandler() = std::move(handler);
    return previous;
}

void showHelp(int context, QWidget* from)
{
    if (helpHandler()) {
        // A copy, so that a handler which calls setHelpHandler does not destroy itself while it
        // runs.
        const HelpHandler handler = helpHandler();
        handler(context, from);
        return;
    }
    messageBox(from, numberedMessage(msg::kNoHelp, {QString::number(context)}), QApplication::applicationDisplayName(),
               Buttons::Ok, Icon::Information);
}

// A horizontal unit is a quarter of the average width of the 52 letters, a vertical one an eighth
// of the font's height. If the alphabet is 364 pixels wide and the font 16 high, the units are 364
// / 52 / 4 = 1.75 and 16 / 8 = 2.
DialogUnits dialogUnits(const QFont& font)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(alphabet) / 52.0 / 4.0, metrics.height() / 8.0};
}

DialogUnits dialogUnits()
{
    return dialogUnits(QApplication::font());
}

}  // namespace zeqtui
