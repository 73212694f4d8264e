// The navigator's object commands (see zeui_object_commands.h).
#include "zeui_object_commands.h"

#include <memory>

#include "zedb_txn.h"
#include "zedm_directory.h"
#include "zeob_base.h"
#include "zeob_tunesession.h"
#include "zeui_command.h"
#include "zeui_document.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_navigator.h"
#include "zeui_process.h"
#include "zeut_workbench.h"

bool zeui_delete_object(ZEUI_Navigator& navigator, ZEUI_Document& document)
{
    ZEDM_Directory* node = navigator.Selected();
    if (node == nullptr || node->IsContainer() || !node->IsUserDeletable())
        return false;
    if (ZEUI_Document::IsProcessRunning(true))
        return false;
    ZEOB_Tunesession& session = document.Session();
    const zeobts_status_t before = session.Analysis_status();
    if (before == ZEOBTS_COMPLETE &&
        zeui_message(ZEUI_MSG_ANALYSIS_OUT_OF_DATE, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS) !=
            ZEUI_ID_YES)
        return false;
    if (zeui_message(ZEUI_MSG_DELETE_OBJECT, ZEUI_MB_OK | ZEUI_MB_CANCEL | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS,
                     node->Name()) != ZEUI_ID_OK)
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
        // A node class without an object of its own deletes a plain one
        // (its row and its user rules).
        std::unique_ptr<ZEOB_Base> plain;
        ZEOB_Base* object = node->LoadObject(0);
        if (object == nullptr) {
            plain = std::make_unique<ZEOB_Base>();
            plain->Id(node->Id());
            plain->SelectById();
            object = plain.get();
        }
        object->Delete(1);
        txn.Commit();
        committed = true;
    });
    node->UnloadObject();
    if (committed) {
        navigator.Select(navigator.DeleteNode(node));
    } else {
        // The repository kept everything: so does the session in memory.
        session.Analysis_status(before);
    }
    zeut_wip_message(ZEUI_MSG_DONE);
    document.MarkPagesStale(ZEUI_PAGE_EDIT);
    return committed;
}
