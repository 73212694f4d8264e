// The Schema page's window (template 282) over its logic
// (zeui_collect_schema.h): the option page's controls as every option page
// shows them, the two choice trees (zeui_schema_trees.h) in place of the
// template's, and the source's controls shown or hidden with the source.
#pragma once

#include <memory>

#include "zeui_collect_schema.h"
#include "zeui_collect_view.h"
#include "zeui_schema_trees.h"

class QTreeWidget;

class ZEUI_CollectSchemaView : public ZEUI_CollectOptionsView {
public:
    ZEUI_CollectSchemaView(ZEUI_CollectSchema& logic, QWidget* parent = nullptr);
    ~ZEUI_CollectSchemaView() override;

    void Sync() override;
    ZEUI_SchemaTrees& Trees() const { return *m_trees; }

private:
    ZEUI_CollectSchema& m_schema;
    QTreeWidget* m_collect;
    QTreeWidget* m_doNotCollect;
    std::unique_ptr<ZEUI_SchemaTrees> m_trees;
};
