// ZEVW_View: the view the navigator opens for viewing or editing (node
// ZEDM_DIR_View). A view is stored as a table of Table_type 2 (type 401,
// ZETB_CvnTable); this class adds its property page (the query text and a
// drop-down of its columns) and the switch between the navigator's type
// 407 and the stored type 401.
//
// The drop-down reads the column list of the view the navigator holds
// (ZEDM_DIR_Node::ColumnList of the view node), never a list of an object
// that is gone.
#pragma once

#include "zetb_table.h"

class ZEUI_Attribute;

class ZEVW_View : public ZETB_CvnTable {
public:
    // A table object of type 407, empty query text.
    ZEVW_View();
    // The table part and the query text.
    ZEVW_View(const ZEVW_View& other);
    ~ZEVW_View() override = default;

    // Type 407; the header attributes; the query text as read (10127,
    // read-only); the first column's name (10128, read-only, chosen from
    // LoadColumnList's drop-down; empty for a view without columns).
    void AttributesOnEdit(long mode) override;
    // Type 401, then the table's Update (rows, query and, with Mod 0x4000,
    // the columns).
    void UpdateFromUI() override;

    // The column list of the view the navigator holds; null when none.
    static ZELI_List* ColumnList();
    // The drop-down of the column attribute: "view.column" of each named
    // column of ColumnList, in list order, each part quoted where an SQL
    // name needs it. Nothing without a list.
    static void LoadColumnList(ZEUI_Attribute* attribute);

    static long HasContainers() { return 0; }
    static void Containers(long* array) { LoadObjectList(array, {0}); }
    static void RulesCategories(long* array) { LoadObjectList(array, {401, 402, 0}); }

private:
    ZEST_String m_viewText;
    ZEST_String m_noColumn;
};
