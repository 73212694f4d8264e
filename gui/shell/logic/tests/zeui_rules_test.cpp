// The user-rule sheets' logic on a copy of the setting zetune ran on: the
// button sets, the rule list's rows and choices, values committed as base
// rules (kept or rolled back with the Default Rules command's
// transaction), as an object's own rules (Revert, the rule mark), kept for
// a session that does not exist yet, and the control parameters chosen by
// their descriptions.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zeob_base.h"
#include "zeob_types.h"
#include "zedm_directory.h"
#include "zeshell_demo_env.h"
#include "zeshell_fake_frontend.h"
#include "zeui_edit_list.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_rules.h"
#include "zeui_startup.h"
#include "zeur_user_rule.h"
#include "zeut_utility.h"

namespace {

int Width(const std::string& text)
{
    return 7 * static_cast<int>(text.size());
}

class Rules : public ShellRoadTest {
protected:
    void SetUp() override
    {
        ShellRoadTest::SetUp();
        ASSERT_TRUE(zeui_init_workbench());
        ASSERT_TRUE(LogOnAnalyst());
        ASSERT_TRUE(zeui_check_repository());
        ZEUR_User_rule::Clear_cache();
    }
    void TearDown() override
    {
        ZEUR_User_rule::Clear_cache();
        ShellRoadTest::TearDown();
    }

    // The row of the rule of that name (-1 when not listed).
    static int RowOf(ZEUI_RuleList& page, const std::string& name)
    {
        for (int row = 0; row < page.List().RowCount(); ++row) {
            if (page.RuleAt(row)->Rule_name().View() == name)
                return row;
        }
        return -1;
    }

    static long BaseInt(const char* type, const char* name)
    {
        const std::string sql =
            std::string("SELECT ZE_INT FROM ZE_USER_RULE WHERE ZE_OWNER_ID = 0 AND ZE_RULE_TYPE = ") + type +
            " AND ZE_RULE_NAME = '" + name + "'";
        return RepositoryNumber(sql.c_str());
    }

    static std::string Text(long id) { return std::string(zeui_message_text(id).View()); }

    FakeFrontend m_front;
};

}  // namespace

TEST(RuleButtons, EachSheetKindHasItsButtons)
{
    ZEUI_RulesSheetOptions defaults;
    defaults.typeCombo = true;
    ZEUI_RulesSheetOptions session;
    session.deferRules = true;
    ZEUI_RulesSheetOptions modify;
    modify.advancedButton = true;
    const ZEUI_RulesSheetOptions add;
    using V = std::vector<int>;
    EXPECT_EQ(zeui_rule_buttons(defaults), V{ZEUI_RULE_BUTTON_HELP});
    EXPECT_EQ(zeui_rule_buttons(session), V{ZEUI_RULE_BUTTON_HELP});
    EXPECT_EQ(zeui_rule_buttons(modify),
              (V{ZEUI_RULE_BUTTON_HELP, ZEUI_RULE_BUTTON_ADVANCED, ZEUI_RULE_BUTTON_REVERT, ZEUI_RULE_BUTTON_STORE}));
    EXPECT_EQ(zeui_rule_buttons(add), (V{ZEUI_RULE_BUTTON_HELP, ZEUI_RULE_BUTTON_REVERT, ZEUI_RULE_BUTTON_STORE}));
}

TEST_F(Rules, TheDefaultRuleTypesAreThoseWithBaseRules)
{
    const std::vector<long> types = zeui_default_rule_types();
    // The repository's visible rules by type, as the combo box must list
    // them (the control parameters always).
    std::vector<long> expected{900};
    for (const long type : {100L, 200L, 223L, 203L, 204L, 215L, 216L, 220L, 208L, 217L, 218L, 219L, 222L, 221L, 206L,
                            205L, 207L, 400L, 401L, 402L, 413L, 407L, 403L, 405L, 408L, 411L, 409L, 410L, 504L, 505L,
                            500L, 503L, 501L, 506L, 507L, 600L, 602L, 601L, 700L, 701L, 702L, 703L, 704L}) {
        const std::string sql =
            "SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_HIDDEN = 0 AND ZE_RULE_TYPE = " + std::to_string(type);
        if (RepositoryNumber(sql.c_str()) > 0)
            expected.push_back(type);
    }
    EXPECT_EQ(types, expected);
    EXPECT_GT(types.size(), 5u);
}

TEST_F(Rules, ADefaultRuleEditedInTheSheetIsStoredOnOkAndRolledBackOnCancel)
{
    for (const bool ok : {false, true}) {
        zeui_default_rules([&] {
            ZEUI_RulesSheetOptions options;
            options.typeCombo = true;
            options.ruleTypes = zeui_default_rule_types();
            ZEUI_RulesSheet sheet(options);
            ZEUI_EditList list(Width);
            ZEUI_RuleList page(sheet, list);
            page.Rule().Owner_id(0);
            page.Rule().Rule_type(200);
            page.Rule().Flags_or(ZEUR_F_ADVANCED_RULES);
            page.Init();
            EXPECT_EQ(list.ColumnCount(), 4);  // no marker column
            sheet.SelectRuleType(page, 401);
            EXPECT_EQ(list.RowCount(), 3);
            const int row = RowOf(page, "analysis_row_limit");
            EXPECT_EQ(list.CellText(row, page.ValueColumn()), "1000");
            EXPECT_EQ(list.CellText(row, page.OwnerColumn()), Text(ZEUI_MSG_BASE_OWNER));
            EXPECT_EQ(list.CellText(row, page.TypeColumn()), Text(ZEUI_MSG_BASE_OWNER_TYPE));

            // The description opens nothing and disables the buttons.
            bool buttons = true;
            sheet.onShowRuleButtons = [&](bool on) { buttons = on; };
            list.SetCurrentCell(row, page.DescriptionColumn());
            EXPECT_FALSE(page.Click());
            EXPECT_FALSE(buttons);
            list.SetCurrentCell(row, page.ValueColumn());
            EXPECT_TRUE(page.Click());
            EXPECT_TRUE(buttons);
            EXPECT_EQ(zeui_editor_kind(*list.FindCellEditor(row, page.ValueColumn())), ZEUI_EditorKind::Edit);

            // Refused texts: not a number, below the minimum 0.
            m_front.shown.clear();
            EXPECT_FALSE(page.Commit("many"));
            EXPECT_FALSE(page.Commit("-5"));
            EXPECT_EQ(m_front.shown.size(), 2u);
            EXPECT_EQ(page.RuleAt(row)->Int(), 1000);
            EXPECT_TRUE(page.Commit("2500"));
            EXPECT_EQ(list.CellText(row, page.ValueColumn()), "2500");
            // Stored in the command's transaction: nobody else sees it yet.
            EXPECT_EQ(BaseInt("401", "analysis_row_limit"), 1000);
            return ok;
        });
        EXPECT_EQ(BaseInt("401", "analysis_row_limit"), ok ? 2500 : 1000) << ok;
        // The rule as every session now finds it.
        ZEUR_User_rule rule;
        rule.Owner_id(SessionId("ROAD_1"));
        rule.Rule_type(401);
        rule.Rule_name(ZEST_String("analysis_row_limit"));
        rule.Select();
        EXPECT_EQ(rule.Int(), ok ? 2500 : 1000) << ok;
    }
}

TEST_F(Rules, AnObjectsOwnRuleIsStoredRevertedAndMarksItsOwner)
{
    const long table = RepositoryNumber("SELECT MIN(ZE_ID) FROM ZE_OBJECT WHERE ZE_TYPE = 401");
    ZEDM_Directory node;
    node.Id(table);
    node.Type(401);
    node.Name(ZEST_String("T"));
    ZEUI_RulesSheetOptions options;
    options.owner = &node;
    ZEUI_RulesSheet sheet(options);
    ZEUI_EditList list(Width);
    ZEUI_RuleList page(sheet, list);
    page.Rule().Owner_id(table);
    page.Rule().Rule_type(401);
    page.Rule().Flags_or(ZEUR_F_ADVANCED_RULES);
    page.Init();
    const int row = RowOf(page, "card_loop_limit");
    ASSERT_GE(row, 0);
    EXPECT_EQ(sheet.GetRuleMarkChange(), -1);  // owns none, not marked

    // Reverting an inherited rule: said, nothing changes.
    list.SetCurrentCell(row, page.ValueColumn());
    m_front.shown.clear();
    EXPECT_FALSE(sheet.Revert(page));
    ASSERT_EQ(m_front.shown.size(), 1u);
    EXPECT_EQ(m_front.shown[0].text, Text(ZEUI_MSG_RULE_NOT_OWNED));

    ASSERT_TRUE(page.Click());
    EXPECT_TRUE(page.Commit("7"));
    const std::string own =
        "SELECT ZE_INT FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'card_loop_limit' AND ZE_OWNER_ID = " +
        std::to_string(table);
    EXPECT_EQ(RepositoryNumber(own.c_str()), 7);
    // The row shows its owner now: the table, of the table's type.
    const std::string name = list.CellText(row, page.OwnerColumn());
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name, Text(ZEUI_MSG_BASE_OWNER));
    ZEST_String kind;
    zeut_symbol(401, kind);
    EXPECT_EQ(list.CellText(row, page.TypeColumn()), std::string(kind.View()));
    EXPECT_EQ(sheet.GetRuleMarkChange(), 1);  // owns one, not marked yet
    node.Status(ZEOB_K_STATUS_OWN_RULES);
    EXPECT_EQ(sheet.GetRuleMarkChange(), -1);

    EXPECT_TRUE(sheet.Revert(page));
    EXPECT_EQ(RepositoryNumber(own.c_str()), -999);  // no row
    EXPECT_EQ(list.CellText(row, page.ValueColumn()), "5");
    EXPECT_EQ(list.CellText(row, page.OwnerColumn()), Text(ZEUI_MSG_BASE_OWNER));
    EXPECT_EQ(sheet.GetRuleMarkChange(), 0);  // owns none, still marked

    // A count that fails never clears the mark.
    RepositorySql({"ALTER TABLE ZE_USER_RULE RENAME TO ZE_USER_RULE_AWAY"});
    m_front.Answer({ZEUI_ID_IGNORE});
    EXPECT_EQ(sheet.GetRuleMarkChange(), -1);
    EXPECT_FALSE(m_front.shown.empty());
}

TEST_F(Rules, ADeferringSheetKeepsItsValuesUntilTheOwnerExists)
{
    const long session = SessionId("ROAD_1");
    const std::string stored =
        "SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'analysis_row_limit' AND ZE_OWNER_ID = " +
        std::to_string(session);
    ZEUI_RulesSheetOptions options;
    options.deferRules = true;
    ZEUI_RulesSheet sheet(options);
    ZEUI_EditList list(Width);
    ZEUI_RuleList page(sheet, list);
    page.Rule().Rule_type(401);
    page.Rule().Flags_or(ZEUR_F_ADVANCED_RULES);
    page.Init();
    const int row = RowOf(page, "analysis_row_limit");
    list.SetCurrentCell(row, page.ValueColumn());
    ASSERT_TRUE(page.Click());
    EXPECT_TRUE(page.Commit("10"));
    EXPECT_TRUE(page.Commit("20"));
    EXPECT_EQ(sheet.PendingRules().size(), 2u);
    EXPECT_EQ(RepositoryNumber(stored.c_str()), 0);

    {
        ZEDB_ReadWriteRepositoryTxn txn;
        sheet.InstantiateRules(session);
        txn.Commit();
    }
    const std::string value =
        "SELECT ZE_INT FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'analysis_row_limit' AND ZE_RULE_TYPE = 401 AND "
        "ZE_OWNER_ID = " +
        std::to_string(session);
    EXPECT_EQ(RepositoryNumber(value.c_str()), 20);  // the last value wins
}

// A level is found by its name but for case in any script, as the
// repository upper-cases names: a stored GRÖßE is the level named größe.
TEST_F(Rules, AControlParametersLevelIsFoundByItsNameInAnyCase)
{
    // The medium level of every control parameter renamed größe (its id
    // follows its name), the current value GRÖßE.
    for (long type : {ZE_K_OBJ_CTRL_WORKLOAD, ZE_K_OBJ_CTRL_UNSDOWNTIME, ZE_K_OBJ_CTRL_PEAKWRITE}) {
        const std::string from = std::to_string(zeur_rule_id(type, ZEST_String("medium")));
        const std::string to = std::to_string(zeur_rule_id(type, ZEST_String("größe")));
        const std::string level = "UPDATE ZE_USER_RULE SET ZE_RULE_NAME = 'größe', ZE_RULE_ID = " + to +
            " WHERE ZE_RULE_ID = " + from + " AND ZE_RULE_NAME = 'medium'";
        const std::string text = "UPDATE ZE_USER_RULE_DESC SET ZE_RULE_ID = " + to + " WHERE ZE_RULE_ID = " + from;
        RepositorySql({level.c_str(), text.c_str()});
    }
    RepositorySql({"UPDATE ZE_USER_RULE SET ZE_STRING = 'GRÖßE' WHERE ZE_OWNER_ID = 0 AND ZE_RULE_NAME = 'current'"});
    ZEUR_User_rule::Clear_cache();
    ZEUI_RulesSheetOptions options;
    options.deferRules = true;
    ZEUI_RulesSheet sheet(options);
    ZEUI_EditList list(Width);
    ZEUI_RuleList page(sheet, list);
    page.Rule().Rule_type(ZEUI_RULE_TYPE_CONTROL);
    page.Init();
    const int current = RowOf(page, "current");
    ASSERT_GE(current, 0);
    EXPECT_EQ(list.CellText(current, page.ValueColumn()), "Medium");
}

TEST_F(Rules, ControlParametersAreChosenByTheirDescriptions)
{
    ZEUI_RulesSheetOptions options;
    options.deferRules = true;
    ZEUI_RulesSheet sheet(options);
    ZEUI_EditList list(Width);
    ZEUI_RuleList page(sheet, list);
    page.Rule().Rule_type(ZEUI_RULE_TYPE_CONTROL);
    long design = -1;
    page.onInitialDesign = [&](long value) { design = value; };
    page.Init();
    EXPECT_EQ(list.Column(page.ValueColumn()).nominal, 228);

    // Clicked twice: each hidden rule's description once.
    const int current = RowOf(page, "current");
    ASSERT_GE(current, 0);
    // A level shows as the drop-down offers it.
    EXPECT_EQ(list.CellText(current, page.ValueColumn()), "Medium");
    list.SetCurrentCell(current, page.ValueColumn());
    ASSERT_TRUE(page.Click());
    ASSERT_TRUE(page.Click());
    std::vector<std::string> choices = list.Choices();
    std::sort(choices.begin(), choices.end());
    EXPECT_EQ(choices, (std::vector<std::string>{"High", "Low", "Medium"}));
    EXPECT_TRUE(page.Commit("High"));
    EXPECT_EQ(list.CellText(current, page.ValueColumn()), "High");
    EXPECT_EQ(std::string(page.RuleAt(current)->String().View()), "high");

    // True or false, and the missing word only where the rule accepts it.
    const int initial = RowOf(page, "initial_design");
    list.SetCurrentCell(initial, page.ValueColumn());
    ASSERT_TRUE(page.Click());
    EXPECT_EQ(list.Choices(), (std::vector<std::string>{Text(7134), Text(7135)}));
    EXPECT_TRUE(page.Commit(Text(7134)));
    EXPECT_EQ(design, 1);
    page.RuleAt(initial)->Edit_flags(0x202);
    ASSERT_TRUE(page.Click());
    EXPECT_EQ(list.Choices(), (std::vector<std::string>{Text(7134), Text(7135), Text(7131)}));
}

TEST_F(Rules, AValueCellWithoutAListOfValuesIsTypedInAnEdit)
{
    ZEUI_RulesSheetOptions options;
    options.deferRules = true;
    ZEUI_RulesSheet sheet(options);
    ZEUI_EditList list(Width);
    ZEUI_RuleList page(sheet, list);
    page.Rule().Rule_type(500);
    page.Rule().Edit_flags(ZEUI_EDIT_CHOICE);
    page.Rule().Flags_or(ZEUR_F_ADVANCED_RULES);
    page.Init();
    ASSERT_GT(list.RowCount(), 0);
    list.SetCurrentCell(0, page.ValueColumn());
    EXPECT_EQ(zeui_editor_kind(*list.FindCellEditor(0, page.ValueColumn())), ZEUI_EditorKind::DropDown);
    ASSERT_TRUE(page.Click());
    EXPECT_EQ(zeui_editor_kind(*list.FindCellEditor(0, page.ValueColumn())), ZEUI_EditorKind::Edit);
}
