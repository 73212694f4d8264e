// The analysis set-up of tables and indexes: before the rules analyse a
// schema, each table is read with its children and validated, its cluster
// found and its cluster lookup statement renewed, each index's key columns
// bound to the table's columns with their sizes, and each key matched to its
// supporting index. A failure marks the object's analysis status and the
// set-up goes on with the next.
#include <memory>
#include <vector>

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeid_index.h"
#include "zesm_sql.h"
#include "zetb_table.h"
#include "zeut_utility.h"

namespace {

// Runs step; a failure sets bit 0x1 of the object's analysis status and
// writes it: the set-up goes on.
template <class Object, class Step>
void zetb_guarded(Object& object, Step step)
{
    try {
        step();
    } catch (const ZEEX_Exception&) {
        // The bit is OR-ed in, so bits copied earlier from the object's status survive. Only
        // ZEEX_Exception and types derived from it are absorbed; anything else leaves the set-up.
        object.Analysis_status(object.Analysis_status() | ZEOB_K_STATUS_INVALID);
        object.Update_analysis_status();
    }
}

// 7073 naming the missing object's path and the path of what names it.
[[noreturn]] void zetb_not_found(ze_type_t kind, const ZEST_String& a, const ZEST_String& b, ze_type_t by_kind,
                                 const ZEST_String& c, const ZEST_String& d)
{
    // Both paths use only the first two name parts, so the remaining two are passed as empty text.
    const ZEST_String empty("");
    ZEST_String missing, naming;
    zeut_format_path(missing, kind, a, b, empty, empty);
    zeut_format_path(naming, by_kind, c, d, empty, empty);
    zesm_log_sql_not_found(missing, naming);
}

}  // namespace

// ---- Indexes

void ZEID_Index::Analysis_setup_table_indexes()
{
    const long table = Table();
    std::vector<long> ids;
    {
        ZEDB_ReadOnlyRepositoryTxn txn;
        ZEVA_Int id(0);
        ZEDB_Values binds{AddrNumAttr(15), AddrStrAttr(3), AddrStrAttr(2)};
        ZEDB_Values results{&id};
        // The search goes by database, owner name and table name instead of ZE_TABLE, because that
        // link is itself written by Analysis_setup.
        txn.OpenStream(ZEST_String("SELECT ZE_INDEX FROM ZE_INDEX WHERE ZE_DATABASE = :1 AND ZE_TABLE_LSCHEMA_NAME = "
                                   ":2 AND ZE_TABLE_NAME = :3"),
                       binds, results);
        // The ids are gathered and the stream closed first, since each index's set-up then runs
        // its own reads and updates on ZE_INDEX.
        while (txn.Select() == ZEDB_K_ROW)
            ids.push_back(id.Int());
        txn.CloseStream();
        txn.Commit();
    }
    for (long each : ids) {
        std::unique_ptr<ZEID_Index> index(MakeEmpty());
        index->Id(each);
        // The dependents bit has to be set before Select so that the key columns are read with the
        // index; Analysis_setup walks that list.
        index->Mod(Mod() | ZEOB_K_MOD_DEPENDENTS);
        index->Select();
        // Set after Select, so that the id of the table being analysed holds whatever link the
        // stored row had.
        index->Table(table);
        index->Analysis_setup();
    }
}

void ZEID_Index::Analysis_setup()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // Restarting from the plain status drops marks an earlier run left; the guarded steps below
    // add their own.
    Analysis_status(Status());
    Update_analysis_status();
    if (Status_is_set(ZEOB_K_STATUS_INVALID)) {
        // With this bit zesc_validate records a failed check in the status and does not rethrow
        // it.
        ModOr(ZEOB_K_MOD_ADDED);
        zetb_guarded(*this, [this] { Validate(); });
    }
    // An index on a cluster has no table columns to bind, so it ends here, after committing the
    // outer transaction.
    if (Index_type() == ZEID_ON_CLUSTER) {
        txn.Commit();
        return;
    }
    zetb_guarded(*this, [this] {
        // The sum starts again from zero, or a repeated run would add to the stored size. Key
        // columns of sizes 22, 7 and 30 take positions 1, 2 and 3 and bring the total to 22, 29
        // and then 59.
        Size(0);
        long position = 0;
        for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next()) {
            auto* key = static_cast<ZEID_Index_column*>(e->Element());
            ZECN_CvnColumn column;
            column.Table(Table());
            column.Name(key->Column_name());
            // One missing column abandons the whole step before any of the writes below, so the
            // stored key columns stay as they were and only the analysis status is marked.
            if (column.SelectChildByNameType(0) != ZEDB_K_ROW)
                zetb_not_found(ZE_K_OBJ_COLUMN, Table_lschema_name(), Table_name(), ZE_K_OBJ_INDEX, Lschema_name(),
                               Name());
            column.Select(0);
            key->Column(column.Column());
            key->Position(++position);
            key->Datatype(column.Datatype());
            key->Size(column.Size());
            Size(Size() + column.Size());
        }
        ZEDB_ReadWriteRepositoryTxn rows;
        // The table id and record size are kept in both ZE_OBJECT and ZE_INDEX, so the two updates
        // must stay in step.
        rows.Update(ZEST_String("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01=:1, ZE_NUM_ATTR_05=:2 WHERE ZE_ID=:3"),
                    ZEDB_Values{AddrTable(), AddrSize(), AddrId()});
        rows.Update(ZEST_String("UPDATE ZE_INDEX SET ZE_TABLE=:1, ZE_RECORD_SIZE=:2 WHERE ZE_INDEX=:3"),
                    ZEDB_Values{AddrTable(), AddrSize(), AddrId()});
        // The column rows are replaced as a set: the old ones go before insert_columns writes the
        // bound list, and an index with no rows yet is accepted.
        rows.DeleteIfExists(ZEST_String("DELETE FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = :1"), ZEDB_Values{AddrId()});
        insert_columns();
        rows.Commit();
    });
    txn.Commit();
}

void ZEID_CvnIndex::Analysis_setup()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEID_Index::Analysis_setup();
    // The base set-up returns early for this kind, before its own update of ZE_INDEX, so ZE_NUM_05
    // is written here.
    if (Index_type() == ZEID_ON_CLUSTER)
        zetb_guarded(*this, [this] {
            ZEDB_ReadWriteRepositoryTxn row;
            row.Update(ZEST_String("UPDATE ZE_INDEX SET ZE_NUM_05=:1 WHERE ZE_INDEX=:2"),
                       ZEDB_Values{AddrNum(5), AddrId()});
            row.Commit();
        });
    txn.Commit();
}

// ---- Tables

void ZETB_Table::Analysis_setup()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // Needed before Select, so that the constraints ZETB_CvnTable::Analysis_setup walks later are
    // loaded too.
    ModOr(ZEOB_K_MOD_DEPENDENTS);
    Select(0, 0);
    Analysis_status(Status());
    Update_analysis_status();
    // Unlike the index set-up, this does not add the ADDED bit; without it zesc_validate rethrows
    // a failure, which then marks the analysis status here.
    if (Status_is_set(ZEOB_K_STATUS_INVALID))
        zetb_guarded(*this, [this] { Validate(); });
    setup_indexes();
    txn.Commit();
}

void ZETB_Table::setup_indexes()
{
    std::unique_ptr<ZEID_Index> index = MakeIndex();
    // Database, owner and name are the search key for the indexes; the table id is what gets
    // written into each one found.
    index->Database(Database());
    index->Table_lschema_name(Lschema_name());
    index->Table_name(Name());
    index->Table(Table());
    index->Analysis_setup_table_indexes();
}

void ZETB_CvnTable::Analysis_setup()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // Runs first because its Select supplies the cluster name and the constraints used below, and
    // its index set-up stores table links and sizes before the constraints are handled.
    ZETB_Table::Analysis_setup();
    if (Cluster_name().IsNotEmpty())
        zetb_guarded(*this, [this] {
            // The cluster may belong to another schema than the table, so its schema is looked up
            // under the database first and the cluster then under that schema's id.
            ZEOB_Base schema;
            schema.Parent(Database());
            schema.Type(ZE_K_OBJ_LSCHEMA);
            schema.Name(Cluster_schema_name());
            if (schema.SelectChildByNameType(0) != ZEDB_K_ROW)
                zetb_not_found(ZE_K_OBJ_LSCHEMA, Cluster_schema_name(), ZEST_String(""), ZE_K_OBJ_TABLE, Lschema_name(),
                               Name());
            ZEOB_Base cluster;
            cluster.Parent(schema.Id());
            cluster.Type(ZE_K_OBJ_CLUSTER);
            cluster.Name(Cluster_name());
            if (cluster.SelectChildByNameType(0) != ZEDB_K_ROW)
                zetb_not_found(ZE_K_OBJ_CLUSTER, Cluster_schema_name(), Cluster_name(), ZE_K_OBJ_TABLE, Lschema_name(),
                               Name());
            Cluster(cluster.Id());
            // The stored statement is replaced by one of the stored key.
            ZEDB_ReadWriteRepositoryTxn rows;
            // The statement id is read again from the row, so the delete below acts on what is
            // stored now; zero means there is no statement to delete.
            rows.Select(ZEST_String("SELECT ZE_NUM_07 FROM ZE_TABLE WHERE ZE_TABLE=:1"), ZEDB_Values{AddrTable()},
                        ZEDB_Values{AddrNum(7)});
            if (Cluster_sql() != 0) {
                ZESM_Sql old;
                old.Id(Cluster_sql());
                old.Delete();
            }
            Add_cluster_sql();
            // Comes after Add_cluster_sql so that the row receives the new number 7 together with
            // the cluster id, and no longer refers to the deleted statement.
            rows.Update(ZEST_String("UPDATE ZE_TABLE SET ZE_NUM_05=:1, ZE_NUM_07=:2 WHERE ZE_TABLE=:3"),
                        ZEDB_Values{AddrCluster(), AddrNum(7), AddrTable()});
            rows.Commit();
        });
    // Outside the guarded step, so constraints are also set up for a table in no cluster or one
    // whose cluster was not found.
    for (const ZELI_ListEntry* e = Constraints().Head(); e != nullptr; e = e->Next())
        static_cast<ZECT_CvnConstraint*>(static_cast<ZECT_Constraint*>(e->Element()))->Analysis_setup();
    txn.Commit();
}
