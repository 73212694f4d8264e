// The Schema page's options for the driver (see zeui_schema_options.h).
#include "zeui_schema_options.h"

#include <vector>

#include "zeco_collect.h"
#include "zeli_list.h"
#include "zeob_types.h"

// Maps the page's choices to the schema driver's flags, and separately folds the target schemas
// the user chose into the driver's repository list. The two functions share no state: the first
// reads only the choices, the second works on the driver's own lists and changes them in place.
ZECO_SchemaFlags zeui_schema_flags(const ZEUI_SchemaChoices& c)
{
    ZECO_SchemaFlags flags;
    if (c.schema)
        flags |= ZECO_S_KINDS;
    if (c.instanceSource) {
        flags |= ZECO_S_SHARE_CONNECTION;
    } else {
        if (c.statistics)
            flags |= ZECO_S_VOLUME_FILE;
        if (c.schema)
            flags |= ZECO_S_SQL_FILE;
    }
    if (c.schema && c.overwriteSchema)
        flags |= ZECO_S_REPLACE_SCHEMA;
    if (c.schema && c.overwriteTable)
        flags |= ZECO_S_REPLACE_TABLES;
    if (c.statistics) {
        // Estimate wins when fullScan is set too; with neither, no table flag is added.
        flags |= c.sqlAnalyze ? ZECO_S_ANALYZE : ZECO_S_OWN_STATS;
        if (c.estimate)
            flags |= ZECO_S_TABLE_ESTIMATE;
        else if (c.fullScan)
            flags |= ZECO_S_TABLE_COMPUTE;
        if (c.scanColumns)
            flags |= ZECO_S_TABLE_OPTION_1;
    }
    return flags;
}

void zeui_merge_chosen_schemas(ZECO_Collect& driver)
{
    ZELI_List& stored = *driver.RepositorySchemas();
    ZELI_List& target = *driver.TargetSchemas();
    // Nodes are gathered first, since taking them out of target here would disturb the walk over
    // it.
    std::vector<ZECO_CollectItem*> moving;
    for (const ZELI_ListEntry* e = target.Head(); e; e = e->Next()) {
        auto* node = static_cast<ZECO_CollectItem*>(e->Element());
        ZEEL_Element* match = nullptr;
        bool owned = false;
        for (const ZELI_ListEntry* r = stored.Head(); r; r = r->Next())
            if (static_cast<ZECO_CollectItem*>(r->Element())->Name().View() == node->Name().View()) {
                match = r->Element();
                // Read before the Delete below, which removes the entry that holds this answer.
                owned = r->Owned() != 0;
                break;
            }
        if (match) {
            stored.Delete(match);
            if (!owned)
                delete match;
        }
        // A schema whose name was already stored moves even without its user flag, because its old
        // entry is gone by now.
        if (match || node->UserFlag())
            moving.push_back(node);
    }
    // The driver's lists refer to their items (it frees them itself), so the
    // nodes the trees show move as they are.
    for (ZECO_CollectItem* node : moving) {
        target.Delete(node);
        stored.Append(node, ZELI_REFERENCE);
    }
    // Covers the children of every stored schema, not just the moved ones.
    for (const ZELI_ListEntry* e = stored.Head(); e; e = e->Next())
        for (const ZELI_ListEntry* c = static_cast<ZEDM_Directory*>(e->Element())->Children()->Head(); c; c = c->Next())
            static_cast<ZEDM_Directory*>(c->Element())->Type(ZE_K_OBJ_TABLE);
}
