// The workload of a tuning session and its applications (zewk_objects.h):
// readying a session for an imported workload, deleting the whole tree,
// inserting applications under a taken name (replace or number), and
// checking the statements of an application's requests again.
#include <optional>
#include <vector>

#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zeob_msgids.h"
#include "zesm_lookup.h"
#include "zesm_sql.h"
#include "zeui_attribute.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"

namespace {

// The limit covers the whole candidate: base name, underscore and number together.
constexpr long kNumberedNameLimit = 30;

// Orders children by name. Without this statement zewk_child_ids uses its own default, which
// orders by id.
const ZEDB_Statement kByName("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_NAME ASC");

// The eight cycles in the order of the KWF words' drop-down list, labelled
// from first.
void Load_cycles(ZEUI_Attribute* attribute, long first)
{
    // Labels are taken from consecutive message ids, so the position here picks the text: 7 gets
    // first + 1 and 0 gets first + 7. Moving a value without moving its message mislabels the
    // list.
    const int values[] = {1, 7, 2, 3, 4, 5, 6, 0};
    long label = first;
    for (const int value : values) {
        ZEST_String text;
        text.LoadMessage(label++);
        attribute->AddListValue(text, value);
    }
}

}  // namespace

void zewk_log_exists()
{
    ZEST_String kind;
    zeut_symbol(ZE_K_OBJ_WORKLOAD, kind);
    zeex_signal_throw<ZEEX_Warning>(ZEOB_MSG_DUPLICATE, kind);
}

// ---- The workload.

void ZEWK_Workload::Insert()
{
    // Stores no row of its own: it only makes room for the applications to come. When there are
    // some already, replace is tested before append, so with both set the old tree is deleted.
    ZEDB_ReadWriteRepositoryTxn txn;
    zeut_wip_message(ZEWK_MSG_PREPARING);
    if (zeob_count_children(Id(), ZE_K_OBJ_APPLICATION) > 0) {
        if (Mod_is_set(ZEOB_K_MOD_REPLACE))
            Delete(1);
        else if (!Mod_is_set(ZEWK_MOD_APPEND)) {
            // The transaction is ended before the warning is raised, since the commit below is not
            // reached on this path.
            txn.Rollback();
            zewk_log_exists();
        }
    }
    txn.Commit();
}

// Removes the applications under Id() and what hangs below them; the object with that id keeps its
// own row.
void ZEWK_Workload::Delete(long progress)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (progress != 0)
        zeut_wip_message(ZEWK_MSG_DELETING_WORKLOAD);
    ZEWK_Application applications;
    applications.Parent(Id());
    applications.DeleteByParent(progress);
    txn.Commit();
}

// One application's warning does not stop the others: it is counted, and a single warning follows
// after the last. With three applications and the second failing, the third is still checked.
// Exceptions other than ZEEX_Warning leave at once.
void ZEWK_Workload::Validate(long all, long purge)
{
    long failed = 0;
    for (const long id : zewk_child_ids(Id(), ZE_K_OBJ_APPLICATION, &kByName)) {
        ZEWK_Application application;
        application.Id(id);
        try {
            application.Validate(all, purge);
        } catch (const ZEEX_Warning& e) {
            // A cancel ends the validation as what it is.
            if (e.Status() == ZEEX_CANCELLED)
                throw;
            ++failed;
        }
    }
    if (failed > 0)
        throw ZEEX_Warning(ZEWK_MSG_INVALID_REQUEST);
}

void ZEWK_Workload::AttributesOnEdit()
{
    ClearAttrs();
    AddHeaderAttributes(0);
    AddAttribute(RowCycle_type)->Loader(LoadCycleTypes);
}

void ZEWK_Workload::LoadCycleTypes(ZEUI_Attribute* attribute)
{
    Load_cycles(attribute, ZEWK_LABEL_WORKLOAD_CYCLE_HOUR);
}

void ZEWK_Workload::Note_request_failure(bool kept, long reason, const ZEMM_Message* first)
{
    if (s_outcome == nullptr)
        return;
    // Failures are grouped by the id of their first message, or by reason when there is none.
    // Three failures with the same message id give one entry with a count of 3.
    ZECO_RequestFailure& failure =
        (kept ? s_outcome->kept_invalid : s_outcome->left_out)[first != nullptr ? first->Id() : reason];
    // Only the failure that opens an entry can supply its message. The entry owns a clone, so it
    // does not depend on the caller's message.
    if (failure.count++ == 0 && first != nullptr)
        failure.first.reset(static_cast<ZEMM_Message*>(first->Clone()));
}

void ZEWK_Workload::Note_numbered(const ZEST_String& name, const ZEST_String& numbered)
{
    if (s_outcome != nullptr)
        s_outcome->numbered.emplace_back(name.View(), numbered.View());
    else
        zemm_signal(ZEWK_MSG_APPLICATION_NUMBERED, name, numbered);
}

ZEWK_Workload::Drops& ZEWK_Workload::Drop_state()
{
    // One instance, built on the first call and shared by every caller, so the counts and messages
    // of Note_drop add up across calls.
    static Drops drops;
    return drops;
}

void ZEWK_Workload::Note_drop(Drop_cause cause, const ZEST_String& message)
{
    Drops& drops = Drop_state();
    ++drops.count[cause];
    drops.messages.emplace_back(message.View());
}

void ZEWK_Workload::Import(const ZEST_String& file, ZEST_String& connect, ZECO_WorkloadOutcome* outcome)
{
    // The requests' failures go to this call's outcome while it runs, and
    // nowhere once it returns or throws.
    struct Recording {
        // The previous target is kept so that an import started within another hands recording
        // back to the outer one. A null outcome turns recording off for the inner call.
        explicit Recording(ZECO_WorkloadOutcome* outcome) : saved(s_outcome)
        {
            // Emptied first, so figures from an earlier use of the same outcome do not mix with
            // this import's.
            if (outcome != nullptr)
                *outcome = {};
            s_outcome = outcome;
        }
        ~Recording() { s_outcome = saved; }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
        ZECO_WorkloadOutcome* saved;
    } recording(outcome);
    switch (Import_type()) {
    case ZEWK_IMPORT_KWF: Work_import_kwf(file, 0); break;
    case ZEWK_IMPORT_TRACE: Work_import_trace(file, connect); break;
    case ZEWK_IMPORT_CACHE: Work_import_cache(file); break;
    default: break;
    }
}

// ---- Applications.

void ZEWK_Application::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (Exists(0) != 0) {
        if (Mod_is_set(ZEOB_K_MOD_REPLACE)) {
            Delete(1);
        } else if (Mod_is_set(ZEWK_MOD_APPEND)) {
            // The first free numbered name; none within 30 characters
            // leaves the name as it is, which the insert refuses.
            const ZEST_String base(Name());
            // Names are tried on a separate object with the same parent, so this one changes its
            // name only once a free one is found.
            ZEWK_Application probe;
            probe.Parent(Parent());
            for (long n = 1;; ++n) {
                ZEST_String number;
                // The number is hexadecimal: the tenth candidate ends in "_a", the sixteenth in
                // "_10".
                number.Set(n, "%lx");
                ZEST_String candidate(base);
                candidate += "_";
                candidate += number;
                // Also what ends the loop when every name is taken, as the number keeps growing. A
                // base of 28 characters can try "_1" to "_f" (30 characters); "_10" would make 31.
                // A base of 29 has no candidate at all.
                if (static_cast<long>(candidate.CharCount()) > kNumberedNameLimit)
                    break;
                probe.Name(candidate);
                if (probe.Exists(0) == 0) {
                    Name(candidate);
                    break;
                }
            }
        }
    }
    ZEOB_Base::Insert();
    txn.Commit();
}

void ZEWK_Application::Delete(long progress)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (progress != 0 && zeut_wip_is_enabled() != 0) {
        // The deletion walk sets only the id, so the name has to be read before it can be shown.
        SelectName();
        zeut_wip_message(ZEWK_MSG_DELETING_APPLICATION, Name());
    }
    ZEWK_Program programs;
    zewk_delete_children(Id(), programs, progress);
    ZEOB_Base::Delete(1);
    txn.Commit();
}

// Works from Parent(), not Id(): the caller sets the parent, and one object is reused for each
// application found.
void ZEWK_Application::DeleteByParent(long progress)
{
    ZEWK_Application each;
    zewk_delete_children(Parent(), each, progress);
}

void ZEWK_Application::Load_app_ids(ZEVA_Int parent, ZELI_List& ids)
{
    // Must come before the appends: the element is a local of the loop body, so the list needs its
    // own copy.
    ids.SetDefaultCopyAction(ZELI_CLONE);
    for (const long id : zewk_child_ids(parent.Int(), ZE_K_OBJ_APPLICATION, &kByName)) {
        ZEWK_ApplicationId element(id);
        ids.Append(&element);
    }
}

void ZEWK_Application::Validate(long all, long purge)
{
    // Supplies the name for the messages and the parent, which is the session the statements are
    // checked against.
    SelectById();
    zeut_wip_message(ZEWK_MSG_VALIDATING_APPLICATION, Name());
    ZESM_LookupScope lookups;
    ZESM_Sql sql;
    sql.Type(ZE_K_OBJ_REQUEST);
    sql.Tune(Parent());
    long failed = 0;
    bool deleted = false;
    m_removed.clear();
    // Each level's ids are read completely before its loop runs, so deleting a request disturbs no
    // open read, but a list may still hold ids that are already gone.
    for (const long program : zewk_child_ids(Id(), ZE_K_OBJ_PROGRAM, &kByName))
        for (const long transaction : zewk_child_ids(program, ZE_K_OBJ_TRANSACTION))
            for (const long id : zewk_child_ids(transaction, ZE_K_OBJ_REQUEST)) {
                ZEWK_Request request;
                request.Id(id);
                // A purged request took its view requests along.
                if (deleted && request.Exists(1) == 0)
                    continue;
                request.Select(0);
                ZEST_String name;
                zeob_format_name(name, id, 1, 0);
                zeut_wip_message(ZEWK_MSG_VALIDATING_REQUEST, name);
                // Has to be read before the flag is cleared on the next line. Without all, only
                // requests already marked invalid are checked again.
                const bool checked = all != 0 || request.Is_invalid() != 0;
                request.StatusClear(ZEOB_K_STATUS_INVALID);
                bool remove = false;
                // A request without a statement has nothing to parse and ends up with its invalid
                // mark cleared.
                if (checked && request.SQL_stmt_id() != 0) {
                    sql.Id(request.SQL_stmt_id());
                    sql.Owner_name(name);
                    sql.Select();
                    // With purge, nothing of the check stays pending.
                    std::optional<ZEMM_DiscardScope> quietly;
                    if (purge != 0)
                        quietly.emplace();
                    try {
                        sql.Parse(ZEST_String("kwf_req_goal"));
                        if (sql.Tree() != nullptr)
                            sql.Validate();
                    } catch (const ZEEX_Exception& e) {
                        // A cancel says nothing about the statement: it leaves before
                        // UpdateStatus, so the cleared flag of this request is not written.
                        if (e.Status() == ZEEX_CANCELLED)
                            throw;  // with its messages
                        request.StatusOr(ZEOB_K_STATUS_INVALID);
                        ++failed;
                        // A failing view request is never removed by itself; it is marked invalid
                        // and goes only along with its request.
                        remove = purge != 0 && request.View_req_flag() == 0;
                    }
                }
                if (remove) {
                    request.Delete(1);
                    // Uses the name formatted before the deletion, while the request and its
                    // ancestors could still be read.
                    m_removed.emplace_back(name.View());
                    deleted = true;
                } else {
                    request.UpdateStatus();
                }
            }
    if (failed > 0 && purge == 0) {
        Set_status(ZEOB_K_STATUS_INVALID);
        zeob_checkpoint_commit();
        // The application's own message; the status is the workload's
        // "requests kept invalid" that the callers know.
        zemm_signal(ZEWK_MSG_INVALID_APPLICATION, Name());
        throw ZEEX_Warning(ZEWK_MSG_INVALID_REQUEST);
    }
    // Reached when no request failed, or with purge whatever the count; it takes back the mark an
    // earlier validation may have set.
    Clear_status(ZEOB_K_STATUS_INVALID);
    zeob_checkpoint_commit();
}

void ZEWK_Application::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    // The label is the program's ("Importance").
    AddAttribute(RowImportance);
}

void ZEWK_Application::LoadCycleTypes(ZEUI_Attribute* attribute)
{
    // Offers the same eight values as the workload's list; only the first label differs.
    Load_cycles(attribute, ZEWK_LABEL_APPLICATION_CYCLE_HOUR);
}
