// The task dialog base: task operations and parameter helpers.
#include "dpk_dialog.h"

#include <strings.h>

#include "dpk_app.h"
#include "om_message.h"
#include "om_nls.h"
#include "om_parameter.h"
#include "om_prompt.h"

// Carries a task dialog from saved state to fields and back, with object model work run through
// runTask. It holds the task lock while the work runs and turns any exception into a report and
// false; the lock is already released when the report is made, since unwinding leaves the try
// block first. InitializeTask must come before GetTaskState, which needs the statement it sets up.
// Derived dialogs move their values in loadFromStatement and storeToStatement, using the parameter
// helpers at the end.
bool runTask(const char* file, int line, const std::function<bool()>& work)
{
    try {
        TaskLock lock;
        return work();
    } catch (const OMMessage& message) {
        message.report(0);
    } catch (const std::exception& error) {
        omReportError(OMMessage::where(file, line) + error.what(), 0);
    } catch (...) {
        omReportError(OMMessage::where(file, line) + "unknown exception", 0);
    }
    return false;
}

DialogPage::DialogPage(DPKDialog& owner, const zeqtui::Catalogue& catalogue, int templateId, QWidget* parent)
    : Page(catalogue, templateId, parent), owner_(owner)
{ }

void DialogPage::doDataExchange(zeqtui::DataExchange& dx)
{
    owner_.doDataExchange(dx);
}

DPKDialog::DPKDialog(unsigned templateId, long operationNameId, long builtInId)
    : templateId_(templateId), operationNameId_(operationNameId), builtInId_(builtInId)
{
    // Remembers whether the object model was initialised: the task operations refuse to run
    // without it, and the destructor calls omTerminate only to match a successful omInitialize.
    started_ = runTask(__FILE__, __LINE__, [] {
        omInitialize(objectObserverHook(&DPKApp::instance().observer()), nullptr, "", 0);
        return true;
    });
}

DPKDialog::~DPKDialog()
{
    // The page goes first because it holds a reference to this dialog and calls back into it.
    if (page_)
        delete page_.data();
    if (!started_)
        return;
    runTask(__FILE__, __LINE__, [this] {
        // The statement objects are released before the object model is shut down, so none of them
        // outlives it.
        statement_.reset();
        edited_ = TaskStatement();
        validated_ = TaskStatement();
        omTerminate();
        return true;
    });
}

bool DPKDialog::create(QWidget* parent)
{
    if (page_)
        return true;
    // The page is built from the application's catalogue, which exists only after a successful
    // start.
    if (!DPKApp::instance().started())
        return false;
    try {
        page_ = new DialogPage(*this, DPKApp::instance().catalogue(), static_cast<int>(templateId_), parent);
    } catch (const std::exception&) {
        return false;
    }
    // The members' initial values go to the controls before onInitDialog, so a derived dialog
    // starts from a filled page.
    page_->updateData(false);
    if (!onInitDialog()) {
        delete page_.data();
        return false;
    }
    return true;
}

bool DPKDialog::updateData(bool save)
{
    return page_ && page_->updateData(save);
}

bool DPKDialog::InitializeTask(const zeole::Variant& state)
{
    if (!started_)
        return false;
    return runTask(__FILE__, __LINE__, [&] {
        // The previous statement is let go before edited_ makes the next one.
        statement_.reset();
        long gone = 0;
        statement_ = edited_.statement(state, BuiltInOperation(builtInId_), &gone);
        // Said before the new task shows, so that nobody takes it for the
        // saved one.
        if (gone != 0)
            omPrompt({omMessage(OM_MSG_TASK_GONE, gone).text(), OMPromptButtons::Ok, OMPromptIcon::Information,
                      OMPromptAnswer::Ok});
        const bool loaded = loadFromStatement();
        // The modified mark is cleared only after a successful load.
        if (loaded)
            modified_ = false;
        return loaded;
    });
}

bool DPKDialog::GetTaskState(zeole::Variant* out)
{
    if (!started_ || !statement_ || !out)
        return false;
    return runTask(__FILE__, __LINE__, [&] {
        // The operation is set before the fields are stored, because setStringParameter looks up
        // its formal parameters in the statement's operation.
        statement_->setOperation(BuiltInOperation(builtInId_));
        if (!storeToStatement())
            return false;
        statement_->taskState(out);
        modified_ = false;
        return true;
    });
}

bool DPKDialog::Validate(const zeole::Variant& state, zeole::Variant* out)
{
    if (!started_ || !out)
        return false;
    return runTask(__FILE__, __LINE__, [&] {
        // Works on validated_ and not on edited_, so checking a saved state leaves the task shown
        // in the dialog alone. An empty state names no operation, so the built-in one is set.
        ParallelStatement statement = validated_.statement(state);
        if (state.IsEmpty())
            statement.setOperation(BuiltInOperation(builtInId_));
        zeole::Variant text;
        const int generated = statement.generateTcl(text);
        // The result's type depends on the outcome: plain text on success, an array holding that
        // one text on failure.
        if (generated)
            *out = text;
        else
            *out = zeole::Variant(zeole::SafeArray::Vector(zeole::VarType::BStr, {text}));
        return generated != 0;
    });
}

void DPKDialog::removeParameters()
{
    // Walks a separate list of the parameters, so that removing them from the statement does not
    // disturb the loop. A statement must be set.
    ActualParameterList parameters;
    statement_->actualParameters(parameters);
    for (const ActualParameter& parameter : parameters)
        statement_->removeActualParameter(parameter);
}

std::string DPKDialog::stringParameter(long nameId) const
{
    const std::string name = nlsString(nameId);
    ActualParameterList parameters;
    statement_->actualParameters(parameters);
    // Names are compared without regard to case and the first match wins. An absent parameter and
    // an empty value both give an empty string.
    for (const ActualParameter& parameter : parameters) {
        if (::strcasecmp(parameter.formalParameter().parameterName().c_str(), name.c_str()) == 0)
            return StringParameter(parameter).value();
    }
    return "";
}

void DPKDialog::setStringParameter(long nameId, const std::string& value)
{
    StringParameter parameter(0);
    // Adds a parameter without looking for one of the same name, so storing the same name again
    // calls for removeParameters() first.
    statement_->addActualParameter(parameter);
    const FormalParameter formal = statement_->operation().formalParameter(nlsString(nameId));
    parameter.setFormalParameter(formal);
    parameter.setValue(value);
}
