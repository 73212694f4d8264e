// The navigator: the View/Edit page's tree over the open session's
// repository objects, without the window. ZEUI_Navigator owns the session's
// node tree (ZEDM_Directory, read lazily folder by folder by the object
// model) and mirrors it as tree items: each node the model reports through
// its add callback gets an item that holds the node, its image and its
// child items in order; the node's Handle is its item. The view shows the
// items through an item model and hears of every change through
// ZEUI_NavigatorListener, so it never walks the node tree itself.
//
// The directory callbacks are process-wide: the navigator registers itself
// as the directory's page while it lives and unregisters in its destructor;
// a callback that finds no page does nothing.
//
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "zedm_directory.h"

class ZEDM_DIR_Tunesession;
class ZEUI_WaitCursor;
struct ZEUI_CommandContext;

// The image mark of a status word: 0x1 invalid wins over 0x8000 owns user
// rules; else 0.
long zeui_node_mark(long status);
// The image of (type, mark) in the navigator's image list (the resource
// library's navigator image table). A pair the table does not hold takes
// the type's plain image, and a type it does not hold the image of a node
// without a type: the lookup never fails.
int zeui_image_index(long type, long mark);

// One tree item: a node as the tree shows it.
struct ZEUI_TreeItem {
    ZEDM_Directory* node = nullptr;
    ZEUI_TreeItem* parent = nullptr;  // null for the root's item
    std::vector<std::unique_ptr<ZEUI_TreeItem>> children;  // shown, in order
    int row = 0;  // index in the parent's children
    int image = 0;
    // The tree shows an expand button (the node has, or may have, children).
    bool HasChildren() const { return !children.empty() || (node != nullptr && node->Count() != 0); }
};

// What the view hears. Insertions and removals come in begin/end pairs
// with the item tree changed in between, as item models need them.
class ZEUI_NavigatorListener {
public:
    virtual ~ZEUI_NavigatorListener();
    virtual void BeginReset() = 0;
    virtual void EndReset() = 0;
    virtual void BeginInsert(ZEUI_TreeItem& parent, int first, int last) = 0;
    virtual void EndInsert() = 0;
    virtual void BeginRemove(ZEUI_TreeItem& parent, int row) = 0;
    virtual void EndRemove() = 0;
    // The item's image or expand button changed.
    virtual void ItemChanged(ZEUI_TreeItem& item) = 0;
    // The item is no longer expanded (its folder emptied).
    virtual void ItemCollapsed(ZEUI_TreeItem& item) = 0;
    // The item becomes the tree's current one (after a delete).
    virtual void ItemSelected(ZEUI_TreeItem& item) = 0;
};

class ZEUI_Navigator {
public:
    // Registers itself as the directory's page; the tree is empty until
    // Load.
    ZEUI_Navigator();
    // Unregisters (the callbacks then do nothing), drops the tree.
    ~ZEUI_Navigator();
    ZEUI_Navigator(const ZEUI_Navigator&) = delete;
    ZEUI_Navigator& operator=(const ZEUI_Navigator&) = delete;

    void SetListener(ZEUI_NavigatorListener* listener) { m_listener = listener; }

    // Loads the top level of session `sessionId`: with reload, the whole
    // tree is dropped first and the selection starts again at the first
    // top-level folder. Failures go through the command error pattern
    // (context 23162).
    void Load(long sessionId, bool reload);
    // An item is expanded (expand) or collapsed: a node not loaded yet reads
    // its children once (23162), a folder switches between its open and
    // closed image.
    void Expanding(ZEUI_TreeItem& item, bool expand);
    // The tree's selection moved to item (null: none); followed only after
    // the first Load.
    void SelectionChanged(ZEUI_TreeItem* item);
    // Makes item's node the selected one (a right click); false when item
    // is not in the tree.
    bool SelectTreeItem(const ZEUI_TreeItem* item);

    // Brings node's subtree in line with the repository: changed statuses
    // change images; with checkExists the nodes of vanished objects leave
    // (an emptied folder closes). Without it a vanished object's node stays
    // as it is. Each object node in its own read-only transaction under the
    // command error pattern (23171).
    void RefreshAfterEdit(ZEDM_Directory* node, bool checkExists);

    // Removes node with its subtree from the directory and the tree (its
    // item first); a folder it leaves empty closes. Answers the parent.
    ZEDM_Directory* DeleteNode(ZEDM_Directory* node);
    // After node's object was deleted with everything it owns: what the
    // delete took with it may show elsewhere below the same owner (a
    // table's indexes in its schema's Index folder). The loaded subtree of
    // node's nearest object ancestor (the whole tree when none) is
    // refreshed with the existence check, then node leaves the tree and its
    // parent is selected.
    void DeleteNodeAndCascade(ZEDM_Directory* node);
    // Whether node's object is gone from the repository (another window or
    // program deleted it): then message 23361 names it, its node leaves the
    // tree (DeleteNodeAndCascade) and the answer is true. A check that
    // could not read (23171, given up) answers false.
    bool LeaveIfGone(ZEDM_Directory* node);
    // Makes node the selected one and its item the tree's current item.
    void Select(ZEDM_Directory* node);
    // The owns-rules image on or off for node; an invalid node keeps its
    // invalid image.
    void SetRuleMark(ZEDM_Directory* node, bool owns);

    // A busy cursor held across several steps of a command: a second Begin
    // keeps the first; End without one does nothing.
    void BeginWait();
    void EndWait();
    bool Waiting() const { return m_wait != nullptr; }

    // The selected node's part of the command table's context.
    void FillContext(ZEUI_CommandContext& context) const;

    ZEDM_Directory* Selected() const { return m_selected; }
    ZEDM_DIR_Tunesession& Root() { return *m_root; }
    ZEUI_TreeItem& RootItem() { return *m_rootItem; }
    // The item of a node (null when it has none).
    static ZEUI_TreeItem* ItemOf(ZEDM_Directory* node);

    // The directory's callbacks, through the page pointer.
    void InsertTreeItem(ZEDM_Directory* node);
    void UpdateTreeItemChildren(ZEDM_Directory* node);

private:
    // The model's reports while it loads: items made then are collected and
    // shown together when the load ends.
    class Batch;
    // Drops the tree: a new root for session sessionId, nothing below it.
    void Reset(long sessionId);
    void LoadNode(ZEDM_Directory* node);
    void RefreshNode(ZEDM_Directory* node, bool checkExists);
    void RemoveNode(ZEDM_Directory* node);
    void SetImage(ZEUI_TreeItem& item, int image);
    void Flush();

    ZEUI_NavigatorListener* m_listener = nullptr;
    std::unique_ptr<ZEDM_DIR_Tunesession> m_root;
    std::unique_ptr<ZEUI_TreeItem> m_rootItem;
    ZEDM_Directory* m_selected = nullptr;
    bool m_trackSelection = false;
    bool m_selectFirstInsert = true;
    // Items made during a load, in the order the model made them.
    bool m_batching = false;
    std::vector<std::unique_ptr<ZEUI_TreeItem>> m_pending;
    std::unique_ptr<ZEUI_WaitCursor> m_wait;
};

// The directory callbacks the program installs once at start-up.
void zeui_directory_add_callback(void* page, ZEDM_Directory* node);
void zeui_directory_count_callback(void* page, ZEDM_Directory* node);
void zeui_install_directory_callbacks();
