// The object model core's message id table: every id it names has a text in
// the catalogue, and no id has two names.
#include "ze_msgids_check.h"

TEST(ObjectMessageIds, EveryNamedIdHasATextAndOneName)
{
    ze_expect_message_ids(ZE_INCLUDE_DIR "/zeob_msgids.h", 20);
}
