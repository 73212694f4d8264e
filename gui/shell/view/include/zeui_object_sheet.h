// The object edit sheet's pages and the Scope page:
// - ZEUI_EditAttributes (template 274): an object's attribute descriptors in
//   the editable list, each value validated when its edit ends and written
//   into the object's typed value at once; an invalid value keeps the user
//   on the page (for OK and for a tab change);
// - ZEUI_EdObjRules (template 285): the object's own rules, one tab per
//   rule category that has rules; a refused edit keeps the tab;
// - ZEUI_EditPropertySheet: the rules-family sheet over a navigator node
//   with these pages (zeui_make_object_sheet);
// - ZEUI_TS_Focus (template 191): the eight areas of a tuning session's
//   scope in three groups with All and None.
#pragma once

#include <memory>
#include <vector>

#include "zeqtui_window.h"
#include "zeui_attributes.h"
#include "zeui_edit_list_ctrl.h"
#include "zeui_rules_view.h"

class ZEDM_Directory;
class ZEOB_Base;

class ZEUI_EditAttributes : public zeqtui::Page {
public:
    explicit ZEUI_EditAttributes(QWidget* parent = nullptr);
    ~ZEUI_EditAttributes() override;

    // The object whose descriptors the caller filled; the rows are made
    // at once. With editFirst (Add) the first value's editor opens as soon
    // as the page is shown.
    void SetObject(ZEOB_Base* object, bool editFirst);
    ZEUI_AttributeList& Logic() { return m_logic; }
    ZEUI_EditListCtrl& ListCtrl() { return *m_ctrl; }
    // Ends an open edit: discard closes it unwritten; else the value is
    // committed (false when refused: the editor is open again with it).
    bool EndCellEdit(bool discard);

    bool onKillActive() override { return EndCellEdit(false); }

private:
    ZEUI_EditListCtrl* m_ctrl;
    ZEUI_AttributeList m_logic;
};

class ZEUI_EdObjRules : public ZEUI_UDR_Page, public zeqtui::ChangeOwner {
public:
    // The rules of node for each of types (one tab each, in order).
    ZEUI_EdObjRules(ZEUI_UDR_BaseSheet& sheet, ZEDM_Directory& node, std::vector<long> types);
    ~ZEUI_EdObjRules() override;

    int TabCount() const;
    bool allowChange(const zeqtui::Change& change) override;

private:
    void TabChosen(int index);

    std::vector<long> m_types;
};

// The rule categories of a node that have rules, advanced ones included
// (the object rules page's tabs); none: the sheet gets no rules page.
std::vector<long> zeui_object_rule_categories(ZEDM_Directory& node);

// The object edit sheet of node over object (whose descriptors the caller
// filled): the Attributes page, and for Modify the rules page when the
// object has rule categories with rules. Modify gets the advanced toggle
// and edits only the object's own rules.
std::unique_ptr<ZEUI_UDR_BaseSheet> zeui_make_object_sheet(ZEDM_Directory& node, ZEOB_Base& object, bool modify,
                                                           QWidget* parent);

class ZEUI_TS_Focus : public zeqtui::Page {
public:
    explicit ZEUI_TS_Focus(QWidget* parent = nullptr);

    // The eight areas, in the order of the session's focus fields: SGA,
    // parallel query, I/O, sort, SQL tuning, access methods, sizing,
    // placement. Read and written by the sheet's users.
    int flags[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // The page was shown once (its boxes were set from the flags).
    bool Initialised() const { return m_initialised; }
    // Shown and every area switched off: the sheet refuses OK (23030).
    bool NothingChosen() const;

    bool onSetActive() override;

private:
    bool m_initialised = false;
};
