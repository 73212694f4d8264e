// The shared buffer: sizes of the three constructions, growth, the lock and
// the release by the last holder.
#include <gtest/gtest.h>

#include <cstring>

#include "zebf_buffer.h"
#include "zeex_exception.h"

namespace {

TEST(BufferTest, SizesGrowthAndLock)
{
    auto* a = new ZEBF_Buffer(4, 8);
    EXPECT_EQ(a->Length(), 8u);
    std::memcpy(static_cast<unsigned char*>(*a), "abcdefgh", 8);
    auto* b = new ZEBF_Buffer(*a, 2, 3);  // smaller sizes: the other's length
    EXPECT_EQ(b->Length(), 8u);
    EXPECT_EQ(std::memcmp(static_cast<const unsigned char*>(*b), "abcdefgh", 8), 0);
    EXPECT_EQ(b->Extend(4, 1, 0), 8u);  // absolute below the length: kept
    EXPECT_EQ(b->Extend(2, 0, 5), 13u);
    EXPECT_EQ(std::memcmp(static_cast<const unsigned char*>(*b), "abcdefgh", 8), 0);

    b->Lock();
    EXPECT_THROW(static_cast<void>(static_cast<unsigned char*>(*b)), ZEEX_BFInvalidWhileLocked);
    EXPECT_THROW(b->Extend(20, 1, 0), ZEEX_BFInvalidWhileLocked);
    EXPECT_THROW(b->Decrement(), ZEEX_BFInvalidWhileLocked);
    const ZEBF_Buffer& locked = *b;
    EXPECT_EQ(std::memcmp(static_cast<const unsigned char*>(locked), "abcdefgh", 8), 0);
    b->Unlock();

    unsigned char outside[4] = {1, 2, 3, 4};
    auto* c = new ZEBF_Buffer(outside, 4);
    EXPECT_THROW(c->Extend(1, 0, 0), ZEEX_BFTruncationError);
    EXPECT_EQ(c->Decrement(), 0);  // frees the object, never the caller's bytes
    EXPECT_EQ(outside[3], 4);

    a->Increment();
    EXPECT_EQ(a->UsageCount(), 2);
    EXPECT_EQ(a->Decrement(), 1);
    EXPECT_EQ(a->Decrement(), 0);
    EXPECT_EQ(b->Decrement(), 0);
}

}  // namespace
