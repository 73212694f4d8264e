// Blocks mapped on their own: zeroed and writable over the whole size asked,
// and given back whole (no page of the block left mapped, nothing around it
// taken with it), on either side of the size that goes on huge pages.
#include "zeme_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Whether the page holding p is mapped.
bool Mapped(const void* p)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    unsigned char state = 0;
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~(page - 1));
    return mincore(start, page, &state) == 0 || errno != ENOMEM;
}

TEST(MappedBlock, IsZeroedWritableAndGivenBackWhole)
{
    const std::size_t mb = std::size_t{1} << 20;
    for (const std::size_t bytes : {std::size_t{1}, std::size_t{4096}, std::size_t{100} << 10, std::size_t{256} << 10,
                                    mb + 1, 2 * mb, 5 * mb + 3}) {
        SCOPED_TRACE(bytes);
        // A guard block mapped before keeps its pages when the block goes.
        void* guard = zeme_map_block(bytes);
        auto* p = static_cast<unsigned char*>(zeme_map_block(bytes));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[bytes / 2], 0);
        EXPECT_EQ(p[bytes - 1], 0);
        std::memset(p, 0x5a, bytes);
        EXPECT_EQ(p[bytes - 1], 0x5a);
        zeme_unmap_block(p, bytes);
        for (std::size_t at : {std::size_t{0}, bytes / 2, bytes - 1})
            EXPECT_FALSE(Mapped(p + at)) << at;
        EXPECT_TRUE(Mapped(guard));
        EXPECT_TRUE(Mapped(static_cast<unsigned char*>(guard) + bytes - 1));
        zeme_unmap_block(guard, bytes);
    }
    zeme_unmap_block(nullptr, 10);
}

}  // namespace
