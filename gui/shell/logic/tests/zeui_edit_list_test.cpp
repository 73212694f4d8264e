// The editable list's rules without windows: which editor a cell opens,
// how columns widen, how a text is cut to its cell, which choice a
// drop-down starts on, and the editor flags of columns and cells.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zeui_edit_list.h"

namespace {

// 7 pixels a character (UTF-8 continuation bytes do not count).
int Width(const std::string& text)
{
    int chars = 0;
    for (const char c : text)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 7 * chars;
}

std::string Chars(int n)
{
    return std::string(static_cast<std::size_t>(n), 'x');
}

}  // namespace

// A text a few characters shorter but of wider letters widens the column
// for itself (the attribute labels "Initial transactions" and "Maximum
// transactions" have as many characters); a much shorter one is not
// measured.
TEST(EditList, TheWidestOfTheLongestTextsWidensTheColumn)
{
    std::vector<std::string> measured;
    ZEUI_EditList list([&](const std::string& text) {
        measured.push_back(text);
        int width = 0;
        for (const char c : text)
            width += c == 'M' ? 12 : 7;
        return width;
    });
    list.InsertColumn("A", 100, 0x2, true, true);
    for (const char* text : {"Initial transactions", "Maximum", "MMMMMMMMMMMMMMMM", "Maximum transactions"})
        list.InsertRow(text, nullptr);
    EXPECT_EQ(list.Column(0).shown, 12 * 16 + 6);
    std::sort(measured.begin(), measured.end());
    EXPECT_EQ(measured, (std::vector<std::string>{"Initial transactions", "MMMMMMMMMMMMMMMM", "Maximum transactions"}));
}

TEST(EditList, EditorKindByFlags)
{
    const struct {
        unsigned flags;
        ZEUI_EditorKind kind;
    } cases[] = {
        {0x0, ZEUI_EditorKind::None},     {0x1, ZEUI_EditorKind::None},       {0x2, ZEUI_EditorKind::Edit},
        {0x3, ZEUI_EditorKind::Edit},     {0x102, ZEUI_EditorKind::Edit},     {0x4, ZEUI_EditorKind::MultiLineEdit},
        {0x8, ZEUI_EditorKind::DropDown}, {0x208, ZEUI_EditorKind::DropDown}, {0x9, ZEUI_EditorKind::ListBox},
        {0xA, ZEUI_EditorKind::Edit},     {0x40, ZEUI_EditorKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeui_editor_kind(c.flags), c.kind) << std::hex << c.flags;
}

TEST(EditList, ColumnsWidenForTheirTextsWithinTheirLimits)
{
    struct Step {
        int column;
        int chars;
        int shown;
    };
    const struct {
        const char* name;
        int nominal;
        bool autoSize;
        bool fit;
        std::vector<Step> steps;
    } cases[] = {
        // 100: a narrower text changes nothing, wider ones widen up to 200.
        {"nominal 100", 100, true, false, {{0, 10, 100}, {0, 20, 146}, {0, 10, 146}, {0, 40, 200}, {0, 80, 200}}},
        {"nominal 400", 400, true, false, {{0, 50, 400}, {0, 70, 496}, {0, 200, 600}}},
        // Fit to text: the first text sets the width, below the nominal too.
        {"fit to text", 100, true, true, {{0, 5, 41}, {0, 3, 41}, {0, 12, 90}, {0, 100, 200}}},
        {"no auto-size", 100, false, false, {{0, 40, 100}}},
    };
    for (const auto& c : cases) {
        ZEUI_EditList list(Width);
        list.InsertColumn("A", c.nominal, 0x2, c.autoSize, c.fit);
        list.InsertColumn("B", 100, 0x2, true, false);
        int row = -1;
        for (const Step& step : c.steps) {
            if (row < 0)
                row = list.InsertRow(Chars(step.chars), nullptr);
            else
                list.SetCellText(row, step.column, Chars(step.chars));
            EXPECT_EQ(list.Column(step.column).shown, step.shown) << c.name << " " << step.chars;
        }
    }

    // Once an editor opened, no text widens a column any more.
    ZEUI_EditList list(Width);
    list.InsertColumn("A", 100, 0x2, true, false);
    list.InsertRow(Chars(20), nullptr);
    list.EditorOpened();
    list.InsertRow(Chars(25), nullptr);
    EXPECT_EQ(list.Column(0).shown, 146);

    // A width set anew starts auto-sizing again from it.
    ZEUI_EditList fit(Width);
    fit.InsertColumn("A", 100, 0x2, true, true);
    fit.InsertRow(Chars(5), nullptr);
    fit.SetColumnWidth(0, 50);
    EXPECT_EQ(fit.Column(0).shown, 50);
    fit.SetCellText(0, 0, Chars(3));
    EXPECT_EQ(fit.Column(0).shown, 27);
}

// Rows given together are measured once per column, when a width is read:
// the column's longest text, wherever it came in the batch.
TEST(EditList, ABatchOfRowsIsMeasuredOncePerColumn)
{
    int measured = 0;
    ZEUI_EditList list([&](const std::string& text) {
        ++measured;
        return Width(text);
    });
    list.InsertColumn("A", 100, 0x2, true, false);
    list.InsertColumn("B", 100, 0x2, true, false);
    list.InsertColumn("C", 100, 0x2, false, false);
    for (int row = 0; row < 50; ++row) {
        list.InsertRow(Chars(row == 20 ? 24 : 10), nullptr);
        list.SetCellText(row, 1, Chars(row == 49 ? 18 : 5));
        list.SetCellText(row, 2, Chars(40));
    }
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(list.Column(0).shown, 174);
    EXPECT_EQ(list.Column(1).shown, 132);
    EXPECT_EQ(list.Column(2).shown, 100);
    EXPECT_EQ(measured, 2);
    // The next batch again once; "ä" is one character.
    for (int row = 0; row < 10; ++row)
        list.SetCellText(row, 1, row == 3 ? std::string(17, 'x') + "\xc3\xa4\xc3\xa4" : Chars(2));
    EXPECT_EQ(list.Column(1).shown, 139);
    EXPECT_EQ(measured, 3);
}

TEST(EditList, TextsWiderThanTheirCellAreCut)
{
    const struct {
        std::string text;
        int cell;
        std::string drawn;
    } cases[] = {
        {"abcdefghij", 100, "abcdefghij"},
        {"abcdefghij", 76, "abcdefghij"},  // 70 fits in 76 - 6
        {"abcdefghij", 50, "abc..."},  // 44 px: three characters and "..."
        {"abcdefghij", 10, "..."},  // no character fits
        {"", 0, ""},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 50,
         "\xc3\xa9\xc3\xa9\xc3\xa9..."},  // whole characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeui_elide(c.text, c.cell, Width), c.drawn) << c.text << " in " << c.cell;
}

TEST(EditList, ADropDownStartsOnTheFirstChoiceAfterTheFirstThatBeginsWithTheText)
{
    const std::vector<std::string> choices = {"Alpha", "beta", "Al", "ALPINE"};
    const struct {
        const char* text;
        int index;
    } cases[] = {
        {"al", 2},  // the second and later choices come first
        {"ALP", 3}, {"alph", 0},  // wraps round to the first
        {"B", 1},   {"x", -1},   {"", -1}, {"Alphabet", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeui_preselect(choices, c.text), c.index) << c.text;
    EXPECT_EQ(zeui_preselect({}, "a"), -1);
    EXPECT_EQ(zeui_preselect({"only"}, "ONLY"), 0);
    // Names in any script begin with the text but for case, as the
    // repository upper-cases them (whole characters; the sharp s is kept).
    const std::vector<std::string> names = {"GRÖßE", "äpfel", "Größte"};
    EXPECT_EQ(zeui_preselect(names, "GRÖ"), 2);
    EXPECT_EQ(zeui_preselect(names, "größe"), 0);
    EXPECT_EQ(zeui_preselect(names, "ÄP"), 1);
    EXPECT_EQ(zeui_preselect(names, "GROSS"), -1);
}

TEST(EditList, CellsOverrideTheirColumnsEditorAndMaskedCellsStartFromTheOwnersValue)
{
    ZEUI_EditList list(Width);
    list.InsertColumn("label", 100, 0x1, true, true);
    list.InsertColumn("value", 200, 0x2, true, true);
    for (int i = 0; i < 3; ++i)
        list.SetCellText(list.InsertRow("row" + std::to_string(i), nullptr), 1, "*");
    list.SetCellEditor(1, 1, 0x8);
    list.SetCellEditor(1, 1, 0x102);  // replaces the override
    list.SetCellEditor(2, 1, 0x1);
    EXPECT_EQ(list.FindCellEditor(0, 1), 0x2u);
    EXPECT_EQ(list.FindCellEditor(1, 1), 0x102u);
    EXPECT_FALSE(list.FindCellEditor(0, 2).has_value());
    EXPECT_FALSE(list.FindCellEditor(0, -1).has_value());
    EXPECT_TRUE(list.Editable(0, 1).has_value());
    EXPECT_FALSE(list.Editable(0, 0).has_value());  // read-only
    EXPECT_FALSE(list.Editable(2, 1).has_value());
    EXPECT_FALSE(list.Editable(3, 1).has_value());  // below the last row
    EXPECT_FALSE(list.Editable(-1, -1).has_value());

    list.SetValueText([](int row, int) { return "secret" + std::to_string(row); });
    EXPECT_EQ(list.CellText(1, 1), "*");
    EXPECT_EQ(list.EditorStartText(1, 1), "secret1");
    EXPECT_EQ(list.EditorStartText(0, 1), "*");

    list.ResetColumn(1);
    EXPECT_EQ(list.FindCellEditor(1, 1), 0u);
    EXPECT_FALSE(list.SetCellText(5, 1, "x"));
    list.SetColumnEditor(7, 0x2);  // outside: nothing
    EXPECT_EQ(list.ColumnCount(), 2);
}
