// The document: the one tuning session the GUI has open (or none), the
// meeting point of the work pages (whether a process runs, which pages must
// reload because another changed their data) and the session-level flows:
// open, new (no session), close, delete, the interrupted schema
// collections of a session just opened, and the automation object
// "Zeui.Document" that a console may call.
//
// It holds no window: its observer (the view) rebuilds the main tab sheet
// when the document changes and refreshes the page that is shown. A session
// is open exactly when the session's id is not missing (ZEVA_MISSING).
//
// GUI thread only; one document, which the application makes and hands to
// the view and to each page it makes (nothing looks it up).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "zeob_tunesession.h"
#include "zeres_ids.h"

class ZELI_List;

namespace zeole {
class Dispatch;
class Registration;
class Variant;
}  // namespace zeole

// The pages of the main tab sheet by template id (zeres::dlg), in their
// fixed order while a session is open.
inline constexpr int ZEUI_WORK_PAGES[5] = {zeres::dlg::kCollectPage, zeres::dlg::kNavigatorPage,
                                           zeres::dlg::kAnalyzePage, zeres::dlg::kRecommendationPage,
                                           zeres::dlg::kImplementPage};

// What the document asks of the view.
class ZEUI_DocumentObserver {
public:
    virtual ~ZEUI_DocumentObserver();
    // The document was (re)initialised: rebuild the sheet for its session.
    virtual void DocumentChanged() = 0;
    // The index of the sheet's page that is shown (-1: none).
    virtual int ActivePage() const = 0;
    // Let page `index` of the sheet reload when it is stale.
    virtual void RefreshPage(int index) = 0;
};

class ZEUI_Document {
public:
    // The document; registers "Zeui.Document" as a running automation
    // object for its life.
    ZEUI_Document();
    ~ZEUI_Document();
    ZEUI_Document(const ZEUI_Document&) = delete;
    ZEUI_Document& operator=(const ZEUI_Document&) = delete;

    void SetObserver(ZEUI_DocumentObserver* observer) { m_observer = observer; }

    bool HasSession() const { return m_session->Id() != ZEVA_MISSING; }
    ZEOB_Tunesession& Session() { return *m_session; }
    const std::string& SessionName() const { return m_name; }
    // The window title: the session's name, or message 23108 without one.
    std::string Title() const;

    // No session (start-up, after a close): the view shows the no-session
    // page.
    void New();
    // Opens session id (named name): the session is read into a new object
    // under the error pattern (context 23160; Retry reads again) and takes
    // the place of the open one only when the read succeeded, so a failed
    // open leaves the previous session, name and pages as they were. Then
    // progress 23040, the interrupted schemas settled, and the view rebuilt.
    // True when the session is open.
    bool Open(long id, const std::string& name);
    // Closes the session: refused with 23020 while a process runs; else no
    // session. True when closed.
    bool Close();
    // The open session's row is gone (another window or program deleted or
    // replaced it): message 23392 names it once and the session is closed,
    // so that no command runs on it. Nothing is read while a process runs,
    // and a repository that cannot be read says nothing here (the command
    // that follows reports it). True when the session was closed.
    bool LeaveIfGone();
    // Whether the open session's row is gone (false without a session, while
    // a process runs, or when the repository cannot be read).
    bool SessionGone() const;
    // Delete Session: guarded; the question 23008; the session deleted in a
    // transaction under the pattern (context 23196, Retry deletes again);
    // then closed. A delete that fails keeps the session open and says
    // (23256) that it may be incomplete. True when deleted.
    bool Delete();

    // Marks the pages that show what page `pageId` changed (161 a
    // collection, 166 an analysis, 187 an object edit, 191 the scope, 242
    // the session's rules; any other id none) and, for 191 and 242,
    // refreshes the page that is shown.
    void MarkPagesStale(int pageId);
    // The stale flag of a work page (its template id); a page clears its
    // own after reloading.
    bool Stale(int pageId) const;
    void ClearStale(int pageId);

    // A process runs (any, or the one given); with warn, message 23020
    // names the innermost one first.
    static bool IsProcessRunning(bool warn);
    static bool IsRunning(long status, bool warn);
    static bool IsCollecting(bool warn);
    static bool IsAnalyzing(bool warn);
    // The notice of Modify and Session Properties while a process runs: a
    // collection 23143, an analysis 23144, another process 23145 (OK,
    // exclamation); the command goes on, and storing is refused later.
    static void RunningProcessNotice();

    // The schemas of the open session whose collection was interrupted:
    // for each in order, 23058 asks whether to purge it (Yes) or keep its
    // rows (No), and the session settles it under the pattern (context
    // 23161).
    void PurgeIncompleteObjects();
    void ClearIncompleteObjects();

    // The automation methods: SetLogonInfo changes nothing and keeps
    // nothing; JobNotification shows the job's line (message 23259) built
    // from the notification's values by type (see the .cpp), capped.
    void SetLogonInfo();
    void JobNotification(const zeole::Variant& notification);
    // The document's automation object (what "Zeui.Document" runs).
    std::shared_ptr<zeole::Dispatch> AutomationObject() const { return m_automation; }

private:
    void Changed();

    std::unique_ptr<ZEOB_Tunesession> m_session;
    std::string m_name;
    std::map<int, bool> m_stale;
    std::unique_ptr<ZELI_List> m_incomplete;
    ZEUI_DocumentObserver* m_observer = nullptr;
    std::shared_ptr<zeole::Dispatch> m_automation;
    std::unique_ptr<zeole::Registration> m_registration;
};

// The text message 23259 shows for a job notification (its five values by
// type, each capped at ZEUI_JOB_TEXT_MAX characters and made visible).
inline constexpr std::size_t ZEUI_JOB_TEXT_MAX = 255;
std::string zeui_job_notification_text(const zeole::Variant& notification);
