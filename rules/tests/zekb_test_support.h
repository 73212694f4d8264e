// Shared helpers of the rule engine's tests: settings in the environment, an
// engine fixture, checks of raised errors and their pending messages, and
// rule text parsed into tree shapes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "zekb_engine.h"
#include "zekb_parser.h"
#include "zemm_message.h"
#include "zepr_tree.h"
#include "zest_string.h"

namespace zekb_test {

// Sets (value non-null) or clears an environment setting for the life of
// the object.
class Setting {
public:
    Setting(const char* name, const char* value);
    ~Setting();
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// Gives the tests access to the engine's protected helpers.
class Engine_access : public ZEKB_Engine {
public:
    using ZEKB_Engine::Check_nodes;
    using ZEKB_Engine::Define_cb;
    using ZEKB_Engine::Ifdef_cb;
    using ZEKB_Engine::Setup_grammar;
};

// A live engine handle for every test, no message left pending afterwards.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ZEKB_Engine* m_engine = nullptr;
};

// The status of the ZEEX_Exception that f raises (0 when it raises none).
long Status_of(const std::function<void()>& f);

// Expects f to raise ZEKBRuntimeError with status id and the newest pending
// message to be id with exactly the given arguments (the one before the
// newest when that is 8155, the note naming the rule); purges the messages.
void Expect_error(const std::function<void()>& f, long id, std::initializer_list<const char*> args);

// The trees that rule text parses into, as shapes: a node is
// "opcode(child,child...)", a name or string leaf 'text', an integer leaf
// its digits and a float leaf its value with an "f" suffix (2.5f). With
// optimize, the optimizer runs (SET OPTIMIZE). A syntax error raises
// ZEEX_Warning with its status.
std::vector<std::string> Shapes(const char* text, bool optimize = false);
std::string Shape(const zepr_tree* tree);

// Runs rule text through the engine (Execute_buffer).
void Run(const char* text);

// Declares a global variable of type t with n elements.
ZEKB_Var_c* Global(const char* name, zekb_dt_e t, long n = 1);

}  // namespace zekb_test
