// The list windows: a report list of a list table (CLV_Wnd), the object
// list with its context menu, commands, clipboard and drops (DMListWnd),
// and the list of an add/delete pair (CAddDelListWnd).
//
// Clipboard and drag payloads carry the identities themselves (type code
// and sequence number of each row) under the module's private format, with
// a header, a count and a size check: anything else is refused.
#pragma once

#include <QMenu>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dpk_ctlobj.h"
#include "dpk_list_pair.h"
#include "dpk_list_table.h"

class QMimeData;

// Command ids of the list windows.
inline constexpr long kCommandDelete = 32784;
inline constexpr long kCommandOpen = 32785;
inline constexpr long kCommandNew = 32798;
inline constexpr long kCommandDeleteItem = 32799;
inline constexpr long kCommandOpenItem = 32800;
inline constexpr long kCommandCopy = 57634;
inline constexpr long kCommandPaste = 57637;

// The payload of a selection, and its reading: null for data of another
// format or of a malformed shape.
std::unique_ptr<QMimeData> selectionPayload(const ObjDataList& selection);
std::optional<ObjDataList> readSelectionPayload(const QMimeData* data);

class CLV_Wnd;

// The report list control (id 2211) inside a list window.
class OCListView : public QTreeWidget {
public:
    explicit OCListView(CLV_Wnd& owner);
    // The width the first column's cells (icon and text) need.
    int namesWidth() const { return sizeHintForColumn(0); }

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CLV_Wnd& owner_;
};

class CLV_Wnd : public QWidget, public RowList {
public:
    explicit CLV_Wnd(QWidget* parent = nullptr);
    ~CLV_Wnd() override;

    OCListView* list() const { return list_; }
    CCtlObj* owner() const { return owner_; }
    const std::vector<long>& context() const { return context_; }

    // Shows `table` (kept until the next fill): with an owner column 0 is
    // hidden, and a table of more than one row is sorted by column 1 unless
    // the owner's flags have 0x80.
    void fill(std::unique_ptr<ListTable> table, CCtlObj* owner, std::vector<long> context);
    // One identity per selected row (type code, column 0's integer), in
    // list order; allObjects: every row.
    ObjDataList selectedObjects() const;
    ObjDataList allObjects() const;
    // The first row of that sequence number, or -1.
    long findRow(long sequenceNumber) const;
    void selectRange(bool on, std::size_t first, std::size_t last);
    void deselectAll() { select(-1, false); }
    // Sorts by a column whose sortable flag is set (a header click).
    void sortByColumn(std::size_t column);
    // 0x4000: no column header; 0x4: single selection.
    void addListStyle(long bits);

    // RowList.
    std::size_t count() const override;
    const ListRow& rowAt(std::size_t index) const override;
    bool isSelected(std::size_t index) const override;
    void select(long index, bool on) override;
    std::size_t insertRow(const ListRow& row, bool unique) override;
    void deleteRow(std::size_t index) override;
    void sortBy(std::size_t column) override;

    // With `on`, the first column shown (the objects' names) is as wide as
    // its widest name or its heading, at most its table width, so that the
    // columns after it stay in view in a narrow list; otherwise every column
    // has its table width.
    void setNameColumnFitted(bool on) { fitNames_ = on; }

    // A command of the window (menu, keys).
    virtual void command(long id);
    // Whether a payload of this format may be dropped here, and the drop.
    virtual bool canDrop(const ObjDataList& selection) const;
    virtual void drop(const ObjDataList& selection);
    // The first column shown (1 with an owner).
    std::size_t firstColumn() const { return firstColumn_; }
    // The image list the rows' pictures come from.
    void setImages(const QList<QPixmap>& images) { images_ = images; }

protected:
    virtual void selectionChanged() { }
    virtual void doubleClicked() { }
    virtual void contextMenu(const QPoint&) { }

private:
    friend class OCListView;
    QTreeWidgetItem* makeItem(const ListRow& row) const;
    short columnType(std::size_t column) const;
    // The width of table column `column`'s heading with the header's
    // margins and sort mark; the column's width: the table's characters,
    // at least its heading.
    int headingWidth(std::size_t column) const;
    int columnWidth(std::size_t column) const;
    // Fits the name column when asked to (setNameColumnFitted).
    void fitNameColumn();

    OCListView* list_;
    CCtlObj* owner_ = nullptr;
    std::unique_ptr<ListTable> table_;
    std::vector<ListRow> rows_;  // in list order, one per item
    std::vector<long> context_;
    std::size_t firstColumn_ = 0;
    bool filling_ = false;
    bool fitNames_ = false;
    QList<QPixmap> images_;
};

// The object list: context menu from menu 151 and the owner's flags and
// kind names, delete, open, new, copy and paste; drops of accepted
// selections. A selection change calls the notifier (the dialog's 0x418).
class DMListWnd : public CLV_Wnd {
public:
    explicit DMListWnd(QWidget* parent = nullptr);
    void setSelectionNotifier(std::function<void()> notify) { notify_ = std::move(notify); }
    // The context menu for the current selection, or null when none is
    // offered (no owner, flag 0x04, nothing selected). The same menu each
    // time: the items of an earlier call are removed first.
    QMenu* buildContextMenu();
    void command(long id) override;
    bool canDrop(const ObjDataList& selection) const override;
    void drop(const ObjDataList& selection) override;

protected:
    void selectionChanged() override;
    void contextMenu(const QPoint& pos) override;

private:
    std::unique_ptr<QMenu> menu_;  // menu 151
    std::function<void()> notify_;
};

// A list of an add/delete pair: selection changes and double clicks go to
// the pair. Two such lists stand side by side, so the name column is fitted
// to the names.
class CAddDelListWnd : public DMListWnd {
public:
    explicit CAddDelListWnd(QWidget* parent = nullptr) : DMListWnd(parent) { setNameColumnFitted(true); }
    void setPair(CAddDelPair* pair) { pair_ = pair; }

protected:
    void selectionChanged() override;
    void doubleClicked() override;

private:
    CAddDelPair* pair_ = nullptr;
};
