// ZECO_Collect: the collection driver's record. The GUI's collection page
// fills one record (switches of the five steps, ids, flag words, file names,
// the items the user chose in its choice lists), registers its status and
// log-on callbacks and calls Collect inside a read-write repository
// transaction of its own. Collect brings the session's instances, database,
// chosen schemas, environment and workload into the repository, each from
// the target database or from definition files, and can start the separate
// instance-duration collector zecoin (zeco_process.h starts processes).
//
// The record also holds the target connection (zeco_target.h): at most one
// connection to the target database at a time, opened for one instance of
// the session, either a log-on of its own with the instance's connect string
// or a connection that reads the target's dictionary through the database
// link the instance names (sharing the repository's log-on, or a second
// log-on with the repository's connect string). During a run each target is
// logged on to once: a step leaves its target open for the next step of the
// same instance, the target of another instance is held (still logged on)
// while the run needs others, and the run closes what it opened when it
// ends.
//
// The steps call the classes of this folder that collect each kind (the
// instance's file import, its parameters and statistics, the database, the
// environment, the session's focus) directly; the kinds not built in this
// folder are reached through the services of zeco_services.h. The
// connection manager keeps one process-wide target connection and link
// name, so one record at a time holds the target. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "zeco_schema_flags.h"
#include "zeco_services.h"
#include "zeco_target.h"
#include "zedm_directory.h"
#include "zefs_flagset.h"
#include "zeli_list.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEOB_Instance;
class ZEOB_Database;
struct ZECO_SchemaRequest;

// Bits of the collect flags (Flags): the database read through
// CollDbInstanceId and its parts, the instances read from their targets or
// a file and their parts, the environment read from its KWF file and its
// parts.
enum class ZECO_CollectBit : uint32_t {
    ZECO_F_DB_VIA_INSTANCE = 0x1,
    ZECO_F_DB_SQL_FILE = 0x2,
    ZECO_F_DB_KWF_FILE = 0x4,
    ZECO_F_DB_INFO = 0x8,
    ZECO_F_DB_TABLESPACES = 0x10,
    ZECO_F_DB_USERS = 0x40,
    ZECO_F_DB_PUBLIC_SYNONYMS = 0x80,
    ZECO_F_DB_REPLACE = 0x100,
    ZECO_F_INST_VIA_INSTANCE = 0x200,
    ZECO_F_INST_FILE = 0x400,
    ZECO_F_INST_PARAMS = 0x800,
    ZECO_F_INST_STATS = 0x1000,
    ZECO_F_INST_REPLACE = 0x2000,
    ZECO_F_DURATION = 0x4000,
    ZECO_F_ENV_FROM_FILE = 0x400000,
    ZECO_F_ENV_REPLACE = 0x800000,
    ZECO_F_ENV_SYSTEMS = 0x1000000,
    ZECO_F_ENV_DISKS = 0x2000000,
};

// Bits of the workload flags (WorkloadFlags): the import they choose (a
// trace collection when neither file nor area is set) and its options.
enum class ZECO_WorkloadBit : uint32_t {
    ZECO_W_TRACE = 0x1,
    ZECO_W_KWF_FILE = 0x2,
    ZECO_W_SHARED_SQL = 0x4,
    // Applications whose names are taken are added under numbered names
    // (without it they replace them).
    ZECO_W_APPEND = 0x8,
    // A trace's transactions of one program are collapsed.
    ZECO_W_COLLAPSE = 0x10,
    // Requests whose statements do not parse or fit are not stored.
    ZECO_W_DISCARD_INVALID = 0x20,
    // The trace import writes its KWF file only (nothing stored).
    ZECO_W_FILE_ONLY = 0x40,
    // The trace import reads the sessions' statistics.
    ZECO_W_TRACE_STATISTICS = 0x80,
};

// The two words, each a type of its own.
template <>
inline constexpr bool ZEFS_FLAG_BITS<ZECO_CollectBit> = true;
template <>
inline constexpr bool ZEFS_FLAG_BITS<ZECO_WorkloadBit> = true;
using ZECO_CollectFlags = ZEFS_FlagSet<ZECO_CollectBit>;
using ZECO_WorkloadFlags = ZEFS_FlagSet<ZECO_WorkloadBit>;
using enum ZECO_CollectBit;
using enum ZECO_WorkloadBit;

// Class codes handed to the status callback.
constexpr long ZECO_K_STEP_INSTANCE = 200;
constexpr long ZECO_K_STEP_DATABASE = 100;
constexpr long ZECO_K_STEP_SCHEMAS = 400;
constexpr long ZECO_K_STEP_ENVIRONMENT = 600;
constexpr long ZECO_K_STEP_WORKLOAD = 700;

// The receivers of the driver's reports, each handed with its own context
// (a page's, a test's): the status of a step, the repository log-on.
using zeco_status_fn = std::function<void(long class_code, long started)>;
using zeco_logon_fn = std::function<void(ZEST_String& logon)>;

// One choosable object of a choice list: a directory node (Id, Name, Type,
// CollectFlag = chosen at an earlier collection, UserFlag = chosen now,
// Loaded = its children were listed, Children = its choosable children) plus
// the number of chosen children, which the caller keeps.
class ZECO_CollectItem : public ZEDM_Directory {
public:
    // Directory defaults, child count 0.
    ZECO_CollectItem() = default;
    // The name copied, child count 0.
    explicit ZECO_CollectItem(const ZEST_String& name);
    // Id, name, CollectFlag and UserFlag of other; no children, count 0.
    explicit ZECO_CollectItem(const ZECO_CollectItem* other);
    // Every field, clones of the children and the child count.
    ZECO_CollectItem(const ZECO_CollectItem& other);
    ZECO_CollectItem& operator=(const ZECO_CollectItem& other);
    ~ZECO_CollectItem() override = default;
    // A new ZECO_CollectItem copied as above; the caller owns it.
    ZEEL_Element* Clone() const override;

    long ChildCount() const { return m_childCount; }
    long ChildCount(long n) { return m_childCount = n; }

private:
    void CopyFrom(const ZECO_CollectItem& other);

    long m_childCount = 0;
};

class ZECO_Collect {
public:
    // Switches 0, ids ZEVA_MISSING, flag words 0, lists and file names empty,
    // statistics values 0, no callbacks, not connected.
    ZECO_Collect();
    // Ids, switches, flag words, file names, statistics values,
    // CollSchemaCount and both callbacks; the lists hold clones of other's
    // items. Neither the target connection nor the current schema passes:
    // a copy starts unconnected without a schema, an assigned record keeps
    // its own.
    ZECO_Collect(const ZECO_Collect& other);
    ZECO_Collect& operator=(const ZECO_Collect& other);
    // Purges the five lists, closes a target connection this record still
    // holds, deletes a schema left by an interrupted schema step.
    ~ZECO_Collect();

    // ---- Switches and ids (reader; writer stores and returns the value).
    long InstanceId() const { return m_instanceId.Int(); }
    long InstanceId(long id) { return Store(m_instanceId, id); }
    long CollectDatabase() const { return m_collectDatabase.Int(); }
    long CollectDatabase(long v) { return Store(m_collectDatabase, v); }
    long CollectInstance() const { return m_collectInstance.Int(); }
    long CollectInstance(long v) { return Store(m_collectInstance, v); }
    long CollectSchemas() const { return m_collectSchemas.Int(); }
    long CollectSchemas(long v) { return Store(m_collectSchemas, v); }
    long CollectEnvironment() const { return m_collectEnvironment.Int(); }
    long CollectEnvironment(long v) { return Store(m_collectEnvironment, v); }
    long CollectWorkload() const { return m_collectWorkload.Int(); }
    long CollectWorkload(long v) { return Store(m_collectWorkload, v); }
    long DatabaseId() const { return m_databaseId.Int(); }
    long DatabaseId(long v) { return Store(m_databaseId, v); }
    long SessionId() const { return m_sessionId.Int(); }
    long SessionId(long v) { return Store(m_sessionId, v); }
    void CollDbInstanceId(int v) { m_collDbInstanceId = ZEVA_Int(v); }
    void CollSchemaInstanceId(int v) { m_collSchemaInstanceId = ZEVA_Int(v); }
    void CollInstStatDuration(int v) { m_collInstStatDuration = ZEVA_Int(v); }
    void CollInstStatFrequency(int v) { m_collInstStatFrequency = ZEVA_Int(v); }
    void CollInstStatInterval(int v) { m_collInstStatInterval = ZEVA_Int(v); }
    void CollSchemaCardLimit(int v) { m_collSchemaCardLimit = ZEVA_Int(v); }
    long CollSchemaCount() const { return m_collSchemaCount; }
    long CollSchemaCount(long n) { return m_collSchemaCount = n; }
    // What the last workload step's import reported of the requests whose
    // statements failed (emptied when a workload step starts; not copied
    // with the record's values).
    const ZECO_WorkloadOutcome& WorkloadOutcome() const { return m_workloadOutcome; }

    // ---- File names and texts (copied in; CollCurrentSchema copies out).
    void CollDbKwfFilename(const ZEST_String& s) { m_collDbKwfFilename.Copy(s); }
    void CollDbSqlFilename(const ZEST_String& s) { m_collDbSqlFilename.Copy(s); }
    void CollInstKwfFilename(const ZEST_String& s) { m_collInstKwfFilename.Copy(s); }
    void CollSchemaKwfFilename(const ZEST_String& s) { m_collSchemaKwfFilename.Copy(s); }
    void CollSchemaSqlFilename(const ZEST_String& s) { m_collSchemaSqlFilename.Copy(s); }
    void CollSchemaImportName(const ZEST_String& s) { m_collSchemaImportName.Copy(s); }
    void CollEnvKwfFilename(const ZEST_String& s) { m_collEnvKwfFilename.Copy(s); }
    void CollWkldKwfFilename(const ZEST_String& s) { m_collWkldKwfFilename.Copy(s); }
    void CollWkldIKwfFilename(const ZEST_String& s) { m_collWkldIKwfFilename.Copy(s); }
    void CollWkldTraceConnect(const ZEST_String& s) { m_collWkldTraceConnect.Copy(s); }
    void CollCurrentSchema(ZEST_String& out) const { out.Copy(m_collCurrentSchema); }
    // Readers of what the set-up pages write.
    const ZEST_String& CollDbKwfFilename() const { return m_collDbKwfFilename; }
    const ZEST_String& CollDbSqlFilename() const { return m_collDbSqlFilename; }
    const ZEST_String& CollInstKwfFilename() const { return m_collInstKwfFilename; }
    const ZEST_String& CollEnvKwfFilename() const { return m_collEnvKwfFilename; }
    const ZEST_String& CollSchemaKwfFilename() const { return m_collSchemaKwfFilename; }
    const ZEST_String& CollSchemaSqlFilename() const { return m_collSchemaSqlFilename; }
    const ZEST_String& CollSchemaImportName() const { return m_collSchemaImportName; }
    const ZEST_String& CollWkldKwfFilename() const { return m_collWkldKwfFilename; }
    const ZEST_String& CollWkldTraceConnect() const { return m_collWkldTraceConnect; }
    long CollDbInstanceId() const { return m_collDbInstanceId.Int(); }
    long CollInstStatDuration() const { return m_collInstStatDuration.Int(); }
    long CollInstStatFrequency() const { return m_collInstStatFrequency.Int(); }
    long CollInstStatInterval() const { return m_collInstStatInterval.Int(); }
    long CollSchemaInstanceId() const { return m_collSchemaInstanceId.Int(); }
    long CollSchemaCardLimit() const { return m_collSchemaCardLimit.Int(); }

    // ---- Flag words, each of its own type: reader, OR, AND NOT (both
    // return the new word), and whether any bit of a mask is set.
    ZECO_CollectFlags Flags() const { return m_flags; }
    ZECO_CollectFlags SetFlag(ZECO_CollectFlags bits) { return m_flags |= bits; }
    ZECO_CollectFlags UnsetFlag(ZECO_CollectFlags bits) { return m_flags &= ~bits; }
    bool IsFlag(ZECO_CollectFlags mask) const { return m_flags.Any(mask); }
    ZECO_SchemaFlags SchemaFlags() const { return m_schemaFlags; }
    ZECO_SchemaFlags SetSchemaFlag(ZECO_SchemaFlags bits) { return m_schemaFlags |= bits; }
    ZECO_SchemaFlags UnsetSchemaFlag(ZECO_SchemaFlags bits) { return m_schemaFlags &= ~bits; }
    bool IsSchemaFlag(ZECO_SchemaFlags mask) const { return m_schemaFlags.Any(mask); }
    ZECO_WorkloadFlags WorkloadFlags() const { return m_workloadFlags; }
    ZECO_WorkloadFlags SetWorkloadFlag(ZECO_WorkloadFlags bits) { return m_workloadFlags |= bits; }
    ZECO_WorkloadFlags UnsetWorkloadFlag(ZECO_WorkloadFlags bits) { return m_workloadFlags &= ~bits; }
    bool IsWorkloadFlag(ZECO_WorkloadFlags mask) const { return m_workloadFlags.Any(mask); }

    // ---- The choice lists (the record owns their items).
    ZELI_List* RepositorySchemas() { return &m_repositorySchemas; }
    ZELI_List* TargetSchemas() { return &m_targetSchemas; }
    ZELI_List* Instances() { return &m_instances; }
    ZELI_List* RepositoryApplications() { return &m_repositoryApplications; }
    ZELI_List* TargetApplications() { return &m_targetApplications; }

    // The status callback is told (class code, 1) when a step starts and
    // (class code, 0) when it ends; the log-on callback fills in the
    // repository log-on handed to the duration collector.
    void RegisterCallback(zeco_status_fn callback) { m_statusCallback = std::move(callback); }
    void RegisterGetLogonCallback(zeco_logon_fn callback) { m_logonCallback = std::move(callback); }

    // Purges Instances, then fills it with the instances (type 200) under
    // DatabaseId.
    void GetCollectInstances();
    // Connects through InstanceId; refills RepositorySchemas with the
    // session's schemas (type 400 under DatabaseId) and TargetSchemas with
    // the owners of the target; disconnects. A target the record held open
    // before the call (a caller listing several times keeps one log-on)
    // stays open; one the call opened is closed also when it fails.
    void GetCollectSchemas();
    // Nothing when the node's children are loaded. Else connects, lists the
    // tables and views of the target schema named by the node as its
    // children, marks it loaded and disconnects (a target open before the
    // call stays open, as above).
    void GetCollectTables(ZEDM_Directory* node);
    // Purges both application lists; applications are not chosen item by
    // item, so nothing is listed.
    void GetCollectApplications();
    void GetRepositoryApplications() { }

    // ---- The run.
    // Runs the switched-on steps in the order instance, database, schemas,
    // environment, workload, then starts the duration collector when Flags
    // has ZECO_F_DURATION. Each step tells the status callback its class code with 1
    // and 0 around its work and then sends progress message 23040. A
    // collection that leaves objects out by name ends with a warning that
    // its messages are pending (7043 for the database-wide group, 7042 for
    // a schema): the step is complete with warnings, its messages stay
    // pending after what earlier steps left pending, and the run goes on
    // (the next schema, the step's end call, the later steps). So does a
    // workload import that kept requests marked invalid (7092, their
    // messages pending). Every other exception ends the run (later steps
    // do not run; the failing step's end call and 23040 do not happen).
    // The workload step is one unit inside a caller's transaction: when its
    // import fails or is cancelled, what it stored is rolled back (a
    // savepoint before it) and the earlier steps' rows stay.
    void Collect();
    // Starts zecoin for SessionId with the chosen duration and frequency
    // and records its process id, start time and computer in the session
    // (zeco_duration.cpp). Before the start it takes the first sample of
    // the duration (the begin row) of each instance zecoin will sample,
    // unless this record's instance step took it in its last run, so that
    // zecoin's first sample already closes an interval: a duration of n
    // intervals gives n statistics rows. Just before zecoin starts, the
    // repository connection is committed, whatever transactions are open
    // (a caller's run included, which stays open for the record): zecoin
    // reads only committed rows, and its first sample must find the marks
    // and the begin rows however late the caller commits. Throws on
    // failure; begin rows it took are then removed again (committed), and
    // the instances' marks are put back as they stood when the instances
    // were listed (what the run marked for the collector is taken back).
    void StartInstDurationCollection();
    // An instance's mark for the duration collection (status ZEOB_K_STATUS_COLLECT).
    struct ChosenMark {
        long instance;
        bool marked;
    };
    // An instance chosen for the duration collection and its database.
    struct DurationInstance {
        long instance;
        long database;
    };
    // The instances of the session's database chosen for the duration
    // collection (status bit ZEOB_K_STATUS_COLLECT), by id: those zecoin samples.
    static std::vector<DurationInstance> DurationInstances(long session);

    // ---- The target connection.
    // 1 while this record holds the target connection.
    long Connected() const { return m_target.IsOpen(); }
    // The stored instance whose target is open (ZEVA_MISSING: none, or opened
    // through an instance not stored yet).
    long TargetInstance() const { return m_targetInstance; }
    // Nothing when connected, except inside a run (Collect) when the open
    // target is another instance's: that one is then held for a later step
    // (a link's is closed). Then a target of InstanceId held earlier in the
    // run is resumed; else reads the instance with InstanceId (not found:
    // warning 7053 before any log-on) and connects through it.
    void ConnectTarget();
    // Nothing when connected. Else opens the target through the instance
    // (ZEOB_Instance::OpenTarget: its link name or its own log-on); it
    // belongs to instance.Id().
    void ConnectTarget(ZEOB_Instance& instance);
    // Names the stored instance whose target this record holds open, for a
    // caller that opened it through the instance before storing it
    // (ConnectTarget(instance) names ZEVA_MISSING then). Nothing when not connected.
    void TargetInstanceId(long id)
    {
        if (m_target.IsOpen())
            m_targetInstance = id;
    }
    // Nothing when this record is not connected. Else drops the link name
    // (which closes the target) or closes the target; the flag becomes 0.
    void DisconnectTarget();
    // Appends "@" and the link name to the view name when the target is
    // reached through a link; otherwise leaves it unchanged
    // (ZECO_TargetSession::TargetView).
    static void GetTargetTablename(ZEST_String& name);
    // ZECO_TargetSession::IsLinkName.
    static long IsLinkName(const ZEST_String& name) { return ZECO_TargetSession::IsLinkName(name); }

    // Sets the schema's collect flag word and modification mask from
    // SchemaFlags and stores the row-limit rules of the estimated
    // statistics chosen (zeco_schema.cpp). Public so that the set-up pages
    // can show what a choice means.
    void SetSchemaCollectFlags(ZECO_SchemaRequest* schema);

private:
    static long Store(ZEVA_Int& value, long v)
    {
        value = ZEVA_Int(static_cast<int32_t>(v));
        return v;
    }
    void CopyValues(const ZECO_Collect& other);
    static void PurgeList(ZELI_List& list);
    static void CloneList(ZELI_List& to, const ZELI_List& from);
    void GetCollectionItems(ZELI_List& list, const ZEVA_Int& parent, ze_type_t type);
    void GetRepositorySchemas();
    static long IsValid(long value) { return value != ZEVA_MISSING; }
    static long IsValid(const ZEST_String& s) { return !s.IsMissing(); }
    void CollectStatus(long class_code, long started)
    {
        if (m_statusCallback)
            m_statusCallback(class_code, started);
    }
    void GetLogonInfo(ZEST_String& logon)
    {
        if (m_logonCallback)
            m_logonCallback(logon);
    }
    // Marks the chosen instances (status ZEOB_K_STATUS_COLLECT) as the user chose them now.
    void MarkChosenInstances();
    // The collector's program checked, the first samples, the commit that
    // shares the marks (shared becomes true), the start and the record.
    void StartCollector(ZEST_String& logon, bool& shared);
    // The first duration sample of each instance zecoin will sample that
    // has none from this run (nothing when the duration's sample mode is
    // not 2); returns the instances sampled.
    std::vector<long> TakeFirstDurationSamples();
    // That sample of one instance, through the target the record holds for
    // it or one opened for it alone.
    void TakeFirstDurationSample(const DurationInstance& chosen, long mode);

    // The steps (zeco_run.cpp, zeco_schema.cpp).
    void PerformInstanceCollection();
    void CollectInstViaFile();
    void CollectInstViaInstance();
    void PerformDatabaseCollection();
    void CollectDbViaFiles(ZEOB_Database* database);
    void CollectDbViaInstance(ZEOB_Database* database);
    void PerformSchemaCollection();
    void CollectSchemaViaFiles();
    void CollectSchemaViaInstance();
    void ProcessSchemaChild(ZEDM_Directory* child);
    void PerformEnvironmentCollection();
    void PerformWorkloadCollection();
    void CollectWkldViaFile() { }
    void CollectWkldViaTrace() { }
    void EndStep(long class_code);
    // A step is done with the target: outside a run it is closed; inside a
    // run it stays open for a later step of the same instance and is closed
    // when the run ends.
    void ReleaseTarget();
    // Holds the open target (of m_targetInstance) for a later step of the
    // run, or closes it when it is a link's.
    void SetTargetAside();
    // Closes what the run left open: a released target and the held ones.
    void EndRun();

    ZECO_TargetSession m_target;
    // The instance whose target is open (ZEVA_MISSING: none or not stored yet).
    long m_targetInstance = ZEVA_MISSING;
    // Inside Collect.
    bool m_running = false;
    // The open target was released by the step that used it last.
    bool m_releaseAtEnd = false;
    // Targets of earlier instances of the run, still logged on.
    std::vector<std::pair<long, ZEDB_HeldTarget>> m_held;
    // Instances whose first duration sample (the begin row) the last run's
    // instance step took.
    std::vector<long> m_firstSampled;
    std::unique_ptr<ZECO_SchemaRequest> m_currentSchema;
    long m_collSchemaCount = 0;
    ZEVA_Int m_instanceId{ZEVA_MISSING};
    ZEVA_Int m_collDbInstanceId{ZEVA_MISSING};
    ZEVA_Int m_collSchemaInstanceId{ZEVA_MISSING};
    ZEVA_Int m_collectDatabase{0};
    ZEVA_Int m_collectInstance{0};
    ZEVA_Int m_collectSchemas{0};
    ZEVA_Int m_collectEnvironment{0};
    ZEVA_Int m_collectWorkload{0};
    ZEVA_Int m_databaseId{ZEVA_MISSING};
    ZEVA_Int m_sessionId{ZEVA_MISSING};
    ZECO_CollectFlags m_flags;
    ZECO_SchemaFlags m_schemaFlags;
    ZECO_WorkloadFlags m_workloadFlags;
    ZELI_List m_repositorySchemas;
    ZELI_List m_instances;
    ZELI_List m_repositoryApplications;
    ZELI_List m_targetSchemas;
    ZELI_List m_targetApplications;
    ZEST_String m_collDbKwfFilename{""};
    ZEST_String m_collDbSqlFilename{""};
    ZEST_String m_collInstKwfFilename{""};
    ZEVA_Int m_collInstStatDuration{0};
    ZEVA_Int m_collInstStatFrequency{0};
    ZEVA_Int m_collInstStatInterval{0};
    ZEST_String m_collSchemaKwfFilename{""};
    ZEST_String m_collSchemaSqlFilename{""};
    ZEST_String m_collSchemaImportName{""};
    ZEVA_Int m_collSchemaCardLimit{0};
    ZEST_String m_collCurrentSchema{""};
    ZEST_String m_collEnvKwfFilename{""};
    ZEST_String m_collWkldKwfFilename{""};
    ZEST_String m_collWkldIKwfFilename{""};
    ZEST_String m_collWkldTraceConnect{""};
    zeco_status_fn m_statusCallback;
    zeco_logon_fn m_logonCallback;
    ZECO_WorkloadOutcome m_workloadOutcome;
};
