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

namespace {

// The program's repository log-on, sealed; destroyed (wiped) at exit.
CVN_SealedSecret& Kept()
{
    static CVN_SealedSecret kept;
    return kept;
}

// Seals "user/password@service" of a successful attempt. The service is
// always written after its "@", so that a "/" or "@" in the password stays
// part of it. A password with a line break could not be handed over as one
// line: nothing is kept then.
void Keep(const std::string& user, const std::string& password, const std::string& service)
{
    Kept().Clear();
    if (password.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
        return;
    std::string connect;
    connect.reserve(user.size() + password.size() + service.size() + 2);
    connect.append(user).append("/").append(password).append("@").append(service);
    Kept().Seal(connect);
    CVN_Wipe(connect);
}

}  // namespace

ZEUI_Logon::ZEUI_Logon() = default;

bool ZEUI_Logon::RepositoryConnectString(std::string* connect)
{
    return Kept().Unseal(connect) == 0;
}

void ZEUI_Logon::ForgetRepository()
{
    Kept().Clear();
}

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
    if (connected)
        Keep(m_user, m_password, m_service);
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
