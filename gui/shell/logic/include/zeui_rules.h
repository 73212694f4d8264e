// The user-rule sheets' logic, without windows: the sheet of the rules
// family (ZEUI_RulesSheet: which extra buttons it has, storing a value for
// its owner or keeping it for later, Revert, the advanced toggle, the rule
// mark of its owner) and its rule-list page (ZEUI_RuleList: the columns, the
// rules of one type listed for one owner, the choices a value cell offers,
// committing a typed value). The Default Rules command's transaction is
// here too.
//
// The view's sheets and pages (zeui_rules_view.h) show these and forward
// the clicks; a test drives the same calls on a repository without a
// display.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zeui_edit_list.h"
#include "zeur_user_rule.h"

class ZEDM_Directory;
class ZEUI_RuleList;

// The ids (and caption messages) of the sheet's extra buttons.
inline constexpr int ZEUI_RULE_BUTTON_ADVANCED = 23131;
inline constexpr int ZEUI_RULE_BUTTON_HELP = 23133;
inline constexpr int ZEUI_RULE_BUTTON_STORE = 23135;
inline constexpr int ZEUI_RULE_BUTTON_REVERT = 23136;
// The advanced toggle's caption while the advanced rules are shown.
inline constexpr long ZEUI_MSG_HIDE_ADVANCED = 23132;

// The rule type whose rules are the control parameters.
inline constexpr long ZEUI_RULE_TYPE_CONTROL = 900;

struct ZEUI_RulesSheetOptions {
    // The object whose rules are edited (none for the Default Rules sheet
    // and for a session that does not exist yet).
    ZEDM_Directory* owner = nullptr;
    // The rule-type combo box in place of the tabs (Default Rules): values
    // are stored as base rules.
    bool typeCombo = false;
    // The types the combo box lists.
    std::vector<long> ruleTypes;
    // Edited rules are kept as copies and instantiated later (a new
    // session).
    bool deferRules = false;
    // The advanced toggle (Modify); the rule pages then show the marker
    // column.
    bool advancedButton = false;
    // Editors open only on the rules the owner owns (Modify).
    bool ownerRulesOnly = false;
};

// The extra buttons of a sheet, from the one next to OK leftwards: Help;
// the advanced toggle with advancedButton; Revert and Store unless the
// sheet has the combo box or defers its rules.
std::vector<int> zeui_rule_buttons(const ZEUI_RulesSheetOptions& options);

class ZEUI_RulesSheet {
public:
    explicit ZEUI_RulesSheet(ZEUI_RulesSheetOptions options);
    ~ZEUI_RulesSheet();
    ZEUI_RulesSheet(const ZEUI_RulesSheet&) = delete;
    ZEUI_RulesSheet& operator=(const ZEUI_RulesSheet&) = delete;

    const ZEUI_RulesSheetOptions& Options() const { return m_options; }
    ZEDM_Directory* Owner() const { return m_options.owner; }

    // The view's hooks: enable or disable the rule buttons (Store and
    // Revert only where the sheet has them), and the advanced toggle.
    std::function<void(bool)> onShowRuleButtons;
    std::function<void(bool)> onEnableAdvanced;
    void ShowRuleButtons(bool enable);
    void EnableAdvancedButton(bool enable);
    // A rule is selected on the active page (the buttons were enabled by a
    // click on a rule).
    bool buttonsEnabled = false;
    // Set by the active page at OK: false keeps the sheet open.
    bool pagesOk = true;

    // Stores the value of rule (null: the rule of the page's current row):
    // a base rule in the Default Rules sheet, a copy kept for later in a
    // deferring sheet, else an instance for the owner; then the rule is
    // read back and the row shows its owner. Reports its error (23190) and
    // answers false.
    bool StoreRuleValue(ZEUI_RuleList& page, ZEUR_User_rule* rule);
    // The owner's own value of the current row's rule goes, the inherited
    // one shows. A rule the owner does not own: message 23034, nothing
    // changes. False when nothing was reverted.
    bool Revert(ZEUI_RuleList& page);
    // The advanced toggle: the page lists the advanced rules too, or no
    // longer; answers the button's caption message now (23132 while they
    // are shown, 23131 while hidden).
    long ToggleAdvanced(ZEUI_RuleList& page);
    // Another rule type chosen in the combo box: the page lists its rules
    // and the buttons are disabled.
    void SelectRuleType(ZEUI_RuleList& page, long type);
    // The help of the current row's rule: its description, and its help
    // text formatted to 80 columns (23035 when it has none). False when no
    // row is current or the text could not be read (reported, 23192).
    bool RuleHelp(ZEUI_RuleList& page, std::string* description, std::string* text);

    // Deferred rules: the copies kept, in the order of their commits.
    const std::vector<std::unique_ptr<ZEUR_User_rule>>& PendingRules() const { return m_pending; }
    // Instantiates them for owner in that order (the last value of a rule
    // wins). Exceptions reach the caller, whose transaction is open.
    void InstantiateRules(long owner);

    // The number of rules the owner owns; nothing after an error (reported,
    // 23189).
    std::optional<long> CountOwnerRules();
    // Whether the owner's rule mark must change after the sheet closed: 1
    // set it, 0 clear it, -1 no change (also when the count failed: a
    // failed count never clears the mark of an owner that has rules).
    int GetRuleMarkChange();

private:
    ZEUI_RulesSheetOptions m_options;
    std::vector<std::unique_ptr<ZEUR_User_rule>> m_pending;
};

// The rule-list page's logic over its list: the rules of the page rule's
// type for its owner, one per row.
class ZEUI_RuleList {
public:
    // The page of template 242, 285 or 299 in sheet, showing list.
    ZEUI_RuleList(ZEUI_RulesSheet& sheet, ZEUI_EditList& list);
    ~ZEUI_RuleList();
    ZEUI_RuleList(const ZEUI_RuleList&) = delete;
    ZEUI_RuleList& operator=(const ZEUI_RuleList&) = delete;

    ZEUI_RulesSheet& Sheet() const { return m_sheet; }
    ZEUI_EditList& List() const { return m_list; }
    // The page rule: its owner id, rule type and filter flags choose the
    // rules listed; its edit flags are the value column's.
    ZEUR_User_rule& Rule() { return m_rule; }

    // Creates the columns (the marker column when the sheet has the
    // advanced toggle) and lists the rules.
    void Init();
    // Lists the rules again (errors reported, 23187: the rows read so far
    // stay).
    void Reload();
    // The rule of a row (null outside).
    ZEUR_User_rule* RuleAt(int row) const;

    int MarkerColumn() const { return m_marker ? 0 : -1; }
    int DescriptionColumn() const { return m_marker ? 1 : 0; }
    int ValueColumn() const { return DescriptionColumn() + 1; }
    int OwnerColumn() const { return DescriptionColumn() + 2; }
    int TypeColumn() const { return DescriptionColumn() + 3; }

    // A click on the list's current cell: true when an editor is to open
    // there (its choices are in the list's Choices()). A read-only cell
    // disables the rule buttons; a cell of a rule the owner does not own
    // opens nothing in a sheet that edits only the owner's rules.
    bool Click();
    // Commits text typed into the current row's value: validated (refused:
    // reported, 23188, and false), set, stored through the sheet, and shown
    // as the rule displays it.
    bool Commit(const std::string& text);

    // Called with the value of the rule "initial_design" when it is
    // committed (the new-session sheet's link; unset elsewhere).
    std::function<void(long)> onInitialDesign;

private:
    void Clear();

    ZEUI_RulesSheet& m_sheet;
    ZEUI_EditList& m_list;
    ZEUR_User_rule m_rule;
    bool m_marker = false;
};

// The object types of the Default Rules sheet's combo box: those of the
// fixed list of 44 that have base rules, in the list's order.
std::vector<long> zeui_default_rule_types();

// The Default Rules command: show() runs the sheet (true for OK) inside one
// read-write repository transaction, committed on OK and rolled back
// otherwise; Retry after an error starts over in a new transaction. A
// rollback also empties the user-rule cache, which may hold the values
// rolled back.
void zeui_default_rules(const std::function<bool()>& show);
