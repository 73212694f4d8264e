// File Open's sessions and flow (see zeui_sessions.h).
#include "zeui_sessions.h"

#include "zeli_list.h"
#include "zeob_tunesession.h"
#include "zeui_command.h"
#include "zeui_document.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"

// Reads the stored tuning sessions and lets the user open one of them. Opening stops early if a
// process is running, the read fails or there is nothing to choose from. Since a failed read also
// gives an empty vector, the read flag tells the two apart.
std::vector<ZEUI_SessionEntry> zeui_list_sessions(bool* read)
{
    std::vector<ZEUI_SessionEntry> sessions;
    const bool listed = ZEUI_Command(ZEUI_MSG_CTX_SESSIONS).Run([&] {
        // The body may run again on a retry, and entries from a broken first pass would then
        // appear twice.
        sessions.clear();
        ZEUI_WaitCursor wait;
        ZELI_List list(ZELI_CLONE);
        ZEOB_Tunesession::ListofTuningSessions(list);
        for (ZEEL_Element* e = list.First(); e != nullptr; e = list.Next()) {
            const auto* item = static_cast<const ZEOB_TuneSessionItem*>(e);
            sessions.push_back({item->Id(), std::string(item->Name().View())});
        }
    });
    if (!listed)
        sessions.clear();
    if (read != nullptr)
        *read = listed;
    return sessions;
}

bool zeui_file_open(ZEUI_Document& document, const ZEUI_ChooseSession& choose)
{
    if (ZEUI_Document::IsProcessRunning(true))
        return false;
    bool read = false;
    const std::vector<ZEUI_SessionEntry> sessions = zeui_list_sessions(&read);
    if (!read)
        return false;  // the error was reported: the command ends
    if (sessions.empty()) {
        zeui_message(ZEUI_MSG_NO_SESSIONS, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
        return false;
    }
    const std::optional<ZEUI_SessionEntry> chosen = choose(sessions);
    // Without a choice, Open is not called and the result is false.
    return chosen && document.Open(chosen->id, chosen->name);
}
