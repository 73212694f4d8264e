// ZEKB_Cache: a fixed-capacity store of ready-made temporaries of one type,
// so that evaluating an expression normally allocates nothing. The engine
// keeps one cache each for int, uint, float and string temporaries (sizes
// from kb_int_cache, kb_uint_cache, kb_float_cache, kb_string_cache); date,
// handle and row id temporaries are built anew and destroyed on release.
//
// Both Get and Put prefer the lowest slots, so a rule that takes and
// releases a few temporaries at a time keeps reusing the same few objects.
// Beside its slots (the setting's count) a cache keeps up to kSpares of the
// interpreter's temporaries (flagged ZEKB_F_SPARE) that came back while the
// slots were full; only the interpreter takes them again (Take_spare).
// Single-threaded, like the whole engine.
#pragma once

#include "zekb_var.h"

class ZEKB_Cache {
public:
    // An empty store of n slots (n <= 0: none); the subclasses fill it.
    explicit ZEKB_Cache(long n);
    // Destroys every object still held.
    virtual ~ZEKB_Cache();
    ZEKB_Cache(const ZEKB_Cache&) = delete;
    ZEKB_Cache& operator=(const ZEKB_Cache&) = delete;

    // A cleared temporary: the lowest held object, or a new one of type
    // (int 0, uint 1, float 2, string 5; null for other codes) when the
    // cache is empty (its spare flag cleared). The caller owns it until it releases
    // it.
    ZEKB_Var_c* Get(zekb_dt_e type);
    // Takes a released temporary back into the lowest free slot; when the
    // slots are full, keeps an interpreter temporary as a spare while there
    // is room for it, else destroys it. (Inline: the interpreter releases
    // temporaries all the time.)
    void Put(ZEKB_Var_c* v)
    {
        if (m_count >= m_capacity) {
            if ((v->Flags() & ZEKB_F_SPARE) && m_spare_count < kSpares)
                m_spares[m_spare_count++] = v;
            else
                delete v;
            return;
        }
        Put_in_slot(v);
    }
    // A cleared spare (the last one kept), or null when there is none.
    ZEKB_Var_c* Take_spare();
    // The last spare kept as it is, not cleared (for a caller that writes
    // its value at once), or null when there is none.
    ZEKB_Var_c* Take_spare_as_is() { return m_spare_count > 0 ? m_spares[--m_spare_count] : nullptr; }

    static constexpr int kSpares = 16;

    long Count() const { return m_count; }
    long Capacity() const { return m_capacity; }
    // The object in slot i (null when the slot is empty).
    ZEKB_Var_c* Slot(long i) const { return m_slots[i]; }

protected:
    ZEKB_Var_c** m_slots = nullptr;
    long m_count = 0;
    long m_capacity = 0;
    ZEKB_Var_c** m_take = nullptr;
    ZEKB_Var_c** m_put = nullptr;
    ZEKB_Var_c** m_last = nullptr;
    ZEKB_Var_c* m_spares[kSpares] = {};
    int m_spare_count = 0;

    // Fills every slot with an object of type; the cache starts full.
    void Fill(zekb_dt_e type);
    // Put into the lowest free slot (there is one).
    void Put_in_slot(ZEKB_Var_c* v);
};

class ZEKB_Int_Cache : public ZEKB_Cache {
public:
    explicit ZEKB_Int_Cache(long n) : ZEKB_Cache(n) { Fill(ZEKB_DT_INT); }
};

class ZEKB_Uint_Cache : public ZEKB_Cache {
public:
    explicit ZEKB_Uint_Cache(long n) : ZEKB_Cache(n) { Fill(ZEKB_DT_UINT); }
};

class ZEKB_Float_Cache : public ZEKB_Cache {
public:
    explicit ZEKB_Float_Cache(long n) : ZEKB_Cache(n) { Fill(ZEKB_DT_FLOAT); }
};

class ZEKB_Str_Cache : public ZEKB_Cache {
public:
    explicit ZEKB_Str_Cache(long n) : ZEKB_Cache(n) { Fill(ZEKB_DT_STRING); }
};
