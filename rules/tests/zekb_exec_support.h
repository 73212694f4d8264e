// Helpers of the interpreter's tests: running rule text statement by
// statement with the failing statement's exception kept as thrown, reading
// variables, capturing the engine's output, and access to the engine's
// protected operations.
#pragma once

#include <string>

#include "zekb_test_support.h"

namespace zekb_exec_test {

// Runs rule text, one top-level statement after the other, through
// ZEKB_Engine::Execute_statement. The first statement that fails ends the
// run: its exception is thrown again (of its own type) after the text is
// parsed; the statements after it do not run.
void Exec(const std::string& text);

// The status of the exception Exec(text) raises (0 when none); the pending
// messages are left for the caller.
long Status(const std::string& text);

// The value of a rule-language expression as "type text": "int 5",
// "uint 7", "float 2.5" (shortest form), "string 'abc'", "date ...",
// "struct"; a failure propagates as thrown. Variables of earlier Exec calls
// are visible.
std::string Value(const std::string& expression);

// Expects Exec(text) to raise ZEKBRuntimeError id and the newest pending
// message to be id with the given arguments; purges the messages.
void Expect_failure(const std::string& text, long id, std::initializer_list<const char*> args);

// The variable named name (at the current frame's level or global); fails
// the test when there is none.
ZEKB_Var_c* Var(const char* name);
long Int(const char* name);
double Float(const char* name);
std::string Text(const char* name);
bool Exists(const char* name);

// Collects what the engine writes (zefl_printf, PRINT) while it lives
// (through the dump file, which takes every such text).
class Output {
public:
    Output();
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    const std::string& Text() const;
    void Clear();
};

// The engine's protected operations.
class Access : public ZEKB_Engine {
public:
    using ZEKB_Engine::Concat;
    using ZEKB_Engine::Dump_packages;
    using ZEKB_Engine::Extract_rule_name;
    using ZEKB_Engine::Package_support;
    using ZEKB_Engine::Setup_grammar;
    using ZEKB_Engine::Setup_package;
};

// Number of values on the operand stack.
long Stack_depth();

}  // namespace zekb_exec_test
