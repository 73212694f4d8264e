// The Analyze tab (template 166): the session's status report in a
// fixed-pitch read-only box, the last analysis date, Perform Analysis and
// View Control Parameters, bound to the page's logic (zeui_analysis.h).
#pragma once

#include <QFont>

#include "zeqtui_window.h"
#include "zeui_analysis.h"
#include "zeui_pages.h"
#include "zeui_view.h"

class ZEUI_AnalysisPage : public zeqtui::Page, public ZEUI_WorkPage {
public:
    // rules: what Perform Analysis runs in; show: what View Control
    // Parameters shows (null: the button stays disabled).
    ZEUI_AnalysisPage(ZEUI_Document& document, ZEUI_AnalysisLogic::RulesScope rules, ZEUI_ControlParameters show,
                      QWidget* parent);
    ~ZEUI_AnalysisPage() override;

    ZEUI_AnalysisLogic& Logic() { return m_logic; }
    // Reloads when the document marked the page stale (after its first
    // display; the first display loads it anyway).
    void RefreshIfStale() override;
    // The status report's font: made once, kept across reloads.
    const QFont& StatusFont() const { return m_font; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Sync();

    ZEUI_AnalysisLogic m_logic;
    const ZEUI_ControlParameters m_controlParameters;
    QFont m_font;
    bool m_shown = false;
};
