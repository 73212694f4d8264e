// The catalogue manager's headless answers: a script of steps, one per modal
// run (dialog, chooser, message box, sheet), each filling controls by id and
// clicking a button, given on the command line. Every message box's text is
// printed, so a caller sees what the user would have read.
#pragma once

#include "zeqtui_modal.h"

#include <QString>

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class QDialog;

namespace catmgr {

// One action on a control of the modal run's window (or of a page in it).
struct Action {
    enum Kind { Set, Row, Click } kind;
    int id;
    QString text;  // Set: the text; Row: the row number
};

// The steps of a run, consumed in order by the modal runs.
struct Step {
    int templateId;  // the window's template; 0: a message box or sheet
    std::vector<Action> actions;
};

// Installs itself as the modal runner for its lifetime and plays the steps.
class Script {
public:
    Script(std::deque<Step> steps, std::ostream& out);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Whether every run found its step, every action its control, every step
    // ended its window, and no step was left over.
    bool ok() const { return failures_.empty() && steps_.empty(); }
    // What went wrong, one line each.
    std::vector<std::string> problems() const;

private:
    int run(QDialog& dialog);
    bool act(QDialog& dialog, const Action& action);

    std::deque<Step> steps_;
    std::ostream& out_;
    std::vector<std::string> failures_;
    std::unique_ptr<zeqtui::ModalRunner> runner_;
};

// Parses the script words of the command line ("--step T", "--set ID=TEXT",
// "--row ID=N", "--click ID"); false with `error` set on a malformed word.
bool parseStep(const std::string& option, const std::string& value, std::deque<Step>& steps, std::string& error);

}  // namespace catmgr
