// The answers of a host program's modal windows: a script of steps given on
// its command line (--step T, --set ID=TEXT, --row ID=N, --click ID), one
// step per modal run, each filling controls by id and clicking a button;
// or, when no step is given and a person can see the screen, the person.
// The hosts (catmgr, kvconsole) install one for their whole run, so that a
// run can be tested without a person and a person can use the same program.
//
// Every message box's text is written to the output as "message: TEXT", so
// that a caller reads what the user was told. Without a person (offscreen,
// or a host run headless) a window no step answers is closed with Cancel
// and noted as a problem, never waited for. A person's window may be
// bounded in time: one left unanswered that long is closed with Cancel.
// GUI thread only.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QString>

#include "zeqtui_modal.h"

class QDialog;

namespace zeqtui {

// One action on a control of the modal run's window (or of a page in it).
struct ScriptAction {
    enum Kind { Set, Row, Click } kind;
    int id;
    QString text;  // Set: the text; Row: the row number
};

// The steps of a run, consumed in order by the modal runs.
struct ScriptStep {
    int templateId;  // the window's template; 0: a message box, a sheet or a host's own window
    std::vector<ScriptAction> actions;
};

class Answers {
public:
    // `person`: whether a person may answer the windows no step is left for
    // (false: offscreen or headless). `limit`: how long a person's window may
    // stay unanswered (zero: no limit).
    Answers(std::deque<ScriptStep> steps, std::ostream& out, bool person,
            std::chrono::milliseconds limit = std::chrono::milliseconds(0));
    ~Answers();
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    // Whether every run found its step (or its person), every action its
    // control, every step ended its window, and no step was left over.
    bool ok() const { return failures_.empty() && steps_.empty(); }
    // What went wrong, one line each.
    std::vector<std::string> problems() const;
    // The texts of the message boxes shown so far, in order.
    const std::vector<std::string>& messages() const { return messages_; }

private:
    int run(QDialog& dialog);
    int ask(QDialog& dialog);
    bool act(QDialog& dialog, const ScriptAction& action);

    std::deque<ScriptStep> steps_;
    std::ostream& out_;
    bool person_;
    std::chrono::milliseconds limit_;
    std::vector<std::string> failures_;
    std::vector<std::string> messages_;
    std::unique_ptr<ModalRunner> runner_;
};

// Parses one script word of a command line ("--step T", "--set ID=TEXT",
// "--row ID=N", "--click ID") into `steps`; false with `error` set on a
// malformed word or an action before any step.
bool parseScriptWord(const std::string& option, const std::string& value, std::deque<ScriptStep>& steps,
                     std::string& error);

// Whether windows can be shown: the platform named by QT_QPA_PLATFORM needs
// no display (offscreen, minimal), or the application can be made, tried in
// a child process (bounded in time) with the display the environment names.
// Called before the program makes its application, single-threaded, since
// Qt ends the process (abort) when it cannot connect to its display.
bool DisplayAvailable();

}  // namespace zeqtui
