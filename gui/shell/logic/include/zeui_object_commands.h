// The navigator's object commands, on its selected node: Add (a new object
// in the selected folder, through the object edit sheet, in one
// transaction), Delete (the object with everything under it, in one
// transaction), Modify (the object edit sheet inside one transaction) and
// Validate. Each runs under the command error pattern; the tree changes
// only after the repository did.
//
// GUI thread only.
#pragma once

#include <functional>

#include "zest_string.h"

class ZEDM_Directory;
class ZEOB_Base;
class ZEUI_Document;
class ZEUI_Navigator;

// Deletes the selected object: refused while a process runs (23020); an
// object another window or program deleted meanwhile says so (23361) and
// leaves the tree; an instance whose session's duration collector still
// runs on this computer is not deleted (23210; the check's failure, context
// 23151, ends the command too); when the stored analysis status is
// complete the question 23097 first (the analysis turns out of date); the
// confirmation 23110, or for a table or view that requests use 23360,
// which says how many and that an analysis leaves them out; then, in one
// read-write transaction (context 23173, Abort or Ignore), the session's
// analysis status 3 and the object's own delete. Only after the commit the
// node and its item go, the nodes of what the delete took with it leave
// the other folders of its owner (ZEUI_Navigator::DeleteNodeAndCascade)
// and the parent is selected; a failed delete leaves the tree, the node
// and the session's status as they were. The pages that show objects are
// marked stale either way once the delete ran. True when deleted.
bool zeui_delete_object(ZEUI_Navigator& navigator, ZEUI_Document& document);

// What the object edit sheet answered: OK, and the owner's rule-mark
// change the rules sheet computed (1 set, 0 clear, -1 none).
struct ZEUI_SheetAnswer {
    bool ok = false;
    int ruleMarkChange = -1;
};
// Shows the object edit sheet of node over object (its descriptors filled
// for editing) with the caption and answers how it closed.
using ZEUI_ObjectSheetRunner =
    std::function<ZEUI_SheetAnswer(ZEDM_Directory& node, ZEOB_Base& object, const ZEST_String& caption)>;

// Modifies the selected object: refused while a process runs (23020). The
// sheet's caption is 23038 with the object's name. An object another window
// or program deleted says so (23361) and leaves the tree, before the sheet
// or at its OK. One read-write transaction encloses the load, everything
// the sheet writes (rule values) and the write-back, with the model's
// intermediate commits held back; Cancel rolls it all back. A load that
// fails ends the command before any sheet shows (23163). On OK the
// object's stored modification date is compared with the one read with it:
// another window's change is said (23362), Yes reloads (the sheet again
// with what is stored, nothing of this sheet kept), No overwrites, Cancel
// goes back to the sheet. Then the question 23097 when the stored analysis
// status is complete (No rolls everything back), then in the transaction the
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

// Whether Add may make an object in folder: a folder of a kind the user
// creates whose parent node is a stored object (the session, for the
// top-level folders), which becomes the new object's parent.
bool zeui_folder_takes_objects(const ZEDM_Directory* folder);

// The name a new object is stored under: folded as the target folds a
// name (zest_utf8::FoldName: ASCII letters to upper case), without any
// blank outside quotes (also between words).
ZEST_String zeui_new_object_name(const ZEST_String& typed);

// Shows the object edit sheet for a new object (its descriptors filled for
// adding; only the Attributes page, its first value's editor open) over the
// temporary node of its kind, with the caption; true for OK.
using ZEUI_AddSheetRunner = std::function<bool(ZEDM_Directory& node, ZEOB_Base& object, const ZEST_String& caption)>;

// Adds an object to the selected folder (a kind the user may create):
// refused while a process runs (23020). One read-write transaction holds
// everything from the new object's making (context 23163; a failure ends
// the command before any sheet) to its insert. The sheet shows until a
// name passes: it is normalised (zeui_new_object_name); too long for the
// kind (23261), already used for that kind under the same parent (23208)
// or empty (23209) shows the sheet again with the values entered. Then the
// object's AddFromUI and the commit (context 23172). A failed insert is
// never committed: everything is rolled back and 23021 asks whether to edit
// again (a new transaction) or give up. Cancel rolls back. After an insert
// the folder gets the object's node (an unread folder only its expand
// button); unless the user gave up after a failure, the pages that show
// objects are marked stale. True when added.
bool zeui_add_object(ZEUI_Navigator& navigator, ZEUI_Document& document, const ZEUI_AddSheetRunner& sheet);
