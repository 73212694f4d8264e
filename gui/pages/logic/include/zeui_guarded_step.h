// A guarded step of a workflow page: one piece of a page's action run under
// the shell's command error pattern (zeui_command.h: the catch order, the
// context message, the saved status, Abort/Retry/Ignore and 5024), with the
// outcome the page goes on by. A page's handler is a sequence of such steps;
// what a failed step means for the steps after it is the page's decision.
//
// GUI thread only.
#pragma once

#include <functional>

enum class ZEUI_StepOutcome {
    Succeeded,  // the saved status is 7083
    Cancelled,  // the user's cancel (7011): reported, the cancel flag cleared
    Failed,  // anything else: reported; the program may be ending
};

// Runs body under the pattern with context message `context` and the
// buttons Abort, Retry and Ignore; Retry runs reset (when given) and then
// body again from its first statement.
ZEUI_StepOutcome zeui_guarded_step(long context, const std::function<void()>& body, std::function<void()> reset = {});
