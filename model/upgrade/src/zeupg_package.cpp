// The package library of the repository upgrade modules: the package "upgdb"
// gives the upgrade rules (zeou409) the repository statements they run. It is
// loaded by the rule engine with ADD_PACKAGE('upgdb', 'zeupg') from the
// library directory. Rules from outside the installation run restricted and
// cannot add packages, so only the installed upgrade modules reach it.
//
//   upgdb::integer(sql)     the first column of the first row as an integer;
//                           missing (-999) when the query gives no row
//   upgdb::execute(sql)     runs a statement; returns the rows processed
//   upgdb::refuse(id, arg)  signals message id with the argument and ends the
//                           upgrade with that error
//
// Statements run on the repository connection in a read-write transaction
// each; the caller (the repository version control) holds the outer one.
#include "zedb_txn.h"
#include "zekb_engine.h"
#include "zekb_link.h"
#include "zeli_list.h"
#include "zeex_signal.h"
#include "zest_string.h"
#include "zeva_int.h"

namespace {

ZEST_String Text(ZEKB_Link& link, long i)
{
    ZEST_String buffer;
    return ZEST_String(link.Argument(i)->String(buffer));
}

void Integer(ZEKB_Link& link)
{
    link.Check_args(1, 1);
    ZEVA_Int value(-999);
    ZELI_List results(ZELI_REFERENCE);
    results.Append(&value, ZELI_REFERENCE);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(Text(link, 0), nullptr, &results);
    txn.Commit();
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(value.Int()));
}

void Execute(ZEKB_Link& link)
{
    link.Check_args(1, 1);
    long rows = 0;
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(Text(link, 0), nullptr, &rows);
    txn.Commit();
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(rows));
}

void Refuse(ZEKB_Link& link)
{
    link.Check_args(2, 2);
    ZEKB_Engine::Fatal_error(zemm_signal(link.Argument(0)->Int(), Text(link, 1)));
}

}  // namespace

// The entry function, exported under the package's name.
extern "C" void upgdb()
{
    ZEKB_Engine::Define_linkage(ZEST_String("upgdb::integer"), Integer);
    ZEKB_Engine::Define_linkage(ZEST_String("upgdb::execute"), Execute);
    ZEKB_Engine::Define_linkage(ZEST_String("upgdb::refuse"), Refuse);
}
