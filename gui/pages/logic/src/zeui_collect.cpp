// The Collect tab's logic (see zeui_collect.h).
#include "zeui_collect.h"

#include <optional>

#include "cvn_secret.h"
#include "zeco_collect.h"
#include "zedb_txn.h"
#include "zedt_date.h"
#include "zeex_exception.h"
#include "zeob_base.h"
#include "zeob_tunesession.h"
#include "zeui_collect_msgids.h"
#include "zeui_command.h"
#include "zeui_document.h"
#include "zeui_guarded_step.h"
#include "zeui_logon.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_pages_msgids.h"
#include "zeui_process.h"
#include "zeut_workbench.h"

namespace {

// Used while something is left to collect: on Yes, Run calls the driver again. kLastStyle offers
// no Yes, so after it Run commits what is there and ends.
constexpr uint32_t kGoOnStyle = ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_EXCLAMATION;
constexpr uint32_t kLastStyle = ZEUI_MB_CONTINUE | ZEUI_MB_EXCLAMATION;
// Slots in the class arrays, in the order DateText's table shows: database 0, instance 1, schema
// 2, environment 3, workload 4. A change of order has to be made in all the places that index by
// slot.
constexpr int kSchema = 2;
constexpr int kWorkload = 4;

std::string CollectText(long id, const ZEST_Arg& a1 = ZEST_Arg())
{
    return std::string(zeui_message_text(id, a1).View());
}

// Turns the driver's class code into the slot that indexes m_labels, m_started and the class
// table. A code outside the table gives -1, so the result has to be tested before it is used as an
// index.
int ClassIndex(long code)
{
    for (int i = 0; i < ZEUI_COLLECT_CLASSES; ++i) {
        if (ZEUI_COLLECT_CLASS[i].code == code)
            return i;
    }
    return -1;
}

}  // namespace

// The answers stand in slot order: database, instance, schema, environment, workload. With
// placement as the one focus the environment is on, while instance, schema and workload stay off;
// with sizing alone it is instance and schema that are on and the other two that are off.
std::array<bool, ZEUI_COLLECT_CLASSES> zeui_collect_classes(const ZEUI_Focus& f)
{
    return {
        f.Any(),
        f.sga || f.pquery || f.io || f.sort || f.sizing,
        f.sql || f.access || f.sizing,
        f.sga || f.pquery || f.io || f.sort || f.placement,
        f.sql || f.access,
    };
}

// Chooses text and buttons for a collection that stopped. The order of the tests matters: a unit
// comes first, then a stop outside a schema, then schemas left, then the last schema. A failure in
// a schema with others left, in the last class, gives ZEUI_MSG_SCHEMA_CANCELLED_LEFT_LAST + 6 with
// Yes and No.
ZEUI_CollectQuestion zeui_collect_question(bool cancelled, bool inSchema, bool schemasLeft, bool moreClasses, bool unit)
{
    if (unit) {
        const long base = cancelled ? ZEUI_MSG_UNIT_CANCELLED_MORE : ZEUI_MSG_UNIT_FAILED_MORE;
        // The form for the last class is taken as the MORE form's id plus one, so each pair must
        // stay neighbours in the message numbering.
        return moreClasses ? ZEUI_CollectQuestion{base, kGoOnStyle} : ZEUI_CollectQuestion{base + 1, kLastStyle};
    }
    // The cancelled forms come six ids before the others.
    const long shift = cancelled ? 0 : 6;
    if (!inSchema)
        return moreClasses ? ZEUI_CollectQuestion{ZEUI_MSG_CLASS_CANCELLED_MORE + shift, kGoOnStyle}
                           : ZEUI_CollectQuestion{ZEUI_MSG_CLASS_CANCELLED_LAST + shift, kLastStyle};
    // Schemas left are themselves something to go on with, so Yes and No are offered even when no
    // other class follows.
    if (schemasLeft)
        return {(moreClasses ? ZEUI_MSG_SCHEMA_CANCELLED_LEFT_MORE : ZEUI_MSG_SCHEMA_CANCELLED_LEFT_LAST) + shift,
                kGoOnStyle};
    return moreClasses ? ZEUI_CollectQuestion{ZEUI_MSG_SCHEMA_CANCELLED_MORE + shift, kGoOnStyle}
                       : ZEUI_CollectQuestion{ZEUI_MSG_SCHEMA_CANCELLED_LAST + shift, kLastStyle};
}

// The returned function leaves logon as it was when the repository has no connect string to give.
ZEUI_CollectLogic::LogonSource zeui_collector_logon()
{
    return [](ZEST_String& logon) {
        std::string connect;
        if (ZEUI_Logon::RepositoryConnectString(&connect))
            logon.Copy(connect.c_str());
        // Runs on both paths, and must stay after the Copy that reads from the string.
        CVN_Wipe(connect);
    };
}

ZEUI_CollectLogic::ZEUI_CollectLogic(ZEUI_Document& document, LogonSource logon, ZEUI_CollectDialogs dialogs)
    : m_document(document), m_logon(std::move(logon)), m_dialogs(std::move(dialogs))
{ }

ZEUI_CollectLogic::~ZEUI_CollectLogic() = default;

// The listener may be unset. Callers bring the fields up to date first and call this afterwards,
// so that the listener finds the new state.
void ZEUI_CollectLogic::Changed()
{
    if (m_changed)
        m_changed();
}

// Also puts the check marks back to the scope's defaults, so a choice the user made on the tab is
// lost here.
void ZEUI_CollectLogic::Init()
{
    m_document.ClearStale(zeres::dlg::kCollectPage);
    ShowCollectDates();
    EnableCollectClasses();
    Changed();
}

// Returns whether the tab was rebuilt. Init clears the stale mark, so a second call does nothing
// until the tab is marked again.
bool ZEUI_CollectLogic::RefreshIfStale()
{
    if (!m_document.Stale(zeres::dlg::kCollectPage))
        return false;
    Init();
    return true;
}

// index must be a valid slot; it is not checked here. The date comes from the session object as
// last read, so SelectById has to run before a newly stored date can show.
std::string ZEUI_CollectLogic::DateText(int index) const
{
    ZEOB_Tunesession& s = m_document.Session();
    // This order has to match the slots, or a label would show another class's date.
    const ZEST_String* dates[ZEUI_COLLECT_CLASSES] = {&s.DatabaseCollDate(), &s.InstanceCollDate(), &s.SchemaCollDate(),
                                                      &s.EnvironmentCollDate(), &s.WorkloadCollDate()};
    const ZEST_String& date = *dates[index];
    // A class without a date can appear in two forms, a missing value or the text that ZEDT_Date
    // uses for a missing date. Both read as never collected.
    if (date.IsMissing() || date.View() == ZEDT_Date::MissingDateText().View())
        return CollectText(ZEUI_MSG_NEVER_COLLECTED);
    return std::string(date.View());
}

void ZEUI_CollectLogic::ShowCollectDates()
{
    for (int i = 0; i < ZEUI_COLLECT_CLASSES; ++i)
        m_labels[i] = DateText(i);
}

// A class the scope needs starts both enabled and ticked; one it does not need is neither.
void ZEUI_CollectLogic::EnableCollectClasses()
{
    m_enabled = zeui_collect_classes(ZEUI_Focus::Of(m_document.Session()));
    m_checked = m_enabled;
    // The environment is collected only when the user asks for it.
    m_checked[3] = false;
}

// Makes a new driver for a collection, so that options and outcome of the previous one do not
// carry over. On false an id could not be read, and m_collector holds a driver that is not fully
// set up: the caller must not go on with it.
bool ZEUI_CollectLogic::BuildCollector()
{
    // Destroys the old driver before the new one is made; the assignment alone would build the new
    // one first.
    m_collector.reset();
    m_collector = std::make_unique<ZECO_Collect>();
    // The driver is this tab's own: its reports come here.
    m_collector->RegisterCallback([this](long classCode, long started) { OnCollectStatus(classCode, started); });
    // Without a logon source the driver's string is left alone. Both callbacks capture this, so
    // the driver must not call them after this object is gone.
    m_collector->RegisterGetLogonCallback([this](ZEST_String& logon) {
        if (m_logon)
            m_logon(logon);
    });
    ZEOB_Tunesession& session = m_document.Session();
    m_collector->SessionId(session.Id());
    long database = ZEVA_MISSING;
    if (zeui_guarded_step(ZEUI_MSG_CTX_DATABASE_ID, [&] { database = session.GetDatabaseId(); }) !=
        ZEUI_StepOutcome::Succeeded)
        return false;
    m_collector->DatabaseId(database);
    long instance = ZEVA_MISSING;
    // The lookup uses the database id, so this step has to follow the one above.
    if (zeui_guarded_step(ZEUI_MSG_CTX_INSTANCE_ID, [&] {
            instance = ZEOB_Tunesession::GetFirstInstanceId(database);
        }) != ZEUI_StepOutcome::Succeeded)
        return false;
    m_collector->InstanceId(instance);
    return true;
}

// Takes one collection from the button to its result: questions first, then the driver, the option
// sheet, Run, and at the end the dates and the workload's outcome. If runSheet gives false the
// collection is dropped before Run has touched the session.
void ZEUI_CollectLogic::SetupCollection(const SheetRunner& runSheet)
{
    if (!m_buttonEnabled || ZEUI_Document::IsProcessRunning(true))
        return;
    ZEOB_Tunesession& session = m_document.Session();
    // Run turns a complete analysis into an invalid one, so the user has to agree first. An answer
    // other than Yes ends the collection here.
    if (session.Analysis_status() == ZEOBTS_COMPLETE &&
        zeui_message(ZEUI_MSG_ANALYSIS_OUT_OF_DATE, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION) != ZEUI_ID_YES)
        return;
    long collecting = 0;
    // Asked only for a ticked instance class; otherwise collecting stays 0 and the test below does
    // not apply.
    if (m_checked[1] && zeui_guarded_step(ZEUI_MSG_CTX_COLLECTOR, [&] {
                            collecting = session.InstDurationCollRunning();
                        }) != ZEUI_StepOutcome::Succeeded)
        return;
    // A collector that is already running costs the user the instance class, not the collection:
    // the tick is removed and the other classes go on.
    if (collecting != 0) {
        m_checked[1] = false;
        Changed();
        zeui_message(ZEUI_MSG_NO_INSTANCE_CLASS, ZEUI_MB_CONTINUE);
    }
    if (!BuildCollector())
        return;

    ZEUI_CollectSheet sheet(session, *m_collector, m_dialogs);
    // Marks of an earlier run must go: FinishStartedClasses would count such classes down a second
    // time.
    m_started.fill(false);
    m_workloadEnded = false;
    for (int i = 0; i < ZEUI_COLLECT_CLASSES; ++i) {
        if (m_checked[i] && m_enabled[i])
            sheet.AddPage(static_cast<ZEUI_CollectSlot>(i));
    }
    // Counts the classes that have not ended yet, the current one included. OnCollectStatus and
    // FinishStartedClasses count it down during Run. With no page there is nothing to choose, and
    // the sheet is not run.
    m_remaining = sheet.PageCount();
    if (m_remaining == 0 || !runSheet(sheet))
        return;
    if (!Run())
        return;

    zeui_guarded_step(ZEUI_MSG_CTX_COLLECTION, [] { zeut_wip_message(ZEUI_MSG_DONE); });
    // Reads the stored dates back into the session object, from which ShowCollectDates takes the
    // labels.
    zeui_guarded_step(ZEUI_MSG_CTX_COLLECT_DATE, [&] { session.SelectById(); });
    ShowCollectDates();
    m_document.MarkPagesStale(zeres::dlg::kCollectPage);
    m_buttonEnabled = true;
    Changed();
    // FinishStartedClasses does not set this mark, so an import that failed or was cancelled is
    // not reported as an outcome.
    if (m_workloadEnded)
        ReportWorkloadOutcome();
    m_document.PurgeIncompleteObjects();
}

// Tells up to three things about the import: requests kept although invalid, requests left out,
// and applications that were given another name. With none of them it says nothing.
void ZEUI_CollectLogic::ReportWorkloadOutcome()
{
    // The shared SQL area and the trace leave out what they always leave
    // out (the dictionary's and the tool's own statements) and say so
    // themselves: only a KWF file's requests left out are reported here.
    const bool file = m_collector->IsWorkloadFlag(ZECO_W_KWF_FILE);
    const ZECO_WorkloadOutcome& outcome = m_collector->WorkloadOutcome();
    static const ZECO_RequestFailures none;
    // For the other sources an empty map takes the place of the outcome's, so the sum and the loop
    // below need no second case.
    const ZECO_RequestFailures& leftOut = file ? outcome.left_out : none;
    long kept = 0;
    long left = 0;
    for (const auto& [reason, failure] : outcome.kept_invalid)
        kept += failure.count;
    for (const auto& [reason, failure] : leftOut)
        left += failure.count;
    // Applications an append had to number are told by name: the same file
    // read again counts each of their requests twice.
    std::string numbered;
    // Pairs (A, A1) and (B, B1) become "A as A1, B as B1".
    for (const auto& [name, given] : outcome.numbered)
        numbered += (numbered.empty() ? "" : ", ") + name + " as " + given;
    if (!numbered.empty()) {
        const std::string told = std::string(
            zeui_message_text(ZEUI_MSG_WKLD_NUMBERED, ZEST_String(std::to_string(outcome.numbered.size()).c_str()),
                              ZEST_String(numbered.c_str()))
                .View());
        // With the new names as the one thing to tell, the pending messages are left alone: Purge
        // comes after this return.
        if (kept == 0 && left == 0) {
            ZEUI_MessageBox(ZEST_String(told.c_str()), ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
            return;
        }
        // From here on numbered holds the finished sentence, and its being empty still means that
        // no application was renamed.
        numbered = told;
    }
    if (kept == 0 && left == 0)
        return;
    // The details are a summary: per reason the count and the first
    // request's failure, in place of the messages of every request.
    ZEMM_Message::Purge();
    for (const ZECO_RequestFailures* failures : {&outcome.kept_invalid, &leftOut}) {
        for (const auto& [reason, failure] : *failures) {
            ZEMM_Message* count = ZEMM_Message::NewMessage(ZEUI_MSG_WKLD_REASON_COUNT);
            count->AddArg(failure.count);
            count->Signal();
            // A clone is signalled, so the outcome keeps its own message. Without a stored failure
            // the reason's number alone is signalled.
            if (failure.first)
                static_cast<ZEMM_Message*>(failure.first->Clone())->Signal();
            else
                ZEMM_Message::InitSignal(reason);
        }
    }
    std::string text;
    if (kept != 0)
        text = CollectText(ZEUI_MSG_WKLD_KEPT_INVALID, kept);
    if (left != 0)
        text += (text.empty() ? "" : " ") + CollectText(ZEUI_MSG_WKLD_LEFT_OUT, left);
    const ZEST_String& schemas = m_document.Session().SchemaCollDate();
    if (schemas.IsMissing() || schemas.View() == ZEDT_Date::MissingDateText().View())
        text += " " + CollectText(ZEUI_MSG_WKLD_NO_SCHEMA);
    if (!numbered.empty())
        text += " " + numbered;
    // Requests left out or new names call for attention; requests that were merely kept as invalid
    // are information.
    ZEUI_MessageBox(ZEST_String(std::string_view(text)),
                    ZEUI_MB_OK | (left != 0 || !numbered.empty() ? ZEUI_MB_EXCLAMATION : ZEUI_MB_INFORMATION));
}

// True means the run ended with a commit, either complete or stopped early by the user with its
// part kept. On false the session object has its earlier analysis status back, and SetupCollection
// skips the closing steps.
bool ZEUI_CollectLogic::Run()
{
    ZEOB_Tunesession& session = m_document.Session();
    // Optional, so that the guarded step can drop a transaction from an earlier try and open
    // another, and so that it outlives that step.
    std::optional<ZEDB_ReadWriteRepositoryTxn> txn;
    // The collections' interval commits are held: the run's transaction
    // decides what is kept, as in zetune's road.
    ZEOB_CommitHold hold;
    // Put back into the session object on each path that returns false.
    const zeobts_status_t before = session.Analysis_status();
    if (zeui_guarded_step(ZEUI_MSG_CTX_COLLECTION, [&] {
            txn.reset();
            txn.emplace();
            // Follows the emplace, so that the new status is written inside the run's transaction.
            if (before == ZEOBTS_COMPLETE) {
                session.Analysis_status(ZEOBTS_INVALID);
                session.Update_analysis_status();
            }
        }) != ZEUI_StepOutcome::Succeeded) {
        session.Analysis_status(before);
        return false;
    }

    // One pass is one Collect call. Yes repeats it with the same driver and the same transaction.
    for (bool retry = true; retry;) {
        retry = false;
        m_buttonEnabled = false;
        Changed();
        // Stays empty when both Collect and the commit went through; otherwise it holds the status
        // that the question is about.
        std::optional<long> failed;
        // Only what ends the program reaches the pattern: the driver's
        // other failures are the questions below.
        m_instanceEnds = (m_collector->CollectInstance() != 0 ? 1 : 0) + (m_collector->IsFlag(ZECO_F_DURATION) ? 1 : 0);
        const bool ran = ZEUI_Command(ZEUI_MSG_CTX_COLLECTION).Run([&] {
            try {
                // Ends with the try block, so the process no longer counts as running while the
                // question is open.
                ZEUI_RunningProcess collection(ZEUI_PROCESS_COLLECTION);
                m_collector->Collect();
                txn->Commit();
            } catch (const ZEEX_Error&) {
                throw;
            } catch (const ZEEX_Exception& e) {
                failed = e.Status();
            }
        });
        if (!ran) {
            session.Analysis_status(before);
            return false;
        }
        if (!failed)
            return true;

        ZEEX_Exception::SavedStatus(*failed);
        ZEST_String text;
        // Must come before FinishStartedClasses, which changes the m_started and m_remaining that
        // the choice of question reads.
        const uint32_t style = FormatCollectFailure(*failed, text);
        const long answer = ZEUI_MessageBox(text, style);
        // The cancel has been answered and must not still be pending when Collect or the commit
        // runs next.
        if (*failed == ZEEX_CANCELLED)
            zeut_clear_ctrl_c();
        // A schema class that goes on stays started and stays counted. With m_remaining at 2, Yes
        // keeps it at 2 here; No, or a stop in another started class, takes it to 1.
        const bool schemaGoesOn = m_started[kSchema] && m_collector->CollSchemaCount() != 0 && answer == ZEUI_ID_YES;
        if (!schemaGoesOn)
            FinishStartedClasses();
        if (answer == ZEUI_ID_YES) {
            retry = true;
            continue;
        }
        // No, 5024 or Escape: what was collected is kept.
        if (zeui_guarded_step(ZEUI_MSG_CTX_COLLECTION, [&] { txn->Commit(); }) != ZEUI_StepOutcome::Succeeded) {
            session.Analysis_status(before);
            m_buttonEnabled = true;
            Changed();
            return false;
        }
        ZEEX_Exception::SavedStatus(ZEEX_SUCCESS);
    }
    return true;
}

// Called by the driver at a class's start and end. Run sets m_instanceEnds to 2 when both the
// instance step and a duration are wanted: the first end leaves 1 and is ignored, the second
// leaves 0 and counts. With one of them the first end counts.
void ZEUI_CollectLogic::OnCollectStatus(long classCode, long started)
{
    ZEOB_Tunesession& session = m_document.Session();
    // With a duration the instance class ends only once the collector has
    // started: the instance step's end before that start is not the
    // class's end (a start that fails leaves the class without a date).
    if (classCode == ZEUI_COLLECT_CLASS[1].code && started == 0 && --m_instanceEnds > 0)
        return;
    if (started == 0) {
        // Stores the date and reads the session again before DateText takes the label from it
        // further down.
        zeui_guarded_step(ZEUI_MSG_CTX_COLLECT_DATE, [&] {
            ZEDB_ReadWriteRepositoryTxn txn;
            session.SetCollectDate(classCode);
            session.SelectById();
            txn.Commit();
        });
        // Counted down even if storing the date failed, as the class itself is through.
        --m_remaining;
    }
    const int i = ClassIndex(classCode);
    if (i < 0)
        return;
    // A second start of the workload takes the mark back until the next end is reported.
    if (i == kWorkload)
        m_workloadEnded = started == 0;
    // Kept for FormatCollectFailure, which names the class reported last.
    m_classText = zeui_message_text(ZEUI_COLLECT_CLASS[i].name);
    m_started[i] = started != 0;
    m_labels[i] = started != 0 ? CollectText(ZEUI_MSG_RUNNING) : DateText(i);
    Changed();
}

// Writes off the classes that started and reported no end: they no longer count as left, and their
// labels go back from running to the last date. Run skips this when a schema collection goes on,
// since it also disconnects the target.
void ZEUI_CollectLogic::FinishStartedClasses()
{
    for (int i = 0; i < ZEUI_COLLECT_CLASSES; ++i) {
        if (!m_started[i])
            continue;
        m_started[i] = false;
        --m_remaining;
        m_labels[i] = DateText(i);
    }
    m_collector->DisconnectTarget();
    Changed();
}

// Fills text and returns the buttons. m_remaining still counts the class that stopped, so a value
// of 2 means one more class follows.
uint32_t ZEUI_CollectLogic::FormatCollectFailure(long status, ZEST_String& text) const
{
    // Stays empty or becomes missing when the stop was outside a schema; both are tested.
    ZEST_String schema("");
    m_collector->CollCurrentSchema(schema);
    const bool inSchema = !schema.IsMissing() && !schema.View().empty();
    // The workload's import is one unit: a failure or a cancel keeps
    // nothing of it.
    const ZEUI_CollectQuestion q =
        zeui_collect_question(status == ZEEX_CANCELLED, inSchema, m_collector->CollSchemaCount() != 0, m_remaining > 1,
                              !inSchema && m_started[kWorkload]);
    // The schema forms take the schema's name first and the class second, the others the class
    // alone.
    text = inSchema ? zeui_message_text(q.message, schema, m_classText) : zeui_message_text(q.message, m_classText);
    return q.style;
}
