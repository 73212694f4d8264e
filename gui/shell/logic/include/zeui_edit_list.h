// The editable list's state and rules, without windows: its columns with
// their editor flags (per column, overridden per cell), widths and sizing
// switches, its rows of texts with one datum each, the current cell, the
// choices a drop-down or list box offers, and the rules the control follows:
// which editor a cell opens, how a column widens for a text, how a text too
// wide for its cell is cut, which choice a drop-down starts on.
//
// The view's list control (gui/shell/view/include/zeui_edit_list_ctrl.h)
// shows one of these and opens the editors over its cells; the pages that
// own a list (attributes, rules) work on this state, so their logic runs in
// a test without a display.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Editor flags of a column or a cell (the attribute descriptors' flag word
// uses the same bits).
inline constexpr unsigned ZEUI_EDIT_READONLY = 0x1;  // no typing; with 0x8 a list box
inline constexpr unsigned ZEUI_EDIT_SINGLE = 0x2;  // single-line edit
inline constexpr unsigned ZEUI_EDIT_MULTI = 0x4;  // multi-line edit with a confirm button
inline constexpr unsigned ZEUI_EDIT_CHOICE = 0x8;  // drop-down list (list box with 0x1)
inline constexpr unsigned ZEUI_EDIT_MASKED = 0x100;  // the cell shows a mask; the edit hides what is typed

// The editor a cell with these flags opens. An edit wins over a choice.
enum class ZEUI_EditorKind { None, Edit, MultiLineEdit, DropDown, ListBox };
ZEUI_EditorKind zeui_editor_kind(unsigned flags);

// The widest a column grows for its texts, and the margin added to a
// text's width.
inline constexpr int ZEUI_EDIT_LIST_MAX_WIDTH = 600;
inline constexpr int ZEUI_EDIT_LIST_TEXT_MARGIN = 6;

// The width of a text in the list's font, in pixels.
using ZEUI_TextWidth = std::function<int(const std::string& text)>;

// The text drawn in a cell of that width: the text when it fits in width - 6,
// else as many leading characters (whole UTF-8 characters) as fit with
// "..." after them; "..." alone when none does.
std::string zeui_elide(const std::string& text, int cellWidth, const ZEUI_TextWidth& width);

// The choice a drop-down starts on: the first choice that begins with the
// cell's text (letter case ignored, ASCII), searched from the second choice
// on and wrapping round to the first; -1 when none does or the text is
// empty.
int zeui_preselect(const std::vector<std::string>& choices, const std::string& cellText);

struct ZEUI_EditListColumn {
    std::string title;
    unsigned flags = 0;  // the column's default editor flags
    std::map<int, unsigned> cells;  // per-row overrides
    int nominal = 0;  // the width given
    int current = 0;  // the width auto-sizing reached (0 at first for a fit-to-text column)
    int shown = 0;  // the width the list shows
    bool autoSize = false;
    bool fitToText = false;
};

class ZEUI_EditList {
public:
    explicit ZEUI_EditList(ZEUI_TextWidth width);

    // The width of a text as the list measures its cells' texts.
    int TextWidth(const std::string& text) const { return m_width(text); }

    // ---- Columns. Calls with a column outside the list do nothing.
    int InsertColumn(const std::string& title, int nominal, unsigned flags, bool autoSize, bool fitToText);
    void SetColumnSizing(int column, bool autoSize, bool fitToText);
    // A width not 0 becomes the nominal width; the list shows the nominal
    // width; auto-sizing starts again from it (from 0 when fit-to-text).
    void SetColumnWidth(int column, int width);
    void SetColumnEditor(int column, unsigned flags);
    void SetCellEditor(int row, int column, unsigned flags);
    // Forgets the column's overrides; its default flags become 0.
    void ResetColumn(int column);
    // The cell's editor flags (its override, else the column's); nothing
    // for a column outside the list.
    std::optional<unsigned> FindCellEditor(int row, int column) const;
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    // The column, its widths settled for every text given so far.
    const ZEUI_EditListColumn& Column(int column) const
    {
        SettleWidths();
        return m_columns.at(column);
    }

    // ---- Rows.
    // Appends a row with the text of column 0 and its datum; the column
    // widens for the text. Answers the row.
    int InsertRow(const std::string& text, void* data);
    // The cell's text; its column widens for it. False outside the list.
    bool SetCellText(int row, int column, const std::string& text);
    const std::string& CellText(int row, int column) const;
    void* RowData(int row) const;
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    void DeleteAllRows();

    // ---- Editing.
    // The current cell (-1, -1 when none).
    int CurrentRow() const { return m_row; }
    int CurrentColumn() const { return m_column; }
    void SetCurrentCell(int row, int column);
    // The cell's editor flags when it opens an editor; nothing when it is
    // outside the list or opens none.
    std::optional<unsigned> Editable(int row, int column) const;
    // An editor opened: columns no longer widen, ever.
    void EditorOpened()
    {
        SettleWidths();
        m_autoSize = false;
    }
    bool AutoSizing() const { return m_autoSize; }
    // The choices the next drop-down or list box offers (the owner fills
    // them before it opens; emptied when it closes).
    std::vector<std::string>& Choices() { return m_choices; }
    // The text an editor starts from: the cell's text, or for a masked cell
    // the owner's value (set with SetValueText).
    std::string EditorStartText(int row, int column) const;
    void SetValueText(std::function<std::string(int row, int column)> valueText) { m_valueText = std::move(valueText); }

    // Widens the column for text (see the rules in the source). The texts
    // given between two readings of the widths are a batch: each column
    // widens for its batch's longest text (in characters), measured once
    // when its width is read next.
    void AutoSize(int column, const std::string& text);

private:
    // Measures each column's longest texts of the batch and widens it for
    // the widest of them.
    void SettleWidths() const;
    void Widen(ZEUI_EditListColumn& c, int textWidth) const;

    ZEUI_TextWidth m_width;
    // Widths settle lazily, also on a const reading.
    mutable std::vector<ZEUI_EditListColumn> m_columns;
    // Per column: the batch's longest texts not measured yet, each with its
    // length in characters. In a proportional face a text a few characters
    // shorter can be the wider one ("Maximum transactions" and "Initial
    // transactions"): every text within a quarter of the longest is kept,
    // at most kWidestCandidates of them.
    static constexpr std::size_t kWidestCandidates = 16;
    struct Widest {
        std::vector<std::pair<std::string, long>> texts;
        long longest = -1;
    };
    mutable std::vector<Widest> m_widest;
    struct Row {
        std::vector<std::string> texts;
        void* data = nullptr;
    };
    std::vector<Row> m_rows;
    int m_row = -1;
    int m_column = -1;
    bool m_autoSize = true;
    std::vector<std::string> m_choices;
    std::function<std::string(int, int)> m_valueText;
};
