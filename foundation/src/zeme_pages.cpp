// Making the pages of a fresh block at once.
#include "zeme_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void zeme_make_pages(void* start, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kSmallest = std::size_t{64} << 10;
    if (!start || bytes < kSmallest)
        return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const auto last = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}
