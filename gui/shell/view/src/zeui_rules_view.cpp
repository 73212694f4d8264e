// The user-rule sheets' windows (see zeui_rules_view.h).
#include "zeui_rules_view.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"
#include "zeqtui_units.h"
#include "zeres_ids.h"
#include "zeui_msgids.h"
#include "zeui_qt.h"
#include "zeut_utility.h"

namespace {

// Runs a property sheet of rule lists, with buttons for the clicked rule and an optional combo box
// for the rule type. The buttons act on the active page and do nothing if that is not a rule page.
// Storing, toggling advanced rules, changing the type and OK first commit an open cell edit and
// stop if it is refused. The logic changes the list, after which SyncRows or SyncCells updates the
// control. In the other direction the logic enables buttons through callbacks set in the
// constructor.
QString Symbol(long kind)
{
    ZEST_String text;
    zeut_symbol(static_cast<int32_t>(kind), text);
    return zeui_qt(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// The sheet

ZEUI_UDR_BaseSheet::ZEUI_UDR_BaseSheet(const QString& caption, ZEUI_RulesSheetOptions options, QWidget* parent)
    : zeqtui::PropertySheet(caption, parent), m_logic(std::move(options))
{
    // The rule buttons replace the sheet's own Help; they sit left of OK,
    // disabled until a rule is clicked.
    item(zeres::ctl::kHelp)->hide();
    auto* outer = static_cast<QBoxLayout*>(layout());
    // The buttons' row is taken to be the last item of the sheet's outer box layout. The casts are
    // unchecked, so a change to the base sheet's layout must be followed here.
    auto* row = static_cast<QBoxLayout*>(outer->itemAt(outer->count() - 1)->layout());
    for (const int id : zeui_rule_buttons(m_logic.Options())) {
        auto* button = new QPushButton(zeui_qt_message(id), this);
        // Without this, Enter could press a focused rule button instead of the sheet's default
        // button.
        button->setAutoDefault(false);
        button->setEnabled(false);
        // Each button goes in at index 1 and pushes the earlier ones right, so ids in the order A,
        // B, C appear as C, B, A.
        row->insertWidget(1, button);
        addControl(id, button);
        m_buttons[id] = button;
    }
    // Help is taken to be in every button set. The other three depend on the options and are
    // connected only if present.
    connect(m_buttons[ZEUI_RULE_BUTTON_HELP], &QPushButton::clicked, this, [this] { OnHelp(); });
    if (QPushButton* store = Button(ZEUI_RULE_BUTTON_STORE))
        connect(store, &QPushButton::clicked, this, [this] { OnStore(); });
    if (QPushButton* revert = Button(ZEUI_RULE_BUTTON_REVERT))
        connect(revert, &QPushButton::clicked, this, [this] { OnRevert(); });
    if (QPushButton* advanced = Button(ZEUI_RULE_BUTTON_ADVANCED))
        connect(advanced, &QPushButton::clicked, this, [this] { OnAdvanced(); });
    // Button() returns null for a button this sheet was built without, so one callback serves
    // every set of options.
    m_logic.onShowRuleButtons = [this](bool enable) {
        for (const int id : {ZEUI_RULE_BUTTON_HELP, ZEUI_RULE_BUTTON_STORE, ZEUI_RULE_BUTTON_REVERT}) {
            if (QPushButton* button = Button(id))
                button->setEnabled(enable);
        }
    };
    m_logic.onEnableAdvanced = [this](bool enable) {
        if (QPushButton* button = Button(ZEUI_RULE_BUTTON_ADVANCED))
            button->setEnabled(enable);
    };
    // Advanced does not depend on a clicked rule, so it starts enabled, unlike the others.
    if (m_logic.Options().advancedButton)
        Button(ZEUI_RULE_BUTTON_ADVANCED)->setEnabled(true);

    if (m_logic.Options().typeCombo) {
        // The rule-type combo box with its caption above the page, in place
        // of the tabs.
        auto* line = new QHBoxLayout;
        auto* label = new QLabel(zeui_qt_message(ZEUI_MSG_RULE_TYPE_CAPTION), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_combo = new QComboBox(this);
        // The type travels as the item's data, so TypeChosen does not have to derive it from the
        // caption.
        for (const long type : m_logic.Options().ruleTypes)
            m_combo->addItem(Symbol(type), QVariant::fromValue(static_cast<qlonglong>(type)));
        m_combo->setCurrentIndex(m_combo->count() > 0 ? 0 : -1);
        m_combo->setMinimumContentsLength(24);
        m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        line->addWidget(label);
        line->addWidget(m_combo);
        line->addStretch(1);
        outer->insertLayout(0, line);
        addControl(zeres::ctl::kRuleType, m_combo);
        // The page still lives in the tab widget; only the bar that would switch pages disappears.
        tabs()->tabBar()->hide();
        // activated() is emitted for the user's choices only, so resetting the index in TypeChosen
        // does not call it again.
        connect(m_combo, &QComboBox::activated, this, [this](int index) { TypeChosen(index); });
    }
}

ZEUI_UDR_BaseSheet::~ZEUI_UDR_BaseSheet() = default;

int ZEUI_UDR_BaseSheet::AddTitledPage(zeqtui::Page* page, const QString& title)
{
    const int index = addPage(page);
    tabs()->setTabText(index, title);
    return index;
}

ZEUI_UDR_Page* ZEUI_UDR_BaseSheet::ActiveRulePage() const
{
    // Null for a page of another kind, such as the attributes page of an object sheet, so callers
    // test the result.
    return dynamic_cast<ZEUI_UDR_Page*>(activePage());
}

QPushButton* ZEUI_UDR_BaseSheet::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it != m_buttons.end() ? it->second : nullptr;
}

void ZEUI_UDR_BaseSheet::onOk()
{
    m_logic.pagesOk = true;
    // A rule page is asked through EndCellEdit, which leaves the rule buttons as they are; its
    // onKillActive would disable them too.
    if (ZEUI_UDR_Page* page = ActiveRulePage())
        m_logic.pagesOk = page->EndCellEdit(false);
    else if (zeqtui::Page* other = activePage())
        m_logic.pagesOk = other->onKillActive();
    if (!m_logic.pagesOk)
        return;
    // Every page gets its onOk, not just the active one, but only once the active page has
    // accepted its edit.
    for (int i = 0; i < pageCount(); ++i)
        page(i)->onOk();
    done(1);
}

void ZEUI_UDR_BaseSheet::TypeChosen(int index)
{
    ZEUI_UDR_Page* page = ActiveRulePage();
    // Choosing the current type again returns before the open edit is touched.
    if (page == nullptr || index == m_previousType)
        return;
    // A refused edit keeps the type it belongs to.
    if (!page->EndCellEdit(false)) {
        // The combo box already shows the new type by now, so it is set back to match the list.
        m_combo->setCurrentIndex(m_previousType);
        return;
    }
    m_logic.SelectRuleType(page->Logic(), static_cast<long>(m_combo->itemData(index).toLongLong()));
    page->ListCtrl().SyncRows();
    // Recorded only after the switch, so a refused edit still finds the old index to return to.
    m_previousType = index;
}

void ZEUI_UDR_BaseSheet::OnHelp()
{
    ZEUI_UDR_Page* page = ActiveRulePage();
    std::string description;
    std::string text;
    if (page == nullptr || !m_logic.RuleHelp(page->Logic(), &description, &text))
        return;
    zeqtui::Dialog dialog(zeui_catalogue(), zeres::dlg::kRecommendationDetail, this);
    dialog.setWindowTitle(zeui_qt_message(ZEUI_MSG_RULE_HELP_TITLE));
    dialog.itemAs<QLabel>(zeres::ctl::kDetailLabel)->setText(zeui_qt(description));
    auto* box = dialog.itemAs<QPlainTextEdit>(zeres::ctl::kDetailText);
    box->setPlainText(zeui_qt(text));
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    zeqtui::runModal(dialog);
}

void ZEUI_UDR_BaseSheet::OnStore()
{
    ZEUI_UDR_Page* page = ActiveRulePage();
    // An open edit is committed first, so the stored value is the one the user sees. If it is
    // refused, nothing is stored.
    if (page != nullptr && page->EndCellEdit(false)) {
        m_logic.StoreRuleValue(page->Logic(), nullptr);
        page->ListCtrl().SyncCells();
    }
}

void ZEUI_UDR_BaseSheet::OnRevert()
{
    ZEUI_UDR_Page* page = ActiveRulePage();
    if (page == nullptr)
        return;
    // The typed text is dropped and not committed, since the revert replaces it anyway. A discard
    // always returns true, so the result needs no test.
    page->EndCellEdit(true);
    m_logic.Revert(page->Logic());
    page->ListCtrl().SyncCells();
}

void ZEUI_UDR_BaseSheet::OnAdvanced()
{
    ZEUI_UDR_Page* page = ActiveRulePage();
    if (page == nullptr || !page->EndCellEdit(false))
        return;
    // ToggleAdvanced returns the message id of the button's new caption. The set of rows may
    // change with it, hence SyncRows and not just SyncCells.
    const long caption = m_logic.ToggleAdvanced(page->Logic());
    Button(ZEUI_RULE_BUTTON_ADVANCED)->setText(zeui_qt_message(caption));
    page->ListCtrl().SyncRows();
}

// ---------------------------------------------------------------------------
// The rule-list page

ZEUI_UDR_Page::ZEUI_UDR_Page(int templateId, ZEUI_UDR_BaseSheet& sheet)
    : zeqtui::Page(zeui_catalogue(), templateId), m_sheet(sheet), m_ctrl(new ZEUI_EditListCtrl(this)),
      m_logic(sheet.Logic(), m_ctrl->List())
{
    controls().replace(zeres::ctl::kRuleList, m_ctrl);
    // The page keeps its template's area: the list shows its four or five
    // columns side by side.
    setMinimumSize(zeqtui::dialogUnits(font()).pixels(zeui_catalogue().dialogTemplate(templateId).size));
    // The control hands the end of an edit to the page, so a value passes through Commit before
    // the editor closes.
    m_ctrl->onEndEdit = [this] { return EndCellEdit(false); };
    m_ctrl->onClick = [this] {
        if (m_logic.Click())
            m_ctrl->EditCurrentCell();
    };
}

ZEUI_UDR_Page::~ZEUI_UDR_Page() = default;

// The rule's owner, type and flags must be set before this call, as zeui_show_default_rules does.
void ZEUI_UDR_Page::Init()
{
    m_logic.Init();
    m_ctrl->SyncRows();
}

void ZEUI_UDR_Page::Reload()
{
    m_logic.Reload();
    m_ctrl->SyncRows();
}

bool ZEUI_UDR_Page::EndCellEdit(bool discard)
{
    if (!m_ctrl->IsEditing())
        return true;
    std::string text;
    // On a discard the editor is not even read. Otherwise -1 means that there is no value to
    // commit.
    if (discard || m_ctrl->EditorText(&text) == -1) {
        // Nothing chosen in a drop-down: the edit ends, the value stays.
        m_ctrl->CloseEditor();
        return true;
    }
    if (!m_logic.Commit(text)) {
        m_ctrl->ReopenEditor();
        return false;
    }
    // Commit has already changed the list, so the control closes its editor and then takes the
    // cells from there.
    m_ctrl->CloseEditor();
    m_ctrl->SyncCells();
    return true;
}

bool ZEUI_UDR_Page::onKillActive()
{
    // Returning false keeps this page active, with the refused value still in its editor.
    if (!EndCellEdit(false))
        return false;
    // The buttons refer to the rule clicked on this page, so they are disabled before another page
    // takes over.
    m_sheet.Logic().ShowRuleButtons(false);
    m_sheet.Logic().EnableAdvancedButton(false);
    return true;
}

// ---------------------------------------------------------------------------
// Default Rules

void zeui_show_default_rules(QWidget* parent)
{
    zeui_default_rules([&] {
        ZEUI_RulesSheetOptions options;
        options.typeCombo = true;
        options.ruleTypes = zeui_default_rule_types();
        // The sheet takes a copy of the options, so ruleTypes can still be read below.
        ZEUI_UDR_BaseSheet sheet(zeui_qt_message(ZEUI_MSG_DEFAULT_RULES_CAPTION), options, parent);
        auto* page = new ZEUI_UDR_Page(zeres::dlg::kDefaultRulesPage, sheet);
        ZEUR_User_rule& rule = page->Logic().Rule();
        // The rules are loaded for owner 0. Their type is the first in the list, which is also the
        // one the combo box starts with.
        rule.Owner_id(0);
        rule.Rule_type(options.ruleTypes.empty() ? 0 : options.ruleTypes.front());
        rule.Flags_or(ZEUR_F_ADVANCED_RULES);
        page->Init();
        sheet.AddTitledPage(page, zeui_qt_message(ZEUI_MSG_DEFAULT_RULES_TAB));
        // onOk ends the sheet with 1, so any other way of closing it reports false to
        // zeui_default_rules.
        return zeqtui::runModal(sheet) == 1;
    });
}
