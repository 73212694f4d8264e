// The navigator's object commands, on its selected node: Delete (the
// object with everything under it, in one transaction). Each runs under the
// command error pattern; the tree changes only after the repository did.
//
// GUI thread only.
#pragma once

class ZEUI_Document;
class ZEUI_Navigator;

// Deletes the selected object: refused while a process runs (23020); on a
// completely analysed session the question 23097 first (the analysis turns
// out of date); the confirmation 23110; then, in one read-write
// transaction (context 23173, Abort or Ignore), the session's analysis
// status 3 and the object's own delete. Only after the commit the node and
// its item go and the parent is selected; a failed delete leaves the tree,
// the node and the session's status as they were. The pages that show
// objects are marked stale either way once the delete ran. True when
// deleted.
bool zeui_delete_object(ZEUI_Navigator& navigator, ZEUI_Document& document);
