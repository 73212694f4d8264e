// The Setup Collection sheet's window (see zeui_collect_sheet_view.h).
#include "zeui_collect_sheet_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "zeqtui_modal.h"
#include "zeui_collect_msgids.h"
#include "zeui_collect_schema_view.h"
#include "zeui_qt.h"

namespace {

// The window of a sheet's page: the Schema page has controls of its own,
// the others are shown as every option page is.
ZEUI_CollectOptionsView* MakeView(ZEUI_CollectOptionsPage& page, QWidget* parent)
{
    if (auto* schema = dynamic_cast<ZEUI_CollectSchema*>(&page))
        return new ZEUI_CollectSchemaView(*schema, parent);
    return new ZEUI_CollectOptionsView(page, parent);
}

}  // namespace

ZEUI_CollectPropSheet::ZEUI_CollectPropSheet(ZEUI_CollectSheet& logic, QWidget* parent)
    : zeqtui::PropertySheet(zeui_qt_message(ZEUI_MSG_SETUP_COLLECTION), parent), m_logic(logic)
{
    auto* ok = itemAs<QPushButton>(zeres::ctl::kOk);
    ok->setText(zeui_qt_message(ZEUI_MSG_COLLECT_BUTTON));
    // Every tab's caption in view: the sheet widens rather than scrolls.
    tabs()->setUsesScrollButtons(false);
    for (int i = 0; i < logic.PageCount(); ++i)
        addPage(MakeView(logic.Page(i), this));
    // Each page as large as its controls need, every tab's caption shown.
    QSize least(tabs()->tabBar()->sizeHint().width(), 0);
    for (int i = 0; i < pageCount(); ++i) {
        if (QLayout* l = page(i)->layout()) {
            page(i)->setMinimumSize(l->minimumSize());
            least = least.expandedTo(l->minimumSize());
        }
    }
    tabs()->setMinimumSize(least + QSize(8, tabs()->tabBar()->sizeHint().height() + 8));
    // Between the pages and the buttons: why Collect is disabled.
    m_notReady = new QLabel(this);
    m_notReady->setWordWrap(true);
    m_notReady->setMinimumWidth(tabs()->minimumWidth());
    // Two lines kept for it: the sheet does not jump as pages turn ready.
    m_notReady->setMinimumHeight(2 * m_notReady->fontMetrics().lineSpacing());
    m_notReady->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(1, m_notReady);
    ShowReadiness();
    logic.OnReadinessChanged([this] { ShowReadiness(); });
    adjustSize();
}

ZEUI_CollectPropSheet::~ZEUI_CollectPropSheet()
{
    m_logic.OnReadinessChanged({});
}

void ZEUI_CollectPropSheet::ShowReadiness()
{
    itemAs<QPushButton>(zeres::ctl::kOk)->setEnabled(m_logic.OkEnabled());
    const ZEUI_CollectOptionsPage* page = m_logic.FirstNotReady();
    const int index = page != nullptr ? m_logic.IndexOf(*page) : -1;
    const QString title = index >= 0 ? tabs()->tabText(index).remove(QLatin1Char('&')) : QString();
    m_notReady->setText(index >= 0 ? QString::fromStdString(m_logic.NotReadyText(title.toStdString())) : QString());
}

ZEUI_CollectOptionsView* ZEUI_CollectPropSheet::View(int index) const
{
    return dynamic_cast<ZEUI_CollectOptionsView*>(page(index));
}

void ZEUI_CollectPropSheet::onOk()
{
    if (!itemAs<QPushButton>(zeres::ctl::kOk)->isEnabled())
        return;
    const int refused = m_logic.Ok();
    if (refused < 0) {
        done(1);
        return;
    }
    if (refused == activeIndex())
        View(refused)->onSetActive();
    else
        setActivePage(refused);
}

bool zeui_run_collect_sheet(ZEUI_CollectSheet& sheet, QWidget* parent)
{
    ZEUI_CollectPropSheet window(sheet, parent);
    return zeqtui::runModal(window) == 1;
}
