// The shell's small dialogs: About (template 100), Connect Repository
// (template 150, bound to the logon logic of zeui_logon.h) and the
// work-in-progress window (template 305, modeless).
#pragma once

#include <optional>
#include <vector>

#include "zeqtui_window.h"
#include "zeui_sessions.h"

class ZEUI_Logon;

namespace zeqtui {
class Catalogue;
}

// About: the product, its version and a notice line (message 23036).
class ZEUI_AboutDialog : public zeqtui::Dialog {
public:
    explicit ZEUI_AboutDialog(QWidget* parent = nullptr);

protected:
    void onInitDialog() override;
};

// Connect Repository: user (1088), password (1089), service (1090) edit
// the logon's fields; OK asks the logon (an empty user is refused, one
// attempt otherwise) and ends the dialog only when connected; OK and Cancel
// are disabled while an attempt runs. After a refused attempt the dialog
// waits for the user again, so the work-in-progress window goes. The focus
// starts on the first empty field.
class ZEUI_RepositoryLogonDialog : public zeqtui::Dialog {
public:
    explicit ZEUI_RepositoryLogonDialog(ZEUI_Logon& logon, QWidget* parent = nullptr);
    ~ZEUI_RepositoryLogonDialog() override;

    // The dialog while one exists (the work-in-progress window's parent).
    static ZEUI_RepositoryLogonDialog* Current();

protected:
    void doDataExchange(zeqtui::DataExchange& dx) override;
    void onInitDialog() override;
    void onOk() override;

private:
    void ToLogon();
    ZEUI_Logon& m_logon;
    QString m_user;
    QString m_password;
    QString m_service;
};

// The work-in-progress window: the latest progress text (1069) beside the
// information icon (1250), centred on the screen; shown at the first text.
class ZEUI_WorkInProgressDialog : public zeqtui::Dialog {
public:
    explicit ZEUI_WorkInProgressDialog(QWidget* parent = nullptr);
    ~ZEUI_WorkInProgressDialog() override;

    void SetText(const QString& text);
    QString Text() const;
    // Hides every work-in-progress window (the next text shows it again).
    static void HideAll();
};

// Open Tuning Session (template 170): the sessions in list order in the
// list box 1049, the first one chosen and its name in 1001; a selection
// chooses another, a double click is OK. Without sessions OK, the list and
// the name are disabled.
class ZEUI_OpenSessionDialog : public zeqtui::Dialog {
public:
    ZEUI_OpenSessionDialog(std::vector<ZEUI_SessionEntry> sessions, QWidget* parent = nullptr);

    // The chosen session (after OK).
    std::optional<ZEUI_SessionEntry> Chosen() const;

protected:
    void onInitDialog() override;

private:
    void Choose(int index);
    std::vector<ZEUI_SessionEntry> m_sessions;
    int m_chosen = -1;
};
