// The validation frame of the schema objects: inside a guarded block the
// object's status bit 0x1 (needs validation) is cleared and its checks run;
// when anything throws, the bit is set again on the object and on its
// parent's row, and the failure is rethrown unless the modification mask
// has bit 0x40 (the messages are collected for the caller instead). A
// collection abort (an owner that is not the schema's) is always rethrown.
#pragma once

#include "zeex_exception.h"
#include "zeob_base.h"

template <class Checks>
void zesc_validate(ZEOB_Base& object, Checks checks)
{
    try {
        if (object.Status_is_set(ZEOB_K_STATUS_INVALID))
            object.StatusClear(ZEOB_K_STATUS_INVALID);
        checks();
    } catch (const ZEEX_CollectionAborted&) {
        object.StatusOr(ZEOB_K_STATUS_INVALID);
        object.Set_status(object.Parent(), ZEOB_K_STATUS_INVALID);
        throw;
    } catch (const ZEEX_Exception&) {
        object.StatusOr(ZEOB_K_STATUS_INVALID);
        object.Set_status(object.Parent(), ZEOB_K_STATUS_INVALID);
        if (!object.Mod_is_set(ZEOB_K_MOD_ADDED))
            throw;
    }
}
