// Helpers of the loading, binary-file and intrinsic tests: access to the
// engine's protected operations, rule text parsed into owned trees, a
// private scratch directory, and an intrinsic run on the
// first node of an opcode in a statement.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ze_scratch_dir.h"
#include "zekb_engine.h"
#include "zepr_tree.h"
#include "zest_string.h"

namespace zekb_test {

class Rules_access : public ZEKB_Engine {
public:
    using ZEKB_Engine::Bit_operation;
    using ZEKB_Engine::Check_rule_name;
    using ZEKB_Engine::Cli_verify;
    using ZEKB_Engine::Compile;
    using ZEKB_Engine::Count_depends;
    using ZEKB_Engine::Examine_tree;
    using ZEKB_Engine::Extract_rule_name;
    using ZEKB_Engine::Format_date;
    using ZEKB_Engine::Get_string;
    using ZEKB_Engine::Get_text;
    using ZEKB_Engine::Getenv;
    using ZEKB_Engine::Intrinsic;
    using ZEKB_Engine::Load_rule;
    using ZEKB_Engine::Locate;
    using ZEKB_Engine::Match_rule_name;
    using ZEKB_Engine::Min_max;
    using ZEKB_Engine::Parse_rule_name;
    using ZEKB_Engine::Printf_emul;
    using ZEKB_Engine::Procedure_exists;
    using ZEKB_Engine::Release;
    using ZEKB_Engine::Setup_grammar;
    using ZEKB_Engine::Shell;
    using ZEKB_Engine::Sleep;
    using ZEKB_Engine::Status;
    using ZEKB_Engine::Substring;
    using ZEKB_Engine::Tokenize;
    using ZEKB_Engine::Trace;
    using ZEKB_Engine::Variable_exists;
};

struct Tree_release {
    void operator()(zepr_tree* t) const { ZEPR_TreeOps::Release_tree(t); }
};
using Tree = std::unique_ptr<zepr_tree, Tree_release>;

// The trees of the top-level statements of text (optimized when asked).
std::vector<Tree> Parse_all(const std::string& text, bool optimize = false);
// The first statement's tree.
Tree Parse_one(const std::string& text, bool optimize = false);

// A directory of the test's own under the temporary directory, removed
// with everything in it at the end.
class Scratch : public ZeScratchDir {
public:
    Scratch() : ZeScratchDir("zekb_test_") { }
    std::string Read(const std::string& name) const;
    // The names in the directory.
    std::vector<std::string> Names() const;
    const std::string& Dir() const { return Path(); }
};

// Runs intrinsic on the first node of opcode in statement (parsed without
// the optimizer) and returns what it pushed, as text ("" when it pushed
// nothing); the value is released. The operand stack must be back at its
// depth afterwards. kind receives the result's type (-1 for none).
std::string Run_intrinsic(void (*intrinsic)(zepr_tree*), const std::string& statement, int opcode, int* kind = nullptr);

// The full names of the loaded rules, sorted.
std::vector<std::string> Rule_names();
// The record of a loaded rule; null when none.
rule* Record(const char* name);

}  // namespace zekb_test
