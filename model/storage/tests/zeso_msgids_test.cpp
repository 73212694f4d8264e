// The storage objects' message id table: every id they name has a text in
// the catalogue, and no id has two names.
#include "ze_msgids_check.h"

TEST(StorageMessageIds, EveryNamedIdHasATextAndOneName)
{
    ze_expect_message_ids(ZE_INCLUDE_DIR "/zeso_msgids.h", 30);
}
