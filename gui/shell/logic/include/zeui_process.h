// Busy markers and progress: the running-process marker (a named long
// process the user may cancel), the wait cursor marker, the process-running
// check every command that starts a long action or writes makes first, and
// the foundation's progress and refresh callbacks through which long work on
// the GUI thread shows its progress and lets the windows breathe.
//
// The running processes form a stack: a command run while an outer process
// pumps events may start an inner one, and when the inner one ends the
// outer one is the running process again (its name back in the status bar,
// the commands still refused). Wait cursors nest the same way.
//
// GUI thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "zest_string.h"

// The processes, each a message id that names it.
enum ZEUI_ProcessStatus : long {
    ZEUI_PROCESS_ANALYSIS = 23232,
    ZEUI_PROCESS_COLLECTION = 23233,
    ZEUI_PROCESS_EXPORT = 23234,
    ZEUI_PROCESS_VALIDATION = 23235,
    ZEUI_PROCESS_ANALYSIS_REPORT = 23236,
    ZEUI_PROCESS_SESSION_REPORT = 23237,
    ZEUI_PROCESS_SAMPLE = 23238,
};

// Marks a running process for its scope: the process's name in the status
// bar's process pane, the busy cursor, Cancel Process enabled, and every
// process-running check refusing. The end restores the outer process, if
// any.
class ZEUI_RunningProcess {
public:
    explicit ZEUI_RunningProcess(long status);
    ~ZEUI_RunningProcess();
    ZEUI_RunningProcess(const ZEUI_RunningProcess&) = delete;
    ZEUI_RunningProcess& operator=(const ZEUI_RunningProcess&) = delete;

    // The innermost running process's status id, 0 when none runs.
    static long Current();
    // How many markers are alive.
    static std::size_t Depth();
    // Whether a marker of that process is alive (innermost or not).
    static bool Runs(long status);
};

// The name of a process: its message, or message 23081 when it has none.
ZEST_String zeui_process_text(long status);

// True when a process runs; with warn, message 23020 naming the innermost
// process is shown first (style OK, exclamation, no details). Commands that
// start a long action or write call it with warn and do nothing when it
// answers true.
bool zeui_is_process_running(bool warn);

// The wait cursor (hourglass) for a scope; nested ones are counted, so the
// inner one's end leaves the outer one's cursor.
class ZEUI_WaitCursor {
public:
    ZEUI_WaitCursor();
    ~ZEUI_WaitCursor();
    ZEUI_WaitCursor(const ZEUI_WaitCursor&) = delete;
    ZEUI_WaitCursor& operator=(const ZEUI_WaitCursor&) = delete;

    // How many are alive.
    static std::size_t Depth();
};

// The progress callback of an interactive run (zeut_set_wip): the text in
// the status bar's text pane when there is one, then the events are pumped.
void ZEUI_StatusTextCallback(const ZEST_String& text);
// Keeps the status bar's text across a step that writes a passing text of
// its own (the message dump's "Collecting messages..."): the text written
// through ZEUI_StatusTextCallback before it is written again at the end
// when the step changed it.
class ZEUI_StatusTextKeeper {
public:
    ZEUI_StatusTextKeeper();
    ~ZEUI_StatusTextKeeper();
    ZEUI_StatusTextKeeper(const ZEUI_StatusTextKeeper&) = delete;
    ZEUI_StatusTextKeeper& operator=(const ZEUI_StatusTextKeeper&) = delete;

private:
    std::string m_text;
    unsigned long m_writes;
};
// Holds cancel off for a scope that reports a cancel (its message, the
// details it collects, the status line after it): their progress texts and
// pumps do not raise the cancel again. The flag is kept for whoever clears
// it; a Cancel Process meanwhile sets it as ever.
class ZEUI_CancelHeld {
public:
    ZEUI_CancelHeld();
    ~ZEUI_CancelHeld();
    ZEUI_CancelHeld(const ZEUI_CancelHeld&) = delete;
    ZEUI_CancelHeld& operator=(const ZEUI_CancelHeld&) = delete;
};
// The progress callback while the main window is not shown yet (logon and
// repository check): the text in the work-in-progress window, then the
// events are pumped. The front end shows that window at the first text.
void ZEUI_WipDialogCallback(const ZEST_String& text);
// Pumps the events; a quit asked for meanwhile is recorded, so the program
// ends once the action returns.
void ZEUI_PumpMessages(void* unused);
// The refresh callback of the program (zeut_set_refresh): pumps the events
// as ZEUI_PumpMessages does once the refresh interval has passed since the
// last pump (of any kind), else nothing. Long work asks for a refresh far
// more often than the windows need (the rule engine at every rule call),
// and each pump is a round of the event loop.
void ZEUI_RefreshCallback(void* unused);
// The refresh interval: 20 ms unless set (tests set it).
void zeui_set_refresh_interval(std::chrono::milliseconds interval);

// Where the work-in-progress callback sends its texts: set by the view
// while its work-in-progress window exists (null: none, the text is
// dropped and the events are still pumped).
using zeui_wip_sink_fn = void (*)(const ZEST_String& text);
void zeui_set_wip_sink(zeui_wip_sink_fn sink);
