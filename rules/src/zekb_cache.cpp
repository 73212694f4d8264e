// The temporaries caches and the engine's Alloc_tmp_* functions through
// which the interpreter and package libraries obtain temporaries.
#include "zekb_cache.h"

#include "zedt_date.h"
#include "zekb_engine.h"
#include "zekb_state.h"
#include "zest_string.h"

namespace {

// A new cleared temporary of type; null for a type without a cache.
ZEKB_Var_c* New_temporary(zekb_dt_e type)
{
    switch (type) {
    case ZEKB_DT_INT: return new ZEKB_Int_c(0L);
    case ZEKB_DT_UINT: return new ZEKB_Uint_c(0UL);
    case ZEKB_DT_FLOAT: return new ZEKB_Float_c(0.0);
    case ZEKB_DT_STRING: return new ZEKB_Str_c();
    default: return nullptr;
    }
}

// From cache when there is one, else built anew.
ZEKB_Var_c* Take(ZEKB_Cache* cache, zekb_dt_e type)
{
    // A null cache is allowed: the temporary is then built directly, so the Alloc_tmp_* functions
    // work with or without caches.
    return cache ? cache->Get(type) : New_temporary(type);
}

}  // namespace

ZEKB_Cache::ZEKB_Cache(long n)
{
    // With n of 0 or less no slot array is made; the destructor's loop over m_capacity relies on
    // that staying 0.
    if (n <= 0)
        return;
    // The trailing () sets every slot to null, which is how Get and Put_in_slot recognise an empty
    // slot.
    m_slots = new ZEKB_Var_c*[static_cast<std::size_t>(n)]();
    m_capacity = n;
    m_take = m_slots;
    m_put = m_last = m_slots + (n - 1);
}

ZEKB_Cache::~ZEKB_Cache()
{
    for (int i = 0; i < m_spare_count; ++i)
        delete m_spares[i];
    // Slots whose temporary is still out hold null, and deleting null does nothing; such a
    // temporary is not released here.
    for (long i = 0; i < m_capacity; ++i)
        delete m_slots[i];
    delete[] m_slots;
}

// The type must be one New_temporary can build: a null would be counted as a filled slot, and Get
// would scan past it.
void ZEKB_Cache::Fill(zekb_dt_e type)
{
    for (long i = 0; i < m_capacity; ++i) {
        m_slots[i] = New_temporary(type);
        // Counted slot by slot, so that m_count matches the slots really filled if a later
        // allocation throws.
        m_count = i + 1;
    }
}

// Takes the lowest filled slot. m_take never lies above that slot and m_put never above the lowest
// empty one, so both scans need only go forward. After Fill with 3 slots, the first Get empties
// slot 0 and pulls m_put from 2 down to 0; the second steps m_take to slot 1 and leaves m_put at
// 0.
ZEKB_Var_c* ZEKB_Cache::Get(zekb_dt_e type)
{
    if (m_count == 0)
        return New_temporary(type);
    // Ends without a bounds check because a nonzero m_count means a filled slot at or after
    // m_take.
    while (!*m_take)
        ++m_take;
    ZEKB_Var_c* v = *m_take;
    *m_take = nullptr;
    if (m_put > m_take)
        m_put = m_take;
    --m_count;
    v->m_flags &= static_cast<unsigned char>(~ZEKB_F_SPARE);  // the taker decides
    v->Clear();
    return v;
}

// Needs at least one empty slot, as the scan has no end check. Continuing the example in Get, v
// goes into slot 0 and m_take moves back from 1 to 0, so the next Get hands out v again.
void ZEKB_Cache::Put_in_slot(ZEKB_Var_c* v)
{
    while (*m_put)
        ++m_put;
    *m_put = v;
    if (m_take > m_put)
        m_take = m_put;
    ++m_count;
}

// Spares are kept apart from the slots, last in first out, and m_count does not include them.
ZEKB_Var_c* ZEKB_Cache::Take_spare()
{
    if (m_spare_count == 0)
        return nullptr;
    ZEKB_Var_c* v = m_spares[--m_spare_count];
    v->Clear();
    return v;
}

// ---------------------------------------------------------------------------
// Alloc_tmp_*

ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_int()
{
    return Take(zekb::g_state.m_int_cache, ZEKB_DT_INT);
}
ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_uint()
{
    return Take(zekb::g_state.m_uint_cache, ZEKB_DT_UINT);
}
ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_float()
{
    return Take(zekb::g_state.m_float_cache, ZEKB_DT_FLOAT);
}
ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_string()
{
    return Take(zekb::g_state.m_string_cache, ZEKB_DT_STRING);
}

ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_int(long v)
{
    ZEKB_Var_c* t = Alloc_tmp_int();
    t->Set(v);
    return t;
}

ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_uint(unsigned long v)
{
    ZEKB_Var_c* t = Alloc_tmp_uint();
    t->Set(v);
    return t;
}

ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_float(double v)
{
    ZEKB_Var_c* t = Alloc_tmp_float();
    t->Set(v);
    return t;
}

ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_string(const ZEST_String& v)
{
    ZEKB_Var_c* t = Alloc_tmp_string();
    t->Set(v);
    return t;
}

// Dates, handles and row ids have no cache, so each request builds a new object.
ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_date()
{
    return new ZEKB_Date_c();
}
ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_date(const ZEDT_Date& v)
{
    return new ZEKB_Date_c(v);
}
ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_handle()
{
    return new ZEKB_Handle_c(nullptr);
}
ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_handle(void* v)
{
    return new ZEKB_Handle_c(v);
}
ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_rowid()
{
    return new ZEKB_RowId_c(nullptr);
}
ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_rowid(ze_rowid_t* v)
{
    return new ZEKB_RowId_c(v);
}

ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_var(zekb_dt_e t)
{
    switch (t) {
    case ZEKB_DT_INT: return Alloc_tmp_int();
    case ZEKB_DT_UINT: return Alloc_tmp_uint();
    case ZEKB_DT_FLOAT: return Alloc_tmp_float();
    case ZEKB_DT_DATE: return Alloc_tmp_date();
    case ZEKB_DT_HANDLE: return Alloc_tmp_handle();
    case ZEKB_DT_STRING: return Alloc_tmp_string();
    case ZEKB_DT_ROWID: return Alloc_tmp_rowid();
    default: return nullptr;
    }
}

ZEKB_Var_c* ZEKB_Engine::Alloc_tmp_var(ZEKB_Var_c* v)
{
    ZEKB_Var_c* t = Alloc_tmp_var(v->Datatype());
    // A type without a temporary form gives null, which callers have to check for.
    if (!t)
        return nullptr;
    try {
        t->Set(v);
    } catch (...) {
        // A failed Set would otherwise leave the temporary without an owner.
        t->Deallocate_tmp();
        throw;
    }
    return t;
}

// ---------------------------------------------------------------------------
// The interpreter's temporaries

namespace {

ZEKB_Cache* Cache_of(zekb_dt_e type)
{
    switch (type) {
    case ZEKB_DT_INT: return zekb::g_state.m_int_cache;
    case ZEKB_DT_UINT: return zekb::g_state.m_uint_cache;
    case ZEKB_DT_FLOAT: return zekb::g_state.m_float_cache;
    case ZEKB_DT_STRING: return zekb::g_state.m_string_cache;
    default: return nullptr;
    }
}

}  // namespace

ZEKB_Var_c* ZEKB_Engine::Temp_var(zekb_dt_e type)
{
    ZEKB_Cache* cache = Cache_of(type);
    if (!cache)
        return Alloc_tmp_var(type);
    ZEKB_Var_c* v = nullptr;
    // Spares are used only while the slots are empty; if there is none either, Get builds a new
    // temporary.
    if (cache->Count() == 0)
        v = cache->Take_spare();
    if (!v)
        v = cache->Get(type);
    // Set after Get, which clears this flag on what it takes from a slot.
    v->m_flags |= ZEKB_F_SPARE;
    return v;
}

ZEKB_Var_c* ZEKB_Engine::Temp_var(ZEKB_Var_c* v)
{
    ZEKB_Var_c* t = Temp_var(v->Datatype());
    if (!t)
        return nullptr;
    try {
        t->Set(v);
    } catch (...) {
        t->Deallocate_tmp();
        throw;
    }
    return t;
}

namespace {

// A temporary of a number type whose value the caller writes at once: while
// the cache's slots are empty a spare is handed out without clearing it
// (what Temp_var gives, but for the value's bytes). Null: take Temp_var's.
inline ZEKB_Var_c* Number_spare(ZEKB_Cache* cache)
{
    return cache && cache->Count() == 0 ? cache->Take_spare_as_is() : nullptr;
}

}  // namespace

ZEKB_Var_c* ZEKB_Engine::Temp_int(long v)
{
    // v has to fit in 32 bits, since only the low 32 are stored: 4294967297 would become 1.
    ZEKB_Var_c* t = Number_spare(zekb::g_state.m_int_cache);
    if (!t)
        t = Temp_var(ZEKB_DT_INT);
    *reinterpret_cast<int32_t*>(t->Data()) = static_cast<int32_t>(v);
    return t;
}

ZEKB_Var_c* ZEKB_Engine::Temp_uint(unsigned long v)
{
    // Unlike Temp_int and Temp_float, this takes a cleared temporary and stores through Set.
    ZEKB_Var_c* t = Temp_var(ZEKB_DT_UINT);
    t->Set(v);
    return t;
}

ZEKB_Var_c* ZEKB_Engine::Temp_float(double v)
{
    // The spare may still hold its previous number, so the store below must follow before anything
    // reads it.
    ZEKB_Var_c* t = Number_spare(zekb::g_state.m_float_cache);
    if (!t)
        t = Temp_var(ZEKB_DT_FLOAT);
    *reinterpret_cast<double*>(t->Data()) = v;
    return t;
}

ZEKB_Var_c* ZEKB_Engine::Temp_string()
{
    return Temp_var(ZEKB_DT_STRING);
}

ZEKB_Var_c* ZEKB_Engine::Temp_string(const ZEST_String& v)
{
    ZEKB_Var_c* t = Temp_var(ZEKB_DT_STRING);
    t->Set(v);
    return t;
}
