// The repository logon, without its window: the three fields the Connect
// Repository dialog edits (user, password, service), what OK decides, and
// one connection attempt under the command error pattern.
//
// The fields stay apart down to the connection call
// (ZEDB_ConnectionMgr::ConnectToRepository(user, password, service)): they
// are never joined into one connect string, so a "/" or "@" in a password
// is part of it, and the password is never put in a message, a detail
// text or a log. The password is wiped after every attempt and when the
// logon goes.
//
// The one exception is the program's own copy of its repository log-on,
// which the programs it starts need (the duration collector logs on to the
// repository itself): a successful attempt seals "user/password@service"
// in memory (CVN_SealedSecret: never in a file, a message or the
// environment) and RepositoryConnectString opens it for the one who hands
// it over; it is wiped when the program ends or ForgetRepository is called.
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>

class ZEUI_Logon {
public:
    ZEUI_Logon();
    // Wipes the password.
    ~ZEUI_Logon();
    ZEUI_Logon(const ZEUI_Logon&) = delete;
    ZEUI_Logon& operator=(const ZEUI_Logon&) = delete;

    std::string& User() { return m_user; }
    std::string& Password() { return m_password; }
    std::string& Service() { return m_service; }

    // Called with true before an attempt and false after it, whatever
    // happened (the dialog disables and enables OK and Cancel).
    void OnAttempt(std::function<void(bool running)> hook) { m_attempt = std::move(hook); }

    // OK of the dialog: an empty user shows message 23211 (information,
    // 5024) and answers false; otherwise one attempt (Connect). True: the
    // repository is connected and the dialog ends.
    bool Ok();
    // One attempt with the fields under the command error pattern (context
    // 23182, Abort and 5024): a refused logon shows 23012 with the pending
    // messages (the user and service, never the password) and answers
    // false; 5024 or Escape leave the dialog open for a correction, Abort
    // ends the program. The password is wiped afterwards.
    bool Connect();

    // The first field without text (0 user, 1 password, 2 service), the
    // service (2) when all are filled: where the dialog puts the focus.
    int FirstEmptyField() const;

    // The user of the successful logon.
    const std::string& ConnectedUser() const { return m_connectedUser; }

    // The repository log-on of the last successful attempt, unsealed into
    // *connect as "user/password@service" (the caller wipes it with
    // CVN_Wipe); false, with *connect empty, when none is kept.
    static bool RepositoryConnectString(std::string* connect);
    // Wipes the kept copy.
    static void ForgetRepository();

private:
    std::string m_user;
    std::string m_password;
    std::string m_service;
    std::string m_connectedUser;
    std::function<void(bool)> m_attempt;
};
