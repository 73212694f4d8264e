// Syntax trees: the node record zepr_tree that the parser builds for every
// statement and the rule engine keeps, interprets and stores, the
// process-wide pool of 500 node slots that serves small nodes without heap
// traffic, and the operations that create, copy, release and read trees.
//
// A node owns its children and a string leaf owns its string: releasing the
// root releases the whole tree. A tree has exactly one owner; Copy_tree makes
// an independent copy. The pool is process-wide and unguarded: trees are
// built and released on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ZEST_String;

// Leaf types (the count field of a leaf).
enum : uint16_t {
    ZEPR_LEAF_INT = 1,
    ZEPR_LEAF_FLOAT = 2,
    ZEPR_LEAF_STRING = 3,
};

// One node. Interior nodes (opcode != 0) hold `count` children, never null;
// leaves (opcode 0) hold one value of the type in `count`. A node is
// allocated with room for its children: only Build_node, Build_leaf and
// Copy_tree make nodes.
struct zepr_tree {
    uint32_t line;  // source line where the node's production or token began
    uint32_t source_hash;  // name hash of the source the line came from; 0 when unknown
    int32_t opcode;  // 0: leaf
    uint16_t count;  // interior: number of children; leaf: ZEPR_LEAF_*
    uint16_t tag;  // free for the tree's user (the rule interpreter keeps the
        // index of a name leaf's binding there); 0 in a new or copied node
    uint16_t expression;  // free for the tree's user (the statement analysis
        // keeps the statement part there); 0 in a new or copied node
    uint32_t reference;  // free for the tree's user (the statement analysis
        // keeps a repository id or a bound occurrence there); 0 in a new or
        // copied node
    union {
        int32_t int_value;  // ZEPR_LEAF_INT
        double float_value;  // ZEPR_LEAF_FLOAT
        ZEST_String* string_value;  // ZEPR_LEAF_STRING, owned by the leaf
        zepr_tree* first_child;  // interior: the first of `count` children
    };

    bool IsLeaf() const { return opcode == 0; }
    // Child i (0 <= i < count) of an interior node.
    zepr_tree*& Child(unsigned i) { return (&first_child)[i]; }
    zepr_tree* Child(unsigned i) const { return (&first_child)[i]; }
};

// The source text of a floating-point leaf, as a parser that keeps number
// texts records it (ZEPR_Parser::Set_number_texts): a double does not hold
// every digit of a long literal, the text does. The leaf itself is the
// same with or without the record.
struct zepr_number_text {
    const zepr_tree* leaf;
    std::string text;
};

// Holds one tree pointer; does not own the tree (its destructor forgets the
// pointer and releases nothing).
class ZEPR_Ast {
public:
    explicit ZEPR_Ast(zepr_tree* tree = nullptr) : m_tree(tree) { }
    ~ZEPR_Ast() { m_tree = nullptr; }
    zepr_tree* Tree() const { return m_tree; }
    void Tree(zepr_tree* tree) { m_tree = tree; }

private:
    zepr_tree* m_tree;
};

// The tree operations. The parser class derives from this, so they are
// reached as ZEPR_Parser::Build_node and so on.
class ZEPR_TreeOps {
public:
    // Number of slots in the node pool, and the children a pool slot holds.
    static constexpr int kPoolSlots = 500;
    static constexpr unsigned kPoolChildren = 5;
    // Most children of one node (the width of the count field).
    static constexpr unsigned kMaxChildren = UINT16_MAX;

    // A new interior node with every field 0 and count n; the caller sets
    // opcode, line, source hash and the n children. Stored in *out and
    // returned. More than kMaxChildren children signal 7196 and throw
    // ZEEX_Error 7196 (the parser checks first, naming the line); throws
    // std::bad_alloc when memory is exhausted.
    static zepr_tree* Build_node(zepr_tree** out, unsigned n);
    // A new leaf with every field 0 and the given type; a string leaf gets a
    // new empty string. Stored in *out and returned.
    static zepr_tree* Build_leaf(zepr_tree** out, uint16_t type);
    // Releases a tree (null allowed) bottom-up: children first, a string
    // leaf's string deleted, pool nodes returned to the pool, heap nodes freed.
    // Takes no memory and no recursion: a tree of any depth is released, and
    // it never throws.
    static void Release_tree(zepr_tree* tree);
    // Deep copy of tree into *out (null for a null tree). Every copied node
    // comes from the heap; strings are copied. A tree of any depth is copied
    // without recursion. On failure (std::bad_alloc) *out stays null and
    // nothing leaks.
    static void Copy_tree(zepr_tree** out, const zepr_tree* tree);
    // First node, in depth-first pre-order from the root itself, whose opcode
    // equals opcode (0: the first leaf); null when none. No recursion.
    static zepr_tree* Find_opcode(zepr_tree* tree, int32_t opcode);
    // A leaf's value as text: integer "%d", float "%.2f", string as it is;
    // "" for an interior node (or a null tree).
    static void Get_leaf(const zepr_tree* tree, ZEST_String& out);
    // A leaf's value as an integer: integer as it is; float truncated toward
    // zero (clamped to the 32-bit range, NaN gives 0); string converted as a
    // floating number and truncated, throwing the 7037 error for text that is
    // not a number; 0 for an interior node.
    static void Get_leaf(const zepr_tree* tree, int32_t* out);
    // A leaf's value as a floating number; 0.0 for an interior node.
    static void Get_leaf(const zepr_tree* tree, double* out);
    // A number leaf of a file as the count it was written: the scanner
    // gives a whole number up to 4294967295 as an integer leaf of its 32
    // bits (a number of a file has no sign), so an integer leaf is read as
    // that unsigned quantity, as a number or as its decimal text; any other
    // leaf as Get_leaf reads it.
    static void Get_count_leaf(const zepr_tree* tree, double* out);
    static void Get_count_leaf(const zepr_tree* tree, ZEST_String& out);

    // Pool state, for diagnostics: free slots, and whether a node is a slot.
    static int Pool_free();
    static bool Is_pool_node(const zepr_tree* tree);
};
