// The document (see zeui_document.h).
#include "zeui_document.h"

#include <cstdio>
#include <vector>

#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zeli_list.h"
#include "zeob_base.h"
#include "zeole_dispatch.h"
#include "zeole_objects.h"
#include "zeole_variant.h"
#include "zest_visible.h"
#include "zeui_command.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeut_workbench.h"

// Keeps the open session together with its name, the pages marked stale and the list of incomplete
// objects, and tells one observer when the session is replaced. Open reads into a new session and
// swaps it in only on success; Close, Delete and LeaveIfGone all end in New, which puts an empty
// session in place. Close and Delete first refuse while a process is running. While it lives, the
// document is also registered as an automation object, through which another program can have a
// job notification shown.
ZEUI_DocumentObserver::~ZEUI_DocumentObserver() = default;

namespace {

// Which pages a change makes stale, and whether the page that is shown
// reloads at once.
struct StaleRow {
    int changed;
    std::vector<int> stale;
    bool refreshShown;
};

const std::vector<StaleRow>& StaleTable()
{
    // Built on first use and never deleted, so no destructor runs for it at exit.
    static const std::vector<StaleRow>* table = new std::vector<StaleRow>{
        // A collection or an edit leaves the last analysis out of date: the
        // Review and Implement pages say so.
        {zeres::dlg::kCollectPage,
         {zeres::dlg::kNavigatorPage, zeres::dlg::kAnalyzePage, zeres::dlg::kRecommendationPage,
          zeres::dlg::kImplementPage},
         false},
        {zeres::dlg::kAnalyzePage, {zeres::dlg::kRecommendationPage, zeres::dlg::kImplementPage}, false},
        {zeres::dlg::kNavigatorPage,
         {zeres::dlg::kAnalyzePage, zeres::dlg::kRecommendationPage, zeres::dlg::kImplementPage},
         false},
        {zeres::dlg::kScopePage,
         {zeres::dlg::kCollectPage, zeres::dlg::kAnalyzePage, zeres::dlg::kImplementPage},
         true},
        {zeres::dlg::kDefaultRulesPage, {zeres::dlg::kAnalyzePage}, true},
    };
    return *table;
}

// The automation object "Zeui.Document": dispatch ids 1 SetLogonInfo (user,
// password, service, type) and 2 JobNotification (the notification).
class Automation : public zeole::DispatchObject {
public:
    // The methods keep a reference to the document, so none may be called once it is destroyed.
    // ~ZEUI_Document therefore gives up the registration first.
    explicit Automation(ZEUI_Document& document)
    {
        AddMethod("SetLogonInfo", 4, [&document](const zeole::Arguments&) {
            // The four arguments are accepted but not passed on.
            document.SetLogonInfo();
            return zeole::Variant();
        });
        AddMethod("JobNotification", 1, [&document](const zeole::Arguments& args) {
            document.JobNotification(args.At(0).Deref());
            return zeole::Variant();
        });
    }
};

// A value of the notification as text: converted to the type it must have
// (a number or a text), made visible and cut; "?" when it is not there or
// has no such value.
std::string Value(const zeole::Variant& notification, int32_t index, bool number, bool hex = false)
{
    // The notification comes from another program, so its shape is checked at each step, and a
    // failure gives "?" instead of an error.
    if (!notification.IsArray() || notification.Array().Dimensions() != 1)
        return "?";
    const zeole::SafeArray& array = notification.Array();
    zeole::Variant element;
    // The index counts from the array's own lower bound: in an array that starts at 1, index 0
    // reads element 1.
    const int32_t at[] = {array.LowerBound(0) + index};
    if (array.GetElement(at, element) != zeole::Status::Ok)
        return "?";
    zeole::Variant converted;
    if (zeole::ChangeType(element, number ? zeole::VarType::I4 : zeole::VarType::BStr, converted) != zeole::Status::Ok)
        return "?";
    if (number) {
        // Enough for any 32-bit value: the longest, -2147483648, takes 11 characters and the end
        // mark.
        char text[16];
        std::snprintf(text, sizeof text, hex ? "%x" : "%d", converted.I4());
        return text;
    }
    std::string text = zest_visible(converted.BStr().Text());
    // Measured after zest_visible, so the limit applies to the text as shown.
    if (text.size() > ZEUI_JOB_TEXT_MAX) {
        std::size_t cut = ZEUI_JOB_TEXT_MAX;
        // Steps back over UTF-8 continuation bytes, so that the cut never splits a character.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

// The schema's (or item's) id and name in the incomplete list.
void IdAndName(ZEEL_Element* element, long& id, ZEST_String& name)
{
    // An element of neither type leaves id and name as they were, so the caller must set them
    // beforehand.
    if (auto* object = dynamic_cast<ZEOB_Base*>(element)) {
        id = object->Id();
        name = object->Name();
    } else if (auto* item = dynamic_cast<ZEOB_TuneSessionItem*>(element)) {
        id = item->Id();
        name = item->Name();
    }
}

}  // namespace

std::string zeui_job_notification_text(const zeole::Variant& notification)
{
    ZEST_String text;
    // The elements are two numbers, two texts and a number shown in hexadecimal. The temporary
    // strings last until Format returns, so their c_str() pointers stay valid during the call.
    text.Format(ZEUI_MSG_JOB_NOTIFICATION, Value(notification, 0, true).c_str(), Value(notification, 1, true).c_str(),
                Value(notification, 2, false).c_str(), Value(notification, 3, false).c_str(),
                Value(notification, 4, true, true).c_str());
    return std::string(text.View());
}

ZEUI_Document::ZEUI_Document()
    : m_session(std::make_unique<ZEOB_Tunesession>()), m_incomplete(std::make_unique<ZELI_List>(ZELI_CLONE)),
      m_registration(std::make_unique<zeole::Registration>())
{
    m_session->Id(ZEVA_MISSING);
    // Made and registered last, when the session and the list exist, because a registered object
    // can be called from outside.
    m_automation = std::make_shared<Automation>(*this);
    zeole::RegisterActiveObject("Zeui.Document", m_automation, *m_registration);
}

ZEUI_Document::~ZEUI_Document()
{
    // Ends the registration before anything else is taken down, so no new caller can find a
    // document that is half destroyed.
    m_registration.reset();
    ClearIncompleteObjects();
}

std::string ZEUI_Document::Title() const
{
    return HasSession() ? m_name : std::string(zeui_message_text(ZEUI_MSG_UNTITLED).View());
}

void ZEUI_Document::Changed()
{
    if (m_observer != nullptr)
        m_observer->DocumentChanged();
}

// Also the common last step of closing, deleting and leaving a session. The observer is told only
// after every field is reset, so it never sees the new session with the old name or marks.
void ZEUI_Document::New()
{
    m_session = std::make_unique<ZEOB_Tunesession>();
    m_session->Id(ZEVA_MISSING);
    m_name.clear();
    m_stale.clear();
    ClearIncompleteObjects();
    Changed();
}

// Returns false with the current session, name and marks untouched when the read fails.
bool ZEUI_Document::Open(long id, const std::string& name)
{
    auto session = std::make_unique<ZEOB_Tunesession>();
    const bool read = ZEUI_Command(ZEUI_MSG_CTX_OPEN).Run([&] {
        ZEUI_WaitCursor wait;
        // Set inside the action, so a retry starts again from the wanted id.
        session->Id(id);
        session->SelectById();
    });
    if (!read)
        return false;
    m_session = std::move(session);
    m_name = name;
    m_stale.clear();
    zeut_wip_message(ZEUI_MSG_DONE);
    // Comes before Changed, so the observer loads its pages after the user has answered for the
    // incomplete objects.
    PurgeIncompleteObjects();
    Changed();
    return true;
}

bool ZEUI_Document::Close()
{
    if (IsProcessRunning(true))
        return false;
    New();
    return true;
}

// Answers true only when the repository was asked and no longer has the session. Without a
// session, or while a process is running, it does not ask.
bool ZEUI_Document::SessionGone() const
{
    if (!HasSession() || ZEUI_RunningProcess::Depth() > 0)
        return false;
    try {
        ZEOB_Base probe;
        probe.Id(m_session->Id());
        ZEDB_ReadOnlyRepositoryTxn txn;
        const bool gone = probe.Exists(1) == 0;
        txn.Commit();
        return gone;
    } catch (const ZEEX_Exception&) {
        // A failed probe proves nothing about the session, so it counts as still there; otherwise
        // a passing repository error would close it.
        return false;
    }
}

bool ZEUI_Document::LeaveIfGone()
{
    if (!SessionGone())
        return false;
    // Copied first, because New clears m_name and the message still needs it.
    const std::string name = m_name;
    New();
    zeui_message(ZEUI_MSG_SESSION_GONE, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS, name.c_str());
    return true;
}

bool ZEUI_Document::Delete()
{
    if (IsProcessRunning(true))
        return false;
    if (zeui_message(ZEUI_MSG_DELETE_SESSION, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS,
                     m_name.c_str()) != ZEUI_ID_YES)
        return false;
    ZEUI_WaitCursor wait;
    // Declared outside the action, so it outlives a failed attempt and can be ended by the retry's
    // reset or by the failure branch below.
    std::unique_ptr<ZEDB_ReadWriteRepositoryTxn> txn;
    // The reset is needed because make_unique opens the new transaction before the assignment
    // destroys the old one; without it, a retry would have two open at once.
    const bool deleted = ZEUI_Command(ZEUI_MSG_CTX_DELETE).OnRetry([&] { txn.reset(); }).Run([&] {
        txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
        m_session->Delete(1);
        txn->Commit();
        txn.reset();
    });
    if (!deleted) {
        // The delete ran inside the transaction: rolling it back keeps the
        // whole session.
        txn.reset();
        zeui_message(ZEUI_MSG_DELETE_FAILED, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS, m_name.c_str());
        return false;
    }
    // Reached only after the commit, so the document is not emptied while the session still
    // exists.
    New();
    zeut_wip_message(ZEUI_MSG_DONE);
    return true;
}

// A page id without a row in the table marks nothing. A change on kCollectPage marks four pages
// and leaves the shown one alone; one on kScopePage marks three and also reloads the shown page.
void ZEUI_Document::MarkPagesStale(int pageId)
{
    for (const StaleRow& row : StaleTable()) {
        if (row.changed != pageId)
            continue;
        for (int page : row.stale)
            m_stale[page] = true;
        if (row.refreshShown && m_observer != nullptr) {
            // This is a position in ZEUI_WORK_PAGES, not a page id like those in the table. A
            // value outside the array means there is nothing to reload.
            const int shown = m_observer->ActivePage();
            if (shown >= 0 && shown < static_cast<int>(std::size(ZEUI_WORK_PAGES)))
                m_observer->RefreshPage(shown);
        }
    }
}

bool ZEUI_Document::Stale(int pageId) const
{
    // Looks up with find because operator[] would insert an entry and is not allowed on a const
    // map. A page never marked is not stale.
    const auto it = m_stale.find(pageId);
    return it != m_stale.end() && it->second;
}

void ZEUI_Document::ClearStale(int pageId)
{
    m_stale[pageId] = false;
}

bool ZEUI_Document::IsProcessRunning(bool warn)
{
    return zeui_is_process_running(warn);
}

bool ZEUI_Document::IsRunning(long status, bool warn)
{
    // The kind is tested first, so with warn set the user is warned only if the running process is
    // of that kind.
    return ZEUI_RunningProcess::Runs(status) && zeui_is_process_running(warn);
}

bool ZEUI_Document::IsCollecting(bool warn)
{
    return IsRunning(ZEUI_PROCESS_COLLECTION, warn);
}

bool ZEUI_Document::IsAnalyzing(bool warn)
{
    return IsRunning(ZEUI_PROCESS_ANALYSIS, warn);
}

void ZEUI_Document::RunningProcessNotice()
{
    long notice = 0;
    // The particular kinds come before the general test, which would also match them. All are
    // asked without a warning, so the user sees a single notice at most.
    if (IsCollecting(false))
        notice = ZEUI_MSG_NOTICE_COLLECTING;
    else if (IsAnalyzing(false))
        notice = ZEUI_MSG_NOTICE_ANALYZING;
    else if (IsProcessRunning(false))
        notice = ZEUI_MSG_NOTICE_RUNNING;
    if (notice != 0)
        zeui_message(notice, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
}

void ZEUI_Document::PurgeIncompleteObjects()
{
    ClearIncompleteObjects();
    // The call fills m_incomplete, which is why the list is emptied first; 0 means there is
    // nothing to ask about.
    if (m_session->IsIncomplete(m_incomplete.get()) == 0)
        return;
    for (ZEEL_Element* e = m_incomplete->First(); e != nullptr; e = m_incomplete->Next()) {
        // Set anew for each element, since IdAndName may leave it unchanged; otherwise the
        // previous element's id would be purged again.
        long id = ZEVA_MISSING;
        ZEST_String name;
        IdAndName(e, id, name);
        const bool purge = zeui_message(ZEUI_MSG_PURGE_SCHEMA, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_EXCLAMATION,
                                        zest_visible(name)) == ZEUI_ID_YES;
        // Runs after a No as well, passing 0, so the session learns of either answer. The result
        // is not used: if one object fails, the loop still goes on to the next.
        ZEUI_Command(ZEUI_MSG_CTX_PURGE).Run([&] {
            ZEUI_WaitCursor wait;
            m_session->PurgeIncomplete(id, purge ? 1 : 0);
        });
        zeut_wip_message(ZEUI_MSG_DONE);
    }
}

void ZEUI_Document::ClearIncompleteObjects()
{
    m_incomplete->Purge();
}

void ZEUI_Document::SetLogonInfo()
{
    // Accepted and without effect: a console does not log this program on.
}

void ZEUI_Document::JobNotification(const zeole::Variant& notification)
{
    // A malformed notification still opens the box, with "?" in place of each value that could not
    // be read.
    ZEUI_MessageBox(ZEST_String(std::string_view(zeui_job_notification_text(notification))),
                    ZEUI_MB_OK | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS);
}
