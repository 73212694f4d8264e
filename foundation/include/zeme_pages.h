// Making the pages of a fresh block at once. The first write to each page of
// new memory costs a page fault, which is dear on a loaded or virtual
// machine (where the first touch of a page can cost more than the fault
// itself); a caller about to fill a large block asks for all its pages in
// one call instead, or takes a block on huge pages.
#pragma once

#include <cstddef>

// Makes the whole pages inside [start, start + bytes) present and writable
// now. Advice only: nothing happens for a block under 64 KB (a few faults
// cost less than the call) or where the system lacks the call, and the block
// works the same either way.
void zeme_make_pages(void* start, std::size_t bytes);

// A zeroed block of at least bytes mapped on its own, for a caller about to
// fill most of it. A large block lies on huge pages where the system offers
// them (one fault and one page to set up per 2 MB instead of one per 4 KB);
// the pages of any other are made at once (zeme_make_pages). Throws
// std::bad_alloc when there is no memory. Give it back with zeme_unmap_block
// and the same bytes.
void* zeme_map_block(std::size_t bytes);
void zeme_unmap_block(void* start, std::size_t bytes);
