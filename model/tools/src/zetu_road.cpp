// The tuning road of one new session: the inserts of the session and the
// collection run (see zetu_road.h).
#include "zetu_road.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <iterator>

#include "zeco_collect.h"
#include "zeco_schema_flags.h"
#include "zeco_services.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zeim_implement.h"
#include "zels_lschema.h"
#include "zeob_base.h"
#include "zeob_database.h"
#include "zeob_hwenvironment.h"
#include "zeob_tunesession.h"
#include "zess_analysis.h"
#include "zest_visible.h"
#include "zetu_msgids.h"
#include "zewk_objects.h"

namespace {

// The session whose collection dates the driver's status calls record while
// ZETU_Road::Collect runs (the driver's callback carries no context of its
// own; GUI thread only).
long g_recording = ZEVA_MISSING;

// The end of a collection step (started 0) records the step's class date, as
// the collection set-up of the tool does.
void RecordCollectDate(long class_code, long started)
{
    if (started != 0 || g_recording == ZEVA_MISSING)
        return;
    ZEOB_Tunesession session;
    session.Id(g_recording);
    session.SetCollectDate(class_code);
}

// Records the collection dates of session while it lives.
struct Recording {
    explicit Recording(long session) { g_recording = session; }
    ~Recording() { g_recording = ZEVA_MISSING; }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
};

}  // namespace

void ZETU_Road::NewSession(const std::string& name, std::vector<Instance> instances)
{
    assert(!instances.empty());
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_Tunesession session;
    session.Name(ZEST_String(name.c_str()));
    session.Insert();
    m_session = session.Id();

    // The first instance's target stays open for the collection run.
    ZEOB_Database database;
    database.Parent(m_session);
    m_driver.DisconnectTarget();
    m_driver.ConnectTarget(instances.front().target);
    database.GetHeaderInfo();
    database.Insert();
    m_database = database.Id();

    // The local computer is the session's system; every instance runs on it.
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    ZEOB_HWEnvironment system;
    system.Parent(m_session);
    system.Name(ZEST_String(host));
    system.Insert();

    // The instance's own insert makes its five parameter groups and its
    // statistics object.
    m_instances.clear();
    m_names.clear();
    for (Instance& i : instances) {
        i.target.Parent(m_database);
        i.target.Name(ZEST_String(i.name.c_str()));
        i.target.SystemName(system.Name());
        i.target.Insert();
        m_instances.push_back(i.target.Id());
        m_names.push_back(i.name);
    }
    m_driver.TargetInstanceId(m_instances.front());
    txn.Commit();
}

void ZETU_Road::Collect()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // The tablespace and user collections commit every commit_interval
    // rows on their own; here the caller's transaction decides.
    ZEOB_CommitHold hold;
    const Recording recording(m_session);
    // A fresh record for the run; the target it holds stays.
    ZECO_Collect& driver = m_driver;
    driver = ZECO_Collect();
    driver.RegisterCallback(RecordCollectDate);
    driver.SessionId(m_session);
    driver.DatabaseId(m_database);
    driver.CollectInstance(1);
    driver.SetFlag(ZECO_F_INST_PARAMS | ZECO_F_INST_STATS);
    for (std::size_t i = 0; i < m_instances.size(); ++i) {
        auto* item = new ZECO_CollectItem(ZEST_String(m_names[i].c_str()));
        item->Id(m_instances[i]);
        item->UserFlag(1);
        driver.Instances()->Append(item, ZELI_REFERENCE);
    }
    // The database's own figures and the database-wide group.
    driver.CollectDatabase(1);
    driver.CollDbInstanceId(static_cast<int>(m_instances.front()));
    driver.SetFlag(ZECO_F_DB_INFO | ZECO_F_DB_TABLESPACES | ZECO_F_DB_USERS | ZECO_F_DB_PUBLIC_SYNONYMS);
    // Every schema through the database step's log-on, every kind (tables,
    // indexes, clusters, synonyms, sequences, stored functions), with the
    // tool's own statistics of every row (a full scan, no sample: the
    // indexes are marked as holding exact statistics) and the columns'
    // distinct counts with them (zeco_schema.cpp maps these schema flags
    // onto each schema's collect flags).
    driver.CollSchemaInstanceId(static_cast<int>(m_instances.front()));
    driver.SetSchemaFlag(ZECO_S_SHARE_CONNECTION | ZECO_S_KINDS | ZECO_S_OWN_STATS | ZECO_S_TABLE_COMPUTE |
                         ZECO_S_TABLE_OPTION_1);
    ChooseEveryOwner();
    driver.Collect();
    txn.Commit();
}

void ZETU_Road::ImportWorkload(const std::string& file)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_CommitHold hold;
    const Recording recording(m_session);
    // A driver of its own: the workload step needs no target.
    ZECO_Collect driver;
    driver.RegisterCallback(RecordCollectDate);
    driver.SessionId(m_session);
    driver.CollectWorkload(1);
    driver.SetWorkloadFlag(ZECO_W_KWF_FILE | ZECO_W_DISCARD_INVALID);
    driver.CollWkldKwfFilename(ZEST_String(file.c_str()));
    driver.Collect();
    m_dropped = ZEWK_Workload::Dropped();
    txn.Commit();
}

void ZETU_Road::ImportSharedSql()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_CommitHold hold;
    const Recording recording(m_session);
    // The import connects each instance itself.
    m_driver.DisconnectTarget();
    ZECO_Collect driver;
    driver.RegisterCallback(RecordCollectDate);
    driver.SessionId(m_session);
    driver.DatabaseId(m_database);
    driver.CollectWorkload(1);
    driver.SetWorkloadFlag(ZECO_W_SHARED_SQL | ZECO_W_APPEND | ZECO_W_DISCARD_INVALID);
    driver.Collect();
    m_shared_sql = ZEWK_Workload::Cache_counts();
    txn.Commit();
}

void ZETU_Road::ExportWorkload(const std::string& file)
{
    ZEWK_Workload workload;
    workload.Id(m_session);
    workload.Parent(m_session);
    workload.Export(ZEST_String(file.c_str()));
}

ZETU_Road::WorkloadCounts ZETU_Road::CountWorkload() const
{
    WorkloadCounts counts;
    counts.dropped = m_dropped;
    for (const long a : zewk_child_ids(m_session, ZE_K_OBJ_APPLICATION)) {
        ++counts.applications;
        for (const long p : zewk_child_ids(a, ZE_K_OBJ_PROGRAM)) {
            ++counts.programs;
            for (const long t : zewk_child_ids(p, ZE_K_OBJ_TRANSACTION)) {
                ++counts.transactions;
                ZEWK_Request request;
                request.SelectChildrenOf({t}, ZE_K_OBJ_REQUEST, [&] {
                    if (request.View_req_flag() != 0)
                        ++counts.view_requests;
                    else
                        ++counts.requests;
                });
            }
        }
    }
    return counts;
}

void ZETU_Road::ChooseEveryOwner()
{
    // The listing reads the target the session's database was read through,
    // which the driver holds open for the run (its own listing would log off).
    ZELI_List owners(ZELI_CLONE);
    zeco_services().TargetSchemas(owners);
    // The longest owner name a schema of the repository keeps.
    const unsigned long longest = static_cast<unsigned long>(ZELS_Lschema().NameLength());
    long chosen = 0;
    for (const ZELI_ListEntry* e = owners.Head(); e != nullptr; e = e->Next()) {
        auto* owner = static_cast<ZECO_CollectItem*>(e->Element());
        if (std::find(std::begin(ZETU_DICTIONARY_OWNERS), std::end(ZETU_DICTIONARY_OWNERS), owner->Name().View()) !=
            std::end(ZETU_DICTIONARY_OWNERS))
            continue;
        // An owner whose name the repository cannot keep is left out by
        // name, and the other owners are collected all the same.
        if (owner->Name().CharCount() > longest) {
            zemm_signal(ZETU_MSG_OWNER_NAME_TOO_LONG, zest_visible(owner->Name()),
                        static_cast<long>(owner->Name().CharCount()), static_cast<long>(longest));
            continue;
        }
        auto* item = new ZECO_CollectItem(owner);
        item->Id(ZEVA_MISSING);
        item->CollectFlag(0);
        item->UserFlag(1);
        m_driver.RepositorySchemas()->Append(item, ZELI_REFERENCE);
        ++chosen;
    }
    m_driver.CollSchemaCount(chosen);
    m_driver.CollectSchemas(chosen > 0 ? 1 : 0);
}

void ZETU_Road::Analyse()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_CommitHold hold;
    zess_perform_analysis(m_session);
    txn.Commit();
}

std::vector<std::string> ZETU_Road::Implement(const std::string& directory)
{
    ZEIM_Implement generator;
    generator.SessionId(m_session);
    generator.OutputDirectory(directory);
    generator.LoadFileHeaders();
    generator.GenerateFiles();
    // In the order an administrator runs them, each meeting what the one
    // before changed: the tablespaces, the users (their quotas), the
    // indexes (into those tablespaces, on those quotas), then the
    // parameter files; the generator's order within each kind.
    const auto rank = [](ze_type_t type) {
        return type == ZE_K_OBJ_TABLESPACE ? 0 : type == ZE_K_OBJ_DB_USER ? 1 : type == ZE_K_OBJ_INDEX ? 2 : 3;
    };
    std::vector<std::pair<int, std::string>> files;
    for (const ZELI_ListEntry* e = generator.Headers()->Head(); e != nullptr; e = e->Next()) {
        const auto* header = static_cast<const ZEIM_ImplFileHeader*>(e->Element());
        files.emplace_back(rank(header->Type()), std::string(header->Location().View()));
    }
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.second);
    return names;
}

std::string zetu_definition_file_name(const std::string& session_name, long schema, const std::string& owner)
{
    return session_name + "_" + zeim_file_word(owner, schema, "$#") + ".sql";
}

std::string zetu_volume_file_name(const std::string& session_name, long schema, const std::string& owner)
{
    std::string name = zetu_definition_file_name(session_name, schema, owner);
    return name.replace(name.size() - 4, 4, ".vol");
}
