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
//
// Each failure marks the object's analysis status (bit 0x1) and the set-up
// goes on. The package is not among those an imported user-rule script may
// load, and its procedures refuse to run in restricted mode besides.
#include "zeglue.h"
#include "zeid_index.h"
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

}  // namespace

// The entry function, exported under the package's name.
extern "C" void schema()
{
    zeglue::Define("schema", "init", zeglue::Nothing);
    zeglue::Define("schema", "release", zeglue::Nothing);
    zeglue::Define("schema", "table_setup", Table_setup);
    zeglue::Define("schema", "setup_indexes", Setup_indexes);
    zeglue::Define("schema", "index_setup", Index_setup);
}
