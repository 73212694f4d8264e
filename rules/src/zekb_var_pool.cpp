// The two pools of the variable family: the register pool, from which every
// variable object is allocated (operator new / delete), and the data pool,
// which serves data blocks of at most 64 bytes. Both are arrays of equal
// blocks with an in-use word each, scanned from the lowest block that may be
// free; an exhausted pool falls back to the heap. A pooled object is
// recognised by its address, a pooled data block by the variable's dcached
// flag.
#include <cstdint>
#include <cstring>
#include <new>

#include "zekb_state.h"
#include "zekb_var.h"
#include "zeut_settings.h"
#include "zest_string.h"

namespace {

constexpr long kDefaultBlocks = 16;

// Room for one object of any class of the family.
constexpr std::size_t kRoom = (sizeof(ZEKB_Var_c) + 15) / 16 * 16;

long Pool_size(const char* setting)
{
    long n = 0;
    zeut_getenv(ZEST_String(setting), &n);
    // Beyond this a pool only ties up memory: exhausted pools fall back to
    // the heap anyway.
    constexpr long kMaxBlocks = 1L << 16;
    return n < 1 ? kDefaultBlocks : (n > kMaxBlocks ? kMaxBlocks : n);
}

long g_saved_reg_free = 0;
long g_saved_data_free = 0;

bool In_range(const void* p, const void* base, const void* end)
{
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return base && a >= reinterpret_cast<std::uintptr_t>(base) && a <= reinterpret_cast<std::uintptr_t>(end);
}

// Takes the lowest free block at or above next; null when none is free.
template <typename Block>
Block* Take(Block*& next, Block* end, long& free)
{
    if (free <= 0 || !next)
        return nullptr;
    while (next <= end) {
        Block* b = next++;
        if (!b->in_use) {
            b->in_use = 1;
            --free;
            return b;
        }
    }
    return nullptr;
}

template <typename Block>
void Give_back(Block* b, Block*& next, long& free)
{
    b->in_use = 0;
    if (b < next)
        next = b;
    ++free;
}

}  // namespace

struct zekb_vcache_s {
    alignas(16) unsigned char room[kRoom];
    long in_use;
};

struct zekb_dcache_s {
    alignas(16) unsigned char data[ZEKB_DCACHE_BYTES];
    long in_use;
};

static_assert(sizeof(ZEKB_Int_c) == sizeof(ZEKB_Var_c) && sizeof(ZEKB_Uint_c) == sizeof(ZEKB_Var_c) &&
                  sizeof(ZEKB_Float_c) == sizeof(ZEKB_Var_c) && sizeof(ZEKB_Str_c) == sizeof(ZEKB_Var_c) &&
                  sizeof(ZEKB_Date_c) == sizeof(ZEKB_Var_c) && sizeof(ZEKB_RowId_c) == sizeof(ZEKB_Var_c) &&
                  sizeof(ZEKB_Handle_c) == sizeof(ZEKB_Var_c) && sizeof(ZEKB_Struct_c) == sizeof(ZEKB_Var_c),
              "every class of the family fits one register block");

void ZEKB_Var_c::Init_cache()
{
    Release_cache();
    const long n = Pool_size("kb_maximum_registers");
    const long m = Pool_size("kb_maximum_data_cache");
    auto* reg = new zekb_vcache_s[static_cast<std::size_t>(n)];
    zekb_dcache_s* data = nullptr;
    try {
        data = new zekb_dcache_s[static_cast<std::size_t>(m)];
    } catch (...) {
        delete[] reg;
        throw;
    }
    for (long i = 0; i < n; ++i)
        reg[i].in_use = 0;
    for (long i = 0; i < m; ++i)
        data[i].in_use = 0;
    zekb::g_state.m_reg_cache_base = zekb::g_state.m_reg_cache_next = reg;
    zekb::g_state.m_reg_cache_end = reg + (n - 1);
    zekb::g_state.m_reg_cache_free = n;
    zekb::g_state.m_data_cache_base = zekb::g_state.m_data_cache_next = data;
    zekb::g_state.m_data_cache_end = data + (m - 1);
    zekb::g_state.m_data_cache_free = m;
}

void ZEKB_Var_c::Release_cache()
{
    delete[] zekb::g_state.m_reg_cache_base;
    delete[] zekb::g_state.m_data_cache_base;
    zekb::g_state.m_reg_cache_base = zekb::g_state.m_reg_cache_end = zekb::g_state.m_reg_cache_next = nullptr;
    zekb::g_state.m_data_cache_base = zekb::g_state.m_data_cache_end = zekb::g_state.m_data_cache_next = nullptr;
    zekb::g_state.m_reg_cache_free = zekb::g_state.m_data_cache_free = 0;
    g_saved_reg_free = g_saved_data_free = 0;
}

void ZEKB_Var_c::Hide_cache()
{
    g_saved_reg_free = zekb::g_state.m_reg_cache_free;
    g_saved_data_free = zekb::g_state.m_data_cache_free;
    zekb::g_state.m_reg_cache_free = 0;
    zekb::g_state.m_data_cache_free = 0;
}

void ZEKB_Var_c::Restore_cache()
{
    zekb::g_state.m_reg_cache_free = g_saved_reg_free;
    zekb::g_state.m_data_cache_free = g_saved_data_free;
}

void* ZEKB_Var_c::operator new(std::size_t size)
{
    if (size <= kRoom) {
        if (zekb_vcache_s* b =
                Take(zekb::g_state.m_reg_cache_next, zekb::g_state.m_reg_cache_end, zekb::g_state.m_reg_cache_free))
            return b->room;
    }
    return ::operator new(size);
}

void ZEKB_Var_c::operator delete(void* p)
{
    if (!p)
        return;
    if (In_range(p, zekb::g_state.m_reg_cache_base, zekb::g_state.m_reg_cache_end)) {
        Give_back(reinterpret_cast<zekb_vcache_s*>(p), zekb::g_state.m_reg_cache_next, zekb::g_state.m_reg_cache_free);
        return;
    }
    ::operator delete(p);
}

char* ZEKB_Var_c::Get_data_cache(long size)
{
    if (size <= ZEKB_DCACHE_BYTES) {
        if (zekb_dcache_s* b = Take(zekb::g_state.m_data_cache_next, zekb::g_state.m_data_cache_end,
                                    zekb::g_state.m_data_cache_free)) {
            m_flags |= ZEKB_F_DCACHED;
            return reinterpret_cast<char*>(b->data);
        }
    }
    return static_cast<char*>(::operator new(static_cast<std::size_t>(size)));
}

void ZEKB_Var_c::Free_data()
{
    char* p = m_permanent;
    m_permanent = m_data = nullptr;
    if (!p)
        return;
    if (m_flags & ZEKB_F_DCACHED) {
        m_flags &= static_cast<unsigned char>(~ZEKB_F_DCACHED);
        // A block of a pool that was released already is gone with it.
        if (In_range(p, zekb::g_state.m_data_cache_base, zekb::g_state.m_data_cache_end))
            Give_back(reinterpret_cast<zekb_dcache_s*>(p), zekb::g_state.m_data_cache_next,
                      zekb::g_state.m_data_cache_free);
        return;
    }
    ::operator delete(p);
}
