// Helpers shared by rule loading, the binary rule files and the intrinsics
// (not exported): the checks of assignment targets, the binary file in
// progress, and the check of a binary rule file image that the fuzz target
// drives. Popped operands are owned by zekb::Held (zekb_exec.h).
#pragma once

#include <string_view>
#include <vector>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "zekb_engine.h"
#include "zekb_exec.h"
#include "zekb_grammar_tables.h"
#include "zekb_msgids.h"
#include "zekb_var.h"

class ZEST_String;
struct zepr_tree;
struct zekb_depends_s;

namespace zekb {

// Whether child i of a node with this opcode must be a variable reference
// (ZEKB_OP_VARIABLE): the targets of assignments, of ++ / -- and of the
// intrinsics that write into a variable. The interpreter takes them as
// references without looking; a tree that holds anything else there is
// refused when it is built (Check_targets) and when a binary rule file is
// read.
bool Is_target_child(int32_t opcode, unsigned i);

// Whether the recorded ON EXIT statement was recorded in restricted mode:
// it then runs restricted whenever it runs.
extern bool g_exit_restricted;

// The statements the optimizer has made do nothing (PRINT, DEBUG,
// LOAD_BUFFER, UNLOAD_BUFFER) since the count was last set to 0: COMPILE
// tells how many of them its binary file leaves out.
extern long g_statements_left_out;

// Signals 8124 and throws when a node of tree holds something other than a
// variable reference where Is_target_child wants one.
void Check_targets(const zepr_tree* tree);

// Makes every numeric literal of 2147483648 or more that the scanner left
// as an integer leaf (its unsigned 32 bits) a floating-point leaf of its
// value, so that it evaluates, folds and compiles to the number written;
// an integer leaf then always holds a signed int. Left as they are: the
// 2147483648 of -2147483648 (that int), declared sizes and the line and
// step counts of the debugger's commands, which read the unsigned value.
void Widen_literals(zepr_tree* tree);

// ---- The binary file in progress (zekb_binary.cpp), beside the engine's
// own operations on it.
// Takes over an open output stream for COMPILE.
void Binary_attach(FILE* out, const ZEST_String& name);
// Appends a directory entry for the tree written next.
void Binary_note_entry(const ZEST_String& name);
long Binary_entries();
// Flushes, syncs and closes the output: 8024 when that fails, unless
// ignore_errors.
void Binary_close(bool ignore_errors);
// The directory read by Read_binary_header.
long Binary_directory_size();
std::string_view Binary_entry_name(long i);
// The tree of entry i (a tree that cannot be read: 8031).
zepr_tree* Binary_read_entry(long i);
// The definitions of the given directory entries are about to be read:
// their blocks come from one region (Binary_unprepare ends that; the
// region lives until its last definition is released).
void Binary_prepare(const std::vector<long>& entries);
void Binary_unprepare();
// Signals 8031 naming the file in progress and throws it.
[[noreturn]] void Binary_corrupt();
// Forgets the image and directory read.
void Binary_done();

// Whether nodes of opcode are ones the load's dependency analysis looks for:
// ON ENTRY, ON RETURN, ON MATCH, ON NOMATCH and DEPENDS ON RULE.
inline bool Is_dependency_mark(int32_t opcode)
{
    switch (opcode) {
    case ZEKB_OP_ON_NOMATCH:
    case ZEKB_OP_ON_MATCH:
    case ZEKB_OP_ON_ENTRY:
    case ZEKB_OP_ON_RETURN:
    case ZEKB_OP_DEPENDS_ON_RULE: return true;
    default: return false;
    }
}

// The number of nodes of a definition the binary reader made that
// Is_dependency_mark names, counted as it read them; -1 for any other tree.
// Given once: a later call gives -1.
long Binary_marks(const zepr_tree* definition);
// The same without taking it (Binary_marks still gives it).
long Binary_counted_marks(const zepr_tree* definition);

// A rule record's dependency entries, count of them zeroed: from the region
// of the binary load in progress while it has room, else allocated. Freed
// only with Free_depends (null allowed).
zekb_depends_s* New_depends(std::size_t count);
void Free_depends(zekb_depends_s* entries);
// The regions of binary loads that still hold records (each goes with its
// last record).
long Record_regions();

// Fills record's dependency entries and ON statements from body as
// Count_depends and Examine_tree do, in one walk (8042 beyond 32767
// entries). With marks >= 0, the number of such nodes in the body's
// definition (Binary_marks), the walk ends after the last of them.
void Analyse_body(zepr_tree* body, rule* record, long marks = -1);

// Releases a definition: one read from a binary file lives in a block of
// its own, any other is an ordinary tree.
void Release_definition(zepr_tree* tree);
// Whether a definition was read from a binary file (it has no source hash).
bool Binary_definition(const zepr_tree* tree);

// Reads a whole binary rule file image as a binary load does (header,
// directory, every tree), releasing what it builds. A corrupt image signals
// 8031 with name and throws ZEKBRuntimeError 8031. Used by the fuzz target.
void Check_binary_image(const unsigned char* data, std::size_t size, const char* name);

}  // namespace zekb
