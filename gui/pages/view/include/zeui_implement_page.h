// The Implement tab (template 164): the implementation files in the
// editable list (title, location; only the location cell opens an edit)
// under what the page says when the analysis plans none, and Generate
// Files, bound to the page's logic (zeui_implement.h).
#pragma once

#include <string>

#include "zeqtui_window.h"
#include "zeui_edit_list_ctrl.h"
#include "zeui_implement.h"
#include "zeui_view.h"

class QLabel;

class ZEUI_ImplementPage : public zeqtui::Page, public ZEUI_WorkPage {
public:
    // defaultDirectory: where the files go when the settings name no
    // directory ("": the working directory).
    ZEUI_ImplementPage(ZEUI_Document& document, const std::string& defaultDirectory, QWidget* parent);
    ~ZEUI_ImplementPage() override;

    ZEUI_ImplementLogic& Logic() { return m_logic; }
    ZEUI_EditListCtrl& List() { return *m_ctrl; }
    // What the page says above the list when the analysis plans no files
    // (hidden otherwise: ZEUI_ImplementLogic::NoticeText).
    QLabel* NoticeLabel() const { return m_notice; }
    void RefreshIfStale() override;
    // Generate Files (button 1203): an open location editor is taken over
    // first (a refused name keeps it open and writes nothing).
    void OnGenerateFiles();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool EndCellEdit();
    void Reload();

    ZEUI_Document& m_document;
    ZEUI_EditListCtrl* m_ctrl;
    QLabel* m_notice;
    ZEUI_ImplementLogic m_logic;
    bool m_shown = false;
};
