// ZELS_Lschema's collection from the target's dictionary: the database-wide
// group (tablespaces, users, public synonyms) and a schema (its row, then
// every kind its flags select, the chosen objects or all of the owner's),
// and the list of the target's owners for the collection set-up.
#include <cassert>
#include <string>
#include <vector>

#include "zeco_collect.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_signal.h"
#include "zels_kinds.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zesc_ddl.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zeso_msgids.h"
#include "zest_visible.h"
#include "zeut_workbench.h"

namespace {

constexpr long kCollectedSchemaStatus = ZEOB_K_STATUS_COMMITTED | ZEOB_K_STATUS_INCOMPLETE | ZEOB_K_STATUS_INVALID;

}  // namespace

ZELS_CollectWord ZELS_Lschema::Cluster_stats(long f)
{
    ZELS_CollectWord s;
    if (f & ZELS_K_ANALYZE)
        s |= ZELS_W_ANALYZE;
    else if (f & ZELS_K_OWN_STATS)
        s |= ZELS_W_OWN_STATS;
    if (f & ZELS_K_CLUSTER_ESTIMATE)
        s |= ZELS_W_ESTIMATE;
    else if (f & ZELS_K_CLUSTER_COMPUTE)
        s |= ZELS_W_COMPUTE;
    if (f & ZELS_K_CLUSTER_OPTION)
        s |= ZELS_W_CLUSTER_OPTION;
    if (f & ZELS_K_CLUSTERS)
        s |= ZELS_W_CLUSTERS;
    return s;
}

ZELS_CollectWord ZELS_Lschema::Table_stats(long f)
{
    ZELS_CollectWord s;
    if (f & ZELS_K_ANALYZE)
        s |= ZELS_W_ANALYZE;
    else if (f & ZELS_K_OWN_STATS)
        s |= ZELS_W_OWN_STATS;
    if (f & ZELS_K_TABLE_ESTIMATE)
        s |= ZELS_W_ESTIMATE;
    else if (f & ZELS_K_TABLE_COMPUTE)
        s |= ZELS_W_COMPUTE;
    if (f & ZELS_K_TABLE_OPTION_2)
        s |= ZELS_W_TABLE_OPTION_2;
    if (f & ZELS_K_TABLE_OPTION_1)
        s |= ZELS_W_TABLE_OPTION_1;
    if (f & ZELS_K_TABLES)
        s |= ZELS_W_TABLES;
    return s;
}

void ZELS_Lschema::Collect()
{
    const unsigned long w = Mod() | ZEOB_K_MOD_ADDED | ZEOB_K_MOD_DEPENDENTS;
    if (Is_database_wide()) {
        Collect_database_wide(w);
    } else if (Flag_is_set(ZELS_K_KINDS | ZELS_K_ANALYZE | ZELS_K_OWN_STATS)) {
        Collect_schema(w);
    }
    zeut_refresh();
}

void ZELS_Lschema::Collect_database_wide(unsigned long w)
{
    zeut_wip_message(ZESC_MSG_DATABASE_COLLECT, ZEST_String(""), ZEST_String(""), ZEST_String(""), ZEST_String(""),
                     ZEST_String(""));
    for (long bit : ZELS_COLLECT_ORDER) {
        const ZELS_Kind* kind = zels_kind(bit);
        assert(kind != nullptr && kind->collect != nullptr);
        if (kind->databaseWide && Flag_is_set(kind->collectBits))
            kind->collect(*this, w);
    }
    ThrowWhenPending();
}

unsigned long ZELS_Lschema::Collect_row(unsigned long w)
{
    zeut_wip_message(ZESC_MSG_SCHEMA_INSERT, zesc_sql_name(Name()));
    const bool exists = Exists(0) != 0;
    if (exists && Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        Delete(1);
        w &= ~ZEOB_K_MOD_REPLACE;
    }
    if (exists && !Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        // Collected again: the row completes without the replace bit; only
        // the tables and views are collected again (re-collected as updates
        // unless their replacement is asked for).
        Select();
        StatusOr(kCollectedSchemaStatus);
        SetSessionIncomplete(1);
        Update();
        if (Flag_is_set(ZELS_K_KINDS))
            Flags((Flags() & ~ZELS_K_KINDS) | ZELS_K_TABLES);
        if (Mod_is_set(ZELS_K_MOD_REPLACE_TABLES))
            w |= ZEOB_K_MOD_REPLACE;
        return w;
    }
    FlagsOr(ZELS_K_KINDS);
    StatusOr(kCollectedSchemaStatus);
    SetSessionIncomplete(1);
    ZEOB_Base::Insert();
    return w;
}

void ZELS_Lschema::Collect_schema(unsigned long w)
{
    w = Collect_row(w);
    for (long bit : ZELS_COLLECT_ORDER) {
        const ZELS_Kind* kind = zels_kind(bit);
        if (!kind->databaseWide && Flag_is_set(kind->collectBits))
            kind->collect(*this, w);
    }
    Clear_status(ZEOB_K_STATUS_INCOMPLETE);
    SetSessionIncomplete(0);
    if (ZEMM_Message::FaultCount() == 0)
        Clear_status(ZEOB_K_STATUS_INVALID);
    ThrowWhenPending();
}

void ZELS_Lschema::GetTargetSchemas(ZELI_List& items)
{
    const std::string view = ZECO_TargetSession::TargetView("SYS.DBA_OBJECTS");
    ZEDB_ReadOnlyTargetTxn txn;
    std::vector<ZEST_String> owners;
    {
        ZEST_String owner;
        ZEDB_Values binds{};
        ZEDB_Values results{&owner};
        const ZEST_String sql(("SELECT DISTINCT(OWNER) FROM " + view + " ORDER BY OWNER").c_str());
        txn.OpenStream(sql, binds, results);
        while (txn.Select() == ZEDB_K_ROW) {
            // A name that holds a zero byte ends there for this tool: what
            // came before it would stand for another owner (or for none), so
            // the owner is left out by name with its objects.
            if (txn.TextCut()) {
                zemm_signal(ZESO_MSG_OWNER_ZERO_BYTE, zest_visible(std::string_view(txn.CutText())).c_str(),
                            zest_visible(owner));
                continue;
            }
            owners.push_back(owner);
        }
        txn.CloseStream();
    }
    const ZEST_String count_sql(
        ("SELECT COUNT(*) FROM " + view + " WHERE OWNER=:1 AND (OBJECT_TYPE='TABLE' OR OBJECT_TYPE='VIEW')").c_str());
    for (const ZEST_String& owner : owners) {
        if (owner.View() == "PUBLIC")
            continue;
        ZEVA_Int count(0);
        ZEST_String bound(owner);
        txn.Select(count_sql, ZEDB_Values{&bound}, ZEDB_Values{&count});
        auto* item = new ZECO_CollectItem(owner);
        item->ChildCount(count.IsMissing() ? 0 : count.Int());
        zesc_append(items, item, ZELI_DEFAULT_ACTION);
    }
    txn.Commit();
}
