// What the workload gives the parts below it when the library loads: the
// session's deletion and data report reach the workload tree through the
// session's parts table, the collection driver's workload step through its
// import service and its statements' analysis after a collection; and the
// navigator's workload and application nodes.
#include <vector>

#include "zeco_services.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zedm_nodes.h"
#include "zemm_message.h"
#include "zesm_lookup.h"
#include "zesm_sql.h"
#include "zess_parts.h"
#include "zewk_objects.h"

namespace {

void Delete_workload(long session, long progress)
{
    ZEWK_Workload workload;
    workload.Id(session);
    workload.Parent(session);
    workload.Delete(progress);
}

void Report_workload(long session, ZEWR_Report_writer& writer)
{
    ZEWK_Workload workload;
    workload.Id(session);
    workload.Parent(session);
    workload.Workload_Report(writer);
}

// The driver's request on a workload of the session, by its import kind.
void Import_workload(const ZECO_WorkloadRequest& request, ZECO_WorkloadOutcome& outcome)
{
    ZEWK_Workload workload;
    workload.Id(request.Session);
    workload.Parent(request.Session);
    workload.Mod(request.Mod);
    workload.Import_type(request.Import_type);
    ZEST_String connect(request.TraceConnect);
    workload.Import(request.Import_type == ZEWK_IMPORT_KWF ? request.KwfFile : request.OutputFile, connect, &outcome);
}

// The statements of the session's valid requests whose analysis the
// collection left out of date, analysed again against the schemas as they
// stand, one by one: those without analysis rows (new, or that did not fit
// the schemas before) and those whose rows name a table or view that is no
// longer there (the collection replaced it). The others keep their rows:
// they name the objects of the repository already, and the session's
// analysis rebuilds every statement's rows anyway. One that no longer fits
// the schemas (its table gone) keeps what it had, and the next goes on: the
// analysis says what to do about it when it runs.
void Analyse_statements(long session)
{
    ZEVA_Int tune(static_cast<int32_t>(session));
    ZEVA_Int id(0);
    std::vector<long> statements;
    {
        ZEDB_Values binds{&tune};
        ZEDB_Values results{&id};
        ZEDB_ReadOnlyRepositoryTxn txn;
        txn.OpenStream(
            ZEST_String("SELECT DISTINCT R.ZE_SQL_ID FROM ZE_REQUEST R, ZE_OBJECT O WHERE R.ZE_TUNE = :1 "
                        "AND R.ZE_SQL_ID > 0 AND O.ZE_ID = R.ZE_REQUEST AND (O.ZE_STATUS & 1) = 0 "
                        "AND (NOT EXISTS (SELECT 1 FROM ZE_SQL_EXPRESSION E WHERE E.ZE_SQL_ID = R.ZE_SQL_ID) "
                        "OR EXISTS (SELECT 1 FROM ZE_SQL_CONTEXT C WHERE C.ZE_SQL_ID = R.ZE_SQL_ID "
                        "AND C.ZE_TABLE > 0 AND NOT EXISTS (SELECT 1 FROM ZE_OBJECT T "
                        "WHERE T.ZE_ID = C.ZE_TABLE))) ORDER BY R.ZE_SQL_ID"),
            binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            statements.push_back(id.Int());
        txn.CloseStream();
        txn.Commit();
    }
    ZESM_LookupScope lookups;
    for (const long statement : statements) {
        ZESM_Sql sql;
        sql.Id(statement);
        sql.Select();
        sql.Tune(session);
        ZEMM_DiscardScope quietly;
        try {
            sql.Analyze();
        } catch (const ZEEX_Exception& e) {
            quietly.RethrowCancel(e);
        }
    }
}

// The workload step of a collection sets these bits by the session's
// names; the imports read them by the workload's.
static_assert(ZECO_WM_REPLACE == ZEOB_K_MOD_REPLACE && ZECO_WM_APPEND == ZEWK_MOD_APPEND &&
              ZECO_WM_STRICT == ZEWK_MOD_STRICT && ZECO_WM_COLLAPSE_TRANSACTIONS == ZEWK_MOD_COLLAPSE_TRANSACTIONS);

[[maybe_unused]] const bool g_installed = [] {
    ZESS_Parts parts;
    parts.DeleteWorkload = &Delete_workload;
    parts.ReportWorkload = &Report_workload;
    zess_install_parts(parts);
    ZECO_Services services;
    services.WorkloadImport = &Import_workload;
    services.StatementsAnalyse = &Analyse_statements;
    zeco_install_services(services);
    return true;
}();

zedm_object_hooks_t Application_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEWK_Application>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZEWK_Application*>(object)->Select(); };
    return hooks;
}

zedm_object_hooks_t Workload_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEWK_Workload>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZEWK_Workload*>(object)->Select(); };
    return hooks;
}

}  // namespace

ZEDM_NODE_HOOKS(ZEDM_DIR_Application, Application_hooks());
ZEDM_NODE_HOOKS(ZEDM_DIR_Workload, Workload_hooks());
