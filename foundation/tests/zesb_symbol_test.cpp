// Symbol tables: bucket count, duplicate keys, head reuse, exact names, and
// traversal and purge with callbacks that change the table.
#include "zesb_symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Copy construction and copy assignment must both be rejected; the build stops here if either
// becomes available, before a test runs.
static_assert(!std::is_copy_constructible_v<ZESB_Symbol>);
static_assert(!std::is_copy_assignable_v<ZESB_Symbol>);

// Only the addresses serve, as ten payloads that can be told apart; the values are not read. Loops
// that index it must stay within 0 to 9.
int g_data[10];

TEST(SymbolTable, BucketCountDefaultsTo200)
{
    // Each pair is the count asked for and the count expected. Zero and negative requests fall
    // back to 200, while 1 and 7 are kept as given, so a one-bucket table is possible.
    const std::pair<int32_t, int32_t> cases[] = {{0, 200}, {-3, 200}, {1, 1}, {7, 7}};
    for (const auto& [asked, got] : cases) {
        ZESB_Symbol table(ZEST_String("RULES"), asked);
        EXPECT_EQ(table.Buckets(), got) << asked;
        EXPECT_EQ(table.Count(), 0);
        EXPECT_STREQ(table.Name().Text(), "RULES");
    }
}

// The hash of "abc" is 0x18823, or 100387, which gives bucket 187 of 200; keys 1 and 2 move it to
// 190. In the last check 0xFFFFFFFF + 1 wraps to 0, so the bucket is 100387 % 7 = 0. A sum carried
// in 64 bits would give 4 instead, so the key arithmetic has to stay 32 bits wide.
TEST(SymbolTable, BucketIsTheSumOfKeysAndHashModuloTheCount)
{
    const ZEST_String abc("abc");
    EXPECT_EQ(ZESB_Symbol::Calc_key(0, 0, abc, 200), 0x18823u % 200);
    EXPECT_EQ(ZESB_Symbol::Calc_key(1, 2, abc, 200), (3u + 0x18823u) % 200);
    // Unsigned 32-bit wrap-around.
    EXPECT_EQ(ZESB_Symbol::Calc_key(0xFFFFFFFFu, 1, abc, 7), 0x18823u % 7);
}

TEST(SymbolTable, KeysAndNamesTogetherIdentifyAnEntry)
{
    ZESB_Symbol table(ZEST_String("VARIABLES"), 0);
    const ZEST_String x("x");
    // The form without keys stores under keys 0 and 0, which is why the lookup with explicit zeros
    // below finds the same entry.
    table.Insert(x, &g_data[0]);
    table.Insert(1, x, &g_data[1]);
    table.Insert(1, 2, x, &g_data[2]);
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Find(x), &g_data[0]);
    EXPECT_EQ(table.Find(0, 0, x), &g_data[0]);
    EXPECT_EQ(table.Find(1, x), &g_data[1]);
    EXPECT_EQ(table.Find(1, 2, x), &g_data[2]);
    // Keys 2 and 1 add up to the same sum as 1 and 2 and so lead to the same bucket. The lookup
    // fails only because each key is compared on its own, not the sum.
    EXPECT_EQ(table.Find(2, 1, x), nullptr);
    EXPECT_EQ(table.Find(ZEST_String("X")), nullptr);
    EXPECT_EQ(table.Find(ZEST_String("x ")), nullptr);

    table.Delete(1, ZEST_String("X"));  // no match: nothing
    EXPECT_EQ(table.Count(), 3);
    // Removes just the entry under key 1; the entry of the same name without keys must survive.
    table.Delete(1, x);
    EXPECT_EQ(table.Find(1, x), nullptr);
    EXPECT_EQ(table.Find(x), &g_data[0]);
    EXPECT_EQ(table.Count(), 2);
}

TEST(SymbolTable, InsertReturnsTheStoredCopyOfTheName)
{
    ZESB_Symbol table(ZEST_String("T"), 5);
    ZEST_String name("élan");
    // The returned pointer leads to the table's own copy, so the caller may change or drop its
    // string afterwards without affecting lookups.
    ZEST_String* stored = table.Insert(name, &g_data[0]);
    name = "other";
    ASSERT_NE(stored, &name);
    EXPECT_STREQ(stored->Text(), "élan");
    EXPECT_EQ(table.Find(ZEST_String("élan")), &g_data[0]);
    EXPECT_EQ(table.Find(name), nullptr);
}

TEST(SymbolTable, DuplicateKeysAreStoredTwice)
{
    ZESB_Symbol table(ZEST_String("T"), 0);
    const ZEST_String a("a");
    // Insert does not look for an existing entry. Both stay in the table, and each Delete takes
    // out one match: the first call removes the entry with g_data[1], the second the one with
    // g_data[2].
    table.Insert(0, 0, a, &g_data[1]);
    table.Insert(0, 0, a, &g_data[2]);
    EXPECT_EQ(table.Count(), 2);
    table.Delete(0, 0, a);
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Find(0, 0, a), &g_data[2]);
    table.Delete(0, 0, a);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Find(0, 0, a), nullptr);
}

TEST(SymbolTable, AFreedHeadIsReusedAndComesFirst)
{
    // One bucket: every entry shares a chain.
    ZESB_Symbol table(ZEST_String("T"), 1);
    const ZEST_String a("a"), b("b");
    table.Insert(a, &g_data[1]);  // head
    table.Insert(b, &g_data[2]);  // chained
    table.Insert(a, &g_data[3]);  // chained
    table.Delete(a);  // the head goes out of use
    // A head out of use must not end the search: both remaining entries lie behind it in the
    // chain.
    EXPECT_EQ(table.Find(a), &g_data[3]);
    EXPECT_EQ(table.Find(b), &g_data[2]);
    // The new entry lands in front of the older "a" with g_data[3], so the next lookup returns
    // g_data[4]. Insertion order therefore does not decide which duplicate is found once a head
    // has been freed.
    table.Insert(a, &g_data[4]);  // takes the head again
    EXPECT_EQ(table.Find(a), &g_data[4]);
    EXPECT_EQ(table.Count(), 3);
}

// Collects what the traversal callback sees. The callback captures nothing, so it reaches the
// table and its results through a static object of this type.
struct Visit {
    ZESB_Symbol* table;
    std::vector<std::string> names;
    void* data2 = nullptr;
};

TEST(SymbolTable, TraverseVisitsEveryEntryEvenWhenTheCallbackDeletesIt)
{
    // Ten entries in three buckets put at least four into one of them, so the walk has to cope
    // with deletion of heads as well as of chained entries.
    ZESB_Symbol table(ZEST_String("T"), 3);
    std::set<std::string> inserted;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "n" + std::to_string(i);
        inserted.insert(name);
        table.Insert(ZEST_String(name.c_str()), &g_data[i]);
    }
    static Visit visit;
    // The static object outlives a single run of the test, so it is filled anew here; the address
    // of the local table would otherwise be out of date.
    visit = Visit{&table, {}, nullptr};
    table.Traverse(
        [](ZESB_Element_c& e) {
            // The text is copied out before the deletion below, because the name belongs to the
            // entry that is about to go.
            visit.names.emplace_back(e.Name()->Text());
            visit.data2 = e.Data2();
            // Delete receives a reference to the entry's own name, so it must be done with that
            // name before the entry is released. The walk likewise cannot depend on this entry to
            // find the next one.
            visit.table->Delete(e.Key1(), e.Key2(), *e.Name());
        },
        &visit);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(visit.data2, &visit);
    // The set comparison shows that no name is missing or foreign; the size check below adds that
    // none came twice.
    EXPECT_EQ(std::set<std::string>(visit.names.begin(), visit.names.end()), inserted);
    EXPECT_EQ(visit.names.size(), 10u);
}

TEST(SymbolTable, TraverseOfAnEmptyTableCallsNothing)
{
    ZESB_Symbol table(ZEST_String("T"), 4);
    static int calls;
    // Set apart from the declaration because a static initializer runs only once, while the test
    // may be repeated in one process.
    calls = 0;
    table.Traverse([](ZESB_Element_c&) { ++calls; }, nullptr);
    // Leaves a bucket that has been used and is empty again, which the walk must skip just like an
    // untouched one.
    table.Insert(ZEST_String("a"), nullptr);
    table.Delete(ZEST_String("a"));
    table.Traverse([](ZESB_Element_c&) { ++calls; }, nullptr);
    table.Traverse(nullptr, nullptr);
    EXPECT_EQ(calls, 0);
}

TEST(SymbolTable, PurgeCallsBackOncePerEntryThenEmptiesTheTable)
{
    // Seven entries share one name and differ in the key. As the key is added to the hash, even
    // and odd keys fall into different buckets, giving chains of four and three.
    ZESB_Symbol table(ZEST_String("T"), 2);
    for (int i = 0; i < 7; ++i)
        table.Insert(static_cast<uint32_t>(i), ZEST_String("same"), &g_data[i]);
    static int calls;
    static bool data2_null;
    calls = 0;
    data2_null = true;
    // Data2 from an earlier walk must not leak into the purge.
    table.Traverse([](ZESB_Element_c&) {}, &calls);
    // The walk just above left the address of calls as Data2 in the entries; Purge has to replace
    // it with null before its callback runs.
    table.Purge([](ZESB_Element_c& e) {
        ++calls;
        // The flag can only go from true to false, so a single entry with a leftover pointer is
        // enough to fail the check below.
        data2_null = data2_null && e.Data2() == nullptr;
    });
    EXPECT_EQ(calls, 7);
    EXPECT_TRUE(data2_null);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Find(3, ZEST_String("same")), nullptr);
    // A purged table stays usable: the same key and name can be stored and found again.
    table.Insert(3, ZEST_String("same"), &g_data[3]);
    EXPECT_EQ(table.Find(3, ZEST_String("same")), &g_data[3]);
}

TEST(SymbolTable, DeleteCallsTheCallbackBeforeRemoving)
{
    ZESB_Symbol table(ZEST_String("T"), 0);
    table.Insert(4, 5, ZEST_String("k"), &g_data[6]);
    static void* seen;
    seen = nullptr;
    // The callback can still read keys and data, so it has to run while the entry is whole. The
    // data pointer is kept in a static for the check after the call.
    table.Delete(4, 5, ZEST_String("k"), [](ZESB_Element_c& e) {
        seen = e.Data();
        EXPECT_EQ(e.Key1(), 4u);
        EXPECT_EQ(e.Key2(), 5u);
    });
    EXPECT_EQ(seen, &g_data[6]);
    EXPECT_EQ(table.Count(), 0);
}

TEST(SymbolTable, AnEntryCloneCopiesEveryField)
{
    ZESB_Symbol table(ZEST_String("T"), 0);
    table.Insert(8, 9, ZEST_String("c"), &g_data[7]);
    // Clone hands over ownership, and the pointer deletes through the base class, which therefore
    // needs a virtual destructor.
    static std::unique_ptr<ZEEL_Element> clone;
    table.Traverse([](ZESB_Element_c& e) { clone.reset(e.Clone()); }, &g_data[8]);
    // The downcast holds because the object was cloned from a ZESB_Element_c.
    auto* copy = static_cast<ZESB_Element_c*>(clone.get());
    EXPECT_EQ(copy->Key1(), 8u);
    EXPECT_EQ(copy->Key2(), 9u);
    EXPECT_STREQ(copy->Name()->Text(), "c");
    EXPECT_EQ(copy->Data(), &g_data[7]);
    EXPECT_EQ(copy->Data2(), &g_data[8]);
    // Released here rather than at program end, since the static pointer outlives the table and
    // the test.
    clone.reset();
}

// Entries made in reserved room behave as allocated ones through inserts,
// finds, deletes, traversal and purge, beside entries allocated once the
// room is used up; room reserved while older room still holds entries keeps
// both (the table's end frees everything: the sanitizer build checks).
TEST(SymbolTable, ReservedRoomServesTheInsertsThatFollow)
{
    ZESB_Symbol table(ZEST_String("T"), 2);
    // Zero and negative requests are accepted and must leave the table usable.
    table.Reserve(0);
    table.Reserve(-3);
    table.Reserve(4);
    table.Reserve(2);  // the room is there already
    // Names longer than a string holds inline own memory of their own.
    auto name = [](int i) { return ZEST_String(("a name longer than the inline room " + std::to_string(i)).c_str()); };
    std::vector<const ZEST_String*> stored;
    // The first four inserts use the reserved room; entries 4 and 5 no longer fit and are
    // allocated singly.
    for (int i = 0; i < 6; ++i)
        stored.push_back(table.Insert(name(i), &g_data[i]));
    // The reserved entries lie side by side.
    const auto stride = reinterpret_cast<const char*>(stored[1]) - reinterpret_cast<const char*>(stored[0]);
    // The distance between two stored names equals the distance between their entries. A positive,
    // constant step shows that entries 0 to 3 were taken from the room in order.
    EXPECT_GT(stride, 0);
    for (int i = 2; i < 4; ++i)
        EXPECT_EQ(reinterpret_cast<const char*>(stored[i]) - reinterpret_cast<const char*>(stored[i - 1]), stride);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(table.Find(name(i)), &g_data[i]) << i;
    // Takes out one entry from the reserved room and one allocated on its own, since the two are
    // released in different ways.
    table.Delete(name(3));
    table.Delete(name(5));
    // Entries 0, 1 and 2 still live in the first room, so that room must not be freed or moved
    // when the second one is made.
    table.Reserve(3);
    for (int i = 6; i < 9; ++i)
        table.Insert(name(i), &g_data[i]);
    static std::set<std::string> seen;
    seen.clear();
    table.Traverse([](ZESB_Element_c& e) { seen.insert(e.Name()->Text()); }, nullptr);
    std::set<std::string> expected;
    for (int i : {0, 1, 2, 4, 6, 7, 8})
        expected.insert(name(i).Text());
    EXPECT_EQ(seen, expected);
    // Six entries, less two deleted, plus three new ones make seven.
    EXPECT_EQ(table.Count(), 7);
    table.Purge();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Find(name(0)), nullptr);
    // Reserving again after a purge must give fresh room and not lead back to entries that are
    // gone.
    table.Reserve(2);
    table.Insert(name(9), &g_data[9]);
    EXPECT_EQ(table.Find(name(9)), &g_data[9]);
    // A table whose room is never used frees it too.
    ZESB_Symbol unused(ZEST_String("U"), 0);
    unused.Reserve(100);
}

}  // namespace
