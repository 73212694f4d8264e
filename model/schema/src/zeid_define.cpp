// The definition file's indexes and clusters: the handlers of CREATE INDEX
// and CREATE CLUSTER over the statement grammar's trees.
#include <memory>

#include "zecl_cluster.h"
#include "zeex_signal.h"
#include "zeid_index.h"
#include "zepr_tree.h"
#include "zesc_define.h"
#include "zesc_define_attrs.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesm_grammar_tables.h"
#include "zesg_segment.h"
#include "zesm_names.h"
#include "zesm_sql.h"

namespace {

// The table and its columns in order; a DESC column is kept descending.
void Index_table(const zepr_tree* node, ZEID_CvnIndex& index)
{
    // Children are handled by opcode, whatever their order; those that are neither the table name
    // nor the column list are passed over.
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_TABLE_NAME) {
            ZEST_String name, owner;
            zels_get_two_level_name(child, name, owner);
            index.Table_name(zesc_checked(name));
            index.Table_lschema_name(zesc_checked(owner));
        } else if (child->opcode == ZESM_OP_COLUMN_LIST) {
            // Only column references advance the position, and it is raised before use, so
            // numbering starts at 1: for (A, B DESC), A gets 1 and B gets 2 with Descending set to
            // 1.
            long position = 0;
            for (unsigned j = 0; j < child->count; ++j) {
                const zepr_tree* listed = child->Child(j);
                if (listed->opcode != ZESM_OP_COLUMN_REFERENCE)
                    continue;
                ZEST_String name;
                zels_get_first_leaf(listed, name);
                // The column stays owned here until it is completely filled in, so an exception on
                // the way frees it and the index never gets a half-built key column.
                auto column = std::make_unique<ZEID_Index_column>();
                column->Column_name(zesc_checked(name));
                column->Position(++position);
                for (unsigned k = 0; k < listed->count; ++k) {
                    if (listed->Child(k)->opcode == ZESM_OP_DESC)
                        column->Descending(1);
                }
                zesc_append(index.Columns(), column.release(), ZELI_REFERENCE);
            }
        }
    }
}

// The cluster's key columns with their datatypes (precision kept).
void Cluster_columns(const zepr_tree* node, ZELI_List& list)
{
    // The list order is the key order, and Hash_clause later takes the head of this list as the
    // first key column.
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* listed = node->Child(i);
        if (listed->opcode != ZESM_OP_COLUMN_REFERENCE)
            continue;
        auto owned = std::make_unique<ZECL_CvnCluster_column>();
        // Unlike the index columns, a cluster column joins the list before it is filled in. The
        // unique_ptr has given it up by then, so the values are set through the pointer that
        // zesc_append returns, and an error below leaves the partly filled column in the list.
        ZECL_CvnCluster_column* column = zesc_append(list, owned.release(), ZELI_REFERENCE);
        for (unsigned j = 0; j < listed->count; ++j) {
            const zepr_tree* child = listed->Child(j);
            // A leaf child gives the column's name and a datatype node its type; a child that is
            // neither raises an error, since the column's type could not be read from it.
            if (child->IsLeaf()) {
                ZEST_String name;
                ZEPR_TreeOps::Get_leaf(child, name);
                column->Column_name(name);
            } else if (child->opcode == ZESM_OP_DATATYPE && child->count > 0) {
                zels_datatype_t type;
                zels_get_datatype(child->Child(0), type);
                column->Datatype(type.datatype);
                column->Size(type.size);
                column->Scale(type.scale);
                column->Precision(type.precision);
            } else if (!child->IsLeaf()) {
                zeex_signal_throw<ZEEX_Error>(ZESC_MSG_NO_DATATYPE);
            }
        }
    }
}

// HASHKEYS n [HASH IS expression] in either order: kind 1 without an
// expression, 0 when it names the first key column, 2 otherwise.
void Hash_clause(const zepr_tree* node, ZECL_CvnCluster& cluster)
{
    // These are the values for HASHKEYS alone. The loop changes the hash type only if it meets an
    // expression, which is why the two clauses may come in either order.
    cluster.Cluster_type(2);
    cluster.Hash_type(1);
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_HASHKEYS) {
            cluster.Hash_keys(zesc_first_integer(child));
        } else if (child->opcode == ZESM_OP_VALUE_EXPRESSION) {
            ZESM_Sql sql;
            sql.Format(const_cast<zepr_tree*>(child));
            // The expression is stored as formatted and replaced further down if it proves to be
            // just the first key column. The trimmed copy serves only the comparison, so
            // surrounding blanks cannot hide a match.
            cluster.Hash_expression(sql.Statement());
            ZEST_String trimmed(sql.Statement());
            trimmed.TrimLeading().TrimTrailing();
            // The first key column, written as the formatter writes a name
            // (in quotes where it needs them) or as it is.
            const ZELI_ListEntry* first = cluster.Columns().Head();
            bool own = false;
            if (first != nullptr) {
                const ZEST_String& column = static_cast<ZECL_CvnCluster_column*>(first->Element())->Column_name();
                ZEST_String quoted, plain;
                zesm_build_sql_name(quoted, column, 0);
                zesm_build_sql_name(plain, column, 1);
                own = trimmed.View() == column.View() || trimmed.View() == quoted.View() ||
                    trimmed.View() == plain.View();
                // As the collection keeps it: the column's own name.
                if (own)
                    cluster.Hash_expression(column);
            }
            // With DEPT_ID as the first key column, HASH IS DEPT_ID gives 0 and keeps the bare
            // column name, while HASH IS MOD(DEPT_ID, 10) gives 2 and keeps the whole expression.
            cluster.Hash_type(own ? 0 : 2);
        }
    }
}

}  // namespace

// Builds one index from a CREATE INDEX tree, appends it to the list and returns that same entry,
// not a copy. The index is in the list before its children are read, so an exception while reading
// them leaves it there incomplete.
ZEID_CvnIndex* zels_get_index_definition(const zepr_tree* node, ZELI_List& indexes)
{
    auto owned = std::make_unique<ZEID_CvnIndex>();
    ZEID_CvnIndex* index = zesc_append(indexes, owned.release(), ZELI_REFERENCE);
    index->Status(ZEOB_K_STATUS_COMMITTED);
    // An index is non-unique unless the statement says UNIQUE, so the default is set before the
    // loop and only the UNIQUE node clears it.
    index->Duplicates(1);
    index->Segment().Segment_type(ZESG_INDEX);
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        // Declared inside the loop so that a name or owner read for one child cannot carry over to
        // the next.
        ZEST_String text, owner;
        switch (child->opcode) {
        case ZESM_OP_INDEX_NAME:
            zels_get_two_level_name(child, text, owner);
            index->Name(text);
            index->Lschema_name(zesc_checked(owner));
            break;
        case ZESM_OP_UNIQUE: index->Duplicates(0); break;
        case ZESM_OP_CLUSTER:
            // This type makes FormatNamed write ON CLUSTER with the cluster's name in place of a
            // table and its key columns.
            index->Index_type(ZEID_ON_CLUSTER);
            for (unsigned j = 0; j < child->count; ++j) {
                if (child->Child(j)->opcode != ZESM_OP_CLUSTER_NAME)
                    continue;
                zels_get_two_level_name(child->Child(j), text, owner);
                index->Cluster_name(text);
                index->Cluster_lschema_name(owner);
            }
            break;
        case ZESM_OP_TABLE: Index_table(child, *index); break;
        // Whatever is not matched above is handed on as a physical attribute of the index.
        default: zesc_physical_attribute(child, *index); break;
        }
    }
    return index;
}

// The counterpart for CREATE CLUSTER: the cluster is appended first, then filled in child by
// child, and the returned pointer is the list's entry.
ZECL_CvnCluster* zels_get_cluster_definition(const zepr_tree* node, ZELI_List& clusters)
{
    auto owned = std::make_unique<ZECL_CvnCluster>();
    ZECL_CvnCluster* cluster = zesc_append(clusters, owned.release(), ZELI_REFERENCE);
    cluster->Status(ZEOB_K_STATUS_COMMITTED);
    cluster->Segment().Segment_type(ZESG_CLUSTER);
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        ZEST_String text, owner;
        switch (child->opcode) {
        case ZESM_OP_CLUSTER_NAME:
            zels_get_two_level_name(child, text, owner);
            cluster->Name(text);
            cluster->Lschema_name(zesc_checked(owner));
            break;
        // Fills the list that Hash_clause reads, so this node has to be visited before the hash
        // clause.
        case ZESM_OP_COLUMN_LIST: Cluster_columns(child, cluster->Columns()); break;
        case ZESM_OP_FILE_SIZE: cluster->Size(zesc_size_in_bytes(child, "SIZE")); break;
        // INDEX gives cluster type 1, while the hash clause sets 2 itself; if a statement held
        // both, the later child would decide.
        case ZESM_OP_INDEX: cluster->Cluster_type(1); break;
        case ZESM_OP_HASH_CLAUSE: Hash_clause(child, *cluster); break;
        default: zesc_physical_attribute(child, *cluster); break;
        }
    }
    return cluster;
}
