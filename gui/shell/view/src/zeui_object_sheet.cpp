// The object edit sheet's pages and the Scope page (see zeui_object_sheet.h).
#include "zeui_object_sheet.h"

#include <QCheckBox>
#include <QTabBar>

#include "zedm_directory.h"
#include "zeob_base.h"
#include "zeqtui_catalogue.h"
#include "zeqtui_units.h"
#include "zeres_ids.h"
#include "zeui_qt.h"
#include "zeur_user_rule.h"
#include "zeut_utility.h"

namespace {

// Builds the sheet that edits one object, and separately a Scope page of eight flags. The sheet
// has an attributes page and, when an existing object is modified, a rules page with one tab per
// category that has rules. On both pages an edited value goes from the list control's editor to
// the logic's Commit, and a refused value reopens the editor. EndCellEdit returns false in that
// case, which also holds back a change of tab.
void KeepTemplateArea(zeqtui::Page& page, int templateId)
{
    page.setMinimumSize(zeqtui::dialogUnits(page.font()).pixels(zeui_catalogue().dialogTemplate(templateId).size));
}

// The Scope page's boxes in the order of the flags, and its groups: the
// boxes each All / None button sets.
constexpr int kFocusBoxes[8] = {zeres::ctl::kScopeSga,       zeres::ctl::kScopeParallelQuery,
                                zeres::ctl::kScopeIo,        zeres::ctl::kScopeSort,
                                zeres::ctl::kScopeSqlTuning, zeres::ctl::kScopeAccessMethods,
                                zeres::ctl::kScopeSizing,    zeres::ctl::kScopePlacement};
// Each group is a run of indexes into kFocusBoxes: 0 to 3, 4 to 5 and 6 to 7. Reordering the boxes
// therefore means changing first and count here as well as the order of the flags.
constexpr struct {
    int all;
    int none;
    int first;
    int count;
} kFocusGroups[] = {{zeres::ctl::kScopeInstanceAll, zeres::ctl::kScopeInstanceNone, 0, 4},
                    {zeres::ctl::kScopeApplicationAll, zeres::ctl::kScopeApplicationNone, 4, 2},
                    {zeres::ctl::kScopeStructureAll, zeres::ctl::kScopeStructureNone, 6, 2}};

}  // namespace

// ---------------------------------------------------------------------------
// Attributes

ZEUI_EditAttributes::ZEUI_EditAttributes(QWidget* parent)
    : zeqtui::Page(zeui_catalogue(), zeres::dlg::kAttributesPage, parent), m_ctrl(new ZEUI_EditListCtrl(this)),
      m_logic(m_ctrl->List())
{
    controls().replace(zeres::ctl::kAttributeList, m_ctrl);
    KeepTemplateArea(*this, zeres::dlg::kAttributesPage);
    m_ctrl->onEndEdit = [this] { return EndCellEdit(false); };
    m_ctrl->onClick = [this] {
        if (m_logic.Click())
            m_ctrl->EditCurrentCell();
    };
}

ZEUI_EditAttributes::~ZEUI_EditAttributes() = default;

// The logic fills the list first and SyncRows then brings the control in line, so the editor can
// only be opened after both.
void ZEUI_EditAttributes::SetObject(ZEOB_Base* object, bool editFirst)
{
    m_logic.SetObject(object);
    m_logic.Init();
    m_ctrl->SyncRows();
    // An empty list has no cell to edit. Otherwise the editor opens in column 1 of the first row.
    if (editFirst && m_ctrl->List().RowCount() > 0) {
        m_ctrl->List().SetCurrentCell(0, 1);
        m_ctrl->EditCurrentCell();
    }
}

bool ZEUI_EditAttributes::EndCellEdit(bool discard)
{
    if (!m_ctrl->IsEditing())
        return true;
    std::string text;
    const long read = m_ctrl->EditorText(&text);
    // A result of -1 means nothing was chosen. In a view-only list it does not end the edit here
    // but goes on to Commit with the text as read.
    if (discard || (read == -1 && !m_logic.ViewOnly())) {
        // A drop-down with nothing chosen ends the edit; the value stays.
        m_ctrl->CloseEditor();
        return true;
    }
    // Commit returns the text the cell is to show, which need not be what was typed, or nothing if
    // it refuses the value.
    const std::optional<std::string> cell = m_logic.Commit(text);
    if (!cell) {
        m_ctrl->ReopenEditor();
        return false;
    }
    m_ctrl->SetCellTextAndClose(*cell);
    return true;
}

// ---------------------------------------------------------------------------
// Object rules

ZEUI_EdObjRules::ZEUI_EdObjRules(ZEUI_UDR_BaseSheet& sheet, ZEDM_Directory& node, std::vector<long> types)
    : ZEUI_UDR_Page(zeres::dlg::kObjectRulesPage, sheet), m_types(std::move(types))
{
    // Tabs are added in the order of m_types, so a tab's index is also its type's index; TabChosen
    // relies on this.
    auto* tabs = itemAs<QTabBar>(zeres::ctl::kRuleCategories);
    for (const long type : m_types) {
        ZEST_String name;
        zeut_symbol(static_cast<int32_t>(type), name);
        tabs->addTab(zeui_qt(name));
    }
    // The bar was laid out empty: it takes its tabs' height now.
    tabs->setMinimumHeight(tabs->sizeHint().height());
    tabs->updateGeometry();
    setChangeOwner(zeres::ctl::kRuleCategories, this);
    // Registered after the tabs are added, because QTabBar selects its first tab by itself and
    // TabChosen must not run before the rule has its owner.
    on(zeres::ctl::kRuleCategories, zeqtui::Notify::SelChange, [this](const zeqtui::Event& e) { TabChosen(e.index); });
    // Init loads by the rule's owner and type, so both are set before it. Without categories the
    // type is 0.
    Logic().Rule().Owner_id(node.Id());
    Logic().Rule().Rule_type(m_types.empty() ? 0 : m_types.front());
    Init();
}

ZEUI_EdObjRules::~ZEUI_EdObjRules() = default;

int ZEUI_EdObjRules::TabCount() const
{
    return itemAs<QTabBar>(zeres::ctl::kRuleCategories)->count();
}

bool ZEUI_EdObjRules::allowChange(const zeqtui::Change&)
{
    // A refused value returns false, so the tab stays with the type being edited.
    return EndCellEdit(false);
}

void ZEUI_EdObjRules::TabChosen(int index)
{
    // QTabBar reports -1 when no tab is current, which must not index m_types.
    if (index < 0 || index >= static_cast<int>(m_types.size()))
        return;
    Logic().Rule().Rule_type(m_types[index]);
    Reload();
    // No rule of the new list has been clicked yet, so the buttons that act on a clicked rule are
    // disabled.
    Logic().Sheet().ShowRuleButtons(false);
}

// Keeps the node's categories that have at least one rule, in their order. For a list of 5, 7, 0
// where type 5 has no rules, the result holds only 7.
std::vector<long> zeui_object_rule_categories(ZEDM_Directory& node)
{
    // The zero fill ends a list that is not full; a full one ends with the array.
    long list[ZEDM_K_LIST] = {};
    node.RulesCategories(list);
    std::vector<long> types;
    // Advanced rules count: the sheet's advanced toggle shows them.
    ZEUR_User_rule probe;
    probe.Flags(ZEUR_F_ADVANCED_RULES);
    for (const long type : list) {
        if (type == 0)
            break;
        probe.Rule_type(type);
        if (probe.RuleCountbyType() != 0)
            types.push_back(type);
    }
    return types;
}

std::unique_ptr<ZEUI_UDR_BaseSheet> zeui_make_object_sheet(ZEDM_Directory& node, ZEOB_Base& object, bool modify,
                                                           QWidget* parent)
{
    ZEUI_RulesSheetOptions options;
    // The options hold the node's address and not a copy, so the node must outlive the sheet.
    options.owner = &node;
    options.advancedButton = modify;
    options.ownerRulesOnly = modify;
    auto sheet = std::make_unique<ZEUI_UDR_BaseSheet>(zeui_qt(node.Name()), options, parent);
    auto* attributes = new ZEUI_EditAttributes;
    // For an object that is not being modified, the first attribute opens for editing at once.
    attributes->SetObject(&object, !modify);
    sheet->AddTitledPage(attributes, attributes->title());
    if (modify) {
        std::vector<long> types = zeui_object_rule_categories(node);
        if (!types.empty()) {
            auto* rules = new ZEUI_EdObjRules(*sheet, node, std::move(types));
            sheet->AddTitledPage(rules, rules->title());
        }
    }
    return sheet;
}

// ---------------------------------------------------------------------------
// Scope

ZEUI_TS_Focus::ZEUI_TS_Focus(QWidget* parent) : zeqtui::Page(zeui_catalogue(), zeres::dlg::kScopePage, parent)
{
    for (int i = 0; i < 8; ++i) {
        // The click flips the flag without reading the box, so the two must agree beforehand;
        // onSetActive sees to that.
        on(kFocusBoxes[i], zeqtui::Notify::Clicked, [this, i](const zeqtui::Event&) { flags[i] = flags[i] ? 0 : 1; });
    }
    for (const auto& group : kFocusGroups) {
        for (const auto& [button, on_] : {std::pair{group.all, 1}, std::pair{group.none, 0}}) {
            // A structured binding cannot be captured by name before C++20, hence the copy named
            // value.
            on(button, zeqtui::Notify::Clicked, [this, group, value = on_](const zeqtui::Event&) {
                for (int i = group.first; i < group.first + group.count; ++i) {
                    flags[i] = value;
                    // setChecked does not emit clicked(), so the box's own handler does not flip
                    // the flag back.
                    itemAs<QCheckBox>(kFocusBoxes[i])->setChecked(value != 0);
                }
            });
        }
    }
}

bool ZEUI_TS_Focus::onSetActive()
{
    // The flags are copied to the boxes at the first activation only. Values set before then show
    // up; later the clicks keep both in step.
    if (!m_initialised) {
        for (int i = 0; i < 8; ++i)
            itemAs<QCheckBox>(kFocusBoxes[i])->setChecked(flags[i] != 0);
        m_initialised = true;
    }
    return zeqtui::Page::onSetActive();
}

bool ZEUI_TS_Focus::NothingChosen() const
{
    // A page that was never activated returns false even if all its flags are 0, since nobody has
    // chosen anything on it.
    if (!m_initialised)
        return false;
    for (const int flag : flags) {
        if (flag != 0)
            return false;
    }
    return true;
}
