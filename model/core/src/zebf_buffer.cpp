// ZEBF_Buffer: allocation, growth and release of the shared buffer.
#include "zebf_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "zeex_exception.h"

namespace {

unsigned char* Allocate(std::size_t n)
{
    // Requests at least one byte, so length 0 also gives a real pointer; the trailing parentheses
    // zero the memory.
    auto* p = new (std::nothrow) unsigned char[n == 0 ? 1 : n]();
    if (!p)
        throw ZEEX_BFVirtualMemoryError();
    return p;
}

}  // namespace

// Wraps the caller's memory: the destructor does not free it and Extend refuses to replace it.
ZEBF_Buffer::ZEBF_Buffer(unsigned char* data, std::size_t length) : m_data(data), m_length(length), m_external(1) { }

ZEBF_Buffer::ZEBF_Buffer(std::size_t a, std::size_t b) : m_data(Allocate(std::max(a, b))), m_length(std::max(a, b)) { }

ZEBF_Buffer::ZEBF_Buffer(const ZEBF_Buffer& other, std::size_t a, std::size_t b)
    : m_data(Allocate(std::max({other.m_length, a, b}))), m_length(std::max({other.m_length, a, b}))
{
    if (other.m_length)
        std::memcpy(m_data, other.m_data, other.m_length);
}

ZEBF_Buffer::~ZEBF_Buffer()
{
    if (!m_external)
        delete[] m_data;
}

ZEBF_Buffer::operator unsigned char*()
{
    if (m_locked)
        throw ZEEX_BFInvalidWhileLocked();
    return m_data;
}

long ZEBF_Buffer::Decrement()
{
    if (m_locked)
        throw ZEEX_BFInvalidWhileLocked();
    // At zero the buffer deletes itself, so it must come from new and not be used afterwards; only
    // the local count is returned.
    const long left = --m_usage;
    if (left <= 0)
        delete this;
    return left;
}

// Normally adds the larger of a and b; with absolute set, a is the total wanted. From length 10,
// a=4 and b=6 give 16, while absolute a=8 leaves 10.
std::size_t ZEBF_Buffer::Extend(std::size_t a, long absolute, std::size_t b)
{
    if (m_locked)
        throw ZEEX_BFInvalidWhileLocked();
    std::size_t length = m_length + std::max(a, b);
    if (absolute) {
        if (m_length >= a)
            return m_length;
        length = a;
    }
    if (m_external)
        throw ZEEX_BFTruncationError();
    // Allocating first keeps the old data intact if memory runs out. Pointers obtained earlier
    // dangle after the swap.
    unsigned char* grown = Allocate(length);
    if (m_length)
        std::memcpy(grown, m_data, m_length);
    delete[] m_data;
    m_data = grown;
    m_length = length;
    return m_length;
}
