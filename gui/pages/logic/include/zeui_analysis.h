// The Analyze page's logic: the session's status report and the last
// analysis date it shows, and Perform Analysis, the analysis run of the
// model (zess_perform_analysis, as the tuning road runs it) as the page's
// sequence of guarded steps with its checks before and its marks after.
//
// The page holds no window: the view binds the status text, the date label
// and the two buttons (Perform Analysis, View Control Parameters) to what
// this class says, and is told (Changed) whenever that changes, also in the
// middle of a run, while the progress callback pumps the events.
//
// Decisions:
// - Nothing here writes the base rule analysis_enabled: base rules belong
//   to the Default Rules sheet, and an action on one session never changes
//   what every session reads.
// - The run stores the analysis status 1 (incomplete) before the rules run
//   and 2 only after they ran to their end (zess_perform_analysis): after a
//   failure or a cancel the label says the analysis is incomplete, and the
//   implementation files are never made from a half-run analysis.
// - Refused while any process runs (not only a collection): a run must not
//   start inside another action's pumping.
// - A run that left out requests whose statements name tables or columns
//   no longer in the repository (the model's message 9181 for each) ends
//   with message 23350, its details naming each request and what to do.
// - After a run the status report is read again with the session: the
//   collection dates are those stored now, also when another window
//   collected meanwhile.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "zeob_tunesession.h"

class ZEUI_Document;

// The date label's text for a session: message 23083 when the session was
// never analysed (with status 1, inside message 23059); else its last
// analysis date, inside message 23059 for status 1 and 23060 for status 3.
std::string zeui_analysis_date_text(const std::string& date, zeobts_status_t status);

class ZEUI_AnalysisLogic {
public:
    // What the analysis runs in: an object whose life sets the rule
    // settings of the run (the program's example rules when none are set)
    // and gives the previous ones back. Null: the settings as they are.
    using RulesScope = std::function<std::shared_ptr<void>()>;

    // rules: what the page's runs run in.
    explicit ZEUI_AnalysisLogic(ZEUI_Document& document, RulesScope rules = nullptr);

    // The page's first initialisation and every one after a change: the
    // session reloaded, its status report (80 columns) and the date label;
    // the document's mark of the page cleared.
    void Init();
    // Init when the document marked the Analyze page stale; clears the
    // mark. True when it reloaded.
    bool RefreshIfStale();
    // Perform Analysis (button 1148).
    void PerformAnalysis();

    const std::string& StatusText() const { return m_status; }
    const std::string& DateText() const { return m_date; }
    // Both buttons of the page: off while the analysis runs.
    bool ButtonsEnabled() const { return m_buttonsEnabled; }
    // Told after each change of the texts or the buttons.
    void OnChanged(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    void ShowLastAnalysisDate();
    void ReadStatus();
    void Changed();

    ZEUI_Document& m_document;
    const RulesScope m_rules;
    std::string m_status;
    std::string m_date;
    bool m_buttonsEnabled = true;
    std::function<void()> m_changed;
};
