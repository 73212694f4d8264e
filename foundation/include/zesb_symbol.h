// Symbol tables: ZESB_Symbol is a named hash table with chained buckets that
// maps a key of two unsigned numbers and a name to a caller's pointer. The
// rule engine keeps its rules and variables in such tables. The table copies
// the names but never owns the stored pointers. Keys are not checked for
// duplicates: an equal key inserted again is stored again.
//
// A table cannot be copied (a copy would share its buckets).
#pragma once

#include <cstdint>

#include "zeel_element.h"
#include "zest_string.h"

class ZESB_Symbol;

// One entry of a table. Entries are made by the table only.
class ZESB_Element_c : public ZEEL_Element {
public:
    ZESB_Element_c(const ZESB_Element_c& other) = default;
    ZESB_Element_c& operator=(const ZESB_Element_c& other) = default;
    // Copies every field, the chain link included; owned by the caller.
    ZEEL_Element* Clone() const override;

    uint32_t Key1() const { return m_key1; }
    uint32_t Key2() const { return m_key2; }
    // The caller's pointer stored with the entry.
    void* Data() const { return m_data; }
    // During a Traverse callback the traversal's user data; null during a
    // Purge callback.
    void* Data2() const { return m_data2; }
    ZEST_String* Name() { return &m_name; }
    const ZEST_String* Name() const { return &m_name; }

private:
    friend class ZESB_Symbol;
    ZESB_Element_c() = default;
    ~ZESB_Element_c() override = default;

    bool Matches(uint32_t key1, uint32_t key2, const ZEST_String& name) const;

    uint32_t m_key1 = 0;
    uint32_t m_key2 = 0;
    ZEST_String m_name;
    void* m_data = nullptr;
    void* m_data2 = nullptr;
    ZESB_Element_c* m_next = nullptr;  // next entry of the bucket's chain
    int32_t m_valid = 0;  // 1 while the entry is in use
};

// Called with an entry of the table.
using ZESB_Callback = void (*)(ZESB_Element_c&);

class ZESB_Symbol {
public:
    // An empty table named name with that many buckets (0 or a negative
    // count: 200).
    ZESB_Symbol(const ZEST_String& name, int32_t buckets);
    // Removes every entry (no callback) and frees the buckets.
    ~ZESB_Symbol();
    ZESB_Symbol(const ZESB_Symbol&) = delete;
    ZESB_Symbol& operator=(const ZESB_Symbol&) = delete;

    int32_t Count() const { return m_count; }
    int32_t Buckets() const { return m_buckets; }
    const ZEST_String& Name() const { return m_name; }

    // Stores a new entry (missing keys are 0) and returns the address of its
    // copy of the name, valid until the entry is removed.
    ZEST_String* Insert(uint32_t key1, uint32_t key2, const ZEST_String& name, void* data);
    ZEST_String* Insert(uint32_t key1, const ZEST_String& name, void* data);
    ZEST_String* Insert(const ZEST_String& name, void* data);

    // Data of the first entry in use, along the key's chain, with equal keys
    // and an equal name (exact, case-sensitive); null when none.
    void* Find(uint32_t key1, uint32_t key2, const ZEST_String& name) const;
    void* Find(uint32_t key1, const ZEST_String& name) const;
    void* Find(const ZEST_String& name) const;
    // The same with the name's hash (name.ComputeHash()) computed by the
    // caller, for callers that look one name up often.
    void* Find(uint32_t key1, uint32_t key2, const ZEST_String& name, uint32_t name_hash) const;

    // Removes the first matching entry, calling callback (when given) on it
    // first; nothing when none matches.
    void Delete(uint32_t key1, uint32_t key2, const ZEST_String& name, ZESB_Callback callback = nullptr);
    void Delete(uint32_t key1, const ZEST_String& name, ZESB_Callback callback = nullptr);
    void Delete(const ZEST_String& name, ZESB_Callback callback = nullptr);

    // Calls callback on every entry in use, bucket by bucket, each chain from
    // its head, with the entry's Data2() set to user. When the callback
    // changes the table (insert, delete, purge), the walk of the current
    // bucket starts again from its head, so entries of that bucket may be
    // visited again; then it goes on with the next bucket. Nothing for a null
    // callback or an empty table.
    void Traverse(ZESB_Callback callback, void* user);
    // Calls callback (when given) on every entry in use in Traverse order
    // with Data2() null, then removes every entry.
    void Purge(ZESB_Callback callback = nullptr);

    // The bucket of a key: (key1 + key2 + name hash) modulo buckets, in
    // unsigned 32-bit arithmetic.
    static uint32_t Calc_key(uint32_t key1, uint32_t key2, const ZEST_String& name, int32_t buckets);

    // Room for count more entries, made at once: one block, its pages made
    // together when it is large, from which the inserts that follow take
    // their entries until it is full (then each is allocated on its own). A
    // caller about to insert many entries says so first, so that they cost
    // no allocation and no page fault each. A block goes when the last
    // entry made in it goes (heads stay until the table goes, as always);
    // nothing when count is 0 or less or the room is there already.
    void Reserve(int32_t count);

private:
    struct Slab;

    ZESB_Element_c* Locate(uint32_t key1, uint32_t key2, const ZEST_String& name) const;
    // An unused entry: from the newest block while it has room, else
    // allocated.
    ZESB_Element_c* New_entry();
    void Delete_entry(ZESB_Element_c* entry);
    static void Free_slab(Slab* slab);

    int32_t m_modified = 0;
    int32_t m_allocated = 0;
    int32_t m_buckets;
    int32_t m_count = 0;
    ZEST_String m_name;
    // m_buckets + 1 chain heads, each made when its bucket takes its first
    // entry (a large table costs no memory for the buckets it does not
    // use); heads are marked unused, never freed, when their entry is
    // removed. The last head is never used.
    ZESB_Element_c** m_heads = nullptr;
    // The blocks of Reserve that still hold entries, the newest (which
    // gives the next entries) first.
    Slab* m_slabs = nullptr;
};
