// Syntax-tree nodes: the process-wide node pool and the operations that
// build, copy, release, search and read trees.
#include "zepr_tree.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "zeex_exception.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zeut_msgids.h"

namespace {

// Bytes of a node with room for n children (at least one slot, so that a
// leaf's 64-bit value fits).
constexpr std::size_t NodeBytes(unsigned n)
{
    return offsetof(zepr_tree, first_child) + sizeof(zepr_tree*) * (n > 0 ? n : 1);
}

constexpr std::size_t kSlotBytes = NodeBytes(ZEPR_TreeOps::kPoolChildren);

// The node pool: 500 slots of static storage, so it exists from the loading
// of the library to its unloading. `g_search_start` is the lowest slot that
// may be free: every slot below it is in use.
struct alignas(zepr_tree) Slot {
    unsigned char bytes[kSlotBytes];
};
Slot g_pool[ZEPR_TreeOps::kPoolSlots];
bool g_in_use[ZEPR_TreeOps::kPoolSlots];
int g_free = ZEPR_TreeOps::kPoolSlots;
int g_search_start = 0;

zepr_tree* TakeNode(unsigned children)
{
    void* memory = nullptr;
    std::size_t bytes;
    if (g_free > 0 && children <= ZEPR_TreeOps::kPoolChildren) {
        int i = g_search_start;
        while (g_in_use[i])
            ++i;
        g_in_use[i] = true;
        --g_free;
        g_search_start = i + 1;
        memory = g_pool[i].bytes;
        bytes = kSlotBytes;
    } else {
        bytes = NodeBytes(children);
        memory = ::operator new(bytes);
    }
    std::memset(memory, 0, bytes);
    return static_cast<zepr_tree*>(memory);
}

zepr_tree* TakeHeapNode(unsigned children)
{
    const std::size_t bytes = NodeBytes(children);
    void* memory = ::operator new(bytes);
    std::memset(memory, 0, bytes);
    return static_cast<zepr_tree*>(memory);
}

int PoolIndex(const zepr_tree* node)
{
    const auto* p = reinterpret_cast<const unsigned char*>(node);
    const auto* first = g_pool[0].bytes;
    const auto* end = first + sizeof(g_pool);
    if (p < first || p >= end)
        return -1;
    return static_cast<int>((p - first) / sizeof(Slot));
}

void GiveBack(zepr_tree* node)
{
    const int i = PoolIndex(node);
    if (i < 0) {
        ::operator delete(static_cast<void*>(node));
        return;
    }
    g_in_use[i] = false;
    ++g_free;
    if (i < g_search_start)
        g_search_start = i;
}

// Text of a string leaf as a floating number, as the library's text-to-double
// conversion reads it: trailing blanks ignored, empty text 0; text that is
// not a number signals message 7037 with the text and throws its status.
double LeafTextToDouble(const ZEST_String& text)
{
    ZEST_String copy(text);
    copy.TrimTrailing();
    if (copy.IsEmpty())
        return 0.0;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.Text(), &end);
    if (end == copy.Text() || *end != '\0' || errno == ERANGE) {
        std::unique_ptr<ZEMM_Message> message(ZEMM_Message::NewMessage(ZEUT_MSG_NOT_A_FLOAT));
        message->AddArg(text);
        message.release()->Signal();
        throw ZEEX_Exception(ZEUT_MSG_NOT_A_FLOAT);
    }
    return value;
}

int32_t TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

zepr_tree* ZEPR_TreeOps::Build_node(zepr_tree** out, unsigned n)
{
    if (n > UINT16_MAX) {
        // The count is 16 bits wide: a longer list is refused as a
        // statement too large to hold.
        ZEMM_Message::InitSignal(ZEUT_MSG_NESTED_TOO_DEEP);
        throw ZEEX_Warning(ZEUT_MSG_NESTED_TOO_DEEP);
    }
    zepr_tree* node = TakeNode(n);
    node->count = static_cast<uint16_t>(n);
    if (out)
        *out = node;
    return node;
}

zepr_tree* ZEPR_TreeOps::Build_leaf(zepr_tree** out, uint16_t type)
{
    zepr_tree* leaf = TakeNode(0);
    leaf->count = type;
    if (type == ZEPR_LEAF_STRING) {
        try {
            leaf->string_value = new ZEST_String;
        } catch (...) {
            GiveBack(leaf);
            throw;
        }
    }
    if (out)
        *out = leaf;
    return leaf;
}

void ZEPR_TreeOps::Release_tree(zepr_tree* tree)
{
    // Without recursion, so that a tree of any depth (a chain of a hundred
    // thousand ORs nests as deep) is released. A node's children are taken
    // over before the node goes back; the stack holds the nodes still to
    // release.
    if (!tree)
        return;
    std::vector<zepr_tree*> stack;
    stack.push_back(tree);
    while (!stack.empty()) {
        zepr_tree* node = stack.back();
        stack.pop_back();
        if (node->IsLeaf()) {
            if (node->count == ZEPR_LEAF_STRING)
                delete node->string_value;
        } else {
            for (unsigned i = node->count; i > 0; --i)
                stack.push_back(node->Child(i - 1));
        }
        GiveBack(node);
    }
}

namespace {

// A heap copy of one node: a leaf with its value (a string copied), an
// interior node with room for its children and a count of 0 (the children
// are filled in and counted by the caller).
zepr_tree* CopyOne(const zepr_tree* tree)
{
    const unsigned children = tree->IsLeaf() ? 0 : tree->count;
    zepr_tree* copy = TakeHeapNode(children);
    copy->line = tree->line;
    copy->source_hash = tree->source_hash;
    copy->opcode = tree->opcode;
    if (!tree->IsLeaf())
        return copy;
    if (tree->count == ZEPR_LEAF_STRING) {
        try {
            copy->string_value = new ZEST_String(*tree->string_value);
        } catch (...) {
            GiveBack(copy);
            throw;
        }
    } else {
        std::memcpy(&copy->first_child, &tree->first_child, sizeof(double));
    }
    copy->count = tree->count;
    return copy;
}

}  // namespace

void ZEPR_TreeOps::Copy_tree(zepr_tree** out, const zepr_tree* tree)
{
    // Without recursion (see Release_tree). Each interior copy counts only
    // the children copied so far, so a copy that fails half-way is released
    // whole and nothing leaks.
    *out = nullptr;
    if (!tree)
        return;
    struct Frame {
        const zepr_tree* from;
        zepr_tree* to;
    };
    zepr_tree* root = CopyOne(tree);
    try {
        std::vector<Frame> stack;
        if (!tree->IsLeaf())
            stack.push_back({tree, root});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const unsigned i = f.to->count;
            if (i == f.from->count) {
                stack.pop_back();
                continue;
            }
            const zepr_tree* child = f.from->Child(i);
            zepr_tree* copy = CopyOne(child);
            f.to->Child(i) = copy;
            f.to->count = static_cast<uint16_t>(i + 1);
            if (!child->IsLeaf())
                stack.push_back({child, copy});
        }
    } catch (...) {
        Release_tree(root);
        throw;
    }
    *out = root;
}

zepr_tree* ZEPR_TreeOps::Find_opcode(zepr_tree* tree, int32_t opcode)
{
    // Pre-order without recursion: children are stacked last first.
    std::vector<zepr_tree*> stack;
    if (tree)
        stack.push_back(tree);
    while (!stack.empty()) {
        zepr_tree* node = stack.back();
        stack.pop_back();
        if (node->opcode == opcode)
            return node;
        if (!node->IsLeaf())
            for (unsigned i = node->count; i > 0; --i)
                stack.push_back(node->Child(i - 1));
    }
    return nullptr;
}

void ZEPR_TreeOps::Get_leaf(const zepr_tree* tree, ZEST_String& out)
{
    char text[64];
    if (!tree || !tree->IsLeaf()) {
        out = "";
        return;
    }
    switch (tree->count) {
    case ZEPR_LEAF_INT:
        std::snprintf(text, sizeof text, "%d", tree->int_value);
        out = text;
        break;
    case ZEPR_LEAF_FLOAT:
        std::snprintf(text, sizeof text, "%.2f", tree->float_value);
        out = text;
        break;
    case ZEPR_LEAF_STRING: out = *tree->string_value; break;
    default: out = ""; break;
    }
}

void ZEPR_TreeOps::Get_leaf(const zepr_tree* tree, int32_t* out)
{
    // Every int32_t is exact as a double, so an integer leaf comes back as it is.
    double value = 0.0;
    Get_leaf(tree, &value);
    *out = TruncateToInt(value);
}

void ZEPR_TreeOps::Get_leaf(const zepr_tree* tree, double* out)
{
    *out = 0.0;
    if (!tree || !tree->IsLeaf())
        return;
    switch (tree->count) {
    case ZEPR_LEAF_INT: *out = tree->int_value; break;
    case ZEPR_LEAF_FLOAT: *out = tree->float_value; break;
    case ZEPR_LEAF_STRING: *out = LeafTextToDouble(*tree->string_value); break;
    default: break;
    }
}

int ZEPR_TreeOps::Pool_free()
{
    return g_free;
}

bool ZEPR_TreeOps::Is_pool_node(const zepr_tree* tree)
{
    return PoolIndex(tree) >= 0;
}
