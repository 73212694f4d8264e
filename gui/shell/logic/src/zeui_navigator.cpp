// The navigator's tree without the window (see zeui_navigator.h).
#include "zeui_navigator.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <unordered_set>

#include "zedb_txn.h"
#include "zedm_nodes.h"
#include "zeob_base.h"
#include "zeres_ids.h"
#include "zeui_command.h"
#include "zeui_commands.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_object_commands.h"
#include "zeui_process.h"
#include "zeut_workbench.h"

// Keeps a tree of ZEUI_TreeItem objects in step with the model's ZEDM_Directory nodes and reports
// changes to a listener. The model calls back for a node it adds; InsertTreeItem queues an item
// for it, and Flush moves the queue into the tree, at once or, during a load, when the Batch ends.
// Item and node point at each other, the node through its Handle, and items are released before
// their nodes. After an edit, RefreshAfterEdit reads the statuses again and removes nodes whose
// object no longer exists.
ZEUI_NavigatorListener::~ZEUI_NavigatorListener() = default;

namespace {

constexpr long kClosedFolder = ZE_K_OBJ_CONTAINER;
constexpr long kOpenFolder = ZE_K_OBJ_CONTAINER_OPEN;

// The image table by (type, mark), and each type's plain image.
struct ImageTable {
    std::unordered_map<long, int> byPair;
    std::unordered_map<long, int> plain;
    int noType = 0;
    // The type goes above the low 16 bits and the mark into them, with the rules mark stored as 2:
    // type 5 with rules gives 5 * 65536 + 2 = 327682.
    static long Key(long type, long mark) { return type * 0x10000 + (mark == zeres::kMarkRules ? 2 : mark); }
};

const ImageTable& Images()
{
    static const ImageTable table = [] {
        ImageTable t;
        for (int i = 0; i < zeres::kNavigatorImageCount; ++i) {
            const zeres::TreeImage& row = zeres::kNavigatorImages[i];
            // emplace keeps the first row when a pair occurs twice.
            t.byPair.emplace(ImageTable::Key(row.type, row.mark), i);
            if (row.mark == zeres::kMarkPlain)
                t.plain.emplace(row.type, i);
            // This row gives the image for types the table does not list; without it image 0 is
            // used.
            if (row.type == -999)
                t.noType = i;
        }
        return t;
    }();
    return table;
}

}  // namespace

long zeui_node_mark(long status)
{
    // Tested first, so an object that is invalid and also has rules shows as invalid.
    if (status & zeres::kMarkInvalid)
        return zeres::kMarkInvalid;
    if (status & zeres::kMarkRules)
        return zeres::kMarkRules;
    return zeres::kMarkPlain;
}

int zeui_image_index(long type, long mark)
{
    const ImageTable& t = Images();
    // A type without an image for its mark falls back to its plain image, and an unlisted type to
    // noType. Other mark values go straight to that fallback.
    if (mark == zeres::kMarkPlain || mark == zeres::kMarkRules || mark == zeres::kMarkInvalid) {
        const auto it = t.byPair.find(ImageTable::Key(type, mark));
        if (it != t.byPair.end())
            return it->second;
    }
    const auto plain = t.plain.find(type);
    return plain != t.plain.end() ? plain->second : t.noType;
}

void zeui_directory_add_callback(void* page, ZEDM_Directory* node)
{
    // The cast from void* checks nothing, so page has to be a ZEUI_Navigator.
    if (page != nullptr && node != nullptr)
        static_cast<ZEUI_Navigator*>(page)->InsertTreeItem(node);
}

void zeui_directory_count_callback(void* page, ZEDM_Directory* node)
{
    if (page != nullptr && node != nullptr)
        static_cast<ZEUI_Navigator*>(page)->UpdateTreeItemChildren(node);
}

void zeui_install_directory_callbacks()
{
    ZEDM_Directory::Add_callback(zeui_directory_add_callback);
    ZEDM_Directory::Count_callback(zeui_directory_count_callback);
}

// A load of the model: the items it makes are shown when it ends, each
// run of siblings under a shown item as one insertion.
class ZEUI_Navigator::Batch {
public:
    // The flag is not a counter: a batch inside another would end the batching for both.
    explicit Batch(ZEUI_Navigator& nav) : m_nav(nav) { m_nav.m_batching = true; }
    ~Batch()
    {
        m_nav.m_batching = false;
        // This also runs when the load throws. The items made before the failure then enter the
        // tree, where the retry step can find and remove them.
        m_nav.Flush();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    ZEUI_Navigator& m_nav;
};

ZEUI_Navigator::ZEUI_Navigator()
    : m_root(std::make_unique<ZEDM_DIR_Tunesession>()), m_rootItem(std::make_unique<ZEUI_TreeItem>())
{
    zeui_install_directory_callbacks();
    // The root pair is linked by hand, because InsertTreeItem accepts only nodes whose parent
    // already has an item.
    m_rootItem->node = m_root.get();
    m_root->Handle(m_rootItem.get());
    ZEDM_Directory::EditPage(this);
}

ZEUI_Navigator::~ZEUI_Navigator()
{
    m_selected = nullptr;
    m_trackSelection = false;
    // No directory operation may reach this navigator once it is gone.
    if (ZEDM_Directory::m_editpage == this)
        ZEDM_Directory::EditPage(nullptr);
    m_listener = nullptr;
    m_pending.clear();
    // Items go before the nodes they point to.
    m_rootItem.reset();
    m_root.reset();
}

ZEUI_TreeItem* ZEUI_Navigator::ItemOf(ZEDM_Directory* node)
{
    return node != nullptr ? static_cast<ZEUI_TreeItem*>(node->Handle()) : nullptr;
}

void ZEUI_Navigator::Reset(long sessionId)
{
    m_selected = nullptr;
    // While tracking is off, SelectionChanged is ignored, so a listener reacting to the reset
    // cannot set m_selected. Load turns tracking on again.
    m_trackSelection = false;
    // Announced before the old items are freed; EndReset follows once the new root is complete.
    if (m_listener)
        m_listener->BeginReset();
    m_pending.clear();
    m_rootItem = std::make_unique<ZEUI_TreeItem>();
    m_root = std::make_unique<ZEDM_DIR_Tunesession>();
    m_rootItem->node = m_root.get();
    m_root->Handle(m_rootItem.get());
    // The new root is the session's: every object added below it gets the
    // session as its parent.
    m_root->Id(sessionId);
    m_root->Type(ZE_K_OBJ_TUNE_SESSION);
    // The first node inserted after the reset becomes the selection.
    m_selectFirstInsert = true;
    if (m_listener)
        m_listener->EndReset();
}

void ZEUI_Navigator::Load(long sessionId, bool reload)
{
    if (reload)
        Reset(sessionId);
    m_trackSelection = true;
    // Needed when reload is false, since Reset has not set the root's id and type then.
    m_root->Id(sessionId);
    m_root->Type(ZE_K_OBJ_TUNE_SESSION);
    ZEDM_Directory::EditPage(this);
    ZEUI_Command(ZEUI_MSG_CTX_NAVIGATOR_LOAD)
        .OnRetry([this, sessionId] {
            // Starts again from an empty tree, as rows read before the failure would otherwise
            // appear twice. Reset turns tracking off, hence the next line.
            Reset(sessionId);
            m_trackSelection = true;
        })
        .Run([&] {
            ZEUI_WaitCursor wait;
            LoadNode(m_root.get());
        });
    zeut_wip_message(ZEUI_MSG_DONE);
}

void ZEUI_Navigator::LoadNode(ZEDM_Directory* node)
{
    Batch batch(*this);
    // A folder of tables reads the tables only: each table's folders come
    // when it is opened (its expand button shows meanwhile).
    struct Defer {
        // The earlier setting is remembered and put back on leaving, also when LoadChildren
        // throws.
        bool before = ZEDM_Directory::DeferTableFolders();
        Defer() { ZEDM_Directory::DeferTableFolders(true); }
        ~Defer() { ZEDM_Directory::DeferTableFolders(before); }
    } defer;
    node->LoadChildren();
}

void ZEUI_Navigator::Expanding(ZEUI_TreeItem& item, bool expand)
{
    ZEDM_Directory* node = item.node;
    // Children are read on the first opening; later calls only switch the folder's image.
    if (!node->Loaded()) {
        // The failed try's Batch has already flushed its rows into item.children, which is why the
        // retry step can remove them one by one from there. Going from the last to the first
        // leaves no rows to renumber.
        ZEUI_Command(ZEUI_MSG_CTX_NAVIGATOR_LOAD)
            .OnRetry([&] {
                // The rows read before the failure go: the retry reads them all again.
                while (!item.children.empty())
                    RemoveNode(item.children.back()->node);
                node->ClearChildren();
            })
            .Run([&] {
                ZEUI_WaitCursor wait;
                LoadNode(node);
            });
        // Set after the command whatever its outcome, so the next opening does not read the
        // children again.
        node->Loaded(1);
        if (m_listener)
            m_listener->ItemChanged(item);
    }
    if (node->IsContainer()) {
        node->Type(expand ? kOpenFolder : kClosedFolder);
        SetImage(item, zeui_image_index(node->Type(), zeres::kMarkPlain));
    }
}

void ZEUI_Navigator::SelectionChanged(ZEUI_TreeItem* item)
{
    if (m_trackSelection)
        m_selected = item != nullptr ? item->node : nullptr;
}

bool ZEUI_Navigator::SelectTreeItem(const ZEUI_TreeItem* item)
{
    // Only items of this tree: walk up to the root's item.
    for (const ZEUI_TreeItem* up = item; up != nullptr; up = up->parent) {
        // Reaching the root's item proves that the item belongs to this tree. The root itself
        // cannot be selected, and a null item never enters the loop, so both give false. The
        // listener is not told here, unlike in Select.
        if (up == m_rootItem.get()) {
            if (item == m_rootItem.get())
                return false;
            m_selected = item->node;
            return true;
        }
    }
    return false;
}

void ZEUI_Navigator::InsertTreeItem(ZEDM_Directory* node)
{
    ZEUI_TreeItem* parent = ItemOf(node->Parent());
    if (parent == nullptr)
        return;  // below a node the tree does not show
    auto item = std::make_unique<ZEUI_TreeItem>();
    item->node = node;
    item->parent = parent;
    item->image = zeui_image_index(node->Type(), zeui_node_mark(node->Status()));
    // Set while the item is still queued, so that children arriving in the same load find their
    // parent through it.
    node->Handle(item.get());
    if (m_selectFirstInsert) {
        m_selectFirstInsert = false;
        m_selected = node;
    }
    m_pending.push_back(std::move(item));
    if (!m_batching)
        Flush();
}

void ZEUI_Navigator::Flush()
{
    if (m_pending.empty())
        return;
    std::vector<std::unique_ptr<ZEUI_TreeItem>> pending;
    // The queue is emptied before the listener is called, so an insertion made from there starts a
    // new one.
    pending.swap(m_pending);
    // The set holds plain addresses, which stay valid when an item's unique_ptr moves into the
    // tree. Take the queue F, a, b, G with F and G under a shown item and a and b under F: F is
    // announced as a run of one, a and b are appended to F without a call, and G is announced at
    // the next row.
    std::unordered_set<const ZEUI_TreeItem*> fresh;
    for (const auto& item : pending)
        fresh.insert(item.get());
    // Items below fresh ones go straight in (their parent is not shown
    // yet); runs of siblings below shown items are announced.
    for (std::size_t i = 0; i < pending.size();) {
        ZEUI_TreeItem* parent = pending[i]->parent;
        assert(parent != nullptr);  // InsertTreeItem keeps only items under a shown one
        if (fresh.count(parent)) {
            pending[i]->row = static_cast<int>(parent->children.size());
            parent->children.push_back(std::move(pending[i]));
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < pending.size() && pending[end]->parent == parent)
            ++end;
        const int first = static_cast<int>(parent->children.size());
        // The last row is inclusive: two new siblings after three existing ones are announced as
        // rows 3 to 4.
        if (m_listener)
            m_listener->BeginInsert(*parent, first, first + static_cast<int>(end - i) - 1);
        for (; i < end; ++i) {
            pending[i]->row = static_cast<int>(parent->children.size());
            parent->children.push_back(std::move(pending[i]));
        }
        if (m_listener)
            m_listener->EndInsert();
    }
}

void ZEUI_Navigator::UpdateTreeItemChildren(ZEDM_Directory* node)
{
    ZEUI_TreeItem* item = ItemOf(node);
    // Nothing is reported during a batch, when the item may still be waiting in m_pending.
    if (item != nullptr && m_listener && !m_batching)
        m_listener->ItemChanged(*item);
}

void ZEUI_Navigator::SetImage(ZEUI_TreeItem& item, int image)
{
    if (item.image == image)
        return;
    item.image = image;
    if (m_listener)
        m_listener->ItemChanged(item);
}

void ZEUI_Navigator::RemoveNode(ZEDM_Directory* node)
{
    ZEDM_Directory* parentNode = node->Parent();
    ZEUI_TreeItem* item = ItemOf(node);
    ZEUI_TreeItem* parent = item != nullptr ? item->parent : nullptr;
    if (m_selected != nullptr) {
        // Walking up from the selection finds out whether it is the removed node or lies below it.
        // The selection then moves to the parent, so m_selected does not point into the removed
        // branch.
        for (ZEDM_Directory* up = m_selected; up != nullptr; up = up->Parent()) {
            if (up == node) {
                m_selected = parentNode;
                break;
            }
        }
    }
    if (parent != nullptr) {
        const int row = item->row;
        // An item's row is its place among its parent's children: Flush and
        // the renumbering below keep them in step.
        assert(row >= 0 && row < static_cast<int>(parent->children.size()) && parent->children[row].get() == item);
        // The listener hears of the removal while the item is still in its row, and again once the
        // row is gone and the others are renumbered.
        if (m_listener)
            m_listener->BeginRemove(*parent, row);
        parent->children.erase(parent->children.begin() + row);
        // Removing row 1 of four gives the former rows 2 and 3 the numbers 1 and 2.
        for (int r = row; r < static_cast<int>(parent->children.size()); ++r)
            parent->children[r]->row = r;
        if (m_listener)
            m_listener->EndRemove();
    }
    // Comes last because the item and the steps above still refer to the node. A caller that needs
    // the parent reads it beforehand, as DeleteNode does.
    if (parentNode != nullptr)
        parentNode->DeleteChild(node);
}

ZEDM_Directory* ZEUI_Navigator::DeleteNode(ZEDM_Directory* node)
{
    ZEDM_Directory* parent = node->Parent();
    RemoveNode(node);
    // A folder that has just lost its last child is closed and takes the closed image again; other
    // parents stay as they are.
    if (parent != nullptr && parent->Children()->Count() == 0 && parent->IsContainer()) {
        parent->Type(kClosedFolder);
        if (ZEUI_TreeItem* folder = ItemOf(parent)) {
            SetImage(*folder, zeui_image_index(kClosedFolder, zeres::kMarkPlain));
            if (m_listener)
                m_listener->ItemCollapsed(*folder);
        }
    }
    return parent;
}

void ZEUI_Navigator::DeleteNodeAndCascade(ZEDM_Directory* node)
{
    ZEDM_Directory* owner = node->Parent();
    // RefreshAfterEdit does not read a status for folders, so the nearest object above them is the
    // one to refresh. It is found before DeleteNode, while the node can still be asked for its
    // parent.
    while (owner != nullptr && owner->IsContainer())
        owner = owner->Parent();
    ZEDM_Directory* parent = DeleteNode(node);
    RefreshAfterEdit(owner, true);
    Select(parent);
}

bool ZEUI_Navigator::LeaveIfGone(ZEDM_Directory* node)
{
    if (node->Id() <= 0)
        return false;  // no object row of its own to look for
    bool gone = false;
    const bool read = ZEUI_Command(ZEUI_MSG_CTX_NAVIGATOR_REFRESH).Run([&] {
        ZEOB_Base probe;
        probe.Id(node->Id());
        ZEDB_ReadOnlyRepositoryTxn txn;
        gone = probe.Exists(1) == 0;
        txn.Commit();
    });
    // A lookup that failed says nothing about the object, so the node stays.
    if (!read || !gone)
        return false;
    // Shown before the deletion, because the text needs the node's name.
    zeui_message(ZEUI_MSG_OBJECT_GONE, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS, node->Name());
    DeleteNodeAndCascade(node);
    return true;
}

void ZEUI_Navigator::Select(ZEDM_Directory* node)
{
    m_selected = node;
    ZEUI_TreeItem* item = ItemOf(node);
    // A null node clears the selection without a call to the listener, and the root is stored but
    // not announced.
    if (item != nullptr && item != m_rootItem.get() && m_listener)
        m_listener->ItemSelected(*item);
}

void ZEUI_Navigator::SetRuleMark(ZEDM_Directory* node, bool owns)
{
    ZEUI_TreeItem* item = ItemOf(node);
    // The invalid mark outranks the rules mark, as in zeui_node_mark. Only the image changes, not
    // the node's status.
    if (item != nullptr && !(node->Status() & zeres::kMarkInvalid))
        SetImage(*item, zeui_image_index(node->Type(), owns ? zeres::kMarkRules : zeres::kMarkPlain));
}

void ZEUI_Navigator::RefreshAfterEdit(ZEDM_Directory* node, bool checkExists)
{
    if (node == nullptr)
        return;
    // Children first; a child may remove itself, never a sibling.
    std::vector<ZEDM_Directory*> children;
    // The children are copied first, because refreshing one may delete its entry from the list
    // being walked.
    for (const ZELI_ListEntry* e = node->Children()->Head(); e; e = e->Next())
        children.push_back(static_cast<ZEDM_Directory*>(e->Element()));
    for (ZEDM_Directory* child : children)
        RefreshAfterEdit(child, checkExists);
    // Folders and the root are not read themselves, but their children have been refreshed above.
    if (node->IsContainer() || node == m_root.get())
        return;
    RefreshNode(node, checkExists);
}

void ZEUI_Navigator::RefreshNode(ZEDM_Directory* node, bool checkExists)
{
    // A node without an object row of its own (id 0) is never looked up.
    checkExists = checkExists && node->Id() > 0;
    bool exists = true;
    long status = node->Status();
    const bool read = ZEUI_Command(ZEUI_MSG_CTX_NAVIGATOR_REFRESH).Run([&] {
        ZEOB_Base probe;
        probe.Id(node->Id());
        // A missing row leaves the probe's status as the node's.
        probe.Status(node->Status());
        ZEDB_ReadOnlyRepositoryTxn txn;
        // Without the check the object is taken to exist and no lookup is made.
        exists = !checkExists || probe.Exists(1) != 0;
        if (exists)
            probe.SelectStatus();
        txn.Commit();
        // Copied only after the commit, so a failure before it leaves the old status.
        status = probe.Status();
    });
    if (!read)
        return;  // given up: the node stays as it is
    if (!exists) {
        // The node must not be used after this, hence the return.
        DeleteNode(node);
        return;
    }
    // An unchanged status leaves the image alone, including one set by SetRuleMark.
    if (status != node->Status()) {
        node->Status(status);
        if (ZEUI_TreeItem* item = ItemOf(node))
            SetImage(*item, zeui_image_index(node->Type(), zeui_node_mark(status)));
    }
}

void ZEUI_Navigator::BeginWait()
{
    // Calls are not counted: a second BeginWait keeps the first cursor, and a single EndWait ends
    // it.
    if (!m_wait)
        m_wait = std::make_unique<ZEUI_WaitCursor>();
}

void ZEUI_Navigator::EndWait()
{
    m_wait.reset();
}

void ZEUI_Navigator::FillContext(ZEUI_CommandContext& context) const
{
    ZEDM_Directory* node = m_selected;
    context.nodeSelected = node != nullptr;
    if (node == nullptr)
        return;
    context.folder = node->IsContainer() != 0;
    // A folder fills its own fields and returns, so the object fields below keep what the caller
    // put there. With no selection, only nodeSelected is written.
    if (context.folder) {
        context.folderId = node->Id();
        context.creatable = zeui_folder_takes_objects(node);
        return;
    }
    context.modifiable = node->IsUserModifiable() != 0;
    context.deletable = node->IsUserDeletable() != 0;
    context.validatable = node->IsUserValidatable() != 0;
    context.exportable = node->IsExportable() != 0;
}
