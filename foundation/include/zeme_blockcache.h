// ZEME_BlockCache: a fixed-size item allocator that serves items from blocks
// of many items, with one bit per item saying whether it is in use. List
// entries and strings, the most frequently allocated objects of the suite,
// come from two process-wide caches of this kind when their sizes (the
// settings list_cache_size and string_cache_size, pushed in at start-up) are
// greater than 0; otherwise they come from the general heap.
//
// One block is one heap allocation holding, in order, its descriptor, its bit
// map and the items. A block is created by the allocation that finds no free
// item and freed as soon as its last item is released. Not thread-safe: the
// foundation library is used from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class ZEME_BlockCache;

// Bit map of one block: bit i set means item i is in use (bit i lives in word
// i / 32 at position i mod 32).
class ZEME_BlockBitMap {
public:
    // Bytes taken by the map: its three header words and the bit words.
    uint32_t Size() const { return m_size; }
    // Number of bits (= items per block).
    int32_t BitCount() const { return m_bit_count; }
    // Index of the lowest clear bit; -1 when every bit is set.
    int32_t FirstClearBit() const { return m_first_clear; }
    // True when bit i (0 <= i < BitCount()) is set.
    bool IsSet(int32_t i) const { return (Words()[i >> 5] >> (i & 31)) & 1u; }

    // Writes the map's diagnostic dump (address, size, bit count, first clear
    // bit, then the bits as 0/1 characters, 64 to a line) to out.
    void Dump(std::ostream& out) const;

private:
    friend class ZEME_BlockCache;
    friend class ZEME_BlockDescriptor;

    static uint32_t SizeFor(uint32_t bits);
    void Init(uint32_t bits);
    void Set(int32_t i);
    void Clear(int32_t i);
    uint32_t* Words() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* Words() const { return reinterpret_cast<const uint32_t*>(this + 1); }

    uint32_t m_size = 0;
    int32_t m_bit_count = 0;
    int32_t m_first_clear = 0;
    // The ceil(bit count / 32) bit words follow the object in the block.
};

// Head of one block: its neighbours in the cache's chain, its owner, its
// count of items in use and the bounds of its item area.
class ZEME_BlockDescriptor {
public:
    ZEME_BlockDescriptor* Next() const { return m_next; }
    ZEME_BlockDescriptor* Previous() const { return m_previous; }
    ZEME_BlockCache* Cache() const { return m_cache; }
    uint32_t ItemsUsed() const { return m_items_used; }
    // First byte of the first item, and the byte just past the last item.
    const unsigned char* FirstItem() const { return m_first_item; }
    const unsigned char* EndOfItems() const { return m_end_of_items; }
    const ZEME_BlockBitMap& BitMap() const { return *m_bitmap; }

    // Writes the block's diagnostic dump (address, items used, its bit map).
    void Dump(std::ostream& out) const;

private:
    friend class ZEME_BlockCache;

    ZEME_BlockDescriptor* m_next = nullptr;
    ZEME_BlockDescriptor* m_previous = nullptr;
    ZEME_BlockCache* m_cache = nullptr;
    uint32_t m_items_used = 0;
    unsigned char* m_first_item = nullptr;
    unsigned char* m_end_of_items = nullptr;
    ZEME_BlockBitMap* m_bitmap = nullptr;
    uint64_t m_sequence = 0;  // creation order, for the free-block index
};

class ZEME_BlockCache {
public:
    // An empty cache (no block) for items of itemSize bytes, itemsPerBlock
    // items to a block. Either size may be 0 until the first allocation.
    ZEME_BlockCache(unsigned itemSize, unsigned itemsPerBlock);
    // Frees every block; items still in use become invalid.
    ~ZEME_BlockCache();
    ZEME_BlockCache(const ZEME_BlockCache&) = delete;
    ZEME_BlockCache& operator=(const ZEME_BlockCache&) = delete;

    unsigned ItemSize() const { return m_item_size; }
    unsigned ItemsPerBlock() const { return m_items_per_block; }
    // Change a size; ignored once the cache holds a block.
    void ItemSize(unsigned size);
    void ItemsPerBlock(unsigned count);

    // Address of a free item (ItemSize() bytes, aligned as operator new
    // aligns when ItemSize() is a multiple of that alignment). Takes the
    // lowest free item of the first block in the chain that has one, else
    // creates a new block at the end of the chain. Returns null when either
    // size is 0. Throws std::bad_alloc when memory is exhausted.
    void* AllocateItem();
    // Releases an item: 1 when p was an item of this cache (at an exact item
    // boundary) and is now free, 0 when it is not (nothing changes then).
    // The block is freed when its last item is released.
    int DeallocateItem(void* p);
    // 1 when p lies inside the item area of one of the cache's blocks.
    int IsInCache(const void* p) const;

    // Number of blocks, first and last block of the chain (null when none),
    // and the number of items in use over all blocks.
    uint32_t BlockCount() const { return m_block_count; }
    const ZEME_BlockDescriptor* FirstBlock() const { return m_first; }
    const ZEME_BlockDescriptor* LastBlock() const { return m_last; }
    uint64_t ItemsInUse() const;

    // Diagnostic dump: sizes, block count, each block numbered from 1, and
    // the total of items in use. Dump() writes to the standard output.
    void Dump() const;
    void Dump(std::ostream& out) const;

private:
    struct Index;
    ZEME_BlockDescriptor* FindBlock(const void* p) const;
    ZEME_BlockDescriptor* NewBlock();
    void FreeBlock(ZEME_BlockDescriptor* block);

    ZEME_BlockDescriptor* m_first = nullptr;
    ZEME_BlockDescriptor* m_last = nullptr;
    uint32_t m_block_count = 0;
    unsigned m_item_size;
    unsigned m_items_per_block;
    uint64_t m_next_sequence = 0;
    Index* m_index = nullptr;  // address and free-block lookup, built lazily
    // The memory of the last freed block, kept for the next new block of the
    // same size, so that a cache whose use goes up and down around a block
    // boundary does not return memory to the system and fault it in again.
    void* m_spare = nullptr;
    std::size_t m_spare_bytes = 0;
};

// The process-wide cache that serves ZELI_List entries. It starts with both
// sizes 0: ZELI_List::SetCacheSize sets them.
ZEME_BlockCache& zeme_list_entry_cache();

// The process-wide cache that serves ZEST_String objects. It starts with both
// sizes 0: ZEST_String::SetCacheSize sets them.
//
// Both process-wide caches live until the process ends, so that lists and
// strings destroyed during exit can still return their items to them.
ZEME_BlockCache& zeme_string_cache();
