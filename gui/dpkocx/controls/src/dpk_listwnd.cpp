// List windows: report list, object list with menu and clipboard, pair list.
#include "dpk_listwnd.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDropEvent>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include "dpk_app.h"
#include "zeqtui_modal.h"

namespace {

// Shows tables of objects in a tree widget and moves selections of them between lists by drag and
// drop or the clipboard. CLV_Wnd keeps rows_ and the top-level items in step, index for index, and
// most of its methods rely on that. OCListView turns keys and drops into calls on its window;
// DMListWnd passes them on to its control object, and CAddDelListWnd reports selection and double
// clicks to its pair. Selections travel as type and sequence number only, and are checked when
// read back.
constexpr char kPayloadMagic[] = "DPKSEL1";  // 8 bytes with its terminator
// An upper bound on the objects accepted when reading; a larger count is refused before memory is
// filled for it.
constexpr quint32 kPayloadLimit = 100000;

}  // namespace

std::unique_ptr<QMimeData> selectionPayload(const ObjDataList& selection)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The layout is the mark (8 bytes), a 32-bit count, then two 32-bit numbers per object, all
    // little-endian. Two objects take 8 + 4 + 2 * 8 = 28 bytes. readSelectionPayload has to change
    // together with this.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData(kPayloadMagic, sizeof kPayloadMagic);
    out << static_cast<quint32>(selection.size());
    for (const CObjData& d : selection)
        out << static_cast<qint32>(d.typeCode) << static_cast<qint32>(d.sequenceNumber);
    auto data = std::make_unique<QMimeData>();
    data->setData(DPKApp::clipboardFormat(), bytes);
    return data;
}

std::optional<ObjDataList> readSelectionPayload(const QMimeData* data)
{
    // Null data, a foreign format and malformed content all give nullopt, so callers need a single
    // test.
    if (!data || !data->hasFormat(DPKApp::clipboardFormat()))
        return std::nullopt;
    const QByteArray bytes = data->data(DPKApp::clipboardFormat());
    constexpr qsizetype header = sizeof kPayloadMagic + 4;
    if (bytes.size() < header || std::memcmp(bytes.constData(), kPayloadMagic, sizeof kPayloadMagic) != 0)
        return std::nullopt;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in.skipRawData(sizeof kPayloadMagic);
    quint32 count = 0;
    in >> count;
    // The size must match the count exactly: a count of 2 needs 12 + 16 = 28 bytes, neither more
    // nor less. Checking the limit first also keeps the multiplication small.
    if (count == 0 || count > kPayloadLimit || bytes.size() != header + static_cast<qsizetype>(count) * 8)
        return std::nullopt;
    ObjDataList out;
    for (quint32 i = 0; i < count; ++i) {
        qint32 type = 0;
        qint32 sequence = 0;
        in >> type >> sequence;
        // One type code outside 0 to kKindCount - 1 rejects the whole payload, so a selection is
        // never taken in part.
        if (type < 0 || type >= static_cast<qint32>(kKindCount))
            return std::nullopt;
        out.push_back({type, sequence, 0});
    }
    return out;
}

// ------------------------------------------------------------ list view

OCListView::OCListView(CLV_Wnd& owner) : QTreeWidget(&owner), owner_(owner)
{
    setObjectName(QStringLiteral("list2211"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    // With this policy Qt emits customContextMenuRequested, which the owning window connects to
    // its contextMenu().
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionsClickable(true);
}

QStringList OCListView::mimeTypes() const
{
    return {DPKApp::clipboardFormat()};
}

QMimeData* OCListView::mimeData(const QList<QTreeWidgetItem*>&) const
{
    // Qt's item list is ignored in favour of the owner's rows, since the items carry only text and
    // icon. Qt takes ownership of the returned data, and null means that no drag starts.
    const ObjDataList selection = owner_.selectedObjects();
    return selection.empty() ? nullptr : selectionPayload(selection).release();
}

void OCListView::keyPressEvent(QKeyEvent* event)
{
    // Delete counts only without modifiers; combinations such as Shift+Delete go on to the tree's
    // own handling.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier)
        owner_.command(kCommandDelete);
    else if (event->matches(QKeySequence::Copy))
        owner_.command(kCommandCopy);
    else if (event->matches(QKeySequence::Paste))
        owner_.command(kCommandPaste);
    else
        QTreeWidget::keyPressEvent(event);
}

void OCListView::dragEnterEvent(QDragEnterEvent* event)
{
    const auto selection = readSelectionPayload(event->mimeData());
    if (selection && owner_.canDrop(*selection))
        event->acceptProposedAction();
    else
        event->ignore();
}

void OCListView::dragMoveEvent(QDragMoveEvent* event)
{
    // Qt asks again on each move, so the test is repeated here; the tree's own handler would
    // decide by its own rules.
    const auto selection = readSelectionPayload(event->mimeData());
    if (selection && owner_.canDrop(*selection))
        event->acceptProposedAction();
    else
        event->ignore();
}

void OCListView::dropEvent(QDropEvent* event)
{
    // The base handler is not called, because it would insert items into the tree that have no
    // entry in rows_. The owner decides what a drop changes.
    if (const auto selection = readSelectionPayload(event->mimeData()))
        owner_.drop(*selection);
    event->acceptProposedAction();
}

// ------------------------------------------------------------ CLV_Wnd

CLV_Wnd::CLV_Wnd(QWidget* parent) : QWidget(parent), list_(new OCListView(*this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    // The lambdas call virtual methods, so derived windows react by overriding them and need no
    // connections of their own.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { doubleClicked(); });
    // The position comes in viewport coordinates, as it does for every Qt scroll area, and is
    // mapped from there to the screen.
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { contextMenu(list_->viewport()->mapToGlobal(pos)); });
    // Sections count the visible columns. With column 0 hidden, a click on section 0 sorts by
    // table column 1.
    connect(list_->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { sortByColumn(static_cast<std::size_t>(section) + firstColumn_); });
    if (DPKApp::instance().started())
        images_ = DPKApp::instance().smallImages();
}

CLV_Wnd::~CLV_Wnd()
{
    // The child list is destroyed after this body, when the derived parts are already gone;
    // blocked signals keep it from calling selectionChanged() then.
    list_->blockSignals(true);
    if (list_->selectionModel())
        list_->selectionModel()->blockSignals(true);
}

short CLV_Wnd::columnType(std::size_t column) const
{
    // Without a table, or past its last column, a column counts as text.
    if (!table_ || column >= table_->columns.size())
        return kColumnText;
    return table_->columns[column].type;
}

QTreeWidgetItem* CLV_Wnd::makeItem(const ListRow& row) const
{
    auto* item = new QTreeWidgetItem;
    const std::size_t columns = table_ ? table_->columns.size() : 0;
    // Table columns before firstColumn_ are not shown, so table column c lands in tree column c -
    // firstColumn_.
    for (std::size_t c = firstColumn_; c < columns; ++c)
        item->setText(static_cast<int>(c - firstColumn_), QString::fromStdString(cellText(row, c, columnType(c))));
    // A type code outside the image list, such as -1, leaves the row without an icon.
    if (row.typeCode >= 0 && row.typeCode < images_.size())
        item->setIcon(0, QIcon(images_[static_cast<int>(row.typeCode)]));
    return item;
}

void CLV_Wnd::fill(std::unique_ptr<ListTable> table, CCtlObj* owner, std::vector<long> context)
{
    owner_ = owner;
    // A list with a control object hides table column 0; one without shows all columns.
    firstColumn_ = owner ? 1 : 0;
    context_ = std::move(context);
    // Items and rows are cleared together, before the new table arrives, to keep the two in step.
    list_->clear();
    rows_.clear();
    table_ = std::move(table);
    if (!table_)
        table_ = std::make_unique<ListTable>();
    QStringList titles;
    // Computed as signed numbers: an empty table with a hidden column gives 0 - 1 = -1, which is
    // raised to 0 below instead of wrapping round.
    const int shown = static_cast<int>(table_->columns.size()) - static_cast<int>(firstColumn_);
    list_->setColumnCount(std::max(shown, 0));
    for (std::size_t c = firstColumn_; c < table_->columns.size(); ++c)
        titles << QString::fromStdString(table_->columns[c].title);
    list_->setHeaderLabels(titles);
    for (std::size_t c = firstColumn_; c < table_->columns.size(); ++c)
        list_->setColumnWidth(static_cast<int>(c - firstColumn_), columnWidth(c));
    // While this is set insertRow() skips fitting the name column, which would otherwise be
    // measured anew for every row; it is fitted once after the loop.
    filling_ = true;
    for (const ListRow& row : table_->rows)
        insertRow(row, false);
    filling_ = false;
    fitNameColumn();
    // Only lists with a control object sort themselves, by the first visible column, and only if
    // its flags do not forbid it. Other lists keep the table's order.
    if (owner_ && table_->rows.size() > 1 && !(owner_->listFlags() & kListNoAutoSort))
        sortBy(1);
}

int CLV_Wnd::headingWidth(std::size_t column) const
{
    const QHeaderView* header = list_->header();
    const QStyle* style = header->style();
    // Room for the margin on both sides of the title and for the sort mark, so that a heading is
    // not cut off.
    const int chrome = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
        style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    return header->fontMetrics().horizontalAdvance(QString::fromStdString(table_->columns[column].title)) + chrome;
}

int CLV_Wnd::columnWidth(std::size_t column) const
{
    // Eight pixels per unit of width, but at least 40 and at least the heading: a width of 3 gives
    // 24 and so becomes 40, a width of 20 gives 160.
    return std::max({static_cast<int>(table_->columns[column].width) * 8, 40, headingWidth(column)});
}

void CLV_Wnd::fitNameColumn()
{
    if (!fitNames_ || !table_ || table_->columns.size() <= firstColumn_)
        return;
    const int names = list_->namesWidth();
    // Fits the column to its names, between the heading's width and the normal column width. With
    // a heading of 50 and a normal width of 160, names of 120 give 120 and names of 300 give 160.
    list_->setColumnWidth(0, std::min(std::max(headingWidth(firstColumn_), names), columnWidth(firstColumn_)));
}

std::size_t CLV_Wnd::count() const
{
    return rows_.size();
}

const ListRow& CLV_Wnd::rowAt(std::size_t index) const
{
    // An index past the end throws std::out_of_range, unlike isSelected(), which answers false.
    return rows_.at(index);
}

bool CLV_Wnd::isSelected(std::size_t index) const
{
    const QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(index));
    return item && item->isSelected();
}

void CLV_Wnd::select(long index, bool on)
{
    // A negative index stands for all rows.
    if (index < 0) {
        for (int i = 0; i < list_->topLevelItemCount(); ++i)
            list_->topLevelItem(i)->setSelected(on);
        return;
    }
    if (QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(index)))
        item->setSelected(on);
}

void CLV_Wnd::selectRange(bool on, std::size_t first, std::size_t last)
{
    // The last index is included and the range stops at the end of the list: 2 to 9 in a list of
    // five rows covers 2, 3 and 4.
    for (std::size_t i = first; i <= last && i < count(); ++i)
        select(static_cast<long>(i), on);
}

std::size_t CLV_Wnd::insertRow(const ListRow& row, bool unique)
{
    if (unique) {
        // With unique set, a row whose sequence number is already listed is not added again; the
        // index of the existing one is returned.
        const long found = findRow(row.sequenceNumber());
        if (found >= 0)
            return static_cast<std::size_t>(found);
    }
    rows_.push_back(row);
    list_->addTopLevelItem(makeItem(row));
    if (!filling_)
        fitNameColumn();
    return rows_.size() - 1;
}

void CLV_Wnd::deleteRow(std::size_t index)
{
    if (index >= rows_.size())
        return;
    // Taking the item out of the tree hands its ownership to this method, hence the delete. The
    // row at the same index must go too, or all later rows would show the wrong item.
    delete list_->takeTopLevelItem(static_cast<int>(index));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
}

long CLV_Wnd::findRow(long sequenceNumber) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].sequenceNumber() == sequenceNumber)
            return static_cast<long>(i);
    return -1;
}

ObjDataList CLV_Wnd::selectedObjects() const
{
    // The objects come in display order, as copies that stay valid when rows are deleted
    // afterwards.
    ObjDataList out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (isSelected(i))
            out.push_back({rows_[i].typeCode, rows_[i].sequenceNumber(), 0});
    return out;
}

ObjDataList CLV_Wnd::allObjects() const
{
    ObjDataList out;
    for (const ListRow& row : rows_)
        out.push_back({row.typeCode, row.sequenceNumber(), 0});
    return out;
}

void CLV_Wnd::sortByColumn(std::size_t column)
{
    // A click on a heading sorts only if the column allows it; sortBy() itself does not ask.
    if (table_ && column < table_->columns.size() && table_->columns[column].sortable)
        sortBy(column);
}

void CLV_Wnd::sortBy(std::size_t column)
{
    // Sorts indexes rather than rows, so that one order serves rows, items and selection alike.
    // Rows C, A, B give the order 1, 2, 0. Equal rows keep their places because the sort is
    // stable.
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    const short type = columnType(column);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compareRows(rows_[a], rows_[b], column, type) < 0; });
    // Taking items out and selecting them again would otherwise report selection changes, though
    // the same objects end up selected.
    const QSignalBlocker blocker(list_);
    std::vector<bool> wasSelected;  // items out of the tree lose their selection
    for (std::size_t i = 0; i < rows_.size(); ++i)
        wasSelected.push_back(isSelected(i));
    QList<QTreeWidgetItem*> items;
    // Always taking the first item leaves items in the old order, so items[i] still belongs to
    // rows_[i].
    while (list_->topLevelItemCount() > 0)
        items.push_back(list_->takeTopLevelItem(0));
    std::vector<ListRow> sorted;
    QList<QTreeWidgetItem*> sortedItems;
    std::vector<bool> selected;
    for (std::size_t i : order) {
        sorted.push_back(std::move(rows_[i]));
        sortedItems.push_back(items[static_cast<int>(i)]);
        selected.push_back(wasSelected[i]);
    }
    rows_ = std::move(sorted);
    list_->addTopLevelItems(sortedItems);
    // Selection can be restored only now, since it is the tree that holds it.
    for (int i = 0; i < sortedItems.size(); ++i)
        sortedItems[i]->setSelected(selected[static_cast<std::size_t>(i)]);
}

void CLV_Wnd::addListStyle(long bits)
{
    // Only these two bits have an effect, and neither can be taken back here; other bits are
    // ignored.
    if (bits & 0x4000)
        list_->setHeaderHidden(true);
    if (bits & 0x4)
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
}

void CLV_Wnd::command(long) { }

bool CLV_Wnd::canDrop(const ObjDataList&) const
{
    // A plain list refuses every drop; derived windows that take objects override this together
    // with drop().
    return false;
}

void CLV_Wnd::drop(const ObjDataList&) { }

// ------------------------------------------------------------ DMListWnd

DMListWnd::DMListWnd(QWidget* parent) : CLV_Wnd(parent)
{
    // The catalogue exists only while the application is started; without it menu_ stays empty and
    // buildContextMenu() returns null.
    if (DPKApp::instance().started()) {
        try {
            menu_ = DPKApp::instance().catalogue().menu(151, this);
        } catch (const std::exception&) {
            menu_.reset();  // without the menu the list offers none
        }
    }
}

QMenu* DMListWnd::buildContextMenu()
{
    const ObjDataList selection = selectedObjects();
    const std::vector<MenuEntry> items = contextMenuItems(owner(), selection);
    // A list without a control object is treated as if its flags forbade the menu.
    const long flags = owner() ? owner()->listFlags() : kListNoMenu;
    if (!menu_ || (flags & kListNoMenu) || selection.empty() || menu_->actions().isEmpty())
        return nullptr;
    QMenu* sub = menu_->actions().first()->menu();
    if (!sub)
        return nullptr;
    // Strips everything but the last action, which removes the entries of the previous call as
    // well. The new entries then go in before the one that stays.
    while (sub->actions().size() > 1) {
        QAction* first = sub->actions().first();
        sub->removeAction(first);
        // Only actions that belong to this submenu are deleted; others are just taken out.
        if (first->parent() == sub)
            delete first;
    }
    QAction* open = sub->actions().isEmpty() ? nullptr : sub->actions().last();
    for (const MenuEntry& entry : items) {
        auto* action = new QAction(QString::fromStdString(entry.text), sub);
        action->setData(static_cast<int>(entry.command));
        sub->insertAction(open, action);
    }
    for (QAction* action : sub->actions()) {
        // The last action survives from call to call. Without the disconnect it would gain one
        // connection each time and run its command repeatedly.
        action->disconnect(this);
        const long id = action->data().toInt();
        connect(action, &QAction::triggered, this, [this, id] { command(id); });
    }
    return sub;
}

void DMListWnd::contextMenu(const QPoint& pos)
{
    // popup() returns at once; the chosen command arrives later through the triggered connection.
    if (QMenu* menu = buildContextMenu())
        menu->popup(pos);
}

void DMListWnd::command(long id)
{
    CCtlObj* ctl = owner();
    if (!ctl)
        return;
    switch (id) {
    case kCommandNew: ctl->newObject(); break;
    case kCommandDeleteItem:
    case kCommandDelete: {
        // The selection is copied before anything is deleted, since the rows may change under the
        // deletion.
        const ObjDataList selection = selectedObjects();
        if (selection.empty())
            break;
        {
            // The inner block ends the wait cursor before the selection change is announced.
            zeqtui::WaitCursor wait;
            ctl->deleteObjects(selection);
        }
        selectionChanged();
        break;
    }
    case kCommandOpenItem:
    case kCommandOpen:
        for (const CObjData& d : selectedObjects())
            ctl->openObject(d.sequenceNumber);
        break;
    case kCommandCopy: {
        const ObjDataList selection = selectedObjects();
        // The clipboard takes ownership of the data. With nothing selected its present content
        // stays.
        if (!selection.empty())
            QApplication::clipboard()->setMimeData(selectionPayload(selection).release());
        break;
    }
    case kCommandPaste: {
        // A foreign or damaged clipboard content ends the paste here, before the control object is
        // asked whether it accepts the objects.
        const auto selection = readSelectionPayload(QApplication::clipboard()->mimeData());
        if (!selection || !ctl->canAccept(*selection))
            break;
        const ObjDataList targets = selectedObjects();
        zeqtui::WaitCursor wait;
        // The first selected row is the target of the paste; -1 says that there is none.
        ctl->accept(*selection, targets.empty() ? -1 : targets.front().sequenceNumber);
        break;
    }
    default: break;
    }
}

bool DMListWnd::canDrop(const ObjDataList& selection) const
{
    return owner() && owner()->canAccept(selection);
}

void DMListWnd::drop(const ObjDataList& selection)
{
    if (!owner())
        return;
    zeqtui::WaitCursor wait;
    // A drop passes -1 and so names no target row, whatever is selected.
    owner()->accept(selection, -1);
}

void DMListWnd::selectionChanged()
{
    // The callback is optional; without one the change goes unreported.
    if (notify_)
        notify_();
}

void CAddDelListWnd::selectionChanged()
{
    // Passes itself along, so that the pair can tell which of its two lists changed.
    if (pair_)
        pair_->selectionChanged(*this);
}

void CAddDelListWnd::doubleClicked()
{
    if (pair_)
        pair_->doubleClicked(*this);
}
