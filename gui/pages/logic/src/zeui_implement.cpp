// The Implement page's logic (see zeui_implement.h).
#include "zeui_implement.h"

#include <algorithm>
#include <cassert>
#include <filesystem>

#include "zeex_exception.h"
#include "zeim_implement.h"
#include "zemm_message.h"
#include "zeob_tunesession.h"
#include "zeui_document.h"
#include "zeui_edit_list.h"
#include "zeui_guarded_step.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_pages_msgids.h"
#include "zeui_process.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

namespace {

constexpr int kColumnWidth = 240;
// Room beside a heading's text (its margins and the divider).
constexpr int kHeadingMargin = 16;

// The directory as the user reads it: absolute, without "." parts.
std::string Shown(const std::string& directory)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(directory, ec);
    return ec ? directory : absolute.lexically_normal().string();
}

}  // namespace

ZEUI_ImplementLogic::ZEUI_ImplementLogic(ZEUI_Document& document, ZEUI_EditList& list,
                                         const std::string& defaultDirectory)
    : m_document(document), m_list(list), m_defaultDirectory(defaultDirectory.empty() ? "." : defaultDirectory),
      m_generator(std::make_unique<ZEIM_Implement>())
{
    // The file's title widens to show whole (up to twice its width): the
    // titles name their database or instance at their end.
    m_list.InsertColumn(std::string(zeui_message_text(ZEUI_MSG_FILE_COLUMN).View()), kColumnWidth, ZEUI_EDIT_READONLY,
                        true, false);
    // The location's heading names the directory the files go to, whole.
    const std::string location(zeui_message_text(ZEUI_MSG_LOCATION_IN, Shown(OutputDirectory()).c_str()).View());
    m_list.InsertColumn(location, std::max(kColumnWidth, m_list.TextWidth(location) + kHeadingMargin), ZEUI_EDIT_SINGLE,
                        false, false);
}

ZEUI_ImplementLogic::~ZEUI_ImplementLogic() = default;

std::string ZEUI_ImplementLogic::NoticeText() const
{
    switch (m_document.Session().Analysis_status()) {
    case ZEOBTS_COMPLETE: return {};
    case ZEOBTS_INVALID: return std::string(zeui_message_text(ZEUI_MSG_IMPLEMENT_ANALYSE_AGAIN).View());
    default: return std::string(zeui_message_text(ZEUI_MSG_IMPLEMENT_NOT_ANALYSED).View());
    }
}

std::string ZEUI_ImplementLogic::OutputDirectory() const
{
    ZEST_String dir;
    zeut_getenv(ZEST_String("implement_directory"), dir);
    return dir.View().empty() ? m_defaultDirectory : std::string(dir.View());
}

void ZEUI_ImplementLogic::Init()
{
    m_document.ClearStale(zeres::dlg::kImplementPage);
    m_list.DeleteAllRows();
    m_generator = std::make_unique<ZEIM_Implement>();
    zeui_guarded_step(ZEUI_MSG_CTX_PLANNING, [&] {
        zeut_wip_message(ZEUI_MSG_PLANNING_FILES);
        ZEUI_WaitCursor wait;
        // A retry plans on the same generator: the headers of the attempt
        // before go first.
        m_generator->ClearFileHeaders();
        m_generator->SessionId(m_document.Session().Id());
        m_generator->OutputDirectory(OutputDirectory());
        m_generator->LoadFileHeaders();
    });
    zeut_wip_message(ZEUI_MSG_DONE);
    for (const ZELI_ListEntry* e = m_generator->Headers()->Head(); e != nullptr; e = e->Next()) {
        auto* header = static_cast<ZEIM_ImplFileHeader*>(e->Element());
        const int row = m_list.InsertRow(std::string(header->Description().View()), header);
        m_list.SetCellText(row, 1, std::string(header->Location().View()));
    }
}

bool ZEUI_ImplementLogic::RefreshIfStale()
{
    if (!m_document.Stale(zeres::dlg::kImplementPage))
        return false;
    Init();
    return true;
}

bool ZEUI_ImplementLogic::GenerateEnabled() const
{
    return m_list.RowCount() > 0;
}

const ZEIM_ImplFileHeader& ZEUI_ImplementLogic::Header(int row) const
{
    assert(m_list.RowData(row) != nullptr);  // every row Init inserts holds its file's header
    return *static_cast<const ZEIM_ImplFileHeader*>(m_list.RowData(row));
}

bool ZEUI_ImplementLogic::SetLocation(int row, const std::string& text)
{
    const ZEST_String name(text.c_str());
    // Each file its own location: the second would replace the first.
    for (int other = 0; other < m_list.RowCount(); ++other) {
        if (other != row && Header(other).Location().View() == name.View()) {
            zeui_message(ZEUI_MSG_LOCATION_TAKEN, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS, text.c_str());
            return false;
        }
    }
    bool confined = true;
    {
        ZEMM_DiscardScope quietly;
        try {
            ZEIM_Implement::ConfinedPath(OutputDirectory(), name);
        } catch (const ZEEX_Exception& e) {
            quietly.RethrowCancel(e);
            confined = false;
        }
    }
    if (!confined) {
        // Said here, in the page's own words: not a failure of the program.
        zeui_message(ZEUI_MSG_BAD_LOCATION, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS, text.c_str());
        return false;
    }
    assert(m_list.RowData(row) != nullptr);  // every row Init inserts holds its file's header
    static_cast<ZEIM_ImplFileHeader*>(m_list.RowData(row))->Location(name);
    m_list.SetCellText(row, 1, text);
    return true;
}

bool ZEUI_ImplementLogic::GenerateFiles()
{
    if (ZEUI_Document::IsProcessRunning(true))
        return false;
    ZEOB_Tunesession& session = m_document.Session();
    if (session.Analysis_status() != ZEOBTS_COMPLETE) {
        zeui_message(ZEUI_MSG_ANALYSIS_NOT_COMPLETE, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
        return false;
    }
    if (session.RejectedRecommendationCount() != 0 &&
        zeui_message(ZEUI_MSG_FILES_WITH_REJECTIONS, ZEUI_MB_OK | ZEUI_MB_CANCEL | ZEUI_MB_QUESTION) != ZEUI_ID_OK)
        return false;
    zeut_wip_message(ZEUI_MSG_WRITING_FILES);
    const ZEUI_StepOutcome outcome = zeui_guarded_step(ZEUI_MSG_CTX_GENERATE, [&] {
        ZEUI_WaitCursor wait;
        m_generator->OutputDirectory(OutputDirectory());
        m_generator->Overwrite([](const std::string& path) {
            return zeui_message(ZEUI_MSG_REPLACE_IMPLEMENTATION_FILE,
                                ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS,
                                path.c_str()) == ZEUI_ID_YES;
        });
        try {
            m_generator->GenerateFiles();
        } catch (const ZEEX_Warning&) {
            // Files refused one by one are no failure of the command: the
            // others were written, and the outcome below says which.
            if (m_generator->Refused().empty())
                throw;
        }
        ReportOutcome();
    });
    // The status bar says where the files went, when any did.
    if (outcome == ZEUI_StepOutcome::Succeeded && !m_generator->Written().empty())
        zeut_wip_message(ZEUI_MSG_FILES_WRITTEN_TO, Shown(OutputDirectory()).c_str());
    else
        zeut_wip_message(ZEUI_MSG_DONE);
    return outcome == ZEUI_StepOutcome::Succeeded && m_generator->Refused().empty();
}

void ZEUI_ImplementLogic::ReportOutcome()
{
    const std::vector<std::string>& written = m_generator->Written();
    const std::vector<std::string>& kept = m_generator->Kept();
    const std::vector<std::string>& refused = m_generator->Refused();
    if (!refused.empty()) {
        std::string names;
        for (const std::string& name : refused)
            names += (names.empty() ? "" : ", ") + name;
        const long total = static_cast<long>(written.size() + kept.size() + refused.size());
        // The details hold why each was refused (and which were kept).
        zeui_message(ZEUI_MSG_FILES_PARTLY_WRITTEN, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION, static_cast<long>(written.size()),
                     total, names.c_str());
    } else if (written.empty() && !kept.empty()) {
        ZEMM_Message::Purge();
        zeui_message(ZEUI_MSG_FILES_ALL_KEPT, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS,
                     static_cast<long>(kept.size()), Shown(OutputDirectory()).c_str());
    }
    // The warnings of files kept at the user's word were answered already.
    ZEMM_Message::Purge();
}
