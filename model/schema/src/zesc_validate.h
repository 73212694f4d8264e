// The validation frame of the schema objects: inside a guarded block the
// object's status bit 0x1 (needs validation) is cleared and its checks run;
// when anything throws, the bit is set again on the object and on its
// parent's row, and the failure is rethrown unless the modification mask
// has bit 0x40 (the messages are collected for the caller instead). A
// collection abort (an owner that is not the schema's) is always rethrown
// and marks nothing: it ends the whole operation (the import or collection
// is taken back), so the object is left as it was found, still to be
// validated, and its schema's row is not written (a mark written there
// would outlive the operation whenever the validation runs outside its
// transaction).
// Also the two checks the schema objects share: the owner name against the
// default owner, and the link to the object's segment.
#pragma once

#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zeob_base.h"
#include "zesc_msgids.h"
#include "zesg_segment.h"
#include "zest_string.h"

template <class Checks>
void zesc_validate(ZEOB_Base& object, Checks checks)
{
    const bool marked = object.Status_is_set(ZEOB_K_STATUS_INVALID);
    try {
        if (marked)
            object.StatusClear(ZEOB_K_STATUS_INVALID);
        checks();
    } catch (const ZEEX_CollectionAborted&) {
        if (marked)
            object.StatusOr(ZEOB_K_STATUS_INVALID);
        throw;
    } catch (const ZEEX_Exception&) {
        object.StatusOr(ZEOB_K_STATUS_INVALID);
        object.Set_status(object.Parent(), ZEOB_K_STATUS_INVALID);
        if (!object.Mod_is_set(ZEOB_K_MOD_ADDED))
            throw;
    }
}

// An empty owner name takes the default owner's (the schema the object was
// collected or defined through); two different names abort the collection
// (7070).
template <class Object>
void zesc_take_default_owner(Object& object)
{
    if (object.Lschema_name().IsEmpty())
        object.Lschema_name(object.Default_lschema_name());
    else if (object.Default_lschema_name().IsNotEmpty() &&
             object.Lschema_name().View() != object.Default_lschema_name().View())
        zeex_signal_throw<ZEEX_CollectionAborted>(ZESC_MSG_OWNER_MISMATCH, ZEST_Arg(object.Lschema_name()),
                                                  ZEST_Arg(object.Default_lschema_name()));
}

// Links the object to the segment of its owner, name and tablespace: the
// segment row is made when the tablespace is known to the repository but
// the segment is not; before the database's storage is collected (no
// tablespace row, or no tablespace named) the object stays without one.
template <class Object>
void zesc_link_segment(Object& object, ZESG_CvnSegment& segment, zesg_type_t type)
{
    segment.Database(object.Database());
    segment.Tablespace_name(object.Tablespace_name());
    segment.Owner_name(object.Lschema_name());
    segment.Segment_name(object.Name());
    segment.Segment_type(type);
    if (object.Tablespace_name().IsEmpty())
        return;
    if (segment.SelectIdBySchemaObject() != ZEDB_K_ROW) {
        if (segment.Parent() == -999 || segment.Parent() == 0)
            return;
        segment.StatusOr(ZEOB_K_STATUS_INVALID);
        segment.Insert();
    }
    object.Tablespace_name(segment.Tablespace_name());
    object.Segment_id(segment.Id());
}
