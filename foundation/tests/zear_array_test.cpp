// Element arrays: growth by 100 slots, ownership, search, deletion, sorting.
#include "zear_array.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "test_elements.h"

namespace {

// Checks an element array that holds pointers to elements, some merely referenced and some cloned
// and owned. The fixture zeroes the shared counter of live elements before each test, so the tests
// can read ownership from it: a clone raises the count, and destroying or purging the array lowers
// it by the owned elements alone. Elements live in the test's own scope and are declared before
// the array that refers to them, so they outlive it.
class ArrayTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::alive = 0; }
    std::vector<int> Values(const ZEAR_Array& array)
    {
        std::vector<int> values;
        for (int32_t i = 0; i < array.Count(); ++i)
            values.push_back(ValueOf(array[i]));
        return values;
    }
};

TEST_F(ArrayTest, The101stInsertGrowsTheCapacityTo200AndKeepsTheSlots)
{
    // Inserting with flag 0 stores the address itself, so each element sits in its own allocation
    // and stays put when this vector reallocates.
    std::vector<std::unique_ptr<Tracked>> elements;
    ZEAR_Array array;
    EXPECT_EQ(array.Capacity(), 0);
    for (int i = 0; i < 101; ++i) {
        elements.push_back(std::make_unique<Tracked>(i));
        EXPECT_EQ(array.Insert(*elements.back(), 0), elements.back().get());
        // The first insert allocates 100 slots and the hundredth (i == 99) still fits; only i ==
        // 100 takes the capacity to 200.
        if (i == 0 || i == 99) {
            EXPECT_EQ(array.Capacity(), 100);
        }
    }
    EXPECT_EQ(array.Capacity(), 200);
    EXPECT_EQ(array.Count(), 101);
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(array.Element(i), elements[i].get());
}

TEST_F(ArrayTest, CloneFlagStoresAnOwnedCopy)
{
    Tracked original(7);
    {
        ZEAR_Array array;
        ZEEL_Element* stored = array.Insert(original, ZEAR_CLONE);
        ZEEL_Element* referenced = array.Insert(original, 0);
        EXPECT_NE(stored, &original);
        EXPECT_EQ(referenced, &original);
        EXPECT_EQ(ValueOf(stored), 7);
        EXPECT_EQ(Tracked::alive, 2);
    }
    EXPECT_EQ(Tracked::alive, 1);
}

TEST_F(ArrayTest, FindReturnsTheFirstMatchAndNullWithoutCallback)
{
    Tracked a(1), b(2), c(2);
    ZEAR_Array array;
    array.Insert(a, 0);
    array.Insert(b, 0);
    array.Insert(c, 0);
    int wanted = 2;
    // The callback signals a match with 0, as a comparison does. Both b and c hold 2, so comparing
    // the result with &b proves the search runs in insertion order.
    auto same_value = [](ZEEL_Element* e, void* user) { return ValueOf(e) == *static_cast<int*>(user) ? 0 : 1; };
    EXPECT_EQ(array.Find(same_value, &wanted), &b);
    wanted = 9;
    EXPECT_EQ(array.Find(same_value, &wanted), nullptr);
    EXPECT_EQ(array.Find(nullptr, &wanted), nullptr);
}

TEST_F(ArrayTest, DeleteClosesTheGapAndDeletesOwnedElements)
{
    // A lambda without captures can only reach static storage, so the list outlives one run and is
    // cleared first.
    static std::vector<int> called;
    called.clear();
    auto record = [](ZEEL_Element* e) { called.push_back(ValueOf(e)); };
    Tracked a(1), b(2), c(3), d(4);
    ZEAR_Array array;
    array.Insert(a, 0);
    array.Insert(b, ZEAR_CLONE);
    array.Insert(c, 0);
    array.Insert(d, 0);
    EXPECT_EQ(Tracked::alive, 5);

    array.Delete(1, record);  // the owned clone of b
    EXPECT_EQ(Tracked::alive, 4);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 3, 4}));
    array.Delete(c, record);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 4}));
    // Deleting by element matches the address, not the value. Indexes -1 and 2 lie outside the two
    // remaining slots, so all three calls change nothing and skip the callback.
    array.Delete(b, record);  // b itself was never stored
    array.Delete(-1, record);
    array.Delete(2, record);
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(called, (std::vector<int>{2, 3}));

    array.Purge(record);
    EXPECT_EQ(called, (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(Tracked::alive, 4);
}

TEST_F(ArrayTest, TraverseStopsAtTheFirstResultOtherThanSuccess)
{
    Tracked a(1), b(2), c(3);
    ZEAR_Array array;
    int calls = 0;
    auto stop_at_two = [](ZEEL_Element* e, void* user) -> int32_t {
        ++*static_cast<int*>(user);
        // Element 1 returns success and element 2 returns -1, which ends the walk after two calls;
        // element 3 is not visited.
        return ValueOf(e) == 2 ? -1 : ZEEL_SUCCESS;
    };
    EXPECT_EQ(array.Traverse(stop_at_two, &calls), ZEEL_SUCCESS);
    EXPECT_EQ(calls, 0);
    array.Insert(a, 0);
    array.Insert(b, 0);
    array.Insert(c, 0);
    EXPECT_EQ(array.Traverse(stop_at_two, &calls), -1);
    EXPECT_EQ(calls, 2);
}

int ByValue(const ZEEL_Element* a, const ZEEL_Element* b)
{
    return ValueOf(a) - ValueOf(b);
}

TEST_F(ArrayTest, SortMovesOwnershipWithTheElement)
{
    Tracked three(3), one(1), two(2);
    {
        ZEAR_Array array;
        array.Insert(three, ZEAR_CLONE);
        array.Insert(one, 0);
        array.Insert(two, ZEAR_CLONE);
        // The order becomes one, clone of two, clone of three. Had ownership stayed with slots 0
        // and 2, the array would delete the local one and leak the clone of two.
        array.Sort(ByValue);
        EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(array[0], &one);
        EXPECT_EQ(Tracked::alive, 5);
    }
    // Only the two clones were owned, wherever the sort put them.
    EXPECT_EQ(Tracked::alive, 3);
}

TEST_F(ArrayTest, AComparisonMaySortAnotherArray)
{
    static ZEAR_Array* inner = nullptr;
    auto nested = [](const ZEEL_Element* a, const ZEEL_Element* b) {
        // Sorting inner in the opposite direction in the middle of outer's sort would spoil
        // outer's order if the two sorts shared one current comparison.
        inner->Sort(ByValue);
        return ValueOf(b) - ValueOf(a);  // descending
    };
    Tracked v[] = {Tracked(2), Tracked(9), Tracked(4)};
    ZEAR_Array inner_array;
    ZEAR_Array outer;
    inner = &inner_array;
    for (auto& t : v) {
        inner_array.Insert(t, 0);
        outer.Insert(t, 0);
    }
    outer.Sort(nested);
    EXPECT_EQ(Values(outer), (std::vector<int>{9, 4, 2}));
    EXPECT_EQ(Values(inner_array), (std::vector<int>{2, 4, 9}));
}

}  // namespace
