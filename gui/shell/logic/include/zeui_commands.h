// The main window's commands as one table: for each command id of the menus,
// toolbar and accelerators, the rule that enables it and whether it is
// guarded (refused with message 23020 while a process runs). The frame asks
// the table before it shows a menu, after every command and whenever a
// process starts or ends; the table decides from a snapshot of what the
// window shows (ZEUI_CommandContext), so it is tested without windows.
//
// A command is enabled when its rule holds and the program has a handler
// for it (the frame's part: commands whose windows come later stay
// disabled until they do).
#pragma once

#include <cstddef>

// What the enabling rules read.
struct ZEUI_CommandContext {
    // A session is open (the document's session id is not -999).
    bool session = false;
    // A process runs (ZEUI_RunningProcess).
    bool processRunning = false;
    // The main tab sheet exists, and its active page's index (1 View/Edit,
    // 3 Review Recommendations; -1 none).
    bool sheet = false;
    int activeTab = -1;
    // The navigator's selected node: none, a folder (and the type code of
    // the objects it holds), or an object with its node's predicates.
    bool nodeSelected = false;
    bool folder = false;
    long folderId = 0;
    bool creatable = false;  // IsUserCreatable(folder id)
    bool modifiable = false;
    bool deletable = false;
    bool validatable = false;
    bool exportable = false;
    // The Review Recommendations page has an entry selected that is not a
    // folder.
    bool recommendationSelected = false;
};

enum class ZEUI_Rule {
    Always,
    Session,  // a session is open
    ProcessRunning,  // Cancel Process
    AddToFolder,  // tab 1, a folder whose objects the user may create
    ModifyObject,  // tab 1, an object that may be modified
    DeleteObject,  // tab 1, an object that may be deleted
    ValidateObject,  // tab 1, an object that may be validated
    ExportObject,  // tab 1, an object that may be exported
    ViewDetail,  // tab 3, a recommendation that is not a folder
};

struct ZEUI_CommandRow {
    int id;
    ZEUI_Rule rule;
    // Refused with 23020 while a process runs.
    bool guarded;
};

// The table's row of a command, or null for an id it does not hold.
const ZEUI_CommandRow* zeui_command_row(int id);
// All rows, in menu order.
const ZEUI_CommandRow* zeui_command_rows(std::size_t* count);
// Whether the rule holds.
bool zeui_rule_holds(ZEUI_Rule rule, const ZEUI_CommandContext& context);
// Whether the command's rule holds; false for an id the table does not hold.
bool zeui_command_enabled(int id, const ZEUI_CommandContext& context);
