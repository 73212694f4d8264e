// The rule engine's message id table: every id it names has a text in the
// catalogue, and no id has two names.
#include "ze_msgids_check.h"

TEST(RuleMessageIds, EveryNamedIdHasATextAndOneName)
{
    ze_expect_message_ids(ZE_INCLUDE_DIR "/zekb_msgids.h", 51);
}
