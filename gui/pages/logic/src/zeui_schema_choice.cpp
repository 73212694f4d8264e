// The Schema page's choice trees (see zeui_schema_choice.h).
#include "zeui_schema_choice.h"

#include "zeco_collect.h"
#include "zeex_exception.h"
#include "zedb_txn.h"
#include "zedm_directory.h"
#include "zeli_list.h"
#include "zeob_base.h"
#include "zeob_types.h"
#include "zeui_guarded_step.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeui_schema_msgids.h"
#include "zeut_workbench.h"
#include "zeva_int.h"

namespace {

// A schema's tables in the repository: name and status.
const ZEDB_Statement kStoredTables("SELECT ZE_NAME,ZE_STATUS FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2");

// Set on a node while it is chosen (the driver's collect mark).
constexpr long kCollectMark = 0x4000;
// The table node types of the trees.
constexpr long kView = 2;

bool Marked(const ZEDM_Directory& node)
{
    return (node.Status() & kCollectMark) != 0;
}

// The limit is inclusive: a name of exactly ZEUI_SCHEMA_NAME_LENGTH still fits.
bool Fits(ZEDM_Directory& node)
{
    return node.NameSize() <= ZEUI_SCHEMA_NAME_LENGTH;
}

// Empties a driver list whose items it owns (they are stored as references).
void Purge(ZELI_List& list)
{
    // Elements are deleted while their entries still lead to them, so this loop must run before
    // the list is purged. Entries that report Owned() are skipped.
    for (const ZELI_ListEntry* e = list.Head(); e; e = e->Next())
        if (!e->Owned())
            delete e->Element();
    list.Purge();
}

}  // namespace

// Any type other than a schema or a view gets the table image.
int zeui_choice_image(const ZEDM_Directory& node)
{
    if (node.Type() == ZE_K_OBJ_LSCHEMA)
        return ZEUI_CHOICE_IMAGE_SCHEMA;
    return node.Type() == kView ? ZEUI_CHOICE_IMAGE_VIEW : ZEUI_CHOICE_IMAGE_TABLE;
}

ZEUI_SchemaChoice::ZEUI_SchemaChoice(ZECO_Collect& driver) : m_driver(driver) { }

// The quiet form is used because an exception leaving a destructor would end the program.
ZEUI_SchemaChoice::~ZEUI_SchemaChoice()
{
    CloseTargetQuietly();
}

// Marks a reading for as long as it lives, on every return path. Scopes may nest: the view hears
// Reading(true) when the count goes from 0 to 1 and Reading(false) when it returns to 0, and
// nothing in between.
class ZEUI_SchemaChoice::ReadingScope {
public:
    explicit ReadingScope(ZEUI_SchemaChoice& choice) : m_choice(choice)
    {
        if (m_choice.m_reading++ == 0 && m_choice.m_view)
            m_choice.m_view->Reading(true);
    }
    ~ReadingScope()
    {
        if (--m_choice.m_reading == 0 && m_choice.m_view)
            m_choice.m_view->Reading(false);
    }
    // A copy would lower the count a second time for a single increment.
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

private:
    ZEUI_SchemaChoice& m_choice;
};

// ---- The target

void ZEUI_SchemaChoice::OpenTarget()
{
    m_driver.InstanceId(m_instance);
    // A connection left open to another instance would otherwise be used to read the wrong target.
    if (m_driver.Connected() && m_driver.TargetInstance() != m_instance)
        m_driver.DisconnectTarget();
    // Set before connecting, so that CloseTarget also disconnects after an attempt that threw
    // partway.
    m_openedTarget = true;
    m_driver.ConnectTarget();
}

void ZEUI_SchemaChoice::CloseTarget()
{
    if (!m_openedTarget)
        return;
    // Cleared before the log-off, so that one that throws is not tried again by the next close.
    m_openedTarget = false;
    m_driver.DisconnectTarget();
}

// After a failed reading (the target may be its cause, so the next reading
// logs on afresh), another instance and the trees' end: a failing log-off
// is not reported (the target is gone either way; its messages stay
// pending).
void ZEUI_SchemaChoice::CloseTargetQuietly()
{
    try {
        CloseTarget();
    } catch (const ZEEX_Exception&) { }
}

// ---- Where the nodes stand

bool& ZEUI_SchemaChoice::At(ZEUI_ChoiceTree tree, const ZEDM_Directory& node)
{
    // The lookup adds an entry for a node not yet in the map. InTree uses find instead, so that
    // asking about a node never adds it.
    Where& where = m_where[&node];
    return tree == ZEUI_ChoiceTree::Collect ? where.collect : where.doNotCollect;
}

bool ZEUI_SchemaChoice::InTree(ZEUI_ChoiceTree tree, const ZEDM_Directory& node) const
{
    const auto found = m_where.find(&node);
    if (found == m_where.end())
        return false;
    return tree == ZEUI_ChoiceTree::Collect ? found->second.collect : found->second.doNotCollect;
}

// The node must not be in this tree yet, or its item would be counted twice; the callers test
// InTree first.
void ZEUI_SchemaChoice::Insert(ZEUI_ChoiceTree tree, ZEDM_Directory& node)
{
    At(tree, node) = true;
    ++m_items[Index(tree)];
}

// The node's item goes, a schema's with its tables' items.
void ZEUI_SchemaChoice::Remove(ZEUI_ChoiceTree tree, ZEDM_Directory& node)
{
    if (!InTree(tree, node))
        return;
    // The view is told first, while the bookkeeping still shows the item as present.
    if (m_view)
        m_view->ItemRemoved(tree, node);
    At(tree, node) = false;
    --m_items[Index(tree)];
    if (m_selection[Index(tree)] == &node)
        m_selection[Index(tree)] = nullptr;
    if (node.Type() != ZE_K_OBJ_LSCHEMA)
        return;
    // The view got one call for the whole schema, so the tables' items are taken out of the
    // bookkeeping here, without further calls. A selection on one of them must go too, or a later
    // move would act on an item no longer shown.
    for (ZEDM_Directory* table : Tables(static_cast<ZECO_CollectItem&>(node)))
        if (InTree(tree, *table)) {
            At(tree, *table) = false;
            --m_items[Index(tree)];
            if (m_selection[Index(tree)] == table)
                m_selection[Index(tree)] = nullptr;
        }
}

void ZEUI_SchemaChoice::Changed()
{
    if (m_changed)
        m_changed();
}

// Returns a copy of the child pointers, so that a caller can delete children while looping, as
// LoadSchemaTables does.
std::vector<ZEDM_Directory*> ZEUI_SchemaChoice::Tables(ZECO_CollectItem& schema)
{
    std::vector<ZEDM_Directory*> tables;
    tables.reserve(static_cast<std::size_t>(schema.Children()->Count()));
    for (const ZELI_ListEntry* e = schema.Children()->Head(); e; e = e->Next())
        tables.push_back(static_cast<ZEDM_Directory*>(e->Element()));
    return tables;
}

// The choice is kept twice, as a status bit and as the user flag, and both must change together:
// the table counts read the bit, while MoveToCollect tests a schema's flag.
void ZEUI_SchemaChoice::SetCollectMark(ZEDM_Directory& node, bool on)
{
    node.Status(on ? node.Status() | kCollectMark : node.Status() & ~kCollectMark);
    node.UserFlag(on ? 1 : 0);
}

// Counts by mark, not by tree items, so tables that are loaded but not yet placed count as well.
long ZEUI_SchemaChoice::CountMarkedTables(ZECO_CollectItem& schema)
{
    long n = 0;
    for (ZEDM_Directory* table : Tables(schema))
        n += Marked(*table) ? 1 : 0;
    return n;
}

long ZEUI_SchemaChoice::CountUnmarkedTables(ZECO_CollectItem& schema)
{
    return schema.Children()->Count() - CountMarkedTables(schema);
}

// The map holds the nodes of both trees, tables included, hence the two tests. A schema standing
// in both trees counts once.
long ZEUI_SchemaChoice::CollectSchemaCount() const
{
    long n = 0;
    for (const auto& [node, where] : m_where)
        n += where.collect && node->Type() == ZE_K_OBJ_LSCHEMA ? 1 : 0;
    return n;
}

// ---- Emptying

void ZEUI_SchemaChoice::Clear()
{
    // The view and the map refer to nodes by address, so both are emptied before Purge deletes the
    // nodes.
    if (m_view)
        m_view->Cleared();
    m_where.clear();
    m_items[0] = m_items[1] = 0;
    m_selection[0] = m_selection[1] = nullptr;
    m_toCollect = m_toDoNotCollect = false;
    m_doubleClick = false;
    Purge(*m_driver.TargetSchemas());
    Purge(*m_driver.RepositorySchemas());
    m_driver.CollSchemaCount(0);
}

// Returns true only when there was something to empty. The new id is kept even when the result is
// false because the trees and lists were already empty; during a reading, or for the same id,
// nothing changes.
bool ZEUI_SchemaChoice::ChooseInstance(long id)
{
    if (id == m_instance || Reading())
        return false;
    m_instance = id;
    // The next reading opens the new instance's target.
    CloseTargetQuietly();
    if (m_items[0] == 0 && m_items[1] == 0 && m_driver.TargetSchemas()->Count() == 0 &&
        m_driver.RepositorySchemas()->Count() == 0)
        return false;
    Clear();
    return true;
}

// One message for the names found too long since the last one.
void ZEUI_SchemaChoice::ReportRefused()
{
    if (m_unreported.empty())
        return;
    std::string joined;
    for (const std::string& name : m_unreported)
        joined += (joined.empty() ? "" : ", ") + name;
    // Emptied before the message is shown, so that a further call finds nothing to report twice.
    m_unreported.clear();
    zeui_message(ZEUI_MSG_NAMES_NOT_COLLECTABLE, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS,
                 ZEST_Arg(joined.c_str()), ZEST_Arg(static_cast<long>(ZEUI_SCHEMA_NAME_LENGTH)));
}

// ---- Lookups in the repository and reading the target

bool ZEUI_SchemaChoice::LookupRepositorySchema(ZECO_CollectItem& schema)
{
    bool found = false;
    ZEDB_ReadOnlyRepositoryTxn txn;
    const ZEUI_StepOutcome outcome = zeui_guarded_step(ZEUI_MSG_CTX_SCHEMA_LOOKUP, [&] {
        ZEUI_WaitCursor wait;
        // The body may run again on a retry, so the result of the attempt before is reset.
        found = false;
        for (const ZELI_ListEntry* e = m_driver.RepositorySchemas()->Head(); e; e = e->Next()) {
            auto* stored = static_cast<ZECO_CollectItem*>(e->Element());
            if (stored->Name().View() != schema.Name().View())
                continue;
            ZEOB_Base row;
            row.Id(stored->Id());
            row.SelectStatus();
            // On a name match the schema takes over the stored id and status, including the
            // collect mark of the earlier collection. Finding it does not mean it was collected;
            // PlaceSchema tests the mark itself.
            schema.Status(row.Status());
            schema.Id(stored->Id());
            if (Marked(schema))
                schema.CollectFlag(1);
            found = true;
            break;
        }
    });
    txn.Commit();
    return found && outcome == ZEUI_StepOutcome::Succeeded;
}

ZEUI_SchemaChoice::StoredTables ZEUI_SchemaChoice::RepositoryTables(const ZECO_CollectItem& schema)
{
    StoredTables stored;
    // A schema with either of these ids gets an empty map without a query.
    if (schema.Id() == -999 || schema.Id() == 0)
        return stored;
    ZEDB_ReadOnlyRepositoryTxn txn;
    const ZEUI_StepOutcome outcome = zeui_guarded_step(ZEUI_MSG_CTX_TABLE_LOOKUP, [&] {
        ZEUI_WaitCursor wait;
        // A retry starts from an empty map, so rows of the failed attempt do not remain.
        stored.clear();
        ZEVA_Int parent(static_cast<int32_t>(schema.Id()));
        ZEVA_Int type(static_cast<int32_t>(ZE_K_OBJ_TABLE));
        ZEST_String name;
        ZEVA_Int status;
        ZEDB_Values binds{&parent, &type};
        ZEDB_Values results{&name, &status};
        txn.OpenStream(kStoredTables, binds, results);
        // Each Select fills the bound name and status anew, so the values are copied into the map
        // before the next one.
        while (txn.Select() == ZEDB_K_ROW)
            stored.emplace(std::string(name.View()), status.Int());
        txn.CloseStream();
    });
    txn.Commit();
    // Rows read before a failure are dropped, so a caller sees either the complete set or none.
    if (outcome != ZEUI_StepOutcome::Succeeded)
        stored.clear();
    return stored;
}

bool ZEUI_SchemaChoice::MarkStored(ZEDM_Directory& table, const StoredTables& stored)
{
    const auto found = stored.find(std::string(table.Name().View()));
    if (found == stored.end())
        return false;
    // The stored status is taken over even when the table turns out to be unmarked and the result
    // is false. A table missing from the map keeps the status it had.
    table.Status(found->second);
    if (!Marked(table))
        return false;
    table.CollectFlag(1);
    return true;
}

// Reads the tables once; Loaded() makes later calls return at once. After a failure the schema is
// left unloaded and without children. This only fills the schema's list, and placing the tables is
// left to the callers.
bool ZEUI_SchemaChoice::LoadSchemaTables(ZECO_CollectItem& schema)
{
    if (schema.Loaded())
        return true;
    const ZEUI_StepOutcome outcome = zeui_guarded_step(
        ZEUI_MSG_CTX_READ_TABLES,
        [&] {
            ZEUI_WaitCursor wait;
            zeut_refresh();
            OpenTarget();
            m_driver.GetCollectTables(&schema);
        },
        [&] {
            // GetCollectTables fills the same list again on a retry, so the children of the failed
            // attempt go first, and the closed target makes OpenTarget connect anew.
            schema.ClearChildren();
            CloseTargetQuietly();
        });
    if (outcome != ZEUI_StepOutcome::Succeeded) {
        // Nothing half read stays: the next expansion reads them again.
        schema.ClearChildren();
        schema.Loaded(0);
        CloseTargetQuietly();
        return false;
    }
    // Names the repository cannot hold are reported and left out.
    std::vector<std::string> refused;
    for (ZEDM_Directory* table : Tables(schema))
        if (!Fits(*table)) {
            // The full name is built before the table is deleted, and the table leaves the list
            // before its memory goes. The loop runs over a copy of the pointers, so removing
            // children does not disturb it.
            refused.push_back(std::string(schema.Name().View()) + "." + std::string(table->Name().View()));
            schema.Children()->Delete(table);
            delete table;
        }
    schema.Loaded(1);
    m_refused.insert(m_refused.end(), refused.begin(), refused.end());
    // m_refused gathers the names until the next listing, whereas m_unreported is emptied by each
    // ReportRefused.
    m_unreported.insert(m_unreported.end(), refused.begin(), refused.end());
    return true;
}

// ---- Placing

void ZEUI_SchemaChoice::AddSchemaToCollect(ZECO_CollectItem& schema)
{
    // The type must be set before any bookkeeping: Remove and CollectSchemaCount recognise a
    // schema by it.
    schema.Type(ZE_K_OBJ_LSCHEMA);
    if (InTree(ZEUI_ChoiceTree::Collect, schema))
        return;
    Insert(ZEUI_ChoiceTree::Collect, schema);
    if (m_view)
        m_view->SchemaInserted(ZEUI_ChoiceTree::Collect, schema);
    SetCollectMark(schema, true);
    // Raised only when the schema newly enters the tree; RemoveSchemaFromCollect lowers it under
    // the matching test, so the driver's count stays in step.
    m_driver.CollSchemaCount(m_driver.CollSchemaCount() + 1);
}

void ZEUI_SchemaChoice::RemoveSchemaFromCollect(ZECO_CollectItem& schema)
{
    if (!InTree(ZEUI_ChoiceTree::Collect, schema))
        return;
    Remove(ZEUI_ChoiceTree::Collect, schema);
    SetCollectMark(schema, false);
    m_driver.CollSchemaCount(m_driver.CollSchemaCount() - 1);
}

// Leaves the collect mark and the driver's schema count alone, because a schema with tables on
// both sides stands in both trees and still counts as collected.
void ZEUI_SchemaChoice::AddSchemaToDoNotCollect(ZECO_CollectItem& schema)
{
    if (InTree(ZEUI_ChoiceTree::DoNotCollect, schema))
        return;
    schema.Type(ZE_K_OBJ_LSCHEMA);
    Insert(ZEUI_ChoiceTree::DoNotCollect, schema);
    if (m_view)
        m_view->SchemaInserted(ZEUI_ChoiceTree::DoNotCollect, schema);
}

// Places those tables that are not yet in the tree and sets or clears their mark to match it.
// Tables already there are skipped, so passing a schema's whole list is fine.
void ZEUI_SchemaChoice::AddTables(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema,
                                  const std::vector<ZEDM_Directory*>& tables)
{
    std::vector<ZEDM_Directory*> added;
    added.reserve(tables.size());
    for (ZEDM_Directory* table : tables) {
        if (InTree(tree, *table))
            continue;
        // The schema's item must exist before its first table. Waiting for a new table keeps an
        // empty or fully placed list from adding a bare schema.
        if (added.empty()) {
            if (tree == ZEUI_ChoiceTree::Collect)
                AddSchemaToCollect(schema);
            else
                AddSchemaToDoNotCollect(schema);
        }
        Insert(tree, *table);
        SetCollectMark(*table, tree == ZEUI_ChoiceTree::Collect);
        added.push_back(table);
    }
    if (!added.empty() && m_view)
        m_view->TablesInserted(tree, schema, added);
}

// A schema not marked in the repository goes to the do-not-collect tree with its tables unread. A
// marked one goes to the collect tree and has its tables read at once; if that fails, stop ends
// the whole listing.
void ZEUI_SchemaChoice::PlaceSchema(ZECO_CollectItem& schema, bool& stop)
{
    if (!LookupRepositorySchema(schema) || !Marked(schema)) {
        AddSchemaToDoNotCollect(schema);
        return;
    }
    AddSchemaToCollect(schema);
    if (!LoadSchemaTables(schema)) {
        stop = true;
        return;
    }
    // Tells Expanding that the tables are loaded but have no items yet, so that it calls
    // Distribute.
    schema.PartialLoad(1);
    // The tables are marked by the earlier collection; they are placed on
    // the schema's first expansion.
    const StoredTables stored = RepositoryTables(schema);
    for (ZEDM_Directory* table : Tables(schema)) {
        const bool collected = MarkStored(*table, stored);
        // One uncollected table is enough to show the schema in both trees. With A and B marked
        // and C new, the schema stands in both, and expanding it puts A and B under collect and C
        // under do-not-collect. Further calls for the same schema return early.
        if (!collected)
            AddSchemaToDoNotCollect(schema);
        SetCollectMark(*table, collected);
    }
}

// Empties the trees, lists the target's schemas and places each by what the repository holds.
// Returns false when a reading is already under way, the listing fails, or the tables of a marked
// schema cannot be read.
bool ZEUI_SchemaChoice::GetSchemas()
{
    if (Reading())
        return false;
    ReadingScope reading(*this);
    // The trees refer to the nodes the listing is about to replace.
    Clear();
    m_refused.clear();
    m_unreported.clear();
    const ZEUI_StepOutcome listed = zeui_guarded_step(
        ZEUI_MSG_CTX_GET_SCHEMAS,
        [&] {
            ZEUI_WaitCursor wait;
            zeut_refresh();
            OpenTarget();
            m_driver.GetCollectSchemas();
        },
        [&] { CloseTargetQuietly(); });
    if (listed != ZEUI_StepOutcome::Succeeded) {
        CloseTargetQuietly();
        return false;
    }
    {
        ZEUI_WaitCursor wait;
        std::vector<ZECO_CollectItem*> schemas;
        for (const ZELI_ListEntry* e = m_driver.TargetSchemas()->Head(); e; e = e->Next())
            schemas.push_back(static_cast<ZECO_CollectItem*>(e->Element()));
        bool stop = false;
        for (ZECO_CollectItem* schema : schemas) {
            if (!Fits(*schema)) {
                // Stays in the driver's list unchosen: never collected.
                m_refused.push_back(std::string(schema->Name().View()));
                m_unreported.push_back(m_refused.back());
                continue;
            }
            PlaceSchema(*schema, stop);
            if (stop)
                break;
        }
        // Reported before the early return, so that names refused so far are shown even when the
        // listing broke off.
        ReportRefused();
        if (stop)
            return false;
    }
    if (m_driver.TargetSchemas()->Count() == 0 && m_driver.RepositorySchemas()->Count() == 0)
        zeui_message(ZEUI_MSG_NO_SCHEMAS, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
    Changed();
    zeut_wip_message(ZEUI_MSG_DONE);
    return true;
}

// ---- The user's actions on the trees

void ZEUI_SchemaChoice::Distribute(ZECO_CollectItem& schema)
{
    std::vector<ZEDM_Directory*> chosen;
    std::vector<ZEDM_Directory*> left;
    const StoredTables stored = RepositoryTables(schema);
    for (ZEDM_Directory* table : Tables(schema))
        (MarkStored(*table, stored) ? chosen : left).push_back(table);
    AddTables(ZEUI_ChoiceTree::Collect, schema, chosen);
    AddTables(ZEUI_ChoiceTree::DoNotCollect, schema, left);
    // The split is done once; without this, each later expansion would apply the stored marks
    // again over the user's moves.
    schema.PartialLoad(0);
}

// The first expansion of an unread schema loads its tables and puts them all in the tree being
// expanded. One left partial by PlaceSchema is split over both trees, and any other needs nothing
// more.
void ZEUI_SchemaChoice::Expanding(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema)
{
    if (Reading())
        return;
    // The expansion that follows a double click on a collapsed schema is ignored once; clearing
    // the flag lets the next one through.
    if (m_doubleClick) {
        m_doubleClick = false;
        return;
    }
    ReadingScope reading(*this);
    ZEUI_WaitCursor wait;
    if (!schema.Loaded()) {
        const bool read = LoadSchemaTables(schema);
        ReportRefused();
        if (!read)
            return;
        AddTables(tree, schema, Tables(schema));
    } else if (schema.PartialLoad()) {
        Distribute(schema);
    }
}

void ZEUI_SchemaChoice::DoubleClicked(ZEDM_Directory& node, bool expanded)
{
    // Assigned rather than only set, so a double click on a table or an expanded schema also
    // clears a flag left from before.
    m_doubleClick = node.Type() == ZE_K_OBJ_LSCHEMA && !expanded;
}

// A selection in one tree enables only the move towards the other.
void ZEUI_SchemaChoice::Selected(ZEUI_ChoiceTree tree, ZEDM_Directory* node)
{
    m_selection[Index(tree)] = node;
    m_toDoNotCollect = tree == ZEUI_ChoiceTree::Collect;
    m_toCollect = tree == ZEUI_ChoiceTree::DoNotCollect;
}

// Losing the current item disables only this tree's own move and leaves the other as it was;
// gaining one also disables the opposite move.
void ZEUI_SchemaChoice::Focused(ZEUI_ChoiceTree tree, ZEDM_Directory* current)
{
    m_selection[Index(tree)] = current;
    if (tree == ZEUI_ChoiceTree::Collect) {
        m_toDoNotCollect = current != nullptr;
        if (current)
            m_toCollect = false;
    } else {
        m_toCollect = current != nullptr;
        if (current)
            m_toDoNotCollect = false;
    }
}

void ZEUI_SchemaChoice::MoveToCollect()
{
    if (Reading())
        return;
    ZEDM_Directory* node = m_selection[Index(ZEUI_ChoiceTree::DoNotCollect)];
    if (node) {
        ZEUI_WaitCursor wait;
        if (node->Type() != ZE_K_OBJ_LSCHEMA) {
            auto& schema = static_cast<ZECO_CollectItem&>(*node->Parent());
            SetCollectMark(*node, true);
            Remove(ZEUI_ChoiceTree::DoNotCollect, *node);
            // Brings the schema into the collect tree first if it is not there yet, and marks the
            // table, which the count below relies on.
            AddTables(ZEUI_ChoiceTree::Collect, schema, {node});
            // With three tables of which two are marked, moving the third leaves none unmarked, so
            // the schema's item leaves the do-not-collect tree.
            if (CountUnmarkedTables(schema) == 0) {
                Remove(ZEUI_ChoiceTree::DoNotCollect, schema);
                SetCollectMark(schema, true);
            }
        } else {
            auto& schema = static_cast<ZECO_CollectItem&>(*node);
            if (!schema.UserFlag())
                AddSchemaToCollect(schema);
            // Takes the schema's table items out of this tree as well; the next call then adds
            // them to the other one, skipping those already there. A schema whose tables are
            // unread moves alone, and its tables follow on expansion.
            Remove(ZEUI_ChoiceTree::DoNotCollect, schema);
            AddTables(ZEUI_ChoiceTree::Collect, schema, Tables(schema));
            SetCollectMark(schema, true);
            // Moved whole: a later expansion must not split it again.
            schema.PartialLoad(0);
        }
        Changed();
    }
    // Reset even when nothing was selected, as the selected item may just have left this tree.
    m_selection[Index(ZEUI_ChoiceTree::DoNotCollect)] = nullptr;
    m_doubleClick = false;
    m_toCollect = false;
}

void ZEUI_SchemaChoice::MoveToDoNotCollect()
{
    if (Reading())
        return;
    ZEDM_Directory* node = m_selection[Index(ZEUI_ChoiceTree::Collect)];
    if (node) {
        ZEUI_WaitCursor wait;
        if (node->Type() == ZE_K_OBJ_LSCHEMA) {
            auto& schema = static_cast<ZECO_CollectItem&>(*node);
            // Removing the schema first takes its table items along, clears its mark and lowers
            // the driver's count. AddTables then clears the marks of the tables it places.
            RemoveSchemaFromCollect(schema);
            AddSchemaToDoNotCollect(schema);
            AddTables(ZEUI_ChoiceTree::DoNotCollect, schema, Tables(schema));
            schema.PartialLoad(0);
        } else {
            auto& schema = static_cast<ZECO_CollectItem&>(*node->Parent());
            Remove(ZEUI_ChoiceTree::Collect, *node);
            AddTables(ZEUI_ChoiceTree::DoNotCollect, schema, {node});
            // Counted after AddTables has cleared the moved table's mark: when the only marked
            // table of four moves, the count is 0 and the schema leaves the collect tree too.
            if (CountMarkedTables(schema) == 0)
                RemoveSchemaFromCollect(schema);
        }
        Changed();
    }
    m_selection[Index(ZEUI_ChoiceTree::Collect)] = nullptr;
    m_doubleClick = false;
    m_toDoNotCollect = false;
}
