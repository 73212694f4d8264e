// The navigator's three exports: Export (the selected object's definition
// file, and for a database or a schema its SQL and its Tunivar data),
// Export Environment and Export Workload (the open session's). What goes
// into each file is the object model's own export; this decides which of
// them run, under which file names and in which order, from the export
// dialog's answer.
//
// GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zest_string.h"

class ZEUI_Document;
class ZEUI_Navigator;

// The export dialog's boxes (5021 SQL data, 5022 Tunivar data, 5026 the
// associated user rules) and the file chosen.
struct ZEUI_ExportChoice {
    std::string path;
    bool sql = false;
    bool kwf = true;
    bool rules = true;
};

// The two data boxes of the dialog keep at least one of them ticked:
// clearing one while the other is clear ticks the other again. box is 5021
// or 5022, checked its new state.
void zeui_export_box_clicked(ZEUI_ExportChoice& choice, int box, bool checked);

// Whether the data boxes apply: a database (100) or a schema (400) that
// has an id.
bool zeui_export_data_options(long type, long id);

// One file an export writes.
enum class ZEUI_ExportWrite {
    Definition,  // the object's own export
    DatabaseSchemas,  // the database-wide objects' DDL
    SchemaVolumes,  // the schema's volume file
};
struct ZEUI_ExportFile {
    ZEUI_ExportWrite write;
    std::string file;
};

// The files an export of an object of type/id writes for the choice, in
// order. The chosen path gives the SQL name (23056) and the KWF name
// (23057) from its device, directory and name. A database writes its
// definition (KWF name) when 5022 is ticked and the database-wide DDL (SQL
// name) when 5021 is; a schema its DDL (SQL name) when 5021 is and its
// volumes (KWF name) when 5022 is; any other object, and a database or a
// schema without an id, its definition under the KWF name.
std::vector<ZEUI_ExportFile> zeui_export_files(long type, long id, const ZEUI_ExportChoice& choice);

// The export dialog: its title and whether the data boxes apply; answers
// the choice, or nothing for Cancel.
using ZEUI_ExportDialog = std::function<std::optional<ZEUI_ExportChoice>(const ZEST_String& title, bool dataOptions)>;

// Exports the selected object (one the navigator offers Export for):
// refused while a process runs (23020). Under the command error pattern
// (context 23170; Retry shows the dialog again): the dialog (title 23041
// with the node's name); when a file the export would write exists, 23258
// asks before replacing it (No shows the dialog again); then, as the
// running process 23234, the object loaded by its node and the files of
// zeui_export_files written in order, the rules file beside each when 5026
// is ticked. True when written.
bool zeui_export_object(ZEUI_Navigator& navigator, const ZEUI_ExportDialog& dialog);

// The open session's environment (title 23042) or workload (23043) into
// the file chosen, as it stands; the rules file beside it when 5026 is
// ticked. Refused while a process runs; the rest as zeui_export_object.
bool zeui_export_environment(ZEUI_Document& document, const ZEUI_ExportDialog& dialog);
bool zeui_export_workload(ZEUI_Document& document, const ZEUI_ExportDialog& dialog);
