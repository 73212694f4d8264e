// The command error pattern (see zeui_command.h).
#include "zeui_command.h"

#include <exception>
#include <string>
#include <vector>

#include "zeex_exception.h"
#include "zeui_exit.h"
#include "zeui_frontend.h"
#include "zeui_msgids.h"
#include "zeut_workbench.h"

namespace {

// Runs an action for the user interface and turns whatever it throws into a report, a message box
// and a decision. Run calls the action and, on an exception, has zeui_error_report classify it;
// Handle then shows the box and decides between quitting, trying again and giving up. Run returns
// true only when the action finished, and loops only on Retry. A shared stack of contexts follows
// nested commands, so an inner one hands back the outer one's context when it ends.
constexpr uint32_t kFatalStyle = ZEUI_MB_ABORT | ZEUI_MB_STOP;
constexpr uint32_t kCancelStyle = ZEUI_MB_CONTINUE | ZEUI_MB_EXCLAMATION;
constexpr long kFaultStatus = 7003;

ZEST_String ContextText(long context)
{
    return zeui_message_text(context);
}

// Fills the fields that follow from the kind of exception. Fault, Error, Framework and Other end
// the program whatever button is pressed; for Cancel and Recoverable the button decides. The
// caller still has to set the text.
ZEUI_ErrorReport Report(ZEUI_Caught caught, long status, long message, uint32_t style)
{
    ZEUI_ErrorReport r;
    r.caught = caught;
    r.savedStatus = status;
    r.message = message;
    r.style = style;
    r.endsProgram = caught == ZEUI_Caught::Fault || caught == ZEUI_Caught::Error || caught == ZEUI_Caught::Framework ||
        caught == ZEUI_Caught::Other;
    r.byButton = !r.endsProgram;
    r.clearsCancel = caught == ZEUI_Caught::Cancel;
    return r;
}

// The framework's text, cut to the message's limit at a character's start.
ZEST_String FrameworkText(const char* what)
{
    // Constructing a std::string from a null pointer is undefined, so null becomes an empty text.
    std::string text(what != nullptr ? what : "");
    if (text.size() > ZEUI_FRAMEWORK_TEXT_MAX) {
        std::size_t cut = ZEUI_FRAMEWORK_TEXT_MAX;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If the limit falls on the third
        // byte of a character, cut moves back two places to its first byte and the whole character
        // is dropped.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return ZEST_String(std::string_view(text));
}

// The contexts of the commands running (nested while a long one pumps):
// the innermost one names the action in a fault's report.
class FaultContext {
public:
    explicit FaultContext(const ZEST_String& text)
    {
        Stack().push_back(text);
        ZEEX_CException::Context(text.Text());
    }
    // Puts back the context of the enclosing command, or null when this was the outermost one.
    // This relies on contexts ending in the reverse order of their start.
    ~FaultContext()
    {
        Stack().pop_back();
        ZEEX_CException::Context(Stack().empty() ? nullptr : Stack().back().Text());
    }
    // A copy would pop the stack a second time, so copying is ruled out.
    FaultContext(const FaultContext&) = delete;
    FaultContext& operator=(const FaultContext&) = delete;

private:
    static std::vector<ZEST_String>& Stack()
    {
        // Allocated once and never deleted, so it can still be used while other static objects are
        // being destroyed at exit.
        static std::vector<ZEST_String>* stack = new std::vector<ZEST_String>();
        return *stack;
    }
};

}  // namespace

// Must be called from inside a catch block: it rethrows the current exception to find its type,
// and a bare throw with none active ends the process.
ZEUI_ErrorReport zeui_error_report(long context, uint32_t buttons)
{
    try {
        throw;
    } catch (const ZEEX_CException& e) {
        ZEUI_ErrorReport r = Report(ZEUI_Caught::Fault, kFaultStatus, ZEUI_MSG_FAULT, kFatalStyle);
        r.text = zeui_message_text(ZEUI_MSG_FAULT, ContextText(context), e.Message());
        return r;
    } catch (const ZEEX_Error& e) {
        ZEUI_ErrorReport r = Report(ZEUI_Caught::Error, e.Status(), ZEUI_MSG_FAILED, kFatalStyle);
        r.text = zeui_message_text(ZEUI_MSG_FAILED, ContextText(context));
        return r;
    } catch (const ZEEX_Exception& e) {
        // A cancel gets its own message and a fixed style; the buttons passed in count only for
        // the recoverable case.
        const bool cancel = e.Status() == ZEEX_CANCELLED;
        ZEUI_ErrorReport r = cancel
            ? Report(ZEUI_Caught::Cancel, e.Status(), ZEUI_MSG_CANCELLED, kCancelStyle)
            : Report(ZEUI_Caught::Recoverable, e.Status(), ZEUI_MSG_FAILED, ZEUI_MessageStyle::Recoverable(buttons));
        r.text = zeui_message_text(r.message, ContextText(context));
        return r;
    } catch (const std::exception& e) {
        ZEUI_ErrorReport r = Report(ZEUI_Caught::Framework, ZEUI_MSG_FRAMEWORK, ZEUI_MSG_FRAMEWORK, kFatalStyle);
        r.text = zeui_message_text(ZEUI_MSG_FRAMEWORK, FrameworkText(e.what()));
        return r;
    } catch (...) {
        ZEUI_ErrorReport r = Report(ZEUI_Caught::Other, ZEUI_MSG_UNEXPECTED, ZEUI_MSG_UNEXPECTED, kFatalStyle);
        r.text = zeui_message_text(ZEUI_MSG_UNEXPECTED);
        return r;
    }
}

ZEUI_Command::ZEUI_Command(long context, uint32_t buttons)
    : m_context(context), m_buttons(buttons), m_endStatus(ZEUI_EXIT_ENDED)
{ }

// The reset runs only after the user chose Retry, before the next attempt. It should undo what the
// failed attempt left behind.
ZEUI_Command& ZEUI_Command::OnRetry(std::function<void()> reset)
{
    m_reset = std::move(reset);
    return *this;
}

// Keeps only the address, so the string must live until Run has returned. A null m_startLog means
// this is not a start command.
ZEUI_Command& ZEUI_Command::WorkbenchStart(const std::string& startLog)
{
    m_startLog = &startLog;
    return *this;
}

ZEUI_Command& ZEUI_Command::EndStatus(int status)
{
    m_endStatus = status;
    return *this;
}

bool ZEUI_Command::Run(const std::function<void()>& action)
{
    m_answer = 0;
    for (;;) {
        // Cleared before each attempt, so a status saved by a failed one does not carry over into
        // the retry.
        ZEEX_Exception::SavedStatus(ZEEX_SUCCESS);
        try {
            // Lives inside the try block, so it is already gone when the catch below runs; the
            // report takes its context from m_context instead.
            FaultContext context(ContextText(m_context));
            action();
            return true;
        } catch (...) {
            m_report = zeui_error_report(m_context, m_buttons);
        }
        // Called after the catch block has ended, so the exception is released before the box
        // opens.
        if (!Handle())
            return false;
        // Outside the try block: an exception from the reset is not reported here but leaves Run.
        if (m_reset)
            m_reset();
    }
}

// Returns true only when the action is to be run again.
bool ZEUI_Command::Handle()
{
    ZEUI_ErrorReport& r = m_report;
    // At a workbench start these three kinds share one failure message and ignore the button. An
    // Error still ends the program; a Cancel or Recoverable makes Run return false without a quit,
    // leaving the next step to the caller. The other kinds keep their report.
    if (m_startLog != nullptr &&
        (r.caught == ZEUI_Caught::Error || r.caught == ZEUI_Caught::Cancel || r.caught == ZEUI_Caught::Recoverable)) {
        const bool error = r.caught == ZEUI_Caught::Error;
        r.message = ZEUI_MSG_FAILED;
        r.text = zeui_message_text(ZEUI_MSG_FAILED, ContextText(m_context));
        r.style = kFatalStyle | (error ? ZEUI_MB_START_LOG : 0);
        r.endsProgram = error;
        r.byButton = false;
        r.clearsCancel = false;
    }
    ZEEX_Exception::SavedStatus(r.savedStatus);
    if (r.clearsCancel)
        zeut_clear_ctrl_c();
    m_answer = ZEUI_MessageBox(r.text, r.style, m_startLog != nullptr ? *m_startLog : std::string());
    if (r.endsProgram) {
        zeui_request_quit(m_endStatus);
        return false;
    }
    if (m_answer == ZEUI_ID_ABORT && r.byButton) {
        zeui_request_quit(m_endStatus);
        return false;
    }
    if (m_answer == ZEUI_ID_RETRY && r.byButton)
        return true;
    // Given up (Ignore, 5024, Escape, the close box, a cancel's Continue):
    // the status line no longer shows the action's progress as if it ran.
    zeut_wip_message(r.message, ContextText(m_context));
    return false;
}
