// The navigator's object commands, on its selected node: Delete (the
// object with everything under it, in one transaction) and Modify (the
// object edit sheet inside one transaction). Each runs under the command
// error pattern; the tree changes only after the repository did.
//
// GUI thread only.
#pragma once

#include <functional>

class ZEDM_Directory;
class ZEOB_Base;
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

// What the object edit sheet answered: OK, and the owner's rule-mark
// change the rules sheet computed (1 set, 0 clear, -1 none).
struct ZEUI_SheetAnswer {
    bool ok = false;
    int ruleMarkChange = -1;
};
// Shows the object edit sheet of node over object (its descriptors filled
// for editing) and answers how it closed.
using ZEUI_ObjectSheetRunner = std::function<ZEUI_SheetAnswer(ZEDM_Directory& node, ZEOB_Base& object)>;

// Modifies the selected object: refused while a process runs (23020). One
// read-write transaction encloses the load, everything the sheet writes
// (rule values) and the write-back, with the model's intermediate commits
// held back; Cancel rolls it all back. A load that fails ends the command
// before any sheet shows (23163). On OK: the question 23097 on a completely
// analysed session (No rolls everything back), then in the transaction the
// rule mark, the session's analysis status 3 and the object's UpdateFromUI
// (23198). A failed write is never committed: everything is rolled back and
// 23202 asks whether to edit again (the sheet shows again with the values
// entered) or give up. Afterwards the node's status is read again and the
// pages that show objects are marked stale. True when committed.
bool zeui_modify_object(ZEUI_Navigator& navigator, ZEUI_Document& document, const ZEUI_ObjectSheetRunner& sheet);

// Validates the selected object (a schema, an application) as the running
// process 23235, in one read-write transaction with the model's
// intermediate commits held back. An application first asks 23203 (Yes a
// full validation, No a partial one, Cancel: nothing happens). What the
// validation finds is committed and shown as 23205 with its messages as
// details; a clean validation ends with 23207; a cancel (Cancel Process)
// rolls everything back and says so (23204). Then the node's subtree shows
// the new statuses (after a full validation vanished nodes leave) and the
// pages that show objects are marked stale. True when it ended clean.
bool zeui_validate_object(ZEUI_Navigator& navigator, ZEUI_Document& document);
