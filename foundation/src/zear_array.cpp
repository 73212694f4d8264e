// The growable element array.
#include "zear_array.h"

#include <cstdlib>
#include <cstring>

namespace {

// The comparison of the sort in progress on this thread; Sort saves and
// restores it, so a comparison may sort another array.
thread_local ZEAR_CompareCallback t_compare = nullptr;

// qsort passes slots and has no room for a context argument, so the callback comes from t_compare
// and is given the elements inside the slots.
int CompareSlots(const void* a, const void* b)
{
    return t_compare(static_cast<const zear_ele_struct*>(a)->element, static_cast<const zear_ele_struct*>(b)->element);
}

}  // namespace

ZEAR_Array::~ZEAR_Array()
{
    Purge(nullptr);
}

ZEEL_Element* ZEAR_Array::Insert(ZEEL_Element& element, int32_t flags)
{
    // Grow before anything is stored, so that a failed allocation changes
    // nothing.
    if (m_count == m_capacity) {
        const int32_t capacity = m_capacity + 100;
        auto* slots = new zear_ele_struct[capacity];
        // m_slots is null while the array has no storage, and memcpy must not be given a null
        // source.
        if (m_count > 0)
            std::memcpy(slots, m_slots, sizeof(zear_ele_struct) * m_count);
        delete[] m_slots;
        m_slots = slots;
        m_capacity = capacity;
    }
    zear_ele_struct& slot = m_slots[m_count];
    if (flags & ZEAR_CLONE) {
        slot.element = element.Clone();
        slot.owned = 1;
    } else {
        slot.element = &element;
        slot.owned = 0;
    }
    // Counted only once the slot is filled, so a Clone() that throws leaves the contents
    // unchanged.
    ++m_count;
    return slot.element;
}

int32_t ZEAR_Array::Traverse(ZELI_TraverseCallback callback, void* user) const
{
    int32_t status = ZEEL_SUCCESS;
    if (!callback)
        return status;
    for (int32_t i = 0; i < m_count && status == ZEEL_SUCCESS; ++i)
        status = callback(m_slots[i].element, user);
    return status;
}

ZEEL_Element* ZEAR_Array::Find(ZEAR_FindCallback callback, void* user) const
{
    if (!callback)
        return nullptr;
    // As in a comparison, 0 from the callback means a match.
    for (int32_t i = 0; i < m_count; ++i)
        if (callback(m_slots[i].element, user) == 0)
            return m_slots[i].element;
    return nullptr;
}

int32_t ZEAR_Array::FindElementFromData(const ZEEL_Element* element) const
{
    // Matches by address, not by value: after an insert with ZEAR_CLONE, only the pointer Insert()
    // returned is found.
    for (int32_t i = 0; i < m_count; ++i)
        if (m_slots[i].element == element)
            return i;
    return -1;
}

void ZEAR_Array::DeleteElement(int32_t i, ZEAR_ElementCallback callback)
{
    // The callback runs before the delete, so it still sees a live element.
    if (callback)
        callback(m_slots[i].element);
    if (m_slots[i].owned)
        delete m_slots[i].element;
    m_slots[i].element = nullptr;
    m_slots[i].owned = 0;
}

void ZEAR_Array::MoveUpElements(int32_t i)
{
    // With 5 elements and i = 2, the 2 slots behind it move down; for the last element 0 bytes
    // move.
    std::memmove(m_slots + i, m_slots + i + 1, sizeof(zear_ele_struct) * (m_count - i - 1));
    --m_count;
}

void ZEAR_Array::Delete(ZEEL_Element& element, ZEAR_ElementCallback callback)
{
    // An element not found gives index -1, which the other overload ignores.
    Delete(FindElementFromData(&element), callback);
}

void ZEAR_Array::Delete(int32_t i, ZEAR_ElementCallback callback)
{
    if (i < 0 || i >= m_count)
        return;
    DeleteElement(i, callback);
    MoveUpElements(i);
}

void ZEAR_Array::Purge(ZEAR_ElementCallback callback)
{
    for (int32_t i = 0; i < m_count; ++i)
        DeleteElement(i, callback);
    // Resetting all three fields lets a later Insert() start again from nothing.
    delete[] m_slots;
    m_slots = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void ZEAR_Array::Sort(ZEAR_CompareCallback compare)
{
    if (!compare || m_count < 2)
        return;
    const ZEAR_CompareCallback outer = t_compare;
    t_compare = compare;
    struct Restore {
        ZEAR_CompareCallback value;
        ~Restore() { t_compare = value; }
    } restore{outer};
    // Whole slots are moved, so each owned flag stays with its element. qsort does not promise to
    // keep equal elements in order.
    std::qsort(m_slots, static_cast<std::size_t>(m_count), sizeof(zear_ele_struct), CompareSlots);
}
