// The user-rule sheets' logic (see zeui_rules.h).
#include "zeui_rules.h"

#include <algorithm>
#include <iterator>

#include "zedb_txn.h"
#include "zedm_directory.h"
#include "zeex_exception.h"
#include "zeui_command.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeob_base.h"
#include "zest_utf8.h"
#include "zeur_msgids.h"
#include "zeut_utility.h"

namespace {

// The owner type of the base rules.
constexpr long kBaseOwnerType = 9997;
// The rule types whose values are chosen by a hidden rule's description.
constexpr long kNamedChoiceTypes[] = {910, 911, 912, 915, 916, 917, 918, 919, 920, 921};

std::string Std(const ZEST_String& text)
{
    return std::string(text.View());
}

std::string Message(long id)
{
    return Std(zeui_message_text(id));
}

std::string Symbol(long kind)
{
    ZEST_String text;
    zeut_symbol(static_cast<int32_t>(kind), text);
    return Std(text);
}

// Deletes the rules a list refers to (rule lists do not own them).
void DeleteListed(ZELI_List& list)
{
    // Positions start at 1, and going from the end keeps the positions still to be visited
    // unchanged by each removal.
    for (int32_t i = list.Count(); i >= 1; --i) {
        auto* rule = static_cast<ZEUR_User_rule*>(list.Select(i));
        // The entry leaves the list before its rule is deleted, so the list never holds a pointer
        // to a deleted rule.
        list.Delete(i);
        if (rule != nullptr) {
            // A rule may hold levels that LoadLevels read; its list would not free them, so they
            // go first.
            DeleteListed(rule->List());
            delete rule;
        }
    }
}

// Reads the levels of a control parameter (its hidden base rules) into the
// rule's list.
void LoadLevels(ZEUR_User_rule& rule)
{
    DeleteListed(rule.List());
    const long owner = rule.Owner_id();
    // The levels are read with owner 0. The rule's own id comes back on success and on error
    // alike, because Revert and Click compare it with the sheet's owner.
    rule.Owner_id(0);
    try {
        rule.LoadHiddenRules();
    } catch (...) {
        rule.Owner_id(owner);
        throw;
    }
    rule.Owner_id(owner);
}

bool IsNamedChoice(const ZEUR_User_rule& rule)
{
    return std::find(std::begin(kNamedChoiceTypes), std::end(kNamedChoiceTypes), rule.Rule_type()) !=
        std::end(kNamedChoiceTypes);
}

// The text of a value cell: a control parameter's level by the description
// its drop-down offers ("Medium" for medium), any other value as stored.
std::string ValueText(ZEUR_User_rule& rule)
{
    if (IsNamedChoice(rule)) {
        // Levels already in the list are reused, so a row costs at most one read here; Click reads
        // them afresh.
        if (rule.List().Count() == 0)
            LoadLevels(rule);
        const std::string value = Std(rule.String());
        ZELI_List& levels = rule.List();
        for (int32_t i = 1; i <= levels.Count(); ++i) {
            auto* level = static_cast<ZEUR_User_rule*>(levels.Select(i));
            if (zest_utf8::EqualNoCase(Std(level->Rule_name()), value))
                return Std(level->Description());
        }
    }
    // Also reached by a named choice whose stored value matches no level, so the cell still shows
    // something.
    return Std(rule.Display());
}

// The owner and owner-type cells of a row for the rule as it resolves.
void ShowOwner(ZEUI_RuleList& page, int row, ZEUR_User_rule& rule)
{
    rule.Set_owner();
    ZEUI_EditList& list = page.List();
    if (rule.Owner_type() == kBaseOwnerType) {
        list.SetCellText(row, page.OwnerColumn(), Message(ZEUI_MSG_BASE_OWNER));
        list.SetCellText(row, page.TypeColumn(), Message(ZEUI_MSG_BASE_OWNER_TYPE));
    } else {
        list.SetCellText(row, page.OwnerColumn(), Std(rule.Owner_name()));
        list.SetCellText(row, page.TypeColumn(), Symbol(rule.Owner_type()));
    }
}

}  // namespace

// Help is offered in each case, while Revert and Store need a sheet with neither a type combo nor
// deferred rules. With only advancedButton set, the result is Help, Advanced, Revert, Store, in
// that order.
std::vector<int> zeui_rule_buttons(const ZEUI_RulesSheetOptions& options)
{
    std::vector<int> buttons{ZEUI_RULE_BUTTON_HELP};
    if (options.advancedButton)
        buttons.push_back(ZEUI_RULE_BUTTON_ADVANCED);
    if (!options.typeCombo && !options.deferRules) {
        buttons.push_back(ZEUI_RULE_BUTTON_REVERT);
        buttons.push_back(ZEUI_RULE_BUTTON_STORE);
    }
    return buttons;
}

// ---------------------------------------------------------------------------
// The sheet

ZEUI_RulesSheet::ZEUI_RulesSheet(ZEUI_RulesSheetOptions options) : m_options(std::move(options)) { }

ZEUI_RulesSheet::~ZEUI_RulesSheet() = default;

void ZEUI_RulesSheet::ShowRuleButtons(bool enable)
{
    if (onShowRuleButtons)
        onShowRuleButtons(enable);
}

void ZEUI_RulesSheet::EnableAdvancedButton(bool enable)
{
    if (m_options.advancedButton && onEnableAdvanced)
        onEnableAdvanced(enable);
}

// Stores in one of three ways: deferred rules are queued for InstantiateRules, a type combo
// updates the base rule, and otherwise the rule is instantiated for the sheet's owner. A null rule
// stands for the one in the current row. False means there was no row, rule or owner, or that the
// command failed.
bool ZEUI_RulesSheet::StoreRuleValue(ZEUI_RuleList& page, ZEUR_User_rule* rule)
{
    const int row = page.List().CurrentRow();
    if (row < 0)
        return false;
    if (rule == nullptr)
        rule = page.RuleAt(row);
    if (rule == nullptr)
        return false;
    if (m_options.deferRules) {
        // A copy is queued because the page deletes its own rules on the next Reload. Storing the
        // same rule twice queues two copies, and InstantiateRules handles them in that order, the
        // later value last.
        m_pending.push_back(std::make_unique<ZEUR_User_rule>(*rule));
        return true;
    }
    if (!m_options.typeCombo && m_options.owner == nullptr)
        return false;
    // The row shows the owner once the value is stored (not before: a
    // failed store leaves the row as it was).
    return ZEUI_Command(ZEUI_MSG_CTX_STORE_RULE).Run([&] {
        // Owner 0 marks the base rule itself, which is changed in place. The other branch leaves
        // the base rule alone and writes a value for one owner.
        if (m_options.typeCombo) {
            rule->Owner_id(0);
            rule->Update();
        } else {
            rule->Owner_id(m_options.owner->Id());
            rule->Instantiate();
        }
        rule->Select();
        if (!m_options.typeCombo)
            ShowOwner(page, row, *rule);
    });
}

// Drops the owner's own value and shows the one that then applies. The rule must belong to the
// sheet's owner: a value that comes from elsewhere only brings up a message, and the row stays as
// it is.
bool ZEUI_RulesSheet::Revert(ZEUI_RuleList& page)
{
    const int row = page.List().CurrentRow();
    ZEUR_User_rule* rule = page.RuleAt(row);
    if (rule == nullptr || m_options.owner == nullptr)
        return false;
    if (rule->Owner_id() != m_options.owner->Id()) {
        zeui_message(ZEUI_MSG_RULE_NOT_OWNED, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
        return false;
    }
    return ZEUI_Command(ZEUI_MSG_CTX_REVERT_RULE).Run([&] {
        rule->Uninstantiate();
        // Selected again after the removal, since the value and owner cells below are filled from
        // this rule object.
        rule->Select();
        page.List().SetCellText(row, page.ValueColumn(), Std(rule->Display()));
        ShowOwner(page, row, *rule);
    });
}

// Returns the caption for what the button does next. If advanced rules were shown, the flag is
// cleared and the caption offers them again; if not, the flag is set and the caption offers to
// hide them. The flag must change before Reload, which loads with it.
long ZEUI_RulesSheet::ToggleAdvanced(ZEUI_RuleList& page)
{
    ZEUR_User_rule& rule = page.Rule();
    long caption = ZEUI_RULE_BUTTON_ADVANCED;
    if (rule.Include_advanced_rules()) {
        rule.Flags(rule.Flags() & ~ZEUR_F_ADVANCED_RULES);
    } else {
        rule.Flags_or(ZEUR_F_ADVANCED_RULES);
        caption = ZEUI_MSG_HIDE_ADVANCED;
    }
    page.Reload();
    return caption;
}

void ZEUI_RulesSheet::SelectRuleType(ZEUI_RuleList& page, long type)
{
    page.Rule().Rule_type(type);
    page.Reload();
    // The reload has removed the row the buttons acted on, so they stay off until Click finds an
    // editable cell.
    buttonsEnabled = false;
    ShowRuleButtons(false);
}

// Both pointers must be valid when a rule is selected. They are written after the help has been
// read, so an error in reading it leaves the caller's strings as they were.
bool ZEUI_RulesSheet::RuleHelp(ZEUI_RuleList& page, std::string* description, std::string* text)
{
    ZEUR_User_rule* rule = page.RuleAt(page.List().CurrentRow());
    if (rule == nullptr)
        return false;
    return ZEUI_Command(ZEUI_MSG_CTX_RULE_HELP).Run([&] {
        ZEST_String help;
        help.LeftMargin(0);
        help.RightMargin(80);
        help.EnableFormatting(0);
        help += rule->Help();
        if (help.View().empty())
            help = zeui_message_text(ZEUI_MSG_NO_RULE_HELP);
        *description = Std(rule->Description());
        *text = Std(help);
    });
}

// Gives the queued copies their owner once its id is known. No command wraps the loop, so an
// exception reaches the caller and the remaining rules are not instantiated. The queue is not
// emptied here.
void ZEUI_RulesSheet::InstantiateRules(long owner)
{
    for (const auto& rule : m_pending) {
        rule->Owner_id(owner);
        rule->Instantiate();
    }
}

// An empty result means no owner or a failed count, which the caller can tell from a true count of
// 0.
std::optional<long> ZEUI_RulesSheet::CountOwnerRules()
{
    if (m_options.owner == nullptr)
        return std::nullopt;
    long count = 0;
    const bool counted = ZEUI_Command(ZEUI_MSG_CTX_COUNT_RULES).Run([&] {
        ZEUR_User_rule rule;
        rule.Owner_id(m_options.owner->Id());
        count = rule.Select_count();
    });
    if (!counted)
        return std::nullopt;
    return count;
}

// Returns 1 to set the owner's mark, 0 to clear it and -1 to leave it. For example, 3 rules on an
// unmarked owner give 1, no rules on a marked owner give 0, and a failed count gives -1.
int ZEUI_RulesSheet::GetRuleMarkChange()
{
    const std::optional<long> count = CountOwnerRules();
    if (!count)
        return -1;
    // The owner is not null here, because CountOwnerRules gives no count without one.
    const bool marked = (m_options.owner->Status() & ZEOB_K_STATUS_OWN_RULES) != 0;
    if (*count > 0)
        return marked ? -1 : 1;
    return marked ? 0 : -1;
}

// ---------------------------------------------------------------------------
// The rule-list page

ZEUI_RuleList::ZEUI_RuleList(ZEUI_RulesSheet& sheet, ZEUI_EditList& list) : m_sheet(sheet), m_list(list) { }

ZEUI_RuleList::~ZEUI_RuleList()
{
    Clear();
}

void ZEUI_RuleList::Clear()
{
    DeleteListed(m_rule.List());
}

void ZEUI_RuleList::Init()
{
    // Fixed before columns and rows are made: with a marker the first cell of a row holds the
    // mark, and the description moves to a cell of its own.
    m_marker = m_sheet.Options().advancedButton;
    const bool control = m_rule.Rule_type() == ZEUI_RULE_TYPE_CONTROL;
    if (m_marker)
        m_list.InsertColumn(Message(ZEUI_MSG_COLUMN_MARKER), 35, ZEUI_EDIT_READONLY, false, false);
    m_list.InsertColumn(Message(ZEUI_MSG_COLUMN_DESCRIPTION), 270, ZEUI_EDIT_READONLY, true, true);
    m_list.InsertColumn(Message(ZEUI_MSG_COLUMN_VALUE), control ? 228 : 70,
                        control ? ZEUI_EDIT_CHOICE : ZEUI_EDIT_SINGLE, true, false);
    m_list.InsertColumn(Message(ZEUI_MSG_COLUMN_OWNER), 80, ZEUI_EDIT_READONLY, true, false);
    m_list.InsertColumn(Message(ZEUI_MSG_COLUMN_OWNER_TYPE), 80, ZEUI_EDIT_READONLY, true, false);
    Reload();
}

void ZEUI_RuleList::Reload()
{
    // The rows carry pointers to the rules as row data, so they must go before Clear deletes those
    // rules.
    m_list.DeleteAllRows();
    Clear();
    const bool control = m_rule.Rule_type() == ZEUI_RULE_TYPE_CONTROL;
    m_list.SetColumnWidth(ValueColumn(), control ? 228 : 70);
    // Loading and showing are separate commands, so an error in this one does not keep the second
    // from running.
    ZEUI_Command(ZEUI_MSG_CTX_LOAD_RULES).Run([&] {
        m_rule.Flags_or(ZEUR_F_BASE_RULES);
        m_rule.Load(control ? 1 : 0, 1);
    });
    m_list.ResetColumn(ValueColumn());
    m_list.SetColumnEditor(ValueColumn(), control ? ZEUI_EDIT_CHOICE : static_cast<unsigned>(m_rule.Edit_flags()));
    // Whatever was read is shown, also after an error.
    ZEUI_Command(ZEUI_MSG_CTX_LOAD_RULES).Run([&] {
        ZELI_List& rules = m_rule.List();
        for (int32_t i = 1; i <= rules.Count(); ++i) {
            auto* rule = static_cast<ZEUR_User_rule*>(rules.Select(i));
            const std::string first = m_marker
                ? Message(rule->Is_advanced() ? ZEUI_MSG_MARK_ADVANCED : ZEUI_MSG_MARK_BASIC)
                : Std(rule->Description());
            const int row = m_list.InsertRow(first, rule);
            if (m_marker)
                m_list.SetCellText(row, DescriptionColumn(), Std(rule->Description()));
            m_list.SetCellText(row, ValueColumn(), ValueText(*rule));
            ShowOwner(*this, row, *rule);
            // These two datatypes take the fixed words that Click offers, so their cells get a
            // drop-down whatever editor the column has.
            if (rule->Datatype() == ZEUR_K_DT_ED || rule->Datatype() == ZEUR_K_DT_TF)
                m_list.SetCellEditor(row, ValueColumn(), ZEUI_EDIT_CHOICE);
        }
    });
}

ZEUR_User_rule* ZEUI_RuleList::RuleAt(int row) const
{
    return static_cast<ZEUR_User_rule*>(m_list.RowData(row));
}

// Prepares the editor of the current cell and fills its choices; true means that the editor was
// opened. The rule buttons follow the cell's editability alone, so they can be on although a later
// check returns false.
bool ZEUI_RuleList::Click()
{
    const int row = m_list.CurrentRow();
    const int column = m_list.CurrentColumn();
    const std::optional<unsigned> flags = m_list.Editable(row, column);
    if (!flags) {
        m_sheet.ShowRuleButtons(false);
        m_sheet.buttonsEnabled = false;
        return false;
    }
    m_sheet.ShowRuleButtons(true);
    m_sheet.buttonsEnabled = true;
    ZEUR_User_rule* rule = RuleAt(row);
    if (rule == nullptr)
        return false;
    // With ownerRulesOnly, a rule held by another owner can be selected but not edited.
    if (m_sheet.Options().ownerRulesOnly && m_sheet.Owner() != nullptr && rule->Owner_id() != m_sheet.Owner()->Id())
        return false;
    std::vector<std::string>& choices = m_list.Choices();
    const bool missing = (rule->Edit_flags() & ZEUR_EF_ACCEPT_MISSING) != 0;
    const bool combo = zeui_editor_kind(*flags) == ZEUI_EditorKind::DropDown;
    // The two words are known without a read, so this branch needs no command and replaces choices
    // left from an earlier cell.
    if (rule->Datatype() == ZEUR_K_DT_TF || rule->Datatype() == ZEUR_K_DT_ED) {
        const bool tf = rule->Datatype() == ZEUR_K_DT_TF;
        choices = {Message(tf ? ZEUR_MSG_TRUE : ZEUR_MSG_ENABLED), Message(tf ? ZEUR_MSG_FALSE : ZEUR_MSG_DISABLED)};
        if (missing)
            choices.push_back(Message(ZEUR_MSG_MISSING));
    } else if (combo) {
        choices.clear();
        bool read = ZEUI_Command(ZEUI_MSG_CTX_LOAD_RULES).Run([&] {
            if (m_rule.Rule_type() == ZEUI_RULE_TYPE_CONTROL) {
                // Read afresh on each opening. Commit later looks up the chosen description in
                // this same list.
                LoadLevels(*rule);
                ZELI_List& hidden = rule->List();
                for (int32_t i = 1; i <= hidden.Count(); ++i)
                    choices.push_back(Std(static_cast<ZEUR_User_rule*>(hidden.Select(i))->Description()));
            } else {
                ZELI_List values(ZELI_REFERENCE);
                rule->Load_value_list(values);
                for (int32_t i = 1; i <= values.Count(); ++i)
                    choices.push_back(Std(*static_cast<ZEST_String*>(values.Select(i))));
            }
        });
        // Choices may be half filled after an error, so the editor stays closed.
        if (!read)
            return false;
        if (choices.empty()) {
            // A rule without a list of values is typed in an edit.
            m_list.SetCellEditor(row, column, (*flags & ~ZEUI_EDIT_CHOICE) | ZEUI_EDIT_SINGLE);
        } else if (missing && m_rule.Rule_type() != ZEUI_RULE_TYPE_CONTROL) {
            const std::string word = Message(ZEUR_MSG_MISSING);
            // The word is added only if the values do not already hold it, ignoring case, so it is
            // not offered twice.
            if (std::none_of(choices.begin(), choices.end(),
                             [&](const std::string& c) { return zest_utf8::EqualNoCase(c, word); }))
                choices.push_back(word);
        }
    }
    m_list.EditorOpened();
    return true;
}

// Checks the typed text, sets it in the rule, stores it and redraws the cell. False means only
// that the text was refused and the old value put back; the result of the store does not change
// the return value.
bool ZEUI_RuleList::Commit(const std::string& typed)
{
    const int row = m_list.CurrentRow();
    ZEUR_User_rule* rule = RuleAt(row);
    if (rule == nullptr)
        return true;
    ZEST_String text(typed.c_str());
    if (IsNamedChoice(*rule)) {
        ZELI_List& hidden = rule->List();
        for (int32_t i = 1; i <= hidden.Count(); ++i) {
            auto* choice = static_cast<ZEUR_User_rule*>(hidden.Select(i));
            // The drop-down shows descriptions but the rule holds names, so the match is turned
            // back into its name. A text that matches no description goes on to validation as
            // typed.
            if (choice->Description().View() == text.View()) {
                text = choice->Rule_name();
                break;
            }
        }
    }
    // Validating writes the value field: a refused text leaves the rule as
    // it was.
    const ZEVA_Int keptInt = *rule->AddrInt();
    const ZEVAFloat keptFloat = *rule->AddrFloat();
    const ZEST_String keptString = rule->String();
    const bool valid = ZEUI_Command(ZEUI_MSG_CTX_SET_RULE).Run([&] {
        rule->Validate(text);
        rule->Set(text);
    });
    if (!valid) {
        *rule->AddrInt() = keptInt;
        *rule->AddrFloat() = keptFloat;
        rule->String(keptString);
        return false;
    }
    // Runs only after the value was accepted, so a refused text is neither stored nor queued.
    m_sheet.StoreRuleValue(*this, rule);
    if (rule->Rule_name().View() == "initial_design" && onInitialDesign)
        onInitialDesign(rule->Int());
    // Display is the fallback: if reading the levels fails in the next command, the cell still
    // gets this text.
    std::string shown = Std(rule->Display());
    ZEUI_Command(ZEUI_MSG_CTX_LOAD_RULES).Run([&] { shown = ValueText(*rule); });
    m_list.SetCellText(row, ValueColumn(), shown);
    return true;
}

// ---------------------------------------------------------------------------
// Default Rules

std::vector<long> zeui_default_rule_types()
{
    // The order here is the order of the result; types without rules are left out.
    static constexpr long kTypes[] = {900, 100, 200, 223, 203, 204, 215, 216, 220, 208, 217, 218, 219, 222, 221,
                                      206, 205, 207, 400, 401, 402, 413, 407, 403, 405, 408, 411, 409, 410, 504,
                                      505, 500, 503, 501, 506, 507, 600, 602, 601, 700, 701, 702, 703, 704};
    std::vector<long> types;
    ZEUR_User_rule probe;
    // Advanced rules are counted as well, so a type that has nothing else is still listed.
    probe.Flags(ZEUR_F_BASE_RULES | ZEUR_F_ADVANCED_RULES);
    for (const long type : kTypes) {
        probe.Rule_type(type);
        if (probe.RuleCountbyType() != 0)
            types.push_back(type);
    }
    return types;
}

// Runs the dialog inside one transaction: true from show commits all its changes, while false or
// an error drops them. Stores made while it is open are therefore not final until it closes.
void zeui_default_rules(const std::function<bool()>& show)
{
    std::unique_ptr<ZEDB_ReadWriteRepositoryTxn> txn;
    // Ending the transaction without Commit undoes the changes, and the cache is cleared because
    // it may hold undone values. The test of txn makes a second call do nothing.
    const auto rollBack = [&] {
        if (txn) {
            txn.reset();
            ZEUR_User_rule::Clear_cache();
        }
    };
    // Before a retry the old transaction is rolled back, so the body starts with a new one.
    ZEUI_Command(ZEUI_MSG_CTX_DEFAULT_RULES).OnRetry(rollBack).Run([&] {
        txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
        if (show()) {
            txn->Commit();
            // Leaves txn null, so the last rollBack neither undoes anything nor clears the cache.
            txn.reset();
        } else {
            rollBack();
        }
    });
    // Catches the case where show or Commit threw and the command ended with the transaction still
    // open.
    rollBack();
}
