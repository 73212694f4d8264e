// The front end: what the shell's logic asks of the windows, as one
// interface that the view installs (the program's Qt front end) and a test
// replaces (a scripted one). The logic never includes a window header; it
// shows messages, pumps events, writes the status bar's panes, switches
// cursors and ends the program only through this interface.
//
// Also the program's quit request: the error pattern and the pumping record
// that the program must end, with which status, and the front end ends the
// event loop; the start-up steps read the request before going on.
//
// GUI thread only.
#pragma once

#include "zest_string.h"

class ZEUI_MessageStyle;

class ZEUI_Frontend {
public:
    virtual ~ZEUI_Frontend();

    // Shows the message dialog modally (text, icon, buttons and details as
    // decided) and answers the id of the button that ended it; Escape and
    // the close box answer 2.
    virtual long ShowMessage(const ZEST_String& text, const ZEUI_MessageStyle& style, const ZEST_String& details) = 0;
    // Handles the events waiting; answers true when a quit was asked for
    // meanwhile (the event loop ends once the running action returns).
    virtual bool PumpMessages() = 0;
    // The status bar's text pane; answers false when there is no status bar
    // yet (the text is dropped).
    virtual bool StatusText(const ZEST_String& text) = 0;
    // The status bar's running-process pane (empty: no process).
    virtual void ProcessText(const ZEST_String& text) = 0;
    // A running process began (true) or the last one ended (false): the
    // busy cursor and the Cancel Process button follow.
    virtual void ProcessRunning(bool running) = 0;
    // One wait cursor more (true) or less (false); they nest.
    virtual void WaitCursor(bool on) = 0;
    // Ends the event loop, and with it the program, with that status. A
    // quit asked before the loop runs is read by the start-up.
    virtual void Quit(int status) = 0;
};

// Installs the front end (not owned; null: the console front end, which
// writes messages to the standard error stream and answers the dialog's
// first button, pumps nothing and writes no status). Answers the previous.
ZEUI_Frontend* zeui_install_frontend(ZEUI_Frontend* frontend);
// The installed front end.
ZEUI_Frontend& zeui_frontend();

// Records that the program must end with `status` (the first request
// wins) and tells the front end.
void zeui_request_quit(int status);
// Whether a quit was requested, and its status (0 when none).
bool zeui_quit_requested();
int zeui_quit_status();
// Forgets the request (a new run of the program in the same process).
void zeui_clear_quit();
