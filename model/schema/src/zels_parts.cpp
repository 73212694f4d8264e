// What the schema object installs when the library loads: the collection
// driver's schema services (collect a chosen schema, list the target's
// owners), the session's parts entries (the database-wide group's
// collection and validation, the deletion of schemas, the schema objects of
// an interrupted collection, the schema section of the data report) and the
// navigator's loading hook of a schema node.
#include "zeco_collect.h"
#include "zeco_services.h"
#include "zedm_nodes.h"
#include "zels_kinds.h"
#include "zels_lschema.h"
#include "zess_parts.h"

namespace {

// The chosen object of the request appended to the schema's list of its kind.
void Choose(ZELS_Lschema& schema, const ZECO_SchemaObject& chosen)
{
    const ZELS_Kind* kind = zels_kind_of_type(chosen.Type);
    if (kind != nullptr && kind->choose != nullptr)
        kind->choose(schema, chosen.Name);
}

void SchemaCollect(ZECO_SchemaRequest& request)
{
    ZELS_Lschema schema;
    schema.Name(request.Name);
    schema.Database(request.Database);
    schema.Flags(request.Flags);
    schema.Mod(request.Mod);
    for (const ZECO_SchemaObject& chosen : request.Objects)
        Choose(schema, chosen);
    schema.Collect();
    request.Lschema = schema.Id();
}

void TargetSchemas(ZELI_List& items)
{
    ZELS_Lschema schema;
    schema.GetTargetSchemas(items);
}

ZELS_Lschema Group(long database, long flags, unsigned long mod)
{
    ZELS_Lschema group;
    group.Database(database);
    group.Flags(flags);
    group.Mod(mod);
    return group;
}

void CollectDatabaseWide(long database, long flags, unsigned long mod)
{
    Group(database, flags, mod).Collect();
}

void ValidateDatabaseWide(long database, long flags, unsigned long mod)
{
    Group(database, flags, mod).Validate();
}

void DeleteSchema(long id, long progress)
{
    ZELS_Lschema schema;
    schema.Id(id);
    schema.Delete(progress);
}

void DeleteSchemas(long database, long progress)
{
    ZELS_Lschema schemas;
    schemas.Database(database);
    schemas.DeleteByParent(progress);
}

ZEEL_Element* MakeSchema(long id, const ZEST_String& name)
{
    auto* schema = new ZELS_Lschema;
    schema->Id(id);
    schema->Name(name);
    return schema;
}

void ReportSchema(long id, ZEWR_Report_writer& writer)
{
    ZELS_Lschema schema;
    schema.Id(id);
    schema.Schema_Report(writer);
}

[[maybe_unused]] const bool g_installed = [] {
    ZECO_Services services;
    services.SchemaCollect = &SchemaCollect;
    services.TargetSchemas = &TargetSchemas;
    zeco_install_services(services);
    ZESS_Parts parts;
    parts.CollectDatabaseWide = &CollectDatabaseWide;
    parts.ValidateDatabaseWide = &ValidateDatabaseWide;
    parts.DeleteSchema = &DeleteSchema;
    parts.DeleteSchemas = &DeleteSchemas;
    parts.MakeSchema = &MakeSchema;
    parts.ReportSchema = &ReportSchema;
    zess_install_parts(parts);
    return true;
}();

zedm_object_hooks_t Schema_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZELS_Lschema>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZELS_Lschema*>(object)->Select(); };
    return hooks;
}

}  // namespace

ZEDM_NODE_HOOKS(ZEDM_DIR_Lschema, Schema_hooks());
