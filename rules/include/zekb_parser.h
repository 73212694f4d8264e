// ZEKB_RuleParser: the parser engine (ZEPR_Parser) loaded with the rule
// language's tables, which zepgen generates at build time from
// rules/grammar/zekb.grammar. Every place that parses rule text makes one,
// applies ZEKB_Engine's lexical conventions to it and parses; the trees it
// builds carry the opcodes the interpreter dispatches on (rules/README.md).
#pragma once

#include "zepr_parser.h"

struct zepr_grammar;

class ZEKB_RuleParser : public ZEPR_Parser {
public:
    // A parser reading from a new channel of the given kind, with the rule
    // grammar's tables loaded. The engine then applies the rule language's
    // lexical conventions (ZEKB_Engine::Setup_grammar) before it parses.
    explicit ZEKB_RuleParser(zepr_src_enum source);
    ~ZEKB_RuleParser() override = default;

    // The rule grammar's tables (shared by every rule parser).
    static const zepr_grammar& Tables();
};
