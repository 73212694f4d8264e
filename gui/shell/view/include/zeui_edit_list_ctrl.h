// The editable list control: a report view over the logic's list state
// (ZEUI_EditList: one item model, one delegate that paints each row's cells
// cut with "..." to their columns) and one in-place editor at a time, opened
// over the current cell by its flags: a single-line edit (masked for 0x100),
// a multi-line edit with its confirm button below, a drop-down list, a list
// box.
//
// The control never decides whether a value is valid. When an edit has to
// end (Enter in a single-line edit, a drop-down or a list box, the confirm
// button, a click elsewhere in the list, scrolling) it asks its owner
// (onEndEdit): the owner commits the value and closes the editor
// (SetCellTextAndClose / CloseEditor) and answers true, or reports the
// refusal, reopens the editor with the typed text (ReopenEditor) and answers
// false; a refused click is ignored whole. The owner opens editors from its
// click handler (onClick) with EditCurrentCell.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include "zeui_edit_list.h"

class QPushButton;
class ZEUI_EditListModel;

class ZEUI_EditListCtrl : public QTreeView {
public:
    // The control replaces the template's list view in owner (the page or
    // dialog whose controls the editors sit among).
    explicit ZEUI_EditListCtrl(QWidget* owner);
    ~ZEUI_EditListCtrl() override;

    ZEUI_EditList& List() { return m_list; }
    const ZEUI_EditList& List() const { return m_list; }
    // Shows the list's rows and columns again after the logic changed
    // them (Rows: rows came or went; Cells: texts or widths changed).
    void SyncRows();
    void SyncCells();

    // The owner's answer to the end-edit request; its click handler.
    std::function<bool()> onEndEdit;
    std::function<void()> onClick;
    // Escape in the editor: the owner gives the edit up (CloseEditor, the
    // cell keeping its text). Without it Escape does nothing.
    std::function<void()> onCancelEdit;

    // ---- Editing.
    bool IsEditing() const { return m_editing; }
    // Opens the editor of the current cell on the cell's text (a masked
    // cell's: the owner's value). Before the list is shown the editor
    // opens once it is.
    void EditCurrentCell();
    void OpenEditor(int row, int column, const std::string& startText);
    // The open editor's value: 7083 with the text of an edit or the chosen
    // entry of a drop-down; -1 for a drop-down with no entry chosen and for
    // a list box (nothing to read).
    long EditorText(std::string* text) const;
    void SetCellTextAndClose(const std::string& text);
    void CloseEditor();
    // Closes the editor and opens it again on the same cell with what was
    // typed.
    void ReopenEditor();
    // The editor widget (null when none is open), for tests.
    QWidget* Editor() const { return m_editor; }
    QPushButton* ConfirmButton() const { return m_confirm; }
    // Sends the end-edit request as the control does (true when no editor
    // is open).
    bool RequestEndEdit();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceEditor();
    void ApplyWidths();

    ZEUI_EditList m_list;
    std::unique_ptr<ZEUI_EditListModel> m_model;
    QWidget* m_owner;
    bool m_editing = false;
    unsigned m_flags = 0;
    int m_pendingRow = -1;
    int m_pendingColumn = -1;
    std::string m_pendingText;
    bool m_syncing = false;
    bool m_opening = false;
    QPointer<QWidget> m_editor;
    QPointer<QPushButton> m_confirm;
};
