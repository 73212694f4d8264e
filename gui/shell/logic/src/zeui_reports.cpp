// The two reports (see zeui_reports.h).
#include "zeui_reports.h"

#include "zeau_audit.h"
#include "zefl_beside.h"
#include "zeob_tunesession.h"
#include "zeui_command.h"
#include "zeui_document.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeut_workbench.h"

// Each report is written beside the chosen file and takes its place only
// once complete, owner-only: a failed report leaves no file, and the file
// chooser has asked before an existing file is replaced.
namespace {

constexpr uint32_t kQuestion = ZEUI_MB_OK | ZEUI_MB_CANCEL | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS;

}  // namespace

long zeui_section_word(const std::function<bool(int box)>& ticked)
{
    long word = 0;
    for (const ZEUI_ReportSection& s : ZEUI_REPORT_SECTIONS) {
        if (ticked(s.box))
            word |= s.bit;
    }
    return word;
}

bool zeui_analysis_report(ZEOB_Tunesession& session, const ZEUI_ChooseFile& choose)
{
    // Any process, not only an analysis: a report must not read what a
    // running collection is writing.
    if (ZEUI_Document::IsProcessRunning(true))
        return false;
    const zeobts_status_t status = session.Analysis_status();
    if ((status == ZEOBTS_INCOMPLETE || status == ZEOBTS_INVALID) &&
        zeui_message(ZEUI_MSG_ANALYSIS_INCOMPLETE, kQuestion) != ZEUI_ID_OK)
        return false;
    if (session.RejectedRecommendationCount() != 0 &&
        zeui_message(ZEUI_MSG_ANALYSIS_REJECTIONS, kQuestion) != ZEUI_ID_OK)
        return false;
    bool written = false;
    ZEUI_Command(ZEUI_MSG_CTX_ANALYSIS_REPORT).Run([&] {
        const std::optional<std::string> file = choose();
        if (!file)
            return;
        ZEUI_RunningProcess report(ZEUI_PROCESS_ANALYSIS_REPORT);
        ZEAU_Audit audit;
        audit.Id(session.Id());
        zeut_wip_message(ZEUI_MSG_ANALYSIS_REPORT_PROGRESS, file->c_str());
        ZEFL_BesideFile out(*file);
        out.Write([&](const std::string& temp) { audit.Report(ZEST_String(temp.c_str())); });
        out.Publish(true);
        zeut_wip_message(ZEUI_MSG_DONE);
        written = true;
    });
    return written;
}

bool zeui_session_data_report(ZEOB_Tunesession& session, const ZEUI_ChooseFile& choose,
                              const std::function<long()>& sections)
{
    if (ZEUI_Document::IsProcessRunning(true))
        return false;
    bool written = false;
    ZEUI_Command(ZEUI_MSG_CTX_SESSION_REPORT).Run([&] {
        const std::optional<std::string> file = choose();
        if (!file)
            return;
        ZEUI_RunningProcess report(ZEUI_PROCESS_SESSION_REPORT);
        zeut_wip_message(ZEUI_MSG_SESSION_REPORT_PROGRESS, file->c_str());
        ZEFL_BesideFile out(*file);
        out.Write([&](const std::string& temp) { session.Session_Data_Report(ZEST_String(temp.c_str()), sections()); });
        out.Publish(true);
        zeut_wip_message(ZEUI_MSG_DONE);
        written = true;
    });
    return written;
}
