// The package "schema" of zeglue: the analysis set-up of a schema's tables
// and indexes, which the analysis's rules run before they read them.
//
//   schema::init(), schema::release()   nothing to set up or release
//   schema::table_setup(table)          the table (or view) read with its
//                                       children and validated, its cluster
//                                       found, its indexes and keys set up
//   schema::setup_indexes(table)        the table's indexes only
//   schema::index_setup(index)          one index: key columns bound to the
//                                       table's columns, sizes summed
//   schema::index_propose(table, name, column [, column ...])
//                                       stores a proposed index (flag 0x10,
//                                       to be created) on the table's named
//                                       columns in the order given (1 to
//                                       16); returns its id, or 0 when
//                                       the schema has an index of that
//                                       name (7840 pending, nothing stored)
//   schema::index_place(index)          the proposed index placed
//                                       (ZEID_CvnIndex::Place): its
//                                       tablespace and INITIAL stored;
//                                       returns where it went
//                                       (ZEID_PLACED_*; NONE with 25020
//                                       pending)
//   schema::commit_indexes(database, accept, keep)
//                                       the index design of the database
//                                       committed: dropped and unaccepted
//                                       indexes deleted, the others marked
//                                       committed
//   schema::commit_wip(database)        the pending changes of the
//                                       database's indexes settled
//
// Each failure marks the object's analysis status (bit 0x1) and the set-up
// goes on. The package is not among those an imported user-rule script may
// load, and its procedures refuse to run in restricted mode besides.
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_signal.h"
#include "zeglue.h"
#include "zeid_index.h"
#include "zesc_msgids.h"
#include "zesm_names.h"
#include "zetb_table.h"

namespace {

void Table_setup(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(1, 1);
    ZETB_CvnTable table;
    table.Table(zeglue::Integer(link, 0));
    table.Analysis_setup();
    zeglue::Succeed(link);
}

void Setup_indexes(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(1, 1);
    ZETB_CvnTable table;
    table.Table(zeglue::Integer(link, 0));
    table.Select(0, 0);
    table.setup_indexes();
    zeglue::Succeed(link);
}

void Index_setup(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(1, 1);
    ZEID_CvnIndex index;
    index.Id(zeglue::Integer(link, 0));
    index.Mod(ZEOB_K_MOD_DEPENDENTS);
    index.Select();
    index.Analysis_setup();
    zeglue::Succeed(link);
}

void Index_propose(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(3, 18);
    ZEOB_Base table, schema;
    table.Id(zeglue::Integer(link, 0));
    table.SelectById();
    schema.Id(table.Parent());
    schema.SelectById();
    // Index names are the schema's: a name it has already (collected, or
    // proposed earlier in the run) is reported and the proposal skipped, so
    // an analysis of a target that has the index never fails on it.
    ZEOB_Base existing;
    existing.Parent(schema.Id());
    existing.Type(ZE_K_OBJ_INDEX);
    existing.Name(zeglue::Text(link, 1));
    if (existing.Exists(0)) {
        ZEST_String qualified;
        zesm_build_sql_name(qualified, schema.Name(), existing.Name(), 0);
        zemm_signal(ZESC_MSG_PROPOSAL_EXISTS, qualified);
        link.Set_return(ZEKB_Engine::Alloc_tmp_int(0));
        return;
    }
    ZEID_CvnIndex index;
    index.Lschema(schema.Id());
    index.Database(schema.Parent());
    index.Table(table.Id());
    index.Name(zeglue::Text(link, 1));
    index.Lschema_name(schema.Name());
    index.Table_lschema_name(schema.Name());
    index.Table_name(table.Name());
    index.FlagsOr(ZEID_K_PROPOSED);
    index.Duplicates(1);  // a proposal speeds up lookups; it never makes a key unique
    for (long i = 2; i < link.Arg_count(); ++i) {
        auto* column = new ZEID_Index_column;
        column->Column_name(zeglue::Text(link, i));
        index.Columns().Append(column, ZELI_REFERENCE);
    }
    index.Status(ZEOB_K_STATUS_NEW);
    index.Insert();
    // The row is the analysis's proposal to create: no other status bit.
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEVA_Int status(ZEOB_K_STATUS_NEW);
    txn.Update(ZEST_String("UPDATE ZE_OBJECT SET ZE_STATUS = :1 WHERE ZE_ID = :2"),
               ZEDB_Values{&status, index.AddrIndex()});
    txn.Commit();
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(index.Index()));
}

void Index_place(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(1, 1);
    ZEID_CvnIndex index;
    index.Id(zeglue::Integer(link, 0));
    index.Mod(ZEOB_K_MOD_DEPENDENTS);
    index.Select();
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(index.Place().kind));
}

void Commit_indexes(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(3, 3);
    ZEID_Index carrier;
    carrier.Database(zeglue::Integer(link, 0));
    carrier.Commit_indexes(zeglue::Integer(link, 1), zeglue::Integer(link, 2));
    zeglue::Succeed(link);
}

void Commit_wip(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(1, 1);
    ZEID_Index carrier;
    carrier.Database(zeglue::Integer(link, 0));
    carrier.Commit_wip();
    zeglue::Succeed(link);
}

}  // namespace

// The entry function, exported under the package's name.
extern "C" void schema()
{
    zeglue::Define("schema", "init", zeglue::Nothing);
    zeglue::Define("schema", "release", zeglue::Nothing);
    zeglue::Define("schema", "table_setup", Table_setup);
    zeglue::Define("schema", "setup_indexes", Setup_indexes);
    zeglue::Define("schema", "index_setup", Index_setup);
    zeglue::Define("schema", "index_propose", Index_propose);
    zeglue::Define("schema", "index_place", Index_place);
    zeglue::Define("schema", "commit_indexes", Commit_indexes);
    zeglue::Define("schema", "commit_wip", Commit_wip);
}
