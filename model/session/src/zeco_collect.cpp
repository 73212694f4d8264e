// ZECO_Collect: the record (construction, copying, destruction), the choice
// items and the filling of the choice lists, the target connection and the
// completion of view names for a target reached through a database link.
#include "zeco_collect.h"

#include "zeco_services.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zeob_instance.h"
#include "zess_msgids.h"

// ---- ZECO_CollectItem.

ZECO_CollectItem::ZECO_CollectItem(const ZEST_String& name)
{
    Name(name);
    Handle(nullptr);
}

// Takes over the id, the name and the two flags only. Parent, status, handle and children stay as
// the base class sets them, unlike in the copy constructor below.
ZECO_CollectItem::ZECO_CollectItem(const ZECO_CollectItem* other)
{
    Id(other->Id());
    Name(const_cast<ZECO_CollectItem*>(other)->Name());
    CollectFlag(other->CollectFlag());
    UserFlag(other->UserFlag());
}

// The base is default-constructed on purpose of the signature, so CopyFrom alone decides what a
// copy holds.
ZECO_CollectItem::ZECO_CollectItem(const ZECO_CollectItem& other) : ZEDM_Directory()
{
    CopyFrom(other);
}

ZECO_CollectItem& ZECO_CollectItem::operator=(const ZECO_CollectItem& other)
{
    // Without this test a self-assignment would clear the very children that CopyFrom is about to
    // clone.
    if (this != &other) {
        ClearChildren();
        CopyFrom(other);
    }
    return *this;
}

ZEEL_Element* ZECO_CollectItem::Clone() const
{
    return new ZECO_CollectItem(*this);
}

void ZECO_CollectItem::CopyFrom(const ZECO_CollectItem& other)
{
    auto& o = const_cast<ZECO_CollectItem&>(other);
    Id(o.Id());
    Parent_id(o.Parent_id());
    Type(o.Type());
    Name(o.Name());
    Status(o.Status());
    // The copy names the same parent as its source, but it is not entered in that parent's child
    // list here.
    Parent(o.Parent());
    Loaded(o.Loaded());
    PartialLoad(o.PartialLoad());
    UserFlag(o.UserFlag());
    CollectFlag(o.CollectFlag());
    Handle(o.Handle());
    // The children are copied in depth through their virtual Clone. A cloned item still names the
    // source's node as its parent, so the parent is set to this object before the child is
    // appended.
    for (const ZELI_ListEntry* e = o.Children()->Head(); e; e = e->Next()) {
        auto* child = static_cast<ZEDM_Directory*>(e->Element()->Clone());
        child->Parent(this);
        Children()->Append(child, ZELI_REFERENCE);
    }
    Count(o.Count());
    m_childCount = o.m_childCount;
}

// ---- The record.

ZECO_Collect::ZECO_Collect() = default;

ZECO_Collect::ZECO_Collect(const ZECO_Collect& other)
{
    CopyValues(other);
}

ZECO_Collect& ZECO_Collect::operator=(const ZECO_Collect& other)
{
    // CloneList empties the receiving list first, so a self-assignment would delete the elements
    // it has to clone.
    if (this != &other)
        CopyValues(other);
    return *this;
}

// The lists hold their elements as references and do not delete them, so each one goes through
// PurgeList.
ZECO_Collect::~ZECO_Collect()
{
    PurgeList(m_repositorySchemas);
    PurgeList(m_targetSchemas);
    PurgeList(m_instances);
    PurgeList(m_repositoryApplications);
    PurgeList(m_targetApplications);
    m_currentSchema.reset();
}

// Copies the choices and the lists but nothing of the connection: the open target, its instance,
// the held targets and the run state are left out, as is m_currentSchema. An assigned-to record
// therefore keeps its own.
void ZECO_Collect::CopyValues(const ZECO_Collect& other)
{
    m_collSchemaCount = other.m_collSchemaCount;
    m_instanceId = other.m_instanceId;
    m_collDbInstanceId = other.m_collDbInstanceId;
    m_collSchemaInstanceId = other.m_collSchemaInstanceId;
    m_collectDatabase = other.m_collectDatabase;
    m_collectInstance = other.m_collectInstance;
    m_collectSchemas = other.m_collectSchemas;
    m_collectEnvironment = other.m_collectEnvironment;
    m_collectWorkload = other.m_collectWorkload;
    m_databaseId = other.m_databaseId;
    m_sessionId = other.m_sessionId;
    m_flags = other.m_flags;
    m_schemaFlags = other.m_schemaFlags;
    m_workloadFlags = other.m_workloadFlags;
    CloneList(m_repositorySchemas, other.m_repositorySchemas);
    CloneList(m_instances, other.m_instances);
    CloneList(m_repositoryApplications, other.m_repositoryApplications);
    CloneList(m_targetSchemas, other.m_targetSchemas);
    CloneList(m_targetApplications, other.m_targetApplications);
    m_collDbKwfFilename.Copy(other.m_collDbKwfFilename);
    m_collDbSqlFilename.Copy(other.m_collDbSqlFilename);
    m_collInstKwfFilename.Copy(other.m_collInstKwfFilename);
    m_collInstStatDuration = other.m_collInstStatDuration;
    m_collInstStatFrequency = other.m_collInstStatFrequency;
    m_collInstStatInterval = other.m_collInstStatInterval;
    m_collSchemaKwfFilename.Copy(other.m_collSchemaKwfFilename);
    m_collSchemaSqlFilename.Copy(other.m_collSchemaSqlFilename);
    m_collSchemaImportName.Copy(other.m_collSchemaImportName);
    m_collSchemaCardLimit = other.m_collSchemaCardLimit;
    m_collCurrentSchema.Copy(other.m_collCurrentSchema);
    m_collEnvKwfFilename.Copy(other.m_collEnvKwfFilename);
    m_collWkldKwfFilename.Copy(other.m_collWkldKwfFilename);
    m_collWkldIKwfFilename.Copy(other.m_collWkldIKwfFilename);
    m_collWkldTraceConnect.Copy(other.m_collWkldTraceConnect);
    m_statusCallback = other.m_statusCallback;
    m_logonCallback = other.m_logonCallback;
}

// Deletes the elements whose entries do not own them and leaves the owned ones to Purge. Until
// Purge has run, the entries point to deleted elements, so nothing may use those in between.
void ZECO_Collect::PurgeList(ZELI_List& list)
{
    for (const ZELI_ListEntry* e = list.Head(); e; e = e->Next())
        if (!e->Owned())
            delete e->Element();
    list.Purge();
}

// The two lists must be different objects, since the receiver is emptied before the source is
// read. The clones go in as references, which makes PurgeList responsible for deleting them.
void ZECO_Collect::CloneList(ZELI_List& to, const ZELI_List& from)
{
    PurgeList(to);
    for (const ZELI_ListEntry* e = from.Head(); e; e = e->Next())
        to.Append(e->Element()->Clone(), ZELI_REFERENCE);
}

// ---- Choice lists.

namespace {

// The target of a listing: connected for it unless the caller holds it open
// already (the Schema page keeps it for its life); what the listing opened
// itself is closed when the listing is done, or when it fails.
class ListingTarget {
public:
    // Whether a target is connected has to be read before ConnectTarget changes the answer. If
    // ConnectTarget throws, the destructor does not run and no log-off is tried.
    explicit ListingTarget(ZECO_Collect& driver) : m_driver(driver), m_opened(driver.Connected() == 0)
    {
        m_driver.ConnectTarget();
    }
    ~ListingTarget()
    {
        if (!m_opened)
            return;
        try {
            m_driver.DisconnectTarget();
        } catch (const ZEEX_Exception&) {
            // The listing's own failure is the one reported; the target is
            // gone either way.
        }
    }
    ListingTarget(const ListingTarget&) = delete;
    ListingTarget& operator=(const ListingTarget&) = delete;
    // The listing succeeded: a target it opened is closed (a failing log-off
    // is thrown).
    void Done()
    {
        if (!m_opened)
            return;
        // Cleared before the log-off, so that the destructor does not try a second one when this
        // one throws.
        m_opened = false;
        m_driver.DisconnectTarget();
    }

private:
    ZECO_Collect& m_driver;
    bool m_opened;
};

}  // namespace

// Appends to the list without emptying it; a caller that wants a fresh list purges it first, or
// the rows appear twice.
void ZECO_Collect::GetCollectionItems(ZELI_List& list, const ZEVA_Int& parent, ze_type_t type)
{
    ZEVA_Int p(parent);
    ZEVA_Int t(static_cast<int32_t>(type));
    ZEVA_Int id;
    ZEST_String name;
    ZEVA_Int status;
    ZELI_List binds;
    binds.Append(&p);
    binds.Append(&t);
    ZELI_List results;
    results.Append(&id);
    results.Append(&name);
    results.Append(&status);
    // Declared after the bind and result variables, whose addresses the stream uses, so it is
    // destroyed before them.
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String("SELECT ZE_ID,ZE_NAME,ZE_STATUS FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2"),
                   &binds, &results);
    while (txn.Select() == ZEDB_K_ROW) {
        auto* item = new ZECO_CollectItem(name);
        item->Id(id.Int());
        // Keeps the bit itself, not 1: a status of 0x4003 gives 0x4000, a status of 0x0003 gives
        // 0.
        item->CollectFlag(status.Int() & 0x4000);
        item->UserFlag(0);
        list.Append(item, ZELI_REFERENCE);
    }
    txn.CloseStream();
    txn.Commit();
}

void ZECO_Collect::GetCollectInstances()
{
    PurgeList(m_instances);
    GetCollectionItems(m_instances, m_databaseId, ZE_K_OBJ_INSTANCE);
}

void ZECO_Collect::GetRepositorySchemas()
{
    GetCollectionItems(m_repositorySchemas, m_databaseId, ZE_K_OBJ_LSCHEMA);
}

void ZECO_Collect::GetCollectSchemas()
{
    // Checked before the target is connected and before a list is emptied, so a missing service
    // leaves both as they were.
    zeco_require_service(zeco_services().TargetSchemas != nullptr, "schemas", "schema");
    ListingTarget target(*this);
    PurgeList(m_repositorySchemas);
    GetRepositorySchemas();
    PurgeList(m_targetSchemas);
    zeco_services().TargetSchemas(m_targetSchemas);
    target.Done();
}

void ZECO_Collect::GetCollectTables(ZEDM_Directory* node)
{
    if (node->Loaded())
        return;
    zeco_require_service(zeco_services().TargetTables != nullptr, "tables", "schema");
    ListingTarget target(*this);
    zeco_services().TargetTables(node);
    // Set only after the tables were read, so a listing that failed is tried again at the next
    // call.
    node->Loaded(1);
    target.Done();
}

void ZECO_Collect::GetCollectApplications()
{
    PurgeList(m_repositoryApplications);
    PurgeList(m_targetApplications);
}

// ---- The target connection.

void ZECO_Collect::ConnectTarget()
{
    // Outside a run an open target is kept whatever its instance. In a run it must belong to the
    // wanted instance: with 5 open and 7 wanted, 5 is set aside and 7 is resumed from m_held or
    // logged on anew; when 5 is wanted again, it is resumed without a new log-on.
    const long id = InstanceId();
    if (m_target.IsOpen()) {
        if (!m_running || m_targetInstance == id) {
            // Withdraws a release that an earlier step asked for, because the target is needed
            // again.
            m_releaseAtEnd = false;
            return;
        }
        SetTargetAside();
    }
    m_releaseAtEnd = false;
    for (auto held = m_held.begin(); held != m_held.end(); ++held) {
        if (held->first == id) {
            m_target.Resume(held->second);
            // The iterator is no longer valid after the erase, so the loop is left by the return
            // below.
            m_held.erase(held);
            m_targetInstance = id;
            return;
        }
    }
    ZEOB_Instance instance;
    instance.Id(id);
    instance.SelectById();
    ConnectTarget(instance);
}

void ZECO_Collect::ConnectTarget(ZEOB_Instance& instance)
{
    // Any open target is kept, even one of another instance; a caller that needs this instance
    // must disconnect first.
    if (m_target.IsOpen())
        return;
    instance.OpenTarget(m_target);
    // Recorded after the log-on, so a failed one does not leave this id behind.
    m_targetInstance = instance.Id();
}

void ZECO_Collect::DisconnectTarget()
{
    // The state is reset before Close, so it is already cleared if Close throws.
    m_releaseAtEnd = false;
    m_targetInstance = ZEVA_MISSING;
    m_target.Close();
}

// During a run the release is only noted, which lets a later step reuse the connection; EndRun
// carries it out unless ConnectTarget has withdrawn it.
void ZECO_Collect::ReleaseTarget()
{
    if (m_running)
        m_releaseAtEnd = true;
    else
        DisconnectTarget();
}

void ZECO_Collect::SetTargetAside()
{
    // The id is saved first because it becomes the key under which ConnectTarget finds the held
    // target again.
    const long instance = m_targetInstance;
    m_targetInstance = ZEVA_MISSING;
    m_releaseAtEnd = false;
    ZEDB_HeldTarget held = m_target.Hold();
    if (held.Holds())
        m_held.emplace_back(instance, std::move(held));
}

void ZECO_Collect::EndRun()
{
    // A target without a noted release stays open after the run, while the ones set aside are
    // dropped in either case.
    if (m_releaseAtEnd)
        DisconnectTarget();
    m_held.clear();
}

void ZECO_Collect::GetTargetTablename(ZEST_String& name)
{
    // Without a database link the name stays as it is.
    if (ZEDB_ConnectionMgr::LinkUsedFlag())
        name.Copy(ZECO_TargetSession::TargetView(name.View()).c_str());
}
