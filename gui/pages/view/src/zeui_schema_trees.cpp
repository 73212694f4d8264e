// The Schema page's choice trees on the screen (see zeui_schema_trees.h).
#include "zeui_schema_trees.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QTreeWidget>
#include <QWindow>

#include "zeco_collect.h"
#include "zedm_directory.h"
#include "zeqtui_catalogue.h"
#include "zest_utf8.h"
#include "zeui_pages.h"
#include "zeui_qt.h"

namespace {

constexpr int kTreeImageRole = Qt::UserRole + 1;

// Restores the flag on leaving the scope.
class Updating {
public:
    // The old value is kept rather than assumed false, so guards can nest: an inner one started
    // while the flag is true leaves it true, and only the outermost lowers it.
    explicit Updating(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Updating() { m_flag = m_was; }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

// Schemas sort by the suite's one case rule, as the logic's lists do.
bool Before(const QString& a, const QString& b)
{
    // Strictly less: names that differ only in case give false both ways, and SchemaInserted then
    // places the new one after the old.
    return zest_utf8::CompareNoCase(a.toStdString(), b.toStdString()) < 0;
}

}  // namespace

ZEUI_SchemaTrees::ZEUI_SchemaTrees(ZEUI_SchemaChoice& choice, QTreeWidget* collect, QTreeWidget* doNotCollect,
                                   std::function<void()> changed)
    : m_choice(choice), m_collect(collect), m_doNotCollect(doNotCollect), m_changed(std::move(changed))
{
    const std::vector<int> bitmaps(std::begin(ZEUI_CHOICE_BITMAPS), std::end(ZEUI_CHOICE_BITMAPS));
    m_images = zeui_catalogue().imageList(bitmaps);
    Bind(ZEUI_ChoiceTree::Collect);
    Bind(ZEUI_ChoiceTree::DoNotCollect);
    // The view is handed over last, when the images and both trees are ready for whatever the
    // choice inserts.
    m_choice.SetView(this);
}

ZEUI_SchemaTrees::~ZEUI_SchemaTrees()
{
    // The application-wide filter is taken off first, and then the choice is told to forget this
    // view, so neither can call into it afterwards.
    Reading(false);
    m_choice.SetView(nullptr);
}

void ZEUI_SchemaTrees::Reading(bool on)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    if (on) {
        // The windows are noted before the filter goes in, because the filter judges each event
        // against that list.
        m_inputHold.Start();
        app->installEventFilter(&m_inputHold);
    } else {
        app->removeEventFilter(&m_inputHold);
    }
}

void ZEUI_SchemaTrees::InputHold::Start()
{
    m_held.clear();
    // Only windows visible now are held. One that is hidden at this moment and shown later counts
    // as opened during the reading and gets its input.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            m_held.emplace_back(window);
    }
}

// True when the event's target belongs to a visible window that was not on screen at Start. For
// example, a message box raised during the reading can be answered, while the window under it
// stays held.
bool ZEUI_SchemaTrees::InputHold::ForOpenedWindow(QObject* watched) const
{
    QWidget* window = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        window = widget->window();
    } else if (auto* handle = qobject_cast<QWindow*>(watched)) {
        // Input can reach the native QWindow before any widget, so the top-level widget owning
        // that handle is looked up.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == handle)
                window = top;
        }
    }
    // A target that is neither a widget nor a known window counts as held, so its input is dropped
    // as well.
    if (window == nullptr || !window->isVisible())
        return false;
    for (const QPointer<QWidget>& held : m_held) {
        if (held == window)
            return false;
    }
    return true;
}

bool ZEUI_SchemaTrees::InputHold::eventFilter(QObject* watched, QEvent* event)
{
    // Shortcut and close events do not derive from QInputEvent and need a test by type. Everything
    // else, such as painting and timers, passes, so the held windows still redraw.
    const bool input = dynamic_cast<QInputEvent*>(event) != nullptr || event->type() == QEvent::Shortcut ||
        event->type() == QEvent::Close;
    // Returning true discards the event; it is not kept for replay when the reading ends.
    if (input && !ForOpenedWindow(watched))
        return true;
    return QObject::eventFilter(watched, event);
}

void ZEUI_SchemaTrees::Bind(ZEUI_ChoiceTree tree)
{
    QTreeWidget* widget = Tree(tree);
    widget->setHeaderHidden(true);
    widget->setRootIsDecorated(true);
    widget->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click expands only through the choice (DoubleClicked).
    widget->setExpandsOnDoubleClick(false);
    widget->setIconSize(QSize(16, 15));
    // The filter is there for FocusIn, which QTreeWidget does not offer as a signal.
    widget->installEventFilter(this);
    const auto passOn = [this] {
        if (m_changed)
            m_changed();
    };
    QObject::connect(widget, &QTreeWidget::itemExpanded, this, [this, tree, passOn](QTreeWidgetItem* item) {
        ZEDM_Directory* node = NodeOf(item);
        // Only schemas load on expanding, and the type test is also what makes the cast below
        // valid. Expansions made under m_updating are the view's own and are not reported back.
        if (m_updating || node == nullptr || node->Type() != ZE_K_OBJ_LSCHEMA)
            return;
        m_choice.Expanding(tree, static_cast<ZECO_CollectItem&>(*node));
        passOn();
    });
    QObject::connect(widget, &QTreeWidget::currentItemChanged, this, [this, tree, passOn](QTreeWidgetItem* item) {
        // A null item means the tree lost its current item, for instance when cleared; that is not
        // reported as a selection.
        if (m_updating || item == nullptr)
            return;
        m_choice.Selected(tree, NodeOf(item));
        passOn();
    });
    QObject::connect(widget, &QTreeWidget::itemDoubleClicked, this,
                     [this, tree](QTreeWidgetItem* item) { DoubleClicked(tree, item); });
}

bool ZEUI_SchemaTrees::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && !m_updating) {
        // The filter is installed on just the two trees, so whatever is not m_collect is the other
        // one.
        const ZEUI_ChoiceTree tree = watched == m_collect ? ZEUI_ChoiceTree::Collect : ZEUI_ChoiceTree::DoNotCollect;
        m_choice.Focused(tree, NodeOf(Tree(tree)->currentItem()));
        if (m_changed)
            m_changed();
    }
    return QObject::eventFilter(watched, event);
}

void ZEUI_SchemaTrees::DoubleClicked(ZEUI_ChoiceTree, QTreeWidgetItem* item)
{
    ZEDM_Directory* node = NodeOf(item);
    if (node == nullptr)
        return;
    // Read before the choice is told, so the decision to expand below rests on the state the user
    // clicked on.
    const bool expanded = item->isExpanded();
    m_choice.DoubleClicked(*node, expanded);
    // The double click's own expansion (which reads nothing).
    if (node->Type() == ZE_K_OBJ_LSCHEMA && !expanded)
        item->setExpanded(true);
}

ZEDM_Directory* ZEUI_SchemaTrees::NodeOf(const QTreeWidgetItem* item)
{
    return item == nullptr ? nullptr : reinterpret_cast<ZEDM_Directory*>(item->data(0, Qt::UserRole).value<quintptr>());
}

int ZEUI_SchemaTrees::ImageOf(const QTreeWidgetItem* item)
{
    return item->data(0, kTreeImageRole).toInt();
}

// Each tree has its own map, so a node is found only in the tree it was inserted into; nullptr
// means it has no item there.
QTreeWidgetItem* ZEUI_SchemaTrees::ItemOf(ZEUI_ChoiceTree tree, const ZEDM_Directory& node) const
{
    const auto& items = tree == ZEUI_ChoiceTree::Collect ? m_collectItems : m_doNotCollectItems;
    const auto found = items.find(&node);
    return found == items.end() ? nullptr : found->second;
}

// The item belongs to no tree yet. The caller must place it, which passes ownership to the tree,
// and enter it in that tree's map.
QTreeWidgetItem* ZEUI_SchemaTrees::MakeItem(ZEDM_Directory& node)
{
    auto* item = new QTreeWidgetItem();
    item->setText(0, zeui_qt(node.Name()));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    const int image = zeui_choice_image(node);
    item->setData(0, kTreeImageRole, image);
    if (image < m_images.size())
        item->setIcon(0, QIcon(m_images[image]));
    return item;
}

void ZEUI_SchemaTrees::SchemaInserted(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema)
{
    const Updating updating(m_updating);
    QTreeWidget* widget = Tree(tree);
    QTreeWidgetItem* item = MakeItem(schema);
    // The tables arrive later through TablesInserted, so the arrow has to be forced while the item
    // has no children.
    if (schema.ChildCount() > 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // Sorted among the schemas: the first one after it by name.
    int lo = 0;
    int hi = widget->topLevelItemCount();
    // This search needs the top level to be in order already. With A, C, E and a new D: mid 1 (C)
    // gives lo 2, then mid 2 (E) gives hi 2, and D goes in at 2.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (Before(item->text(0), widget->topLevelItem(mid)->text(0)))
            hi = mid;
        else
            lo = mid + 1;
    }
    widget->insertTopLevelItem(lo, item);
    // The map is keyed by the node's address, so a node must stay where it is until ItemRemoved or
    // Cleared drops it.
    Items(tree)[&schema] = item;
}

void ZEUI_SchemaTrees::TablesInserted(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema,
                                      const std::vector<ZEDM_Directory*>& tables)
{
    QTreeWidgetItem* parent = ItemOf(tree, schema);
    // Tables of a schema that has no item in this tree are ignored.
    if (parent == nullptr)
        return;
    const Updating updating(m_updating);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(tables.size()));
    auto& known = Items(tree);
    for (ZEDM_Directory* table : tables) {
        QTreeWidgetItem* item = MakeItem(*table);
        known[table] = item;
        items.append(item);
    }
    // All children go in with one call and are sorted once, instead of each being placed singly as
    // schemas are.
    parent->addChildren(items);
    parent->sortChildren(0, Qt::AscendingOrder);
}

void ZEUI_SchemaTrees::Forget(ZEUI_ChoiceTree tree, QTreeWidgetItem* item)
{
    // One level is enough, as the view builds only schemas with tables beneath. It must run before
    // the item is deleted, because the map keys are read from the items.
    for (int i = 0; i < item->childCount(); ++i)
        Items(tree).erase(NodeOf(item->child(i)));
    Items(tree).erase(NodeOf(item));
}

void ZEUI_SchemaTrees::ItemRemoved(ZEUI_ChoiceTree tree, ZEDM_Directory& node)
{
    QTreeWidgetItem* item = ItemOf(tree, node);
    if (item == nullptr)
        return;
    const Updating updating(m_updating);
    Forget(tree, item);
    // Deleting an item takes it out of its tree together with its children. That can move the
    // current item, hence the guard above.
    delete item;
}

void ZEUI_SchemaTrees::Cleared()
{
    const Updating updating(m_updating);
    // The maps are emptied along with the trees, so ItemOf cannot return an item that clear() has
    // deleted.
    m_collectItems.clear();
    m_doNotCollectItems.clear();
    m_collect->clear();
    m_doNotCollect->clear();
}
