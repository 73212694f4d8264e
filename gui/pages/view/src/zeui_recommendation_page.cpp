// The Review Recommendations tab (see zeui_recommendation_page.h).
#include "zeui_recommendation_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QKeyEvent>
#include <QTreeWidget>

#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"
#include "zeres_ids.h"
#include "zeui_detail_dialog.h"
#include "zeui_message.h"
#include "zeui_pages_msgids.h"
#include "zeui_qt.h"

namespace {

namespace ctl = zeres::ctl;
constexpr int kViewDetailCommand = 32831;
// The image number is kept beside the entry pointer under Qt::UserRole, because an icon set on an
// item cannot be turned back into the number ImageOf reports.
constexpr int kImageRole = Qt::UserRole + 1;

// The tree, whose Space key toggles the selected recommendation as a double
// click does.
class ToggleTree : public QTreeWidget {
public:
    std::function<void()> onSpace;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only a plain Space toggles. With a modifier held, or before onSpace is set, the key goes
        // on to the normal tree handling.
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && onSpace) {
            onSpace();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

}  // namespace

ZEUI_RecommendationPage::ZEUI_RecommendationPage(ZEUI_Document& document, QWidget* parent)
    : Page(zeui_catalogue(), zeres::dlg::kRecommendationPage, parent), m_logic(document), m_tree(new ToggleTree()),
      m_empty(new QLabel()), m_earlier(new QLabel())
{
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setExpandsOnDoubleClick(true);
    m_tree->setIconSize(QSize(16, 15));
    const std::vector<int> bitmaps(std::begin(ZEUI_RECOMMENDATION_BITMAPS), std::end(ZEUI_RECOMMENDATION_BITMAPS));
    // Image numbers index this list directly, so its order must stay that of
    // ZEUI_RECOMMENDATION_BITMAPS. It is loaded before MakeLegend and the first Insert, which both
    // read it.
    m_images = zeui_catalogue().imageList(bitmaps);
    // The tree's place holds the tree, what the page says without
    // recommendations or after the session changed above it, and the
    // legend below it.
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    m_earlier->setWordWrap(true);
    m_earlier->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_earlier->setFrameShape(QFrame::StyledPanel);
    m_earlier->setMargin(4);
    m_earlier->hide();
    column->addWidget(m_earlier);
    m_empty->setWordWrap(true);
    m_empty->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_empty->hide();
    column->addWidget(m_empty);
    column->addWidget(m_tree, 1);
    m_legend = MakeLegend();
    column->addWidget(m_legend);
    controls().replace(ctl::kRecommendationTree, box);
    // The cast holds because the initializer list creates m_tree as a ToggleTree. Space acts on
    // the current item, and with no current item it does nothing.
    static_cast<ToggleTree*>(m_tree)->onSpace = [this] {
        if (QTreeWidgetItem* item = m_tree->currentItem())
            OnDoubleClick(item);
    };
    // Filling and clearing the tree also move the current item. The m_filling check keeps those
    // changes from reaching Select, so only a change outside a refill alters the logic's
    // selection.
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, m_tree, [this](QTreeWidgetItem* item) {
        if (!m_filling) {
            m_logic.Select(EntryOf(item));
            SyncDetail();
        }
    });
    // One handler serves both expanding and collapsing, so the container's image is brought up to
    // date either way. Children get their items here and not in FillTree, which inserts only the
    // top level.
    auto expand = [this](QTreeWidgetItem* item) {
        ZEVD_Validate* entry = EntryOf(item);
        if (m_filling || entry == nullptr || !zeui_is_container(*entry))
            return;
        // An item is added for each entry Expand returns, with no check for one already in the
        // tree, so an entry returned twice would appear twice.
        for (ZEVD_Validate* child : m_logic.Expand(*entry))
            Insert(child, item);
        ShowImage(item);
    };
    QObject::connect(m_tree, &QTreeWidget::itemExpanded, m_tree, expand);
    QObject::connect(m_tree, &QTreeWidget::itemCollapsed, m_tree, expand);
    QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, m_tree,
                     [this](QTreeWidgetItem* item) { OnDoubleClick(item); });
    QObject::connect(m_tree, &QWidget::customContextMenuRequested, m_tree,
                     [this](const QPoint& pos) { ContextMenu(pos)->exec(m_tree->viewport()->mapToGlobal(pos)); });
    on(ctl::kViewDetail, zeqtui::Notify::Clicked, [this](const zeqtui::Event&) { OnViewDetail(); });
    // Nothing has been filled yet, so this sets the button's first state; later selections and
    // refills set it again.
    SyncDetail();
}

ZEUI_RecommendationPage::~ZEUI_RecommendationPage()
{
    // The items point into the logic's entries: gone first.
    m_filling = true;
    // The raised m_filling keeps selection signals sent during the clearing away from m_logic.
    m_tree->clear();
}

QTreeWidgetItem* ZEUI_RecommendationPage::ItemOf(const ZEVD_Validate& entry)
{
    // The handle is the item pointer Insert stored, so the result is good only from that Insert
    // until the tree is next cleared.
    return static_cast<QTreeWidgetItem*>(entry.Handle());
}

ZEVD_Validate* ZEUI_RecommendationPage::EntryOf(const QTreeWidgetItem* item)
{
    // The entry's address travels through the item as a quintptr. A null item, or one that never
    // had the role set, gives nullptr, and callers use that as "no entry".
    return item == nullptr ? nullptr : reinterpret_cast<ZEVD_Validate*>(item->data(0, Qt::UserRole).value<quintptr>());
}

int ZEUI_RecommendationPage::ImageOf(const QTreeWidgetItem* item) const
{
    return item->data(0, kImageRole).toInt();
}

void ZEUI_RecommendationPage::ShowImage(QTreeWidgetItem* item)
{
    // EntryOf is dereferenced unchecked, so the item must already carry its entry; Insert sets the
    // role before it calls this.
    const int image = zeui_recommendation_image(*EntryOf(item));
    item->setData(0, kImageRole, image);
    // A number past the end of the list leaves the icon as it was, while the role above still
    // records it for ImageOf.
    if (image < m_images.size())
        item->setIcon(0, QIcon(m_images[image]));
}

void ZEUI_RecommendationPage::Insert(ZEVD_Validate* entry, QTreeWidgetItem* parent)
{
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, zeui_qt(entry->Recommendation()));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
    // The children are inserted only on expanding, so without this policy a container would show
    // no arrow and could not be opened by it.
    if (zeui_is_container(*entry) && entry->Child_count() > 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (m_logic.FromEarlierAnalysis()) {
        item->setForeground(0, m_tree->palette().brush(QPalette::Disabled, QPalette::Text));
        item->setToolTip(0, zeui_qt_message(ZEUI_MSG_FROM_EARLIER_ANALYSIS));
    }
    // This is the back link for ItemOf, the counterpart of the pointer stored in the item; both
    // must be set for the two lookups to agree.
    entry->Handle(item);
    ShowImage(item);
}

void ZEUI_RecommendationPage::FillTree()
{
    m_filling = true;
    // The old items go before Fill runs, so none is left pointing at an entry that Fill might
    // replace.
    m_tree->clear();
    m_logic.Fill();
    for (ZEVD_Validate* entry : m_logic.TopLevel())
        Insert(entry, nullptr);
    m_filling = false;
    // The signals were ignored during the fill, so the button and both texts are brought into line
    // once at the end.
    SyncDetail();
    SyncEmpty();
    SyncEarlier();
}

void ZEUI_RecommendationPage::SyncDetail()
{
    itemAs<QPushButton>(ctl::kViewDetail)->setEnabled(m_logic.HasDetail());
}

void ZEUI_RecommendationPage::SyncEmpty()
{
    const std::string text = m_logic.EmptyText();
    m_empty->setText(QString::fromStdString(text));
    // The label takes up room only when there is something to say; an empty text hides it.
    m_empty->setVisible(!text.empty());
}

void ZEUI_RecommendationPage::SyncEarlier()
{
    // Only over recommendations: without any the page says why already.
    const std::string text = m_logic.TopLevel().empty() ? std::string() : m_logic.EarlierAnalysisText();
    m_earlier->setText(QString::fromStdString(text));
    m_earlier->setVisible(!text.empty());
}

QWidget* ZEUI_RecommendationPage::MakeLegend()
{
    auto* legend = new QWidget();
    auto* lines = new QVBoxLayout(legend);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* marks = new QHBoxLayout();
    const struct {
        int image;
        long text;
    } entries[] = {{ZEUI_IMAGE_ACCEPTED, ZEUI_MSG_LEGEND_ACCEPTED},
                   {ZEUI_IMAGE_REJECTED, ZEUI_MSG_LEGEND_REJECTED},
                   {ZEUI_IMAGE_FIXED, ZEUI_MSG_LEGEND_FIXED}};
    for (const auto& entry : entries) {
        auto* image = new QLabel();
        // Without a loaded image the label stays blank, but the text beside it is still shown.
        if (entry.image < m_images.size())
            image->setPixmap(m_images[entry.image]);
        marks->addWidget(image);
        marks->addWidget(new QLabel(zeui_qt_message(entry.text)));
        marks->addSpacing(12);
    }
    marks->addStretch(1);
    lines->addLayout(marks);
    auto* toggle = new QLabel(zeui_qt_message(ZEUI_MSG_LEGEND_TOGGLE));
    toggle->setWordWrap(true);
    lines->addWidget(toggle);
    return legend;
}

// Does nothing until the page has been shown once, since showEvent then does the first fill
// itself.
void ZEUI_RecommendationPage::RefreshIfStale()
{
    if (m_shown && m_logic.RefreshIfStale()) {
        // The logic read the entries anew: the tree follows.
        m_filling = true;
        // The items may still hold addresses of entries from before the reread, so nothing may
        // follow them until the tree is empty. FillTree is not used here because it would call
        // Fill on top of the refresh.
        m_tree->clear();
        for (ZEVD_Validate* entry : m_logic.TopLevel())
            Insert(entry, nullptr);
        m_filling = false;
        SyncDetail();
        SyncEmpty();
        SyncEarlier();
    }
}

void ZEUI_RecommendationPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The first showing reads the recommendations; each later one only refills if the logic finds
    // them stale.
    if (!m_shown) {
        m_shown = true;
        FillTree();
    } else {
        RefreshIfStale();
    }
}

void ZEUI_RecommendationPage::OnDoubleClick(QTreeWidgetItem* item)
{
    ZEVD_Validate* entry = EntryOf(item);
    // Containers have nothing to accept or reject. A double click on one is left to the tree,
    // which expands or collapses it.
    if (entry == nullptr || zeui_is_container(*entry))
        return;
    // The image follows the entry, whose status changes only once the
    // accept or reject committed.
    m_logic.Toggle(*entry);
    ShowImage(item);
}

void ZEUI_RecommendationPage::OnViewDetail()
{
    ZEVD_Validate* entry = m_logic.Selected();
    // The checks run left to right, so ConfirmDetail is reached only with a selected entry that
    // has a detail.
    if (entry == nullptr || !m_logic.HasDetail() || !m_logic.ConfirmDetail())
        return;
    ZEUI_RecommendationDetailDialog dialog(entry, this);
    zeqtui::runModal(dialog);
}

// Returns a menu that m_menu keeps hold of, so the caller runs it but must not delete it. Making
// the clicked item current first lets currentItemChanged update the logic's selection, so the
// HasDetail test below speaks of that item. A click on empty space keeps the earlier selection.
QMenu* ZEUI_RecommendationPage::ContextMenu(const QPoint& pos)
{
    // The item under the cursor, in the tree's own coordinates.
    if (QTreeWidgetItem* item = m_tree->itemAt(pos))
        m_tree->setCurrentItem(item);
    m_menu = zeui_catalogue().menu(zeres::menu::kRecommendationPopup, m_tree);
    QMenu* popup = m_menu.get();
    // When the first entry of the loaded menu is itself a submenu, that submenu is the popup to
    // show.
    if (!popup->actions().isEmpty() && popup->actions().front()->menu() != nullptr)
        popup = popup->actions().front()->menu();
    for (QAction* action : popup->actions()) {
        if (action->data().toInt() == kViewDetailCommand) {
            action->setEnabled(m_logic.HasDetail());
            QObject::connect(action, &QAction::triggered, m_tree, [this] { OnViewDetail(); });
        }
    }
    return popup;
}
