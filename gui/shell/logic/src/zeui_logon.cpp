// The repository logon's decisions and attempt (see zeui_logon.h).
#include "zeui_logon.h"

#include "cvn_secret.h"
#include "zedb_connection.h"
#include "zeex_exception.h"
#include "zeui_command.h"
#include "zeui_exit.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"

ZEUI_Logon::ZEUI_Logon() = default;

ZEUI_Logon::~ZEUI_Logon()
{
    CVN_Wipe(m_password);
}

bool ZEUI_Logon::Ok()
{
    if (m_user.empty()) {
        zeui_message(ZEUI_MSG_EMPTY_USER, ZEUI_MB_CONTINUE | ZEUI_MB_INFORMATION);
        return false;
    }
    return Connect();
}

bool ZEUI_Logon::Connect()
{
    if (m_attempt)
        m_attempt(true);
    const bool connected =
        ZEUI_Command(ZEUI_MSG_CTX_LOGON, ZEUI_MB_ABORT | ZEUI_MB_CONTINUE).EndStatus(ZEUI_EXIT_LOGON).Run([this] {
            ZEUI_WaitCursor wait;
            ZEDB_ConnectionMgr::ConnectToRepository(m_user, m_password, m_service);
        });
    CVN_Wipe(m_password);
    if (m_attempt)
        m_attempt(false);
    if (connected)
        m_connectedUser = m_user;
    return connected;
}

int ZEUI_Logon::FirstEmptyField() const
{
    if (m_user.empty())
        return 0;
    if (m_password.empty())
        return 1;
    return 2;
}
