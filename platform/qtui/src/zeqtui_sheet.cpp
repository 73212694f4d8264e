// The property sheet: tabs of pages, OK, Cancel and Help, and the veto of a
// tab change by the page and the sheet's owner.
#include "zeqtui_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "zeqtui_modal.h"

namespace zeqtui {

// Runs a tabbed dialog in which pages and the owner can refuse a tab change. The tab widget
// switches first and signals changed(), which then records the new index in current_ or switches
// back. So current_ is the last accepted page, and Help and the OK check work from it.
PropertySheet::PropertySheet(const QString& caption, QWidget* parent) : Dialog(parent), tabs_(new QTabWidget(this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const std::pair<int, const char*> buttons[] = {{1, "OK"}, {2, "Cancel"}, {9, "Help"}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        button->setAutoDefault(false);
        button->setDefault(id == 1);
        row->addWidget(button);
        addControl(id, button);
    }
    layout->addLayout(row);
    addControl(kTabsId, tabs_->tabBar());
    QObject::connect(tabs_, &QTabWidget::currentChanged, this, [this](int to) { changed(to); });
}

PropertySheet::~PropertySheet() = default;

int PropertySheet::addPage(Page* page)
{
    pages_.push_back(page);
    // QTabWidget makes the first tab current by itself, which would run changed(); with signals
    // blocked, the first page is activated below instead, and its answer is not used.
    const QSignalBlocker block(tabs_);
    const int index = tabs_->addTab(page, page->title());
    if (current_ < 0) {
        current_ = index;
        page->onSetActive();
    }
    adjustSize();
    return index;
}

int PropertySheet::pageCount() const
{
    return static_cast<int>(pages_.size());
}

Page* PropertySheet::page(int index) const
{
    return index >= 0 && index < pageCount() ? pages_[index] : nullptr;
}

int PropertySheet::activeIndex() const
{
    return current_;
}

Page* PropertySheet::activePage() const
{
    return page(current_);
}

bool PropertySheet::setActivePage(int index)
{
    if (index == current_)
        return true;
    tabs_->setCurrentIndex(index);
    // changed() has already run inside setCurrentIndex(), so current_ differs from index after a
    // refusal or when no such tab exists.
    return current_ == index;
}

// Asks the page being left, then the owner, then the new page, stopping at the first refusal. If
// the owner refuses 0 to 2, page 2 is not asked and tab 0 returns.
void PropertySheet::changed(int to)
{
    if (guard_ || to == current_)
        return;
    const int from = current_;
    bool allowed = from < 0 || pages_[from]->onKillActive();
    if (allowed && owner_ != nullptr)
        allowed = owner_->allowChange({kTabsId, from, to});
    if (allowed)
        allowed = pages_[to]->onSetActive();
    if (!allowed) {
        // Switching back emits currentChanged again; guard_ makes that nested call return at once.
        guard_ = true;
        tabs_->setCurrentIndex(from);
        guard_ = false;
        return;
    }
    current_ = to;
}

void PropertySheet::onOk()
{
    // Only the active page can stop OK; after that every page gets onOk(), even one never shown.
    if (Page* page = activePage(); page != nullptr && !page->onKillActive())
        return;
    for (Page* page : pages_)
        page->onOk();
    done(1);
}

void PropertySheet::onCancel()
{
    for (Page* page : pages_)
        page->onCancel();
    done(2);
}

void PropertySheet::defaultClick(int id)
{
    if (id == 9 && activePage() != nullptr)
        activePage()->help();
    else
        Dialog::defaultClick(id);
}

void PropertySheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        if (Page* page = activePage())
            page->help();
        else
            help();
        return;
    }
    Dialog::keyPressEvent(event);
}

}  // namespace zeqtui
