// The answers of a host program's modal windows: its script, or a person.
#include "zeqtui_answers.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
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

// Whether the X server of a local display (":N" or ":N.S") answers on its
// socket; any other display is taken as it is named.
bool localDisplayAnswers(const std::string& display)
{
    if (display.size() < 2 || display[0] != ':')
        return true;
    const std::string screen =
        display.substr(1, display.find('.') == std::string::npos ? std::string::npos : display.find('.') - 1);
    int n = 0;
    if (!number(screen, n))
        return true;
    const std::string path = "/tmp/.X11-unix/X" + screen;
    for (const bool abstract : {true, false}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return true;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        const bool reached = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        ::close(fd);
        if (reached)
            return true;
    }
    return false;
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
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (set("QT_QPA_PLATFORM") || set("WAYLAND_DISPLAY"))
        return true;
    return set("DISPLAY") && localDisplayAnswers(std::getenv("DISPLAY"));
}

}  // namespace zeqtui
