// The Attributes page's logic over descriptors of a plain object: the
// display text of a value, the rows and their editor flags, the choices of a
// list with its "missing" entries added once, and the commit of typed text
// in the order validate callback, list, range, the value's own conversion.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zeex_signal.h"
#include "zeob_base.h"
#include "zeshell_fake_frontend.h"
#include "zeui_attribute.h"
#include "zeui_attributes.h"
#include "zeva_int.h"

namespace {

int AttributeWidth(const std::string& text)
{
    return 7 * static_cast<int>(text.size());
}

void Bracketed(ZEVABaseType* value, ZEST_String& text)
{
    text.Format(ZEST_String("<%1>"), ZEST_Arg(static_cast<long>(value->Int())));
}

// Refuses a negative number.
void NotNegative(ZEVABaseType* value, ZEST_String& text)
{
    ZEVA_Int probe(0);
    probe.Validate(text);
    if (probe.Int() < 0)
        zeex_signal_throw(7060, text);
    value->Set(probe.Int());
}

void TwoItems(ZEUI_Attribute* attribute)
{
    attribute->AddListValue(ZEST_String("One"), 1);
    attribute->AddListValue(ZEST_String("Two"), 2);
}

struct Fixture {
    Fixture() : list(AttributeWidth), page(list)
    {
        object.AddAttribute(&plain, ZEST_String("Plain"), 0, nullptr, nullptr, nullptr, -999, -999);
        object.AddAttribute(&ranged, ZEST_String("Ranged"), 0, 1, 100);
        object.AddAttribute(&listed, ZEST_String("Listed"), ZEUI_K_LIST | ZEUI_K_MISSING_7131 | ZEUI_K_MISSING_7130,
                            TwoItems, nullptr, nullptr);
        object.AddAttribute(&shown, ZEST_String("Shown"), ZEUI_K_DISPLAYER | ZEUI_K_VALIDATOR | ZEUI_K_TYPED, nullptr,
                            NotNegative, Bracketed);
        object.AddAttribute(&secret, ZEST_String("Password"), ZEUI_K_TYPED | ZEUI_K_MASKED, nullptr, nullptr, nullptr);
        object.AddAttribute(&viewed, ZEST_String("Columns"), ZEUI_K_READONLY | ZEUI_K_LIST, TwoItems, nullptr, nullptr);
        page.SetObject(&object);
        page.Init();
    }
    bool Click(int row)
    {
        list.SetCurrentCell(row, 1);
        return page.Click();
    }
    std::optional<std::string> Commit(int row, const std::string& text)
    {
        list.SetCurrentCell(row, 1);
        return page.Commit(text);
    }

    ZEVA_Int plain{7};
    ZEVA_Int ranged{10};
    ZEVA_Int listed{2};
    ZEVA_Int shown{42};
    ZEST_String secret{"tiger-secret"};
    ZEVA_Int viewed{1};
    ZEOB_Base object;
    ZEUI_EditList list;
    ZEUI_AttributeList page;
    FakeFrontend front;
};

}  // namespace

TEST(Attributes, RowsShowEachValueAsItsDescriptorSays)
{
    Fixture f;
    ASSERT_EQ(f.list.RowCount(), 6);
    const std::vector<std::string> cells = {"7", "10", "Two", "<42>", "*", ZEUI_CLICK_TO_VIEW};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(f.list.CellText(row, 1), cells[row]) << row;
    // A descriptor editable in no other way is typed in; read-only and list
    // ones are not.
    EXPECT_EQ(*f.list.FindCellEditor(0, 1), static_cast<unsigned>(ZEUI_K_TYPED));
    EXPECT_EQ(zeui_editor_kind(*f.list.FindCellEditor(2, 1)), ZEUI_EditorKind::DropDown);
    EXPECT_EQ(zeui_editor_kind(*f.list.FindCellEditor(5, 1)), ZEUI_EditorKind::ListBox);
    EXPECT_FALSE(f.list.FindCellEditor(0, 0) &&
                 zeui_editor_kind(*f.list.FindCellEditor(0, 0)) != ZEUI_EditorKind::None);
    // The masked value reaches the editor only.
    EXPECT_EQ(f.list.EditorStartText(4, 1), "tiger-secret");
    EXPECT_EQ(f.page.ValueText(4), "tiger-secret");

    // An integer that no item holds shows as itself.
    f.listed.Set(3);
    EXPECT_EQ(zeui_format_value(*f.page.AttributeAt(2), true), "3");
}

TEST(Attributes, AListOffersTheMissingWordsOnceAndAViewOnlyListIsLeftAsItWas)
{
    Fixture f;
    ASSERT_TRUE(f.Click(2));
    ASSERT_TRUE(f.Click(2));
    EXPECT_EQ(f.list.Choices(), (std::vector<std::string>{"One", "Two", "(missing)", "(default)"}));
    EXPECT_EQ(f.page.AttributeAt(2)->Values().Count(), 4);

    ASSERT_TRUE(f.Click(5));
    EXPECT_EQ(f.list.Choices(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(f.Commit(5, ""), std::optional<std::string>(ZEUI_CLICK_TO_VIEW));
    EXPECT_EQ(f.viewed.Int(), 1);
}

TEST(Attributes, ACommitValidatesByCallbackListRangeOrTheValuesOwnConversion)
{
    const struct {
        int row;
        const char* typed;
        bool accepted;
        const char* cell;
    } cases[] = {
        {1, "0", false, nullptr},  // range 1 .. 100
        {1, "101", false, nullptr},  {1, "100", true, "100"},
        {0, "-5", true, "-5"},  // -999 .. -999: no range
        {0, "x1", false, nullptr},   {2, "One", true, "One"},  // an item's text: its integer
        {2, "9", true, "9"},  // no item: the value's own conversion
        {2, "nine", false, nullptr}, {2, "(MISSING)  ", true, nullptr},  // any case, trailing blanks
        {3, "-1", false, nullptr},  // the validate callback
        {3, "12", true, "12"},       {4, "new-secret", true, "*"},
    };
    for (const auto& c : cases) {
        Fixture f;
        const std::optional<std::string> cell = f.Commit(c.row, c.typed);
        EXPECT_EQ(cell.has_value(), c.accepted) << c.row << " " << c.typed;
        if (c.cell != nullptr && cell) {
            EXPECT_EQ(*cell, c.cell) << c.typed;
        }
        EXPECT_EQ(f.front.shown.size(), c.accepted ? 0u : 1u) << c.typed;
    }

    Fixture f;
    EXPECT_TRUE(f.Commit(2, "One").has_value());
    EXPECT_EQ(f.listed.Int(), 1);
    EXPECT_TRUE(f.Commit(1, "55").has_value());
    EXPECT_EQ(f.ranged.Int(), 55);
    EXPECT_FALSE(f.Commit(1, "0").has_value());
    EXPECT_EQ(f.ranged.Int(), 55);
    const std::optional<std::string> missing = f.Commit(2, "(default)");
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(f.listed.IsMissing());
    ZEST_String shown;
    EXPECT_EQ(*missing, std::string(f.listed.Display(shown).View()));
    EXPECT_TRUE(f.Commit(4, "new-secret").has_value());
    EXPECT_EQ(std::string(f.secret.View()), "new-secret");
    // No message ever carried the secret.
    for (const auto& shownMessage : f.front.shown)
        EXPECT_EQ(shownMessage.text.find("secret"), std::string::npos);
}
