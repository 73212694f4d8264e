// The tree walk the definition files of the tuning session's objects share
// (database, instance, tuning session, environment): ZESS_TreeWalker, the
// recursion over a statement's tree that hands leaves and interior nodes to
// the file's own walker, and ZESS_Registers, the values the leaves read last
// leave for the option node that reads them. What each opcode means stays
// with the file's own walker; this is only the walking.
#pragma once

#include "zepr_parser.h"
#include "zepr_tree.h"
#include "zest_string.h"

// The values of the leaves read last. An option's value is its first (or
// only) leaf; the option node reads it after walking its children.
struct ZESS_Registers {
    long integer = 0;  // an integer leaf as it is, a float one truncated toward zero
    double real = 0;  // the leaf's number as a float
    ZEST_String text;  // the last string leaf

    // Takes leaf's value: an integer leaf sets integer and real (the signed
    // 32-bit value), a float leaf real and integer, a string leaf text only;
    // a leaf of another type changes nothing.
    void Take(const zepr_tree* leaf);
    // The keywords TRUE and FALSE: text "TRUE" or "FALSE", integer 1 or 0
    // (real is left as it is).
    void Truth(bool value);
};

// The recursion of a definition file's tree walk. Walker derives from
// ZESS_TreeWalker<Walker> and supplies
//   void Leaf(const zepr_tree* leaf);  takes a leaf's value
//   void Node(zepr_tree* node);        handles an interior node by its opcode
// and uses WalkChildren and WalkFirst from Node to reach the values below.
template <class Walker>
class ZESS_TreeWalker {
public:
    // Walks node: a null node is passed over, a leaf goes to Walker::Leaf,
    // an interior node to Walker::Node.
    void Walk(zepr_tree* node)
    {
        if (node == nullptr)
            return;
        if (node->IsLeaf())
            Self().Leaf(node);
        else
            Self().Node(node);
    }

    // Walks the children of the interior node from index first on, in order.
    void WalkChildren(zepr_tree* node, unsigned first = 0)
    {
        for (unsigned i = first; i < node->count; ++i)
            Walk(node->Child(i));
    }

    // Walks the first child of the interior node, if it has one: the value
    // of an option.
    void WalkFirst(zepr_tree* node)
    {
        if (node->count > 0)
            Walk(node->Child(0));
    }

    // Makes this walker parser's statement callback: every statement's tree
    // is walked by it. The walker must outlive the parse.
    void Attach(ZEPR_Parser& parser)
    {
        parser.Data(this);
        parser.Interp_cb(Interp);
    }

private:
    static void Interp(void* walker, zepr_tree* tree) { static_cast<ZESS_TreeWalker*>(walker)->Walk(tree); }
    Walker& Self() { return static_cast<Walker&>(*this); }
};
