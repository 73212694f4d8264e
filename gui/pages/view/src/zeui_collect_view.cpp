// The Collect tab's and the Setup Collection sheet's windows (see
// zeui_collect_view.h).
#include "zeui_collect_view.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>

#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"
#include "zeui_collect_msgids.h"
#include "zeui_collect_sheet_view.h"
#include "zeui_document.h"
#include "zeui_edits.h"
#include "zeui_qt.h"
#include "zeui_ts_sheet_view.h"

namespace {

// The box layout (under root) that holds widget, and its index there.
QBoxLayout* LayoutOf(QLayout* root, QWidget* widget, int* index)
{
    // The recursion passes item->layout() without a test, and that is null for widgets and
    // spacers, so a null root simply means nothing was found on this branch.
    if (root == nullptr)
        return nullptr;
    for (int i = 0; i < root->count(); ++i) {
        QLayoutItem* item = root->itemAt(i);
        // The search stops at the first match. If the layout holding the widget is no box layout
        // (a grid, say), the cast gives null although index is already set, so callers must test
        // the returned pointer and not the index.
        if (item->widget() == widget) {
            *index = i;
            return qobject_cast<QBoxLayout*>(root);
        }
        if (QBoxLayout* found = LayoutOf(item->layout(), widget, index))
            return found;
        // A container widget has a layout of its own that the parent layout's items do not expose,
        // so the search goes down into it as well.
        if (item->widget() != nullptr && item->widget()->layout() != nullptr) {
            if (QBoxLayout* found = LayoutOf(item->widget()->layout(), widget, index))
                return found;
        }
    }
    return nullptr;
}

QString QtText(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// An option page

ZEUI_CollectOptionsView::ZEUI_CollectOptionsView(ZEUI_CollectOptionsPage& logic, QWidget* parent)
    : zeqtui::Page(zeui_catalogue(), logic.TemplateId(), parent), m_logic(logic)
{
    // The order matters: Sync writes to m_ready and m_notReady, which AddIndicators creates. A
    // Sync called from this constructor is this class's own, so a derived view with more to show
    // has to call its Sync again in its own constructor.
    AddIndicators();
    Bind();
    m_logic.OnChanged([this] { Sync(); });
    Sync();
}

ZEUI_CollectOptionsView::~ZEUI_CollectOptionsView()
{
    // The callback holds this view's pointer, and the logic is only referenced here, so it may
    // live on. Clearing the callback keeps a later change from calling into a destroyed view.
    m_logic.OnChanged({});
}

void ZEUI_CollectOptionsView::AddIndicators()
{
    // Both pictures take the place left of the status line, one at a time.
    auto* line = itemAs<QLabel>(zeres::ctl::kStatusMessage);
    line->setWordWrap(true);
    const std::pair<int, int> icons[] = {{zeres::ctl::kReadyIcon, zeres::bmp::kComplete},
                                         {zeres::ctl::kNotReadyIcon, zeres::bmp::kIncomplete}};
    int index = -1;
    QBoxLayout* row = LayoutOf(layout(), line, &index);
    if (row != nullptr && row->direction() != QBoxLayout::LeftToRight) {
        // A line of its own in a column: a row for the indicators and it.
        auto* holder = new QHBoxLayout;
        // The new row takes the line's index and pushes the line one further: with the line at 3,
        // the holder lands at 3 and the line at 4. Only then is the line taken out of the column
        // and put into the holder.
        row->insertLayout(index, holder);
        row->removeWidget(line);
        holder->addWidget(line, 1);
        row = holder;
        // From here on the index counts within the holder, where the line is the first item, so
        // the pictures inserted at 0 come to its left.
        index = 0;
    }
    // Both pictures on one spot (one cell of their own) left of the line.
    auto* spot = new QWidget(this);
    auto* cell = new QGridLayout(spot);
    cell->setContentsMargins(0, 0, 0, 0);
    for (const auto& [id, bitmap] : icons) {
        auto* icon = new QLabel(spot);
        icon->setPixmap(zeui_catalogue().pixmap(bitmap, devicePixelRatioF()));
        icon->setFixedSize(icon->sizeHint());
        cell->addWidget(icon, 0, 0);
        // Registering the picture under its id lets item(id) find it like a control of the
        // template.
        addControl(id, icon);
        (id == zeres::ctl::kReadyIcon ? m_ready : m_notReady) = icon;
    }
    // The size is taken while both pictures count, then fixed, so the status line does not move
    // when Sync hides one of them.
    spot->setFixedSize(spot->sizeHint());
    if (row != nullptr)
        row->insertWidget(index, spot);
}

void ZEUI_CollectOptionsView::Bind()
{
    // The kind of widget decides which signal is bound. Buttons come first as QAbstractButton,
    // which covers push buttons, check boxes and radio buttons; a control of none of these kinds
    // gets no handler.
    for (const int id : controls().ids()) {
        QWidget* w = item(id);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            on(id, zeqtui::Notify::Clicked, [this, id, button](const zeqtui::Event&) {
                if (m_syncing)
                    return;
                // A checkable button passes on its new state before the click, so the logic's
                // Clicked already sees the changed value.
                if (button->isCheckable())
                    m_logic.SetCheck(id, button->isChecked());
                m_logic.Clicked(id);
            });
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The user's edits only (a text the program sets is the logic's).
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this, id](const QString& text) {
                const std::string s = zeui_std(text);
                m_logic.Edited(id, s, zeui_notify_check(s));
            });
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            on(id, zeqtui::Notify::SelChange, [this, id](const zeqtui::Event& e) {
                // No choice (a negative index) goes to the logic as an empty list, and index 2 as
                // {2}: the same form a list box uses for its rows.
                if (!m_syncing)
                    m_logic.Selected(id, e.index < 0 ? std::vector<int>{} : std::vector<int>{e.index});
            });
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, id, list] {
                if (m_syncing)
                    return;
                // The whole selection is sent on every change, in ascending order: with rows 0 and
                // 2 selected the logic gets {0, 2}.
                std::vector<int> rows;
                for (int i = 0; i < list->count(); ++i) {
                    if (list->item(i)->isSelected())
                        rows.push_back(i);
                }
                m_logic.Selected(id, rows);
            });
        }
    }
}

void ZEUI_CollectOptionsView::Sync()
{
    // While the flag is set, the handlers made in Bind ignore what the widgets report, so values
    // written from the logic are not sent back to it as the user's choices.
    m_syncing = true;
    for (const auto& [id, c] : m_logic.Controls()) {
        QWidget* w = item(id);
        if (w == nullptr)
            continue;
        w->setEnabled(c.enabled);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A negative check means the logic has no say on the state; 1 checks the button, and
            // any other value unchecks it.
            if (c.check >= 0 && button->isCheckable() && button->isChecked() != (c.check == 1)) {
                // Radio buttons of one group: the logic sets each one.
                const bool exclusive = button->autoExclusive();
                // Qt does not let the checked button of an exclusive group be unchecked directly,
                // and checking one unchecks its siblings. With exclusiveness off, each button
                // takes exactly the state the logic gives it, in whatever order they come.
                button->setAutoExclusive(false);
                button->setChecked(c.check == 1);
                button->setAutoExclusive(exclusive);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Writing the text moves the cursor to the end, so a text that already matches is left
            // alone; otherwise typing in the middle would lose its place.
            if (c.text && edit->text() != QtText(*c.text))
                edit->setText(QtText(*c.text));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label the page empties (the single instance's name among
            // several) takes no room.
            if (c.text) {
                label->setText(QtText(*c.text));
                label->setVisible(!c.text->empty());
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QSignalBlocker block(combo);
            // The entries are rebuilt only when their number or a text differs, so an unchanged
            // list is not cleared at every Sync.
            bool same = combo->count() == static_cast<int>(c.items.size());
            for (int i = 0; same && i < combo->count(); ++i)
                same = combo->itemText(i) == QtText(c.items[i].first);
            if (!same) {
                combo->clear();
                for (const auto& [text, data] : c.items)
                    combo->addItem(QtText(text), QVariant::fromValue<qlonglong>(data));
            }
            // An empty selection becomes -1, which leaves the combo box with no current entry.
            combo->setCurrentIndex(c.selected.empty() ? -1 : c.selected.front());
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            const QSignalBlocker block(list);
            bool same = list->count() == static_cast<int>(c.items.size());
            for (int i = 0; same && i < list->count(); ++i)
                same = list->item(i)->text() == QtText(c.items[i].first);
            if (!same) {
                list->clear();
                for (const auto& [text, data] : c.items) {
                    auto* entry = new QListWidgetItem(QtText(text), list);
                    entry->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
                }
            }
            // Rows are set one by one, so several can be selected; a row missing from the logic's
            // selection is deselected.
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(std::find(c.selected.begin(), c.selected.end(), i) != c.selected.end());
        }
    }
    const ZEUI_Indicators shown = m_logic.Indicators();
    m_ready->setVisible(shown != ZEUI_Indicators::NotReady);
    m_notReady->setVisible(shown != ZEUI_Indicators::Ready);
    if (const int focus = m_logic.FocusNow()) {
        // The request is cleared even if the page is hidden and cannot take the focus, so it does
        // not fire at some later Sync.
        m_logic.ClearFocusNow();
        if (QWidget* w = item(focus); w != nullptr && isVisible())
            w->setFocus();
    }
    m_syncing = false;
}

bool ZEUI_CollectOptionsView::onSetActive()
{
    // The logic hears of the page first, so the blamed control and the state Sync writes below are
    // read after it has reacted.
    m_logic.Shown();
    if (const int blamed = m_logic.FocusControl()) {
        m_logic.ClearFocusControl();
        if (QWidget* w = item(blamed)) {
            w->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                edit->selectAll();
                edit->end(true);
            }
        }
    }
    Sync();
    return true;
}

// ---------------------------------------------------------------------------
// The Collect tab

ZEUI_CollectPage::ZEUI_CollectPage(ZEUI_Document& document, ZEUI_CollectLogic::LogonSource logon, QWidget* parent)
    : zeqtui::Page(zeui_catalogue(), zeres::dlg::kCollectPage, parent),
      m_logic(document, std::move(logon), zeui_collect_dialogs())
{
    m_logic.OnChanged([this] { Sync(); });
    for (int i = 0; i < ZEUI_COLLECT_CLASSES; ++i) {
        // The box's id is a copy made for each turn of the loop, because the handler runs long
        // after the loop has ended.
        const int box = ZEUI_COLLECT_CLASS[i].box;
        on(box, zeqtui::Notify::Clicked, [this, i, box](const zeqtui::Event&) {
            m_logic.SetClassChecked(i, itemAs<QAbstractButton>(box)->isChecked());
        });
        // A date is wider than the template's "Never".
        itemAs<QLabel>(ZEUI_COLLECT_CLASS[i].label)->setWordWrap(false);
    }
    on(zeres::ctl::kSetupCollection, zeqtui::Notify::Clicked, [this](const zeqtui::Event&) {
        // The logic supplies the sheet and this callback only runs its window over the page; true
        // comes back when the sheet was closed through its accepted OK.
        m_logic.SetupCollection([this](ZEUI_CollectSheet& sheet) { return zeui_run_collect_sheet(sheet, this); });
    });
}

ZEUI_CollectPage::~ZEUI_CollectPage() = default;

void ZEUI_CollectPage::Sync()
{
    for (int i = 0; i < ZEUI_COLLECT_CLASSES; ++i) {
        auto* box = itemAs<QAbstractButton>(ZEUI_COLLECT_CLASS[i].box);
        box->setEnabled(m_logic.ClassEnabled(i));
        box->setChecked(m_logic.ClassChecked(i));
        auto* label = itemAs<QLabel>(ZEUI_COLLECT_CLASS[i].label);
        label->setEnabled(m_logic.ClassEnabled(i));
        label->setText(zeui_qt(m_logic.DateLabel(i)));
        // The minimum width follows the text just set, plus 2 pixels, so a longer date is not cut
        // off.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + 2);
    }
    itemAs<QPushButton>(zeres::ctl::kSetupCollection)->setEnabled(m_logic.ButtonEnabled());
}

void ZEUI_CollectPage::RefreshIfStale()
{
    // Before the first show Init has not run, and showEvent will load the page then.
    if (m_shown)
        m_logic.RefreshIfStale();
}

void ZEUI_CollectPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        m_logic.Init();
    } else {
        m_logic.RefreshIfStale();
    }
}

// ---------------------------------------------------------------------------
// The sheet's dialogs

ZEUI_CollectDialogs zeui_collect_dialogs()
{
    ZEUI_CollectDialogs dialogs;
    dialogs.fileChooser = [](bool sql) -> std::optional<std::string> {
        QFileDialog dialog(nullptr, zeui_qt_message(sql ? ZEUI_MSG_SQL_TITLE : ZEUI_MSG_KWF_TITLE));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(zeui_qt_message(sql ? ZEUI_MSG_SQL_FILTER : ZEUI_MSG_KWF_FILTER));
        dialog.setDefaultSuffix(sql ? "sql" : "kwf");
        // A cancelled dialog and an empty selection both give no value, so the caller never gets
        // an empty path for them.
        if (zeqtui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // The dialog's mode allows a single existing file, so the first entry is the whole choice.
        return zeui_std(dialog.selectedFiles().front());
    };
    dialogs.userInput = [] {
        // The callback returns nothing, so how the user closed the dialog is not passed on.
        ZEUI_EnvironmentInputDialog dialog;
        zeqtui::runModal(dialog);
    };
    return dialogs;
}
