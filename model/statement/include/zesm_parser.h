// ZESM_SqlParser: the parser engine loaded with the statement grammar (SQL,
// GX/SQL and KWF in one set of tables, zesm_grammar_tables.h), and the
// analysis tree zesm_node_s that the statement analysis walks.
#pragma once

#include <cassert>
#include <cstdint>

#include "zepr_parser.h"
#include "zepr_tree.h"

// The table-driven parser over the statement grammar. The lexical settings
// are applied by ZESM_Sql::Setup_grammar; the goal is chosen per parse.
class ZESM_SqlParser : public ZEPR_Parser {
public:
    // A parser of the given source kind with the grammar installed (its own
    // zeroed blob vector, the token numbers of the grammar).
    explicit ZESM_SqlParser(zepr_src_enum source);
    ~ZESM_SqlParser() override = default;
};

// The goal symbols of the statement grammar.
constexpr long ZESM_GOAL = 406;
constexpr long ZESM_KWF_GOAL = 448;
constexpr long ZESM_VIEW_GOAL = 469;
constexpr long ZESM_CHECK_GOAL = 497;
constexpr long ZESM_KWF_REQ_GOAL = 562;
constexpr long ZESM_VIEW_STORED_TEXT_GOAL = 1068;

// One node of the analysis tree, made from one parse-tree node. All members
// are 32-bit words except the two pointers and the child array.
struct zesm_node_s {
    int32_t number;  // the parse-tree node's tag word (preorder number)
    int32_t opcode;  // 0 for a leaf
    int32_t count;  // children of an interior node; 0 for a leaf
    int32_t object_id;  // a leaf's reference: table id, negated view id, column id or 0
    int32_t reserved;  // always 0
    int32_t expression;  // the node's expression (statement part) number
    int32_t context;  // table name: its own tag; column reference: the bound occurrence's tag
    int32_t table;  // a leaf naming a table: object_id; a column: its table
    int32_t column;  // a leaf naming a column: the column id
    int32_t type;  // the referenced object's type, for a leaf with an id
    int32_t flags;  // written by the analysis walk
    int32_t rhs_table;
    int32_t rhs_column;
    int32_t rhs_context;
    int32_t predicate;
    int32_t spare;  // written by the analysis walk: the values of an IN list that compares the column leaf
    zepr_tree* tree;  // the parse-tree node the record was made from
    zesm_node_s* child[1];  // count + 1 slots, the last null
};

// Child i of a parse-tree node that a walk (the formatter, the analysis)
// reads by the shape the grammar gives the node's opcode: the node is an
// interior node and has that child.
inline zepr_tree* zesm_child(const zepr_tree* node, unsigned i)
{
    assert(node != nullptr && !node->IsLeaf() && i < node->count);
    return node->Child(i);
}

// Child i of an analysis-tree node, read the same way.
inline zesm_node_s* zesm_child(const zesm_node_s* node, int32_t i)
{
    assert(node != nullptr && i >= 0 && i < node->count && node->child[i] != nullptr);
    return node->child[i];
}

// Reads the type and parent of the object id names (a leaf's reference).
using zesm_object_reader = void (*)(long id, int32_t* type, int32_t* parent);

// Builds the analysis tree of tree into *out (tree null: *out untouched).
// A leaf with a reference reads the ZE_OBJECT row it names for its type and
// table (through reader when given); a missing row propagates the select's
// error and nothing is left allocated.
void zesm_build_node_tree(zesm_node_s** out, zepr_tree* tree, zesm_object_reader reader = nullptr);
// Frees an analysis tree (null allowed); the parse tree is not touched.
void zesm_free_node_tree(zesm_node_s* node);
