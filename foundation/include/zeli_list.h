// ZELI_List: a doubly linked list of element pointers in which each entry
// records whether the list owns its element (and deletes it with the entry).
// The list keeps one iteration cursor (First/Next) shared by all its users: a
// nested First/Next walk over the same list disturbs the outer one.
//
// Entries come from the process-wide list-entry block cache when its size
// (SetCacheSize, pushed in at start-up) is greater than 0, else from the
// heap. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zeel_element.h"

// How a list stores an element.
enum ZELI_CopyAction : int32_t {
    ZELI_DEFAULT_ACTION = 0,  // the list's default copy action
    ZELI_REFERENCE = 1,  // the caller's pointer; the list does not own it
    ZELI_CLONE = 2,  // a Clone() of the element, owned by the list
};

// Called with an element just before its entry is deleted.
using ZELI_ElementCallback = void (*)(ZEEL_Element*);
// Called on each element of a walk with the walk's user data; the walk goes
// on while it returns ZEEL_SUCCESS.
using ZELI_TraverseCallback = int32_t (*)(ZEEL_Element*, void*);

class ZELI_List;

// One node of a list. Allocated through the list-entry cache when it is on.
class ZELI_ListEntry {
public:
    ZELI_ListEntry* Next() const { return m_next; }
    ZELI_ListEntry* Previous() const { return m_previous; }
    ZELI_List* List() const { return m_list; }
    ZEEL_Element* Element() const { return m_element; }
    int32_t Owned() const { return m_owned; }

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

private:
    friend class ZELI_List;
    ZELI_ListEntry(ZELI_List* list, ZEEL_Element* element, int32_t owned)
        : m_list(list), m_element(element), m_owned(owned)
    { }

    ZELI_ListEntry* m_next = nullptr;
    ZELI_ListEntry* m_previous = nullptr;
    ZELI_List* m_list;
    ZEEL_Element* m_element;
    int32_t m_owned;
};

class ZELI_List : public ZEEL_Element {
public:
    // An empty list whose default copy action is action (1 when not given).
    ZELI_List();
    explicit ZELI_List(ZELI_CopyAction action);
    // Takes other's default copy action and appends a clone of each element.
    ZELI_List(const ZELI_List& other);
    // Deletes every entry (and every owned element); no callback.
    ~ZELI_List() override;
    // Unless the same list: deletes every entry, then appends clones of
    // other's elements. The default copy action stays.
    ZELI_List& operator=(const ZELI_List& other);
    // Appends a clone (owned) of every element of other, in order.
    ZELI_List& operator+=(const ZELI_List& other);

    // A new heap list built like the copy constructor; the caller owns it.
    ZEEL_Element* Clone() const override;
    // A new heap list, default copy action 1, holding owned clones of all
    // elements; the caller owns it.
    ZELI_List* Copy() const;

    // Appends element with the given action (0: the list's default). Returns
    // the stored element: the clone for action 2, else element itself.
    ZEEL_Element* Append(ZEEL_Element* element, ZELI_CopyAction action = ZELI_DEFAULT_ACTION);

    // Element of the head entry (null for an empty list); the cursor moves to
    // the second entry. An empty list leaves the cursor as it is.
    ZEEL_Element* First();
    // Element at the cursor, advancing it; null when the walk is over. An
    // element appended after the walk ended is returned by the next Next().
    ZEEL_Element* Next();
    // Element of the tail entry, or null.
    ZEEL_Element* Last() const;
    // Element of the n-th entry counting from 1; null when n is out of range.
    ZEEL_Element* Select(int32_t n) const;
    // Element of the n-th entry counting from 0; null when n is out of range.
    ZEEL_Element* operator[](int32_t n) const;
    int32_t Count() const { return m_count; }

    ZELI_CopyAction DefaultCopyAction() const { return m_default_action; }
    // Sets the default copy action; returns the previous one. Any action
    // other than 2 stores the caller's pointer.
    ZELI_CopyAction SetDefaultCopyAction(ZELI_CopyAction action);

    // Deletes the n-th entry counting from 1 (nothing when out of range),
    // calling callback on its element first when given. An owned element is
    // deleted. A callback that throws leaves the entry in the list.
    void Delete(int32_t n, ZELI_ElementCallback callback = nullptr);
    // Deletes the first entry holding exactly that pointer; nothing when
    // absent.
    void Delete(ZEEL_Element* element, ZELI_ElementCallback callback = nullptr);
    // Deletes every entry, head first, calling callback on each element.
    void Purge(ZELI_ElementCallback callback = nullptr);
    // Moves every entry of other (null allowed; the list itself does nothing)
    // to the tail of this list, in order, with its ownership. other ends
    // empty and deletes nothing.
    void Merge(ZELI_List* other);
    // Deletes entries from the tail until n-1 remain (n <= 1 empties the
    // list); no callback.
    void Trim(int32_t n);
    // Calls callback(element, user) on each element in order while it returns
    // ZEEL_SUCCESS; returns the last result, ZEEL_SUCCESS for an empty list or
    // a null callback.
    int32_t Traverse(ZELI_TraverseCallback callback, void* user) const;

    // Puts element in the place of the element of entry, an entry of this
    // list that refers to its element (a list of references aimed at other
    // objects without new entries). False, and nothing changed, for an entry
    // of another list or one that owns its element.
    bool Replace(const ZELI_ListEntry* entry, ZEEL_Element* element);

    // Head and tail entries, for walks that must not disturb the cursor.
    const ZELI_ListEntry* Head() const { return m_head; }
    const ZELI_ListEntry* Tail() const { return m_tail; }

    // Writes the list-entry cache's diagnostic dump to the standard output.
    void DumpCache() const;
    // The list-entry cache's items per block (0: no cache). The start-up
    // pushes the setting list_cache_size in (zeut_apply_settings); lists read
    // no setting themselves. A size given once the cache holds blocks is
    // ignored. Returns the size in force.
    static int32_t SetCacheSize(int32_t items);
    static int32_t CacheSize();

private:
    ZELI_ListEntry* AllocAppend(ZEEL_Element* element, ZELI_CopyAction action);
    void AppendEntry(ZELI_ListEntry* entry);
    ZELI_ListEntry* Lookup(int32_t n) const;
    void DeleteEntry(ZELI_ListEntry* entry, ZELI_ElementCallback callback);

    ZELI_ListEntry* m_head = nullptr;
    ZELI_ListEntry* m_tail = nullptr;
    int32_t m_count = 0;
    ZELI_CopyAction m_default_action = ZELI_REFERENCE;
    ZELI_ListEntry* m_cursor = nullptr;
};
