// File Open without its dialog: the tuning sessions of the repository and
// the command's flow (refused while a process runs, ended by a failed
// listing once its error was reported, message 23015 and no dialog when
// there is no session, the chosen session opened by the document).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ZEUI_Document;

struct ZEUI_SessionEntry {
    long id;
    std::string name;
};

// The sessions in the repository's list order, read under the error
// pattern (context 23186) with a wait cursor; none after a reported error.
// read, when given, tells whether the list was read (false after the error).
std::vector<ZEUI_SessionEntry> zeui_list_sessions(bool* read = nullptr);

// Runs the Open Tuning Session dialog on the sessions: the chosen one, or
// nothing for Cancel.
using ZEUI_ChooseSession = std::function<std::optional<ZEUI_SessionEntry>(const std::vector<ZEUI_SessionEntry>&)>;

// File Open: the chosen session opened in document. True when a session
// was opened.
bool zeui_file_open(ZEUI_Document& document, const ZEUI_ChooseSession& choose);
