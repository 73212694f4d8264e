// The doubly linked element list and the allocation of its entries.
#include "zeli_list.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <new>

#include "zeme_blockcache.h"

// ---------------------------------------------------------------------------
// Entry allocation

namespace {
// Keeps a doubly linked list of element pointers, where the copy action of an append decides
// between a clone that the list owns and a reference to the caller's object. Appends go through
// AllocAppend to AppendEntry and removals through DeleteEntry, so links, count and cursor change
// together. First and Next share the cursor m_cursor, whereas Traverse keeps its own position.
// Entry memory comes from the block cache if SetCacheSize gave it a size, else from the thread's
// chain of released entries, else from the heap; operator delete offers memory back in the same
// order.
int32_t g_list_cache_size = 0;
// Set when an entry first comes from the block cache: until then no entry
// is one of its items, and a release need not look for its block.
std::atomic<bool> g_cache_used{false};

// Entries a thread released, kept for its next lists: every statement's
// bind and result lists are built and dropped again, by the thousand. At
// most kKept per thread (the rest go back to the heap); what a thread keeps
// when it ends stays allocated. Not under the address sanitizer, which is
// to see each entry freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kKept = 0;
#else
constexpr std::size_t kKept = 4096;
#endif
// A stack threaded through the released memory itself: the first bytes of each kept entry hold the
// pointer to the next one, so keeping an entry needs no extra storage.
struct KeptEntries {
    void* head = nullptr;
    std::size_t count = 0;
};
thread_local KeptEntries t_kept;
}  // namespace

// Takes effect only while the cache has no block, since existing items are located by the old
// sizes. Otherwise the request is ignored and the size in force is returned, so callers should use
// the result. Zero or a negative count turns the cache off.
int32_t ZELI_List::SetCacheSize(int32_t items)
{
    ZEME_BlockCache& cache = zeme_list_entry_cache();
    if (cache.BlockCount() > 0)
        return g_list_cache_size;
    g_list_cache_size = items > 0 ? items : 0;
    if (g_list_cache_size > 0) {
        cache.ItemSize(sizeof(ZELI_ListEntry));
        cache.ItemsPerBlock(static_cast<unsigned>(g_list_cache_size));
    }
    return g_list_cache_size;
}

int32_t ZELI_List::CacheSize()
{
    return g_list_cache_size;
}

void* ZELI_ListEntry::operator new(std::size_t size)
{
    // An object of another size, such as a derived class, would not fit a cache item or a kept
    // entry.
    if (size != sizeof(ZELI_ListEntry))
        return ::operator new(size);
    if (ZELI_List::CacheSize() > 0) {
        ZEME_BlockCache& cache = zeme_list_entry_cache();
        // The cache may have been sized by an earlier, different setting
        // (its sizes are fixed by its first block): use it only when it fits.
        if (cache.ItemSize() == sizeof(ZELI_ListEntry)) {
            if (void* p = cache.AllocateItem()) {
                // Set before the entry is handed out, so that its later release does look in the
                // block cache.
                g_cache_used.store(true, std::memory_order_relaxed);
                return p;
            }
        }
    }
    KeptEntries& kept = t_kept;
    if (void* p = kept.head) {
        kept.head = *static_cast<void**>(p);
        --kept.count;
        return p;
    }
    return ::operator new(size);
}

void ZELI_ListEntry::operator delete(void* p)
{
    if (!p)
        return;
    // DeallocateItem returns 0 for memory that is not one of its items, and the entry then goes on
    // to the kept chain or the heap.
    if (g_cache_used.load(std::memory_order_relaxed) && zeme_list_entry_cache().DeallocateItem(p) != 0)
        return;
    KeptEntries& kept = t_kept;
    if (kept.count < kKept) {
        *static_cast<void**>(p) = kept.head;
        kept.head = p;
        ++kept.count;
        return;
    }
    ::operator delete(p);
}

// ---------------------------------------------------------------------------
// Construction and copying

ZELI_List::ZELI_List() = default;

ZELI_List::ZELI_List(ZELI_CopyAction action) : m_default_action(action) { }

ZELI_List::ZELI_List(const ZELI_List& other) : ZEEL_Element(other), m_default_action(other.m_default_action)
{
    // The destructor does not run for a constructor that throws, so the entries appended so far
    // must be purged here.
    try {
        *this += other;
    } catch (...) {
        Purge();
        throw;
    }
}

ZELI_List::~ZELI_List()
{
    Purge();
}

ZELI_List& ZELI_List::operator=(const ZELI_List& other)
{
    // Without this test, self-assignment would purge the source before copying it. The default
    // copy action of the target is left as it was.
    if (this != &other) {
        Purge();
        *this += other;
    }
    return *this;
}

ZELI_List& ZELI_List::operator+=(const ZELI_List& other)
{
    // Counted, so that appending a list to itself ends.
    const ZELI_ListEntry* entry = other.m_head;
    // Elements are cloned whatever the default action of either list. Appending a list of 3 to
    // itself stops after 3 clones, although m_next by then leads on to the new entries.
    for (int32_t n = other.m_count; n > 0 && entry; --n, entry = entry->m_next)
        AllocAppend(entry->m_element, ZELI_CLONE);
    return *this;
}

ZEEL_Element* ZELI_List::Clone() const
{
    return new ZELI_List(*this);
}

ZELI_List* ZELI_List::Copy() const
{
    // Differs from Clone in the new list's default action: the elements are cloned here too, but
    // later default appends to the copy store references.
    auto* copy = new ZELI_List(ZELI_REFERENCE);
    try {
        *copy += *this;
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

// ---------------------------------------------------------------------------
// Appending and walking

ZEEL_Element* ZELI_List::Append(ZEEL_Element* element, ZELI_CopyAction action)
{
    // Returns the element as stored, which for a clone is not the pointer passed in.
    return AllocAppend(element, action)->m_element;
}

ZELI_ListEntry* ZELI_List::AllocAppend(ZEEL_Element* element, ZELI_CopyAction action)
{
    if (action == ZELI_DEFAULT_ACTION)
        action = m_default_action;
    ZELI_ListEntry* entry;
    if (action == ZELI_CLONE) {
        assert(element && "a null element cannot be cloned");
        ZEEL_Element* clone = element->Clone();
        // Until an entry holds it, the clone belongs to nobody, so a failed entry allocation must
        // delete it.
        try {
            entry = new ZELI_ListEntry(this, clone, 1);
        } catch (...) {
            delete clone;
            throw;
        }
    } else {
        entry = new ZELI_ListEntry(this, element, 0);
    }
    AppendEntry(entry);
    return entry;
}

void ZELI_List::AppendEntry(ZELI_ListEntry* entry)
{
    entry->m_list = this;
    entry->m_next = nullptr;
    entry->m_previous = m_tail;
    if (m_tail)
        m_tail->m_next = entry;
    else
        m_head = entry;
    m_tail = entry;
    ++m_count;
    // A null cursor means that the walk has reached the end or not begun; the new entry then
    // becomes what Next returns.
    if (!m_cursor)
        m_cursor = entry;
}

ZEEL_Element* ZELI_List::First()
{
    if (!m_head)
        return nullptr;
    // The cursor names the element that Next will return, not the one just returned, hence the
    // step past the head.
    m_cursor = m_head->m_next;
    return m_head->m_element;
}

ZEEL_Element* ZELI_List::Next()
{
    if (!m_cursor)
        return nullptr;
    ZEEL_Element* element = m_cursor->m_element;
    m_cursor = m_cursor->m_next;
    return element;
}

ZEEL_Element* ZELI_List::Last() const
{
    return m_tail ? m_tail->m_element : nullptr;
}

ZELI_ListEntry* ZELI_List::Lookup(int32_t n) const
{
    if (n < 1 || n > m_count)
        return nullptr;
    ZELI_ListEntry* entry;
    // Walks from the nearer end. With 10 entries, n = 6 takes 5 steps from the head, and n = 7
    // takes 3 steps back from the tail.
    if (n <= m_count / 2 + 1) {
        entry = m_head;
        while (--n > 0)
            entry = entry->m_next;
    } else {
        entry = m_tail;
        for (int32_t i = m_count; i > n; --i)
            entry = entry->m_previous;
    }
    return entry;
}

ZEEL_Element* ZELI_List::Select(int32_t n) const
{
    ZELI_ListEntry* entry = Lookup(n);
    return entry ? entry->m_element : nullptr;
}

ZEEL_Element* ZELI_List::operator[](int32_t n) const
{
    // Indexes from 0, whereas Select and Lookup count from 1; out of range gives null.
    if (n < 0 || n >= m_count)
        return nullptr;
    return Select(n + 1);
}

ZELI_CopyAction ZELI_List::SetDefaultCopyAction(ZELI_CopyAction action)
{
    const ZELI_CopyAction previous = m_default_action;
    m_default_action = action;
    return previous;
}

int32_t ZELI_List::Traverse(ZELI_TraverseCallback callback, void* user) const
{
    int32_t status = ZEEL_SUCCESS;
    if (!callback)
        return status;
    for (const ZELI_ListEntry* entry = m_head; entry && status == ZEEL_SUCCESS;) {
        // The successor is read first, so the callback may delete the current entry, but not the
        // one after it. A status other than ZEEL_SUCCESS ends the walk and is returned.
        const ZELI_ListEntry* next = entry->m_next;
        status = callback(entry->m_element, user);
        entry = next;
    }
    return status;
}

// ---------------------------------------------------------------------------
// Deleting and moving

void ZELI_List::DeleteEntry(ZELI_ListEntry* entry, ZELI_ElementCallback callback)
{
    if (!entry)
        return;
    // The callback sees the element while it is still linked and alive.
    if (callback)
        callback(entry->m_element);

    if (m_head == entry)
        m_head = entry->m_next;
    // A walk with First and Next survives the deletion of the entry it would return next: it goes
    // on with the one after.
    if (m_cursor == entry)
        m_cursor = entry->m_next;
    if (m_tail == entry)
        m_tail = entry->m_previous;
    if (entry->m_previous)
        entry->m_previous->m_next = entry->m_next;
    if (entry->m_next)
        entry->m_next->m_previous = entry->m_previous;
    --m_count;

    // The element is deleted after unlinking, so its destructor finds the list consistent. A
    // referenced element is left to its owner.
    if (entry->m_owned)
        delete entry->m_element;
    delete entry;
}

void ZELI_List::Delete(int32_t n, ZELI_ElementCallback callback)
{
    DeleteEntry(Lookup(n), callback);
}

void ZELI_List::Delete(ZEEL_Element* element, ZELI_ElementCallback callback)
{
    for (ZELI_ListEntry* entry = m_head; entry; entry = entry->m_next)
        if (entry->m_element == element) {
            // Matches by address and removes the first match only; the loop must end here because
            // the entry it stands on is gone.
            DeleteEntry(entry, callback);
            return;
        }
}

bool ZELI_List::Replace(const ZELI_ListEntry* entry, ZEEL_Element* element)
{
    // An owned element is refused, since overwriting the pointer would lose the only hold on the
    // clone.
    if (!entry || entry->m_list != this || entry->m_owned)
        return false;
    // The entry is this list's own: the list may change what it holds.
    const_cast<ZELI_ListEntry*>(entry)->m_element = element;
    return true;
}

void ZELI_List::Purge(ZELI_ElementCallback callback)
{
    while (m_head)
        DeleteEntry(m_head, callback);
}

void ZELI_List::Trim(int32_t n)
{
    // Removes entry n and those after it: with 5 entries, n = 3 keeps 2. A value of 1 or less
    // empties the list.
    const int32_t keep = n <= 1 ? 0 : n - 1;
    while (m_count > keep)
        DeleteEntry(m_tail, nullptr);
}

void ZELI_List::Merge(ZELI_List* other)
{
    if (!other || other == this)
        return;
    while (ZELI_ListEntry* old = other->m_head) {
        // The new entry is made before ownership moves, so if its allocation fails the element
        // still belongs to the other list. Ownership must leave the old entry before DeleteEntry,
        // which would otherwise delete the element.
        ZELI_ListEntry* moved = AllocAppend(old->m_element, ZELI_REFERENCE);
        moved->m_owned = old->m_owned;
        old->m_owned = 0;
        other->DeleteEntry(old, nullptr);
    }
}

void ZELI_List::DumpCache() const
{
    zeme_list_entry_cache().Dump();
}
