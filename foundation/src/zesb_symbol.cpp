// Chained hash tables keyed by two numbers and a name.
#include "zesb_symbol.h"

#include <cstdlib>
#include <new>

namespace {

constexpr int32_t kDefaultBuckets = 200;

}  // namespace

// ---------------------------------------------------------------------------
// Entries

ZEEL_Element* ZESB_Element_c::Clone() const
{
    return new ZESB_Element_c(*this);
}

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

ZESB_Symbol::~ZESB_Symbol()
{
    Purge(nullptr);
    for (int32_t b = 0; b <= m_buckets; ++b)
        delete m_heads[b];
    std::free(m_heads);
}

uint32_t ZESB_Symbol::Calc_key(uint32_t key1, uint32_t key2, const ZEST_String& name, int32_t buckets)
{
    return (key1 + key2 + name.ComputeHash()) % static_cast<uint32_t>(buckets);
}

ZEST_String* ZESB_Symbol::Insert(uint32_t key1, uint32_t key2, const ZEST_String& name, void* data)
{
    ZESB_Element_c*& first = m_heads[Calc_key(key1, key2, name, m_buckets)];
    if (!first)
        first = new ZESB_Element_c;  // unused until it takes the entry below
    ZESB_Element_c* head = first;
    ZESB_Element_c* entry = head;
    if (head->m_valid) {
        ZESB_Element_c* tail = head;
        while (tail->m_next)
            tail = tail->m_next;
        entry = new ZESB_Element_c;
        try {
            entry->m_name = name;
        } catch (...) {
            delete entry;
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

void* ZESB_Symbol::Find(uint32_t key1, uint32_t key2, const ZEST_String& name) const
{
    const ZESB_Element_c* e = Locate(key1, key2, name);
    return e ? e->m_data : nullptr;
}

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
            delete e;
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
            m_modified = 0;
            callback(*e);
            // A changed table may have lost e: walk this bucket again.
            e = m_modified ? m_heads[b] : e->m_next;
        }
    }
}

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
            delete e;
            e = next;
        }
        head->m_next = nullptr;
        head->m_valid = 0;
    }
    m_count = 0;
    m_modified = 1;
}
