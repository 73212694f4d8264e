// ZEID_CvnIndex collection from the target's dictionary: one index (new:
// definition, segment figures and key columns read; stored: reloaded and
// rewritten) and every index of one table.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "zecn_column.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefm_family.h"
#include "zeid_index.h"
#include "zemm_message.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesm_names.h"
#include "zeut_workbench.h"

namespace {

// The largest cardinality an index holds (an unsigned 32-bit count).
constexpr double kLargestCardinality = 4294967295.0;

// The index's cardinality from DISTINCT_KEYS as the target gave it (its
// text: a count may pass any integer the client converts): whole up to the
// largest cardinality; beyond it that bound with warning 7851 naming the
// index; none (or no count) missing.
void Store_distinct_keys(ZEID_CvnIndex& index, const ZEST_String& keys, const ZEST_String& qualified)
{
    const std::string text(keys.View());
    char* end = nullptr;
    const double value = keys.IsMissing() != 0 ? -1.0 : std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !(value >= 0.0)) {
        index.AddrCardinality()->SetMissing();
        return;
    }
    if (value <= kLargestCardinality) {
        index.Cardinality(static_cast<unsigned long>(value));
        return;
    }
    index.Cardinality(static_cast<unsigned long>(kLargestCardinality));
    zemm_signal_bound(ZESC_MSG_DISTINCT_KEYS_BOUND, qualified, keys, ZEST_Arg(index.Cardinality(), "%lu"));
}

}  // namespace

void ZEID_CvnIndex::Collect()
{
    ZEDB_ReadWriteTargetTxn txn;
    if (!Exists(0)) {
        FlagsOr(ZEID_K_NEW);
        ModOr(ZEOB_K_MOD_DEPENDENTS);
    } else if (!Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        // A stored index of a table collected again is updated, never
        // inserted twice.
        FlagsClear(ZEID_K_NEW);
    }
    if (!Flag_is_set(ZEID_K_NEW))
        Select();
    zeut_refresh();
    ZEST_String qualified;
    zesm_build_sql_name(qualified, Lschema_name(), Name(), 0);
    if (!Flag_is_set(ZEID_K_NEW) && Flag_is_set(ZEID_K_COMPUTE | ZEID_K_ROW_LIMIT))
        zeut_wip_message(ZESC_MSG_INDEX_STATS, qualified);
    else
        zeut_wip_message(ZESC_MSG_INDEX_COLLECT, qualified);
    PerformAnalyze();
    zeut_refresh();
    CollectSchema();
    zeut_refresh();
    CollectStats();
    zeut_refresh();
    if (!Flag_is_set(ZEID_K_NO_STORE)) {
        if (!Flag_is_set(ZEID_K_NEW)) {
            ZEID_Index::Update();
        } else {
            // A new index is not validated yet, whatever status its table
            // passed on: its validation links it to its segment, so the
            // storage collected with it is kept.
            StatusOr(ZEOB_K_STATUS_INVALID);
            Insert();
        }
    }
    txn.Commit();
}

void ZEID_CvnIndex::CollectStats()
{
    if (Flag_is_set(ZEID_K_ANA_STATS))
        CollectANAStats();
    else if (Flag_is_set(ZEID_K_ZE_STATS))
        CollectZEStats();
}

void ZEID_CvnIndex::CollectSchema()
{
    if (!Flag_is_set(ZEID_K_NEW))
        return;
    ZEDB_ReadOnlyTargetTxn txn;
    ZEST_String owner, table, tableType, uniqueness, keys;
    ZEFM_ExtentSizes extents;
    ZEDB_Values binds{AddrLschema_name(), AddrName()};
    ZEDB_Values results{&owner,     &table,     &tableType, &uniqueness,          AddrNum(1),
                        AddrNum(2), AddrNum(3), &keys,      AddrTablespace_name()};
    const std::string columns = "TABLE_OWNER, TABLE_NAME, TABLE_TYPE, UNIQUENESS, INI_TRANS, MAX_TRANS, PCT_FREE, "
                                "DISTINCT_KEYS, TABLESPACE_NAME";
    const std::string where =
        " FROM " + ZECO_TargetSession::TargetView("SYS.DBA_INDEXES") + " WHERE OWNER = :1 AND INDEX_NAME = :2";
    zeob_require_row(zesc_select_definition(txn, columns, where, binds, results, m_segment, extents));
    ZEST_String qualified;
    zesm_build_sql_name(qualified, Lschema_name(), Name(), 0);
    Store_distinct_keys(*this, keys, qualified);
    extents.Store(m_segment.AddrStorage_initial(), m_segment.AddrStorage_next(), qualified);
    zesc_collect_segment_size(txn, *this, m_segment, qualified);
    m_segment.Segment_type(ZESG_INDEX);
    m_segment.Storage(1);
    if (tableType.View() == "TABLE") {
        Table_lschema_name(owner);
        Table_name(table);
        Cluster(0);
    } else if (tableType.View() == "CLUSTER") {
        Cluster_lschema_name(owner);
        Cluster_name(table);
        Index_type(ZEID_ON_CLUSTER);
        Cluster(0);
    }
    if (uniqueness.View() == "NONUNIQUE")
        Duplicates(1);
    else if (uniqueness.View() == "UNIQUE")
        Duplicates(0);
    if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS))
        CollectKeyColumns();
    txn.Commit();
}

void ZEID_CvnIndex::CollectKeyColumns()
{
    ZEDB_ReadOnlyTargetTxn txn;
    // In the key's order (COLUMN_POSITION): the positions stored are the
    // list's order. DESCEND ("ASC" or "DESC") gives the column's direction.
    const ZEDB_Statement& sql = ZECO_TargetSession::Statement(
        "SELECT A.COLUMN_NAME, B.DATA_TYPE, B.DATA_LENGTH, A.DESCEND FROM " +
        ZECO_TargetSession::TargetView("SYS.DBA_IND_COLUMNS") + " A, " +
        ZECO_TargetSession::TargetView("SYS.DBA_TAB_COLUMNS") +
        " B WHERE A.INDEX_OWNER = :1 AND A.INDEX_NAME = :2 AND A.TABLE_OWNER = :3 AND "
        "A.TABLE_NAME = :4 AND B.OWNER = A.TABLE_OWNER AND B.TABLE_NAME = A.TABLE_NAME AND "
        "B.COLUMN_NAME = A.COLUMN_NAME ORDER BY A.COLUMN_POSITION ASC");
    ZEST_String name, datatype, descend;
    ZEVA_Int length(-999);
    ZEDB_Values binds{AddrLschema_name(), AddrName(), AddrTable_lschema_name(), AddrTable_name()};
    ZEDB_Values results{&name, &datatype, &length, &descend};
    txn.OpenStream(sql, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        auto column = std::make_unique<ZEID_Index_column>();
        column->Column_name(name);
        column->Datatype(ZECN_CvnColumn::Get_datatype(datatype));
        column->Size(length.Int());
        column->Descending(descend.View() == "DESC" ? 1 : 0);
        zesc_append(Columns(), column.release(), ZELI_REFERENCE);
    }
    txn.CloseStream();
    txn.Commit();
}

void ZEID_CvnIndex::CollectTargetIndexes()
{
    ZEDB_ReadOnlyTargetTxn txn;
    ZEOB_IntervalCommit commits;
    // The names are listed first: each index is collected with statements
    // of its own.
    struct Found {
        ZEST_String name, type;
    };
    std::vector<Found> found;
    {
        ZEST_String name, type;
        ZEDB_Values binds{AddrLschema_name(), AddrTable_name()};
        ZEDB_Values results{&name, &type};
        // Left out: the indexes that back a key of this very table (named
        // like the key), which the key's collection brings.
        txn.OpenStream(ZECO_TargetSession::Statement(
                           "SELECT INDEX_NAME, TABLE_TYPE FROM " + ZECO_TargetSession::TargetView("SYS.DBA_INDEXES") +
                           " WHERE OWNER = :1 AND TABLE_NAME = :2 AND TABLE_OWNER = :1 AND INDEX_NAME NOT "
                           "IN (SELECT CONSTRAINT_NAME FROM " +
                           ZECO_TargetSession::TargetView("SYS.DBA_CONSTRAINTS") +
                           " WHERE OWNER = :1 AND TABLE_NAME = :2) ORDER BY INDEX_NAME ASC"),
                       binds, results);
        while (txn.Select() == ZEDB_K_ROW) {
            // A name longer than the repository keeps is left out by name.
            if (zefm_name_fits("index", Lschema_name(), name, static_cast<unsigned long>(NameLength())))
                found.push_back({name, type});
        }
        txn.CloseStream();
    }
    for (const Found& f : found) {
        ZEID_CvnIndex index(*this);
        index.Mod(Mod());
        index.Status(Status());
        index.Name(f.name);
        if (f.type.View() == "CLUSTER")
            index.Index_type(ZEID_ON_CLUSTER);
        index.Position(commits.Counted());  // the row number in the table, from 0
        // An index with a size or a name in its definition the repository
        // cannot hold is left out by name (its message pending); the others
        // are collected.
        try {
            index.Collect();
        } catch (const ZEEX_Error& e) {
            ZEST_String shown;
            zesm_build_sql_name(shown, Lschema_name(), f.name, 0);
            if (!zefm_left_out(e, "index", shown))
                throw;
            continue;
        }
        commits.After();
    }
    zeob_checkpoint_commit();
    txn.Commit();
}
