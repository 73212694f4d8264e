// Message boxes of the distribution object model, through a replaceable hook.
//
// The object model asks the user in a few places (the exit and "Continue?"
// boxes of the error handler, the language set-up). It never draws a window
// itself: it hands the text, the buttons and the default answer to the prompt
// hook. A GUI installs a hook that shows a real box; without one the default
// hook writes the text to the standard error stream and answers the default.
#pragma once

#include <functional>
#include <string>

enum class OMPromptButtons { Ok, YesNo, RetryCancel };
enum class OMPromptIcon { Information, Stop, Question };
enum class OMPromptAnswer { Ok, Yes, No, Retry, Cancel };

struct OMPrompt {
    std::string text;
    OMPromptButtons buttons = OMPromptButtons::Ok;
    OMPromptIcon icon = OMPromptIcon::Information;
    OMPromptAnswer defaultAnswer = OMPromptAnswer::Ok;
};

using OMPromptHook = std::function<OMPromptAnswer(const OMPrompt&)>;

// Installs `hook` for every later prompt of the process; an empty hook puts
// the default back. Not synchronised: install it before worker threads run.
void omSetPromptHook(OMPromptHook hook);

// Asks through the installed hook and returns its answer. The default hook
// logs "Kitvane: <text>" on standard error and answers `prompt.defaultAnswer`.
OMPromptAnswer omPrompt(const OMPrompt& prompt);
