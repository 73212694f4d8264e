// Binary rule files: compiled definitions that load without parsing.
//
// Layout of version 411, the one written (all fixed integers little-endian;
// "varint" is an unsigned LEB128 number of at most 64 bits, "zigzag" a
// signed one mapped 0, -1, 1, -2 ... to 0, 1, 2, 3 ... before it):
//   0  "ZEKB"                       4 bytes, no terminator
//   4  version 411                  signed 32-bit
//   8  directory entries            signed 32-bit
//  12  directory position           64-bit
//  20  the definition trees, one after another, each:
//        three varints: its node count, the child slots of its nodes (a
//        leaf and a node without children count one) and its string
//        leaves, so that the loader knows the memory of the whole tree
//        before it reads a node;
//        the nodes in pre-order, each beginning with a varint head: 0 an
//        integer leaf (zigzag value), 1 a float leaf (64-bit IEEE double),
//        2 a string leaf (varint index into the string table), 3 a leaf of
//        any other type (never loaded); 4 and above a node of opcode
//        head - 3, followed by its child count (varint), its line as the
//        zigzag difference from the line of the node before it in the tree
//        (the first from 0), and its children
//  directory: the string table (varint count; per string its byte count as
//        a varint and its bytes, each text once), then per entry the index
//        of its name in the string table and the position of its tree (both
//        varints)
//
// Version 410 files are still read:
//  20  the trees in pre-order: line (32), opcode (32, 0 for a leaf), then
//        for a node its child count (16, unsigned) and the children, for a
//        leaf its type (16: 1 integer, 2 float, 3 string) and its value
//        (32-bit signed, 64-bit IEEE double, or a 32-bit byte count and
//        that many bytes)
//  directory: per entry the name's byte count (32), the name, and the
//        position of its tree (64)
//
// Writing goes through a C stream; every write is checked (8024). Reading
// takes the whole file into memory in one read and decodes it from there:
// the file comes from outside the process, so every count, length, index,
// position and the nesting depth is checked against the image and against
// what the rule language can build, and anything that does not fit is a
// corrupt file (8031 naming it). One binary file is open at a time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string_view>
#include <string>
#include <unordered_map>
#include <vector>

#include "zekb_engine.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_rules_internal.h"
#include "zeme_pages.h"
#include "zepr_tree.h"
#include "zest_string.h"

namespace {

constexpr char kMagic[4] = {'Z', 'E', 'K', 'B'};
constexpr int32_t kVersion = 411;
constexpr int32_t kOldVersion = 410;
constexpr std::size_t kHeaderSize = 20;
// A tree nested deeper than any statement the parser accepts is corrupt.
constexpr int kMaxDepth = 2000;
// The fewest bytes a node takes (line, opcode, count or type).
constexpr std::size_t kMinNodeBytes = 10;
// The fewest bytes a directory entry takes (version 410, version 411).
constexpr std::size_t kMinEntryBytes = 12;
constexpr std::size_t kMinCompactEntryBytes = 2;
// The fewest bytes a node takes in version 411 (its head and one more).
constexpr std::size_t kMinCompactNodeBytes = 2;
// Heads of version 411 below the first opcode's.
constexpr uint64_t kHeadInt = 0;
constexpr uint64_t kHeadFloat = 1;
constexpr uint64_t kHeadString = 2;
constexpr uint64_t kHeadOtherLeaf = 3;
constexpr uint64_t kHeadOpcode = 4;  // head of opcode 1

// The bytes of a file being read: a block of its own, or a borrowed view.
class Image {
public:
    Image() = default;
    ~Image() { Release(); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Room for n bytes (std::bad_alloc when there is none). A large image
    // is mapped on huge pages or with its pages made at once
    // (zeme_map_block): not a page fault per page as the file is read into
    // it.
    unsigned char* Allocate(std::size_t n)
    {
        Release();
        if (n == 0)
            return nullptr;
        if (n >= kMapped) {
            m_data = static_cast<unsigned char*>(zeme_map_block(n));
            m_mapped = n;
        } else {
            m_data = static_cast<unsigned char*>(std::malloc(n));
            if (!m_data)
                throw std::bad_alloc();
        }
        m_owned = true;
        m_size = n;
        return m_data;
    }
    void Borrow(const unsigned char* data, std::size_t n)
    {
        Release();
        m_data = const_cast<unsigned char*>(data);
        m_size = n;
    }
    void Release()
    {
        if (m_owned && m_mapped)
            zeme_unmap_block(m_data, m_mapped);
        else if (m_owned)
            std::free(m_data);
        m_mapped = 0;
        m_data = nullptr;
        m_size = 0;
        m_owned = false;
    }
    // Keeps only the first n bytes.
    void Shorten(std::size_t n)
    {
        if (n < m_size)
            m_size = n;
    }
    const unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    static constexpr std::size_t kMapped = std::size_t{256} << 10;

    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;  // the bytes asked of zeme_map_block, 0 when allocated
    bool m_owned = false;
};

// The memory of the directory and the texts read: a large array is mapped
// on its own (zeme_map_block: huge pages, or its pages made at once) rather
// than taking a page fault per page as it is filled.
template <typename T>
struct Populated_allocator {
    using value_type = T;
    Populated_allocator() = default;
    template <typename U>
    Populated_allocator(const Populated_allocator<U>&)
    { }
    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedArray)
            return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(zeme_map_block(bytes));
    }
    void deallocate(T* p, std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedArray)
            ::operator delete(p);
        else
            zeme_unmap_block(p, bytes);
    }
    bool operator==(const Populated_allocator&) const { return true; }

private:
    static constexpr std::size_t kMappedArray = std::size_t{64} << 10;
};

// A directory entry: small, so that the directory of a large file takes few
// pages. A file written keeps the names apart (Binary_file::written).
struct Dir_entry {
    std::string_view name;  // read: a view of the image
    int64_t position = 0;
};

using Text_list = std::vector<std::string_view, Populated_allocator<std::string_view>>;

// The texts of a file being written, each once, by their index.
class String_table {
public:
    // The index of text, added when new.
    uint32_t Index(std::string_view text)
    {
        const auto found = m_index.find(text);
        if (found != m_index.end())
            return found->second;
        const auto index = static_cast<uint32_t>(m_texts.size());
        m_texts.emplace_back(text);
        m_index.emplace(m_texts.back(), index);
        return index;
    }
    const std::deque<std::string>& Texts() const { return m_texts; }
    void Clear()
    {
        m_index.clear();
        m_texts.clear();
    }

private:
    std::deque<std::string> m_texts;  // stable addresses for the keys
    std::unordered_map<std::string_view, uint32_t> m_index;
};

// The binary file in progress.
struct Binary_file {
    ZEST_String name;
    FILE* out = nullptr;
    Image image;
    // The version of the file read.
    int32_t version = kVersion;
    // Reading position in the image, and where the trees end (the
    // directory's position).
    std::size_t position = 0;
    std::size_t trees_end = 0;
    std::vector<Dir_entry, Populated_allocator<Dir_entry>> directory;
    std::vector<ZEST_String> written;  // the names of the entries written
    // Version 411: the string table of the file written, the texts of the
    // file read (views of the image).
    String_table strings;
    Text_list texts;
};

Binary_file g_file;

// ---- What a node of each opcode may hold: the shapes the grammar's
// productions build (generated with the parser tables), widened where the
// optimizer changes a node: a PRINT, DEBUG or buffer statement made a null
// statement keeps its operands, and an assignment of zero becomes a CLEAR
// of its target.

// What the reader of a version 411 tree checks of a node of one opcode.
struct Node_rule {
    uint16_t min_children = 0;
    uint16_t max_children = 0;
    uint8_t names = 0;  // ZEPR_NAMES_* bits
    uint8_t known = 0;  // 1 when some node may have the opcode
    uint8_t child_rules = 0;  // 1 when some child must be a name or a variable reference
    uint8_t mark = 0;  // 1 when zekb::Is_dependency_mark names the opcode
};

class Shape_table {
public:
    Shape_table()
        : m_shapes(zekb_grammar_tables.Shapes, zekb_grammar_tables.Shapes + zekb_grammar_tables.Max_opcode + 1)
    {
        for (int32_t op : {ZEKB_OP_PRINT, ZEKB_OP_DEBUG, ZEKB_OP_LOAD_BUFFER, ZEKB_OP_UNLOAD_BUFFER})
            Widen(ZEKB_OP_NULL_STATEMENT, m_shapes[op]);
        zepr_node_shape cleared = m_shapes[ZEKB_OP_ASSIGN];
        cleared.Min_children = cleared.Max_children = 1;
        Widen(ZEKB_OP_CLEAR, cleared);
        // Which children of each opcode must be variable references
        // (zekb::Is_target_child), as a bit per child for the first
        // kTargetScan; an opcode with more children asks for the others.
        m_targets.assign(m_shapes.size(), 0);
        m_wide.assign(m_shapes.size(), 0);
        for (std::size_t op = 0; op < m_shapes.size(); ++op) {
            const unsigned children = m_shapes[op].Max_children;
            for (unsigned i = 0; i < children && i < kTargetScan; ++i)
                if (zekb::Is_target_child(static_cast<int32_t>(op), i))
                    m_targets[op] |= uint64_t{1} << i;
            m_wide[op] = children > kTargetScan ? 1 : 0;
        }
        m_rules.resize(m_shapes.size());
        for (std::size_t op = 0; op < m_shapes.size(); ++op) {
            Node_rule& rule = m_rules[op];
            rule.min_children = m_shapes[op].Min_children;
            rule.max_children = m_shapes[op].Max_children;
            rule.names = m_shapes[op].Names;
            rule.known = op > 0 && m_shapes[op].Known ? 1 : 0;
            // Whether some child must be a name or a variable reference.
            rule.child_rules = (m_shapes[op].Names != 0 || m_targets[op] != 0 || m_wide[op]) ? 1 : 0;
            rule.mark = zekb::Is_dependency_mark(static_cast<int32_t>(op)) ? 1 : 0;
        }
    }
    // The rules of the nodes by opcode, Opcodes() of them (those of an
    // opcode no node has say so).
    const Node_rule* Rules() const { return m_rules.data(); }
    uint64_t Opcodes() const { return m_rules.size(); }
    // The shape of opcode's nodes; null for an opcode no node has.
    const zepr_node_shape* Find(int32_t opcode) const
    {
        if (opcode < 0 || opcode >= static_cast<int32_t>(m_shapes.size()) || !m_shapes[opcode].Known)
            return nullptr;
        return &m_shapes[opcode];
    }
    // Whether child i of a node of an opcode that Find knows must be a
    // variable reference (zekb::Is_target_child).
    bool Is_target(int32_t opcode, unsigned i) const
    {
        const auto op = static_cast<std::size_t>(opcode);
        if (i < kTargetScan)
            return (m_targets[op] >> i) & 1;
        return m_wide[op] && zekb::Is_target_child(opcode, i);
    }

private:
    // Lets op's nodes also have the shape other.
    void Widen(int32_t op, const zepr_node_shape& other)
    {
        zepr_node_shape& s = m_shapes[op];
        s.Min_children = std::min(s.Min_children, other.Min_children);
        s.Max_children = std::max(s.Max_children, other.Max_children);
        s.Names = Common_names(s, other);
    }
    // The children that are string leaves in both shapes.
    static uint8_t Common_names(const zepr_node_shape& a, const zepr_node_shape& b)
    {
        auto expand = [](const zepr_node_shape& s) -> uint8_t {
            if (s.Max_children == 0 || (s.Names & ZEPR_NAMES_ALL))
                return ZEPR_NAMES_ALL | ZEPR_NAMES_FIRST | ZEPR_NAMES_LAST;
            return s.Names;
        };
        const uint8_t both = expand(a) & expand(b);
        return (both & ZEPR_NAMES_ALL) ? uint8_t{ZEPR_NAMES_ALL} : both;
    }

    // The children of an opcode whose target bits are kept.
    static constexpr unsigned kTargetScan = 64;

    std::vector<zepr_node_shape> m_shapes;
    std::vector<uint64_t> m_targets;
    std::vector<uint8_t> m_wide;
    std::vector<Node_rule> m_rules;
};

const Shape_table& Shapes()
{
    static const Shape_table table;
    return table;
}

// ---- Little-endian encoding.

void Put32(std::string& out, uint32_t v)
{
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.append(b, 4);
}

void Put64(std::string& out, uint64_t v)
{
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

uint16_t Get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Get64(const unsigned char* p)
{
    return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}

void Put_varint(std::string& out, uint64_t v)
{
    while (v >= 0x80) {
        out += static_cast<char>(v | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

uint64_t Zigzag(int64_t v)
{
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

int64_t Unzigzag(uint64_t v)
{
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// What the loader needs to know of a tree before it reads its nodes.
struct Tree_counts {
    uint64_t nodes = 0;
    uint64_t slots = 0;  // child slots: a leaf or a node without children counts one
    uint64_t strings = 0;
};

void Count(const zepr_tree* tree, Tree_counts& counts)
{
    ++counts.nodes;
    if (tree->IsLeaf()) {
        ++counts.slots;
        if (tree->count == ZEPR_LEAF_STRING)
            ++counts.strings;
        return;
    }
    counts.slots += tree->count > 0 ? tree->count : 1;
    for (unsigned i = 0; i < tree->count; ++i)
        Count(tree->Child(i), counts);
}

// Appends tree's nodes in pre-order; line is the line of the node written
// before.
void Encode(std::string& out, const zepr_tree* tree, uint32_t& line, String_table& strings)
{
    if (!tree->IsLeaf()) {
        Put_varint(out, static_cast<uint64_t>(tree->opcode) - 1 + kHeadOpcode);
        Put_varint(out, tree->count);
        Put_varint(out, Zigzag(static_cast<int32_t>(tree->line - line)));
        line = tree->line;
        for (unsigned i = 0; i < tree->count; ++i)
            Encode(out, tree->Child(i), line, strings);
        return;
    }
    switch (tree->count) {
    case ZEPR_LEAF_INT:
        Put_varint(out, kHeadInt);
        Put_varint(out, Zigzag(tree->int_value));
        break;
    case ZEPR_LEAF_FLOAT: {
        Put_varint(out, kHeadFloat);
        uint64_t bits = 0;
        std::memcpy(&bits, &tree->float_value, sizeof(bits));
        Put64(out, bits);
        break;
    }
    case ZEPR_LEAF_STRING:
        Put_varint(out, kHeadString);
        Put_varint(out, strings.Index(tree->string_value->View()));
        break;
    default: Put_varint(out, kHeadOtherLeaf); break;
    }
}

// ---- Reading.

[[noreturn]] void Corrupt()
{
    zekb::Fail(ZEKB_MSG_BAD_BINARY, g_file.name);
}

// ---- Definitions read from a file live in one block each: the nodes and
// their strings, in pre-order. A whole knowledge base then takes a few
// thousand allocations instead of one or two per node, and dropping it
// frees as few blocks. The rule table releases them with
// zekb::Release_definition.

constexpr std::size_t kAlign = 8;
static_assert(alignof(zepr_tree) <= kAlign && alignof(ZEST_String) <= kAlign);

constexpr std::size_t Round(std::size_t n)
{
    return (n + kAlign - 1) & ~(kAlign - 1);
}

constexpr std::size_t Node_bytes(unsigned children)
{
    return Round(offsetof(zepr_tree, first_child) + sizeof(zepr_tree*) * (children > 0 ? children : 1));
}

constexpr std::size_t kStringBytes = Round(sizeof(ZEST_String));

// The blocks of the definitions one load reads, in one region: one
// allocation instead of one per definition, and a large region on huge
// pages where the system offers them, so that loading a large file takes
// few page faults. The region goes when its last definition is released.
//
// The string leaves of the load's definitions share one string per text of
// the file (the file holds each text once): the strings lie at the end of
// the region, made when a leaf first needs them, and nobody writes to a
// loaded definition's strings.
struct Arena {
    unsigned char* start = nullptr;  // the region
    std::size_t bytes = 0;
    std::size_t used = 0;  // given to blocks so far
    unsigned char* base = nullptr;  // what was mapped
    std::size_t length = 0;  // bytes asked of zeme_map_block at base
    long live = 0;  // blocks not yet released
    // The shared strings: room for one per text at strings, those made so
    // far by text index in shared (after the strings, in the region's
    // mapped memory, which starts zeroed).
    unsigned char* strings = nullptr;
    std::size_t texts = 0;
    ZEST_String** shared = nullptr;

    bool Is_shared(const void* p) const
    {
        const auto* c = static_cast<const unsigned char*>(p);
        return strings && c >= strings && c < strings + texts * Round(sizeof(ZEST_String));
    }
};

// The regions alive.
std::vector<Arena*>& Arenas()
{
    static std::vector<Arena*> arenas;
    return arenas;
}

// A region is mapped on its own (zeme_map_block): on huge pages where the
// system offers them, so that writing the blocks takes few page faults.
Arena* New_arena(std::size_t bytes)
{
    auto arena = std::make_unique<Arena>();
    Arenas().reserve(Arenas().size() + 1);
    arena->base = static_cast<unsigned char*>(zeme_map_block(bytes));
    arena->length = bytes;
    arena->start = arena->base;
    arena->bytes = bytes;
    Arenas().push_back(arena.get());
    return arena.release();
}

void Free_arena(Arena* arena)
{
    for (std::size_t i = 0; i < arena->texts; ++i)
        if (ZEST_String* text = arena->shared[i])
            text->~ZEST_String();
    zeme_unmap_block(arena->base, arena->length);
    auto& arenas = Arenas();
    arenas.erase(std::find(arenas.begin(), arenas.end(), arena));
    delete arena;
}

// The region whose blocks hold p, or null.
Arena* Arena_of(const void* p)
{
    const auto* c = static_cast<const unsigned char*>(p);
    for (Arena* arena : Arenas())
        if (c >= arena->start && c < arena->start + arena->bytes)
            return arena;
    return nullptr;
}

// The region the blocks of the load in progress come from (null: each
// block is allocated on its own).
Arena* g_arena = nullptr;

// In front of each block in a region: what releasing the definition needs
// to know of it (a block allocated on its own is found in Blocks()).
struct Block_head {
    std::size_t bytes;  // the block's, after the head
    long marks;  // as Block::marks
    bool shared_strings;  // as Block::shared_strings
};

constexpr std::size_t kHeadBytes = Round(sizeof(Block_head));

Block_head* Head_of(const zepr_tree* root)
{
    return reinterpret_cast<Block_head*>(const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(root)) -
                                         kHeadBytes);
}

// Whether the load's region has room for a block of bytes and its head.
bool Region_room(std::size_t bytes)
{
    return g_arena && g_arena->bytes - g_arena->used >= kHeadBytes + bytes;
}

// Room for a block of bytes: from the load's region while it has room (with
// a head in front), else allocated; arena is set to the region it came from.
unsigned char* Block_memory(std::size_t bytes, Arena*& arena)
{
    if (Region_room(bytes)) {
        arena = g_arena;
        unsigned char* p = g_arena->start + g_arena->used + kHeadBytes;
        g_arena->used += kHeadBytes + bytes;
        ++g_arena->live;
        return p;
    }
    arena = nullptr;
    auto* p = static_cast<unsigned char*>(std::malloc(bytes));
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Gives a block's memory back (to its region, which goes with its last block).
void Free_block_memory(unsigned char* start, Arena* arena)
{
    if (!arena) {
        std::free(start);
        return;
    }
    if (--arena->live == 0) {
        if (arena == g_arena)
            g_arena = nullptr;
        Free_arena(arena);
    }
}

struct Block {
    unsigned char* start;
    std::size_t bytes;
    // The tree's nodes that zekb::Is_dependency_mark names, as the reader
    // counted them; -1 when not counted or already taken (Binary_marks).
    long marks = -1;
    Arena* arena = nullptr;  // the load's region the block lies in, or null
    // Every string of the tree is one the region shares: nothing of the
    // block needs releasing but its memory (nobody puts anything into a
    // loaded definition).
    bool shared_strings = false;
};

// The blocks of the definitions alive, by their root node.
std::unordered_map<const zepr_tree*, Block>& Blocks()
{
    static std::unordered_map<const zepr_tree*, Block> blocks;
    return blocks;
}

bool Inside(const Block& b, const void* p)
{
    const auto* c = static_cast<const unsigned char*>(p);
    return c >= b.start && c < b.start + b.bytes;
}

// Releases a tree of block b: its own nodes and strings in place, anything
// put into it later the usual way.
void Release_in(const Block& b, zepr_tree* tree)
{
    if (!tree)
        return;
    if (!Inside(b, tree)) {
        ZEPR_TreeOps::Release_tree(tree);
        return;
    }
    if (tree->IsLeaf()) {
        if (tree->count == ZEPR_LEAF_STRING && tree->string_value) {
            if (Inside(b, tree->string_value))
                tree->string_value->~ZEST_String();
            else if (!b.arena || !b.arena->Is_shared(tree->string_value))
                delete tree->string_value;
        }
        return;
    }
    for (unsigned i = 0; i < tree->count; ++i)
        Release_in(b, tree->Child(i));
}

// Decodes a tree of version 410 from the image: Measure checks it whole and counts the
// bytes it needs, Build then makes it in one block.
class Tree_reader {
public:
    Tree_reader(const Image& image, std::size_t position, std::size_t end)
        : m_data(image.data()), m_position(position), m_end(end)
    { }

    std::size_t Position() const { return m_position; }
    std::size_t Left() const { return m_end - m_position; }

    zepr_tree* Read()
    {
        const std::size_t start = m_position;
        m_bytes = 0;
        Measure(0);
        const std::size_t end = m_position;
        auto* block = static_cast<unsigned char*>(std::malloc(m_bytes));
        if (!block)
            throw std::bad_alloc();
        m_next = block;
        m_position = start;
        zepr_tree* root = nullptr;
        try {
            root = Build();
        } catch (...) {
            // Out of memory for a long text: the block goes as it is.
            std::free(block);
            throw;
        }
        m_position = end;
        try {
            Blocks().emplace(root, Block{block, m_bytes});
        } catch (...) {
            Release_in(Block{block, m_bytes}, root);
            std::free(block);
            throw;
        }
        return root;
    }

private:
    // What Measure found at a position: a string leaf, a variable
    // reference (ZEKB_OP_VARIABLE) or anything else.
    enum class Found { Name, Reference, Other };

    // Checks the node at the position and those below it, and adds the
    // bytes they take.
    Found Measure(int depth)
    {
        if (depth > kMaxDepth)
            Corrupt();
        Take(8);  // line, opcode
        const int32_t opcode = static_cast<int32_t>(Get32(m_data + m_position - 4));
        const uint16_t count = U16();
        if (opcode == 0) {
            m_bytes += Node_bytes(0);
            switch (count) {
            case ZEPR_LEAF_INT: Take(4); return Found::Other;
            case ZEPR_LEAF_FLOAT: Take(8); return Found::Other;
            case ZEPR_LEAF_STRING:
                Take(U32());
                m_bytes += kStringBytes;
                return Found::Name;
            default: Corrupt();
            }
        }
        const zepr_node_shape* shape = Shapes().Find(opcode);
        if (!shape || count < shape->Min_children || count > shape->Max_children ||
            static_cast<std::size_t>(count) * kMinNodeBytes > Left())
            Corrupt();
        m_bytes += Node_bytes(count);
        for (unsigned i = 0; i < count; ++i) {
            const Found found = Measure(depth + 1);
            const bool wanted = (shape->Names & ZEPR_NAMES_ALL) || ((shape->Names & ZEPR_NAMES_FIRST) && i == 0) ||
                ((shape->Names & ZEPR_NAMES_LAST) && i + 1u == count);
            if (wanted && found != Found::Name)
                Corrupt();
            if (zekb::Is_target_child(opcode, i) && found != Found::Reference)
                Corrupt();
        }
        return opcode == ZEKB_OP_VARIABLE ? Found::Reference : Found::Other;
    }

    void* Allot(std::size_t bytes)
    {
        void* p = m_next;
        m_next += bytes;
        return p;
    }

    // Makes the node that Measure checked (so its reads need no checks).
    zepr_tree* Build()
    {
        const unsigned char* p = m_data + m_position;
        const uint32_t line = Get32(p);
        const int32_t opcode = static_cast<int32_t>(Get32(p + 4));
        const uint16_t count = Get16(p + 8);
        m_position += 10;
        auto* node = static_cast<zepr_tree*>(Allot(Node_bytes(opcode == 0 ? 0 : count)));
        node->source_hash = 0;
        node->opcode = opcode;
        node->count = count;
        node->tag = 0;
        node->expression = 0;
        node->reference = 0;
        if (opcode != 0) {
            node->line = line;
            for (unsigned i = 0; i < count; ++i)
                node->Child(i) = Build();
            return node;
        }
        node->line = 0;
        p += 10;
        switch (count) {
        case ZEPR_LEAF_INT:
            node->int_value = static_cast<int32_t>(Get32(p));
            m_position += 4;
            break;
        case ZEPR_LEAF_FLOAT: {
            const uint64_t bits = Get64(p);
            std::memcpy(&node->float_value, &bits, sizeof(bits));
            m_position += 8;
            break;
        }
        default: {
            const uint32_t length = Get32(p);
            const char* text = reinterpret_cast<const char*>(p + 4);
            m_position += 4 + length;
            node->string_value = ::new (Allot(kStringBytes)) ZEST_String(std::string_view(text, length));
            break;
        }
        }
        return node;
    }

    const unsigned char* Take(std::size_t n)
    {
        if (n > Left())
            Corrupt();
        const unsigned char* p = m_data + m_position;
        m_position += n;
        return p;
    }
    uint16_t U16() { return Get16(Take(2)); }
    uint32_t U32() { return Get32(Take(4)); }
    uint64_t U64() { return Get64(Take(8)); }

    const unsigned char* m_data;
    std::size_t m_position;
    std::size_t m_end;
    std::size_t m_bytes = 0;
    unsigned char* m_next = nullptr;
};

// A varint read at p and the position after it.
struct Varint_read {
    uint64_t value;
    const unsigned char* next;
};

// The varint at p, before end. Running past end, more than ten bytes or a
// value beyond 64 bits is a corrupt file.
[[gnu::noinline]] Varint_read Long_varint(const unsigned char* p, const unsigned char* end)
{
    uint64_t value = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
        if (p >= end)
            Corrupt();
        const unsigned char byte = *p++;
        const uint64_t bits = byte & 0x7f;
        if (shift == 63 && bits > 1)
            Corrupt();
        value |= bits << shift;
        if (!(byte & 0x80))
            return {value, p};
    }
    Corrupt();
}

// A varint of the image at p, before end; p moves past it.
uint64_t Varint(const unsigned char* data, std::size_t& p, std::size_t end)
{
    const Varint_read read = Long_varint(data + p, data + end);
    p = static_cast<std::size_t>(read.next - data);
    return read.value;
}

// The varint at p, before end; p moves past it. Most are one byte, the
// heads of the higher opcodes two.
inline uint64_t Take_varint(const unsigned char*& p, const unsigned char* end)
{
    if (end - p >= 2) {
        if (p[0] < 0x80)
            return *p++;
        if (p[1] < 0x80) {
            const uint64_t value = (p[0] & 0x7fu) | (uint64_t{p[1]} << 7);
            p += 2;
            return value;
        }
    }
    const Varint_read read = Long_varint(p, end);
    p = read.next;
    return read.value;
}

// A node whose children the reader of a version 411 tree is reading.
struct Open_node {
    zepr_tree* node;
    const Node_rule* rule;
    uint32_t count;  // the children it has in the file
    uint32_t next;  // the children read so far
};

// The reader's stack of open nodes, kept from tree to tree of a load.
std::vector<Open_node> g_open_nodes;

// Decodes a tree of version 411 from the image in one pass: the counts in
// front of the tree size its block, and every node is checked as it is
// made. On a failure the nodes made so far are released with the block.
class Compact_reader {
public:
    Compact_reader(const Image& image, std::size_t position, std::size_t end, const Text_list& texts)
        : m_data(image.data()), m_position(position), m_end(end), m_texts(texts), m_shapes(Shapes())
    { }

    std::size_t Position() const { return m_position; }

    zepr_tree* Read()
    {
        const unsigned char* p = m_data + m_position;
        const unsigned char* const end = m_data + m_end;
        const uint64_t nodes = Take_varint(p, end);
        const uint64_t slots = Take_varint(p, end);
        const uint64_t strings = Take_varint(p, end);
        m_position = static_cast<std::size_t>(p - m_data);
        if (nodes == 0 || nodes > Left() / kMinCompactNodeBytes || slots < nodes || slots > 2 * nodes ||
            strings > nodes)
            Corrupt();
        // A block from the load's region shares the region's string of
        // each text of this file; any other holds its strings.
        const std::size_t node_bytes = static_cast<std::size_t>(nodes) * Node_bytes(0) +
            static_cast<std::size_t>(slots - nodes) * sizeof(zepr_tree*);
        const bool shared = g_arena && g_arena->strings && g_arena->texts == m_texts.size() && Region_room(node_bytes);
        const std::size_t bytes = node_bytes + (shared ? 0 : static_cast<std::size_t>(strings) * kStringBytes);
        Arena* arena = nullptr;
        m_block = Block_memory(bytes, arena);
        m_shared = shared ? arena : nullptr;
        zepr_tree* root = nullptr;
        try {
            const Counts left = Build({nodes, slots, strings}, root);
            if (left.nodes != 0 || left.slots != 0 || left.strings != 0)
                Corrupt();
            if (arena)
                *Head_of(root) = Block_head{bytes, static_cast<long>(m_marks), m_shared != nullptr};
            else
                Blocks().emplace(root, Block{m_block, bytes, static_cast<long>(m_marks), nullptr, false});
        } catch (...) {
            // The nodes made so far are a whole tree (a node counts only
            // the children it has).
            if (root)
                Release_in(Block{m_block, bytes, -1, arena}, root);
            Free_block_memory(m_block, arena);
            throw;
        }
        return root;
    }

private:
    // What the counts in front of the tree leave for the nodes not yet made.
    struct Counts {
        uint64_t nodes;
        uint64_t slots;
        uint64_t strings;
    };
    std::size_t Left() const { return m_end - m_position; }

    // Makes the nodes at the reading position into a tree at m_block, its
    // root in root as soon as it is made: a loop over the nodes in
    // pre-order, with the nodes whose children are being read on a stack.
    // Each node is checked as it is read and hung into its parent at once
    // (the parent then counts it), so that what was made is a whole tree
    // when a later check fails. Returns the counts left over.
    Counts Build(Counts left, zepr_tree*& root)
    {
        const unsigned char* p = m_data + m_position;
        const unsigned char* const end = m_data + m_end;
        unsigned char* next = m_block;
        const Node_rule* const rules = m_shapes.Rules();
        const uint64_t opcodes = m_shapes.Opcodes();
        const std::size_t texts = m_texts.size();
        Open_node* stack = g_open_nodes.data();
        std::size_t room = g_open_nodes.size();
        long top = -1;  // the innermost open node
        uint32_t line = 0;
        uint64_t marks = 0;
        for (;;) {
            if (top >= kMaxDepth)
                Corrupt();
            const uint64_t head = Take_varint(p, end);
            zepr_tree* node = reinterpret_cast<zepr_tree*>(next);
            const Node_rule* rule = nullptr;
            uint64_t count = 0;
            if (head >= kHeadOpcode) {
                const uint64_t code = head - kHeadOpcode + 1;
                count = Take_varint(p, end);
                const int64_t delta = Unzigzag(Take_varint(p, end));
                if (code >= opcodes)
                    Corrupt();
                rule = &rules[code];
                if (!rule->known || count < rule->min_children || count > rule->max_children ||
                    count * kMinCompactNodeBytes > static_cast<uint64_t>(end - p) || delta < INT32_MIN ||
                    delta > INT32_MAX)
                    Corrupt();
                const uint64_t slots = count > 0 ? count : 1;
                if (left.nodes == 0 || left.slots < slots)
                    Corrupt();
                --left.nodes;
                left.slots -= slots;
                next += Node_bytes(static_cast<unsigned>(count));
                line += static_cast<uint32_t>(static_cast<int32_t>(delta));
                Init_node(node, line, static_cast<int32_t>(code), 0);
                node->first_child = nullptr;
                marks += rule->mark;
            } else {
                if (left.nodes == 0 || left.slots == 0)
                    Corrupt();
                switch (head) {
                case kHeadInt: {
                    const int64_t value = Unzigzag(Take_varint(p, end));
                    if (value < INT32_MIN || value > INT32_MAX)
                        Corrupt();
                    next += Node_bytes(0);
                    Init_node(node, 0, 0, ZEPR_LEAF_INT);
                    node->first_child = nullptr;
                    node->int_value = static_cast<int32_t>(value);
                    break;
                }
                case kHeadFloat: {
                    if (end - p < 8)
                        Corrupt();
                    const uint64_t bits = Get64(p);
                    p += 8;
                    next += Node_bytes(0);
                    Init_node(node, 0, 0, ZEPR_LEAF_FLOAT);
                    std::memcpy(&node->float_value, &bits, sizeof(bits));
                    break;
                }
                case kHeadString: {
                    const uint64_t text = Take_varint(p, end);
                    if (text >= texts || left.strings == 0)
                        Corrupt();
                    --left.strings;
                    next += Node_bytes(0);
                    Init_node(node, 0, 0, ZEPR_LEAF_STRING);
                    const auto index = static_cast<std::size_t>(text);
                    if (m_shared) {
                        ZEST_String*& shared = m_shared->shared[index];
                        if (!shared)
                            shared = Make_text(m_shared->strings + index * kStringBytes, m_texts[index]);
                        node->string_value = shared;
                    } else {
                        // The leaf is not part of the tree until its string is made.
                        node->string_value = Make_text(next, m_texts[index]);
                        next += kStringBytes;
                    }
                    break;
                }
                default: Corrupt();
                }
                --left.nodes;
                --left.slots;
            }
            if (top < 0) {
                root = node;
            } else {
                Open_node& parent = stack[top];
                const uint32_t i = parent.next++;
                parent.node->Child(i) = node;
                parent.node->count = static_cast<uint16_t>(i + 1);
                if (parent.rule->child_rules)
                    Check_child(parent, i, node);
            }
            if (count > 0) {
                if (static_cast<std::size_t>(top + 1) == room) {
                    g_open_nodes.resize(room * 2 + 16);
                    stack = g_open_nodes.data();
                    room = g_open_nodes.size();
                }
                stack[++top] = Open_node{node, rule, static_cast<uint32_t>(count), 0};
                continue;
            }
            // A node without children completes the open nodes it was the
            // last child of.
            while (top >= 0 && stack[top].next == stack[top].count)
                --top;
            if (top < 0)
                break;
        }
        m_position = static_cast<std::size_t>(p - m_data);
        m_marks = marks;
        return left;
    }

    static void Init_node(zepr_tree* node, uint32_t line, int32_t opcode, uint16_t count)
    {
        node->line = line;
        node->source_hash = 0;
        node->opcode = opcode;
        node->count = count;
        node->tag = 0;
        node->expression = 0;
        node->reference = 0;
    }

    // Checks child i, just read, of an open node whose opcode asks for names
    // or variable references among its children.
    void Check_child(const Open_node& parent, uint32_t i, const zepr_tree* child) const
    {
        const uint8_t names = parent.rule->names;
        const bool wanted = (names & ZEPR_NAMES_ALL) || ((names & ZEPR_NAMES_FIRST) && i == 0) ||
            ((names & ZEPR_NAMES_LAST) && i + 1u == parent.count);
        if (wanted && !(child->IsLeaf() && child->count == ZEPR_LEAF_STRING))
            Corrupt();
        if (m_shapes.Is_target(parent.node->opcode, i) && child->opcode != ZEKB_OP_VARIABLE)
            Corrupt();
    }

    // A string of text made at room. The table's texts hold no zero byte
    // (Decode_directory), so the bytes are taken as they are.
    static ZEST_String* Make_text(void* room, std::string_view text)
    {
        auto* string = ::new (room) ZEST_String();
        try {
            string->Concatenate(text);
        } catch (...) {
            string->~ZEST_String();
            throw;
        }
        return string;
    }

    const unsigned char* m_data;
    std::size_t m_position;
    std::size_t m_end;
    const Text_list& m_texts;
    const Shape_table& m_shapes;
    Arena* m_shared = nullptr;  // the region whose strings the leaves share, or null
    uint64_t m_marks = 0;  // nodes made that zekb::Is_dependency_mark names
    unsigned char* m_block = nullptr;
};

// Reads the directory of a version 410 image from p, with count entries.
void Decode_old_directory(std::size_t p, int32_t count)
{
    const Image& image = g_file.image;
    const std::size_t size = image.size();
    if (static_cast<uint64_t>(count) > (size - p) / kMinEntryBytes)
        Corrupt();
    g_file.directory.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        if (size - p < 4)
            Corrupt();
        const uint32_t length = Get32(image.data() + p);
        p += 4;
        if (length > size - p || size - p - length < 8)
            Corrupt();
        Dir_entry entry;
        entry.name = std::string_view(reinterpret_cast<const char*>(image.data() + p), length);
        // A name ends at its first zero byte, as a string made of it would.
        entry.name = entry.name.substr(0, entry.name.find('\0'));
        p += length;
        entry.position = static_cast<int64_t>(Get64(image.data() + p));
        p += 8;
        // A tree lies between the header and the directory.
        if (entry.position < static_cast<int64_t>(kHeaderSize) ||
            entry.position >= static_cast<int64_t>(g_file.trees_end))
            Corrupt();
        g_file.directory.push_back(std::move(entry));
    }
    if (p != size)
        Corrupt();
}

// Reads the string table and the directory of a version 411 image from p,
// with count entries.
void Decode_directory(std::size_t p, int32_t count)
{
    const unsigned char* data = g_file.image.data();
    const std::size_t size = g_file.image.size();
    const uint64_t texts = Varint(data, p, size);
    if (texts > size - p || static_cast<uint64_t>(count) > (size - p) / kMinCompactEntryBytes)
        Corrupt();
    g_file.texts.reserve(static_cast<std::size_t>(texts));
    for (uint64_t i = 0; i < texts; ++i) {
        const uint64_t length = Varint(data, p, size);
        if (length > size - p)
            Corrupt();
        // A text ends at its first zero byte, as a string made of it would.
        std::string_view text(reinterpret_cast<const char*>(data + p), static_cast<std::size_t>(length));
        text = text.substr(0, text.find('\0'));
        g_file.texts.push_back(text);
        p += static_cast<std::size_t>(length);
    }
    g_file.directory.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t name = Varint(data, p, size);
        const uint64_t position = Varint(data, p, size);
        // A tree lies between the header and the directory.
        if (name >= g_file.texts.size() || position < kHeaderSize || position >= g_file.trees_end)
            Corrupt();
        Dir_entry entry;
        entry.name = g_file.texts[static_cast<std::size_t>(name)];
        entry.position = static_cast<int64_t>(position);
        g_file.directory.push_back(std::move(entry));
    }
    if (p != size)
        Corrupt();
}

// Whether an image without the magic is text, most likely rule source
// offered as a binary file: its first bytes hold neither a zero byte nor a
// control character but the blanks of text. A piece of the magic is not.
bool Is_text(const unsigned char* data, std::size_t size)
{
    if (size == 0 || std::memcmp(data, kMagic, std::min<std::size_t>(size, 4)) == 0)
        return false;
    constexpr std::size_t kLooked = 4096;
    for (std::size_t i = 0; i < std::min(size, kLooked); ++i)
        if (data[i] < 0x20 && data[i] != '\t' && data[i] != '\n' && data[i] != '\r' && data[i] != '\f')
            return false;
    return true;
}

// Reads the header and the directory of the image in g_file. Rule source
// and a file of another version are told apart from a damaged file (8129,
// 8128), so that the message says what to change.
void Decode_header()
{
    const Image& image = g_file.image;
    const std::size_t size = image.size();
    g_file.directory.clear();
    g_file.texts.clear();
    if (size < 4 || std::memcmp(image.data(), kMagic, 4) != 0) {
        if (Is_text(image.data(), size))
            zekb::Fail(ZEKB_MSG_SOURCE_AS_BINARY, g_file.name);
        Corrupt();
    }
    if (size < 8)
        Corrupt();
    const int32_t version = static_cast<int32_t>(Get32(image.data() + 4));
    if (version != kVersion && version != kOldVersion)
        zekb::Fail(ZEKB_MSG_BINARY_VERSION, g_file.name, static_cast<long>(version), static_cast<long>(kVersion),
                   static_cast<long>(kOldVersion));
    if (size < kHeaderSize)
        Corrupt();
    const int32_t count = static_cast<int32_t>(Get32(image.data() + 8));
    const uint64_t directory = Get64(image.data() + 12);
    if (count < 0 || directory < kHeaderSize || directory > size)
        Corrupt();
    g_file.version = version;
    g_file.trees_end = static_cast<std::size_t>(directory);
    if (version == kOldVersion)
        Decode_old_directory(g_file.trees_end, count);
    else
        Decode_directory(g_file.trees_end, count);
    // Room for a block of every tree of an old file, so that reading them
    // does not grow the table step by step (the blocks of a newer file lie
    // in the load's region, with a head each).
    if (version == kOldVersion)
        Blocks().reserve(Blocks().size() + g_file.directory.size());
    g_file.position = kHeaderSize;
}

long Decode_tree(zepr_tree** out)
{
    *out = nullptr;
    if (g_file.position > g_file.trees_end || g_file.trees_end - g_file.position < 4)
        return 0;
    if (g_file.version == kOldVersion) {
        Tree_reader reader(g_file.image, g_file.position, g_file.trees_end);
        *out = reader.Read();
        g_file.position = reader.Position();
        return 1;
    }
    Compact_reader reader(g_file.image, g_file.position, g_file.trees_end, g_file.texts);
    *out = reader.Read();
    g_file.position = reader.Position();
    return 1;
}

void Close_output()
{
    if (g_file.out) {
        std::fclose(g_file.out);
        g_file.out = nullptr;
    }
}

// After a write: a set error indicator closes the file and ends the work
// with 8024.
void Check_output()
{
    if (g_file.out && std::ferror(g_file.out)) {
        const int saved = errno ? errno : EIO;
        Close_output();
        errno = saved;
        ZEKB_Engine::Log_file_error(0, g_file.name);
    }
}

void Write_bytes(const std::string& bytes)
{
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), g_file.out);
    Check_output();
}

}  // namespace

// ---------------------------------------------------------------------------
// The engine's operations

void ZEKB_Engine::Open_binary(const ZEST_String& name, const char* mode)
{
    Close_output();
    g_file.name = name;
    g_file.image.Release();
    g_file.directory.clear();
    g_file.written.clear();
    g_file.position = g_file.trees_end = 0;
    if (mode[0] != 'r') {
        g_file.out = std::fopen(name.Text(), mode);
        if (!g_file.out)
            Log_file_error(0, name);
        return;
    }
    const int fd = open(name.Text(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Log_file_error(0, name);
    struct stat info { };
    bool ok = fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        ok = false;
        errno = EISDIR;
    }
    if (ok) {
        try {
            unsigned char* p = g_file.image.Allocate(static_cast<std::size_t>(info.st_size));
            std::size_t done = 0;
            while (ok && done < g_file.image.size()) {
                const ssize_t n = read(fd, p + done, g_file.image.size() - done);
                if (n > 0)
                    done += static_cast<std::size_t>(n);
                else if (n == 0)
                    // The file became shorter while it was read: what was
                    // read is checked like any file.
                    g_file.image.Shorten(done);
                else if (errno != EINTR)
                    ok = false;
            }
        } catch (...) {
            close(fd);
            throw;
        }
    }
    const int saved = errno;
    close(fd);
    if (!ok) {
        g_file.image.Release();
        errno = saved;
        Log_file_error(0, name);
    }
}

void ZEKB_Engine::Write_binary_header()
{
    std::string bytes(kMagic, 4);
    Put32(bytes, static_cast<uint32_t>(kVersion));
    Put32(bytes, 0);
    Put64(bytes, 0);
    g_file.directory.clear();
    g_file.written.clear();
    g_file.strings.Clear();
    Write_bytes(bytes);
}

void ZEKB_Engine::Write_binary(zepr_tree* tree)
{
    Tree_counts counts;
    Count(tree, counts);
    std::string bytes;
    Put_varint(bytes, counts.nodes);
    Put_varint(bytes, counts.slots);
    Put_varint(bytes, counts.strings);
    uint32_t line = 0;
    Encode(bytes, tree, line, g_file.strings);
    Write_bytes(bytes);
}

void ZEKB_Engine::Write_library()
{
    const off_t directory = ftello(g_file.out);
    if (directory < 0) {
        Close_output();
        Log_file_error(0, g_file.name);
    }
    std::string header;
    Put32(header, static_cast<uint32_t>(g_file.directory.size()));
    Put64(header, static_cast<uint64_t>(directory));
    if (fseeko(g_file.out, 8, SEEK_SET) != 0) {
        Close_output();
        Log_file_error(0, g_file.name);
    }
    Write_bytes(header);
    if (fseeko(g_file.out, 0, SEEK_END) != 0) {
        Close_output();
        Log_file_error(0, g_file.name);
    }
    // The names join the string table before it is written.
    std::vector<uint32_t> names;
    names.reserve(g_file.directory.size());
    for (const ZEST_String& name : g_file.written)
        names.push_back(g_file.strings.Index(name.View()));
    std::string entries;
    Put_varint(entries, g_file.strings.Texts().size());
    for (const std::string& text : g_file.strings.Texts()) {
        Put_varint(entries, text.size());
        entries += text;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        Put_varint(entries, names[i]);
        Put_varint(entries, static_cast<uint64_t>(g_file.directory[i].position));
    }
    g_file.strings.Clear();
    Write_bytes(entries);
}

void ZEKB_Engine::Read_binary_header()
{
    Decode_header();
}

long ZEKB_Engine::Read_binary(zepr_tree** out)
{
    return Decode_tree(out);
}

// ---------------------------------------------------------------------------
// Used by COMPILE and binary loading (zekb_rules.cpp)

namespace zekb {

// Takes over an open output stream as the binary file in progress.
void Binary_attach(FILE* out, const ZEST_String& name)
{
    Close_output();
    g_file.name = name;
    g_file.out = out;
    g_file.image.Release();
    g_file.directory.clear();
    g_file.written.clear();
    g_file.strings.Clear();
}

// Appends a directory entry for the tree about to be written at the
// current position.
void Binary_note_entry(const ZEST_String& name)
{
    const off_t position = ftello(g_file.out);
    if (position < 0) {
        Close_output();
        ZEKB_Engine::Log_file_error(0, g_file.name);
    }
    Dir_entry entry;
    entry.position = position;
    g_file.directory.push_back(entry);
    try {
        g_file.written.push_back(name);
    } catch (...) {
        g_file.directory.pop_back();
        throw;
    }
}

long Binary_entries()
{
    return static_cast<long>(g_file.directory.size());
}

// Closes the output; a failed close (data not written) ends with 8024
// unless ignore_errors is set.
void Binary_close(bool ignore_errors)
{
    if (!g_file.out)
        return;
    FILE* out = g_file.out;
    g_file.out = nullptr;
    const bool failed = std::fflush(out) != 0 || std::ferror(out) != 0 || fsync(fileno(out)) != 0;
    const int saved = errno;
    const bool close_failed = std::fclose(out) != 0;
    if ((failed || close_failed) && !ignore_errors) {
        errno = failed ? saved : errno;
        ZEKB_Engine::Log_file_error(0, g_file.name);
    }
}

// The directory of the file read last: names and tree positions.
long Binary_directory_size()
{
    return static_cast<long>(g_file.directory.size());
}

std::string_view Binary_entry_name(long i)
{
    return g_file.directory[static_cast<std::size_t>(i)].name;
}

// Reads the tree of directory entry i; a tree that cannot be read is a
// corrupt file.
zepr_tree* Binary_read_entry(long i)
{
    g_file.position = static_cast<std::size_t>(g_file.directory[static_cast<std::size_t>(i)].position);
    zepr_tree* tree = nullptr;
    if (!Decode_tree(&tree))
        Corrupt();
    return tree;
}

[[noreturn]] void Binary_corrupt()
{
    Corrupt();
}

// Forgets the image read.
void Binary_done()
{
    std::vector<Open_node>().swap(g_open_nodes);
    Text_list().swap(g_file.texts);
    g_file.image.Release();
    decltype(g_file.directory)().swap(g_file.directory);
    g_file.written.clear();
    g_file.position = g_file.trees_end = 0;
}

long Binary_marks(const zepr_tree* definition)
{
    if (definition && Arena_of(definition)) {
        Block_head* head = Head_of(definition);
        const long marks = head->marks;
        head->marks = -1;
        return marks;
    }
    auto& blocks = Blocks();
    const auto found = blocks.find(definition);
    if (found == blocks.end())
        return -1;
    const long marks = found->second.marks;
    found->second.marks = -1;
    return marks;
}

long Binary_counted_marks(const zepr_tree* definition)
{
    if (definition && Arena_of(definition))
        return Head_of(definition)->marks;
    const auto& blocks = Blocks();
    const auto found = blocks.find(definition);
    return found == blocks.end() ? -1 : found->second.marks;
}

bool Binary_definition(const zepr_tree* tree)
{
    return tree && (Arena_of(tree) || Blocks().count(tree) != 0);
}

void Release_definition(zepr_tree* tree)
{
    if (!tree)
        return;
    if (Arena* arena = Arena_of(tree)) {
        const Block_head head = *Head_of(tree);
        if (!head.shared_strings)
            Release_in(Block{reinterpret_cast<unsigned char*>(tree), head.bytes, -1, arena}, tree);
        Free_block_memory(reinterpret_cast<unsigned char*>(tree), arena);
        return;
    }
    auto& blocks = Blocks();
    const auto found = blocks.find(tree);
    if (found == blocks.end()) {
        ZEPR_TreeOps::Release_tree(tree);
        return;
    }
    const Block block = found->second;
    blocks.erase(found);
    if (!block.shared_strings)
        Release_in(block, tree);
    Free_block_memory(block.start, block.arena);
}

void Binary_prepare(const std::vector<long>& entries)
{
    Binary_unprepare();
    if (g_file.version != kVersion)
        return;
    // The three counts in front of each tree give its block's size; a
    // tree whose counts are out of bounds fails when it is read.
    const unsigned char* data = g_file.image.data();
    const std::size_t end = g_file.trees_end;
    // A varint without the checks' message (a fault is reported when the
    // tree is read); false when there is none.
    auto varint = [&](std::size_t& p, uint64_t& value) {
        value = 0;
        for (unsigned shift = 0; shift < 63 && p < end; shift += 7) {
            const unsigned char byte = data[p++];
            value |= uint64_t{byte & 0x7fu} << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    };
    // The trees of a sound file lie side by side, each node taking at least
    // kMinCompactNodeBytes: counts that claim more nodes in all than the
    // trees' bytes hold (entries that share or overlap a tree) come from a
    // damaged file, which gets no region sized from them.
    const uint64_t most_nodes = (end - kHeaderSize) / kMinCompactNodeBytes;
    uint64_t all_nodes = 0;
    std::size_t total = 0;
    for (long i : entries) {
        std::size_t p = static_cast<std::size_t>(g_file.directory[static_cast<std::size_t>(i)].position);
        uint64_t nodes = 0;
        uint64_t slots = 0;
        uint64_t strings = 0;
        if (!varint(p, nodes) || !varint(p, slots) || !varint(p, strings) || nodes == 0 ||
            nodes > (end - p) / kMinCompactNodeBytes || slots < nodes || slots > 2 * nodes || strings > nodes)
            continue;
        all_nodes += nodes;
        if (all_nodes > most_nodes)
            return;
        total += kHeadBytes + static_cast<std::size_t>(nodes) * Node_bytes(0) +
            static_cast<std::size_t>(slots - nodes) * sizeof(zepr_tree*);
    }
    if (total == 0)
        return;
    const std::size_t texts = g_file.texts.size();
    static_assert(kStringBytes % alignof(ZEST_String*) == 0);
    g_arena = New_arena(total + texts * (kStringBytes + sizeof(ZEST_String*)));
    g_arena->bytes = total;  // the blocks' part; the strings and their pointers follow it
    g_arena->strings = g_arena->start + total;
    g_arena->texts = texts;
    g_arena->shared = reinterpret_cast<ZEST_String**>(g_arena->strings + texts * kStringBytes);
}

void Binary_unprepare()
{
    if (!g_arena)
        return;
    Arena* arena = g_arena;
    g_arena = nullptr;
    if (arena->live == 0)
        Free_arena(arena);
}

void Check_binary_image(const unsigned char* data, std::size_t size, const char* name)
{
    g_file.name = name;
    g_file.image.Borrow(data, size);
    try {
        Decode_header();
        for (std::size_t i = 0; i < g_file.directory.size(); ++i)
            Release_definition(Binary_read_entry(static_cast<long>(i)));
    } catch (...) {
        Binary_done();
        throw;
    }
    Binary_done();
}

}  // namespace zekb
