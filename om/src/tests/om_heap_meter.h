// A meter of the heap bytes the calling thread takes through operator new:
// tests measure a routine's memory by its input size with it. The test
// program replaces the global operator new and delete (om_heap_meter.cpp);
// bytes are counted only on a thread while a HeapMeter lives on it.
#pragma once

#include <cstddef>

class HeapMeter {
public:
    HeapMeter();
    ~HeapMeter();
    HeapMeter(const HeapMeter&) = delete;
    HeapMeter& operator=(const HeapMeter&) = delete;

    // The most bytes held at once since the meter started (what was held
    // before it started is not counted).
    std::size_t peak() const;
};
