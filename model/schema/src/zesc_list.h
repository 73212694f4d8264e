// The lists of the schema objects: appending a new object whose owner is the
// list's filler, and freeing the objects a list holds. A list entry owns its
// element only when it was appended as a clone (ZELI_CLONE); every other
// entry refers to an object the filler made, which Purge_list frees.
#pragma once

#include "zeli_list.h"

// Appends object with action. When the list stored a clone instead (action
// 2, or 0 on a list whose default is 2), the original is deleted: the list
// owns the clone. Returns what the list holds.
template <class T>
T* zesc_append(ZELI_List& list, T* object, ZELI_CopyAction action)
{
    ZEEL_Element* stored = list.Append(object, action);
    if (stored != static_cast<ZEEL_Element*>(object)) {
        delete object;
        return dynamic_cast<T*>(stored);
    }
    return object;
}

// Deletes every object of the list that the list does not own itself (the
// list deletes its own clones), then empties the list.
template <class T>
void zesc_purge(ZELI_List& list)
{
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
        if (!e->Owned())
            delete static_cast<T*>(e->Element());
    }
    list.Purge();
}
