// zepgen grammar model and reader: turns the text form of a grammar (see
// ../README.md) into symbols, productions and declarations, with every
// mistake reported as "file:line: message". Numbering and table construction
// are in zepgen_tables.h; this file knows nothing of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zepgen {

// One message about the grammar. Errors stop the generator; warnings stop it
// only with --werror; notes are informational.
struct Diagnostic {
    enum Kind { Error, Warning, Note };
    Kind kind;
    int line;  // 0 when the message concerns the whole file
    std::string text;
};

// The messages of one run, in the order they were raised.
class Diagnostics {
public:
    explicit Diagnostics(std::string file) : m_file(std::move(file)) { }

    void Error(int line, std::string text) { Add(Diagnostic::Error, line, std::move(text)); }
    void Warning(int line, std::string text) { Add(Diagnostic::Warning, line, std::move(text)); }
    void Note(int line, std::string text) { Add(Diagnostic::Note, line, std::move(text)); }

    const std::vector<Diagnostic>& All() const { return m_list; }
    int Count(Diagnostic::Kind kind) const;
    const std::string& File() const { return m_file; }
    // "file:line: error: text" (the line part left out when line is 0).
    std::string Format(const Diagnostic& d) const;

private:
    void Add(Diagnostic::Kind kind, int line, std::string text)
    {
        m_list.push_back(Diagnostic{kind, line, std::move(text)});
    }

    std::string m_file;
    std::vector<Diagnostic> m_list;
};

// A symbol as the reader found it. Terminals are the quoted words and the
// declared token classes; every other bare word is a nonterminal.
struct Symbol {
    std::string name;
    bool terminal = false;
    bool token_class = false;  // a terminal written as a bare word
    bool defined = false;  // a nonterminal with at least one production
    int line = 0;  // first declaration or use
};

struct Production {
    int lhs = 0;  // symbol id
    std::vector<int> rhs;  // symbol ids, in source order
    int opcode = 0;  // 0: builds no node
    std::string opcode_name;  // the name the action gives the opcode, or ""
    int takes = 0;  // preceding operands of the node
    int line = 0;
};

// A conflict the grammar declares as intended (%expect): nonterminal and
// terminal, both symbol ids.
struct Expected_conflict {
    int nonterminal;
    int terminal;
    int line;
};

// The grammar as written. Symbol ids are indexes into `symbols` in order of
// first appearance; they are not the table numbers.
struct Grammar {
    std::vector<Symbol> symbols;
    std::vector<Production> productions;  // in source order
    // Terminal and nonterminal ids in order of first mention (a declaration
    // or a use in a production): the order of symbols of equal name length.
    std::vector<int> terminal_order;
    std::vector<int> nonterminal_order;
    std::vector<int> goals;
    int eofile = -1;
    int ident = -1;
    int strings = -1;
    int intconst = -1;
    int integer = -1;
    std::vector<int> semantic;
    std::vector<int> blobs;
    std::vector<int> unused;
    std::vector<Expected_conflict> expected;
    bool sort_nonterminals = false;
    // %opcodes TYPE PREFIX: the enum type and the prefix of its constants
    // under which the named opcodes are generated ("" when not given).
    std::string opcode_type;
    std::string opcode_prefix;

    // The id of the symbol with this name, or -1.
    int Find(const std::string& name) const;
};

// Reads a grammar from `text`. Problems go to `diags` with their line; the
// returned grammar is only meaningful when no error was raised.
Grammar Read_grammar(const std::string& text, Diagnostics& diags);

// Number of characters (UTF-8 code points) of a symbol name: the measure by
// which terminals are ordered and looked up.
int Name_length(const std::string& name);

}  // namespace zepgen
