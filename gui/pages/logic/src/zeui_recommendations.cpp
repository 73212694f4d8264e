// The Review Recommendations page's logic (see zeui_recommendations.h).
#include "zeui_recommendations.h"

#include "zeau_audit.h"
#include "zedb_txn.h"
#include "zedm_directory.h"
#include "zeob_base.h"
#include "zeob_tunesession.h"
#include "zeui_document.h"
#include "zeui_guarded_step.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_pages_msgids.h"
#include "zeui_process.h"
#include "zeut_workbench.h"
#include "zevd_rejections.h"

namespace {

// The result holds plain pointers and owns nothing. The cast relies on the list holding only
// ZEVD_Validate elements.
std::vector<ZEVD_Validate*> Children(ZEVD_Validate& parent)
{
    std::vector<ZEVD_Validate*> entries;
    for (const ZELI_ListEntry* e = parent.RecommendationList()->Head(); e != nullptr; e = e->Next())
        entries.push_back(static_cast<ZEVD_Validate*>(e->Element()));
    return entries;
}

constexpr uint32_t kQuestion = ZEUI_MB_OK | ZEUI_MB_CANCEL | ZEUI_MB_QUESTION;

}  // namespace

bool zeui_is_container(const ZEVD_Validate& entry)
{
    return entry.ObjectType() == ZE_K_OBJ_CONTAINER || entry.ObjectType() == ZE_K_OBJ_CONTAINER_OPEN;
}

// Containers are decided first, so the rejectable test and the rejected bit count only for real
// recommendations.
ZEUI_RecommendationImage zeui_recommendation_image(const ZEVD_Validate& entry)
{
    if (entry.ObjectType() == ZE_K_OBJ_CONTAINER)
        return ZEUI_IMAGE_FOLDER;
    if (entry.ObjectType() == ZE_K_OBJ_CONTAINER_OPEN)
        return ZEUI_IMAGE_FOLDER_OPEN;
    if (!entry.IsRejectable())
        return ZEUI_IMAGE_FIXED;
    return entry.Status_is_set(ZEVD_K_REJECTED) ? ZEUI_IMAGE_REJECTED : ZEUI_IMAGE_ACCEPTED;
}

// The text is assigned last within the step, so a failed report gives an empty string.
std::string zeui_recommendation_details(const ZEVD_Validate& entry)
{
    std::string text;
    zeui_guarded_step(ZEUI_MSG_CTX_DETAIL, [&] {
        ZEAU_Audit audit;
        audit.Id(entry.TuneSession());
        audit.Report(entry.DetailsStart(), entry.DetailsEnd());
        text = std::string(audit.ReportText().View());
    });
    return text;
}

ZEUI_RecommendationLogic::ZEUI_RecommendationLogic(ZEUI_Document& document)
    : m_document(document), m_root(std::make_unique<ZEVD_Validate>())
{ }

ZEUI_RecommendationLogic::~ZEUI_RecommendationLogic() = default;

// Loads the entries below parent and links each one back to it. The linking stands outside the
// guarded step and covers whatever the list holds afterwards.
void ZEUI_RecommendationLogic::Read(ZEVD_Validate& parent)
{
    zeui_guarded_step(ZEUI_MSG_CTX_RECOMMENDATIONS, [&] {
        ZEUI_WaitCursor wait;
        parent.LoadRecommendationList(1);
    });
    for (ZEVD_Validate* child : Children(parent))
        child->Parent(&parent);
}

// Rebuilds the tree from a new root carrying the session's id. The selection is dropped before the
// old root is replaced, because it may point to an entry below it.
void ZEUI_RecommendationLogic::Fill()
{
    m_document.ClearStale(zeres::dlg::kRecommendationPage);
    m_selected = nullptr;
    m_root = std::make_unique<ZEVD_Validate>();
    m_root->TuneSession(m_document.Session().Id());
    m_root->Parent_container(0);
    m_root->ObjectId(0);
    Read(*m_root);
    const std::vector<ZEVD_Validate*> top = TopLevel();
    // Nothing is selected yet, so the first top-level entry decides whether there is a detail to
    // show; Select takes over from there.
    m_hasDetail = !top.empty() && top.front()->ObjectType() != ZE_K_OBJ_CONTAINER;
}

bool ZEUI_RecommendationLogic::RefreshIfStale()
{
    if (!m_document.Stale(zeres::dlg::kRecommendationPage))
        return false;
    Fill();
    return true;
}

std::vector<ZEVD_Validate*> ZEUI_RecommendationLogic::TopLevel()
{
    return Children(*m_root);
}

// Flips the container between open and closed on each call, but returns children only on a call
// that reads them. Once Loaded() is nonzero, later calls return an empty vector, which means
// nothing new to insert rather than an empty container.
std::vector<ZEVD_Validate*> ZEUI_RecommendationLogic::Expand(ZEVD_Validate& container)
{
    if (!zeui_is_container(container))
        return {};
    // The open or closed state lives in memory only.
    container.ObjectType(container.ObjectType() == ZE_K_OBJ_CONTAINER_OPEN ? ZE_K_OBJ_CONTAINER
                                                                           : ZE_K_OBJ_CONTAINER_OPEN);
    if (container.Loaded() != 0)
        return {};
    Read(container);
    return Children(container);
}

void ZEUI_RecommendationLogic::Select(ZEVD_Validate* entry)
{
    m_selected = entry;
    m_hasDetail = entry != nullptr && !zeui_is_container(*entry);
}

// Returns true only when the new state was stored. Containers, fixed entries and a running process
// leave the entry as it is.
bool ZEUI_RecommendationLogic::Toggle(ZEVD_Validate& entry)
{
    if (zeui_is_container(entry) || ZEUI_Document::IsProcessRunning(true))
        return false;
    if (!entry.IsRejectable())
        return false;
    const bool changed = SetRejected(entry, !entry.Status_is_set(ZEVD_K_REJECTED));
    m_document.MarkPagesStale(zeres::dlg::kRecommendationPage);
    return changed;
}

// Runs in two guarded steps: the first loads the recommended object, the second changes the
// session's count, the object, the kept rejections and the entry's status within one transaction.
bool ZEUI_RecommendationLogic::SetRejected(ZEVD_Validate& entry, bool reject)
{
    ZEOB_Tunesession& session = m_document.Session();
    // The count and the copy of the entry are taken before anything changes; both the retry
    // handler and the final failure path restore from them.
    const long count = session.RejectedRecommendationCount();
    const ZEVD_Validate before(entry);
    // The recommended object, loaded anew for each attempt through a node
    // of its type (the node keeps the object).
    ZEDM_Directory factory;
    std::unique_ptr<ZEDM_Directory> node;
    ZEOB_Base* object = nullptr;
    const ZEUI_StepOutcome loaded = zeui_guarded_step(ZEUI_MSG_CTX_RECOMMENDED_OBJECT, [&] {
        node.reset(factory.CreateDirObject(entry.ObjectType(), entry.ObjectId()));
        node->Id(entry.ObjectId());
        object = node->LoadObject(0);
    });
    // Without the object nothing is changed: the count and the bit must
    // agree with what the object stores.
    if (loaded != ZEUI_StepOutcome::Succeeded || object == nullptr)
        return false;
    const ZEUI_StepOutcome outcome = zeui_guarded_step(
        ZEUI_MSG_CTX_REJECT,
        [&] {
            ZEUI_WaitCursor wait;
            // Opened inside the body, so that each attempt has its own transaction. The commit
            // comes last, after the entry's status has been written.
            ZEDB_ReadWriteRepositoryTxn txn;
            if (reject) {
                session.IncrementRejectCount();
                object->RejectRecom(&entry);
                ZEVD_Rejections::Keep(entry);
            } else {
                object->UndoRejectRecom(&entry);
                ZEVD_Rejections::Forget(entry);
                session.DecrementRejectCount();
            }
            // Computed from the snapshot, so only the rejected bit differs from the state before
            // the attempt and the other status bits keep their values.
            entry.Status(reject ? (before.Status() | ZEVD_K_REJECTED) : (before.Status() & ~ZEVD_K_REJECTED));
            entry.UpdateStatus();
            txn.Commit();
        },
        // A failed attempt rolled back: memory as before it.
        [&] {
            session.RejectedRecommendationCount(count);
            entry = before;
        });
    // The handler above is registered for retries, so a failure that ends the step is undone here.
    // Restoring twice does no harm, as both places write the same saved values.
    if (outcome != ZEUI_StepOutcome::Succeeded) {
        session.RejectedRecommendationCount(count);
        entry = before;
    }
    zeut_wip_message(ZEUI_MSG_DONE);
    return outcome == ZEUI_StepOutcome::Succeeded;
}

// Gives an empty string when there are entries, a notice when the analysis is not complete, and
// otherwise the audit text with its line breaks undone. If that text is blank or cannot be read, a
// general message stands in.
std::string ZEUI_RecommendationLogic::EmptyText()
{
    if (!TopLevel().empty())
        return {};
    const ZEOB_Tunesession& session = m_document.Session();
    if (session.Analysis_status() != ZEOBTS_COMPLETE)
        return std::string(zeui_message_text(ZEUI_MSG_NOT_ANALYSED).View());
    // The analysis's audit text holds what it compared: the whole of it.
    std::string text;
    zeui_guarded_step(ZEUI_MSG_CTX_DETAIL, [&] {
        ZEAU_Audit audit;
        audit.Id(session.Id());
        audit.Report(0, 2147483647L);
        text = std::string(audit.ReportText().View());
    });
    // Its lines are cut at 80 columns: the words joined again, a blank line
    // kept between paragraphs.
    std::string joined;
    std::size_t newlines = 0;
    bool space = false;
    for (char c : text) {
        // Whitespace is only remembered here and written before the next visible character, so
        // trailing whitespace disappears.
        if (c == '\n' || c == ' ' || c == '\r') {
            newlines += c == '\n' ? 1 : 0;
            space = true;
            continue;
        }
        // One line break or a run of spaces becomes one space, two or more breaks a blank line:
        // "a\nb" gives "a b", and "a\n \nb" counts two breaks and gives "a\n\nb". The test on
        // joined drops leading whitespace.
        if (space && !joined.empty())
            joined += newlines > 1 ? "\n\n" : " ";
        space = false;
        newlines = 0;
        joined += c;
    }
    if (joined.empty())
        return std::string(zeui_message_text(ZEUI_MSG_NO_RECOMMENDATIONS).View());
    return joined;
}

bool ZEUI_RecommendationLogic::FromEarlierAnalysis() const
{
    return m_document.Session().Analysis_status() == ZEOBTS_INVALID;
}

std::string ZEUI_RecommendationLogic::EarlierAnalysisText() const
{
    if (!FromEarlierAnalysis())
        return {};
    return std::string(zeui_message_text(ZEUI_MSG_REVIEW_EARLIER_ANALYSIS).View());
}

// Up to two questions are asked, one for an incomplete or invalid analysis and one for rejected
// recommendations. Cancelling the first skips the second and returns false.
bool ZEUI_RecommendationLogic::ConfirmDetail()
{
    ZEOB_Tunesession& session = m_document.Session();
    const zeobts_status_t status = session.Analysis_status();
    if ((status == ZEOBTS_INCOMPLETE || status == ZEOBTS_INVALID) &&
        zeui_message(ZEUI_MSG_DETAIL_INCOMPLETE, kQuestion) == ZEUI_ID_CANCEL)
        return false;
    if (session.RejectedRecommendationCount() != 0 &&
        zeui_message(ZEUI_MSG_DETAIL_REJECTIONS, kQuestion) == ZEUI_ID_CANCEL)
        return false;
    return true;
}
