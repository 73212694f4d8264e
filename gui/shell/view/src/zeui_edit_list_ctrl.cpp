// The editable list control (see zeui_edit_list_ctrl.h).
#include "zeui_edit_list_ctrl.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "zeui_msgids.h"
#include "zeui_qt.h"

namespace {

// What the editors add below their cell: the opened list of a drop-down or
// list box, the lines of a multi-line edit.
constexpr int kEditorGrowth = 100;

// Paints a row's cells as the list shows them: each text cut with "..." to
// its column, two pixels in, the selected row in the selection colours.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(ZEUI_EditList& list, QObject* parent) : QStyledItemDelegate(parent), m_list(list) { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        const QFontMetrics metrics(option.font);
        const std::string text =
            zeui_elide(m_list.CellText(index.row(), index.column()), option.rect.width(),
                       [&](const std::string& t) { return metrics.horizontalAdvance(zeui_qt(t)); });
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          zeui_qt(text));
    }

    // Rows as high as a single-line editor, which then covers its cell
    // exactly.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (m_editHeight == 0) {
            QLineEdit probe;
            probe.setFrame(false);
            probe.setFont(option.font);
            m_editHeight = probe.sizeHint().height();
        }
        size.setHeight(std::max(size.height(), m_editHeight));
        return size;
    }

private:
    ZEUI_EditList& m_list;
    mutable int m_editHeight = 0;
};

}  // namespace

// The list's rows as an item model: texts pulled by role, nothing copied.
class ZEUI_EditListModel : public QAbstractTableModel {
public:
    explicit ZEUI_EditListModel(const ZEUI_EditList& list) : m_list(list) { }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_list.RowCount(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_list.ColumnCount(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return zeui_qt(m_list.CellText(index.row(), index.column()));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_list.ColumnCount())
            return zeui_qt(m_list.Column(section).title);
        return {};
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    void Changed()
    {
        if (m_list.RowCount() > 0 && m_list.ColumnCount() > 0)
            emit dataChanged(index(0, 0), index(m_list.RowCount() - 1, m_list.ColumnCount() - 1));
    }

private:
    const ZEUI_EditList& m_list;
};

ZEUI_EditListCtrl::ZEUI_EditListCtrl(QWidget* owner)
    : QTreeView(owner),
      m_list([this](const std::string& text) { return fontMetrics().horizontalAdvance(zeui_qt(text)); }),
      m_model(std::make_unique<ZEUI_EditListModel>(m_list)), m_owner(owner)
{
    setModel(m_model.get());
    setItemDelegate(new CellDelegate(m_list, this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The last column takes the room the others leave (its width is its
    // least): no empty header beside it.
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    // A divider dragged while an editor is open: the editor follows its
    // cell.
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (m_editing && !m_syncing)
            PlaceEditor();
    });
}

ZEUI_EditListCtrl::~ZEUI_EditListCtrl()
{
    delete m_editor;
    delete m_confirm;
    m_list.Choices().clear();
}

void ZEUI_EditListCtrl::ApplyWidths()
{
    m_syncing = true;
    for (int column = 0; column < m_list.ColumnCount(); ++column) {
        if (header()->sectionSize(column) != m_list.Column(column).shown)
            header()->resizeSection(column, m_list.Column(column).shown);
    }
    m_syncing = false;
}

void ZEUI_EditListCtrl::SyncRows()
{
    m_model->Reset();
    ApplyWidths();
}

void ZEUI_EditListCtrl::SyncCells()
{
    m_model->Changed();
    ApplyWidths();
    viewport()->update();
}

bool ZEUI_EditListCtrl::RequestEndEdit()
{
    if (!m_editing)
        return true;
    return onEndEdit ? onEndEdit() : true;
}

void ZEUI_EditListCtrl::mousePressEvent(QMouseEvent* event)
{
    // A refused edit keeps everything as it was: the click is ignored.
    if (m_editing && !RequestEndEdit()) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        m_list.SetCurrentCell(index.row(), index.column());
    else
        m_list.SetCurrentCell(-1, -1);
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && onClick)
        onClick();
}

void ZEUI_EditListCtrl::scrollContentsBy(int dx, int dy)
{
    // The typed value is not lost by scrolling: the owner commits it first;
    // a refused one stays open and moves with its cell.
    if (m_editing && !m_opening)
        RequestEndEdit();
    QTreeView::scrollContentsBy(dx, dy);
    if (m_editing)
        PlaceEditor();
}

void ZEUI_EditListCtrl::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    if (m_pendingRow >= 0) {
        const int row = m_pendingRow;
        const int column = m_pendingColumn;
        const std::string text = m_pendingText;
        m_pendingRow = m_pendingColumn = -1;
        QMetaObject::invokeMethod(
            this, [this, row, column, text] { OpenEditor(row, column, text); }, Qt::QueuedConnection);
    }
}

void ZEUI_EditListCtrl::EditCurrentCell()
{
    OpenEditor(m_list.CurrentRow(), m_list.CurrentColumn(), std::string());
}

void ZEUI_EditListCtrl::OpenEditor(int row, int column, const std::string& startText)
{
    if (!isVisible()) {
        // Also a refused value's editor, reopened while its page is hidden
        // for a moment (a tab change that did not happen).
        m_pendingRow = row;
        m_pendingColumn = column;
        m_pendingText = startText;
        return;
    }
    const std::optional<unsigned> flags = m_list.Editable(row, column);
    if (!flags)
        return;
    if (m_editing)
        CloseEditor();
    m_list.SetCurrentCell(row, column);
    m_list.EditorOpened();
    // Making the cell current may scroll it into view: that is no reason to
    // end the edit being opened.
    m_opening = true;
    setCurrentIndex(m_model->index(row, column));
    m_opening = false;
    m_editing = true;
    m_flags = *flags;
    const std::string start = startText.empty() ? m_list.EditorStartText(row, column) : startText;
    switch (zeui_editor_kind(m_flags)) {
    case ZEUI_EditorKind::Edit: {
        auto* edit = new QLineEdit(m_owner);
        edit->setObjectName(QStringLiteral("ZEUI_InPlaceEdit"));
        edit->setFrame(false);
        edit->setText(zeui_qt(start));
        edit->setReadOnly(m_flags & ZEUI_EDIT_READONLY);
        if (m_flags & ZEUI_EDIT_MASKED)
            edit->setEchoMode(QLineEdit::Password);
        m_editor = edit;
        break;
    }
    case ZEUI_EditorKind::MultiLineEdit: {
        auto* edit = new QPlainTextEdit(m_owner);
        edit->setObjectName(QStringLiteral("ZEUI_InPlaceEdit"));
        edit->setPlainText(zeui_qt(start));
        edit->setReadOnly(m_flags & ZEUI_EDIT_READONLY);
        m_editor = edit;
        m_confirm = new QPushButton(zeui_qt_message(ZEUI_MSG_CONFIRM_EDIT), m_owner);
        m_confirm->setObjectName(QStringLiteral("ZEUI_InPlaceButton"));
        m_confirm->setAutoDefault(false);
        connect(m_confirm, &QPushButton::clicked, this, [this] { RequestEndEdit(); });
        break;
    }
    case ZEUI_EditorKind::DropDown: {
        auto* box = new QComboBox(m_owner);
        box->setObjectName(QStringLiteral("ZEUI_InPlaceComboBox"));
        for (const std::string& choice : m_list.Choices())
            box->addItem(zeui_qt(choice));
        // The cell's text chooses the entry, whatever the start text.
        box->setCurrentIndex(zeui_preselect(m_list.Choices(), m_list.CellText(row, column)));
        m_editor = box;
        break;
    }
    case ZEUI_EditorKind::ListBox: {
        auto* box = new QListWidget(m_owner);
        box->setObjectName(QStringLiteral("ZEUI_InPlaceListBox"));
        for (const std::string& choice : m_list.Choices())
            box->addItem(zeui_qt(choice));
        m_editor = box;
        break;
    }
    case ZEUI_EditorKind::None: break;
    }
    m_editor->setFont(font());
    m_editor->installEventFilter(this);
    PlaceEditor();
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus();
    if (auto* box = qobject_cast<QListWidget*>(m_editor))
        box->setCurrentRow(-1);
    if (auto* edit = qobject_cast<QLineEdit*>(m_editor))
        edit->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(m_editor))
        text->selectAll();
    if (m_confirm) {
        m_confirm->show();
        m_confirm->raise();
    }
}

// The editor over its cell in the owner's coordinates, as wide as the
// column; a multi-line edit, drop-down or list box grows downwards.
void ZEUI_EditListCtrl::PlaceEditor()
{
    if (!m_editor)
        return;
    const QModelIndex index = m_model->index(m_list.CurrentRow(), m_list.CurrentColumn());
    QRect cell = visualRect(index);
    cell.moveTopLeft(viewport()->mapTo(m_owner, cell.topLeft()));
    const ZEUI_EditorKind kind = zeui_editor_kind(m_flags);
    QRect rect = cell;
    if (kind == ZEUI_EditorKind::Edit || kind == ZEUI_EditorKind::DropDown)
        rect.setHeight(std::max(cell.height(), m_editor->sizeHint().height()));
    else
        rect.setHeight(cell.height() + kEditorGrowth);
    m_editor->setGeometry(rect);
    if (m_confirm)
        m_confirm->setGeometry(rect.left(), rect.bottom() + 1, rect.width(), m_confirm->sizeHint().height());
}

long ZEUI_EditListCtrl::EditorText(std::string* text) const
{
    constexpr long kSuccess = 7083;
    if (!m_editing || !m_editor)
        return kSuccess;
    if (auto* edit = qobject_cast<QLineEdit*>(m_editor)) {
        *text = zeui_std(edit->text());
        return kSuccess;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(m_editor)) {
        *text = zeui_std(edit->toPlainText());
        return kSuccess;
    }
    if (auto* box = qobject_cast<QComboBox*>(m_editor)) {
        *text = box->currentIndex() >= 0 ? zeui_std(box->currentText()) : std::string();
        return text->empty() ? -1 : kSuccess;
    }
    text->clear();
    return -1;
}

void ZEUI_EditListCtrl::SetCellTextAndClose(const std::string& text)
{
    m_list.SetCellText(m_list.CurrentRow(), m_list.CurrentColumn(), text);
    CloseEditor();
    SyncCells();
}

void ZEUI_EditListCtrl::CloseEditor()
{
    if (!m_editing)
        return;
    m_editing = false;
    // Deleted later: the editor may be the sender of the event being
    // handled (Enter, the confirm button).
    if (m_editor) {
        m_editor->removeEventFilter(this);
        m_editor->hide();
        m_editor->deleteLater();
    }
    if (m_confirm) {
        m_confirm->hide();
        m_confirm->deleteLater();
    }
    m_editor = nullptr;
    m_confirm = nullptr;
    const ZEUI_EditorKind kind = zeui_editor_kind(m_flags);
    if (kind == ZEUI_EditorKind::DropDown || kind == ZEUI_EditorKind::ListBox)
        m_list.Choices().clear();
    setFocus();
}

void ZEUI_EditListCtrl::ReopenEditor()
{
    std::string typed;
    const long rc = EditorText(&typed);
    const int row = m_list.CurrentRow();
    const int column = m_list.CurrentColumn();
    // The choices of a drop-down stay for its new window.
    const std::vector<std::string> choices = m_list.Choices();
    CloseEditor();
    m_list.Choices() = choices;
    OpenEditor(row, column, rc == -1 ? std::string() : typed);
}

// Enter ends the edit (a multi-line edit breaks its line instead); Escape
// asks the owner to give it up; the keys of the dialog (Return, Escape,
// Tab) stay with the editor.
bool ZEUI_EditListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && zeui_editor_kind(m_flags) != ZEUI_EditorKind::MultiLineEdit) {
            RequestEndEdit();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            if (onCancelEdit)
                onCancelEdit();
            return true;
        }
    }
    return QTreeView::eventFilter(watched, event);
}
