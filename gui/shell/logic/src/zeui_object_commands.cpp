// The navigator's object commands (see zeui_object_commands.h).
#include "zeui_object_commands.h"

#include <memory>
#include <string>

#include "zedb_txn.h"
#include "zedm_directory.h"
#include "zeex_exception.h"
#include "zeob_base.h"
#include "zeob_tunesession.h"
#include "zeres_ids.h"
#include "zest_utf8.h"
#include "zeur_user_rule.h"
#include "zeui_command.h"
#include "zeui_document.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_navigator.h"
#include "zeui_process.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"
#include "zeva_int.h"
#include "zewk_objects.h"

namespace {

// The node's row as stored now, read by the model into a new object of the
// node's class (a plain one for a class without objects): each number
// column is read as that class keeps it, a count past 32 bits whole.
std::unique_ptr<ZEOB_Base> StoredRow(ZEDM_Directory& node)
{
    std::unique_ptr<ZEOB_Base> row = node.NewObject();
    if (!row)
        row = std::make_unique<ZEOB_Base>();
    row->Id(node.Id());
    row->SelectById();
    return row;
}

// The session's analysis status as stored now.
zeobts_status_t StoredAnalysisStatus(long id)
{
    ZEOB_Tunesession probe;
    probe.Id(id);
    probe.SelectById();
    return probe.Analysis_status();
}

// The node's object; a node class without an object of its own gives a
// plain one read by id, held in plain (its delete removes the row and its
// user rules, its write-back writes nothing: rules and marks only).
ZEOB_Base* LoadedObject(ZEDM_Directory& node, std::unique_ptr<ZEOB_Base>& plain)
{
    if (ZEOB_Base* object = node.LoadObject(0))
        return object;
    plain = std::make_unique<ZEOB_Base>();
    plain->Id(node.Id());
    plain->SelectById();
    return plain.get();
}

}  // namespace

bool zeui_delete_object(ZEUI_Navigator& navigator, ZEUI_Document& document)
{
    ZEDM_Directory* node = navigator.Selected();
    if (node == nullptr || node->IsContainer() || !node->IsUserDeletable())
        return false;
    if (ZEUI_Document::IsProcessRunning(true))
        return false;
    if (navigator.LeaveIfGone(node))
        return false;
    ZEOB_Tunesession& session = document.Session();
    // An instance stays while the session's duration collector samples it.
    if (node->Type() == ZE_K_OBJ_INSTANCE && node->Id() != 0) {
        long collecting = 0;
        if (!ZEUI_Command(ZEUI_MSG_CTX_COLLECTOR).Run([&] { collecting = session.InstDurationCollRunning(); }))
            return false;
        if (collecting != 0) {
            zeui_message(ZEUI_MSG_COLLECTOR_DELETE, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
            return false;
        }
    }
    // The question follows the stored status: another window may have
    // changed it.
    zeobts_status_t stored = session.Analysis_status();
    if (!ZEUI_Command(ZEUI_MSG_CTX_DELETE_OBJECT).Run([&] { stored = StoredAnalysisStatus(session.Id()); }))
        return false;
    session.Analysis_status(stored);
    const zeobts_status_t before = stored;
    if (before == ZEOBTS_COMPLETE &&
        zeui_message(ZEUI_MSG_ANALYSIS_OUT_OF_DATE, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS) !=
            ZEUI_ID_YES)
        return false;
    // A table or view that requests use: the confirmation says so, since an
    // analysis leaves those requests out once it is gone.
    long requests = 0;
    if (node->Type() == ZE_K_OBJ_TABLE || node->Type() == ZE_K_OBJ_VIEW) {
        if (!ZEUI_Command(ZEUI_MSG_CTX_DELETE_OBJECT).Run([&] { requests = zewk_requests_using_table(node->Id()); }))
            return false;
    }
    const long question = requests > 0 ? ZEUI_MSG_DELETE_USED_TABLE : ZEUI_MSG_DELETE_OBJECT;
    if (zeui_message(question, ZEUI_MB_OK | ZEUI_MB_CANCEL | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS, node->Name(),
                     requests) != ZEUI_ID_OK)
        return false;
    bool committed = false;
    ZEUI_Command(ZEUI_MSG_CTX_DELETE_OBJECT, ZEUI_MB_ABORT | ZEUI_MB_IGNORE).Run([&] {
        ZEUI_WaitCursor wait;
        ZEDB_ReadWriteRepositoryTxn txn;
        // All or nothing: no intermediate commit of a long cascade.
        ZEOB_CommitHold hold;
        if (session.Analysis_status() == ZEOBTS_COMPLETE) {
            session.Analysis_status(ZEOBTS_INVALID);
            session.Update_analysis_status();
        }
        std::unique_ptr<ZEOB_Base> plain;
        LoadedObject(*node, plain)->Delete(1);
        txn.Commit();
        committed = true;
    });
    node->UnloadObject();
    if (committed) {
        navigator.DeleteNodeAndCascade(node);
    } else {
        // The repository kept everything: so does the session in memory.
        session.Analysis_status(before);
    }
    zeut_wip_message(ZEUI_MSG_DONE);
    document.MarkPagesStale(zeres::dlg::kNavigatorPage);
    return committed;
}

namespace {

// The user-rule values the sheet wrote inside a transaction that is rolled
// back must not outlive it in the process's rule cache.
void RollBack(std::unique_ptr<ZEDB_ReadWriteRepositoryTxn>& txn)
{
    if (txn) {
        txn->Rollback();
        txn.reset();
        ZEUR_User_rule::Clear_cache();
    }
}

// One Modify: the transaction that encloses the load, everything the sheet
// writes and the write-back, the object the sheet edits and its row as the
// sheet read it.
class ModifyFlow {
public:
    ModifyFlow(ZEUI_Navigator& navigator, ZEUI_Document& document, ZEDM_Directory& node)
        : m_navigator(navigator), m_session(document.Session()), m_document(document), m_node(node)
    { }

    // Loads the object for the sheet, in a new transaction (Retry rolls
    // back and reads again). False: nothing to edit.
    bool Load();
    // The sheet until its changes are stored (true), or it is cancelled,
    // given up or its object is gone (Gone()).
    bool Run(const ZEUI_ObjectSheetRunner& sheet);
    bool Gone() const { return m_gone; }
    // Nothing of an uncommitted transaction stays; the node lets its
    // object go.
    void Drop();
    // The command's end: nothing uncommitted stays, the node's status is
    // read again, the node lets its object go.
    void End();

private:
    // What an OK leads to.
    enum class Next {
        kStore,  // store the sheet's changes
        kSheet,  // show the sheet again
        kEnd,  // the command ends
    };

    // What is stored now decides an OK: the object gone, changed by
    // another window, and the analysis status.
    Next Confirm();
    // The question that another window changed the object: Yes reloads,
    // No overwrites, Cancel goes back to the sheet.
    Next AskChangedElsewhere();
    // The write-back in the transaction, then its commit; true when
    // committed.
    bool Store(const ZEUI_SheetAnswer& answer, zeobts_status_t before);
    // After a failed write: everything rolled back; true to edit again.
    bool EditAgain(zeobts_status_t before);

    ZEUI_Navigator& m_navigator;
    ZEOB_Tunesession& m_session;
    ZEUI_Document& m_document;
    ZEDM_Directory& m_node;
    std::unique_ptr<ZEDB_ReadWriteRepositoryTxn> m_txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
    std::unique_ptr<ZEOB_Base> m_plain;
    ZEOB_Base* m_object = nullptr;
    // The row as the sheet read it: the write-back compares it with the
    // stored one, since another window or program may change the object
    // while the sheet is open.
    std::unique_ptr<ZEOB_Base> m_read;
    bool m_gone = false;
};

bool ModifyFlow::Load()
{
    if (!m_txn)
        m_txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
    return ZEUI_Command(ZEUI_MSG_CTX_ATTRIBUTES, ZEUI_MB_ABORT | ZEUI_MB_RETRY)
        .OnRetry([&] {
            RollBack(m_txn);
            m_txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
        })
        .Run([&] {
            m_object = LoadedObject(m_node, m_plain);
            m_object->AttributesOnEdit(0);
            m_read = StoredRow(m_node);
        });
}

void ModifyFlow::Drop()
{
    RollBack(m_txn);
    m_node.UnloadObject();
    m_plain.reset();
}

void ModifyFlow::End()
{
    RollBack(m_txn);
    m_navigator.RefreshAfterEdit(&m_node, false);
    m_node.UnloadObject();
}

bool ModifyFlow::Run(const ZEUI_ObjectSheetRunner& sheet)
{
    const ZEST_String caption = zeui_message_text(ZEUI_MSG_MODIFY_CAPTION, m_node.Name());
    for (;;) {
        const ZEUI_SheetAnswer answer = sheet(m_node, *m_object, caption);
        if (!answer.ok)
            return false;
        const Next next = Confirm();
        if (next == Next::kSheet)
            continue;
        if (next == Next::kEnd)
            return false;
        const zeobts_status_t before = m_session.Analysis_status();
        if (before == ZEOBTS_COMPLETE &&
            zeui_message(ZEUI_MSG_ANALYSIS_OUT_OF_DATE,
                         ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS) != ZEUI_ID_YES)
            return false;
        if (ZEUI_Document::IsProcessRunning(true))
            return false;
        if (Store(answer, before))
            return true;
        if (!EditAgain(before))
            return false;
    }
}

ModifyFlow::Next ModifyFlow::Confirm()
{
    // The object's row, and the session's analysis status another window
    // may have changed.
    std::unique_ptr<ZEOB_Base> stored;
    zeobts_status_t analysis = m_session.Analysis_status();
    bool exists = true;
    if (!ZEUI_Command(ZEUI_MSG_CTX_ATTRIBUTES).Run([&] {
            ZEOB_Base probe;
            probe.Id(m_node.Id());
            exists = probe.Exists(1) != 0;
            if (exists)
                stored = StoredRow(m_node);
            analysis = StoredAnalysisStatus(m_session.Id());
        }))
        return Next::kEnd;
    if (!exists) {
        zeui_message(ZEUI_MSG_OBJECT_GONE, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS, m_node.Name());
        Drop();
        m_navigator.DeleteNodeAndCascade(&m_node);
        m_gone = true;
        return Next::kEnd;
    }
    m_session.Analysis_status(analysis);
    // Changed by another window: a later date, and values other than
    // those read (the sheet's own rule writes move the date only).
    if (stored->ModDate().View() != m_read->ModDate().View() && !stored->SameValues(*m_read))
        return AskChangedElsewhere();
    return Next::kStore;
}

ModifyFlow::Next ModifyFlow::AskChangedElsewhere()
{
    const long choice = zeui_message(
        ZEUI_MSG_CHANGED_ELSEWHERE,
        ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_CANCEL | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS, m_node.Name());
    if (choice == ZEUI_ID_YES) {
        // Reload: the sheet shows what is stored now; nothing of this
        // sheet's is kept.
        Drop();
        return Load() ? Next::kSheet : Next::kEnd;
    }
    // No overwrites what the other window stored; Cancel goes back to the
    // sheet with the values entered.
    return choice == ZEUI_ID_NO ? Next::kStore : Next::kSheet;
}

bool ModifyFlow::Store(const ZEUI_SheetAnswer& answer, zeobts_status_t before)
{
    const long status = m_node.Status();
    const bool written = ZEUI_Command(ZEUI_MSG_CTX_MODIFY, ZEUI_MB_CONTINUE).Run([&] {
        ZEUI_WaitCursor wait;
        if (answer.ruleMarkChange != -1) {
            m_object->Status(status);
            if (answer.ruleMarkChange == 1)
                m_object->StatusOr(zeres::kMarkRules);
            else
                m_object->StatusClear(zeres::kMarkRules);
            m_object->UpdateStatus();
        }
        if (before == ZEOBTS_COMPLETE) {
            m_session.Analysis_status(ZEOBTS_INVALID);
            m_session.Update_analysis_status();
        }
        m_object->UpdateFromUI();
        m_txn->Commit();
        m_txn.reset();
    });
    if (!written)
        return false;
    if (answer.ruleMarkChange != -1) {
        m_node.Status(m_object->Status());
        m_navigator.SetRuleMark(&m_node, answer.ruleMarkChange == 1);
    }
    m_document.MarkPagesStale(zeres::dlg::kNavigatorPage);
    return true;
}

bool ModifyFlow::EditAgain(zeobts_status_t before)
{
    // Nothing of a failed write stays: all is rolled back, never committed
    // half-way.
    RollBack(m_txn);
    m_session.Analysis_status(before);
    if (zeui_message(ZEUI_MSG_EDIT_AGAIN, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS) !=
        ZEUI_ID_YES)
        return false;
    m_txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
    return true;
}

}  // namespace

bool zeui_modify_object(ZEUI_Navigator& navigator, ZEUI_Document& document, const ZEUI_ObjectSheetRunner& sheet)
{
    ZEDM_Directory* node = navigator.Selected();
    if (node == nullptr || node->IsContainer() || !node->IsUserModifiable())
        return false;
    // A running process is only noticed here: the sheet still opens, and
    // storing its changes is refused below while the process runs.
    ZEUI_Document::RunningProcessNotice();
    if (navigator.LeaveIfGone(node))
        return false;
    ZEOB_CommitHold hold;
    ModifyFlow flow(navigator, document, *node);
    if (!flow.Load()) {
        // Nothing to edit: the command ends (an object deleted meanwhile
        // leaves the tree).
        flow.Drop();
        navigator.LeaveIfGone(node);
        return false;
    }
    const bool committed = flow.Run(sheet);
    if (flow.Gone())
        return false;
    flow.End();
    zeut_wip_message(ZEUI_MSG_DONE);
    return committed;
}

bool zeui_validate_object(ZEUI_Navigator& navigator, ZEUI_Document& document)
{
    ZEDM_Directory* node = navigator.Selected();
    if (node == nullptr || node->IsContainer() || !node->IsUserValidatable())
        return false;
    if (ZEUI_Document::IsProcessRunning(true) || navigator.LeaveIfGone(node))
        return false;
    ZEOB_CommitHold hold;
    auto txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
    ZEUI_RunningProcess process(ZEUI_PROCESS_VALIDATION);
    bool clean = false;
    bool given = false;  // Cancel of the application's question
    bool full = false;
    std::string removed;  // the requests a full validation deleted
    long removedCount = 0;
    ZEUI_Command(ZEUI_MSG_CTX_VALIDATE, ZEUI_MB_ABORT).Run([&] {
        navigator.BeginWait();
        ZEOB_Base* object = node->LoadObject(0);
        if (object == nullptr)
            return;
        object->ModOr(ZEOB_K_MOD_ADDED);  // a validation's mask
        try {
            if (node->Type() == ZE_K_OBJ_APPLICATION) {
                navigator.EndWait();
                const long answer =
                    zeui_message(ZEUI_MSG_VALIDATE_FULLY,
                                 ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_CANCEL | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
                if (answer != ZEUI_ID_YES && answer != ZEUI_ID_NO) {
                    given = true;
                    return;
                }
                navigator.BeginWait();
                full = answer == ZEUI_ID_YES;
            }
            auto* application = dynamic_cast<ZEWK_Application*>(object);
            if (full && application != nullptr) {
                application->Validate(1, 1);  // every request again, failing ones deleted
                removed.clear();
                for (const std::string& name : application->Removed())
                    removed += (removed.empty() ? "" : ", ") + name;
                removedCount = static_cast<long>(application->Removed().size());
            } else {
                object->Validate();
            }
            txn->Commit();
            clean = true;
        } catch (const ZEEX_Error&) {
            throw;  // the pattern's: the program ends
        } catch (const ZEEX_Exception& e) {
            navigator.EndWait();
            if (e.Status() == ZEEX_CANCELLED) {
                // A cancelled validation leaves nothing half-done.
                zeut_clear_ctrl_c();
                txn->Rollback();
                zeui_message(ZEUI_MSG_VALIDATION_CANCELLED,
                             ZEUI_MB_CONTINUE | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
            } else {
                // What it found stays marked.
                txn->Commit();
                zeui_message(ZEUI_MSG_VALIDATION_FOUND, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
            }
        }
    });
    node->UnloadObject();
    navigator.EndWait();
    txn.reset();
    if (given) {
        ZEUR_User_rule::Clear_cache();
        return false;
    }
    zeut_wip_message(ZEUI_MSG_DONE);
    if (clean && removedCount > 0)
        zeui_message(ZEUI_MSG_VALIDATION_REMOVED, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS, removedCount,
                     removed.c_str());
    else if (clean)
        zeui_message(ZEUI_MSG_VALIDATION_CLEAN, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
    // A full validation may have deleted requests: their nodes leave.
    navigator.RefreshAfterEdit(node, full && node->Loaded() != 0);
    document.MarkPagesStale(zeres::dlg::kNavigatorPage);
    return clean;
}

bool zeui_folder_takes_objects(const ZEDM_Directory* folder)
{
    // The folder's parent node is the object the new one belongs to (the
    // session for the top-level folders): without a stored one there is no
    // parent to give it.
    return folder != nullptr && folder->IsContainer() && ZEDM_Directory::IsUserCreatable(folder->Id()) &&
        folder->Parent() != nullptr && folder->Parent()->Id() > 0;
}

ZEST_String zeui_new_object_name(const ZEST_String& typed)
{
    ZEST_String name(typed);
    // 64: no white space outside quotes; then the case, as the target
    // folds a name it is given unquoted (ASCII letters alone).
    name.Edit(64);
    return ZEST_String(std::string_view(zest_utf8::FoldName(name.View())));
}

namespace {

// Block B of Add: the name's checks, then the insert and the commit. A
// name that does not pass, or an insert that failed and is to be edited
// again, asks for the sheet once more (retry); giving up after a failure
// sets failed. The transaction is committed or rolled back here, never
// left half-written.
struct AddStore {
    ZEOB_Base& object;
    std::unique_ptr<ZEDB_ReadWriteRepositoryTxn>& txn;
    bool retry = false;
    bool failed = false;
    bool added = false;

    void Check(long message, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg())
    {
        zeui_message(message, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS, a1, a2);
        retry = true;
    }

    void Run()
    {
        try {
            Store();
        } catch (const ZEEX_Error&) {
            throw;  // the pattern's: the program ends
        } catch (const ZEEX_Exception& e) {
            // Only a whole insert is kept: a failed one goes entirely,
            // whatever part of it was written.
            RollBack(txn);
            if (e.Status() == ZEEX_CANCELLED)
                zeut_clear_ctrl_c();
            object.Id(ZEVA_MISSING);
            if (zeui_message(ZEUI_MSG_ADD_FAILED, ZEUI_MB_OK | ZEUI_MB_CANCEL | ZEUI_MB_EXCLAMATION) == ZEUI_ID_OK) {
                txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
                retry = true;
            } else {
                failed = true;
            }
        }
    }

    void Store()
    {
        const ZEST_String name = zeui_new_object_name(object.Name());
        const long limit = object.NameLength();
        // A typing mistake is a check like the others, never an error.
        if (name.CharCount() > static_cast<unsigned long>(limit)) {
            Check(ZEUI_MSG_NAME_TOO_LONG, name, limit);
            return;
        }
        object.Name(name);
        if (object.Exists(0)) {
            object.Id(ZEVA_MISSING);  // Exists read the other object's id
            Check(ZEUI_MSG_NAME_EXISTS, name);
            return;
        }
        if (name.IsEmpty()) {
            Check(ZEUI_MSG_NAME_EMPTY);
            return;
        }
        ZEUI_WaitCursor wait;
        object.AddFromUI();
        txn->Commit();
        txn.reset();
        added = true;
    }
};

}  // namespace

bool zeui_add_object(ZEUI_Navigator& navigator, ZEUI_Document& document, const ZEUI_AddSheetRunner& sheet)
{
    ZEDM_Directory* folder = navigator.Selected();
    if (!zeui_folder_takes_objects(folder))
        return false;
    if (ZEUI_Document::IsProcessRunning(true))
        return false;
    const long kind = folder->Id();
    const std::unique_ptr<ZEDM_Directory> node(folder->CreateDirObject(kind, kind));
    ZEST_String kindName;
    zeut_symbol(static_cast<int32_t>(kind), kindName);
    const ZEST_String caption = zeui_message_text(ZEUI_MSG_ADD_CAPTION, kindName);
    ZEOB_CommitHold hold;
    auto txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
    ZEOB_Base* object = nullptr;
    const bool made = ZEUI_Command(ZEUI_MSG_CTX_ATTRIBUTES, ZEUI_MB_ABORT | ZEUI_MB_RETRY)
                          .OnRetry([&] {
                              RollBack(txn);
                              txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
                          })
                          .Run([&] {
                              object = node->LoadObject(1);
                              if (object == nullptr)
                                  return;
                              object->Parent(folder->Parent()->Id());
                              object->AttributesOnAdd();
                          });
    if (!made || object == nullptr) {
        // Nothing to show: the command ends.
        RollBack(txn);
        return false;
    }
    AddStore store{*object, txn};
    do {
        store.retry = false;
        if (!sheet(*node, *object, caption))
            break;
        ZEUI_Command(ZEUI_MSG_CTX_ADD, ZEUI_MB_ABORT).Run([&] { store.Run(); });
    } while (store.retry);
    RollBack(txn);
    if (store.failed) {
        node->UnloadObject();
        return false;
    }
    zeut_wip_message(ZEUI_MSG_DONE);
    if (store.added)
        ZEUI_Command(ZEUI_MSG_CTX_ADD).Run([&] { folder->AddChild(object); });
    node->UnloadObject();
    document.MarkPagesStale(zeres::dlg::kNavigatorPage);
    return store.added;
}
