// The View/Edit page (template 187): the navigator tree (control 1047) over
// the open session's objects. The tree's rows come from ZEUI_NavigatorModel,
// an item model over the navigator's tree items (text and image pulled by
// role from the nodes, nothing copied), so a folder of ten thousand objects
// opens with one query and the rows the view paints.
//
// The page reads a folder the first time it is expanded, switches folder
// images on expand and collapse, follows the selection (the node every
// object command acts on), shows the navigator's pop-up menu (296) at the
// item under the mouse and sends the chosen command to the main window,
// routes a double click on an object without an expand button to Modify,
// and reloads when the
// document marked it stale. F1 asks the help hook for the page's context.
#pragma once

#include <functional>

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

#include "zeqtui_window.h"
#include "zeui_navigator.h"
#include "zeui_view.h"

class QMenu;
class QTreeView;

class ZEUI_NavigatorModel : public QAbstractItemModel, public ZEUI_NavigatorListener {
public:
    explicit ZEUI_NavigatorModel(ZEUI_Navigator& navigator, QObject* parent = nullptr);
    ~ZEUI_NavigatorModel() override;

    // The item of an index (the root's item for the invalid index).
    ZEUI_TreeItem* Item(const QModelIndex& index) const;
    QModelIndex IndexOf(const ZEUI_TreeItem* item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // ZEUI_NavigatorListener
    void BeginReset() override;
    void EndReset() override;
    void BeginInsert(ZEUI_TreeItem& parent, int first, int last) override;
    void EndInsert() override;
    void BeginRemove(ZEUI_TreeItem& parent, int row) override;
    void EndRemove() override;
    void ItemChanged(ZEUI_TreeItem& item) override;
    void ItemCollapsed(ZEUI_TreeItem& item) override;
    void ItemSelected(ZEUI_TreeItem& item) override;

    // Set by the page: collapses an index whose folder emptied; makes an
    // index the tree's current one.
    std::function<void(const QModelIndex&)> onCollapse;
    std::function<void(const QModelIndex&)> onSelect;

private:
    ZEUI_Navigator& m_navigator;
    // The 108 images of the navigator's image list, in order.
    QList<QIcon> m_images;
};

class ZEUI_EditPage : public zeqtui::Page, public ZEUI_WorkPage {
public:
    // How the pop-up menu runs: gets the menu and its screen position,
    // answers the chosen action or null. Empty: the menu runs for the user;
    // a test hands one that chooses instead.
    using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;

    // The page over the document's session (the document outlives it).
    explicit ZEUI_EditPage(ZEUI_Document& document, QWidget* parent = nullptr, MenuRunner menuRunner = {});
    ~ZEUI_EditPage() override;

    ZEUI_Navigator& Navigator() { return m_navigator; }
    ZEUI_NavigatorModel& Model() { return *m_model; }
    QTreeView& Tree() { return *m_tree; }

    // Reloads when the document marked the page stale.
    void RefreshIfStale() override;

    // The object commands on the selected node.
    void OnAdd();
    void OnExport();
    void OnModify();
    void OnDelete();
    void OnValidate();

    // The pop-up menu at a point of the tree's viewport: the item there (if
    // any) becomes the selected one first. Answers the chosen command (0:
    // none), which has been sent to the main window.
    int ContextMenu(const QPoint& viewportPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Load(bool reload);
    void Expanded(const QModelIndex& index, bool expand);
    void CurrentChanged(const QModelIndex& current);
    void DoubleClicked(const QModelIndex& index);
    void UpdateCommands();

    ZEUI_Document& m_document;
    MenuRunner m_menuRunner;
    ZEUI_Navigator m_navigator;
    ZEUI_NavigatorModel* m_model;
    QTreeView* m_tree;
    QPoint m_treeOffset;
    bool m_firstShow = true;
};
