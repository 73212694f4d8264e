// The exit statuses of the program zeui: one per cause of a failed start
// or an ended run, so that whoever started it can tell what happened.
#pragma once

enum ZEUI_ExitStatus : int {
    // Exit, or --help.
    ZEUI_EXIT_OK = 0,
    // The message texts or the resource library cannot be loaded (the
    // foundation's loader ends the process with this status).
    ZEUI_EXIT_RESOURCES = 1,
    // A wrong call (the command-line library's refusal).
    ZEUI_EXIT_USAGE = 2,
    // No display to show the windows on.
    ZEUI_EXIT_NO_DISPLAY = 3,
    // `zeui DIR`: DIR holds no complete demo setting.
    ZEUI_EXIT_NO_DEMO = 4,
    // The workbench could not be started (start log, settings).
    ZEUI_EXIT_WORKBENCH = 5,
    // The logon was cancelled or given up.
    ZEUI_EXIT_LOGON = 6,
    // The repository was refused (version, unreadable control table) or
    // its check was given up.
    ZEUI_EXIT_REPOSITORY = 7,
    // An error ended the running program (an error the pattern does not
    // recover from, or Abort in its message).
    ZEUI_EXIT_ENDED = 8,
    // The windows could not be made (a resource missing from the library).
    ZEUI_EXIT_WINDOWS = 9,
};
// A fatal signal (a processor fault) is reported and the process aborts
// (status 134 to a shell): it is never resumed.
