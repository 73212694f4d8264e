// ZECL_CvnCluster collection from the target's dictionary: every cluster of
// an owner, one cluster (its definition, segment figures, hash function and
// expression, key columns, then its index), and the key columns of a
// cluster and of a clustered table.
#include <memory>
#include <string>
#include <vector>

#include "zecl_cluster.h"
#include "zecn_column.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zefm_family.h"
#include "zeid_index.h"
#include "zemm_message.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesm_names.h"
#include "zeut_workbench.h"

namespace { }  // namespace

// Lists the owner's cluster names, then collects each one in a fresh object copied from this one,
// which supplies the owner and the Mod bits. A failure that zefm_left_out accepts costs only that
// cluster; any other error leaves the method before the commits at its end.
void ZECL_CvnCluster::CollectTargetClusters()
{
    ZEDB_ReadOnlyTargetTxn target;
    ZEDB_ReadWriteRepositoryTxn repository;
    ZEOB_IntervalCommit commits;
    // The names are listed first: each cluster is collected with statements
    // of its own.
    std::vector<ZEST_String> names;
    {
        ZEST_String name;
        ZEDB_Values binds{AddrLschema_name()};
        ZEDB_Values results{&name};
        target.OpenStream(
            ZEST_String(("SELECT CLUSTER_NAME FROM " + ZECO_TargetSession::TargetView("SYS.DBA_CLUSTERS") +
                         " WHERE OWNER = :1 ORDER BY CLUSTER_NAME")
                            .c_str()),
            binds, results);
        while (target.Select() == ZEDB_K_ROW) {
            // A name longer than the repository keeps is left out by name.
            if (zefm_name_fits("cluster", Lschema_name(), name, static_cast<unsigned long>(NameLength())))
                names.push_back(name);
        }
        target.CloseStream();
    }
    for (const ZEST_String& name : names) {
        ZECL_CvnCluster cluster(*this);
        cluster.Mod(Mod());
        cluster.Name(name);
        cluster.Position(commits.Counted());
        // A cluster with a size or a name in its definition the repository
        // cannot hold is left out by name (its message pending); the others
        // are collected.
        try {
            cluster.Collect();
        } catch (const ZEEX_Error& e) {
            ZEST_String shown;
            zesm_build_sql_name(shown, Lschema_name(), name, 0);
            // An error that zefm_left_out does not accept is rethrown as it came and ends the
            // whole run, not just this cluster.
            if (!zefm_left_out(e, "cluster", shown))
                throw;
            continue;
        }
        // Reached only by clusters that were collected; the continue above bypasses it.
        commits.After();
    }
    target.Commit();
    zeob_checkpoint_commit();
    repository.Commit();
}

// ZELS_W_CLUSTERS marks the cluster as new and steers the whole method: a new one gets its
// definition from CollectSchema and an Insert, a known one is loaded by Select and gets an Update.
// The tests are on the flag and not on Exists, so a flag already set before the call takes the
// path of a new cluster.
void ZECL_CvnCluster::Collect()
{
    ZEDB_ReadWriteTargetTxn txn;
    Type(ZE_K_OBJ_CLUSTER);
    // The dependents bit goes with the new flag so that CollectSchema also reads the key columns.
    if (!Exists(0)) {
        FlagsOr(ZELS_W_CLUSTERS);
        ModOr(ZEOB_K_MOD_DEPENDENTS);
    }
    // CollectSchema returns at once for a known cluster, so its definition has to come from this
    // Select.
    if (!Flag_is_set(ZELS_W_CLUSTERS))
        Select();
    ZEST_String qualified;
    zesm_build_sql_name(qualified, Lschema_name(), Name(), 0);
    zeut_wip_message(ZESC_MSG_CLUSTER_COLLECT, qualified);
    PerformAnalyze();
    CollectSchema();
    CollectStats();
    // With ZELS_W_CLUSTER_NO_STORE set, the row is not written and the index is not collected; the
    // values stay in this object.
    if (!Flag_is_set(ZELS_W_CLUSTER_NO_STORE)) {
        if (Flag_is_set(ZELS_W_CLUSTERS))
            Insert();
        else
            Update();
        CollectIndex();
    }
    txn.Commit();
}

// Translates the cluster's flags into those of zesc_collect_indexes. Estimate wins over compute:
// with both set on a new cluster the result is ZEID_K_ROW_LIMIT with ZEID_K_NEW, without
// ZEID_K_COMPUTE.
void ZECL_CvnCluster::CollectIndex()
{
    long flags = 0;
    if (Flag_is_set(ZELS_W_ESTIMATE))
        flags = ZEID_K_ROW_LIMIT;
    else if (Flag_is_set(ZELS_W_COMPUTE))
        flags = ZEID_K_COMPUTE;
    if (Flag_is_set(ZELS_W_CLUSTERS))
        flags |= ZEID_K_NEW;
    zesc_collect_indexes(*this, flags, 0);
}

// ZELS_W_ANALYZE takes precedence when both flags are set; with neither, no figures are collected.
void ZECL_CvnCluster::CollectStats()
{
    if (Flag_is_set(ZELS_W_ANALYZE))
        CollectANAStats();
    else if (Flag_is_set(ZELS_W_OWN_STATS))
        CollectZEStats();
}

void ZECL_CvnCluster::CollectSchema()
{
    if (!Flag_is_set(ZELS_W_CLUSTERS))
        return;
    ZEDB_ReadOnlyTargetTxn txn;
    ZEST_String clusterType;
    ZEFM_ExtentSizes extents;
    ZEDB_Values binds{AddrLschema_name(), AddrName()};
    // The order must match the column list below, one target for each column: the sixth,
    // CLUSTER_TYPE, goes to the local clusterType and the seventh, FUNCTION, to
    // m_collectedFunction.
    ZEDB_Values results{&m_pctfree,   &m_pctused,           AddrSize(),      &m_initrans,          &m_maxtrans,
                        &clusterType, &m_collectedFunction, AddrHash_keys(), AddrTablespace_name()};
    const std::string columns = "PCT_FREE, PCT_USED, KEY_SIZE, INI_TRANS, MAX_TRANS, CLUSTER_TYPE, FUNCTION, "
                                "HASHKEYS, TABLESPACE_NAME";
    const std::string where =
        " FROM " + ZECO_TargetSession::TargetView("SYS.DBA_CLUSTERS") + " WHERE OWNER = :1 AND CLUSTER_NAME = :2";
    zeob_require_row(zesc_select_definition(txn, columns, where, binds, results, m_segment, extents));
    ZEST_String qualified;
    zesm_build_sql_name(qualified, Lschema_name(), Name(), 0);
    extents.Store(m_segment.AddrStorage_initial(), m_segment.AddrStorage_next(), qualified);
    zesc_collect_segment_size(txn, *this, m_segment, qualified);
    m_segment.Segment_type(ZESG_CLUSTER);
    m_segment.Storage(1);
    // Any other type text leaves Cluster_type as it was. The hash expression is collected only
    // after the row above is read, because it depends on m_collectedFunction.
    if (clusterType.View() == "INDEX") {
        Cluster_type(ZECL_INDEX_CLUSTER);
    } else if (clusterType.View() == "HASH") {
        Cluster_type(ZECL_HASH_CLUSTER);
        CollectHashExpression();
    }
    // A cluster hashed on its column gets its key columns read even when the dependents bit is not
    // set.
    if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS) || Hash_type() == HASH_COLUMN) {
        Purge();
        // The probe only carries the owner and cluster name: they are the binds of the query, and
        // each column in the list is made as a copy of it.
        ZECL_CvnCluster_column probe;
        probe.Lschema_name(Lschema_name());
        probe.Cluster_name(Name());
        probe.CollectTargetClusterColumns(m_columns);
    }
    txn.Commit();
}

// Derives the hash type from the FUNCTION text and then fills the expression: the key column's
// name, the condition text, or an empty string for any other type.
void ZECL_CvnCluster::CollectHashExpression()
{
    ZEDB_ReadOnlyTargetTxn txn;
    Hash_type(Hash_type_of(m_collectedFunction));
    if (Hash_type() == HASH_COLUMN) {
        ZEST_String column;
        // The dictionary lists a cluster's key columns under the cluster's name as TABLE_NAME. The
        // order by COLUMN_ID makes the first key column the one that is taken.
        zeob_require_row(
            txn.Select(ZEST_String(("SELECT COLUMN_NAME FROM " + ZECO_TargetSession::TargetView("SYS.DBA_TAB_COLUMNS") +
                                    " WHERE OWNER = :1 AND TABLE_NAME = :2 ORDER BY COLUMN_ID")
                                       .c_str()),
                       ZEDB_Values{AddrLschema_name(), AddrName()}, ZEDB_Values{&column}));
        Hash_expression(column);
    } else if (Hash_type() == HASH_EXPRESSION) {
        // Both statements below share this clause, so the length and the text are selected under
        // the same conditions.
        const std::string from = " FROM " + ZECO_TargetSession::TargetView("SYS.OBJ$") + " O, " +
            ZECO_TargetSession::TargetView("SYS.USER$") + " U, " + ZECO_TargetSession::TargetView("SYS.CDEF$") +
            " S WHERE O.OBJ# = S.OBJ# AND O.OWNER# = U.USER# AND O.TYPE = 3 AND U.NAME = :1 AND O.NAME = :2";
        ZEVA_Int length(0);
        zeob_require_row(txn.Select(ZEST_String(("SELECT S.CONDLENGTH" + from).c_str()),
                                    ZEDB_Values{AddrLschema_name(), AddrName()}, ZEDB_Values{&length}));
        // The text is a LONG: its length is read first, the text after it.
        ZEST_String text(ZEST_BufferSize(static_cast<std::size_t>(std::max(0, length.Int())) + 1));
        zeob_require_row(txn.Select(ZEST_String(("SELECT S.CONDITION" + from).c_str()),
                                    ZEDB_Values{AddrLschema_name(), AddrName()}, ZEDB_Values{&text}));
        Hash_expression(text);
    } else {
        Hash_expression(ZEST_String(""));
    }
    txn.Commit();
}

// Appends one entry for each key column, in key order. The owner and cluster name must be set on
// this object beforehand, since they are both the binds and part of each copy.
void ZECL_CvnCluster_column::CollectTargetClusterColumns(ZELI_List& list)
{
    ZEDB_ReadOnlyTargetTxn txn;
    ZEST_String name, datatype;
    ZEVA_Int size(0), precision(-999), scale(-999);
    ZEDB_Values binds{&m_lschemaName, &m_clusterName};
    ZEDB_Values results{&name, &datatype, &size, &precision, &scale};
    txn.OpenStream(ZEST_String(("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM " +
                                ZECO_TargetSession::TargetView("SYS.DBA_TAB_COLUMNS") +
                                " WHERE OWNER = :1 AND TABLE_NAME = :2 ORDER BY COLUMN_ID ASC")
                                   .c_str()),
                   binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        auto column = std::make_unique<ZECL_CvnCluster_column>(*this);
        column->Column_name(name);
        column->Datatype(ZECN_CvnColumn::Get_datatype(datatype));
        column->Size(size.Int());
        // A missing precision or scale is kept as -999: a NUMBER(10,2) column gives 10 and 2, a
        // DATE column gives -999 for both.
        column->Precision(precision.IsMissing() ? -999 : precision.Int());
        column->Scale(scale.IsMissing() ? -999 : scale.Int());
        // Columns carry no position of their own; their order is that of the list.
        column->Position(0);
        // release gives up the pointer, so nothing here frees the column once it is handed to the
        // list.
        zesc_append(list, column.release(), ZELI_REFERENCE);
        // Reset so that the figures of one row cannot show up in the next.
        precision.Set(-999);
        scale.Set(-999);
    }
    txn.CloseStream();
    txn.Commit();
}

// Reads the table's own names for the key columns, which may differ from the cluster's. Owner,
// cluster and table name must be set first; only the column name is filled in, the rest comes from
// the copy of this object.
void ZECL_CvnCluster_column::CollectTargetTableColumns(ZELI_List& list)
{
    ZEDB_ReadOnlyTargetTxn txn;
    ZEST_String name;
    ZEDB_Values binds{&m_lschemaName, &m_clusterName, &m_tableName};
    ZEDB_Values results{&name};
    txn.OpenStream(ZEST_String(("SELECT TAB_COLUMN_NAME FROM " + ZECO_TargetSession::TargetView("SYS.DBA_CLU_COLUMNS") +
                                " WHERE OWNER = :1 AND CLUSTER_NAME = :2 AND TABLE_NAME = :3")
                                   .c_str()),
                   binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        auto column = std::make_unique<ZECL_CvnCluster_column>(*this);
        column->Column_name(name);
        zesc_append(list, column.release(), ZELI_REFERENCE);
    }
    txn.CloseStream();
    txn.Commit();
}
