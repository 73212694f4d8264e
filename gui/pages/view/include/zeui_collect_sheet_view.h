// The Setup Collection sheet's window over its logic (zeui_collect_sheet.h):
// ZEUI_CollectPropSheet, the sheet (caption 23049) with one window per page
// of its logic (the Schema page's with its trees, zeui_collect_schema_view.h;
// the others as every option page, zeui_collect_view.h), OK captioned 23107
// and enabled as the logic says; OK asks the logic, and a refusing page is
// shown with the control to blame focused and its text selected.
#pragma once

#include "zeqtui_sheet.h"
#include "zeui_collect_sheet.h"
#include "zeui_collect_view.h"

class QLabel;

class ZEUI_CollectPropSheet : public zeqtui::PropertySheet {
public:
    ZEUI_CollectPropSheet(ZEUI_CollectSheet& logic, QWidget* parent = nullptr);
    ~ZEUI_CollectPropSheet() override;

    ZEUI_CollectSheet& Logic() const { return m_logic; }
    ZEUI_CollectOptionsView* View(int index) const;
    // The line above the buttons that says, while Collect is disabled,
    // which page is not ready and why (empty otherwise).
    QLabel* NotReadyLine() const { return m_notReady; }

protected:
    // The pages apply in slot order; the first refusal is activated.
    void onOk() override;

private:
    void ShowReadiness();

    ZEUI_CollectSheet& m_logic;
    QLabel* m_notReady = nullptr;
};

// The Collect tab's sheet run modally (what Setup Collection shows).
bool zeui_run_collect_sheet(ZEUI_CollectSheet& sheet, QWidget* parent);
