// ZEBF_Buffer: a reference-counted, lockable block of bytes that several
// holders share. Each holder raises the usage count (Increment); the last one
// to lower it (Decrement) frees the block and the buffer object itself, so a
// buffer lives on the heap and is never deleted directly.
#pragma once

#include <cstddef>

#include "zeob_types.h"

class ZEBF_Buffer {
public:
    // Wraps the caller's bytes (external: never grown or freed); count 1.
    ZEBF_Buffer(unsigned char* data, std::size_t length);
    // max(a, b) bytes of its own, zero-filled; count 1.
    ZEBF_Buffer(std::size_t a, std::size_t b);
    // max(other's length, a, b) bytes of its own beginning with a copy of
    // other's bytes; count 1.
    ZEBF_Buffer(const ZEBF_Buffer& other, std::size_t a, std::size_t b);
    ZEBF_Buffer(const ZEBF_Buffer&) = delete;
    ZEBF_Buffer& operator=(const ZEBF_Buffer&) = delete;

    std::size_t Length() const { return m_length; }
    // The bytes, also while locked.
    operator const unsigned char*() const { return m_data; }
    // The bytes for writing; locked: ZEEX_BFInvalidWhileLocked (7080).
    operator unsigned char*();

    void Lock() { m_locked = 1; }
    void Unlock() { m_locked = 0; }
    ze_bool_t IsLocked() const { return m_locked != 0; }

    long Increment() { return ++m_usage; }
    // Count - 1; at 0 the buffer frees its bytes and itself (locked: 7080,
    // nothing changes). Returns the new count.
    long Decrement();
    long UsageCount() const { return m_usage; }

    // Grows the block: absolute, to a (nothing when already that long);
    // otherwise by max(a, b). Locked: 7080; external: ZEEX_BFTruncationError
    // (7082); no memory: ZEEX_BFVirtualMemoryError (7079). Returns the length.
    std::size_t Extend(std::size_t a, long absolute, std::size_t b);

private:
    ~ZEBF_Buffer();

    unsigned char* m_data = nullptr;
    std::size_t m_length = 0;
    long m_external = 0;
    long m_locked = 0;
    long m_usage = 1;
};
