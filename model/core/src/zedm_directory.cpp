// ZEDM_Directory: the navigator node, its lazy loads from ZE_OBJECT, the
// changes the GUI makes (add, delete) and the GUI's callbacks.
#include "zedm_directory.h"

#include "zedb_txn.h"
#include "zedm_nodes.h"
#include "zeob_base.h"
#include "zedb_values.h"
#include "zeut_utility.h"

#include <memory>
#include <unordered_map>

namespace {

// The visible objects of one parent: neither hidden nor still being added.
constexpr const char* kVisible = " AND ZE_HIDDEN = 0 AND ZE_NEW_OBJECT = 0";

// Tables and views share type 401 in ZE_OBJECT; ZE_NUM_ATTR_01 tells them
// apart (1 a table, 2 a view).
const char* KindCondition(long code)
{
    if (code == ZE_K_OBJ_TABLE)
        return " AND ZE_NUM_ATTR_01 = 1";
    if (code == ZE_K_OBJ_VIEW)
        return " AND ZE_NUM_ATTR_01 = 2";
    return "";
}

long StoredType(long code)
{
    // Views are stored under the table type, so a query using this value needs KindCondition as
    // well to keep the two kinds apart.
    return code == ZE_K_OBJ_VIEW ? ZE_K_OBJ_TABLE : code;
}

void DeleteNode(ZEEL_Element* e)
{
    delete e;
}

// The child counts a folder load reads before its rows: for each folder
// code of the folder's objects, the number of visible children of each
// object (objects without any are absent). The objects' own folders take
// their counts from here instead of one query each.
struct FolderCounts {
    // The folder being loaded; ChildrenExist uses the counts only for nodes whose parent is this
    // folder.
    const ZEDM_Directory* folder = nullptr;
    std::unordered_map<long, std::unordered_map<long, long>> byCode;
};
// Points to a local of LoadObjectChildren while its rows are being read, and is null when no such
// load is running.
FolderCounts* g_counts = nullptr;

void CountGrandchildren(const ZEDM_Directory& folder, FolderCounts& counts)
{
    counts.folder = &folder;
    // A throwaway node of the folder's object type, made only to ask which folder codes such
    // objects have. If there are none, byCode stays empty and ChildrenExist falls back to its own
    // query.
    std::unique_ptr<ZEDM_Directory> sample(zedm_make_node(folder.Id()));
    if (!sample || !sample->HasContainers())
        return;
    long codes[ZEDM_K_LIST] = {};
    sample->Containers(codes);
    // In a folder node the id is a type code, so the owner of the objects is the folder's parent.
    ZEVA_Int parent(static_cast<int32_t>(folder.Parent() ? folder.Parent()->Id() : 0));
    ZEVA_Int type(static_cast<int32_t>(StoredType(folder.Id())));
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (int i = 0; i < ZEDM_K_LIST && codes[i] != 0; ++i) {
        // The inner select finds the objects in this folder, the outer one counts their visible
        // children of one code, grouped by object.
        const ZEST_String sql((std::string("SELECT ZE_PARENT, COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = :1") + kVisible +
                               KindCondition(codes[i]) +
                               " AND ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :2 AND ZE_TYPE = :3" +
                               kVisible + KindCondition(folder.Id()) + ") GROUP BY ZE_PARENT")
                                  .c_str());
        ZEVA_Int kind(static_cast<int32_t>(StoredType(codes[i]))), owner(0), n(0);
        ZEDB_Values binds{&kind, &parent, &type};
        ZEDB_Values results{&owner, &n};
        // Creates the entry for this code even if no row follows. That lets ChildrenExist tell a
        // code that was counted with no children, answered with 0, from one that was not counted,
        // which needs a query.
        std::unordered_map<long, long>& byOwner = counts.byCode[codes[i]];
        txn.OpenStream(sql, binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            byOwner[owner.Int()] = n.Int();
        txn.CloseStream();
    }
    txn.Commit();
}

}  // namespace

void* ZEDM_Directory::m_editpage = nullptr;
zedm_callback_t ZEDM_Directory::m_add_cb = nullptr;
bool ZEDM_Directory::s_deferTableFolders = false;
zedm_callback_t ZEDM_Directory::m_count_cb = nullptr;

ZEDM_Directory::ZEDM_Directory() = default;

ZEDM_Directory::~ZEDM_Directory()
{
    ClearChildren();
}

ZEEL_Element* ZEDM_Directory::Clone() const
{
    // The copy keeps the source's m_parent and m_handle but is not entered in that parent's child
    // list. The children are cloned recursively and then pointed at the copy, because each clone
    // starts out with the source node as its parent.
    auto* copy = new ZEDM_Directory;
    copy->m_id = m_id;
    copy->m_parentId = m_parentId;
    copy->m_type = m_type;
    copy->m_name.Copy(m_name);
    copy->m_status = m_status;
    copy->m_parent = m_parent;
    copy->m_loaded = m_loaded;
    copy->m_partialLoad = m_partialLoad;
    copy->m_userFlag = m_userFlag;
    copy->m_collectFlag = m_collectFlag;
    copy->m_count = m_count;
    copy->m_handle = m_handle;
    for (const ZELI_ListEntry* e = m_children.Head(); e; e = e->Next()) {
        auto* child = static_cast<ZEDM_Directory*>(e->Element()->Clone());
        child->m_parent = copy;
        copy->m_children.Append(child, ZELI_REFERENCE);
    }
    return copy;
}

ZEDM_Directory* ZEDM_Directory::CreateDirObject(long type, long id)
{
    // ZE_OBJECT gives a view the table type, so a table's id has to be checked to choose the right
    // node class.
    if (type == ZE_K_OBJ_TABLE && zedm_is_view(id))
        type = ZE_K_OBJ_VIEW;
    ZEDM_Directory* node = zedm_make_node(type);
    // A type without a node class of its own still gets a plain node, so the result is not null.
    if (!node)
        node = new ZEDM_Directory;
    node->m_id = id;
    node->m_type = type;
    return node;
}

void ZEDM_Directory::Containers(long*) { }
void ZEDM_Directory::RulesCategories(long*) { }

ZEOB_Base* ZEDM_Directory::LoadObject(long)
{
    return nullptr;
}

std::unique_ptr<ZEOB_Base> ZEDM_Directory::NewObject()
{
    return nullptr;
}

void ZEDM_Directory::ClearChildren()
{
    // Deleting a child runs its destructor, which clears its own children in turn, so the whole
    // subtree goes. Pointers to nodes below this one are invalid afterwards.
    m_children.Purge(DeleteNode);
    m_count = 0;
}

void ZEDM_Directory::AddDirectoryEntry()
{
    if (m_add_cb)
        m_add_cb(m_editpage, this);
}

void ZEDM_Directory::CountChanged()
{
    if (m_count_cb)
        m_count_cb(m_editpage, this);
}

void ZEDM_Directory::LoadChildren()
{
    if (m_type == ZE_K_OBJ_INSTANCE)
        LoadInstanceChildren();
    // This test also runs after an instance has loaded its objects, so an instance gets both those
    // objects and its folders.
    if (IsContainer())
        LoadObjectChildren();
    else
        LoadContainerChildren();
}

void ZEDM_Directory::LoadContainerChildren()
{
    // Containers fills the array from the front and a zero ends the list; a class that does not
    // override it has no folders.
    long codes[ZEDM_K_LIST] = {};
    Containers(codes);
    for (int i = 0; i < ZEDM_K_LIST && codes[i] != 0; ++i)
        AddContainer(codes[i]);
    Recount();
}

void ZEDM_Directory::AddContainer(long code)
{
    auto* folder = new ZEDM_Directory;
    zeut_symbol(static_cast<int32_t>(code), folder->m_name);
    folder->m_type = ZE_K_OBJ_CONTAINER;
    folder->m_parent = this;
    // A folder keeps the type code of its contents as its id. The loading methods rely on this and
    // take the owning object from m_parent.
    folder->m_id = code;
    try {
        // The count belongs to this object, not to the new folder, and is set before the callback
        // so that the GUI sees it.
        folder->m_count = ChildrenExist(code);
        folder->AddDirectoryEntry();
    } catch (...) {
        // The folder is not in m_children yet, so a failing query or callback would leak it
        // without this delete.
        delete folder;
        throw;
    }
    m_children.Append(folder, ZELI_REFERENCE);
}

long ZEDM_Directory::ChildrenExist(long code)
{
    // Answers from the counts gathered for the whole folder when this node belongs to it. An
    // object absent from a counted code has 0 visible children; a code that was not counted goes
    // to the query below.
    if (g_counts != nullptr && m_parent == g_counts->folder) {
        const auto counted = g_counts->byCode.find(code);
        if (counted != g_counts->byCode.end()) {
            const auto n = counted->second.find(m_id);
            return n == counted->second.end() ? 0 : n->second;
        }
    }
    const ZEST_String sql((std::string("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2") +
                           kVisible + KindCondition(code))
                              .c_str());
    ZEVA_Int parent(static_cast<int32_t>(m_id)), type(static_cast<int32_t>(StoredType(code))), n(0);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(sql, ZEDB_Values{&parent, &type}, ZEDB_Values{&n});
    txn.Commit();
    return n.Int();
}

void ZEDM_Directory::AddLoadedChild(long type, long id, const ZEST_String& name, long status)
{
    // A folder of tables or of views read only its kind: no row needs the
    // question whether it is a view.
    ZEDM_Directory* child = nullptr;
    if (IsContainer() && (m_id == ZE_K_OBJ_TABLE || m_id == ZE_K_OBJ_VIEW)) {
        child = zedm_make_node(m_id);
        child->m_id = id;
        child->m_type = m_id;
    } else {
        child = CreateDirObject(type, id);
    }
    child->m_name.Copy(name);
    child->m_status = status;
    child->m_parent = this;
    // A provisional mark that the node has folders, set before the callback runs. LoadChildren
    // replaces it with the real count, while a deferred node keeps it until it is loaded.
    child->m_count = child->HasContainers();
    const bool deferred = child->m_count != 0 && DefersFolders();
    child->m_loaded = deferred ? 0 : 1;
    // The node is appended and announced before its folders are loaded, so the GUI receives a
    // parent ahead of its children.
    m_children.Append(child, ZELI_REFERENCE);
    child->AddDirectoryEntry();
    if (child->m_count && !deferred)
        child->LoadChildren();
}

bool ZEDM_Directory::DefersFolders() const
{
    // Concerns only the folder that lists tables; objects in other folders load their own folders
    // at once.
    return s_deferTableFolders && IsContainer() && m_id == ZE_K_OBJ_TABLE;
}

void ZEDM_Directory::LoadObjectChildren()
{
    const ZEST_String sql(
        (std::string("SELECT ZE_ID, ZE_NAME, ZE_STATUS FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2") +
         kVisible + KindCondition(m_id) + " ORDER BY ZE_NAME")
            .c_str());
    ZEVA_Int parent(static_cast<int32_t>(m_parent ? m_parent->m_id : 0));
    ZEVA_Int type(static_cast<int32_t>(StoredType(m_id)));
    ZEVA_Int id(0), status(0);
    ZEST_String name;
    // The folders of the objects read below are counted here, one query per
    // folder code for all objects at once.
    FolderCounts counts;
    // When the folders are deferred, none are created during this load, so counting would be
    // wasted queries.
    if (!DefersFolders())
        CountGrandchildren(*this, counts);
    // Puts the previous pointer back on every way out, exceptions included. Otherwise g_counts
    // would point to a dead local, and a load running inside another would lose the outer counts.
    struct Restore {
        FolderCounts* saved;
        ~Restore() { g_counts = saved; }
    } restore{g_counts};
    g_counts = &counts;
    ZEDB_Values binds{&parent, &type};
    ZEDB_Values results{&id, &name, &status};
    // The query does not select ZE_TYPE, so the bound type serves as the type of every row.
    LoadRows(sql, binds, results, type, id, name, status);
}

// The references must name the same variables the caller placed in results: each Select refills
// them and the loop reads the new values through the references. Passing copies would repeat the
// initial values for every row.
void ZEDM_Directory::LoadRows(const ZEST_String& sql, ZELI_List* binds, ZELI_List* results, const ZEVA_Int& type,
                              const ZEVA_Int& id, const ZEST_String& name, const ZEVA_Int& status)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(sql, binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        AddLoadedChild(type.Int(), id.Int(), name, status.Int());
    txn.CloseStream();
    txn.Commit();
    // Set only after the last row, so a load that throws does not mark the node as loaded.
    m_loaded = 1;
    Recount();
}

void ZEDM_Directory::LoadInstanceChildren()
{
    const ZEST_String sql((std::string("SELECT ZE_ID, ZE_TYPE, ZE_NAME, ZE_STATUS FROM ZE_OBJECT WHERE "
                                       "ZE_PARENT = :1") +
                           kVisible + " ORDER BY ZE_TYPE, ZE_NAME")
                              .c_str());
    ZEVA_Int parent(static_cast<int32_t>(m_id)), id(0), type(0), status(0);
    ZEST_String name;
    ZEDB_Values binds{&parent};
    // Here type is a result column, so each row brings its own type and one query covers objects
    // of different kinds.
    ZEDB_Values results{&id, &type, &name, &status};
    LoadRows(sql, binds, results, type, id, name, status);
}

void ZEDM_Directory::GetChildrenByType(long type)
{
    ClearChildren();
    const ZEST_String sql((std::string("SELECT ZE_ID,ZE_TYPE,ZE_NAME,ZE_STATUS FROM ZE_OBJECT WHERE ZE_PARENT = :1 "
                                       "AND ZE_TYPE = :2") +
                           kVisible)
                              .c_str());
    ZEVA_Int parent(static_cast<int32_t>(m_id)), kind(static_cast<int32_t>(type)), id(0), row_type(0), status(0);
    ZEST_String name;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&parent, &kind};
    ZEDB_Values results{&id, &row_type, &name, &status};
    txn.OpenStream(sql, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        // These children are plain nodes without a class for their kind. They are not announced to
        // the GUI, their own folders are not loaded, and m_loaded of this node stays unchanged.
        auto* child = new ZEDM_Directory;
        child->m_id = id.Int();
        child->m_type = row_type.Int();
        child->m_name.Copy(name);
        child->m_status = status.Int();
        child->m_parent = this;
        m_children.Append(child, ZELI_REFERENCE);
    }
    txn.CloseStream();
    txn.Commit();
    Recount();
}

void ZEDM_Directory::AddChild(ZEOB_Base* object)
{
    if (m_loaded) {
        ZEDM_Directory* child = CreateDirObject(object->Type(), object->Id());
        child->m_name.Copy(object->Name());
        child->m_status = object->Status();
        child->m_count = child->HasContainers();
        child->m_parent = this;
        m_children.Append(child, ZELI_REFERENCE);
        Recount();
        child->AddDirectoryEntry();
    } else {
        // The children have not been read yet, so no node is made. The count of 1 only marks that
        // there is something to load; the new object comes in with the other rows.
        m_count = 1;
    }
    CountChanged();
}

void ZEDM_Directory::DeleteChild(ZEDM_Directory* child)
{
    // The id is read first because child may be the very node deleted in the loop. The match is by
    // id, so a separate node for the same object works as an argument too.
    const long id = child->m_id;
    for (const ZELI_ListEntry* e = m_children.Head(); e; e = e->Next()) {
        auto* node = static_cast<ZEDM_Directory*>(e->Element());
        if (node->m_id == id) {
            m_children.Delete(node, DeleteNode);
            // The list entry is gone after the deletion, so the loop must not step on from it.
            break;
        }
    }
    Recount();
    CountChanged();
}

long ZEDM_Directory::IsUserCreatable(long type)
{
    // The listed types cannot be created by the user; any other value, even an unknown one,
    // returns 1.
    switch (type) {
    case ZE_K_OBJ_DATABASE:
    case ZE_K_OBJ_TABLE:
    case ZE_K_OBJ_COLUMN:
    case ZE_K_OBJ_CONSTRAINT:
    case ZE_K_OBJ_VIEW:
    case ZE_K_OBJ_INDEX:
    case ZE_K_OBJ_CLUSTER:
    case ZE_K_OBJ_TABLESPACE:
    case ZE_K_OBJ_SEGMENT:
    case ZE_K_OBJ_DATAFILE:
    case ZE_K_OBJ_SYNONYM:
    case ZE_K_OBJ_PUBLIC_SYNONYM:
    case ZE_K_OBJ_DB_USER: return 0;
    default: return 1;
    }
}
