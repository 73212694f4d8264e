// The program: its start in the fixed order of zeui_startup.h with the
// windows each step needs (the resource library, the main window, the
// Connect Repository dialog, the work-in-progress window), the Qt front end
// of the logic (messages, pumping, panes, cursors, quit), the help hook, the
// application's commands (About, Exit, Load Sample, Cancel Process, help)
// and the end (the repository logged off).
//
// Run() is the whole program after the command line: the program's main
// calls it, and a test calls it in-process with a scripted logon and posts
// what the user would do into its event loop. One application at a time.
#pragma once

#include <memory>
#include <string>

#include "zeui_startup.h"
#include "zeui_view.h"

class ZEUI_Document;
class ZEUI_MainFrame;
class ZEUI_Logon;
class ZEUI_WorkInProgressDialog;

// What the command line and the environment give the run.
struct ZEUI_Options {
    // Pre-filled in the Connect Repository dialog (never a password from a
    // command line: the caller reads it from the environment).
    std::string user;
    std::string password;
    std::string service;
};

class ZEUI_Application : public ZEUI_Startup {
public:
    // The run with the GUI's parts, put together by the program
    // (zeui_view.h): their pages and commands serve the view, their hooks
    // are connected while Run() runs.
    ZEUI_Application(ZEUI_Options options, ZEUI_Parts parts);
    ~ZEUI_Application() override;
    ZEUI_Application(const ZEUI_Application&) = delete;
    ZEUI_Application& operator=(const ZEUI_Application&) = delete;

    // Starts, runs the event loop until the program ends, logs off and
    // answers the exit status (zeui_exit.h). A QApplication must exist.
    int Run();

    // The application while it runs (its windows for the view and tests).
    static ZEUI_Application* Current();
    ZEUI_MainFrame* MainFrame() const { return m_frame.get(); }
    ZEUI_Document* Document() const { return m_document.get(); }
    // The user of the successful logon.
    const std::string& RepositoryUser() const { return m_repositoryUser; }

    // The application's commands.
    void OnAppAbout();
    void OnAppExit();
    void OnCancelProcess();
    void OnLoadSample();
    void OnHelp(int context);

protected:
    bool LoadResources() override;
    void CreateMainFrame() override;
    bool RunLogon() override;
    void ShowMainFrame() override;

private:
    class Frontend;
    // Logs off when connected; the front end and hooks go.
    void ExitInstance();

    ZEUI_Options m_options;
    ZEUI_Parts m_parts;
    std::unique_ptr<Frontend> m_frontend;
    std::unique_ptr<ZEUI_Document> m_document;
    std::unique_ptr<ZEUI_MainFrame> m_frame;
    std::unique_ptr<ZEUI_WorkInProgressDialog> m_wip;
    std::string m_repositoryUser;
};
