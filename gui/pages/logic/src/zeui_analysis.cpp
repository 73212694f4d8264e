// The Analyze page's logic (see zeui_analysis.h).
#include "zeui_analysis.h"

#include "zedt_date.h"
#include "zemm_message.h"
#include "zess_analysis.h"
#include "zeui_document.h"
#include "zeui_guarded_step.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_pages_msgids.h"
#include "zeui_process.h"
#include "zeut_workbench.h"
#include "zevd_validate.h"
#include "zewk_msgids.h"

namespace {

std::string Text(long id, const ZEST_Arg& a1 = ZEST_Arg())
{
    return std::string(zeui_message_text(id, a1).View());
}

// The requests the run left out because their statements name what the
// repository no longer holds: one pending message each.
long RequestsLeftOut()
{
    long count = 0;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        if (ZEMM_Message::Pending(i)->Id() == ZEWK_MSG_REQUEST_LEFT_OUT)
            ++count;
    return count;
}

}  // namespace

std::string zeui_analysis_date_text(const std::string& date, zeobts_status_t status)
{
    const std::string shown = date == ZEDT_Date::MissingDateText().View() ? Text(ZEUI_MSG_NEVER_ANALYSED) : date;
    switch (status) {
    case ZEOBTS_INCOMPLETE: return Text(ZEUI_MSG_DATE_INCOMPLETE, shown.c_str());
    case ZEOBTS_INVALID:
        return date == ZEDT_Date::MissingDateText().View() ? shown : Text(ZEUI_MSG_DATE_INVALID, shown.c_str());
    default: return shown;
    }
}

ZEUI_AnalysisLogic::ZEUI_AnalysisLogic(ZEUI_Document& document, RulesScope rules)
    : m_document(document), m_rules(std::move(rules))
{ }

void ZEUI_AnalysisLogic::Changed()
{
    if (m_changed)
        m_changed();
}

void ZEUI_AnalysisLogic::ShowLastAnalysisDate()
{
    ZEOB_Tunesession& session = m_document.Session();
    m_date = zeui_analysis_date_text(std::string(session.LastAnalysisDate().View()), session.Analysis_status());
}

void ZEUI_AnalysisLogic::ReadStatus()
{
    zeui_guarded_step(ZEUI_MSG_CTX_STATUS, [&] {
        ZEOB_Tunesession& session = m_document.Session();
        session.SelectById();
        session.DisplayStatus();
        m_status = std::string(session.Displaybuffer().View());
        // What the last complete run found, so that a run without
        // recommendations says so here too.
        if (session.Analysis_status() == ZEOBTS_COMPLETE) {
            const long findings = ZEVD_Validate::FindingCount(session.Id());
            m_status = "\n" +
                (findings == 0 ? Text(ZEUI_MSG_ANALYSIS_FOUND_NONE)
                               : Text(ZEUI_MSG_ANALYSIS_FOUND, ZEST_Arg(findings))) +
                "\n" + m_status;
        }
    });
}

void ZEUI_AnalysisLogic::Init()
{
    m_document.ClearStale(zeres::dlg::kAnalyzePage);
    ReadStatus();
    ShowLastAnalysisDate();
    Changed();
}

bool ZEUI_AnalysisLogic::RefreshIfStale()
{
    if (!m_document.Stale(zeres::dlg::kAnalyzePage))
        return false;
    Init();
    return true;
}

void ZEUI_AnalysisLogic::PerformAnalysis()
{
    if (!m_buttonsEnabled || ZEUI_Document::IsProcessRunning(true))
        return;
    ZEOB_Tunesession& session = m_document.Session();
    long collecting = 0;
    if (zeui_guarded_step(ZEUI_MSG_CTX_COLLECTOR, [&] { collecting = session.InstDurationCollRunning(); }) !=
        ZEUI_StepOutcome::Succeeded)
        return;
    if (collecting != 0) {
        zeui_message(ZEUI_MSG_COLLECTOR_RUNNING, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
        return;
    }
    if (m_date != Text(ZEUI_MSG_NEVER_ANALYSED) &&
        zeui_message(ZEUI_MSG_ANALYSE_AGAIN, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_EXCLAMATION) != ZEUI_ID_YES)
        return;
    m_buttonsEnabled = false;
    m_date = Text(ZEUI_MSG_ANALYSING);
    Changed();
    ZEUI_StepOutcome outcome = ZEUI_StepOutcome::Failed;
    {
        ZEUI_RunningProcess analysis(ZEUI_PROCESS_ANALYSIS);
        const long id = session.Id();
        long leftOut = 0;
        // Retry runs the whole analysis again; a failure or a cancel keeps
        // the last findings with their reject count.
        outcome = zeui_guarded_step(ZEUI_MSG_CTX_ANALYSIS, [&] {
            const std::shared_ptr<void> rules = m_rules ? m_rules() : nullptr;
            ZEMM_Message::Purge();
            zess_perform_analysis(id);
            leftOut = RequestsLeftOut();
        });
        // The session as the run left it: the label says how far it got,
        // and the status report shows the collection dates stored now
        // (another window may have collected since the page was built).
        ReadStatus();
        ShowLastAnalysisDate();
        m_buttonsEnabled = true;
        Changed();
        if (outcome != ZEUI_StepOutcome::Failed) {
            zeui_guarded_step(ZEUI_MSG_CTX_ANALYSIS, [] { zeut_wip_message(ZEUI_MSG_DONE); });
            m_document.MarkPagesStale(zeres::dlg::kAnalyzePage);
        }
        // The run went through without them: say which and what to do (the
        // details hold one message per request).
        if (outcome == ZEUI_StepOutcome::Succeeded && leftOut > 0)
            zeui_message(ZEUI_MSG_REQUESTS_LEFT_OUT, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION, leftOut);
        else if (leftOut > 0)
            ZEMM_Message::Purge();
    }
}
