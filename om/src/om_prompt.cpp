// The prompt hook: the one place where the object model's message boxes go.
#include "om_prompt.h"

#include <cstdio>
#include <utility>

namespace {

OMPromptHook& hookSlot()
{
    static OMPromptHook hook;
    return hook;
}

}  // namespace

void omSetPromptHook(OMPromptHook hook)
{
    hookSlot() = std::move(hook);
}

OMPromptAnswer omPrompt(const OMPrompt& prompt)
{
    if (const OMPromptHook& hook = hookSlot())
        return hook(prompt);
    std::fprintf(stderr, "Kitvane: %s\n", prompt.text.c_str());
    return prompt.defaultAnswer;
}
