// A guarded step (see zeui_guarded_step.h).
#include "zeui_guarded_step.h"

#include "zeui_command.h"

// The command's report is read only after a failed run, to tell a cancel from the other failures.
// An empty reset installs no retry handler.
ZEUI_StepOutcome zeui_guarded_step(long context, const std::function<void()>& body, std::function<void()> reset)
{
    ZEUI_Command command(context);
    if (reset)
        command.OnRetry(std::move(reset));
    if (command.Run(body))
        return ZEUI_StepOutcome::Succeeded;
    return command.LastReport().caught == ZEUI_Caught::Cancel ? ZEUI_StepOutcome::Cancelled : ZEUI_StepOutcome::Failed;
}
