// The view the navigator opens: read with its columns as type 401 rows,
// shown as 407, written back as 401 with its Table_type kept; the column
// drop-down lists "view.column" quoted where needed and follows the view
// the navigator holds, never one that is gone.
#include <gtest/gtest.h>

#include <string>

#include "zecn_column.h"
#include "zedm_nodes.h"
#include "zesc_test_env.h"
#include "zeui_attribute.h"
#include "zevw_view.h"

namespace {

class ViewTest : public SchemaTest {
protected:
    long StoredView(const char* name, std::initializer_list<const char*> columns)
    {
        ZETB_CvnTable view;
        view.Name(ZEST_String(name));
        view.Lschema(m_rows.schema);
        view.Database(m_rows.database);
        view.Lschema_name(ZEST_String("OE"));
        view.Table_type(ZETB_VIEW);
        view.View(ZEST_String("SELECT ORDER_ID FROM OE.ORDERS"));
        for (const char* c : columns) {
            auto* column = new ZECN_CvnColumn;
            column->Name(ZEST_String(c));
            view.Columns().Append(column, ZELI_REFERENCE);
        }
        view.ModOr(ZEOB_K_MOD_DEPENDENTS);
        view.Insert();
        return view.Table();
    }

    static std::string DropDown(ZEVW_View& view)
    {
        view.AttributesOnEdit(0);
        ZEUI_Attribute* columns = nullptr;
        for (const ZELI_ListEntry* e = view.Attributes().Head(); e != nullptr; e = e->Next()) {
            auto* a = static_cast<ZEUI_Attribute*>(e->Element());
            if (a->Label() == 10128)
                columns = a;
        }
        if (columns == nullptr)
            return "no attribute";
        std::string items;
        for (const ZELI_ListEntry* e = columns->LoadValues()->Head(); e != nullptr; e = e->Next())
            items += std::string(static_cast<ZEUI_AttrListItem*>(e->Element())->Text().View()) + "|";
        return items;
    }
};

}  // namespace

TEST_F(ViewTest, NavigatorReadsShowsAndWritesBackTheView)
{
    const long totals = StoredView("ORDER_TOTALS", {"ORDER_ID", "order total"});
    const long other = StoredView("select", {"X"});
    {
        ZEDM_DIR_View node;
        node.Id(totals);
        node.Type(ZE_K_OBJ_VIEW);
        auto* view = dynamic_cast<ZEVW_View*>(node.LoadObject(0));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Table_type(), ZETB_VIEW);
        EXPECT_EQ(ZEVW_View::ColumnList(), &view->Columns());
        EXPECT_EQ(DropDown(*view), "ORDER_TOTALS.ORDER_ID|ORDER_TOTALS.\"order total\"|");
        EXPECT_EQ(view->Type(), ZE_K_OBJ_VIEW);
        view->UpdateFromUI();
        EXPECT_EQ(view->Type(), ZE_K_OBJ_TABLE);
        EXPECT_EQ(Number("SELECT ZE_TYPE * 10 + ZE_NUM_ATTR_01 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(totals)),
                  4012);
        {
            // A second view edited after it: its own columns.
            ZEDM_DIR_View second;
            second.Id(other);
            second.Type(ZE_K_OBJ_VIEW);
            auto* next = dynamic_cast<ZEVW_View*>(second.LoadObject(0));
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(DropDown(*next), "\"select\".X|");
        }
        // The second view is gone with its node: no list is left to read.
        EXPECT_EQ(ZEVW_View::ColumnList(), nullptr);
        EXPECT_EQ(DropDown(*view), "");
    }
    EXPECT_EQ(ZEVW_View::ColumnList(), nullptr);
    // A view without columns shows an empty column and lists nothing.
    ZEVW_View bare;
    bare.Lschema(m_rows.schema);
    EXPECT_EQ(bare.Type(), ZE_K_OBJ_VIEW);
    EXPECT_EQ(DropDown(bare), "");
}
