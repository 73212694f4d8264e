// Modal runs and what goes with them: every modal dialog of the GUI runs
// through runModal (a test replaces the run with a script), message boxes,
// pumping events inside a long action, the wait and busy cursors, and the
// help hook. GUI thread only.
#pragma once

#include <cstddef>
#include <functional>

#include <QString>

class QDialog;
class QWidget;

namespace zeqtui {

// Runs `dialog` modally and answers its result (the id it ended with). The
// innermost ModalRunner in scope runs it instead, when there is one.
int runModal(QDialog& dialog);

// Replaces runModal for its scope (nested scopes: the innermost wins).
class ModalRunner {
public:
    using Run = std::function<int(QDialog&)>;
    explicit ModalRunner(Run run);
    ~ModalRunner();
    ModalRunner(const ModalRunner&) = delete;
    ModalRunner& operator=(const ModalRunner&) = delete;
};

// Is told of every dialog that runModal runs, before it runs, for its scope
// (watches nest; each one in scope is told, the outermost first). It must
// not end or run the dialog: a host uses it to note what its user is shown.
class ModalWatch {
public:
    using Seen = std::function<void(QDialog&)>;
    explicit ModalWatch(Seen seen);
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

private:
    std::size_t slot_;
};

// The text of a message box made by messageBox (empty for another dialog).
QString messageText(QDialog& dialog);

// Answer ids of a message box (the Win32 numbers, which callers compare).
enum Answer : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7
};

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Stop, Question, Exclamation, Information };

// Control ids in a message box: the text (65535), the icon (20), and each
// button by its answer id.
inline constexpr int kMessageTextId = 65535;
inline constexpr int kMessageIconId = 20;

// Shows a message box through runModal and answers the button's id; Escape
// and close answer Cancel when there is one (OK when OK is the only
// button) and are ignored otherwise. `defaultButton` is the index of the
// default button (0 = first).
int messageBox(QWidget* parent, const QString& text, const QString& caption, Buttons buttons = Buttons::Ok,
               Icon icon = Icon::None, int defaultButton = 0);

// Handles the events waiting, inside a long action on the GUI thread.
// Answers true when a quit was asked for while pumping: the event loop that
// runs the action ends once the action returns to it.
bool pumpMessages();

// The wait cursor (hourglass) for a scope; nested scopes stack, so the
// inner one's end leaves the outer one's cursor.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The busy cursor (arrow with hourglass: a process runs, the GUI answers),
// on the same stack.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The help hook: called with a help context and the window that asks. The
// default shows a numbered "no help is available for context N".
using HelpHandler = std::function<void(int context, QWidget* from)>;
// Installs `handler` (empty: the default) and answers the previous one.
HelpHandler setHelpHandler(HelpHandler handler);
void showHelp(int context, QWidget* from);

}  // namespace zeqtui
