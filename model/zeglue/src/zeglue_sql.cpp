// The package "sql" of zeglue: the analysis rows of stored statements, which
// the analysis's rules build before they read them.
//
//   sql::init(), sql::release()   nothing to set up or release
//   sql::analyze(sql_id)          the statement's analysis rows rebuilt
//                                 (ZESM_Sql::Analyze) against the schemas of
//                                 the tuning session that stores it, inside
//                                 the caller's transaction; returns the
//                                 number of statement parts stored, or -1
//                                 for a statement left out
//
// A statement that is missing, does not parse or names what the session's
// schemas do not hold ends the rule with the statement model's message. A
// statement with more predicates than its analysis holds (an ORM's chain
// of OR'ed comparisons) is left out without rows, with warning 7165 naming
// its request, and the rule goes on with the next.
// The package is not among those an imported user-rule script may load,
// and its procedure refuses to run in restricted mode besides.
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_signal.h"
#include "zeglue.h"
#include "zemm_message.h"
#include "zesm_msgids.h"
#include "zesm_sql.h"
#include "zeva_int.h"

namespace {

// The integer query sql reads for the stored statement id (bound to :1);
// 0 when no row matches.
long Read_number(const char* sql, long id)
{
    ZEVA_Int key(static_cast<int32_t>(id));
    ZEVA_Int value(0);
    ZEDB_Values binds{&key};
    ZEDB_Values results{&value};
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String(sql), binds, results);
    txn.Select();
    txn.CloseStream();
    txn.Commit();
    return value.Int();
}

// The request of the session that sends the statement, by name (the first
// by id when several do).
ZEST_String Request_name(long sql_id, long session)
{
    ZEVA_Int key(static_cast<int32_t>(sql_id)), tune(static_cast<int32_t>(session));
    ZEST_String name;
    ZEDB_Values binds{&key, &tune};
    ZEDB_Values results{&name};
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String("SELECT O.ZE_NAME FROM ZE_REQUEST R, ZE_OBJECT O WHERE R.ZE_SQL_ID = :1 "
                               "AND R.ZE_TUNE = :2 AND O.ZE_ID = R.ZE_REQUEST ORDER BY R.ZE_REQUEST"),
                   binds, results);
    txn.Select();
    txn.CloseStream();
    txn.Commit();
    return name;
}

void Analyze(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(1, 1);
    ZESM_Sql sql;
    sql.Id(zeglue::Integer(link, 0));
    sql.Select();
    sql.Tune(Read_number("SELECT ZE_ID FROM ZE_SQL WHERE ZE_SQL_ID = :1", sql.Id()));
    {
        ZEMM_OptionalScope scope;
        try {
            sql.Analyze();
        } catch (const ZESM_Error& failure) {
            if (failure.Status() != ZESM_MSG_TOO_MANY_PREDICATES)
                throw;
            scope.DropFailure(failure);
            zemm_signal(ZESM_MSG_REQUEST_LEFT_OUT, Request_name(sql.Id(), sql.Tune()), 1023L);
            link.Set_return(ZEKB_Engine::Alloc_tmp_int(-1));
            return;
        }
    }
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(
        Read_number("SELECT COUNT(*) FROM ZE_SQL_EXPRESSION WHERE ZE_SQL_ID = :1", sql.Id())));
}

}  // namespace

// The entry function, exported under the package's name.
extern "C" void sql()
{
    zeglue::Define("sql", "init", zeglue::Nothing);
    zeglue::Define("sql", "release", zeglue::Nothing);
    zeglue::Define("sql", "analyze", Analyze);
}
