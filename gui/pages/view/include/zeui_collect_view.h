// The Collect tab's window and the option pages' windows over their logic
// (zeui_collect.h, zeui_collect_options.h); the Setup Collection sheet's
// window, which makes the pages' windows, is zeui_collect_sheet_view.h:
// - ZEUI_CollectOptionsView: an option page's window (templates 280-284):
//   shows what the page's logic says of each control (enabled, checked,
//   text, list items and selection), the status line with the ready or
//   not-ready indicator beside it, and passes the user's clicks, edits and
//   selections to the logic. A page with controls of its own (trees)
//   derives from it and adds them.
// - ZEUI_CollectPage: the Collect tab (template 161).
#pragma once

#include <functional>
#include <memory>

#include "zeqtui_window.h"
#include "zeui_collect.h"
#include "zeui_view.h"

class QLabel;

class ZEUI_CollectOptionsView : public zeqtui::Page {
public:
    ZEUI_CollectOptionsView(ZEUI_CollectOptionsPage& logic, QWidget* parent = nullptr);
    ~ZEUI_CollectOptionsView() override;

    ZEUI_CollectOptionsPage& Logic() const { return m_logic; }
    // Shows the logic's state in the controls.
    virtual void Sync();

    // The first activation tells the logic the page is shown; after a
    // refusal the control to blame gets the focus with its text selected.
    bool onSetActive() override;
    // Every control is read by the logic as the user changes it.
    bool onKillActive() override { return true; }

    QLabel* ReadyIcon() const { return m_ready; }
    QLabel* NotReadyIcon() const { return m_notReady; }

private:
    void AddIndicators();
    void Bind();

    ZEUI_CollectOptionsPage& m_logic;
    QLabel* m_ready = nullptr;
    QLabel* m_notReady = nullptr;
    bool m_syncing = false;
};

class ZEUI_CollectPage : public zeqtui::Page, public ZEUI_WorkPage {
public:
    // logon: what the duration collector logs on with (null: nothing).
    ZEUI_CollectPage(ZEUI_Document& document, ZEUI_CollectLogic::LogonSource logon, QWidget* parent);
    ~ZEUI_CollectPage() override;

    ZEUI_CollectLogic& Logic() { return m_logic; }
    void RefreshIfStale() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Sync();

    ZEUI_CollectLogic m_logic;
    bool m_shown = false;
};

// The windows of the Collect tab's sheet: the file chooser of Select... and
// the environment's manual input dialog.
ZEUI_CollectDialogs zeui_collect_dialogs();
