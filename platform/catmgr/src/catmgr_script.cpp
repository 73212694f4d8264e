// The headless answers of the catalogue manager.
#include "catmgr_script.h"

#include "zeqtui_window.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace catmgr {

namespace {

// The control `id` of the dialog's window, or of a page inside it.
QWidget* control(QDialog& dialog, int id)
{
    // The window's own controls win: an id found here hides the same id on a page inside it.
    if (zeqtui::Window* window = zeqtui::Window::of(&dialog)) {
        if (QWidget* w = window->item(id)) {
            return w;
        }
    }
    // findChildren searches at every depth, so a nested page is reached too; where two pages share
    // an id, the first one found answers.
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        if (zeqtui::Window* page = zeqtui::Window::of(child); page != nullptr && child != &dialog) {
            if (QWidget* w = page->item(id)) {
                return w;
            }
        }
    }
    return nullptr;
}

// The whole text must be used up: "12x" stops after 2 of 3 characters and is refused, though value
// already holds 12. Empty or out-of-range text makes stoi throw, which also ends as false.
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

}  // namespace

// The runner's callback uses this object's steps and failures. runner_ is declared last in the
// class, so it is built after them and destroyed before them.
Script::Script(std::deque<Step> steps, std::ostream& out)
    : steps_(std::move(steps)), out_(out),
      runner_(std::make_unique<zeqtui::ModalRunner>([this](QDialog& d) { return run(d); }))
{ }

Script::~Script() = default;

std::vector<std::string> Script::problems() const
{
    std::vector<std::string> all = failures_;
    if (!steps_.empty()) {
        all.push_back(std::to_string(steps_.size()) + " step(s) left over");
    }
    return all;
}

bool Script::act(QDialog& dialog, const Action& action)
{
    // May be null; the casts below then yield null as well and the action ends as a failure.
    QWidget* w = control(dialog, action.id);
    if (action.kind == Action::Set) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(action.text);
            return true;
        }
    } else if (action.kind == Action::Row) {
        auto* list = qobject_cast<QListWidget*>(w);
        const int row = action.text.toInt();
        // Rows count from 0: a list of 3 takes 0 to 2. A negative number passes parseStep and is
        // refused only here.
        if (list != nullptr && row >= 0 && row < list->count()) {
            list->setCurrentRow(row);
            return true;
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->click();
        return true;
    }
    failures_.push_back("no fitting control " + std::to_string(action.id) + " in \"" +
                        dialog.windowTitle().toStdString() + "\"");
    return false;
}

int Script::run(QDialog& dialog)
{
    zeqtui::Window* window = zeqtui::Window::of(&dialog);
    const int templateId = window != nullptr ? window->templateId() : 0;
    if (templateId == 0) {
        if (auto* text = qobject_cast<QLabel*>(control(dialog, zeqtui::kMessageTextId))) {
            out_ << "message: " << text->text().toStdString() << std::endl;
        }
    }
    // Steps are matched strictly in order. On a mismatch the front step stays for a later run, and
    // this dialog is answered as cancelled (2) without being shown.
    if (steps_.empty() || steps_.front().templateId != templateId) {
        failures_.push_back("unscripted modal run of \"" + dialog.windowTitle().toStdString() + "\" (template " +
                            std::to_string(templateId) + ")");
        return 2;
    }
    // Taken off the queue before any action is played, so that a modal run opened by a click finds
    // the next step at the front.
    const Step step = std::move(steps_.front());
    steps_.pop_front();
    bool finished = false;
    const auto link = QObject::connect(&dialog, &QDialog::finished, [&finished] { finished = true; });
    dialog.setResult(0);
    dialog.show();
    for (const Action& action : step.actions) {
        // A click can end the dialog at once; the actions after it are then not played.
        if (finished || !act(dialog, action)) {
            break;
        }
    }
    QObject::disconnect(link);
    // Also reached after a failed action, which therefore leaves two problems: the missing control
    // and the open window.
    if (!finished) {
        failures_.push_back("the step for \"" + dialog.windowTitle().toStdString() + "\" left it open");
        dialog.done(2);
    }
    dialog.hide();
    return dialog.result();
}

bool parseStep(const std::string& option, const std::string& value, std::deque<Step>& steps, std::string& error)
{
    int id = 0;
    if (option == "--step") {
        if (!number(value, id)) {
            error = "--step wants a template id: " + value;
            return false;
        }
        steps.push_back(Step{id, {}});
        return true;
    }
    // Every word but --step adds to the newest step, so one must exist already.
    if (steps.empty()) {
        error = option + " before any --step";
        return false;
    }
    if (option == "--click") {
        if (!number(value, id)) {
            error = "--click wants a control id: " + value;
            return false;
        }
        steps.back().actions.push_back(Action{Action::Click, id, {}});
        return true;
    }
    // Only the first "=" separates: "7=a=b" sets control 7 to "a=b", and "7=" gives an empty text.
    const std::size_t eq = value.find('=');
    if (eq == std::string::npos || !number(value.substr(0, eq), id)) {
        error = option + " wants ID=VALUE: " + value;
        return false;
    }
    const QString text = QString::fromStdString(value.substr(eq + 1));
    int row = 0;
    // A row that is not a number falls through to the error at the end.
    if (option == "--row" && number(value.substr(eq + 1), row)) {
        steps.back().actions.push_back(Action{Action::Row, id, text});
        return true;
    }
    if (option == "--set") {
        steps.back().actions.push_back(Action{Action::Set, id, text});
        return true;
    }
    error = "unknown script word " + option + " " + value;
    return false;
}

}  // namespace catmgr
