// The editable list's state and rules (see zeui_edit_list.h).
#include "zeui_edit_list.h"

#include <algorithm>

#include "zest_utf8.h"

// Keeps the rows, column widths and editor flags of an editable list, measuring text through the
// function given to the constructor. Inserting a row or setting a cell hands the text to AutoSize,
// which only collects the likely widest texts of a column; SettleWidths measures them later and
// Widen applies the result. FindCellEditor lets a cell's own flags replace its column's, and
// Editable and EditorStartText build on its answer. The two free functions for eliding a text and
// preselecting a choice use no list state.
ZEUI_EditorKind zeui_editor_kind(unsigned flags)
{
    // The edit bits win over the choice bit, and MULTI wins over SINGLE when both are set.
    // READONLY matters here only for a choice, where it gives a list box instead of a drop-down.
    if (flags & (ZEUI_EDIT_SINGLE | ZEUI_EDIT_MULTI))
        return flags & ZEUI_EDIT_MULTI ? ZEUI_EditorKind::MultiLineEdit : ZEUI_EditorKind::Edit;
    if (flags & ZEUI_EDIT_CHOICE)
        return flags & ZEUI_EDIT_READONLY ? ZEUI_EditorKind::ListBox : ZEUI_EditorKind::DropDown;
    return ZEUI_EditorKind::None;
}

std::string zeui_elide(const std::string& text, int cellWidth, const ZEUI_TextWidth& width)
{
    // Widen adds this same margin to a measured text, so a column widened to exactly fit its text
    // shows it whole.
    const int available = cellWidth - ZEUI_EDIT_LIST_TEXT_MARGIN;
    if (text.empty() || width(text) <= available)
        return text;
    // Drop whole characters from the end until the rest and "..." fit.
    std::string kept = text;
    // When not even one character fits beside the dots, the loop runs until nothing is kept and
    // the result is the bare "...".
    while (!kept.empty()) {
        std::size_t end = kept.size() - 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back over them to the
        // lead byte removes a character such as C3 A9 as a whole instead of leaving half of it.
        while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80)
            --end;
        kept.resize(end);
        if (width(kept + "...") <= available)
            break;
    }
    return kept + "...";
}

int zeui_preselect(const std::vector<std::string>& choices, const std::string& cellText)
{
    const int count = static_cast<int>(choices.size());
    if (cellText.empty() || count == 0)
        return -1;
    // The modulo puts choice 0 last: three choices are tried in the order 1, 2, 0. The first
    // choice is therefore picked only when no other one starts with the cell's text.
    for (int step = 1; step <= count; ++step) {
        const int i = step % count;
        if (zest_utf8::StartsWithNoCase(choices[i], cellText))
            return i;
    }
    return -1;
}

ZEUI_EditList::ZEUI_EditList(ZEUI_TextWidth width) : m_width(std::move(width)) { }

int ZEUI_EditList::InsertColumn(const std::string& title, int nominal, unsigned flags, bool autoSize, bool fitToText)
{
    ZEUI_EditListColumn column;
    column.title = title;
    column.flags = flags;
    column.nominal = nominal;
    // current is the width the texts have reached, shown the one in effect. For a fit-to-text
    // column they differ until its first text is measured.
    column.current = fitToText ? 0 : nominal;
    column.shown = nominal;
    column.autoSize = autoSize;
    column.fitToText = fitToText;
    m_columns.push_back(std::move(column));
    // Rows already present get an empty text for the new column, so SetCellText can index them by
    // a checked column number alone.
    for (Row& row : m_rows)
        row.texts.resize(m_columns.size());
    return ColumnCount() - 1;
}

void ZEUI_EditList::SetColumnSizing(int column, bool autoSize, bool fitToText)
{
    // Texts collected so far are measured first; settled later, they would widen the column again
    // after current is reset below.
    SettleWidths();
    if (column < 0 || column >= ColumnCount())
        return;
    ZEUI_EditListColumn& c = m_columns[column];
    c.autoSize = autoSize;
    c.fitToText = fitToText;
    if (!fitToText)
        c.current = c.nominal;
}

void ZEUI_EditList::SetColumnWidth(int column, int width)
{
    SettleWidths();
    if (column < 0 || column >= ColumnCount())
        return;
    ZEUI_EditListColumn& c = m_columns[column];
    // A width of 0 keeps the nominal width and only undoes the widening: an ordinary column of
    // nominal 80 that had grown to 140 goes back to 80.
    if (width != 0)
        c.nominal = width;
    c.current = c.fitToText ? 0 : c.nominal;
    c.shown = c.nominal;
}

void ZEUI_EditList::SetColumnEditor(int column, unsigned flags)
{
    if (column >= 0 && column < ColumnCount())
        m_columns[column].flags = flags;
}

void ZEUI_EditList::SetCellEditor(int row, int column, unsigned flags)
{
    // The row is not checked, so flags may be set before the row exists. They are kept by row
    // number, and DeleteAllRows leaves them in place.
    if (column >= 0 && column < ColumnCount())
        m_columns[column].cells[row] = flags;
}

void ZEUI_EditList::ResetColumn(int column)
{
    if (column < 0 || column >= ColumnCount())
        return;
    m_columns[column].cells.clear();
    m_columns[column].flags = 0;
}

std::optional<unsigned> ZEUI_EditList::FindCellEditor(int row, int column) const
{
    if (column < 0 || column >= ColumnCount())
        return std::nullopt;
    const ZEUI_EditListColumn& c = m_columns[column];
    const auto cell = c.cells.find(row);
    // A cell's own entry wins even when its flags are 0, which makes one cell of an editable
    // column not editable.
    return cell != c.cells.end() ? cell->second : c.flags;
}

// Widening: nothing once an editor has opened, for a column that does not
// auto-size or has reached 600 or twice its nominal width; else the text's
// width plus 6, at most twice the nominal width and 600, when that is more
// than the column reached. Columns never shrink here; a fit-to-text column
// starts from 0, so its first text sets its width even below the nominal.
// The texts are only kept here when they are among the longest of their
// column's batch (within a quarter of the longest); SettleWidths measures
// them.
void ZEUI_EditList::AutoSize(int column, const std::string& text)
{
    if (!m_autoSize || column < 0 || column >= ColumnCount())
        return;
    const ZEUI_EditListColumn& c = m_columns[column];
    if (!c.autoSize || c.current == ZEUI_EDIT_LIST_MAX_WIDTH || c.current == 2 * c.nominal)
        return;
    if (m_widest.size() < m_columns.size())
        m_widest.resize(m_columns.size());
    // Counting characters replaces measuring at this stage, so m_width is not called for each text
    // added.
    long characters = 0;
    for (const char ch : text)
        characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
    Widest& widest = m_widest[static_cast<std::size_t>(column)];
    // With a longest text of 20 characters, 15 still qualify (60 >= 60) and 14 do not (56 < 60).
    // The slack is there because a text with fewer characters can be the wider one in a
    // proportional font.
    const auto within = [](long chars, long longest) { return 4 * chars >= 3 * longest; };
    if (characters > widest.longest) {
        widest.longest = characters;
        // A new longest text raises the bar, so candidates that no longer reach it are dropped.
        std::erase_if(widest.texts, [&](const auto& t) { return !within(t.second, characters); });
    } else if (!within(characters, widest.longest)) {
        return;
    }
    const bool known =
        std::any_of(widest.texts.begin(), widest.texts.end(), [&](const auto& t) { return t.first == text; });
    if (known)
        return;
    if (widest.texts.size() == kWidestCandidates) {
        // Full: the shortest candidate gives way to a longer text.
        auto shortest = std::min_element(widest.texts.begin(), widest.texts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
        if (shortest->second >= characters)
            return;
        *shortest = {text, characters};
    } else {
        widest.texts.emplace_back(text, characters);
    }
}

void ZEUI_EditList::SettleWidths() const
{
    for (std::size_t i = 0; i < m_widest.size() && i < m_columns.size(); ++i) {
        Widest& widest = m_widest[i];
        if (widest.texts.empty())
            continue;
        int width = 0;
        for (const auto& [text, chars] : widest.texts)
            width = std::max(width, m_width(text));
        Widen(m_columns[i], width);
        // Clears the longest count as well, so the next batch is judged on its own and a call
        // without new texts does nothing.
        widest = Widest();
    }
}

void ZEUI_EditList::Widen(ZEUI_EditListColumn& c, int textWidth) const
{
    const int wanted = textWidth + ZEUI_EDIT_LIST_TEXT_MARGIN;
    if (wanted <= c.current)
        return;
    // With a nominal width of 100, a text of 150 asks for 156 and gets it, while a text of 230
    // asks for 236 and gets 200.
    const int width = std::min({wanted, 2 * c.nominal, ZEUI_EDIT_LIST_MAX_WIDTH});
    if (width > c.current) {
        c.current = width;
        c.shown = width;
    }
}

int ZEUI_EditList::InsertRow(const std::string& text, void* data)
{
    AutoSize(0, text);
    Row row;
    // One place is made even before there are columns, because the row's text goes into place 0.
    row.texts.resize(std::max(ColumnCount(), 1));
    row.texts[0] = text;
    row.data = data;
    m_rows.push_back(std::move(row));
    return RowCount() - 1;
}

bool ZEUI_EditList::SetCellText(int row, int column, const std::string& text)
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return false;
    AutoSize(column, text);
    m_rows[row].texts[column] = text;
    return true;
}

const std::string& ZEUI_EditList::CellText(int row, int column) const
{
    static const std::string kNone;
    // The row's own number of texts is the limit, not ColumnCount, so a row inserted before the
    // first column can still be read at column 0.
    if (row < 0 || row >= RowCount() || column < 0 || column >= static_cast<int>(m_rows[row].texts.size()))
        return kNone;
    return m_rows[row].texts[column];
}

void* ZEUI_EditList::RowData(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[row].data : nullptr;
}

void ZEUI_EditList::DeleteAllRows()
{
    m_rows.clear();
    m_row = -1;
    m_column = -1;
}

void ZEUI_EditList::SetCurrentCell(int row, int column)
{
    m_row = row;
    m_column = column;
}

std::optional<unsigned> ZEUI_EditList::Editable(int row, int column) const
{
    // The row has to be checked here, since FindCellEditor answers for row numbers that do not
    // exist.
    if (row < 0 || row >= RowCount())
        return std::nullopt;
    const std::optional<unsigned> flags = FindCellEditor(row, column);
    if (!flags || zeui_editor_kind(*flags) == ZEUI_EditorKind::None)
        return std::nullopt;
    return flags;
}

std::string ZEUI_EditList::EditorStartText(int row, int column) const
{
    const std::optional<unsigned> flags = FindCellEditor(row, column);
    // The editor of a masked cell starts with what m_valueText returns rather than the text in the
    // list; without that function the list's text is used.
    if (flags && (*flags & ZEUI_EDIT_MASKED) && m_valueText)
        return m_valueText(row, column);
    return CellText(row, column);
}
