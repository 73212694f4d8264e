// ZEVW_View: the view's property page, its type switch and the navigator's
// loading of a view with its columns.
#include "zevw_view.h"

#include "zecn_column.h"
#include "zedm_nodes.h"
#include "zeob_hierarchy.h"
#include "zesc_msgids.h"
#include "zeui_attribute.h"

namespace {

const char* const kViewNode = "ZEDM_DIR_View";

// The view with its columns and constraints, its query rebuilt from its
// parse tree; the drop-down reads its columns.
zedm_object_hooks_t View_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEVW_View>();
    hooks.select = [](ZEOB_Base* object) {
        auto* view = static_cast<ZEVW_View*>(object);
        view->ModOr(ZEOB_K_MOD_DEPENDENTS);
        view->Select(0, 1);
    };
    hooks.columns = [](ZEOB_Base* object) { return &static_cast<ZEVW_View*>(object)->Columns(); };
    return hooks;
}

}  // namespace

ZEDM_NODE_HOOKS(ZEDM_DIR_View, View_hooks());

ZEVW_View::ZEVW_View()
{
    Type(ZE_K_OBJ_VIEW);
}

ZEVW_View::ZEVW_View(const ZEVW_View& other) : ZETB_CvnTable(other), m_viewText(other.m_viewText) { }

void ZEVW_View::AttributesOnEdit(long mode)
{
    ClearAttrs();
    Type(ZE_K_OBJ_VIEW);
    AddHeaderAttributes(mode);
    m_viewText = View();
    AddAttribute(&m_viewText, ZESC_MSG_VIEW_QUERY, 5, nullptr, nullptr, nullptr);
    ZEST_String* first = &m_noColumn;
    if (const ZELI_ListEntry* head = Columns().Head(); head != nullptr)
        first = static_cast<ZECN_Column*>(head->Element())->AddrName();
    AddAttribute(first, ZESC_MSG_VIEW_COLUMN, 9, &LoadColumnList, nullptr, nullptr);
}

void ZEVW_View::UpdateFromUI()
{
    Type(ZE_K_OBJ_TABLE);
    Update();
}

ZELI_List* ZEVW_View::ColumnList()
{
    return ZEDM_DIR_Node::ColumnList(kViewNode);
}

void ZEVW_View::LoadColumnList(ZEUI_Attribute* attribute)
{
    const ZELI_List* columns = ColumnList();
    if (columns == nullptr)
        return;
    for (const ZELI_ListEntry* e = columns->Head(); e != nullptr; e = e->Next()) {
        const auto* column = static_cast<const ZECN_Column*>(e->Element());
        if (column->Name().IsEmpty() || column->Name().View() == "-999")
            continue;
        // Levels 0-2 are the root, the database and the schema: the text is
        // the view's name and the column's.
        ZEST_String text;
        zeob_format_name(text, column->Id(), 3, 1);
        attribute->AddListValue(text);
    }
}
