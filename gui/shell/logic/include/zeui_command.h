// The command error pattern: every user action that calls into the
// libraries runs through ZEUI_Command, which runs the action, turns whatever
// it throws into one message with the action's context message, and
// decides by a fixed table which failures the user may retry, which only
// end the action and which end the program.
//
//     ZEUI_Command(ZEUI_MSG_CTX_SAMPLE).Run([&] { ... the action ... });
//
// The table, in catch order (ctx = the context message's text):
//
//   caught                      saved status  message (style)            afterwards
//   ZEEX_CException             7003          23011 ctx, text (0x810)    the program ends
//   ZEEX_Error                  its status    23012 ctx (0x810)          the program ends
//   ZEEX_Exception 7011         7011          23013 ctx (0x480)          cancel flag cleared first;
//                                                                        then by the button
//   other ZEEX_Exception        its status    23012 ctx (S adjusted)     by the button
//   std::exception (framework)  23019         23019 what() (0x810)       the program ends
//   anything else               23014         23014 (0x810)              the program ends
//
// By the button of a recoverable error: Abort ends the program; Retry runs
// the action again (after the retry hook: a handler holding a transaction
// rolls it back and starts a new one); Ignore, 5024, and Escape or the
// close box (2) give the action up: an Escape never repeats an action.
//
// A processor fault is not an exception on this platform: the foundation's
// fault handler writes the report (with the running command's context) to
// the standard error stream and the start log and aborts the process.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "zest_string.h"
#include "zeui_message.h"

// What the pattern caught.
enum class ZEUI_Caught { Fault, Error, Cancel, Recoverable, Framework, Other };

// How the pattern reports what it caught.
struct ZEUI_ErrorReport {
    ZEUI_Caught caught = ZEUI_Caught::Other;
    long savedStatus = 0;
    long message = 0;
    uint32_t style = 0;
    // The program ends whatever is clicked.
    bool endsProgram = false;
    // The cancel flag is cleared before the message is shown.
    bool clearsCancel = false;
    // A recoverable error: the clicked button decides.
    bool byButton = false;
    ZEST_String text;
};

// The report of the exception being handled (call it inside a catch
// block) for a command with that context message and button set.
ZEUI_ErrorReport zeui_error_report(long context, uint32_t buttons);

// Most characters of a framework exception's text in message 23019.
inline constexpr std::size_t ZEUI_FRAMEWORK_TEXT_MAX = 254;

class ZEUI_Command {
public:
    // Abort, Retry and Ignore unless the handler says otherwise.
    static constexpr uint32_t kDefaultButtons = ZEUI_MB_ABORT | ZEUI_MB_RETRY | ZEUI_MB_IGNORE;

    explicit ZEUI_Command(long context, uint32_t buttons = kDefaultButtons);

    // Runs before each retry of the action.
    ZEUI_Command& OnRetry(std::function<void()> reset);
    // The workbench start's deviation: a ZEEX_Error is shown with the start
    // log appended (0x20000810) and ends the program; any other
    // ZEEX_Exception, a cancel included, is shown as 23012 (0x810) and only
    // ends the action (no retry, the cancel flag kept). startLog is the
    // start log's path as the action records it (empty while it has not),
    // read when the error is shown; it outlives the command.
    ZEUI_Command& WorkbenchStart(const std::string& startLog);
    // The status the program ends with when the pattern ends it
    // (default ZEUI_EXIT_ENDED).
    ZEUI_Command& EndStatus(int status);

    // Runs the action under the pattern; true when it ended without an
    // exception (the saved status is then 7083). Sets the saved status to
    // 7083 at each start and to the caught status on failure.
    bool Run(const std::function<void()>& action);

    // The report and the button of the last failure (the last run).
    const ZEUI_ErrorReport& LastReport() const { return m_report; }
    long LastAnswer() const { return m_answer; }

private:
    // Shows the report; true when the action must run again.
    bool Handle();

    long m_context;
    uint32_t m_buttons;
    std::function<void()> m_reset;
    // The workbench start's log (null: the command is no workbench start).
    const std::string* m_startLog = nullptr;
    int m_endStatus;
    ZEUI_ErrorReport m_report;
    long m_answer = 0;
};
