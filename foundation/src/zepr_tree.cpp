// Syntax-tree nodes: the process-wide node pool and the operations that
// build, copy, release, search and read trees.
#include "zepr_tree.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "zeex_exception.h"
#include "zeex_signal.h"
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
    if (n > kMaxChildren)
        zeex_signal_throw(ZEUT_MSG_LIST_TOO_LONG, static_cast<unsigned long>(n), "?");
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

// Releasing needs no memory and no recursion, so that any tree can be
// released, also while memory is exhausted: the nodes still to finish form a
// stack linked through their line and source hash fields (8 bytes, aligned
// as a pointer), which a node being released no longer needs. An interior
// node stays on the stack while its children go, its count telling how many
// are left.
namespace {

zepr_tree* Link_of(const zepr_tree* node)
{
    zepr_tree* link;
    std::memcpy(&link, &node->line, sizeof link);
    return link;
}

void Set_link(zepr_tree* node, zepr_tree* link)
{
    static_assert(offsetof(zepr_tree, line) == 0 && offsetof(zepr_tree, source_hash) == 4 && sizeof(zepr_tree*) <= 8 &&
                  alignof(zepr_tree) >= alignof(zepr_tree*));
    std::memcpy(&node->line, &link, sizeof link);
}

}  // namespace

void ZEPR_TreeOps::Release_tree(zepr_tree* tree)
{
    if (!tree)
        return;
    Set_link(tree, nullptr);
    zepr_tree* top = tree;
    while (top) {
        if (!top->IsLeaf() && top->count > 0) {
            zepr_tree* child = top->Child(--top->count);
            if (child) {
                Set_link(child, top);
                top = child;
            }
            continue;
        }
        zepr_tree* node = top;
        top = Link_of(node);
        if (node->IsLeaf() && node->count == ZEPR_LEAF_STRING)
            delete node->string_value;
        GiveBack(node);
    }
}

namespace {

// A heap copy of one node: its fields and, for a leaf, its value (a string
// leaf gets a copy of its string). An interior copy starts with count 0 and
// no children: the count follows the children as they are filled in, so
// that Release_tree may see a partly made copy at any time.
zepr_tree* CopyOneNode(const zepr_tree* tree)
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
    *out = nullptr;
    if (!tree)
        return;
    // Interior nodes whose children are still to copy, each with its copy:
    // an explicit stack instead of recursion, so that the depth of a tree
    // never matters.
    std::vector<std::pair<const zepr_tree*, zepr_tree*>> pending;
    zepr_tree* root = CopyOneNode(tree);
    try {
        if (!tree->IsLeaf())
            pending.emplace_back(tree, root);
        while (!pending.empty()) {
            const auto [from, to] = pending.back();
            pending.pop_back();
            for (unsigned i = 0; i < from->count; ++i) {
                const zepr_tree* child = from->Child(i);
                zepr_tree* copy = CopyOneNode(child);
                to->Child(i) = copy;
                to->count = static_cast<uint16_t>(i + 1);
                if (!child->IsLeaf())
                    pending.emplace_back(child, copy);
            }
        }
    } catch (...) {
        Release_tree(root);
        throw;
    }
    *out = root;
}

zepr_tree* ZEPR_TreeOps::Find_opcode(zepr_tree* tree, int32_t opcode)
{
    // Pre-order with an explicit stack (children pushed last first). The
    // stack starts in a local array, enough for a statement's tree; a wider
    // or deeper tree moves it to the heap. The rule engine searches every
    // definition it loads, so the common search takes no memory.
    constexpr std::size_t kLocal = 128;
    zepr_tree* local[kLocal];
    std::vector<zepr_tree*> spilled;
    zepr_tree** pending = local;
    std::size_t capacity = kLocal;
    std::size_t top = 0;
    if (tree)
        pending[top++] = tree;
    while (top > 0) {
        zepr_tree* node = pending[--top];
        if (node->opcode == opcode)
            return node;
        if (node->IsLeaf())
            continue;
        if (capacity - top < node->count) {
            if (pending == local)
                spilled.assign(local, local + top);
            spilled.resize(std::max(2 * capacity, top + node->count));
            pending = spilled.data();
            capacity = spilled.size();
        }
        for (unsigned i = node->count; i-- > 0;)
            pending[top++] = node->Child(i);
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

void ZEPR_TreeOps::Get_count_leaf(const zepr_tree* tree, double* out)
{
    if (tree && tree->IsLeaf() && tree->count == ZEPR_LEAF_INT)
        *out = static_cast<uint32_t>(tree->int_value);
    else
        Get_leaf(tree, out);
}

void ZEPR_TreeOps::Get_count_leaf(const zepr_tree* tree, ZEST_String& out)
{
    if (tree && tree->IsLeaf() && tree->count == ZEPR_LEAF_INT)
        out = std::to_string(static_cast<uint32_t>(tree->int_value)).c_str();
    else
        Get_leaf(tree, out);
}

int ZEPR_TreeOps::Pool_free()
{
    return g_free;
}

bool ZEPR_TreeOps::Is_pool_node(const zepr_tree* tree)
{
    return PoolIndex(tree) >= 0;
}
