// ZEDM_Directory: one node of the navigator tree, the in-memory tree over the
// repository objects of one tuning session that the GUI's navigator page
// shows. A node stands for one repository object (a ZE_OBJECT row) or for a
// folder (type 9001, or 9000 while the GUI shows it expanded) that groups the
// children of one type code below an object; a folder's Id is that code. The
// tree is read lazily, one level per LoadChildren, and only id, type, name
// and status are read.
//
// The library draws nothing: it reports every node it adds through the add
// callback and every changed child count through the count callback, both
// installed by the GUI as process-wide statics together with its page
// pointer (passed back uninterpreted). The GUI's tree item of a node is an
// opaque handle to the model.
//
// Ownership: a node owns its children; the GUI owns the root. The node
// classes of each object kind (zedm_nodes.h) say which folders appear below
// an object, its user-rule categories, the commands that apply and how its
// full object is loaded for editing. The same class also serves as a plain
// record of id, type, name and status in lists other parts build.
//
// One thread: the GUI's.
#pragma once

#include <memory>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_types.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEOB_Base;
class ZEDM_Directory;

// The GUI's callbacks: its page and the node added or recounted.
using zedm_callback_t = void (*)(void* page, ZEDM_Directory* node);

// Size of the arrays that Containers and RulesCategories fill.
constexpr int ZEDM_K_LIST = 50;

class ZEDM_Directory : public ZEEL_Element {
public:
    // Id 0, Parent_id 0, Type -999, empty name, status, flags and count 0,
    // no parent, no children, no handle.
    ZEDM_Directory();
    ZEDM_Directory(const ZEDM_Directory&) = delete;
    ZEDM_Directory& operator=(const ZEDM_Directory&) = delete;
    // Destroys the children, recursively.
    ~ZEDM_Directory() override;
    // A plain ZEDM_Directory (whatever the class of this node) with this
    // node's fields and clones of the children, recursively; the clone owns
    // them and holds no object.
    ZEEL_Element* Clone() const override;

    // ---- Behaviour of the node classes (base answers in brackets).
    // A new node for an object of the type code (the node class of the
    // code, a plain node for any other code; 401 rows that are views give a
    // view node of type 407). The caller owns it.
    virtual ZEDM_Directory* CreateDirObject(long type, long id);
    // [nothing] Folder codes / user-rule categories written from list[0] on
    // into a zero-filled array of ZEDM_K_LIST longs.
    virtual void Containers(long* list);
    virtual void RulesCategories(long* list);
    virtual long HasContainers() { return 0; }
    virtual long IsExportable() { return 0; }
    virtual long IsUserModifiable() { return 1; }
    virtual long IsUserValidatable() { return 0; }
    virtual long IsUserDeletable() { return 1; }
    // [null] The node's full object: mode 0 the stored object of Id, any
    // other mode a new empty one. The node keeps it until UnloadObject, the
    // next LoadObject or its destruction; the caller never destroys it.
    virtual ZEOB_Base* LoadObject(long mode);
    virtual void UnloadObject() { }
    // [null] A new object of the node's class with its constructor
    // defaults, owned by the caller and not held by the node (the object
    // LoadObject would build); null for a class without objects.
    virtual std::unique_ptr<ZEOB_Base> NewObject();

    // ---- Fields.
    long Id() const { return m_id; }
    long Id(long v) { return m_id = v; }
    long Parent_id() const { return m_parentId; }
    long Parent_id(long v) { return m_parentId = v; }
    long Type() const { return m_type; }
    long Type(long v) { return m_type = v; }
    long Status() const { return m_status; }
    long Status(long v) { return m_status = v; }
    long Loaded() const { return m_loaded; }
    long Loaded(long v) { return m_loaded = v; }
    long PartialLoad() const { return m_partialLoad; }
    long PartialLoad(long v) { return m_partialLoad = v; }
    long UserFlag() const { return m_userFlag; }
    long UserFlag(long v) { return m_userFlag = v; }
    long CollectFlag() const { return m_collectFlag; }
    long CollectFlag(long v) { return m_collectFlag = v; }
    long Count() const { return m_count; }
    long Count(long v) { return m_count = v; }
    ZEDM_Directory* Parent() const { return m_parent; }
    ZEDM_Directory* Parent(ZEDM_Directory* p) { return m_parent = p; }
    ZEST_String& Name() { return m_name; }
    const ZEST_String& Name(const ZEST_String& name) { return m_name.Copy(name); }
    unsigned long NameSize() const { return m_name.CharCount(); }
    void*& Handle() { return m_handle; }
    void* Handle(void* handle) { return m_handle = handle; }
    ZELI_List* Children() { return &m_children; }
    long IsContainer() const { return m_type == ZE_K_OBJ_CONTAINER || m_type == ZE_K_OBJ_CONTAINER_OPEN; }

    // ---- The tree.
    // Loads the next level: an instance's own children; a folder's objects;
    // an object's folders, each counted. Neither checks Loaded nor clears
    // children (call once per node). Nodes are reported to the add callback
    // as they are made; a repository error leaves Loaded and Count as they
    // were and the nodes already made in the tree.
    void LoadChildren();
    // Destroys the children; Count 0.
    void ClearChildren();
    // Replaces the children with plain nodes of the visible objects of one
    // type below Id, unreported; Count is their number.
    void GetChildrenByType(long type);
    // The node of an object just inserted below this node: appended and
    // reported when this node is loaded, else only Count 1; then the count
    // callback.
    void AddChild(ZEOB_Base* object);
    // Destroys the first child with child's Id (none: nothing); recounts and
    // calls the count callback.
    void DeleteChild(ZEDM_Directory* child);
    // 0 for the kinds the GUI never creates (database, tables, columns,
    // constraints, views, indexes, clusters, tablespaces, segments,
    // datafiles, synonyms, public synonyms, database users), else 1.
    static long IsUserCreatable(long type);

    // ---- The GUI's statics.
    static void* m_editpage;
    static zedm_callback_t m_add_cb;
    static zedm_callback_t m_count_cb;
    static void EditPage(void* page) { m_editpage = page; }
    static void Add_callback(zedm_callback_t cb) { m_add_cb = cb; }
    static void Count_callback(zedm_callback_t cb) { m_count_cb = cb; }
    // The GUI tree's choice: a folder of tables reads only the tables; each
    // table's own folders are made (and counted) when the table is loaded
    // in turn (Loaded 0 until then; Count 1 says it has folders). Off: they
    // come with the folder, counted at once.
    static void DeferTableFolders(bool defer) { s_deferTableFolders = defer; }
    static bool DeferTableFolders() { return s_deferTableFolders; }

protected:
    void LoadContainerChildren();
    void AddContainer(long code);
    long ChildrenExist(long code);
    void LoadObjectChildren();
    void LoadInstanceChildren();
    void AddDirectoryEntry();

private:
    // Appends the node of one object row read by a folder or instance load.
    void AddLoadedChild(long type, long id, const ZEST_String& name, long status);
    // Streams the rows of sql (fetched into type, id, name and status) into
    // loaded children; then Loaded 1 and Count the number of children.
    void LoadRows(const ZEST_String& sql, ZELI_List* binds, ZELI_List* results, const ZEVA_Int& type,
                  const ZEVA_Int& id, const ZEST_String& name, const ZEVA_Int& status);
    void Recount() { m_count = m_children.Count(); }
    // A folder of tables while the GUI defers the tables' folders.
    bool DefersFolders() const;
    void CountChanged();

    long m_id = 0;
    long m_parentId = 0;
    long m_type = -999;
    ZEST_String m_name{""};
    long m_status = 0;
    ZEDM_Directory* m_parent = nullptr;
    long m_loaded = 0;
    long m_partialLoad = 0;
    long m_userFlag = 0;
    long m_collectFlag = 0;
    ZELI_List m_children{ZELI_REFERENCE};
    long m_count = 0;
    void* m_handle = nullptr;
    static bool s_deferTableFolders;
};
