// The workload's message id table: every id it names has a text in the
// catalogue, and no id has two names.
#include "ze_msgids_check.h"

TEST(WorkloadMessageIds, EveryNamedIdHasATextAndOneName)
{
    ze_expect_message_ids(ZE_INCLUDE_DIR "/zewk_msgids.h", 8);
}
