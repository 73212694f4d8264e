// The answers of a host program's modal windows: its script, or a person.
#include "zeqtui_answers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include "zeqtui_window.h"

namespace zeqtui {
namespace {

// The control `id` of the dialog's window, or of a page inside it.
QWidget* control(QDialog& dialog, int id)
{
    if (Window* window = Window::of(&dialog)) {
        if (QWidget* w = window->item(id))
            return w;
    }
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        if (Window* page = Window::of(child); page != nullptr && child != &dialog) {
            if (QWidget* w = page->item(id))
                return w;
        }
    }
    return nullptr;
}

// The widget of kind T that the control is, or holds (a list window around
// its tree).
template <class T>
T* as(QWidget* w)
{
    if (w == nullptr)
        return nullptr;
    if (T* t = qobject_cast<T*>(w))
        return t;
    return w->findChild<T*>();
}

bool number(const std::string& text, int& value)
{
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

std::string title(QDialog& dialog)
{
    return dialog.windowTitle().toStdString();
}

// The window as a problem names it: its title, or what it is without one.
std::string named(QDialog& dialog)
{
    if (!dialog.windowTitle().isEmpty())
        return "\"" + title(dialog) + "\"";
    return messageText(dialog).isEmpty() ? "an untitled window" : "the message box";
}

// How long the display's trial may take: a display reached over a network
// (an ssh session's forwarding) answers well within it; one that never
// answers would hold the program as long.
constexpr auto kDisplayTrial = std::chrono::seconds(15);

// Whether the platform Qt is to use needs no display at all.
bool displayless(const char* platform)
{
    return platform != nullptr && (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0);
}

// Makes the application in a child process, as the program is about to, and
// answers whether that child lived: Qt ends a process (abort, status 134)
// whose platform finds no display it can connect to, whatever the reason (no
// server, a server that wants another cookie, a forwarding that is gone, a
// display name Qt cannot read, a platform without its display). The child
// writes nothing and leaves no core.
bool applicationCanBeMade()
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return true;  // untried: Qt tells
    if (child == 0) {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        int argc = 1;
        char name[] = "display-trial";
        char* argv[] = {name, nullptr};
        QGuiApplication application(argc, argv);
        ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + kDisplayTrial;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

Answers::Answers(std::deque<ScriptStep> steps, std::ostream& out, bool person, std::chrono::milliseconds limit)
    : steps_(std::move(steps)), out_(out), person_(person), limit_(limit),
      runner_(std::make_unique<ModalRunner>([this](QDialog& d) { return run(d); }))
{ }

Answers::~Answers() = default;

std::vector<std::string> Answers::problems() const
{
    std::vector<std::string> all = failures_;
    if (!steps_.empty())
        all.push_back(std::to_string(steps_.size()) + " step(s) left over");
    return all;
}

bool Answers::act(QDialog& dialog, const ScriptAction& action)
{
    QWidget* w = control(dialog, action.id);
    if (action.kind == ScriptAction::Set) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // A person cannot type past the field's limit, and a text cut
            // silently would go on as another value: the step is refused.
            if (action.text.size() > edit->maxLength()) {
                failures_.push_back("the text for control " + std::to_string(action.id) + " in \"" + title(dialog) +
                                    "\" is longer than its " + std::to_string(edit->maxLength()) + " characters");
                return false;
            }
            edit->setText(action.text);
            return true;
        }
        if (auto* combo = as<QComboBox>(w)) {
            if (combo->isEditable()) {
                combo->setEditText(action.text);
                return true;
            }
            if (const int at = combo->findText(action.text); at >= 0) {
                combo->setCurrentIndex(at);
                return true;
            }
        }
    } else if (action.kind == ScriptAction::Row) {
        const int row = action.text.toInt();
        if (auto* list = qobject_cast<QListWidget*>(w); list != nullptr && row >= 0 && row < list->count()) {
            list->setCurrentRow(row);
            return true;
        }
        if (auto* combo = as<QComboBox>(w); combo != nullptr && row >= 0 && row < combo->count()) {
            combo->setCurrentIndex(row);
            return true;
        }
        // A list window's tree: the row joins the selection, as a user's
        // Ctrl+click adds it.
        if (auto* tree = as<QTreeWidget>(w); tree != nullptr && row >= 0 && row < tree->topLevelItemCount()) {
            tree->setCurrentItem(tree->topLevelItem(row), 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            return true;
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->click();
        return true;
    }
    failures_.push_back("no fitting control " + std::to_string(action.id) + " in \"" + title(dialog) + "\"");
    return false;
}

int Answers::ask(QDialog& dialog)
{
    // A person answers; a window left unanswered past the limit is closed
    // as Cancel closes it.
    QTimer limit;
    bool expired = false;
    if (limit_.count() > 0) {
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &dialog, [&] {
            expired = true;
            dialog.done(AnswerCancel);
        });
        limit.start(limit_);
    }
    const int result = dialog.exec();
    if (expired)
        failures_.push_back(named(dialog) + " was not answered within " +
                            (limit_.count() % 1000 == 0 ? std::to_string(limit_.count() / 1000) + " s"
                                                        : std::to_string(limit_.count()) + " ms") +
                            ": closed as cancelled");
    return result;
}

int Answers::run(QDialog& dialog)
{
    Window* window = Window::of(&dialog);
    const int templateId = window != nullptr ? window->templateId() : 0;
    const QString text = messageText(dialog);
    if (!text.isEmpty()) {
        messages_.push_back(text.toStdString());
        out_ << "message: " << messages_.back() << std::endl;
    }
    if (steps_.empty() && person_)
        return ask(dialog);
    if (steps_.empty() || steps_.front().templateId != templateId) {
        failures_.push_back("unscripted modal run of \"" + title(dialog) + "\" (template " +
                            std::to_string(templateId) + ")");
        return AnswerCancel;
    }
    const ScriptStep step = std::move(steps_.front());
    steps_.pop_front();
    bool finished = false;
    const auto link = QObject::connect(&dialog, &QDialog::finished, [&finished] { finished = true; });
    dialog.setResult(0);
    dialog.show();
    for (const ScriptAction& action : step.actions) {
        if (finished || !act(dialog, action))
            break;
    }
    QObject::disconnect(link);
    if (!finished) {
        failures_.push_back("the step for \"" + title(dialog) + "\" left it open");
        dialog.done(AnswerCancel);
    }
    dialog.hide();
    return dialog.result();
}

bool parseScriptWord(const std::string& option, const std::string& value, std::deque<ScriptStep>& steps,
                     std::string& error)
{
    int id = 0;
    if (option == "--step") {
        if (!number(value, id)) {
            error = "--step wants a template id: " + value;
            return false;
        }
        steps.push_back(ScriptStep{id, {}});
        return true;
    }
    if (steps.empty()) {
        error = option + " before any --step";
        return false;
    }
    if (option == "--click") {
        if (!number(value, id)) {
            error = "--click wants a control id: " + value;
            return false;
        }
        steps.back().actions.push_back(ScriptAction{ScriptAction::Click, id, {}});
        return true;
    }
    const std::size_t eq = value.find('=');
    if (eq == std::string::npos || !number(value.substr(0, eq), id)) {
        error = option + " wants ID=VALUE: " + value;
        return false;
    }
    const QString text = QString::fromStdString(value.substr(eq + 1));
    int row = 0;
    if (option == "--row" && number(value.substr(eq + 1), row)) {
        steps.back().actions.push_back(ScriptAction{ScriptAction::Row, id, text});
        return true;
    }
    if (option == "--set") {
        steps.back().actions.push_back(ScriptAction{ScriptAction::Set, id, text});
        return true;
    }
    error = "unknown script word " + option + " " + value;
    return false;
}

bool DisplayAvailable()
{
    if (displayless(std::getenv("QT_QPA_PLATFORM")))
        return true;
    return applicationCanBeMade();
}

}  // namespace zeqtui
