// zepgen table construction: numbers the symbols of a grammar (terminals by
// name length), computes nullable, FIRST, the augmented FOLLOW and the LL(1)
// selection with its tie-break, and lays the result out as the arrays of a
// zepr_grammar descriptor (foundation/include/zepr_grammar.h). Every
// conflict the tie-break settles is recorded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zepgen_grammar.h"
#include "zepgen_shapes.h"

namespace zepgen {

// A fixed-size set of small numbers (symbol numbers).
class Bits {
public:
    Bits() = default;
    explicit Bits(int size) : m_words((size + 63) / 64, 0) { }

    void Set(int i) { m_words[i / 64] |= uint64_t{1} << (i % 64); }
    bool Test(int i) const { return (m_words[i / 64] >> (i % 64)) & 1; }
    // Adds every member of `other`; true when this set grew.
    bool Merge(const Bits& other);
    // The members, ascending.
    std::vector<int> Members() const;
    bool operator==(const Bits& other) const = default;

private:
    std::vector<uint64_t> m_words;
};

// One group of table cells of a nonterminal where more than one production
// applied: the tie-break chose `chosen` over `others` on each of `terminals`.
struct Conflict {
    int nonterminal = 0;  // symbol number
    std::vector<int> terminals;  // symbol numbers, ascending
    int chosen = 0;  // production number
    std::vector<int> others;  // production numbers, ascending
    // True when the cells conflict under the plain FOLLOW sets as well;
    // false when only the augmented FOLLOW put a production there.
    bool real = false;
    bool expected = false;  // declared with %expect
};

// Everything generated from one grammar. Symbol and production numbers are
// those of the tables (1-based); vectors indexed by them have element 0
// unused unless said otherwise.
struct Tables {
    int NT = 0, NT1 = 0, NSY = 0, Nprod = 0;
    int Reserved_limit = 0;
    int Eofile = 0, Ident = 0, Strings = 0, Intconst = 0, Integer = 0;
    std::vector<int> goals;  // symbol numbers, in declaration order

    std::vector<std::string> V;  // NSY + 1 names
    std::vector<int> source_id;  // symbol number -> Grammar symbol id (-1 for 0)
    std::vector<int> production_line;  // per production: line in the grammar text
    std::vector<std::vector<int>> rhs;  // per production: every symbol, in order

    // Analysis, by symbol number (sets over terminal numbers 0..NT).
    std::vector<bool> nullable;
    std::vector<Bits> first;
    std::vector<Bits> follow;  // the augmented FOLLOW the table uses
    std::vector<Bits> plain_follow;  // the textbook FOLLOW, for comparison
    std::vector<bool> reachable;

    // Descriptor arrays, laid out as zepr_grammar.h describes them.
    std::vector<uint16_t> V_index;
    std::vector<uint16_t> Entries, Init, Fin, Ptr, Prod_num;
    std::vector<uint16_t> Lhs, Pr_ptr, Rhs, Operator_token, Preceding_operands;
    std::vector<uint8_t> Pr_length, Terminal, Nonempty;
    std::vector<uint8_t> Is_semantic_token, Reserved_words;
    std::vector<uint16_t> Terminal_heads, Terminal_heads_index;
    std::vector<uint8_t> Produces_empty, Blob_vector;
    std::vector<uint16_t> Prodn_index, Prodn_to_apply, Within_symb, Contig;
    int Bit_row_words = 0;

    std::vector<Conflict> conflicts;

    // Node shapes by opcode, the names of the named opcodes, and the enum
    // type and constant prefix they are generated under.
    std::vector<Node_shape> shapes;
    std::map<int, std::string> opcode_names;
    std::string opcode_type;
    std::string opcode_prefix;

    // The symbol number of `name`, or 0.
    int Number(const std::string& name) const;
    // The production nonterminal x selects on terminal t (0: none), read
    // from the run tables.
    int Select(int x, int t) const;
    // "lhs -> rhs..." of production p, terminals quoted as in the grammar.
    std::string Production_text(int p) const;
    // "ELSE" for a keyword or punctuation, name for a token class or a
    // nonterminal: the way the grammar text writes the symbol.
    std::string Spelling(int symbol) const;

    std::vector<bool> token_class;  // per symbol number
};

// Builds the tables of `g`, which must have been read without error.
// Problems (left recursion, limits of the 16-bit tables, unreachable or
// unproductive nonterminals, conflicts not declared with %expect) go to
// `diags`; conflicts that only the augmented FOLLOW creates become notes.
// The result is complete only when no error was raised.
Tables Build_tables(const Grammar& g, Diagnostics& diags);

}  // namespace zepgen
