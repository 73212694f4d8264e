// The two reports of the Report menu without their file dialogs: the
// sections of the session data report as check boxes and their word, the
// analysis report's questions, and each report written under the error
// pattern inside its running process. The caller hands over how a file is
// chosen (the view's file dialog; a test's answer), so a Retry of the
// pattern chooses again.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "zeres_ids.h"

class ZEOB_Tunesession;

// The session data report's sections: the bit the report takes and the
// check box of template 5029 that chooses it.
struct ZEUI_ReportSection {
    long bit;
    int box;
};
inline constexpr ZEUI_ReportSection ZEUI_REPORT_SECTIONS[9] = {
    {0x001, zeres::ctl::kReportDatabase},       {0x002, zeres::ctl::kReportInstance},
    {0x004, zeres::ctl::kReportSchema},         {0x008, zeres::ctl::kReportTablespace},
    {0x010, zeres::ctl::kReportPublicSynonyms}, {0x020, zeres::ctl::kReportDatabaseUsers},
    {0x040, zeres::ctl::kReportEnvironment},    {0x080, zeres::ctl::kReportWorkload},
    {0x100, zeres::ctl::kReportRules},
};

// The section word of the ticked boxes (`ticked(box)`): each ticked box
// sets its bit.
long zeui_section_word(const std::function<bool(int box)>& ticked);

// Chooses the report's file: nothing when the user cancelled.
using ZEUI_ChooseFile = std::function<std::optional<std::string>()>;

// The analysis report of the session: refused while any process runs
// (23020); 23138 asks when the analysis is incomplete (1) or invalid (3),
// 23139 when recommendations were rejected (Cancel at either: nothing);
// then under the pattern (context 23193): the file, the running process
// 23236, progress 23053, the audit report, progress 23040. True when
// written.
bool zeui_analysis_report(ZEOB_Tunesession& session, const ZEUI_ChooseFile& choose);

// The session data report: refused while any process runs (23020); under
// the pattern (context 23194): the file and the sections, the running
// process 23237, progress 23054, the report, progress 23040. `choose`
// answers the file; `sections` the word of the boxes it was chosen with.
bool zeui_session_data_report(ZEOB_Tunesession& session, const ZEUI_ChooseFile& choose,
                              const std::function<long()>& sections);
