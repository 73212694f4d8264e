// Element lists: copy actions and ownership, the shared cursor, positions,
// trimming, merging, traversal, and the list-entry cache on and off.
#include "zeli_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "test_elements.h"
#include "zeme_blockcache.h"
#include "zeut_workbench.h"

namespace {

// Tracked::alive is shared by all tests, so SetUp resets it before each one. The originals live in
// the fixture and outlast the lists declared in a test body, so entries stored by reference stay
// valid until those lists are gone.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::alive = 0; }
    // Elements the tests own; stored by reference or cloned.
    Tracked* Make(int value)
    {
        // Each element has its own heap allocation: growth of the vector moves the pointers only,
        // and addresses handed out earlier stay valid.
        owned_.push_back(std::make_unique<Tracked>(value));
        return owned_.back().get();
    }
    // A list of 1..n stored as owned clones.
    void Fill(ZELI_List& list, int n)
    {
        // Each step makes an original in owned_ and a clone in the list, so Fill(list, n) raises
        // Tracked::alive by 2n.
        for (int i = 1; i <= n; ++i)
            list.Append(Make(i), ZELI_CLONE);
    }
    std::vector<int> Values(const ZELI_List& list)
    {
        std::vector<int> values;
        // Walks the entries themselves instead of calling First and Next on the list, so a check
        // in the middle of a test does not move the list's cursor.
        for (const ZELI_ListEntry* e = list.Head(); e; e = e->Next())
            values.push_back(ValueOf(e->Element()));
        return values;
    }
    std::vector<std::unique_ptr<Tracked>> owned_;
};

TEST(ElementInt, HoldsAndClonesA32BitValue)
{
    ZEEL_Int a(-7);
    ZEEL_Int b;
    EXPECT_EQ(static_cast<int32_t>(b), 0);
    b = a;
    EXPECT_EQ(static_cast<int32_t>(b), -7);
    b = 42;
    // Clone hands back a new element that the caller must delete, hence the unique_ptr.
    std::unique_ptr<ZEEL_Element> clone(b.Clone());
    EXPECT_EQ(static_cast<int32_t>(*static_cast<ZEEL_Int*>(clone.get())), 42);
}

// One row: the action given to the list's constructor, the action given to Append, and whether the
// stored element should be an owned clone.
struct ActionCase {
    ZELI_CopyAction list_default;
    ZELI_CopyAction action;
    bool cloned;
};

TEST_F(ListTest, CopyActionDecidesCloneAndOwnership)
{
    // ZELI_DEFAULT_ACTION falls back to the list's own action; an explicit action wins over it.
    // The last two rows set the two against each other in both directions.
    const ActionCase cases[] = {
        {ZELI_REFERENCE, ZELI_DEFAULT_ACTION, false},
        {ZELI_CLONE, ZELI_DEFAULT_ACTION, true},
        {ZELI_CLONE, ZELI_REFERENCE, false},
        {ZELI_REFERENCE, ZELI_CLONE, true},
    };
    for (const auto& c : cases) {
        Tracked original(5);
        // Counts the original alone, so it is 1 in each round; a clone raises it to 2 until the
        // list's scope ends.
        const int before = Tracked::alive;
        {
            ZELI_List list(c.list_default);
            ZEEL_Element* stored = list.Append(&original, c.action);
            EXPECT_EQ(stored != &original, c.cloned);
            EXPECT_EQ(list.Head()->Owned(), c.cloned ? 1 : 0);
            EXPECT_EQ(ValueOf(stored), 5);
            EXPECT_EQ(Tracked::alive, before + (c.cloned ? 1 : 0));
        }
        // The list deletes its clones; the original survives.
        EXPECT_EQ(Tracked::alive, before);
        EXPECT_EQ(original.value, 5);
    }
    EXPECT_EQ(ZELI_List().DefaultCopyAction(), ZELI_REFERENCE);
}

TEST_F(ListTest, CursorWalksAndPicksUpAppendsAfterTheWalkEnded)
{
    ZELI_List list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    Fill(list, 3);
    std::vector<int> seen;
    for (ZEEL_Element* e = list.First(); e; e = list.Next())
        seen.push_back(ValueOf(e));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // Asking again after the end still gives null and does not start over at the head.
    EXPECT_EQ(list.Next(), nullptr);

    // The cursor remembers that it ran off the end: the next append becomes its next element, so
    // Next gives 4 once and then null again.
    list.Append(Make(4), ZELI_CLONE);
    ZEEL_Element* next = list.Next();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ValueOf(next), 4);
    EXPECT_EQ(list.Next(), nullptr);
}

TEST_F(ListTest, DeletingTheCursorEntryMovesTheCursorOn)
{
    ZELI_List list;
    Fill(list, 4);
    // First hands out element 1 and leaves the cursor on the entry to be given next. Deleting
    // position 2 therefore removes the very entry the cursor points at, and the list has to move
    // the cursor on before that entry goes, or Next would follow a dangling pointer.
    list.First();  // cursor at 2
    list.Delete(2);  // the cursor entry
    ZEEL_Element* next = list.Next();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ValueOf(next), 3);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 4}));
    // Positions are counted afresh after each deletion: the list is now 1, 3, 4, so position 3 is
    // the element 4. Deleting it must also move the tail back, which Last shows.
    list.Delete(3);  // the tail
    EXPECT_EQ(ValueOf(list.Last()), 3);
    list.Delete(1);  // the head
    EXPECT_EQ(Values(list), (std::vector<int>{3}));
    EXPECT_EQ(Tracked::alive, 4 + 1);  // four originals, one clone left
}

TEST_F(ListTest, PositionsOutOfRangeGiveNull)
{
    ZELI_List list;
    Fill(list, 5);
    struct Case {
        int32_t n;
        int select;  // Select(n), counting from 1; 0 = null
        int indexed;  // list[n], counting from 0; 0 = null
    };
    // Zero can stand for null because Fill starts its values at 1. The two ways of counting differ
    // by one: for n = 5, Select gives the last element while list[5] is already past the end; for
    // n = 0 it is the other way round, null against the first element.
    const Case cases[] = {
        {-1, 0, 0}, {0, 0, 1}, {1, 1, 2}, {3, 3, 4}, {4, 4, 5}, {5, 5, 0}, {6, 0, 0}, {1000, 0, 0},
    };
    for (const auto& c : cases) {
        ZEEL_Element* s = list.Select(c.n);
        ZEEL_Element* i = list[c.n];
        EXPECT_EQ(s ? ValueOf(s) : 0, c.select) << "Select(" << c.n << ")";
        EXPECT_EQ(i ? ValueOf(i) : 0, c.indexed) << "[" << c.n << "]";
    }
    ZELI_List empty;
    EXPECT_EQ(empty[0], nullptr);
    EXPECT_EQ(empty.Last(), nullptr);
    EXPECT_EQ(empty.Select(1), nullptr);
}

// Trim(n) removes everything from position n on, counting from 1. Trim(3) on 1..5 leaves 1 and 2;
// an n of 1 or less empties the list, and an n above the count changes nothing.
TEST_F(ListTest, TrimKeepsNMinusOneEntries)
{
    const std::pair<int32_t, int32_t> cases[] = {{3, 2}, {0, 0}, {1, 0}, {-4, 0}, {5, 4}, {6, 5}, {9, 5}};
    for (const auto& [n, left] : cases) {
        ZELI_List list;
        Fill(list, 5);
        list.Trim(n);
        EXPECT_EQ(list.Count(), left) << "Trim(" << n << ")";
        std::vector<int> expected;
        for (int i = 1; i <= left; ++i)
            expected.push_back(i);
        EXPECT_EQ(Values(list), expected);
    }
    // All seven lists are gone by now, so only the 35 originals remain; a higher count would mean
    // that Trim or the destructor left clones behind.
    EXPECT_EQ(Tracked::alive, static_cast<int>(owned_.size()));
}

TEST_F(ListTest, DeleteCallsTheCallbackFirstAndDeletesOnlyOwnedElements)
{
    // Static so that the lambda can use it without a capture; cleared because it keeps its
    // contents if the test is repeated in one process.
    static std::vector<int> called;
    called.clear();
    ZELI_List list;
    Tracked* kept = Make(1);
    list.Append(kept, ZELI_REFERENCE);
    list.Append(Make(2), ZELI_CLONE);
    list.Append(Make(3), ZELI_CLONE);
    // Three originals and two clones, so 5.
    const int before = Tracked::alive;

    auto record = [](ZEEL_Element* e) { called.push_back(ValueOf(e)); };
    // Given an element instead of a position, Delete looks for the entry that holds this very
    // address.
    list.Delete(kept, record);
    EXPECT_EQ(Tracked::alive, before);  // not owned: survives
    list.Delete(kept, record);  // absent: nothing
    list.Delete(7, record);  // out of range: nothing
    list.Delete(0, record);
    EXPECT_EQ(list.Count(), 2);
    // Purge runs the callback for each remaining entry, head first. The callback reads the
    // element's value, so it has to run before the clone is deleted.
    list.Purge(record);
    EXPECT_EQ(called, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Tracked::alive, before - 2);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
}

TEST_F(ListTest, ACallbackThatThrowsLeavesTheEntryInTheList)
{
    ZELI_List list;
    Fill(list, 3);
    auto refuse_two = [](ZEEL_Element* e) {
        if (ValueOf(e) == 2)
            throw std::runtime_error("refused");
    };
    // Purge is not all or nothing: entry 1 is already gone when the callback throws at 2. Since
    // the callback runs before the entry is unlinked, 2 is still in the list, and 3 was never
    // reached.
    EXPECT_THROW(list.Purge(refuse_two), std::runtime_error);
    EXPECT_EQ(Values(list), (std::vector<int>{2, 3}));
}

TEST_F(ListTest, MergeMovesEntriesWithTheirOwnership)
{
    ZELI_List target;
    target.Append(Make(1), ZELI_CLONE);
    ZELI_List source;
    Tracked* borrowed = Make(3);
    source.Append(Make(2), ZELI_CLONE);
    source.Append(borrowed, ZELI_REFERENCE);
    // The address of the stored clone, kept to show later that Merge moves the element itself and
    // does not copy it.
    ZEEL_Element* moved_clone = source.First();
    const int before = Tracked::alive;

    target.Merge(&source);
    EXPECT_EQ(source.Count(), 0);
    EXPECT_EQ(source.Head(), nullptr);
    EXPECT_EQ(Tracked::alive, before);  // the source deleted nothing
    EXPECT_EQ(Values(target), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(target.Select(2), moved_clone);
    EXPECT_EQ(target.Select(2) == moved_clone, true);
    std::vector<int> owned;
    for (const ZELI_ListEntry* e = target.Head(); e; e = e->Next()) {
        owned.push_back(e->Owned());
        // Each entry knows its list, so a merge has to re-aim the moved entries as well as relink
        // them.
        EXPECT_EQ(e->List(), &target);
    }
    // The ownership mark travels with the entry: the borrowed element stays unowned in the target.
    EXPECT_EQ(owned, (std::vector<int>{1, 1, 0}));

    // A null source and the list itself are both accepted and change nothing. Merging a list into
    // itself without this rule would relink or empty the entries being walked.
    target.Merge(nullptr);
    target.Merge(&target);
    EXPECT_EQ(target.Count(), 3);
    target.Purge();
    // Of the five elements alive before the merge, the purge deletes the two clones; the three
    // originals, borrowed among them, survive.
    EXPECT_EQ(Tracked::alive, before - 2);
    EXPECT_EQ(borrowed->value, 3);
}

// Replace aims a reference entry at another element in place; an owned
// entry, another list's entry and a null entry are refused and left alone.
TEST_F(ListTest, ReplaceAimsOnlyThisListsReferenceEntries)
{
    ZELI_List refs(ZELI_REFERENCE);
    refs.Append(Make(1));
    refs.Append(Make(2));
    // The explicit action makes this one entry an owned clone in a list that otherwise holds
    // references, so the tail is the entry that Replace must refuse.
    refs.Append(Make(3), ZELI_CLONE);
    const ZELI_ListEntry* second = refs.Head()->Next();
    Tracked* other = Make(20);
    EXPECT_TRUE(refs.Replace(second, other));
    // The entry keeps its address and its place in the list; only the element it points at has
    // changed, so pointers to the entry stay good.
    EXPECT_EQ(refs.Head()->Next(), second);
    EXPECT_EQ(second->Element(), other);
    EXPECT_FALSE(refs.Replace(refs.Tail(), Make(30)));
    ZELI_List another(ZELI_REFERENCE);
    another.Append(Make(4));
    // This is a reference entry too, so the refusal can only come from its belonging to another
    // list.
    EXPECT_FALSE(refs.Replace(another.Head(), Make(40)));
    EXPECT_FALSE(refs.Replace(nullptr, Make(50)));
    EXPECT_EQ(Values(refs), (std::vector<int>{1, 20, 3}));
    EXPECT_EQ(Values(another), (std::vector<int>{4}));
    EXPECT_EQ(refs.Count(), 3);
}

TEST_F(ListTest, TraverseStopsAtTheFirstResultOtherThanSuccess)
{
    // State for the callback, passed through Traverse as an untyped pointer. A stop_at of 0 never
    // matches, as the values start at 1.
    struct Walk {
        std::vector<int> seen;
        int stop_at;
    };
    auto callback = [](ZEEL_Element* e, void* user) -> int32_t {
        auto* walk = static_cast<Walk*>(user);
        walk->seen.push_back(ValueOf(e));
        return ValueOf(e) == walk->stop_at ? 42 : ZEEL_SUCCESS;
    };
    ZELI_List list;
    Fill(list, 5);
    Walk stop{{}, 3};
    // Traverse hands back the callback's own result, here 42. The element that stops the walk has
    // been visited itself, so 3 is in seen but 4 is not.
    EXPECT_EQ(list.Traverse(callback, &stop), 42);
    EXPECT_EQ(stop.seen, (std::vector<int>{1, 2, 3}));
    Walk all{{}, 0};
    EXPECT_EQ(list.Traverse(callback, &all), ZEEL_SUCCESS);
    EXPECT_EQ(all.seen.size(), 5u);
    Walk none{{}, 0};
    // With no elements the callback is not called, and the result is still success.
    EXPECT_EQ(ZELI_List().Traverse(callback, &none), ZEEL_SUCCESS);
    EXPECT_TRUE(none.seen.empty());
}

TEST_F(ListTest, CopiesHoldOwnedClones)
{
    ZELI_List source(ZELI_CLONE);
    Tracked* borrowed = Make(1);
    source.Append(borrowed, ZELI_REFERENCE);
    source.Append(Make(2));

    // The copy constructor takes over the default action and clones every element, even the one
    // the source merely borrows, so the copy does not depend on the borrowed element's lifetime.
    ZELI_List copy(source);
    EXPECT_EQ(copy.DefaultCopyAction(), ZELI_CLONE);
    EXPECT_EQ(Values(copy), (std::vector<int>{1, 2}));
    EXPECT_NE(copy.First(), borrowed);
    EXPECT_EQ(copy.Head()->Owned(), 1);

    // Unlike the copy constructor, Copy returns a list whose default action is ZELI_REFERENCE,
    // though its entries are owned clones all the same. The caller deletes the list.
    std::unique_ptr<ZELI_List> heap_copy(source.Copy());
    EXPECT_EQ(heap_copy->DefaultCopyAction(), ZELI_REFERENCE);
    EXPECT_EQ(heap_copy->Head()->Owned(), 1);
    std::unique_ptr<ZEEL_Element> clone(source.Clone());
    EXPECT_EQ(Values(*static_cast<ZELI_List*>(clone.get())), (std::vector<int>{1, 2}));

    ZELI_List assigned(ZELI_REFERENCE);
    Fill(assigned, 3);
    // Assignment replaces the three old entries with clones of the source's two, but the target
    // keeps its own default action.
    assigned = source;
    EXPECT_EQ(Values(assigned), (std::vector<int>{1, 2}));
    EXPECT_EQ(assigned.DefaultCopyAction(), ZELI_REFERENCE);
    // Assigning a list to itself must not empty it before copying.
    assigned = assigned;
    // Appending a list to itself has to stop at the entries it had at the start; a walk that
    // followed the new ones would never end. Two entries become four.
    assigned += assigned;
    EXPECT_EQ(Values(assigned), (std::vector<int>{1, 2, 1, 2}));
    // Setting the default action returns the previous one.
    EXPECT_EQ(source.SetDefaultCopyAction(ZELI_REFERENCE), ZELI_CLONE);
}

TEST_F(ListTest, EntriesComeFromTheHeapWhenTheCacheIsOff)
{
    // The setting is read once per process, so a value from outside cannot be undone here. The
    // child-process tests below cover both cases whatever the environment holds.
    if (std::getenv("list_cache_size"))
        GTEST_SKIP() << "list_cache_size is set for this run";
    ZELI_List list;
    Fill(list, 10);
    EXPECT_LE(ZELI_List::CacheSize(), 0);
    EXPECT_EQ(zeme_list_entry_cache().IsInCache(list.Head()), 0);
    EXPECT_EQ(zeme_list_entry_cache().BlockCount(), 0u);
}

// The setting is read once per process, on the first entry allocation: each
// case runs in a fresh process with its own setting. The child reports a
// failed check on its standard error and exits with 1.
#define CHILD_CHECK(cond)                                                                                              \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);                                     \
            std::exit(1);                                                                                              \
        }                                                                                                              \
    } while (0)

// Runs in a child process and ends it with exit code 0 when all checks pass. The inner scope
// matters: the lists must be destroyed before the last check, which expects every block to be
// released.
void CacheOnChild()
{
    setenv("list_cache_size", "3", 1);
    zeut_apply_settings();  // the start-up pushes the size in
    ZEME_BlockCache& cache = zeme_list_entry_cache();
    {
        Tracked a(1);
        ZELI_List list;
        for (int i = 0; i < 4; ++i)
            list.Append(&a);
        // Four entries at three to a block fill one block and open a second.
        CHILD_CHECK(ZELI_List::CacheSize() == 3);
        CHILD_CHECK(cache.BlockCount() == 2);
        CHILD_CHECK(cache.ItemsPerBlock() == 3);
        CHILD_CHECK(cache.ItemSize() == sizeof(ZELI_ListEntry));
        for (const ZELI_ListEntry* e = list.Head(); e; e = e->Next())
            CHILD_CHECK(cache.IsInCache(e) == 1);
        // The fourth entry was alone in the second block, so that block is released at once.
        list.Delete(4);
        CHILD_CHECK(cache.BlockCount() == 1);
        CHILD_CHECK(cache.ItemsInUse() == 3);
        // Owned clones and moved entries also live in the cache.
        ZELI_List other(ZELI_CLONE);
        // The elements are clones, but what the cache counts is the entries: two more make five.
        // Merge relinks them without allocating, so the count is still five afterwards.
        other.Append(&a);
        other.Append(&a);
        list.Merge(&other);
        CHILD_CHECK(list.Count() == 5);
        CHILD_CHECK(cache.ItemsInUse() == 5);
    }
    CHILD_CHECK(cache.BlockCount() == 0);
    std::exit(0);
}

// A null setting means that the variable is removed, so a value inherited from the surrounding
// environment cannot switch the cache on.
void CacheOffChild(const char* setting)
{
    if (setting)
        setenv("list_cache_size", setting, 1);
    else
        unsetenv("list_cache_size");
    zeut_apply_settings();
    Tracked a(1);
    ZELI_List list;
    for (int i = 0; i < 4; ++i)
        list.Append(&a);
    CHILD_CHECK(ZELI_List::CacheSize() <= 0);
    CHILD_CHECK(zeme_list_entry_cache().BlockCount() == 0);
    CHILD_CHECK(zeme_list_entry_cache().IsInCache(list.Head()) == 0);
    std::exit(0);
}

TEST(ListEntryCache, ServesEntriesFromBlocksWhenTheSettingIsPositive)
{
    // The threadsafe style starts the test program afresh for each child instead of only forking.
    // A plain fork would inherit a setting already read by earlier tests in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CacheOnChild(), ::testing::ExitedWithCode(0), "");
}

TEST(ListEntryCache, LeavesEntriesOnTheHeapForZeroNegativeOrMissingSettings)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CacheOffChild("-5"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(CacheOffChild("0"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(CacheOffChild(nullptr), ::testing::ExitedWithCode(0), "");
}

}  // namespace
