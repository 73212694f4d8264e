// The task dialog base: the job statement a task control edits, the four
// task operations the control forwards, and the string-parameter helpers of
// the task dialogs.
//
// A DPKDialog is made with its control (no window yet); create() builds its
// window, a child page of the dialog template, where the control is sited.
// Each task operation runs as one object-model transaction (TaskLock): on
// success it commits; when an error occurs the transaction is rolled back,
// the error is reported (can-continue 0) and the operation answers false,
// whatever the error handler answered. No exception leaves an operation.
#pragma once

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

#include "om_builtin.h"
#include "om_start.h"
#include "om_taskstate.h"
#include "zeole_variant.h"
#include "zeqtui_window.h"

// The object-model lock for a block: commits on the way out, rolls back
// when an exception leaves it.
using TaskLock = OMTransactionScope;

// Runs `work` in a TaskLock; an error rolls back, is reported with
// can-continue 0 (an unexpected exception on the location of `file` and
// `line`) and gives false.
bool runTask(const char* file, int line, const std::function<bool()>& work);

class DPKDialog;

// The dialog's window: a page of the dialog's template whose data exchange
// is the dialog's.
class DialogPage : public zeqtui::Page {
public:
    DialogPage(DPKDialog& owner, const zeqtui::Catalogue& catalogue, int templateId, QWidget* parent);

protected:
    void doDataExchange(zeqtui::DataExchange& dx) override;

private:
    DPKDialog& owner_;
};

class DPKDialog {
public:
    // Starts the object model (counted) with the module's observer, no
    // volume callback, an empty console user and console mode 0; a failed
    // start is reported and the dialog then works on no object model
    // (started() is false, every task operation answers false).
    DPKDialog(unsigned templateId, long operationNameId, long builtInId);
    // Drops the statements and stops the object model (counted).
    virtual ~DPKDialog();
    DPKDialog(const DPKDialog&) = delete;
    DPKDialog& operator=(const DPKDialog&) = delete;

    bool started() const { return started_; }
    unsigned templateId() const { return templateId_; }
    long operationNameId() const { return operationNameId_; }
    long builtInId() const { return builtInId_; }

    // Builds the window as a child of `parent` (hidden) and initialises it;
    // false when the template cannot be built or initialisation fails.
    bool create(QWidget* parent);
    DialogPage* page() const { return page_; }
    bool created() const { return page_ != nullptr; }

    // Loads the statement of `state` (a new one for an empty state, reusing
    // the statement made for this dialog) into the fields.
    bool InitializeTask(const zeole::Variant& state);
    // Binds the statement to the task's operation, stores the fields and
    // writes its task state; false before any InitializeTask.
    bool GetTaskState(zeole::Variant* out);
    // Generates the statement of `state` (an empty state: a statement of the
    // task's operation without parameters): `out` is the script (a text) or
    // a one-element array holding the problem texts.
    bool Validate(const zeole::Variant& state, zeole::Variant* out);
    bool GenerateTcl(const zeole::Variant& state, zeole::Variant* out) { return Validate(state, out); }
    bool isModified() const { return modified_; }

    // Data exchange of the fields (the page's).
    virtual void doDataExchange(zeqtui::DataExchange&) { }

protected:
    virtual bool loadFromStatement() = 0;
    virtual bool storeToStatement() = 0;
    // Called once the window exists; false fails create().
    virtual bool onInitDialog() { return true; }

    // Removes every actual parameter of the statement.
    void removeParameters();
    // The text of the first actual parameter whose formal parameter is named
    // nlsString(nameId), case ignored; "" when none.
    std::string stringParameter(long nameId) const;
    // Adds a string parameter bound to the operation's formal parameter
    // named nlsString(nameId) (87 when none).
    void setStringParameter(long nameId, const std::string& value);
    void setModified(bool modified) { modified_ = modified; }
    ParallelStatement& statement() { return *statement_; }
    bool hasStatement() const { return statement_.has_value(); }
    // Exchanges the page's controls and the fields; false when it fails.
    bool updateData(bool save);

private:
    unsigned templateId_;
    long operationNameId_;
    long builtInId_;
    bool modified_ = false;
    bool started_ = false;
    std::optional<ParallelStatement> statement_;
    TaskStatement edited_;
    TaskStatement validated_;
    QPointer<DialogPage> page_;
};
