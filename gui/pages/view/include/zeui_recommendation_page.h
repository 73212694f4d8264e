// The Review Recommendations tab (template 172): the findings and
// recommendations of the session's last analysis as a tree (images: 302
// accepted, 303 rejected, 304 cannot be rejected, 213/214 a closed or open
// container; a container's children read on its first expansion), a double
// click accepts or rejects, View Detail (button 1059 and the context menu
// 309) shows the audit text. Bound to the page's logic
// (zeui_recommendations.h).
#pragma once

#include <memory>

#include <QList>
#include <QPixmap>

#include "zeqtui_window.h"
#include "zeui_recommendations.h"
#include "zeui_view.h"

class QMenu;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class ZEUI_RecommendationPage : public zeqtui::Page, public ZEUI_WorkPage {
public:
    ZEUI_RecommendationPage(ZEUI_Document& document, QWidget* parent);
    ~ZEUI_RecommendationPage() override;

    ZEUI_RecommendationLogic& Logic() { return m_logic; }
    QTreeWidget* Tree() const { return m_tree; }
    // What the page says without recommendations (hidden while it has
    // some), and the legend of the images with how to toggle.
    QLabel* EmptyLabel() const { return m_empty; }
    QWidget* Legend() const { return m_legend; }
    // What the page says above the tree when the session changed after the
    // analysis it shows (hidden otherwise); the items are then greyed, each
    // saying so in its tool tip.
    QLabel* EarlierLabel() const { return m_earlier; }
    // The tree item of an entry (null when it has none yet).
    static QTreeWidgetItem* ItemOf(const ZEVD_Validate& entry);
    static ZEVD_Validate* EntryOf(const QTreeWidgetItem* item);
    // The image index an item shows.
    int ImageOf(const QTreeWidgetItem* item) const;

    void RefreshIfStale() override;
    // View Detail (button 1059, the context menu).
    void OnViewDetail();
    // A double click on an item.
    void OnDoubleClick(QTreeWidgetItem* item);
    // A right click at pos of the tree's viewport: the item there, if any,
    // becomes the selected one; answers the context menu (menu 309's first
    // pop-up, its View Detail bound to OnViewDetail; kept until the next)
    // to be shown there.
    QMenu* ContextMenu(const QPoint& pos);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillTree();
    void Insert(ZEVD_Validate* entry, QTreeWidgetItem* parent);
    void ShowImage(QTreeWidgetItem* item);
    void SyncDetail();
    void SyncEmpty();
    void SyncEarlier();
    QWidget* MakeLegend();

    ZEUI_RecommendationLogic m_logic;
    QTreeWidget* m_tree;
    QLabel* m_empty;
    QLabel* m_earlier;
    QWidget* m_legend = nullptr;
    QList<QPixmap> m_images;
    std::unique_ptr<QMenu> m_menu;
    bool m_shown = false;
    bool m_filling = false;
};
