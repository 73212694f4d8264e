// Validation of tables and views: the owner name against the schema the
// table was collected through, the segment of a table that is not in a
// cluster, and the walk over a schema's tables.
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesc_validate.h"
#include "zesm_names.h"
#include "zetb_table.h"
#include "zeut_workbench.h"

void ZETB_Table::Validate()
{
    if (!Status_is_set(ZEOB_K_STATUS_INVALID))
        return;
    zesc_validate(*this, [this] { zesc_take_default_owner(*this); });
}

void ZETB_CvnTable::Validate()
{
    if (!Status_is_set(ZEOB_K_STATUS_INVALID))
        return;
    ZETB_Table::Validate();
    if (Table_type() == ZETB_TABLE && Cluster_name().IsNotEmpty() && Cluster_schema_name().IsEmpty())
        Cluster_schema_name(Default_lschema_name());
    // A view has no segment, a clustered table lives in its cluster's.
    if (Table_type() != ZETB_TABLE || Cluster_name().IsNotEmpty())
        return;
    zesc_validate(*this, [this] { zesc_link_segment(*this, m_segment, ZESG_TABLE); });
}

void ZETB_Table::ValidateRepositoryTables(long statusMask)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_IntervalCommit commits;
    // The rows are listed first: each table is rewritten as it is validated.
    for (const zesc_listed_t& row : zesc_list_children(Lschema(), Type())) {
        std::unique_ptr<ZETB_Table> table(static_cast<ZETB_Table*>(Clone()));
        table->Table(row.id);
        table->Name(row.name);
        table->Lschema_name(row.owner);
        ZEST_String qualified;
        zesm_build_sql_name(qualified, row.owner, row.name, 0);
        table->Mod(Mod());
        table->Status(0);
        if (statusMask != 0) {
            // The object row: the status, and the kind its message names.
            table->SelectById();
            if ((table->Status() & statusMask) == 0) {
                zeut_wip_message(table->Is_table() ? ZESC_MSG_TABLE_VALIDATE : ZESC_MSG_VIEW_VALIDATE, qualified);
                continue;
            }
        }
        commits.Before();
        table->Select(0, 0);
        zeut_wip_message(table->Is_table() ? ZESC_MSG_TABLE_VALIDATE : ZESC_MSG_VIEW_VALIDATE, qualified);
        table->StatusOr(ZEOB_K_STATUS_INVALID);
        table->Update();
        table->Purge();
    }
    txn.Commit();
}
