// The register and data pools of the variable family, and the caches of
// temporaries: sizes from the settings, heap fallback, reuse of the lowest
// blocks and slots, Hide_cache / Restore_cache.
#include "zekb_state.h"
#include "zekb_test_support.h"

#include <cstdint>
#include <string>
#include <vector>

#include "zedt_date.h"
#include "zekb_cache.h"

using zekb_test::Global;
using zekb_test::Setting;

namespace {

// Checks where the engine's variables get their memory: a pool of register blocks, a second pool
// for data, and the heap once a pool is used up or hidden. It also checks how released temporaries
// are kept for reuse. Tests that need particular sizes place a Setting before the ZEKB_Engine,
// then take and release variables and compare the free counts in g_state. Whether a variable lies
// in the register pool is decided by its address, between the pool's base and end; with no pool
// the answer is false.
bool In_register_pool(const void* p)
{
    const auto a = reinterpret_cast<uintptr_t>(p);
    return zekb::g_state.m_reg_cache_base && a >= reinterpret_cast<uintptr_t>(zekb::g_state.m_reg_cache_base) &&
        a <= reinterpret_cast<uintptr_t>(zekb::g_state.m_reg_cache_end);
}

std::string Name(int i)
{
    return "v" + std::to_string(i);
}

TEST(Pools, RegisterPoolHasSixteenBlocksByDefaultThenTheHeap)
{
    // An unset, zero or negative setting must each lead to the default of 16 blocks.
    for (const char* value : {static_cast<const char*>(nullptr), "0", "-2"}) {
        SCOPED_TRACE(value ? value : "(unset)");
        Setting registers("kb_maximum_registers", value);
        ZEKB_Engine engine;
        // The predefined variables were made while the pools were hidden.
        EXPECT_EQ(zekb::g_state.m_reg_cache_free, 16);
        EXPECT_EQ(zekb::g_state.m_data_cache_free, 16);
        std::vector<ZEKB_Var_c*> taken;
        for (int i = 0; i < 16; ++i) {
            taken.push_back(Global(Name(i).c_str(), ZEKB_DT_INT));
            EXPECT_TRUE(In_register_pool(taken.back()));
        }
        EXPECT_EQ(zekb::g_state.m_reg_cache_free, 0);
        ZEKB_Var_c* extra = Global("extra", ZEKB_DT_INT);
        EXPECT_FALSE(In_register_pool(extra));
        // The extra variable came from the heap, so deleting it must not raise the pool's free
        // count above 0.
        delete extra;
        EXPECT_EQ(zekb::g_state.m_reg_cache_free, 0);
    }
}

TEST(Pools, PoolSizesComeFromTheSettings)
{
    Setting registers("kb_maximum_registers", "4");
    Setting data("kb_maximum_data_cache", "2");
    ZEKB_Engine engine;
    EXPECT_EQ(zekb::g_state.m_reg_cache_free, 4);
    EXPECT_EQ(zekb::g_state.m_data_cache_free, 2);
    std::vector<ZEKB_Var_c*> taken;
    // Five variables compete for four register blocks and two data blocks: indexes 0 to 3 get
    // registers and 4 goes to the heap, while only 0 and 1 get pooled data.
    for (int i = 0; i < 5; ++i)
        taken.push_back(Global(Name(i).c_str(), ZEKB_DT_INT));
    EXPECT_TRUE(In_register_pool(taken[3]));
    EXPECT_FALSE(In_register_pool(taken[4]));
    EXPECT_TRUE(taken[1]->Is_dcached());
    // The two pools run out independently: this variable has a pooled register block but data from
    // outside the pool.
    EXPECT_FALSE(taken[2]->Is_dcached());
}

TEST(Pools, TheLowestFreeBlockIsTakenFirst)
{
    ZEKB_Engine engine;
    ZEKB_Var_c* a = Global("a", ZEKB_DT_INT);
    ZEKB_Var_c* b = Global("b", ZEKB_DT_INT);
    Global("c", ZEKB_DT_INT);
    EXPECT_TRUE(In_register_pool(a) && In_register_pool(b));
    // The addresses are noted before the deletes, and the variable c keeps its block, so the next
    // two variables should land on exactly these two.
    const void* lowest = a;
    const void* second = b;
    delete b;
    delete a;
    EXPECT_EQ(static_cast<const void*>(zekb::g_state.m_reg_cache_next), lowest);
    EXPECT_EQ(static_cast<const void*>(Global("d", ZEKB_DT_INT)), lowest);
    EXPECT_EQ(static_cast<const void*>(Global("e", ZEKB_DT_INT)), second);
}

TEST(Pools, DataBlocksOfAtMost64BytesComeFromTheDataPool)
{
    ZEKB_Engine engine;
    // Eight elements of 8 bytes make 64 bytes, which just fits a data block; nine make 72 and do
    // not.
    ZEKB_Var_c* eight = Global("eight", ZEKB_DT_FLOAT, 8);
    EXPECT_TRUE(eight->Is_dcached());
    EXPECT_EQ(zekb::g_state.m_data_cache_free, 15);
    ZEKB_Var_c* nine = Global("nine", ZEKB_DT_FLOAT, 9);
    EXPECT_FALSE(nine->Is_dcached());
    EXPECT_FALSE(Global("s", ZEKB_DT_STRUCT)->Is_dcached());  // no data at all
    // Only this variable held a data block, so the count goes from 15 back to the full 16.
    delete eight;
    EXPECT_EQ(zekb::g_state.m_data_cache_free, 16);
    // A temporary's one element comes from the pool too.
    ZEKB_Var_c* t = ZEKB_Engine::Alloc_tmp_date();
    EXPECT_TRUE(t->Is_dcached());
    t->Deallocate_tmp();
    EXPECT_EQ(zekb::g_state.m_data_cache_free, 16);
}

TEST(Pools, HiddenPoolsServeNothingUntilRestored)
{
    ZEKB_Engine engine;
    ZEKB_Var_c* before = Global("before", ZEKB_DT_INT);
    // The counts are read before hiding, with one variable already in the pool, because restoring
    // must bring back this state and not a fresh pool.
    const long registers = zekb::g_state.m_reg_cache_free;
    const long data = zekb::g_state.m_data_cache_free;
    ZEKB_Var_c::Hide_cache();
    ZEKB_Var_c* hidden = Global("hidden", ZEKB_DT_INT);
    EXPECT_FALSE(In_register_pool(hidden));
    EXPECT_FALSE(hidden->Is_dcached());
    ZEKB_Var_c::Restore_cache();
    EXPECT_EQ(zekb::g_state.m_reg_cache_free, registers);
    EXPECT_EQ(zekb::g_state.m_data_cache_free, data);
    EXPECT_TRUE(In_register_pool(before));
    // This variable was made while the pools were hidden but is deleted after they return; its
    // memory must not be counted as a pool block.
    delete hidden;
    EXPECT_EQ(zekb::g_state.m_reg_cache_free, registers);
}

// ---------------------------------------------------------------------------
// Caches of temporaries

TEST(TemporaryCaches, WithoutACacheEveryTemporaryIsBuiltAndDestroyed)
{
    Setting cache("kb_int_cache", nullptr);
    ZEKB_Engine engine;
    EXPECT_EQ(zekb::g_state.m_int_cache->Capacity(), 0);
    ZEKB_Var_c* t = ZEKB_Engine::Alloc_tmp_int(7L);
    EXPECT_TRUE(t->Is_temp());
    EXPECT_EQ(t->Scope(), ZEKB_SCOPE_TEMP);
    EXPECT_STREQ(t->Name().Text(), "<expression>");
    EXPECT_EQ(t->Int(), 7);
    // Read while t still holds its block: one more free block afterwards shows that t was
    // destroyed, since a cached temporary would keep its block.
    const long free_blocks = zekb::g_state.m_reg_cache_free;
    t->Deallocate_tmp();
    EXPECT_EQ(zekb::g_state.m_reg_cache_free, free_blocks + 1);
    EXPECT_EQ(zekb::g_state.m_int_cache->Count(), 0);
}

TEST(TemporaryCaches, ACacheOfTwo)
{
    Setting cache("kb_int_cache", "2");
    ZEKB_Engine engine;
    ZEKB_Cache* ints = zekb::g_state.m_int_cache;
    EXPECT_EQ(ints->Count(), 2);  // a cache starts full
    // Slot only looks at the entry, so the cache still holds both temporaries when the first one
    // is taken.
    ZEKB_Var_c* held0 = ints->Slot(0);
    ZEKB_Var_c* a = ZEKB_Engine::Alloc_tmp_int(7L);
    ZEKB_Var_c* b = ZEKB_Engine::Alloc_tmp_int();
    EXPECT_EQ(a, held0);  // the lowest slot first
    EXPECT_EQ(ints->Count(), 0);
    ZEKB_Var_c* c = ZEKB_Engine::Alloc_tmp_int();  // built anew
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // All three temporaries hold blocks here. The first two released fill the two slots and keep
    // theirs, so only the third gives one back.
    const long free_blocks = zekb::g_state.m_reg_cache_free;
    a->Deallocate_tmp();
    b->Deallocate_tmp();
    c->Deallocate_tmp();  // the cache is full: destroyed
    EXPECT_EQ(ints->Count(), 2);
    EXPECT_EQ(zekb::g_state.m_reg_cache_free, free_blocks + 1);
    // A recycled temporary comes back cleared, from the lowest slot.
    ZEKB_Var_c* again = ZEKB_Engine::Alloc_tmp_int();
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->Int(), 0);
    again->Deallocate_tmp();
}

TEST(TemporaryCaches, WhatIsNeverCached)
{
    Setting ints("kb_int_cache", "4");
    Setting strings("kb_string_cache", "4");
    ZEKB_Engine engine;
    ZEKB_Cache* cache = zekb::g_state.m_int_cache;
    // An alias is destroyed even when the cache has room.
    ZEKB_Var_c* t = ZEKB_Engine::Alloc_tmp_int(3L);
    ZEKB_Var_c* alias = t->Alias();
    // Taking t brought the count from 4 to 3; making the alias draws nothing further from the
    // cache.
    EXPECT_EQ(cache->Count(), 3);
    alias->Deallocate_tmp();
    EXPECT_EQ(cache->Count(), 3);
    t->Deallocate_tmp();
    EXPECT_EQ(cache->Count(), 4);
    // Date, handle and row id temporaries are built and destroyed.
    for (zekb_dt_e type : {ZEKB_DT_DATE, ZEKB_DT_HANDLE, ZEKB_DT_ROWID}) {
        // Read before the temporary is made, unlike in the tests above, so an equal count after
        // the release means that its block came back.
        const long free_blocks = zekb::g_state.m_reg_cache_free;
        ZEKB_Var_c* v = ZEKB_Engine::Alloc_tmp_var(type);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Datatype(), type);
        if (type != ZEKB_DT_ROWID) {
            EXPECT_EQ(v->Is_zero(), 1) << type;  // unset date, null handle
        }
        v->Deallocate_tmp();
        EXPECT_EQ(zekb::g_state.m_reg_cache_free, free_blocks);
    }
    // There is no temporary of struct type, so the caller gets null.
    EXPECT_EQ(ZEKB_Engine::Alloc_tmp_var(ZEKB_DT_STRUCT), nullptr);
    // Releasing a declared variable leaves it alone.
    ZEKB_Engine::True()->Deallocate_tmp();
    ZEKB_Engine::False()->Deallocate_tmp();
    EXPECT_EQ(ZEKB_Engine::True()->Int(), 1);
    EXPECT_EQ(cache->Count(), 4);
}

TEST(TemporaryCaches, CopiesAreSeparate)
{
    Setting strings("kb_string_cache", "2");
    ZEKB_Engine engine;
    ZEKB_Var_c* s = Global("s", ZEKB_DT_STRING);
    s->Set("text");
    ZEKB_Var_c* copy = ZEKB_Engine::Alloc_tmp_var(s);
    EXPECT_TRUE(copy->Is_string());
    EXPECT_TRUE(copy->Is_temp());
    EXPECT_STREQ(copy->String().Text(), "text");
    copy->Set("other");
    EXPECT_STREQ(s->String().Text(), "text");
    copy->Deallocate_tmp();
    ZEKB_Var_c* cleared = ZEKB_Engine::Alloc_tmp_string();
    // The same object comes back from the cache, and its last text, "other", must be gone.
    EXPECT_EQ(cleared, copy);
    EXPECT_STREQ(cleared->String().Text(), "");
    cleared->Deallocate_tmp();

    ZEDT_Date when(2021, 6, 1);
    ZEKB_Var_c* date = ZEKB_Engine::Alloc_tmp_var(when);
    EXPECT_EQ(date->Date().Time(), when.Time());
    date->Deallocate_tmp();
    // 4294967295 is the largest 32-bit unsigned value and does not fit a signed int; the unsigned
    // argument must give a uint temporary.
    ZEKB_Var_c* u = ZEKB_Engine::Alloc_tmp_var(4294967295UL);
    EXPECT_TRUE(u->Is_uint());
    u->Deallocate_tmp();
}

TEST(TemporaryCaches, AHiddenTemporaryIsNotReleased)
{
    Setting ints("kb_int_cache", "1");
    ZEKB_Engine engine;
    ZEKB_Var_c* t = ZEKB_Engine::Alloc_tmp_int(9L);
    // While hidden, t does not count as a temporary, so the release below leaves its value 9
    // readable and the cache empty. It must be restored before the last release, or it would not
    // return to its slot.
    t->Hide_tmp();
    EXPECT_FALSE(t->Is_temp());
    t->Deallocate_tmp();
    EXPECT_EQ(t->Int(), 9);
    EXPECT_EQ(zekb::g_state.m_int_cache->Count(), 0);
    t->Restore_tmp();
    t->Deallocate_tmp();
    EXPECT_EQ(zekb::g_state.m_int_cache->Count(), 1);
}

TEST(TemporaryCaches, TheInterpretersTemporariesAreKeptWhateverTheSetting)
{
    // Unset gives no slots and "1" gives one, so of the two temporaries below either both or just
    // one must be kept as a spare.
    for (const char* setting : {static_cast<const char*>(nullptr), "1"}) {
        SCOPED_TRACE(setting ? setting : "(unset)");
        Setting cache("kb_int_cache", setting);
        ZEKB_Engine engine;
        ZEKB_Cache* ints = zekb::g_state.m_int_cache;
        const long slots = ints->Capacity();
        // Taking and releasing more than the slots hold: the ones beyond
        // them are kept as spares, not destroyed.
        ZEKB_Var_c* a = ZEKB_Engine::Temp_int(1L);
        ZEKB_Var_c* b = ZEKB_Engine::Temp_int(2L);
        // Read while a and b hold their blocks; an unchanged count after both releases shows that
        // neither was destroyed.
        const long free_blocks = zekb::g_state.m_reg_cache_free;
        b->Deallocate_tmp();
        a->Deallocate_tmp();
        EXPECT_EQ(zekb::g_state.m_reg_cache_free, free_blocks);
        EXPECT_EQ(ints->Count(), slots);  // the setting still limits the slots
        // The next ones come back cleared, from the slots first.
        ZEKB_Var_c* c = ZEKB_Engine::Temp_var(ZEKB_DT_INT);
        ZEKB_Var_c* d = ZEKB_Engine::Temp_var(ZEKB_DT_INT);
        // Either order is accepted, because what matters is that both objects are reused. With one
        // slot, b is released first and fills it, so b is the first to return.
        EXPECT_TRUE((c == a && d == b) || (c == b && d == a));
        EXPECT_EQ(c->Int(), 0);
        EXPECT_EQ(d->Int(), 0);
        EXPECT_TRUE(c->Is_temp());
        c->Deallocate_tmp();
        d->Deallocate_tmp();
        if (slots == 0) {
            // A temporary of the public interface is still destroyed when
            // no slot takes it.
            ZEKB_Var_c* e = ZEKB_Engine::Alloc_tmp_int(3L);
            // Read after e has its block, so the release must add exactly one free block.
            const long before = zekb::g_state.m_reg_cache_free;
            e->Deallocate_tmp();
            EXPECT_EQ(zekb::g_state.m_reg_cache_free, before + 1);
        }
    }
}

}  // namespace
