// Block cache: blocks of fixed-size items with a bit map each, plus the two
// process-wide caches (list entries, strings) and their setting reader.
#include "zeme_blockcache.h"

#include "zeex_exception.h"
#include "zest_string.h"

#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <algorithm>
#include <map>
#include <vector>
#include <new>

// ---------------------------------------------------------------------------
// Bit map

uint32_t ZEME_BlockBitMap::SizeFor(uint32_t bits)
{
    // The map header and its words lie in one piece of memory, and the bits are rounded up to
    // whole 32-bit words: 33 bits take 2 words, or 8 bytes after the header.
    return static_cast<uint32_t>(sizeof(ZEME_BlockBitMap) + ((bits + 31) / 32) * sizeof(uint32_t));
}

void ZEME_BlockBitMap::Init(uint32_t bits)
{
    m_size = SizeFor(bits);
    m_bit_count = static_cast<int32_t>(bits);
    m_first_clear = 0;
    // The words lie in raw memory that may come from a reused block, so they must be cleared here.
    std::memset(Words(), 0, ((bits + 31) / 32) * sizeof(uint32_t));
}

// Keeps m_first_clear at the lowest clear bit, or -1 when the map is full. Setting a bit above it
// leaves it unchanged, so the search runs only when the lowest clear bit itself is taken.
void ZEME_BlockBitMap::Set(int32_t i)
{
    assert(i >= 0 && i < m_bit_count && !IsSet(i));
    Words()[i >> 5] |= 1u << (i & 31);
    if (i != m_first_clear)
        return;
    // Search upwards for the next clear bit, a word at a time.
    const int32_t words = (m_bit_count + 31) / 32;
    // Bits below i are known to be set, so the search can begin in the word of i.
    for (int32_t w = i >> 5; w < words; ++w) {
        const uint32_t free_bits = ~Words()[w];
        if (free_bits != 0) {
            const int32_t bit = w * 32 + std::countr_zero(free_bits);
            // The unused bits of the last word stay clear and can be found by mistake. With 40
            // bits all set, the second word yields bit 8, thus 40, which is not below 40, so the
            // map is full.
            m_first_clear = bit < m_bit_count ? bit : -1;
            return;
        }
    }
    m_first_clear = -1;
}

void ZEME_BlockBitMap::Clear(int32_t i)
{
    assert(i >= 0 && i < m_bit_count && IsSet(i));
    Words()[i >> 5] &= ~(1u << (i & 31));
    // A freed bit becomes the lowest clear one if the map was full or if it lies below the current
    // one.
    if (m_first_clear == -1 || m_first_clear > i)
        m_first_clear = i;
}

void ZEME_BlockBitMap::Dump(std::ostream& out) const
{
    out << "  ZEME_BlockBitMap at " << static_cast<const void*>(this) << '\n'
        << "   Size = " << m_size << " (bytes)\n"
        << "   Bit count = " << m_bit_count << '\n'
        << "   First clear bit = " << m_first_clear << '\n'
        << "   Bits:\n";
    for (int32_t i = 0; i < m_bit_count; ++i) {
        if (i % 64 == 0)
            out << "   ";
        out << (IsSet(i) ? '1' : '0');
        if (i % 64 == 63 || i == m_bit_count - 1)
            out << '\n';
    }
}

// ---------------------------------------------------------------------------
// Block descriptor

void ZEME_BlockDescriptor::Dump(std::ostream& out) const
{
    out << "ZEME_BlockDescriptor at " << static_cast<const void*>(this) << '\n'
        << "  Items used = " << m_items_used << '\n';
    m_bitmap->Dump(out);
}

// ---------------------------------------------------------------------------
// Cache

// Lookup structures kept beside the chain: blocks by address (to find the
// block of a released item without walking the chain) and the blocks that
// have a free item, by creation order (the first of them is the first such
// block in the chain, since new blocks are appended at its end).
struct ZEME_BlockCache::Index {
    std::vector<ZEME_BlockDescriptor*> by_address;  // sorted by first item
    std::map<uint64_t, ZEME_BlockDescriptor*> with_free;  // key: sequence
};

namespace {

// Items start at this alignment inside a block.
constexpr std::size_t kItemAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

std::size_t AlignUp(std::size_t n)
{
    // Rounds up to a multiple of the alignment, which must be a power of two for the mask to work:
    // with 16, 40 becomes 48 and 48 stays.
    return (n + kItemAlign - 1) & ~(kItemAlign - 1);
}

bool ByFirstItem(const ZEME_BlockDescriptor* a, const ZEME_BlockDescriptor* b)
{
    return a->FirstItem() < b->FirstItem();
}

}  // namespace

ZEME_BlockCache::ZEME_BlockCache(unsigned itemSize, unsigned itemsPerBlock)
    : m_item_size(itemSize), m_items_per_block(itemsPerBlock)
{ }

ZEME_BlockCache::~ZEME_BlockCache()
{
    // Frees the blocks with whatever items are still in use; no destructor runs for what those
    // items hold. The descriptor sits at the start of its block, so its address is the one to
    // free.
    ZEME_BlockDescriptor* block = m_first;
    while (block) {
        ZEME_BlockDescriptor* next = block->m_next;
        block->~ZEME_BlockDescriptor();
        ::operator delete(static_cast<void*>(block));
        block = next;
    }
    ::operator delete(m_spare);
    delete m_index;
}

void ZEME_BlockCache::ItemSize(unsigned size)
{
    // Ignored while a block exists, because item addresses and bit numbers are computed from this
    // size.
    if (m_block_count == 0)
        m_item_size = size;
}

void ZEME_BlockCache::ItemsPerBlock(unsigned count)
{
    if (m_block_count == 0)
        m_items_per_block = count;
}

ZEME_BlockDescriptor* ZEME_BlockCache::NewBlock()
{
    // One allocation holds the descriptor, then the bit map, then the items, with the start of
    // each part aligned.
    const std::size_t bitmap_at = AlignUp(sizeof(ZEME_BlockDescriptor));
    const std::size_t items_at = AlignUp(bitmap_at + ZEME_BlockBitMap::SizeFor(m_items_per_block));
    const std::size_t items_bytes = static_cast<std::size_t>(m_item_size) * m_items_per_block;
    const std::size_t bytes = items_at + items_bytes;
    if (!m_index)
        m_index = new Index;
    // Room in both lookups first, so that nothing below can fail half-way.
    m_index->by_address.reserve(m_index->by_address.size() + 1);

    unsigned char* raw;
    // The spare fits only if its byte count is equal, as the sizes may have been changed since it
    // was put aside.
    if (m_spare && m_spare_bytes == bytes) {
        raw = static_cast<unsigned char*>(m_spare);
        m_spare = nullptr;
    } else {
        raw = static_cast<unsigned char*>(::operator new(bytes));
    }
    auto* block = new (raw) ZEME_BlockDescriptor;
    block->m_bitmap = new (raw + bitmap_at) ZEME_BlockBitMap;
    block->m_bitmap->Init(m_items_per_block);
    block->m_cache = this;
    block->m_first_item = raw + items_at;
    block->m_end_of_items = raw + bytes;
    // Sequence numbers grow with creation, which makes the first entry of with_free the oldest
    // block that has room.
    block->m_sequence = m_next_sequence++;
    try {
        m_index->with_free.emplace(block->m_sequence, block);
    } catch (...) {
        ::operator delete(raw);
        throw;
    }
    auto& blocks = m_index->by_address;
    // Keeps the vector sorted by first item, which the binary searches in FindBlock and FreeBlock
    // rely on. The room reserved above means that no reallocation happens here.
    blocks.insert(std::upper_bound(blocks.begin(), blocks.end(), block, ByFirstItem), block);

    block->m_previous = m_last;
    if (m_last)
        m_last->m_next = block;
    else
        m_first = block;
    m_last = block;
    ++m_block_count;
    return block;
}

// Takes the lowest free item of the oldest block with room and makes a block when there is none.
// Null means that the sizes were not set; a failed block allocation throws instead.
void* ZEME_BlockCache::AllocateItem()
{
    if (m_item_size == 0 || m_items_per_block == 0)
        return nullptr;
    ZEME_BlockDescriptor* block =
        (m_index && !m_index->with_free.empty()) ? m_index->with_free.begin()->second : NewBlock();
    ZEME_BlockBitMap& map = *block->m_bitmap;
    const int32_t index = map.m_first_clear;
    assert(index >= 0);
    map.Set(index);
    ++block->m_items_used;
    // A full block must leave with_free, or the next call would pick it and find no clear bit.
    // DeallocateItem puts it back.
    if (map.m_first_clear == -1)
        m_index->with_free.erase(block->m_sequence);
    // The bit number is also the item number: with items of 48 bytes, bit 3 stands for the item at
    // offset 144.
    return block->m_first_item + static_cast<std::size_t>(index) * m_item_size;
}

ZEME_BlockDescriptor* ZEME_BlockCache::FindBlock(const void* p) const
{
    if (!m_index || m_index->by_address.empty())
        return nullptr;
    // The last block whose first item is at or below p.
    const auto addr = reinterpret_cast<uintptr_t>(p);
    const auto& blocks = m_index->by_address;
    auto it = std::upper_bound(blocks.begin(), blocks.end(), addr, [](uintptr_t a, const ZEME_BlockDescriptor* b) {
        return a < reinterpret_cast<uintptr_t>(b->m_first_item);
    });
    if (it == blocks.begin())
        return nullptr;
    ZEME_BlockDescriptor* block = *(it - 1);
    // The search fixes only the lower bound; an address in a gap between two blocks is turned away
    // here.
    if (addr >= reinterpret_cast<uintptr_t>(block->m_end_of_items))
        return nullptr;
    return block;
}

int ZEME_BlockCache::IsInCache(const void* p) const
{
    // Also 1 for an address inside an item or for an item that is free at present: only the range
    // is tested.
    return FindBlock(p) ? 1 : 0;
}

// Returns 1 when the item was taken back and 0 when p is not the start of an item here, so that
// callers can hand it to another allocator.
int ZEME_BlockCache::DeallocateItem(void* p)
{
    ZEME_BlockDescriptor* block = FindBlock(p);
    if (!block)
        return 0;
    const std::size_t offset = static_cast<unsigned char*>(p) - block->m_first_item;
    std::size_t index_wide, rest;
    if (offset <= UINT32_MAX) {  // the usual case: a cheaper 32-bit division
        // The divisor cannot be zero: blocks are made only with a nonzero item size, which stays
        // fixed while they exist.
        index_wide = static_cast<uint32_t>(offset) / m_item_size;
        rest = static_cast<uint32_t>(offset) % m_item_size;
    } else {
        index_wide = offset / m_item_size;
        rest = offset % m_item_size;
    }
    if (rest != 0)
        return 0;
    const auto index = static_cast<int32_t>(index_wide);
    ZEME_BlockBitMap& map = *block->m_bitmap;
    assert(map.IsSet(index) && "item released twice");
    // Must be read before Clear, which changes m_first_clear.
    const bool was_full = map.m_first_clear == -1;
    map.Clear(index);
    --block->m_items_used;
    // After FreeBlock the block must not be touched. Otherwise a block that was full becomes
    // available again; one that was not is still in with_free.
    if (block->m_items_used == 0)
        FreeBlock(block);
    else if (was_full)
        m_index->with_free.emplace(block->m_sequence, block);
    return 1;
}

void ZEME_BlockCache::FreeBlock(ZEME_BlockDescriptor* block)
{
    if (block->m_previous)
        block->m_previous->m_next = block->m_next;
    else
        m_first = block->m_next;
    if (block->m_next)
        block->m_next->m_previous = block->m_previous;
    else
        m_last = block->m_previous;
    auto& blocks = m_index->by_address;
    // First items are distinct, so the lower bound is this very block. The search reads the
    // descriptor and must come before its destructor.
    blocks.erase(std::lower_bound(blocks.begin(), blocks.end(), block, ByFirstItem));
    // Does nothing for a block of one item, which was full until now and so not listed.
    m_index->with_free.erase(block->m_sequence);
    --m_block_count;
    const std::size_t bytes = static_cast<std::size_t>(block->m_end_of_items - reinterpret_cast<unsigned char*>(block));
    block->~ZEME_BlockDescriptor();
    ::operator delete(m_spare);
    // One empty block is kept for NewBlock, replacing the previous spare, so that releasing and
    // taking an item in turn does not go to the heap each time.
    m_spare = block;
    m_spare_bytes = bytes;
}

uint64_t ZEME_BlockCache::ItemsInUse() const
{
    uint64_t total = 0;
    for (const ZEME_BlockDescriptor* b = m_first; b; b = b->m_next)
        total += b->m_items_used;
    return total;
}

void ZEME_BlockCache::Dump(std::ostream& out) const
{
    out << "ZEME_BlockCache at " << static_cast<const void*>(this) << '\n'
        << " Item size = " << m_item_size << '\n'
        << " Items per block = " << m_items_per_block << '\n'
        << " Count of block descriptors = " << m_block_count << '\n';
    unsigned number = 1;
    for (const ZEME_BlockDescriptor* b = m_first; b; b = b->m_next, ++number) {
        out << " [" << number << "] ";
        b->Dump(out);
    }
    out << " Total items in cache = " << ItemsInUse() << '\n';
}

void ZEME_BlockCache::Dump() const
{
    Dump(std::cout);
    std::cout.flush();
}

// ---------------------------------------------------------------------------
// Process-wide caches

// Both start with sizes 0; their users set them before the first allocation.
// Never destroyed: see the header.
ZEME_BlockCache& zeme_list_entry_cache()
{
    // A local static is initialised once even if several threads make the first call together.
    static ZEME_BlockCache* cache = new ZEME_BlockCache(0, 0);
    return *cache;
}

ZEME_BlockCache& zeme_string_cache()
{
    static ZEME_BlockCache* cache = new ZEME_BlockCache(0, 0);
    return *cache;
}
