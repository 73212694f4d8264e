// The objects the navigator's node classes load for the schema families:
// the full column, constraint, index and cluster with their own selects
// (the constraint and the index with their key columns, which the attribute
// editor offers; the cluster with its key columns), and the table's object.
#include "zecl_cluster.h"
#include "zecn_column.h"
#include "zect_constraint.h"
#include "zedm_nodes.h"
#include "zeid_index.h"
#include "zetb_table.h"

namespace {

zedm_object_hooks_t Column_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZECN_CvnColumn>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZECN_CvnColumn*>(object)->Select(0); };
    return hooks;
}

zedm_object_hooks_t Constraint_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZECT_CvnConstraint>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZECT_CvnConstraint*>(object)->Select(); };
    hooks.columns = [](ZEOB_Base* object) { return &static_cast<ZECT_CvnConstraint*>(object)->Columns(); };
    return hooks;
}

zedm_object_hooks_t Index_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEID_CvnIndex>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZEID_CvnIndex*>(object)->Select(); };
    hooks.columns = [](ZEOB_Base* object) { return &static_cast<ZEID_CvnIndex*>(object)->Columns(); };
    return hooks;
}

zedm_object_hooks_t Cluster_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZECL_CvnCluster>();
    hooks.select = [](ZEOB_Base* object) {
        auto* cluster = static_cast<ZECL_CvnCluster*>(object);
        cluster->ModOr(ZEOB_K_MOD_DEPENDENTS);
        cluster->Select();
    };
    hooks.columns = [](ZEOB_Base* object) { return &static_cast<ZECL_CvnCluster*>(object)->Columns(); };
    return hooks;
}

zedm_object_hooks_t Table_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZETB_CvnTable>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZETB_CvnTable*>(object)->Select(0, 0); };
    return hooks;
}

}  // namespace

ZEDM_NODE_HOOKS(ZEDM_DIR_Column, Column_hooks());
ZEDM_NODE_HOOKS(ZEDM_DIR_Constraint, Constraint_hooks());
ZEDM_NODE_HOOKS(ZEDM_DIR_Index, Index_hooks());
ZEDM_NODE_HOOKS(ZEDM_DIR_CvnCluster, Cluster_hooks());
ZEDM_NODE_HOOKS(ZEDM_DIR_Table, Table_hooks());
