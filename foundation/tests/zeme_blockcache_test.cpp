// Block cache: block creation and release, the bit map's first clear bit,
// foreign addresses, and the diagnostic dump format.
#include "zeme_blockcache.h"
#include "zest_string.h"
#include "zeut_workbench.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(BlockCache, FourthItemOpensSecondBlockAndItsReleaseFreesIt)
{
    // The arguments are the item size in bytes and the number of items per block. Four items
    // therefore take a full block and one slot of a second.
    ZEME_BlockCache cache(24, 3);
    std::vector<void*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(cache.AllocateItem());
    EXPECT_EQ(cache.BlockCount(), 2u);
    EXPECT_EQ(cache.ItemsInUse(), 4u);
    EXPECT_EQ(cache.FirstBlock()->ItemsUsed(), 3u);
    // A full bit map answers -1, the sign to look for room in another block.
    EXPECT_EQ(cache.FirstBlock()->BitMap().FirstClearBit(), -1);

    EXPECT_EQ(cache.DeallocateItem(items[3]), 1);
    EXPECT_EQ(cache.BlockCount(), 1u);
    EXPECT_EQ(cache.FirstBlock(), cache.LastBlock());
    // The pointer serves only as an address here: its block has been released, so it must not be
    // read through.
    EXPECT_EQ(cache.IsInCache(items[3]), 0);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache.DeallocateItem(items[i]), 1);
    EXPECT_EQ(cache.BlockCount(), 0u);
    EXPECT_EQ(cache.FirstBlock(), nullptr);
    EXPECT_EQ(cache.LastBlock(), nullptr);
}

TEST(BlockCache, ItemsAreLaidOutByIndexAndTheLowestFreeIsReused)
{
    ZEME_BlockCache cache(40, 4);
    std::vector<unsigned char*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(static_cast<unsigned char*>(cache.AllocateItem()));
    for (int i = 0; i < 4; ++i) {
        // Item i starts at i times the item size, without gaps: with 40 bytes, item 2 lies at
        // offset 80 and the four end at 160.
        EXPECT_EQ(items[i], cache.FirstBlock()->FirstItem() + 40 * i);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(items[i]) % 8, 0u);
    }
    EXPECT_EQ(cache.FirstBlock()->EndOfItems(), items[0] + 160);

    // The first clear bit may only move down on a release. Freeing 2, then 1, then 3 gives 2, 1
    // and 1: the release of 3 must not hide the lower free slot.
    ASSERT_EQ(cache.DeallocateItem(items[2]), 1);
    EXPECT_EQ(cache.FirstBlock()->BitMap().FirstClearBit(), 2);
    ASSERT_EQ(cache.DeallocateItem(items[1]), 1);
    EXPECT_EQ(cache.FirstBlock()->BitMap().FirstClearBit(), 1);
    ASSERT_EQ(cache.DeallocateItem(items[3]), 1);
    EXPECT_EQ(cache.FirstBlock()->BitMap().FirstClearBit(), 1);

    // Taking slot 1 means searching on for the next clear bit, which is 2 as it is still free;
    // once 2 is taken, the answer is 3.
    EXPECT_EQ(cache.AllocateItem(), items[1]);
    EXPECT_EQ(cache.FirstBlock()->BitMap().FirstClearBit(), 2);
    EXPECT_EQ(cache.AllocateItem(), items[2]);
    EXPECT_EQ(cache.FirstBlock()->BitMap().FirstClearBit(), 3);
    EXPECT_EQ(cache.BlockCount(), 1u);
}

TEST(BlockCache, AFreedItemOfTheFirstBlockIsTakenBeforeLaterBlocks)
{
    ZEME_BlockCache cache(16, 2);
    std::vector<void*> items;
    for (int i = 0; i < 6; ++i)
        items.push_back(cache.AllocateItem());
    ASSERT_EQ(cache.BlockCount(), 3u);
    // Item 5 shares the third block with item 4, which is still in use, so its release leaves the
    // block in place.
    ASSERT_EQ(cache.DeallocateItem(items[5]), 1);
    ASSERT_EQ(cache.DeallocateItem(items[0]), 1);
    // Item 5 was freed first, yet item 0 comes back first: the search follows the order of the
    // blocks, not the order of the releases.
    EXPECT_EQ(cache.AllocateItem(), items[0]);
    EXPECT_EQ(cache.AllocateItem(), items[5]);
    EXPECT_EQ(cache.BlockCount(), 3u);
}

TEST(BlockCache, ForeignAndMisalignedAddressesAreRefusedAndChangeNothing)
{
    ZEME_BlockCache cache(32, 4);
    auto* item = static_cast<unsigned char*>(cache.AllocateItem());
    int on_stack = 0;
    long on_heap_storage = 0;
    auto* on_heap = new long(on_heap_storage);

    EXPECT_EQ(cache.DeallocateItem(&on_stack), 0);
    EXPECT_EQ(cache.DeallocateItem(on_heap), 0);
    EXPECT_EQ(cache.IsInCache(on_heap), 0);
    // Inside the item area, but not at an item boundary.
    EXPECT_EQ(cache.IsInCache(item + 5), 1);
    // Deallocating also needs an item boundary: offset 5 is not a multiple of 32, so the call
    // returns 0 and the item stays in use.
    EXPECT_EQ(cache.DeallocateItem(item + 5), 0);
    EXPECT_EQ(cache.ItemsInUse(), 1u);
    EXPECT_EQ(cache.BlockCount(), 1u);

    ZEME_BlockCache empty(32, 4);
    // The item is in use, but in the other cache, so this one refuses it. Each cache knows its own
    // blocks only.
    EXPECT_EQ(empty.DeallocateItem(item), 0);
    EXPECT_EQ(cache.DeallocateItem(item), 1);
    delete on_heap;
}

TEST(BlockCache, SizesAreFixedOnceABlockExistsAndZeroSizesServeNothing)
{
    // Both sizes must be set before anything can be served: with the item size at 8 but no items
    // per block, the answer is still null.
    ZEME_BlockCache cache(0, 0);
    EXPECT_EQ(cache.AllocateItem(), nullptr);
    cache.ItemSize(8);
    EXPECT_EQ(cache.AllocateItem(), nullptr);
    cache.ItemsPerBlock(5);
    void* item = cache.AllocateItem();
    ASSERT_NE(item, nullptr);
    // Ignored while a block exists, because the positions of its items and the length of its bit
    // map depend on the sizes it was created with.
    cache.ItemSize(64);
    cache.ItemsPerBlock(50);
    EXPECT_EQ(cache.ItemSize(), 8u);
    EXPECT_EQ(cache.ItemsPerBlock(), 5u);
    // This was the only item, so its block goes too, and the sizes can be changed again.
    cache.DeallocateItem(item);
    EXPECT_EQ(cache.BlockCount(), 0u);
    cache.ItemsPerBlock(50);
    EXPECT_EQ(cache.ItemsPerBlock(), 50u);
    // The new size holds for the next block: fifty items fit in one.
    std::vector<char*> items;
    for (int i = 0; i < 50; ++i) {
        items.push_back(static_cast<char*>(cache.AllocateItem()));
        // Fills each item with its own index. Checking the last byte of each later shows whether a
        // neighbour has written over it.
        std::memset(items.back(), i, 8);
    }
    EXPECT_EQ(cache.BlockCount(), 1u);
    EXPECT_EQ(cache.FirstBlock()->BitMap().BitCount(), 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(items[i][7], static_cast<char>(i));
        EXPECT_EQ(cache.DeallocateItem(items[i]), 1);
    }
    EXPECT_EQ(cache.BlockCount(), 0u);
}

TEST(BlockCache, ManyBlocksStayConsistent)
{
    // 700 items at seven to a block make exactly 100 full blocks.
    ZEME_BlockCache cache(8, 7);
    std::vector<void*> items;
    for (int i = 0; i < 700; ++i)
        items.push_back(cache.AllocateItem());
    EXPECT_EQ(cache.BlockCount(), 100u);
    // Release every other item, then every remaining one.
    for (size_t i = 0; i < items.size(); i += 2)
        ASSERT_EQ(cache.DeallocateItem(items[i]), 1);
    // Every run of seven consecutive items keeps three or four of them, so no block is empty yet
    // and all 100 remain. The second pass then empties them one by one.
    EXPECT_EQ(cache.ItemsInUse(), 350u);
    EXPECT_EQ(cache.BlockCount(), 100u);
    for (size_t i = 1; i < items.size(); i += 2)
        ASSERT_EQ(cache.DeallocateItem(items[i]), 1);
    EXPECT_EQ(cache.BlockCount(), 0u);
}

// Addresses differ from run to run: the dump is compared with them masked.
std::string MaskAddresses(const std::string& text)
{
    // Matches lower-case hexadecimal only, the form in which the dump prints its addresses.
    return std::regex_replace(text, std::regex("0x[0-9a-f]+"), "@");
}

TEST(BlockCache, DumpListsSizesBlocksAndBits)
{
    // More than 64 items per block, so that the bits need a second row in the dump.
    ZEME_BlockCache cache(8, 70);
    std::vector<void*> items;
    for (int i = 0; i < 66; ++i)
        items.push_back(cache.AllocateItem());
    // Leaves a hole at index 1: 65 items in use, and 1 as the first clear bit.
    cache.DeallocateItem(items[1]);

    std::ostringstream out;
    cache.Dump(out);
    // The dump prints 64 bits to a row, lowest index first: a 1, the hole, and 62 ones. The second
    // row holds the last six of the 70 bits, of which items 64 and 65 are in use.
    const std::string bits_1 = "1" + std::string("0") + std::string(62, '1');
    const std::string bits_2 = "11" + std::string(4, '0');
    const std::string expected = "ZEME_BlockCache at @\n"
                                 " Item size = 8\n"
                                 " Items per block = 70\n"
                                 " Count of block descriptors = 1\n"
                                 " [1] ZEME_BlockDescriptor at @\n"
                                 "  Items used = 65\n"
                                 "  ZEME_BlockBitMap at @\n"
                                 "   Size = 24 (bytes)\n"
                                 "   Bit count = 70\n"
                                 "   First clear bit = 1\n"
                                 "   Bits:\n"
                                 "   " +
        bits_1 +
        "\n"
        "   " +
        bits_2 +
        "\n"
        " Total items in cache = 65\n";
    EXPECT_EQ(MaskAddresses(out.str()), expected);
}

TEST(BlockCache, DumpOfAnEmptyCache)
{
    ZEME_BlockCache cache(16, 4);
    std::ostringstream out;
    cache.Dump(out);
    EXPECT_EQ(MaskAddresses(out.str()),
              "ZEME_BlockCache at @\n"
              " Item size = 16\n"
              " Items per block = 4\n"
              " Count of block descriptors = 0\n"
              " Total items in cache = 0\n");
}

// A setting's text and the cache size it should lead to.
struct SettingCase {
    const char* text;
    int32_t value;
};

// The string cache as ZEST_String uses it. The setting is read on the first
// string allocation, so each case runs in a fresh process; the child reports
// a failed check on its standard error and exits with 1.
#define CHILD_CHECK(cond)                                                                                              \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);                                     \
            std::exit(1);                                                                                              \
        }                                                                                                              \
    } while (0)

// Runs in a child process, where the setting can still take effect. The inner scope destroys the
// strings before the last check, which expects an empty cache.
void StringCacheOnChild()
{
    setenv("string_cache_size", "100", 1);
    zeut_apply_settings();  // the start-up pushes the size in
    ZEME_BlockCache& cache = zeme_string_cache();
    {
        std::vector<std::unique_ptr<ZEST_String>> strings;
        // Created with new, because only strings on the heap take their storage from the cache;
        // the local one further down does not.
        strings.emplace_back(new ZEST_String("first"));
        CHILD_CHECK(ZEST_String::CacheSize() == 100);
        CHILD_CHECK(cache.BlockCount() == 1);
        CHILD_CHECK(cache.ItemsPerBlock() == 100);
        CHILD_CHECK(cache.ItemSize() == sizeof(ZEST_String));
        CHILD_CHECK(cache.IsInCache(strings[0].get()) == 1);
        // 100 clones and the first string make 101, one more than a block holds, so the last clone
        // opens a second block.
        for (int i = 1; i < 101; ++i)
            strings.emplace_back(static_cast<ZEST_String*>(strings[0]->Clone()));
        CHILD_CHECK(cache.BlockCount() == 2);
        CHILD_CHECK(std::string(strings[100]->Text()) == "first");
        // Destroys the only string in the second block, which is released with it; the first block
        // stays full with 100.
        strings.pop_back();
        CHILD_CHECK(cache.BlockCount() == 1);
        // A string on the stack never touches the cache.
        ZEST_String local("local");
        CHILD_CHECK(cache.IsInCache(&local) == 0);
        CHILD_CHECK(cache.ItemsInUse() == 100);
    }
    CHILD_CHECK(cache.BlockCount() == 0);
    std::exit(0);
}

void StringCacheOffChild(const char* setting)
{
    // A null setting removes the variable, so that the missing case does not depend on the
    // environment the tests were started in.
    if (setting)
        setenv("string_cache_size", setting, 1);
    else
        unsetenv("string_cache_size");
    zeut_apply_settings();
    std::unique_ptr<ZEST_String> s(new ZEST_String("heap"));
    CHILD_CHECK(ZEST_String::CacheSize() <= 0);
    CHILD_CHECK(zeme_string_cache().BlockCount() == 0);
    CHILD_CHECK(zeme_string_cache().IsInCache(s.get()) == 0);
    std::exit(0);
}

// The start-up reads the setting as an integer: a number, else 0 (no cache);
// a negative size is no cache either.
void CacheSettingChild(const char* text, long expected)
{
    setenv("string_cache_size", text, 1);
    zeut_apply_settings();
    // The exact size is compared here, so a negative setting must come out as 0, not merely as
    // something below 1.
    CHILD_CHECK(ZEST_String::CacheSize() == expected);
    std::exit(0);
}

TEST(StringCache, TheStartUpReadsTheSettingAsAnIntegerOrZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole text has to be a number: "12x" gives 0 and not 12, while blanks around the number
    // are skipped, so " 7 " gives 7.
    const SettingCase cases[] = {
        {"3", 3}, {"100", 100}, {"-5", 0}, {"0", 0}, {"", 0}, {"abc", 0}, {"12x", 0}, {" 7 ", 7},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(CacheSettingChild(c.text, c.value), ::testing::ExitedWithCode(0), "") << '"' << c.text << '"';
}

TEST(StringCache, ServesStringsFromBlocksWhenTheSettingIsPositive)
{
    // Each child has to start as a new process: strings made earlier in this one would already
    // have fixed the cache size.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StringCacheOnChild(), ::testing::ExitedWithCode(0), "");
}

TEST(StringCache, LeavesStringsOnTheHeapForZeroNegativeOrMissingSettings)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One child per setting, as a process can take up only one. Zero, a negative number and a
    // missing variable must all leave the cache without a single block.
    EXPECT_EXIT(StringCacheOffChild("0"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(StringCacheOffChild("-5"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(StringCacheOffChild(nullptr), ::testing::ExitedWithCode(0), "");
}

}  // namespace
