// ZECO_Collect::Collect: the order of the steps and the instance, database,
// environment and workload steps. The schema step is in zeco_schema.cpp,
// the start of the duration collector in zeco_duration.cpp.
#include "zeco_collect.h"
#include "zeco_part.h"
#include "zeco_services.h"
#include "zedb_txn.h"
#include "zeev_environment.h"
#include "zeob_database.h"
#include "zeob_instance.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zeob_tunesession.h"
#include "zess_msgids.h"
#include "zeut_workbench.h"

namespace {

// The warning with which a workload import ends that kept requests marked
// invalid (the workload's message 7092): the import is complete.
constexpr long kInvalidRequestsKept = 7092;

// The savepoint of the workload's import, one unit of the run: an import
// that fails or is cancelled leaves nothing of the workload class while the
// classes collected before it keep their rows.
constexpr const char* kWorkloadUnit = "ZECO_WORKLOAD";

}  // namespace

void ZECO_Collect::Collect()
{
    // Whatever ends the run, the targets it held are logged off.
    struct Running {
        explicit Running(ZECO_Collect& c) : collect(c) { collect.m_running = true; }
        ~Running()
        {
            collect.m_running = false;
            collect.m_held.clear();
        }
        ZECO_Collect& collect;
    } running(*this);
    m_firstSampled.clear();
    if (CollectInstance()) {
        CollectInstance(0);
        PerformInstanceCollection();
    }
    if (CollectDatabase()) {
        CollectDatabase(0);
        PerformDatabaseCollection();
    }
    const bool schemas = CollectSchemas() != 0;
    const bool workload = CollectWorkload() != 0;
    if (schemas)
        PerformSchemaCollection();
    if (CollectEnvironment()) {
        CollectEnvironment(0);
        PerformEnvironmentCollection();
    }
    if (CollectWorkload()) {
        CollectWorkload(0);
        PerformWorkloadCollection();
    }
    // The requests' statements name the tables and columns they use by
    // id: new schemas replaced those ids, and new requests have none yet.
    // Their analysis is rebuilt now, so that what reads it (the session
    // data report) names the objects of this collection, not only after
    // the next analysis.
    if ((schemas || workload) && zeco_services().StatementsAnalyse != nullptr)
        zeco_services().StatementsAnalyse(SessionId());
    EndRun();
    if (IsFlag(ZECO_F_DURATION))
        StartInstDurationCollection();
}

void ZECO_Collect::EndStep(long class_code)
{
    CollectStatus(class_code, 0);
    zeut_wip_message(ZESS_MSG_STEP_DONE);
}

// ---- Instance step.

void ZECO_Collect::PerformInstanceCollection()
{
    CollectStatus(ZECO_K_STEP_INSTANCE, 1);
    if (IsFlag(ZECO_F_INST_FILE))
        CollectInstViaFile();
    else
        CollectInstViaInstance();
    EndStep(ZECO_K_STEP_INSTANCE);
}

// The file's instances come under the database; the template instance
// carries the modification bits and what is stored besides the instance.
void ZECO_Collect::CollectInstViaFile()
{
    unsigned long mod = ZEOB_K_MOD_ADDED;
    if (IsFlag(ZECO_F_INST_REPLACE))
        mod |= ZEOB_K_MOD_REPLACE;
    long flags = 0;
    if (IsFlag(ZECO_F_INST_PARAMS))
        flags |= ZEOB_K_INST_PARAMS;
    if (IsFlag(ZECO_F_INST_STATS))
        flags |= ZEOB_K_INST_STATS | ZEOB_K_INST_SORT;
    ZEOB_Instance templ;
    templ.Parent(DatabaseId());
    templ.Mod(mod);
    templ.Flags(flags);
    templ.Import(m_collInstKwfFilename);
}

void ZECO_Collect::CollectInstViaInstance()
{
    ZEOB_Instance instance;
    for (const ZELI_ListEntry* e = m_instances.Head(); e; e = e->Next()) {
        auto* item = static_cast<ZECO_CollectItem*>(e->Element());
        instance.Id(item->Id());
        if (item->UserFlag()) {
            InstanceId(item->Id());
            ConnectTarget();
            // Which running instance this object reaches, so that the
            // analysis judges an instance reached two ways once.
            instance.RecordRunningIdentity();
            if (IsFlag(ZECO_F_INST_PARAMS)) {
                zeut_wip_message(ZESS_MSG_COLLECT_PARAMS, item->Name());
                ZEOB_InstanceParams params;
                params.Instance(item->Id());
                params.Status(params.Status() | ZEOB_K_STATUS_COLLECT);
                params.CollectByInstance();
            }
            if (IsFlag(ZECO_F_INST_STATS)) {
                zeut_wip_message(ZESS_MSG_COLLECT_STATS, item->Name());
                instance.SelectParent();
                const long mode = zeco_sample_mode(m_collInstStatDuration.Int());
                ZEOB_InstanceStats::CollectSample(item->Id(), instance.Parent(), mode, m_collInstStatInterval.Int());
                if (mode == 2)
                    m_firstSampled.push_back(item->Id());
            }
            ReleaseTarget();
        }
        if (!item->CollectFlag() && item->UserFlag())
            instance.Set_status(ZEOB_K_STATUS_COLLECT);
        else if (item->CollectFlag() && !item->UserFlag())
            instance.Clear_status(ZEOB_K_STATUS_COLLECT);
    }
}

// ---- Database step.

void ZECO_Collect::PerformDatabaseCollection()
{
    CollectStatus(ZECO_K_STEP_DATABASE, 1);
    ZEOB_Database database;
    database.Id(DatabaseId());
    database.Parent(SessionId());
    if (IsFlag(ZECO_F_DB_REPLACE))
        database.ModOr(ZEOB_K_MOD_REPLACE);
    database.ModOr(ZEOB_K_MOD_ADDED);
    long f = ZELS_K_DATABASE_WIDE;
    if (!IsFlag(ZECO_F_DB_INFO))
        f &= ~ZELS_K_DB_INFO;
    if (IsFlag(ZECO_F_DB_TABLESPACES)) {
        ZEOB_Tunesession session;
        session.Id(SessionId());
        session.SelectTuningFocus();
        if (!session.Focus_Sizing() && !session.Focus_Placement())
            f &= ~ZELS_K_RBS;
    } else {
        f &= ~(ZELS_K_TABLESPACES | ZELS_K_RBS);
    }
    if (!IsFlag(ZECO_F_DB_USERS))
        f &= ~ZELS_K_DB_USERS;
    if (!IsFlag(ZECO_F_DB_PUBLIC_SYNONYMS))
        f &= ~(ZELS_K_SYNONYMS | ZELS_K_PUBLIC_SYNONYMS);
    database.Flags(f);
    if (IsFlag(ZECO_F_DB_SQL_FILE | ZECO_F_DB_KWF_FILE))
        CollectDbViaFiles(&database);
    else
        CollectDbViaInstance(&database);
    EndStep(ZECO_K_STEP_DATABASE);
}

void ZECO_Collect::CollectDbViaFiles(ZEOB_Database* database)
{
    if (IsFlag(ZECO_F_DB_SQL_FILE))
        zeco_require_service(zeco_services().SchemaImport != nullptr, "database SQL file", "schema");
    if (IsFlag(ZECO_F_DB_KWF_FILE))
        database->Import(m_collDbKwfFilename);
    if (IsFlag(ZECO_F_DB_SQL_FILE)) {
        ZECO_SchemaRequest schema;
        schema.Database = DatabaseId();
        schema.Flags = database->Flags();
        schema.Mod = database->Mod();
        zeco_services().SchemaImport(schema, m_collDbSqlFilename);
    }
}

void ZECO_Collect::CollectDbViaInstance(ZEOB_Database* database)
{
    InstanceId(m_collDbInstanceId.Int());
    ConnectTarget();
    // Tablespaces, users or synonyms left out: the group is collected with
    // warnings and the schemas follow.
    zeco_run_part(ZESS_MSG_DATABASE_NOT_VALID, [&] { database->Collect(0); });
    const bool shared = CollectSchemas() && IsSchemaFlag(ZECO_S_SHARE_CONNECTION) &&
        m_collSchemaInstanceId.Int() == m_collDbInstanceId.Int();
    if (!shared)
        ReleaseTarget();
}

// ---- Environment step.

void ZECO_Collect::PerformEnvironmentCollection()
{
    CollectStatus(ZECO_K_STEP_ENVIRONMENT, 1);
    ZEEV_Environment environment;
    environment.Id(SessionId());
    environment.Database(SessionId());
    if (IsFlag(ZECO_F_ENV_REPLACE))
        environment.ModOr(ZEOB_K_MOD_REPLACE);
    environment.ModOr(ZEOB_K_MOD_ADDED);
    if (IsFlag(ZECO_F_ENV_SYSTEMS))
        environment.FlagsOr(ZEEV_K_SYSTEMS);
    if (IsFlag(ZECO_F_ENV_DISKS))
        environment.FlagsOr(ZEEV_K_DISKS);
    environment.Import(m_collEnvKwfFilename);
    EndStep(ZECO_K_STEP_ENVIRONMENT);
}

// ---- Workload step.

void ZECO_Collect::PerformWorkloadCollection()
{
    CollectStatus(ZECO_K_STEP_WORKLOAD, 1);
    zeco_require_service(zeco_services().WorkloadImport != nullptr, "workload", "workload");
    ZECO_WorkloadRequest w;
    w.Session = SessionId();
    const ZECO_WorkloadFlags wf = m_workloadFlags;
    w.Mod |= (wf & ZECO_W_APPEND) ? ZECO_WM_APPEND : ZECO_WM_REPLACE;
    if (wf & ZECO_W_DISCARD_INVALID)
        w.Mod |= ZECO_WM_STRICT;
    if (wf & ZECO_W_TRACE_STATISTICS)
        w.Mod |= ZECO_WM_EXTRACT_STATISTICS | ZECO_WM_REQUEST_STATISTICS;
    w.Mod |= (wf & ZECO_W_FILE_ONLY) ? ZECO_WM_FILE_ONLY : ZECO_WM_REPOSITORY;
    if (wf & ZECO_W_COLLAPSE)
        w.Mod |= ZECO_WM_COLLAPSE_TRANSACTIONS;
    if (wf & ZECO_W_KWF_FILE) {
        w.Import_type = 1;
        w.KwfFile.Copy(m_collWkldKwfFilename);
    } else if (wf & ZECO_W_SHARED_SQL) {
        w.Import_type = 3;
        w.OutputFile.Copy(m_collWkldIKwfFilename);
    } else {
        w.Import_type = 2;
        w.OutputFile.Copy(m_collWkldIKwfFilename);
        w.TraceConnect.Copy(m_collWkldTraceConnect);
    }
    // The shared SQL area and trace imports connect the targets they read
    // themselves: the one the run still holds open is set aside for them.
    if (w.Import_type != 1 && m_target.IsOpen())
        SetTargetAside();
    ZEDB_RepositoryUnit unit(kWorkloadUnit);
    try {
        m_workloadOutcome = {};
        zeco_services().WorkloadImport(w, m_workloadOutcome);
    } catch (const ZEEX_Warning& warning) {
        // Requests kept marked invalid, their messages pending: the
        // workload is imported, the step complete with warnings.
        if (warning.Status() != kInvalidRequestsKept)
            throw;
    }
    unit.Keep();
    EndStep(ZECO_K_STEP_WORKLOAD);
}
