// ZECO_Collect's schema step: chosen schemas of the target, or one schema
// from a SQL DDL file and a volume file; the mapping of the schema flags to
// each schema's collect flag word and modification mask, and the row-limit
// rules of estimated statistics.
#include "zeco_collect.h"
#include "zeco_part.h"
#include "zeco_services.h"
#include "zeex_signal.h"
#include "zeob_base.h"
#include "zess_msgids.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"

namespace {

// Name length of schema objects (owners and the objects below them).
constexpr unsigned long kSchemaNameLength = 30;

// One schema flag and the bits it gives the schema's collect flag word.
struct FlagMap {
    ZECO_SchemaFlags schema_flag;
    long collect_flag;
};

// The kinds to collect.
constexpr FlagMap kKinds[] = {
    {ZECO_S_TABLES, ZELS_K_TABLES},     {ZECO_S_INDEXES, ZELS_K_INDEXES},     {ZECO_S_CLUSTERS, ZELS_K_CLUSTERS},
    {ZECO_S_SYNONYMS, ZELS_K_SYNONYMS}, {ZECO_S_SEQUENCES, ZELS_K_SEQUENCES}, {ZECO_S_FUNCTIONS, ZELS_K_FUNCTIONS},
};

// Stores the row limit of estimated statistics for one object kind as the
// database's instance of the rule analysis_row_limit.
void StoreRowLimit(long database, long rule_type, long limit)
{
    ZEUR_User_rule rule;
    rule.Owner_id(database);
    rule.AddrOwner_type()->Set(static_cast<int32_t>(ZE_K_OBJ_DATABASE));
    rule.Rule_type(rule_type);
    rule.Rule_name(ZEST_String("analysis_row_limit"));
    rule.Int(limit);
    rule.Instantiate();
}

ZEST_String SchemaName(ZEST_String& name)
{
    name.CheckCharCount(kSchemaNameLength);
    return name;
}

}  // namespace

void ZECO_Collect::SetSchemaCollectFlags(ZECO_SchemaRequest* schema)
{
    const ZECO_SchemaFlags s = m_schemaFlags;
    const long limit = m_collSchemaCardLimit.Int();
    long f = 0;
    for (const FlagMap& k : kKinds)
        if (s & k.schema_flag)
            f |= k.collect_flag;
    unsigned long m = schema->Mod;
    if (s & ZECO_S_REPLACE_SCHEMA)
        m |= ZEOB_K_MOD_REPLACE;
    if (s & ZECO_S_REPLACE_TABLES)
        m |= ZELS_K_MOD_REPLACE_TABLES;
    m |= ZEOB_K_MOD_ADDED;
    if (s & ZECO_S_ANALYZE)
        f |= ZELS_K_ANALYZE;
    else if (s & ZECO_S_OWN_STATS)
        f |= ZELS_K_OWN_STATS;
    if (s & ZECO_S_TABLE_ESTIMATE) {
        f |= ZELS_K_TABLE_ESTIMATE;
        StoreRowLimit(schema->Database, ZE_K_OBJ_TABLE, limit);
    } else if (s & ZECO_S_TABLE_COMPUTE) {
        f |= ZELS_K_TABLE_COMPUTE;
    }
    if (s & ZECO_S_TABLE_OPTION_1)
        f |= ZELS_K_TABLE_OPTION_1;
    if (s & ZECO_S_TABLE_OPTION_2)
        f |= ZELS_K_TABLE_OPTION_2;
    if (s & ZECO_S_INDEX_ESTIMATE) {
        f |= ZELS_K_INDEX_ESTIMATE;
        StoreRowLimit(schema->Database, ZE_K_OBJ_INDEX, limit);
    } else if (s & ZECO_S_INDEX_COMPUTE) {
        f |= ZELS_K_INDEX_COMPUTE;
    }
    if (s & ZECO_S_CLUSTER_ESTIMATE) {
        f |= ZELS_K_CLUSTER_ESTIMATE;
        StoreRowLimit(schema->Database, ZE_K_OBJ_CLUSTER, limit);
    } else if (s & ZECO_S_CLUSTER_COMPUTE) {
        f |= ZELS_K_CLUSTER_COMPUTE;
    }
    if (s & ZECO_S_CLUSTER_OPTION)
        f |= ZELS_K_CLUSTER_OPTION;
    schema->Flags = f;
    schema->Mod = m;
}

void ZECO_Collect::PerformSchemaCollection()
{
    CollectStatus(ZECO_K_STEP_SCHEMAS, 1);
    if (IsSchemaFlag(ZECO_S_VOLUME_FILE | ZECO_S_SQL_FILE))
        CollectSchemaViaFiles();
    else
        CollectSchemaViaInstance();
    EndStep(ZECO_K_STEP_SCHEMAS);
}

void ZECO_Collect::CollectSchemaViaFiles()
{
    CollectSchemas(0);
    const ZECO_Services& services = zeco_services();
    if (IsSchemaFlag(ZECO_S_SQL_FILE))
        zeco_require_service(services.SchemaImport != nullptr, "schema SQL file", "schema");
    if (IsSchemaFlag(ZECO_S_VOLUME_FILE))
        zeco_require_service(services.VolumeImport != nullptr, "volume file", "workload");
    try {
        if (IsSchemaFlag(ZECO_S_SQL_FILE)) {
            ZECO_SchemaRequest schema;
            schema.Name = SchemaName(m_collSchemaImportName);
            schema.Database = DatabaseId();
            SetSchemaCollectFlags(&schema);
            services.SchemaImport(schema, m_collSchemaSqlFilename);
        }
        if (IsSchemaFlag(ZECO_S_VOLUME_FILE))
            services.VolumeImport(DatabaseId(), m_collSchemaImportName, m_collSchemaKwfFilename);
    } catch (const ZEEX_CollectionAborted&) {
        zemm_signal(ZESS_MSG_SCHEMA_IMPORT_STOPPED);
        throw ZEEX_Exception(ZESS_MSG_SCHEMA_IMPORT_STOPPED);
    }
}

void ZECO_Collect::CollectSchemaViaInstance()
{
    const ZECO_Services& services = zeco_services();
    zeco_require_service(services.SchemaCollect != nullptr, "schemas", "schema");
    InstanceId(m_collSchemaInstanceId.Int());
    ConnectTarget();
    ZEOB_Base marker;
    for (const ZELI_ListEntry* e = m_repositorySchemas.Head(); e; e = e->Next()) {
        auto* item = static_cast<ZECO_CollectItem*>(e->Element());
        if (item->CollectFlag() && !item->UserFlag()) {
            marker.Clear_status(item->Id(), ZEOB_K_STATUS_COLLECT);
            continue;
        }
        if (!item->UserFlag())
            continue;
        m_currentSchema = std::make_unique<ZECO_SchemaRequest>();
        m_currentSchema->Lschema = item->Id();
        m_currentSchema->Name = SchemaName(item->Name());
        m_currentSchema->Database = DatabaseId();
        item->UserFlag(0);
        --m_collSchemaCount;
        m_collCurrentSchema.Copy(item->Name());
        if (!item->CollectFlag())
            marker.Set_status(item->Id(), ZEOB_K_STATUS_COLLECT);
        SetSchemaCollectFlags(m_currentSchema.get());
        for (const ZELI_ListEntry* c = item->Children()->Head(); c; c = c->Next()) {
            auto* child = static_cast<ZEDM_Directory*>(c->Element());
            if (child->UserFlag()) {
                child->UserFlag(0);
                ProcessSchemaChild(child);
            } else if (child->CollectFlag()) {
                marker.Clear_status(child->Id(), ZEOB_K_STATUS_COLLECT);
            }
        }
        // A schema that left objects out is collected with warnings; the
        // next schema is collected all the same.
        zeco_run_part(ZESS_MSG_SCHEMA_NOT_VALID, [&] { services.SchemaCollect(*m_currentSchema); });
        // A schema new to the repository (or replaced) has its row only now:
        // it is marked there, so that the next choice knows it was collected.
        const long stored = m_currentSchema->Lschema;
        if (!item->CollectFlag() && stored != item->Id() && stored > 0)
            marker.Set_status(stored, ZEOB_K_STATUS_COLLECT);
        m_currentSchema.reset();
    }
    CollectSchemas(0);
    m_collCurrentSchema.Copy("");
    ReleaseTarget();
}

void ZECO_Collect::ProcessSchemaChild(ZEDM_Directory* child)
{
    switch (child->Type()) {
    case ZE_K_OBJ_TABLE:
    case ZE_K_OBJ_INDEX:
    case ZE_K_OBJ_CLUSTER:
    case ZE_K_OBJ_SEQUENCE:
    case ZE_K_OBJ_STORED_FUNCTION:
    case ZE_K_OBJ_SYNONYM: break;
    default: return;
    }
    ZECO_SchemaObject object;
    object.Type = child->Type();
    object.Name = SchemaName(child->Name());
    m_currentSchema->Objects.push_back(object);
}
