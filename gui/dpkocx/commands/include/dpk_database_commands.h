// The database command set of the console interpreter: fourteen Tcl
// commands through which the console's scripts log on to Corvan databases,
// run SQL and blocks, fetch rows, commit and roll back, and move LONG values
// between a row and a file, on the CVN73 call interface. The status of the
// last command is left in the global array `cvnmsg`.
//
//   cvnlogon connect_str        -> logon handle "cvntcl<n>"
//   cvnlogoff lda_handle        cvnopen lda_handle -> cursor "cvntcl<n>.<m>"
//   cvnclose cur_handle         cvnsql cur_handle sql_str -> return code
//   cvnfetch cur_handle ?commands?  -> next row as a list (empty at the end),
//                               or the commands run per row with @n replaced
//   cvncols cur_handle          -> column names (cvnmsg: lengths, types, ...)
//   cvncancel cur_handle        cvngxexec cur_handle block ?:var value ...?
//   cvncommit, cvnroll lda_handle   cvnautocom lda_handle on|off
//   cvnwritelong / cvnreadlong cur_handle rowid table column filename
//
// At most 25 logons and 25 cursors (across all logons) at a time. A cursor
// handle is accepted only with the logon number of its own logon. The
// tables belong to the interpreter that registered the commands; deleting
// it closes every cursor and logs every logon off. The commands are used by
// the thread of that interpreter only.
#pragma once

#include <tcl.h>

// Registers the fourteen commands in `interp` with a fresh set of empty
// slots, and sets cvnmsg(handle) to the empty text, cvnmsg(nullvalue) to
// "default", cvnmsg(maxlong) to "32768" and the status elements empty.
// Returns 0.
int initDatabaseCommands(Tcl_Interp* interp);
