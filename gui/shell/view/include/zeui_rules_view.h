// The user-rule sheets' windows over their logic (zeui_rules.h): the sheet
// of the rules family (ZEUI_UDR_BaseSheet: the property sheet with Help,
// the advanced toggle, Revert and Store left of OK, or the rule-type combo
// box in place of the tabs; OK asks the active page only), the rule-list
// page on template 242, 285 or 299 (ZEUI_UDR_Page), and the Default Rules
// command.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "zeqtui_sheet.h"
#include "zeui_edit_list_ctrl.h"
#include "zeui_rules.h"

class QComboBox;
class QPushButton;
class ZEUI_UDR_Page;

class ZEUI_UDR_BaseSheet : public zeqtui::PropertySheet {
public:
    ZEUI_UDR_BaseSheet(const QString& caption, ZEUI_RulesSheetOptions options, QWidget* parent = nullptr);
    ~ZEUI_UDR_BaseSheet() override;

    ZEUI_RulesSheet& Logic() { return m_logic; }
    // Adds a page under its title.
    int AddTitledPage(zeqtui::Page* page, const QString& title);
    // The rule page shown (null when the active page is not one).
    ZEUI_UDR_Page* ActiveRulePage() const;
    QPushButton* Button(int id) const;
    QComboBox* TypeCombo() const { return m_combo; }

protected:
    // OK: only the active page is asked; it may keep the sheet open.
    void onOk() override;

private:
    void TypeChosen(int index);
    void OnHelp();
    void OnStore();
    void OnRevert();
    void OnAdvanced();

    ZEUI_RulesSheet m_logic;
    std::map<int, QPushButton*> m_buttons;
    QComboBox* m_combo = nullptr;
    int m_previousType = 0;
};

class ZEUI_UDR_Page : public zeqtui::Page {
public:
    // The page on template 242, 285 or 299 of sheet; its list replaces the
    // template's list view 1144.
    ZEUI_UDR_Page(int templateId, ZEUI_UDR_BaseSheet& sheet);
    ~ZEUI_UDR_Page() override;

    ZEUI_RuleList& Logic() { return m_logic; }
    ZEUI_EditListCtrl& ListCtrl() { return *m_ctrl; }
    // Makes the columns and lists the rules; call once the page rule is
    // set.
    void Init();
    // Lists the rules again (another type, the advanced rules).
    void Reload();
    // Ends an open edit: discard closes it unwritten; else the value is
    // committed (false when refused: the editor is open again with it).
    bool EndCellEdit(bool discard);

    bool onKillActive() override;

private:
    ZEUI_UDR_BaseSheet& m_sheet;
    ZEUI_EditListCtrl* m_ctrl;
    ZEUI_RuleList m_logic;
};

// The Default Rules command: the sheet over the base rules of every type
// that has some, in one transaction committed on OK.
void zeui_show_default_rules(QWidget* parent);
