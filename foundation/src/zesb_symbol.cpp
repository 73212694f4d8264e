// Chained hash tables keyed by two numbers and a name.
#include "zesb_symbol.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "zeme_pages.h"

namespace {

// Keeps entries found by two numbers and a name in chained buckets, where several entries may
// share one key. Insert, Delete and the lookups derive the bucket from the same sum. The first
// entry of a bucket, once made, stays until the destructor: removal only clears its m_valid, and
// the next Insert there fills it again. New entries come from the newest block made by Reserve
// while it has room, else from the heap, so they have to be given back through Delete_entry.
// m_modified tells a running Traverse that its callback changed the table.
constexpr int32_t kDefaultBuckets = 200;

}  // namespace

// A block of entries made by Reserve: the entries follow the header.
struct ZESB_Symbol::Slab {
    // Newest block first; New_entry takes places from the first block alone.
    Slab* next = nullptr;
    std::size_t capacity = 0;  // entries
    // Never goes down: the place of a deleted entry is not given out again.
    std::size_t used = 0;  // entries given so far
    std::size_t live = 0;  // entries given and not yet deleted

    // The block of count entries.
    static std::size_t Bytes(std::size_t count) { return sizeof(Slab) + count * sizeof(ZESB_Element_c); }
    ZESB_Element_c* Entries() { return reinterpret_cast<ZESB_Element_c*>(this + 1); }
    bool Holds(const ZESB_Element_c* e) { return e >= Entries() && e < Entries() + capacity; }
};

// ---------------------------------------------------------------------------
// Entries

ZEEL_Element* ZESB_Element_c::Clone() const
{
    return new ZESB_Element_c(*this);
}

// The flag is tested first, so an emptied bucket head, which still carries its old keys and name,
// is not found.
bool ZESB_Element_c::Matches(uint32_t key1, uint32_t key2, const ZEST_String& name) const
{
    return m_valid && m_key1 == key1 && m_key2 == key2 && m_name.View() == name.View();
}

// ---------------------------------------------------------------------------
// Tables

ZESB_Symbol::ZESB_Symbol(const ZEST_String& name, int32_t buckets)
    : m_buckets(buckets > 0 ? buckets : kDefaultBuckets), m_name(name)
{
    // Zeroed memory: the pages of a large table are made only where a
    // bucket is used.
    m_heads = static_cast<ZESB_Element_c**>(std::calloc(static_cast<std::size_t>(m_buckets) + 1, sizeof(*m_heads)));
    if (!m_heads)
        throw std::bad_alloc();
    m_allocated = 1;
}

// Purge frees the chained entries but leaves the heads, so these follow; the blocks go last
// because heads may lie in them. No callback runs here, so data that needs releasing calls for a
// Purge with a callback beforehand.
ZESB_Symbol::~ZESB_Symbol()
{
    Purge(nullptr);
    // Calc_key gives 0 to m_buckets - 1, so the extra slot at m_buckets keeps its null from calloc
    // and is passed over.
    for (int32_t b = 0; b <= m_buckets; ++b)
        if (m_heads[b])
            Delete_entry(m_heads[b]);
    std::free(m_heads);
    while (m_slabs) {
        Slab* next = m_slabs->next;
        Free_slab(m_slabs);
        m_slabs = next;
    }
}

// With 60 of 100 places used, Reserve(40) returns at once, while Reserve(50) maps a new block of
// 50 and the 40 old places wait behind it. Zero or a negative count does nothing.
void ZESB_Symbol::Reserve(int32_t count)
{
    if (count <= 0 || (m_slabs && m_slabs->capacity - m_slabs->used >= static_cast<std::size_t>(count)))
        return;
    // Entries() starts right behind the header, which is aligned for an entry only under these two
    // conditions.
    static_assert(alignof(ZESB_Element_c) <= alignof(Slab) && sizeof(Slab) % alignof(ZESB_Element_c) == 0);
    void* memory = zeme_map_block(Slab::Bytes(static_cast<std::size_t>(count)));
    auto* slab = ::new (memory) Slab;
    slab->capacity = static_cast<std::size_t>(count);
    // The block that gave entries before keeps them; one that gave none
    // goes.
    if (m_slabs && m_slabs->live == 0) {
        Slab* unused = m_slabs;
        m_slabs = unused->next;
        Free_slab(unused);
    }
    slab->next = m_slabs;
    m_slabs = slab;
}

void ZESB_Symbol::Free_slab(Slab* slab)
{
    // Worked out before the destructor ends the header's life; it has to be the same size that
    // Reserve mapped.
    const std::size_t bytes = Slab::Bytes(slab->capacity);
    slab->~Slab();
    zeme_unmap_block(slab, bytes);
}

ZESB_Element_c* ZESB_Symbol::New_entry()
{
    if (m_slabs && m_slabs->used < m_slabs->capacity) {
        ZESB_Element_c* entry = ::new (m_slabs->Entries() + m_slabs->used) ZESB_Element_c;
        // Counted only after the constructor is done, so one that throws uses up no place.
        ++m_slabs->used;
        ++m_slabs->live;
        return entry;
    }
    return new ZESB_Element_c;
}

// Finds the owning block by address. An entry inside a block is only destroyed in place, since the
// heap never gave it; one that no block holds is deleted normally.
void ZESB_Symbol::Delete_entry(ZESB_Element_c* entry)
{
    Slab* previous = nullptr;
    for (Slab* slab = m_slabs; slab; previous = slab, slab = slab->next) {
        if (!slab->Holds(entry))
            continue;
        entry->~ZESB_Element_c();
        // A block goes with its last entry, unless it is the newest and
        // still has room.
        if (--slab->live == 0 && (slab != m_slabs || slab->used == slab->capacity)) {
            (previous ? previous->next : m_slabs) = slab->next;
            Free_slab(slab);
        }
        return;
    }
    delete entry;
}

// With 200 buckets, keys 5 and 7 and a name hash of 1000 give 1012 % 200 = 12. Swapped keys land
// in the same bucket and are told apart by Matches. The sum wraps at 32 bits, and buckets must not
// be zero.
uint32_t ZESB_Symbol::Calc_key(uint32_t key1, uint32_t key2, const ZEST_String& name, int32_t buckets)
{
    return (key1 + key2 + name.ComputeHash()) % static_cast<uint32_t>(buckets);
}

// Does not look for an equal entry: a second insert of the same key adds another one, and Find
// gives the first in the chain. The returned name lives inside the entry, so it is good only until
// that entry is deleted or purged.
ZEST_String* ZESB_Symbol::Insert(uint32_t key1, uint32_t key2, const ZEST_String& name, void* data)
{
    ZESB_Element_c*& first = m_heads[Calc_key(key1, key2, name, m_buckets)];
    if (!first)
        first = New_entry();  // unused until it takes the entry below
    ZESB_Element_c* head = first;
    ZESB_Element_c* entry = head;
    if (head->m_valid) {
        ZESB_Element_c* tail = head;
        while (tail->m_next)
            tail = tail->m_next;
        entry = New_entry();
        try {
            // Copied before the entry is linked, so a copy that throws leaves the chain as it was.
            entry->m_name = name;
        } catch (...) {
            Delete_entry(entry);
            throw;
        }
        tail->m_next = entry;
    } else {
        entry->m_name = name;
    }
    entry->m_key1 = key1;
    entry->m_key2 = key2;
    entry->m_data = data;
    entry->m_data2 = nullptr;
    entry->m_valid = 1;
    ++m_count;
    m_modified = 1;
    return &entry->m_name;
}

ZEST_String* ZESB_Symbol::Insert(uint32_t key1, const ZEST_String& name, void* data)
{
    return Insert(key1, 0, name, data);
}

ZEST_String* ZESB_Symbol::Insert(const ZEST_String& name, void* data)
{
    return Insert(0, 0, name, data);
}

ZESB_Element_c* ZESB_Symbol::Locate(uint32_t key1, uint32_t key2, const ZEST_String& name) const
{
    for (ZESB_Element_c* e = m_heads[Calc_key(key1, key2, name, m_buckets)]; e; e = e->m_next)
        if (e->Matches(key1, key2, name))
            return e;
    return nullptr;
}

// Null means either no entry or an entry whose data is null; Locate tells the two apart.
void* ZESB_Symbol::Find(uint32_t key1, uint32_t key2, const ZEST_String& name) const
{
    const ZESB_Element_c* e = Locate(key1, key2, name);
    return e ? e->m_data : nullptr;
}

// name_hash must equal name.ComputeHash(), otherwise another bucket is searched and the entry is
// missed.
void* ZESB_Symbol::Find(uint32_t key1, uint32_t key2, const ZEST_String& name, uint32_t name_hash) const
{
    const uint32_t bucket = (key1 + key2 + name_hash) % static_cast<uint32_t>(m_buckets);
    for (const ZESB_Element_c* e = m_heads[bucket]; e; e = e->m_next)
        if (e->Matches(key1, key2, name))
            return e->m_data;
    return nullptr;
}

void* ZESB_Symbol::Find(uint32_t key1, const ZEST_String& name) const
{
    return Find(key1, 0, name);
}

void* ZESB_Symbol::Find(const ZEST_String& name) const
{
    return Find(0, 0, name);
}

// Removes the first match only; an equal entry further along is then the one Find gives. The
// callback runs while the entry is still linked and counted.
void ZESB_Symbol::Delete(uint32_t key1, uint32_t key2, const ZEST_String& name, ZESB_Callback callback)
{
    ZESB_Element_c* head = m_heads[Calc_key(key1, key2, name, m_buckets)];
    ZESB_Element_c* previous = nullptr;
    for (ZESB_Element_c* e = head; e; previous = e, e = e->m_next) {
        if (!e->Matches(key1, key2, name))
            continue;
        if (callback)
            callback(*e);
        if (e == head) {
            e->m_valid = 0;  // the head stays, with its chain
        } else {
            previous->m_next = e->m_next;
            Delete_entry(e);
        }
        --m_count;
        m_modified = 1;
        return;
    }
}

void ZESB_Symbol::Delete(uint32_t key1, const ZEST_String& name, ZESB_Callback callback)
{
    Delete(key1, 0, name, callback);
}

void ZESB_Symbol::Delete(const ZEST_String& name, ZESB_Callback callback)
{
    Delete(0, 0, name, callback);
}

// Callbacks get user through m_data2 and must bear repeated calls: with A, B and C in a bucket,
// deleting B during its own visit starts the bucket again, so A is called once more before C.
void ZESB_Symbol::Traverse(ZESB_Callback callback, void* user)
{
    if (!callback || m_count == 0)
        return;
    for (int32_t b = 0; b <= m_buckets; ++b) {
        ZESB_Element_c* e = m_heads[b];
        while (e) {
            if (!e->m_valid) {
                e = e->m_next;
                continue;
            }
            e->m_data2 = user;
            // Cleared before the call, so a set flag afterwards comes from this callback.
            m_modified = 0;
            callback(*e);
            // A changed table may have lost e: walk this bucket again.
            e = m_modified ? m_heads[b] : e->m_next;
        }
    }
}

// The callbacks all run before the first entry is freed, so each can still look up the others.
// Heads stay as unused entries, so a block that holds one is not given back here.
void ZESB_Symbol::Purge(ZESB_Callback callback)
{
    if (callback) {
        for (int32_t b = 0; b <= m_buckets; ++b)
            for (ZESB_Element_c* e = m_heads[b]; e; e = e->m_next)
                if (e->m_valid) {
                    e->m_data2 = nullptr;
                    callback(*e);
                }
    }
    for (int32_t b = 0; b <= m_buckets; ++b) {
        ZESB_Element_c* head = m_heads[b];
        if (!head)
            continue;
        ZESB_Element_c* e = head->m_next;
        while (e) {
            ZESB_Element_c* next = e->m_next;
            Delete_entry(e);
            e = next;
        }
        head->m_next = nullptr;
        head->m_valid = 0;
    }
    m_count = 0;
    m_modified = 1;
}
