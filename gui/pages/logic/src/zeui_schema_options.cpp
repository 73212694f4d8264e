// The Schema page's options for the driver (see zeui_schema_options.h).
#include "zeui_schema_options.h"

#include <vector>

#include "zeco_collect.h"
#include "zeli_list.h"
#include "zeob_types.h"

long zeui_schema_flags(const ZEUI_SchemaChoices& c)
{
    long flags = 0;
    if (c.schema)
        flags |= 0x3F0000;
    if (c.instanceSource) {
        flags |= ZECO_S_SHARE_CONNECTION;
    } else {
        if (c.statistics)
            flags |= ZECO_S_VOLUME_FILE;
        if (c.schema)
            flags |= ZECO_S_SQL_FILE;
    }
    if (c.schema && c.overwriteSchema)
        flags |= 0x8;
    if (c.schema && c.overwriteTable)
        flags |= 0x10;
    if (c.statistics) {
        flags |= c.sqlAnalyze ? 0x40 : 0x20;
        if (c.estimate)
            flags |= 0x80;
        else if (c.fullScan)
            flags |= 0x100;
        if (c.scanColumns)
            flags |= 0x200;
    }
    return flags;
}

void zeui_merge_chosen_schemas(ZECO_Collect& driver)
{
    ZELI_List& stored = *driver.RepositorySchemas();
    ZELI_List& target = *driver.TargetSchemas();
    std::vector<ZECO_CollectItem*> moving;
    for (const ZELI_ListEntry* e = target.Head(); e; e = e->Next()) {
        auto* node = static_cast<ZECO_CollectItem*>(e->Element());
        ZEEL_Element* match = nullptr;
        bool owned = false;
        for (const ZELI_ListEntry* r = stored.Head(); r; r = r->Next())
            if (static_cast<ZECO_CollectItem*>(r->Element())->Name().View() == node->Name().View()) {
                match = r->Element();
                owned = r->Owned() != 0;
                break;
            }
        if (match) {
            stored.Delete(match);
            if (!owned)
                delete match;
        }
        if (match || node->UserFlag())
            moving.push_back(node);
    }
    // The driver's lists refer to their items (it frees them itself), so the
    // nodes the trees show move as they are.
    for (ZECO_CollectItem* node : moving) {
        target.Delete(node);
        stored.Append(node, ZELI_REFERENCE);
    }
    for (const ZELI_ListEntry* e = stored.Head(); e; e = e->Next())
        for (const ZELI_ListEntry* c = static_cast<ZEDM_Directory*>(e->Element())->Children()->Head(); c; c = c->Next())
            static_cast<ZEDM_Directory*>(c->Element())->Type(ZE_K_OBJ_TABLE);
}
