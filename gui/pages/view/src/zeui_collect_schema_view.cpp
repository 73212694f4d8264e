// The Schema page's window (see zeui_collect_schema_view.h).
#include "zeui_collect_schema_view.h"

#include <QFontMetrics>
#include <QLayout>
#include <QTreeWidget>

namespace {

// The controls of each source: shown while it is chosen.
constexpr int kInstanceControls[] = {zeres::ctl::kCollectTree,       zeres::ctl::kDoNotCollectTree,
                                     zeres::ctl::kDoNotCollectLabel, zeres::ctl::kCollectLabel,
                                     zeres::ctl::kMoveToCollect,     zeres::ctl::kMoveToDoNotCollect};
constexpr int kFileControls[] = {zeres::ctl::kSelectSqlFile,   zeres::ctl::kSqlFile,       zeres::ctl::kSqlFileLabel,
                                 zeres::ctl::kSelectKwfFile,   zeres::ctl::kKwfFile,       zeres::ctl::kKwfFileLabel,
                                 zeres::ctl::kSchemaNameLabel, zeres::ctl::kSchemaNameEdit};

}  // namespace

ZEUI_CollectSchemaView::ZEUI_CollectSchemaView(ZEUI_CollectSchema& logic, QWidget* parent)
    : ZEUI_CollectOptionsView(logic, parent), m_schema(logic), m_collect(new QTreeWidget()),
      m_doNotCollect(new QTreeWidget())
{
    // Each tree as wide as a table's name of 20 characters under its schema.
    for (QTreeWidget* tree : {m_collect, m_doNotCollect})
        tree->setMinimumWidth(tree->indentation() * 2 + 24 +
                              QFontMetrics(tree->font()).horizontalAdvance(QString(20, 'N')));
    controls().replace(zeres::ctl::kCollectTree, m_collect);
    controls().replace(zeres::ctl::kDoNotCollectTree, m_doNotCollect);
    m_trees = std::make_unique<ZEUI_SchemaTrees>(logic.Choice(), m_collect, m_doNotCollect,
                                                 [this] { m_schema.TreesChanged(); });
    Sync();
    // The sheet sizes its pages from their layouts' least sizes: the wider
    // trees count at once, in every layout from theirs up.
    const QList<QWidget*> inner = findChildren<QWidget*>();
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
        if (QLayout* l = (*it)->layout()) {
            l->invalidate();
            l->activate();
        }
    }
    if (layout() != nullptr) {
        layout()->invalidate();
        layout()->activate();
    }
}

ZEUI_CollectSchemaView::~ZEUI_CollectSchemaView()
{
    // The trees' items point at the driver's nodes: they go first.
    m_trees.reset();
    m_collect->clear();
    m_doNotCollect->clear();
}

void ZEUI_CollectSchemaView::Sync()
{
    ZEUI_CollectOptionsView::Sync();
    const bool instance = m_schema.InstanceSource();
    for (const int id : kInstanceControls)
        if (QWidget* w = item(id))
            w->setVisible(instance);
    for (const int id : kFileControls)
        if (QWidget* w = item(id))
            w->setVisible(!instance);
}
