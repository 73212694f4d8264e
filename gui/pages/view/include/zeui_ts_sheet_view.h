// The tuning-session sheet's windows over their logic (zeui_ts_sheet.h):
// - ZEUI_TS_Ident (template 190): the session's name and description;
//   read-only for the open session;
// - ZEUI_TS_Instance (template 192): how a new session reaches its target
//   (Database Connect: user, password, service; Database Link: a link of
//   the repository database), or the name of the database an initial
//   design creates;
// - ZEUI_TS_PropertySheet: Session, Scope, (Database,) the control
//   parameters' rules; OK refuses in a fixed order and, for a new session
//   in connect mode, logs on to the target once;
// - the commands New Session and Session Properties, which the program
//   adds to the GUI's parts (zeui_add_session_commands).
#pragma once

#include <string>

#include "zeui_object_sheet.h"
#include "zeui_rules_view.h"
#include "zeui_ts_sheet.h"
#include "zeui_view.h"

class QLabel;

class ZEUI_Document;
class ZEUI_MainFrame;

class ZEUI_TS_Ident : public zeqtui::Page {
public:
    explicit ZEUI_TS_Ident(QWidget* parent = nullptr);

    // The open session's name and description, shown read-only (the
    // advice below them then says what the properties change, not how a new
    // session is made).
    void Preset(const std::string& name, const std::string& description, bool readOnly);
    // The texts of the boxes as they stand (typed or not yet confirmed).
    std::string Name() const;
    std::string Description() const;
    bool ReadOnly() const { return m_readOnly; }

    bool onSetActive() override;

private:
    bool m_readOnly = false;
    // The page's advice below the boxes (its last label); null when none.
    QLabel* m_advice = nullptr;
};

class ZEUI_TS_Instance : public zeqtui::Page {
public:
    // sheet answers the initial-design value each time the page is shown.
    ZEUI_TS_Instance(std::function<long()> initialDesign, QWidget* parent = nullptr);

    // The values: the constructor's (Database Connect, all empty) until
    // the page was shown, then the controls'.
    ZEUI_TS_Connection Values() const;
    bool Shown() const { return m_shown; }
    // The link names offered (after the page was first shown in connect
    // mode).
    int LinkCount() const { return m_linkCount; }

    bool onSetActive() override;

private:
    void UpdateLayout();
    void LoadLinkNames();
    void ChooseConnect();
    void ChooseLink();
    void EnableConnect(bool on);

    std::function<long()> m_initialDesign;
    bool m_shown = false;
    bool m_linksLoaded = false;
    int m_linkCount = 0;
    bool m_linkMode = false;
    long m_design = 0;
};

class ZEUI_TS_PropertySheet : public ZEUI_UDR_BaseSheet {
public:
    // A new session's sheet (existing false: four pages) or the open
    // session's (owner its id: Session, Scope, rules).
    ZEUI_TS_PropertySheet(const QString& caption, bool existing, long session, QWidget* parent = nullptr);
    ~ZEUI_TS_PropertySheet() override;

    ZEUI_TS_Ident& Ident() const { return *m_ident; }
    ZEUI_TS_Focus& Focus() const { return *m_focus; }
    // Null for the open session.
    ZEUI_TS_Instance* Instance() const { return m_instance; }
    ZEUI_UDR_Page& RulesPage() const { return *m_rules; }
    int RulesIndex() const { return m_existing ? ZEUI_TS_PAGE_RULES_OPEN : ZEUI_TS_PAGE_RULES_NEW; }
    long InitialDesign() const { return m_initialDesign; }

    // What the pages hold now.
    ZEUI_TS_Values Values() const;

protected:
    // The checks in order; a refusal shows its message and the page.
    void onOk() override;

private:
    bool m_existing;
    long m_initialDesign = 0;
    ZEUI_TS_Ident* m_ident;
    ZEUI_TS_Focus* m_focus;
    ZEUI_TS_Instance* m_instance = nullptr;
    ZEUI_UDR_Page* m_rules;
};

// A small dialog for the manual input of an environment: this version
// takes none, and says so (the Environment page then returns to its KWF
// file source).
class ZEUI_EnvironmentInputDialog : public zeqtui::Dialog {
public:
    explicit ZEUI_EnvironmentInputDialog(QWidget* parent = nullptr);
};

// New Session: the sheet, then the session created as zeui_create_session
// does and opened in the document. Answers the new session's id (ZEVA_MISSING:
// none).
long zeui_new_session(ZEUI_Document& document, QWidget* parent);
// Session Properties of the open session (the running-process notice
// first); startPage 2 opens the rules page.
bool zeui_show_session_properties(ZEUI_Document& document, int startPage, QWidget* parent);
// Adds New Session and Session Properties to the GUI's parts (the view's
// commands).
void zeui_add_session_commands(ZEUI_Parts& parts);
// The Analyze page's View Control Parameters (ZEUI_PagesSettings): the
// document's open session's sheet on its rules page; nothing while no
// session is open.
void zeui_show_control_parameters(ZEUI_Document& document);
