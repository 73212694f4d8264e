// zepgen node shapes and opcode names: from the actions of a grammar, what
// each tree node may hold as the parser builds it (how many children, which
// of them are always string leaves), and the names the actions give the
// opcodes. A reader of stored trees checks them against the shapes; code
// dispatching on opcodes uses the names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zepgen_grammar.h"

namespace zepgen {

// Which children of a node are always string leaves (the name and string
// terminals build them); the values are those of zepr_grammar.h.
enum Name_children : uint8_t { kNamesNone = 0, kNamesFirst = 1, kNamesLast = 2, kNamesAll = 4 };

// What the nodes of one opcode may hold. max_children is kManyChildren when
// a repetition has no bound.
struct Node_shape {
    bool known = false;  // some production builds this opcode
    uint16_t min_children = 0;
    uint16_t max_children = 0;
    uint8_t names = kNamesNone;
    bool operator==(const Node_shape&) const = default;
};

constexpr uint16_t kManyChildren = 0xFFFF;

// The shapes, indexed by opcode (0 .. the largest opcode), of every node
// that g's productions build. The operands a node takes from before its
// production count among its children. A repetition whose operands cannot
// be counted is an error in `diags`.
std::vector<Node_shape> Compute_shapes(const Grammar& g, Diagnostics& diags);

// The names of the opcodes, by opcode. Two names for one opcode, one name for
// two opcodes, or names without %opcodes are errors in `diags`.
std::map<int, std::string> Opcode_names(const Grammar& g, Diagnostics& diags);

// "ZEKB_OP_" + "add-assign" -> "ZEKB_OP_ADD_ASSIGN".
std::string Opcode_constant(const std::string& prefix, const std::string& name);

}  // namespace zepgen
