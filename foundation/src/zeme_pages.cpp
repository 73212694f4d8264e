// Making the pages of a fresh block at once.
#include "zeme_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The smallest block put on huge pages: below it, setting up its 4 KB
// pages costs less than clearing a huge page.
constexpr std::size_t kHugeWorth = std::size_t{256} << 10;

std::size_t Page_size()
{
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t Round_up(std::size_t n, std::size_t unit)
{
    return (n + unit - 1) / unit * unit;
}

// Whether the system gives huge pages to a mapping that asks for them.
bool Huge_pages_offered()
{
    static const bool offered = [] {
        std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
        if (!f)
            return false;
        char line[128] = {};
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        return read && (std::strstr(line, "[always]") || std::strstr(line, "[madvise]"));
    }();
    return offered;
}

bool On_huge_pages(std::size_t bytes)
{
    return bytes >= kHugeWorth && Huge_pages_offered();
}

// The bytes mapped for a block of bytes.
std::size_t Mapped_bytes(std::size_t bytes)
{
    return Round_up(bytes > 0 ? bytes : 1, On_huge_pages(bytes) ? kHugePage : Page_size());
}

}  // namespace

void zeme_make_pages(void* start, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kSmallest = std::size_t{64} << 10;
    if (!start || bytes < kSmallest)
        return;
    const auto page = static_cast<uintptr_t>(Page_size());
    const auto first = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const auto last = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}

void* zeme_map_block(std::size_t bytes)
{
    const std::size_t length = Mapped_bytes(bytes);
    if (!On_huge_pages(bytes)) {
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        zeme_make_pages(p, length);
        return p;
    }
    // A huge page must be aligned: map a huge page more and keep the
    // aligned part.
    void* p = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<unsigned char*>(p);
    const std::size_t lead = (kHugePage - reinterpret_cast<uintptr_t>(base) % kHugePage) % kHugePage;
    if (lead > 0)
        munmap(base, lead);
    if (kHugePage - lead > 0)
        munmap(base + lead + length, kHugePage - lead);
#ifdef MADV_HUGEPAGE
    madvise(base + lead, length, MADV_HUGEPAGE);
#endif
    return base + lead;
}

void zeme_unmap_block(void* start, std::size_t bytes)
{
    if (start)
        munmap(start, Mapped_bytes(bytes));
}
