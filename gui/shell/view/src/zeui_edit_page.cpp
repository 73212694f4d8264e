// The View/Edit page and its item model (see zeui_edit_page.h).
#include "zeui_edit_page.h"

#include <utility>

#include <QMenu>
#include <QResizeEvent>
#include <QTreeView>

#include "zeqtui_catalogue.h"
#include "zeres_ids.h"
#include "zeui_document.h"
#include "zeui_main_frame.h"
#include "zeqtui_modal.h"
#include "zeui_object_commands.h"
#include "zeui_object_sheet.h"
#include "zeui_qt.h"

namespace {

namespace ctl = zeres::ctl;
namespace cmd = zeres::cmd;

// Builds the icons in the order of kNavigatorImages, because an item's image number is used
// directly as the index into this list.
QList<QIcon> NavigatorImages()
{
    std::vector<int> ids;
    ids.reserve(zeres::kNavigatorImageCount);
    for (const zeres::TreeImage& row : zeres::kNavigatorImages)
        ids.push_back(row.bitmap);
    QList<QIcon> icons;
    for (const QPixmap& pixmap : zeui_catalogue().imageList(ids))
        icons.append(QIcon(pixmap));
    return icons;
}

}  // namespace

ZEUI_NavigatorModel::ZEUI_NavigatorModel(ZEUI_Navigator& navigator, QObject* parent)
    : QAbstractItemModel(parent), m_navigator(navigator), m_images(NavigatorImages())
{
    // From here on the navigator reports its changes to this model, which turns them into the
    // signals Qt views expect.
    m_navigator.SetListener(this);
}

ZEUI_NavigatorModel::~ZEUI_NavigatorModel()
{
    m_navigator.SetListener(nullptr);
}

// Turns an index back into its item. The invalid index stands for the root, which has no row of
// its own; other indexes carry the item pointer stored by index() or IndexOf().
ZEUI_TreeItem* ZEUI_NavigatorModel::Item(const QModelIndex& index) const
{
    if (!index.isValid())
        return &m_navigator.RootItem();
    return static_cast<ZEUI_TreeItem*>(index.internalPointer());
}

QModelIndex ZEUI_NavigatorModel::IndexOf(const ZEUI_TreeItem* item) const
{
    // The inverse of Item(): the root, having no parent, becomes the invalid index. For the others
    // item->row must match the position among the parent's children, or views address the wrong
    // row.
    if (item == nullptr || item->parent == nullptr)
        return {};
    return createIndex(item->row, 0, const_cast<ZEUI_TreeItem*>(item));
}

QModelIndex ZEUI_NavigatorModel::index(int row, int column, const QModelIndex& parent) const
{
    const ZEUI_TreeItem* item = Item(parent);
    // There is one column, and a parent with three children accepts rows 0 to 2; anything else
    // gives the invalid index.
    if (column != 0 || row < 0 || row >= static_cast<int>(item->children.size()))
        return {};
    return createIndex(row, 0, item->children[static_cast<std::size_t>(row)].get());
}

QModelIndex ZEUI_NavigatorModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return IndexOf(Item(child)->parent);
}

int ZEUI_NavigatorModel::rowCount(const QModelIndex& parent) const
{
    return static_cast<int>(Item(parent)->children.size());
}

int ZEUI_NavigatorModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool ZEUI_NavigatorModel::hasChildren(const QModelIndex& parent) const
{
    // Asks the item rather than counting the rows, so the expand button follows HasChildren() and
    // not rowCount().
    return Item(parent)->HasChildren();
}

QVariant ZEUI_NavigatorModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const ZEUI_TreeItem* item = Item(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const std::string_view name = item->node->Name().View();
        // The length is passed along because a string view need not end in a null character.
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    case Qt::DecorationRole:
        // An image number outside the list, such as -1, leaves the item without an icon.
        if (item->image >= 0 && item->image < m_images.size())
            return m_images[item->image];
        return {};
    default: return {};
    }
}

// The navigator must change its tree only between a Begin call and its End call. Views hold
// indexes with raw item pointers and need the notice before items come or go.
void ZEUI_NavigatorModel::BeginReset()
{
    beginResetModel();
}

void ZEUI_NavigatorModel::EndReset()
{
    endResetModel();
}

void ZEUI_NavigatorModel::BeginInsert(ZEUI_TreeItem& parent, int first, int last)
{
    // Both ends are inclusive and count as the rows will be after the insertion: two items placed
    // after the first two are rows 2 to 3. For the root IndexOf() gives the invalid index, which
    // Qt reads as the top level.
    beginInsertRows(IndexOf(&parent), first, last);
}

void ZEUI_NavigatorModel::EndInsert()
{
    endInsertRows();
}

void ZEUI_NavigatorModel::BeginRemove(ZEUI_TreeItem& parent, int row)
{
    // Removes one row per call, numbered as it stands before the removal.
    beginRemoveRows(IndexOf(&parent), row, row);
}

void ZEUI_NavigatorModel::EndRemove()
{
    endRemoveRows();
}

void ZEUI_NavigatorModel::ItemChanged(ZEUI_TreeItem& item)
{
    const QModelIndex index = IndexOf(&item);
    if (index.isValid())
        emit dataChanged(index, index, {Qt::DecorationRole});
}

void ZEUI_NavigatorModel::ItemCollapsed(ZEUI_TreeItem& item)
{
    const QModelIndex index = IndexOf(&item);
    // The model knows no view, so collapsing goes through a callback that the page installs. The
    // root has no index and is passed over.
    if (index.isValid() && onCollapse)
        onCollapse(index);
}

void ZEUI_NavigatorModel::ItemSelected(ZEUI_TreeItem& item)
{
    const QModelIndex index = IndexOf(&item);
    if (index.isValid() && onSelect)
        onSelect(index);
}

ZEUI_EditPage::ZEUI_EditPage(ZEUI_Document& document, QWidget* parent, MenuRunner menuRunner)
    : zeqtui::Page(zeui_catalogue(), zeres::dlg::kNavigatorPage, parent), m_document(document),
      m_menuRunner(std::move(menuRunner)), m_model(new ZEUI_NavigatorModel(m_navigator, this)),
      m_tree(controls().itemAs<QTreeView>(ctl::kNavigatorTree))
{
    // Has to precede the connections below: setModel() creates the selection model whose
    // currentChanged signal is connected.
    m_tree->setModel(m_model);
    // Every row is one image and one line: the tree need not measure each.
    m_tree->setUniformRowHeights(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setExpandsOnDoubleClick(true);
    // The tree fills the page within the template's margin.
    m_treeOffset = m_tree->geometry().topLeft();
    // A collapse asked for by the navigator comes back through the collapsed signal into
    // Expanded(), and a selection likewise into CurrentChanged(). The tree signals only real
    // changes, so a repeated request ends there.
    m_model->onCollapse = [this](const QModelIndex& index) { m_tree->collapse(index); };
    m_model->onSelect = [this](const QModelIndex& index) { m_tree->setCurrentIndex(index); };
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) { Expanded(index, true); });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) { Expanded(index, false); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { CurrentChanged(current); });
    connect(m_tree, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) { DoubleClicked(index); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { ContextMenu(pos); });
    // Loaded after the callbacks and signals are connected, so selections or collapses made during
    // loading reach the tree.
    Load(false);
    // The tree just read is current.
    m_document.ClearStale(zeres::dlg::kNavigatorPage);
}

ZEUI_EditPage::~ZEUI_EditPage()
{
    // No notification may reach the navigator's items once they go.
    m_tree->setModel(nullptr);
}

void ZEUI_EditPage::Load(bool reload)
{
    // Without a session the tree is left as it is; Session() is asked only after this check.
    if (!m_document.HasSession())
        return;
    m_navigator.Load(m_document.Session().Id(), reload);
}

void ZEUI_EditPage::RefreshIfStale()
{
    if (!m_document.Stale(zeres::dlg::kNavigatorPage))
        return;
    Load(true);
    m_document.ClearStale(zeres::dlg::kNavigatorPage);
    // Reloading can change the current item, on which the available commands may depend.
    UpdateCommands();
}

void ZEUI_EditPage::OnModify()
{
    // zeui_modify_object() drives the change and calls back for the user's answer. The lambda
    // builds the property sheet, runs it modally and reports whether it was closed with OK.
    zeui_modify_object(
        m_navigator, m_document, [this](ZEDM_Directory& node, ZEOB_Base& object, const ZEST_String& caption) {
            ZEUI_SheetAnswer answer;
            std::unique_ptr<ZEUI_UDR_BaseSheet> sheet = zeui_make_object_sheet(node, object, true, window());
            sheet->setWindowTitle(zeui_qt(caption));
            answer.ok = zeqtui::runModal(*sheet) == ctl::kOk;
            // The rules page decides the owner's rule mark.
            if (answer.ok && sheet->pageCount() > 1)
                answer.ruleMarkChange = sheet->Logic().GetRuleMarkChange();
            return answer;
        });
    // Done whatever the outcome, so the keyboard is back in the tree and the commands match its
    // present state.
    m_tree->setFocus();
    UpdateCommands();
}

void ZEUI_EditPage::OnAdd()
{
    zeui_add_object(
        m_navigator, m_document, [this](ZEDM_Directory& node, ZEOB_Base& object, const ZEST_String& caption) {
            // Passes false where OnModify() passes true. The answer is only whether OK was chosen;
            // no rule mark change is collected.
            std::unique_ptr<ZEUI_UDR_BaseSheet> sheet = zeui_make_object_sheet(node, object, false, window());
            sheet->setWindowTitle(zeui_qt(caption));
            return zeqtui::runModal(*sheet) == ctl::kOk;
        });
    m_tree->setFocus();
    UpdateCommands();
}

void ZEUI_EditPage::OnExport()
{
    // The callback only asks for the target file; the export itself is left to
    // zeui_export_object().
    zeui_export_object(m_navigator, [this](const ZEST_String& title, bool dataOptions) {
        return zeui_choose_export_file(window(), title, dataOptions);
    });
    m_tree->setFocus();
    UpdateCommands();
}

void ZEUI_EditPage::OnValidate()
{
    zeui_validate_object(m_navigator, m_document);
    m_tree->setFocus();
    UpdateCommands();
}

void ZEUI_EditPage::OnDelete()
{
    zeui_delete_object(m_navigator, m_document);
    m_tree->setFocus();
    UpdateCommands();
}

void ZEUI_EditPage::showEvent(QShowEvent* event)
{
    zeqtui::Page::showEvent(event);
    // The constructor has already loaded the tree, so the first show does not read it again. Later
    // shows reload it only if the document marks it stale.
    if (m_firstShow)
        m_firstShow = false;
    else
        RefreshIfStale();
}

void ZEUI_EditPage::resizeEvent(QResizeEvent* event)
{
    zeqtui::Page::resizeEvent(event);
    const QPoint m = m_treeOffset;
    // The left and top offsets are repeated on the right and bottom: with an offset of 7 by 7, a
    // page of 300 by 200 gives a tree of 286 by 186. A page narrower than both margins gives width
    // 0, not a negative one.
    m_tree->setGeometry(m.x(), m.y(), std::max(0, width() - 2 * m.x()), std::max(0, height() - 2 * m.y()));
}

void ZEUI_EditPage::Expanded(const QModelIndex& index, bool expand)
{
    ZEUI_TreeItem* item = m_model->Item(index);
    if (item == nullptr || item->node == nullptr)
        return;
    m_navigator.Expanding(*item, expand);
}

void ZEUI_EditPage::CurrentChanged(const QModelIndex& current)
{
    // The invalid index must be turned into null here, because Item() would answer it with the
    // root item.
    m_navigator.SelectionChanged(current.isValid() ? m_model->Item(current) : nullptr);
    UpdateCommands();
}

void ZEUI_EditPage::DoubleClicked(const QModelIndex& index)
{
    const ZEUI_TreeItem* item = m_model->Item(index);
    // A folder, or an object with an expand button, only opens or closes.
    if (!index.isValid() || item->node->IsContainer() || item->node->Count() != 0)
        return;
    if (auto* frame = dynamic_cast<ZEUI_MainFrame*>(window()))
        frame->Command(cmd::kModifyObject);
}

void ZEUI_EditPage::UpdateCommands()
{
    // The page may sit in a window that is not the main frame; then there are no commands to
    // update.
    if (auto* frame = dynamic_cast<ZEUI_MainFrame*>(window()))
        frame->UpdateCommands();
}

int ZEUI_EditPage::ContextMenu(const QPoint& viewportPos)
{
    // The item under the mouse, in the tree's own coordinates.
    const QModelIndex hit = m_tree->indexAt(viewportPos);
    // A click on empty space keeps the current item, and the menu then applies to that one.
    if (hit.isValid()) {
        m_tree->setCurrentIndex(hit);
        // Told directly as well, because the tree sends no change signal when the item was already
        // current.
        m_navigator.SelectTreeItem(m_model->Item(hit));
    }
    auto* frame = dynamic_cast<ZEUI_MainFrame*>(window());
    std::unique_ptr<QMenu> bar = zeui_catalogue().menu(zeres::menu::kNavigatorPopup, this);
    // The popup is the submenu of the first entry in the loaded menu; without one there is nothing
    // to show and 0 is returned.
    if (bar->actions().isEmpty() || bar->actions().front()->menu() == nullptr)
        return 0;
    QMenu* popup = bar->actions().front()->menu();
    for (QAction* action : popup->actions()) {
        const int id = action->data().toInt();
        // Entries without a command number, such as separators, read as 0 and are left alone.
        // Without a main frame every numbered entry is disabled.
        if (id != 0)
            action->setEnabled(frame != nullptr && frame->Enabled(id));
    }
    const QPoint global = m_tree->viewport()->mapToGlobal(viewportPos);
    // A menu runner given to the constructor replaces exec(); either one returns the chosen
    // action, or null when the menu is dismissed.
    QAction* chosen = m_menuRunner ? m_menuRunner(*popup, global) : popup->exec(global);
    const int command = chosen != nullptr ? chosen->data().toInt() : 0;
    if (command != 0 && frame != nullptr)
        frame->Command(command);
    // Returns the chosen command, or 0 for none, even when no main frame was there to carry it
    // out.
    return command;
}
