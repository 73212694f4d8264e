// The Collect tab's logic: the five collection classes of the open session
// (which of them its tuning focus calls for, when each was last collected)
// and Setup Collection: the Setup Collection sheet with one option page per
// ticked class, then the collection driver (ZECO_Collect, the one zetune's
// road runs) inside one read-write repository transaction. While the driver
// runs, its status reports show which class runs and record each finished
// class's collection date; a failure asks whether to go on with what is
// left (FormatCollectFailure) and either runs the driver again in the same
// transaction or keeps what was collected.
//
// Decisions:
// - Only a class that ended records its date: a class that failed (or was
//   cancelled) keeps its last date, whatever is kept of its rows. With a
//   duration the instance class ends when the duration collector started.
// - The workload class is one unit: a failure or a cancel keeps nothing of
//   it (the question says so); an import that kept requests marked invalid
//   ended, and says how many it kept invalid or left out and why.
// - Setup Collection ends when the session's database or first instance
//   cannot be read (no sheet with ids missing).
// - Refused while any process runs, not only an analysis.
//
// The page holds no window: the view binds the check boxes, the date labels
// and the button to what this class says, runs the sheet's window for
// SetupCollection, and is told (Changed) after each change, also while the
// driver runs and pumps.
//
// GUI thread only; each Collect tab receives the reports of its own driver.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "zeres_ids.h"
#include "zest_string.h"
#include "zeui_collect_pages.h"
#include "zeui_collect_sheet.h"

class ZECO_Collect;
class ZEUI_Document;

// The classes in the tab's order: database, instance, schema, environment,
// workload.
inline constexpr int ZEUI_COLLECT_CLASSES = 5;
struct ZEUI_CollectClass {
    long code;  // the driver's class code
    int box;  // the check box
    int label;  // the date label
    long name;  // the class's name in the questions
};
inline constexpr ZEUI_CollectClass ZEUI_COLLECT_CLASS[ZEUI_COLLECT_CLASSES] = {
    {100, zeres::ctl::kCollectDatabase, zeres::ctl::kDatabaseDate, 23098},
    {200, zeres::ctl::kCollectInstance, zeres::ctl::kInstanceDate, 23099},
    {400, zeres::ctl::kCollectSchema, zeres::ctl::kSchemaDate, 23100},
    {600, zeres::ctl::kCollectEnvironment, zeres::ctl::kEnvironmentDate, 23101},
    {700, zeres::ctl::kCollectWorkload, zeres::ctl::kWorkloadDate, 23102},
};

// Which classes the focus calls for, in the tab's order.
std::array<bool, ZEUI_COLLECT_CLASSES> zeui_collect_classes(const ZEUI_Focus& focus);

// The question after a failed run step: its message (the first of each
// pair after a cancel) and its style (Yes and No while something is left to
// go on with, else the one button 5024), from whether a schema was being
// collected, whether schemas are left and whether more than one class is
// left (the failed one counted). A class that is one unit (unit: the
// workload, whose import is rolled back whole) says that nothing of it is
// kept.
struct ZEUI_CollectQuestion {
    long message;
    uint32_t style;
};
ZEUI_CollectQuestion zeui_collect_question(bool cancelled, bool inSchema, bool schemasLeft, bool moreClasses,
                                           bool unit = false);

class ZEUI_CollectLogic {
public:
    // Shows the sheet modally (the view's window; a test's script): true
    // when it ended with OK.
    using SheetRunner = std::function<bool(ZEUI_CollectSheet&)>;
    // What the duration collector logs on to the repository with (the
    // program's log-on); unset: nothing.
    using LogonSource = std::function<void(ZEST_String&)>;

    // logon: what the tab's duration collector logs on with; dialogs: the
    // windows Setup Collection's pages open.
    explicit ZEUI_CollectLogic(ZEUI_Document& document, LogonSource logon = nullptr, ZEUI_CollectDialogs dialogs = {});
    ~ZEUI_CollectLogic();
    ZEUI_CollectLogic(const ZEUI_CollectLogic&) = delete;
    ZEUI_CollectLogic& operator=(const ZEUI_CollectLogic&) = delete;

    // The page's initialisation: the dates, and the classes from the focus
    // (every box as the focus says, the environment's unticked); the
    // document's mark of the page cleared.
    void Init();
    // Init when the document marked the Collect tab stale; true when it
    // reloaded.
    bool RefreshIfStale();
    // Setup Collection (button 1013).
    void SetupCollection(const SheetRunner& runSheet);

    // ---- What the view shows.
    bool ClassEnabled(int index) const { return m_enabled[index]; }
    bool ClassChecked(int index) const { return m_checked[index]; }
    // The user ticked or unticked a class's box.
    void SetClassChecked(int index, bool on) { m_checked[index] = on; }
    const std::string& DateLabel(int index) const { return m_labels[index]; }
    bool ButtonEnabled() const { return m_buttonEnabled; }
    // The driver of the last Setup Collection (null before the first).
    ZECO_Collect* Collector() const { return m_collector.get(); }
    // Classes of the running collection that have not finished.
    long RemainingClasses() const { return m_remaining; }
    void OnChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // ---- The driver's reports.
    // A class began (started non-zero) or ended (0): its label, and at its
    // end its collection date recorded in the session.
    void OnCollectStatus(long classCode, long started);
    // The question after a failure of status (7011: cancelled) into text;
    // answers its style.
    uint32_t FormatCollectFailure(long status, ZEST_String& text) const;

private:
    bool BuildCollector();
    void ShowCollectDates();
    void EnableCollectClasses();
    std::string DateText(int index) const;
    // The classes begun and not ended: no date (they did not finish), their
    // last date shown, each counted off; the target closed.
    void FinishStartedClasses();
    // After a run whose workload class ended with requests kept marked
    // invalid or left out: how many and why (the session without a schema
    // said so), the details a count per reason with the first request's
    // failure in place of every request's messages.
    void ReportWorkloadOutcome();
    // The driver's run in the transaction, with the questions and retries.
    // True when it ended with what was collected committed.
    bool Run();
    void Changed();

    ZEUI_Document& m_document;
    const LogonSource m_logon;
    const ZEUI_CollectDialogs m_dialogs;
    std::unique_ptr<ZECO_Collect> m_collector;
    std::array<bool, ZEUI_COLLECT_CLASSES> m_enabled{};
    std::array<bool, ZEUI_COLLECT_CLASSES> m_checked{};
    std::array<bool, ZEUI_COLLECT_CLASSES> m_started{};
    std::array<std::string, ZEUI_COLLECT_CLASSES> m_labels;
    long m_remaining = 0;
    // The instance class's ends still to come in the driver's run (its
    // step, then the duration collector's start).
    long m_instanceEnds = 0;
    // The workload class ended in the last Setup Collection.
    bool m_workloadEnded = false;
    ZEST_String m_classText{""};
    bool m_buttonEnabled = true;
    std::function<void()> m_changed;
};

// The program's repository log-on that the successful Connect Repository
// kept sealed (ZEUI_Logon::RepositoryConnectString), as the Collect tab's
// log-on source: the duration collector gets it on its standard input, and
// only there. Without a kept log-on the source gives nothing and the driver
// refuses to start the collector (12189).
ZEUI_CollectLogic::LogonSource zeui_collector_logon();
