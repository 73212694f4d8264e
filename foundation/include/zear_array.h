// ZEAR_Array: a growable array of element slots, each slot an element pointer
// and a flag saying whether the array owns (and deletes) the element. Storage
// grows by 100 slots at a time. Not thread-safe.
#pragma once

#include <cstdint>

#include "zeel_element.h"
#include "zeli_list.h"

// Insert flag: store a clone of the element, owned by the array.
constexpr int32_t ZEAR_CLONE = 0x1;

// Called on an element before it leaves the array (may be null).
using ZEAR_ElementCallback = ZELI_ElementCallback;
// Returns 0 for the element searched for.
using ZEAR_FindCallback = int (*)(ZEEL_Element*, void*);
// Negative, zero or positive as the first element sorts before, with or
// after the second.
using ZEAR_CompareCallback = int (*)(const ZEEL_Element*, const ZEEL_Element*);

// One slot.
struct zear_ele_struct {
    ZEEL_Element* element;
    int32_t owned;
};

class ZEAR_Array {
public:
    // No storage, count 0, capacity 0.
    ZEAR_Array() = default;
    // Purge(null): owned elements are deleted.
    ~ZEAR_Array();
    ZEAR_Array(const ZEAR_Array&) = delete;
    ZEAR_Array& operator=(const ZEAR_Array&) = delete;

    // Appends a slot. With ZEAR_CLONE in flags the slot holds an owned
    // Clone() of element, else the caller's pointer (not owned). Returns the
    // stored element. Grows the storage by 100 slots when it is full.
    ZEEL_Element* Insert(ZEEL_Element& element, int32_t flags);

    // Element of slot i (from 0). No range check: 0 <= i < Count().
    ZEEL_Element* Element(int32_t i) const { return m_slots[i].element; }
    ZEEL_Element* operator[](int32_t i) const { return m_slots[i].element; }
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }

    // Calls callback(element, user) on each element in order while it returns
    // ZEEL_SUCCESS; returns the last result, ZEEL_SUCCESS when the array is
    // empty or the callback is null.
    int32_t Traverse(ZELI_TraverseCallback callback, void* user) const;
    // First element for which callback returns 0; null when none or when
    // callback is null.
    ZEEL_Element* Find(ZEAR_FindCallback callback, void* user) const;

    // Removes the first slot holding exactly element: callback (when given),
    // the element deleted when owned, later slots moved down. Nothing when
    // absent.
    void Delete(ZEEL_Element& element, ZEAR_ElementCallback callback = nullptr);
    // The same for slot i; nothing when i < 0 or i >= Count().
    void Delete(int32_t i, ZEAR_ElementCallback callback = nullptr);
    // For every slot in order: callback (when given), owned element deleted;
    // then the storage is freed and count and capacity become 0.
    void Purge(ZEAR_ElementCallback callback = nullptr);
    // Sorts the slots by their elements (element and owned flag move
    // together). The order of equal elements is not kept. A comparison may
    // itself sort another array.
    void Sort(ZEAR_CompareCallback compare);

private:
    int32_t FindElementFromData(const ZEEL_Element* element) const;
    void DeleteElement(int32_t i, ZEAR_ElementCallback callback);
    void MoveUpElements(int32_t i);

    zear_ele_struct* m_slots = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
