// Row operations shared by the session's element objects.
#include "zess_rows.h"

#include "zedb_txn.h"
#include "zeob_base.h"
#include "zeut_workbench.h"

// Stores or deletes an object's row inside a transaction of its own scope; the calls qualified
// with ZEOB_Base bypass overrides in derived classes, which may therefore call these functions
// without recursion.
void zess_insert_replacing(ZEOB_Base& object)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (object.Exists(0) && object.Mod_is_set(ZEOB_K_MOD_REPLACE))
        object.Delete(0);
    object.ZEOB_Base::Insert();
    txn.Commit();
}

void zess_delete_row(ZEOB_Base& object, long flag, long progress_id)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (flag)
        zeut_wip_message(progress_id, object.Name());
    object.ZEOB_Base::Delete(flag);
    txn.Commit();
}
