// Test support for zepgen: building tables from grammar text in the test
// process, a zepr_grammar view of such tables, and a small reference LL(1)
// driver that parses one line of blank-separated tokens with a descriptor
// and prints the tree it builds ("112(112(a,b),c)"). The driver follows the
// parse loop and tree building the parser engine uses, so the tests can show
// what trees a grammar's tables produce; it is not the engine (no channels,
// no real scanner, one repair only).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zepgen_grammar.h"
#include "zepgen_tables.h"
#include "zepr_grammar.h"

namespace zepgen_test {

// Tables and messages of one grammar text.
struct Built {
    zepgen::Diagnostics diags{"test.grammar"};
    zepgen::Tables tables;
    bool ok = false;  // read and built without error

    // The messages of the given kind, formatted, one per entry.
    std::vector<std::string> Messages(zepgen::Diagnostic::Kind kind) const;
};

// Reads and builds `text` (tables only when reading succeeded).
std::unique_ptr<Built> Build(const std::string& text);

// Reads a whole file; fails the calling test when it cannot.
std::string Read_file(const std::string& path);

// A zepr_grammar whose arrays point into a Tables object (which must outlive
// it and stay unchanged).
class Table_view {
public:
    explicit Table_view(const zepgen::Tables& t);
    const zepr_grammar& Get() const { return m_g; }

private:
    std::vector<const char*> m_names;
    zepr_grammar m_g{};
};

// Parses `line` from the goal of `g` and returns the tree as text: a leaf is
// its token text, a node "opcode(child,child)"; "" when no tree was built;
// "error at <token>" on a syntax error. Tokens are separated by blanks; a
// word in quotes is a string, a word starting with a digit a number, a word
// whose upper-case form is a terminal that terminal, anything else a name.
// A blob nonterminal on top of the stack takes the rest of the line.
std::string Parse(const zepr_grammar& g, const std::string& line);

}  // namespace zepgen_test
