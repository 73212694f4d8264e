// Row operations shared by the session's element objects (disks, systems):
// an insert that replaces an existing row of the same parent, type and name
// on request, and a delete with an optional progress message.
#pragma once

class ZEOB_Base;

// In a read-write transaction: when a row of the object's parent, type and
// name exists and Mod has bit 0x1, the object's own Delete(0) removes it
// (its id is loaded by the lookup); then ZEOB_Base::Insert (7058 for a
// duplicate that was not removed).
void zess_insert_replacing(ZEOB_Base& object);
// In a read-write transaction: progress message progress_id with the name
// when flag is not 0, then ZEOB_Base::Delete (the row and its user rules).
void zess_delete_row(ZEOB_Base& object, long flag, long progress_id);
