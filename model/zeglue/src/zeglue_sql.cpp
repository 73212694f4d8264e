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
// A statement that names a table or column the session's schemas no longer
// hold (one deleted after the workload was imported) is left out of the
// analysis as an invalid request is: its old analysis rows go, the call
// returns -1, and message 9181 stays pending for each valid request that
// runs it, naming the request, what is missing and what to do. A statement
// with more predicates than its analysis holds (an ORM's chain of OR'ed
// comparisons) is left out without rows, with warning 7165 naming its
// request, and the rule goes on with the next; so is one that reads a
// table of another database (table@link: no index of this database serves
// it), with warning 9281 naming its request, the table and the link. Either message is also
// written into the audit the analysis has open, so that its report tells
// which requests it left out and why. A statement that is missing
// or does not parse ends the rule with the statement model's message.
// The package is not among those an imported user-rule script may load,
// and its procedure refuses to run in restricted mode besides.
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_signal.h"
#include "zeglue.h"
#include "zemm_message.h"
#include "zeob_types.h"
#include "zesm_msgids.h"
#include "zesm_sql.h"
#include "zeut_utility.h"
#include "zeva_int.h"
#include "zewk_msgids.h"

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

// The valid requests that run stored statement id, each as its path
// (request 'APPLICATION.PROGRAM.TRANSACTION.REQUEST') and its
// application's name.
struct Request_path {
    ZEST_String path;
    ZEST_String application;
};

std::vector<Request_path> Valid_requests(long id)
{
    ZEVA_Int key(static_cast<int32_t>(id));
    ZEST_String request, transaction, program, application;
    ZEDB_Values binds{&key};
    ZEDB_Values results{&request, &transaction, &program, &application};
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String("SELECT Q.ZE_NAME, T.ZE_NAME, P.ZE_NAME, A.ZE_NAME FROM ZE_REQUEST R, ZE_OBJECT Q, "
                               "ZE_OBJECT T, ZE_OBJECT P, ZE_OBJECT A WHERE R.ZE_SQL_ID = :1 AND Q.ZE_ID = "
                               "R.ZE_REQUEST AND (Q.ZE_STATUS & 1) = 0 AND T.ZE_ID = Q.ZE_PARENT AND P.ZE_ID = "
                               "T.ZE_PARENT AND A.ZE_ID = P.ZE_PARENT ORDER BY A.ZE_NAME, P.ZE_NAME, T.ZE_NAME, "
                               "Q.ZE_NAME"),
                   binds, results);
    std::vector<Request_path> out;
    while (txn.Select() == ZEDB_K_ROW) {
        Request_path name;
        zeut_format_path(name.path, ZE_K_OBJ_REQUEST, application, program, transaction, request);
        name.application = application;
        out.push_back(name);
    }
    txn.CloseStream();
    txn.Commit();
    return out;
}

// Analyses the statement, or leaves it out (false): one with more
// predicates than its analysis holds, with warning 7165 naming its request;
// one that names what the session's schemas do not hold, with message 9181
// pending for each valid request that runs it.
bool Analyze_or_leave_out(ZESM_Sql& sql)
{
    ZEMM_OptionalScope scope;
    try {
        sql.Analyze();
        return true;
    } catch (const ZESM_Error& e) {
        if (e.Status() == ZEWK_MSG_REMOTE_TABLE) {
            // The 9280 the walk signalled names the table and the link.
            ZEST_String table, link;
            for (long i = ZEMM_Message::Count() - 1; i >= 0; --i) {
                ZEMM_Message* message = ZEMM_Message::Pending(i);
                if (message->Id() == ZEWK_MSG_REMOTE_TABLE) {
                    table = message->Arg(0);
                    link = message->Arg(1);
                    break;
                }
            }
            scope.DropFailure(e);
            ZEMM_Message* message = ZEMM_Message::NewMessage(ZEWK_MSG_REMOTE_LEFT_OUT);
            message->AddArg(Request_name(sql.Id(), sql.Tune()));
            message->AddArg(table);
            message->AddArg(link);
            zeglue::Audit_note(message->Message());
            message->Signal();
            return false;
        }
        if (e.Status() == ZESM_MSG_TOO_MANY_PREDICATES) {
            scope.DropFailure(e);
            ZEMM_Message* message = ZEMM_Message::NewMessage(ZESM_MSG_REQUEST_LEFT_OUT);
            message->AddArg(Request_name(sql.Id(), sql.Tune()));
            message->AddArg(1023L);
            zeglue::Audit_note(message->Message());
            message->Signal();
            return false;
        }
        if (e.Status() != ZESM_MSG_NAME_NOT_FOUND)
            throw;
        // The first argument of the 7073 the statement model signalled names
        // what is missing.
        ZEST_String missing;
        for (long i = ZEMM_Message::Count() - 1; i >= 0; --i) {
            ZEMM_Message* message = ZEMM_Message::Pending(i);
            if (message->Id() == ZESM_MSG_NAME_NOT_FOUND) {
                missing = message->Arg(0);
                break;
            }
        }
        scope.DropFailure(e);
        for (const Request_path& request : Valid_requests(sql.Id())) {
            ZEMM_Message* message = ZEMM_Message::NewMessage(ZEWK_MSG_REQUEST_LEFT_OUT);
            message->AddArg(request.path);
            message->AddArg(missing);
            message->AddArg(request.application);
            zeglue::Audit_note(message->Message());
            message->Signal();
        }
        return false;
    }
}

void Analyze(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(1, 1);
    ZESM_Sql sql;
    sql.Id(zeglue::Integer(link, 0));
    sql.Select();
    sql.Tune(Read_number("SELECT ZE_ID FROM ZE_SQL WHERE ZE_SQL_ID = :1", sql.Id()));
    if (!Analyze_or_leave_out(sql)) {
        link.Set_return(ZEKB_Engine::Alloc_tmp_int(-1));
        return;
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
