// zepgen output: the C++ source and header that define one constant
// zepr_grammar descriptor, and the readable report of a grammar (symbols,
// sets, productions, conflicts) for the people who write grammars.
#pragma once

#include <string>

#include "zepgen_tables.h"

namespace zepgen {

// The header declaring `extern const zepr_grammar <symbol>;` and, when the
// grammar names its opcodes, the enum of the named opcodes.
std::string Emit_header(const Tables& t, const std::string& symbol, const std::string& grammar_name);

// The source defining <symbol> and its arrays from `t`. `header_name` is the
// file name the source includes.
std::string Emit_source(const Tables& t, const std::string& symbol, const std::string& header_name,
                        const std::string& grammar_name);

// The report: counts, symbols with their FIRST and FOLLOW sets, the
// productions, and every resolved conflict.
std::string Emit_report(const Tables& t, const std::string& grammar_name);

// True when `symbol` can name a C++ object (letters, digits, underscore, not
// starting with a digit).
bool Is_identifier(const std::string& symbol);

}  // namespace zepgen
