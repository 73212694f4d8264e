// The Schema page's two choice trees on the screen: two QTreeWidgets that
// show what the choice's state machine (zeui_schema_choice.h) tells them
// and hand the user's expansions, double clicks, selections, focus and
// moves back to it. Items are sorted by name; a schema's tables arrive
// together and are inserted at once, then sorted (thousands of tables stay
// quick). While the choice reads (its readings pump the events), the
// user's input to the program's windows is held back.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "zeui_schema_choice.h"

class QTreeWidget;
class QTreeWidgetItem;

class ZEUI_SchemaTrees : public QObject, public ZEUI_SchemaChoiceView {
public:
    // Binds the two trees (not owned) to choice; changed is called after
    // each action the trees passed on (the page's buttons follow).
    ZEUI_SchemaTrees(ZEUI_SchemaChoice& choice, QTreeWidget* collect, QTreeWidget* doNotCollect,
                     std::function<void()> changed);
    ~ZEUI_SchemaTrees() override;

    QTreeWidget* Tree(ZEUI_ChoiceTree tree) const
    {
        return tree == ZEUI_ChoiceTree::Collect ? m_collect : m_doNotCollect;
    }
    // The item of a node in a tree (null: none) and the node of an item.
    QTreeWidgetItem* ItemOf(ZEUI_ChoiceTree tree, const ZEDM_Directory& node) const;
    static ZEDM_Directory* NodeOf(const QTreeWidgetItem* item);
    // The image index an item shows.
    static int ImageOf(const QTreeWidgetItem* item);
    // A double click on an item, as the tree passes it on.
    void DoubleClicked(ZEUI_ChoiceTree tree, QTreeWidgetItem* item);

    // ZEUI_SchemaChoiceView
    void SchemaInserted(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema) override;
    void TablesInserted(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema,
                        const std::vector<ZEDM_Directory*>& tables) override;
    void ItemRemoved(ZEUI_ChoiceTree tree, ZEDM_Directory& node) override;
    void Cleared() override;
    void Reading(bool on) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Bind(ZEUI_ChoiceTree tree);
    QTreeWidgetItem* MakeItem(ZEDM_Directory& node);
    std::unordered_map<const ZEDM_Directory*, QTreeWidgetItem*>& Items(ZEUI_ChoiceTree tree)
    {
        return tree == ZEUI_ChoiceTree::Collect ? m_collectItems : m_doNotCollectItems;
    }
    void Forget(ZEUI_ChoiceTree tree, QTreeWidgetItem* item);

    ZEUI_SchemaChoice& m_choice;
    QTreeWidget* m_collect;
    QTreeWidget* m_doNotCollect;
    std::function<void()> m_changed;
    QList<QPixmap> m_images;
    std::unordered_map<const ZEDM_Directory*, QTreeWidgetItem*> m_collectItems;
    std::unordered_map<const ZEDM_Directory*, QTreeWidgetItem*> m_doNotCollectItems;
    // Set while the trees change under the program's own hand: their
    // signals are not the user's.
    bool m_updating = false;

    // Drops the user's input (mouse, keys, wheel, context menus, shortcuts,
    // closing a window) while installed on the application, but for a window
    // opened after it was installed (the box a failed reading shows before
    // the reading ends): that window takes its input, as a modal box over
    // the held windows.
    class InputHold : public QObject {
    public:
        // Notes the windows shown when the hold is installed.
        void Start();

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        bool ForOpenedWindow(QObject* watched) const;
        std::vector<QPointer<QWidget>> m_held;
    };
    InputHold m_inputHold;
};
