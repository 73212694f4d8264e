// The start of the program, in its fixed order, without its windows:
//
//   1. the message texts and the resource library (the view loads them:
//      a language symbol of two letters, the library by absolute path from
//      the installation's library directory);
//   2. the workbench (zeut_init_workbench "TUNIVAR" under the error
//      pattern with context 23146; its start log becomes the log the
//      message details append and the fault report's file);
//   3. the progress callbacks: the work-in-progress window's until the
//      main window shows, the event pump as the refresh callback;
//   4. the logon (the Connect Repository dialog, until connected or
//      cancelled);
//   5. the repository check (ZERC_RepControl::Validate under the pattern
//      with context 23200, Abort and 5024: version 409 goes on, 408 or no
//      control row is upgraded and initialised, another version or an
//      unreadable control table is refused and ends the program);
//   6. the main window made, the status bar's progress callback, and the
//      main window shown. (It is made only now: nobody sees it before, and
//      a start that fails or is cancelled never builds it.)
//
// Each failed step ends the start with its own exit status (zeui_exit.h).
// A view derives from ZEUI_Startup and gives the steps that need windows.
//
// GUI thread only.
#pragma once

#include <optional>
#include <string>

#include "zest_string.h"

class ZEUI_Startup {
public:
    virtual ~ZEUI_Startup();

    // Runs the steps. Nothing when the program goes on to its event loop;
    // otherwise the exit status of the step that failed (or the status of a
    // quit the error pattern requested meanwhile).
    std::optional<int> Start();
    // The start log the workbench start recorded (empty before).
    const std::string& StartLog() const { return m_startLog; }

protected:
    // Step 1: true when the texts and resources are there.
    virtual bool LoadResources() = 0;
    // Step 4: true when the repository is connected.
    virtual bool RunLogon() = 0;
    // Step 6.
    virtual void CreateMainFrame() = 0;
    virtual void ShowMainFrame() = 0;

private:
    std::string m_startLog;
};

// Step 2: starts the workbench; true when it started. A start log that
// cannot be created or a setting the workbench refuses is reported with
// message 23012 and context 23146 (the start log appended for an error of
// the workbench) and the start fails. The start log's absolute path goes
// into startLog when given.
bool zeui_init_workbench(std::string* startLog = nullptr);
// Step 5: the repository check; true when the repository may be used.
bool zeui_check_repository();

// The workbench's callback when it cannot go on: signals message 7119 with
// the text and throws ZEEX_Exception 7119.
void ZEUI_WorkbenchErrorCallback(const ZEST_String& text);
