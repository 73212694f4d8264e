// The global operator new and delete of the test program, counting per
// thread for HeapMeter.
#include "om_heap_meter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

struct Counts {
    bool on = false;
    long long held = 0;  // may go below 0: blocks taken before the meter started
    long long peak = 0;
};
thread_local Counts counts;

void taken(void* block)
{
    if (!counts.on)
        return;
    long long size = static_cast<long long>(malloc_usable_size(block));
    counts.held += size;
    if (counts.held > counts.peak)
        counts.peak = counts.held;
}

}  // namespace

HeapMeter::HeapMeter()
{
    counts = Counts{true};
}
HeapMeter::~HeapMeter()
{
    counts.on = false;
}
std::size_t HeapMeter::peak() const
{
    return static_cast<std::size_t>(counts.peak);
}

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    taken(block);
    return block;
}

// The library's nothrow form (the temporary buffer of std::stable_sort uses
// it) must come from the same heap as the delete below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    void* block = std::malloc(size ? size : 1);
    if (block)
        taken(block);
    return block;
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    if (counts.on)
        counts.held -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    operator delete(block);
}

void operator delete[](void* block) noexcept
{
    operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    operator delete(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    operator delete(block);
}
