// Making the pages of a fresh block at once. The first write to each page of
// new memory costs a page fault, which is dear on a loaded or virtual
// machine; a caller about to fill a large block asks for all its pages in
// one call instead.
#pragma once

#include <cstddef>

// Makes the whole pages inside [start, start + bytes) present and writable
// now. Advice only: nothing happens for a block under 64 KB (a few faults
// cost less than the call) or where the system lacks the call, and the block
// works the same either way.
void zeme_make_pages(void* start, std::size_t bytes);
