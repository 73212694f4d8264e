// The tree walk the definition files of the tuning session's objects share
// (database, instance, tuning session, environment): ZESS_TreeWalker, the
// recursion over a statement's tree that hands leaves and interior nodes to
// the file's own walker, and ZESS_Registers, the values the leaves read last
// leave for the option node that reads them. What each opcode means stays
// with the file's own walker; this is only the walking.
#pragma once

#include <cstdint>

#include "zepr_parser.h"
#include "zepr_tree.h"
#include "zest_string.h"

// The values of the leaves read last. An option's value is its first (or
// only) leaf; the option node reads it after walking its children.
// The grammars of the definition files have no sign: a number is never
// negative. The scanner keeps a whole number up to 2^32 - 1 in the 32 bits
// of an integer leaf and a larger one in a float leaf, so the registers read
// an integer leaf as unsigned. A number goes into an object only through the
// checked readers, which refuse one that the option's storage cannot hold
// instead of storing it wrapped or cut.
struct ZESS_Registers {
    long integer = 0;  // the number, a fraction truncated toward zero (at most the long range)
    double real = 0;  // the number as a float
    ZEST_String text;  // the last string leaf

    // Takes leaf's value: an integer or float leaf sets integer and real, a
    // string leaf text only; a leaf of another type changes nothing.
    void Take(const zepr_tree* leaf);
    // The keywords TRUE and FALSE: text "TRUE" or "FALSE", integer 1 or 0
    // (real is left as it is).
    void Truth(bool value);

    // The number for an option kept in 32 bits: integer when it is at most
    // max. A larger one: message 11030 (the number and max) and ZEEX_Error
    // 11030, which the statement's line message follows (zess_at_line).
    long Int32(long max = 2147483647L) const;
    // The number in hundredths (real * 100 truncated) for an option kept
    // that way in 32 bits; a larger one: 11030 as for Int32.
    int32_t Hundredths() const;
    // The number for a 64-bit counter; one beyond the 64-bit range: 11030.
    long Int64() const;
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
