// The session objects' message id table: every id they name has a text in
// the catalogue, and no id has two names.
#include "ze_msgids_check.h"

TEST(SessionMessageIds, EveryNamedIdHasATextAndOneName)
{
    ze_expect_message_ids(ZE_INCLUDE_DIR "/zess_msgids.h", 40);
}
