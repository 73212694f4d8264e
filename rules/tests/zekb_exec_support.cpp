// Helpers of the interpreter's tests.
#include "zekb_exec_support.h"

#include <cstdio>
#include <exception>

#include "zefl_file.h"

namespace zekb_exec_test {

namespace {

// Runs rule text for the interpreter's tests and hands back what came of it. The parser calls a
// callback for each statement tree; the callback executes or evaluates the tree and stores any
// exception in a state object, which the caller rethrows once the parser is gone. Other helpers
// read variables by name, and Output collects what the engine prints in a temporary file.
struct Run_state {
    std::exception_ptr failure;
};

void Run_one(void* data, zepr_tree* tree)
{
    auto* state = static_cast<Run_state*>(data);
    // After a failure the remaining statements are still parsed but not executed. If the second of
    // three fails, the first keeps its effect and the third has none.
    if (state->failure)
        return;
    try {
        ZEKB_Engine::Execute_statement(tree);
    } catch (...) {
        // Stored rather than thrown on, so that no exception passes through the parser that made
        // the call.
        state->failure = std::current_exception();
    }
}

std::string g_output;

}  // namespace

void Exec(const std::string& text)
{
    Run_state state;
    {
        // The inner block destroys the parser before the rethrow, while `state`, which the
        // callback writes to, outlives it.
        ZEKB_RuleParser parser(ZEPR_SRC_BUFFER);
        Access::Setup_grammar(parser);
        parser.Input_buffer(ZEST_String(text.c_str()));
        parser.Interp_cb(Run_one);
        parser.Data(&state);
        parser.Parse();
    }
    if (state.failure)
        std::rethrow_exception(state.failure);
}

namespace {

struct Value_state {
    std::exception_ptr failure;
    std::string result;
};

// Puts the type before the value, so an int 2 and a float 2 give different text. Floats keep six
// significant digits: 1234567 reads "float 1.23457e+06". Dates, handles and row ids give their
// type alone.
std::string Describe(ZEKB_Var_c* v)
{
    char buffer[64];
    ZEST_String text;
    switch (v->Datatype()) {
    case ZEKB_DT_INT: return "int " + std::to_string(v->Int());
    case ZEKB_DT_UINT: return "uint " + std::to_string(v->Uint());
    case ZEKB_DT_FLOAT: std::snprintf(buffer, sizeof(buffer), "float %g", v->Float()); return buffer;
    case ZEKB_DT_STRING: return "string '" + std::string(v->String().Text()) + "'";
    case ZEKB_DT_DATE: return "date";
    case ZEKB_DT_HANDLE: return "handle";
    case ZEKB_DT_ROWID: return "rowid";
    default: return "struct";
    }
}

void Evaluate_one(void* data, zepr_tree* tree)
{
    auto* state = static_cast<Value_state*>(data);
    try {
        // PRINT (expr); parses into 2(27(expr)).
        ZEKB_Var_c* v = ZEKB_Engine::Evaluate_expression(tree->Child(0)->Child(0));
        // The text has to be taken before the temporary is released on the next line.
        state->result = Describe(v);
        v->Deallocate_tmp();
    } catch (...) {
        state->failure = std::current_exception();
    }
}

}  // namespace

// The PRINT around the expression only makes it a statement the parser accepts. The callback
// evaluates the inner tree and does not execute the statement, so nothing is printed.
std::string Value(const std::string& expression)
{
    Value_state state;
    {
        ZEKB_RuleParser parser(ZEPR_SRC_BUFFER);
        Access::Setup_grammar(parser);
        parser.Input_buffer(ZEST_String(("PRINT (" + expression + ");").c_str()));
        parser.Interp_cb(Evaluate_one);
        parser.Data(&state);
        parser.Parse();
    }
    if (state.failure)
        std::rethrow_exception(state.failure);
    return state.result;
}

long Status(const std::string& text)
{
    return zekb_test::Status_of([&] { Exec(text); });
}

void Expect_failure(const std::string& text, long id, std::initializer_list<const char*> args)
{
    SCOPED_TRACE(text);
    zekb_test::Expect_error([&] { Exec(text); }, id, args);
}

// A missing name marks the test as failed but does not stop it, and null is returned.
ZEKB_Var_c* Var(const char* name)
{
    ZEKB_Var_c* v = ZEKB_Engine::Locate_variable(ZEST_String(name), nullptr);
    EXPECT_NE(v, nullptr) << "no variable " << name;
    return v;
}

long Int(const char* name)
{
    ZEKB_Var_c* v = Var(name);
    // The -1 only lets the test go on; the failure was already recorded by Var().
    return v ? v->Int() : -1;
}

double Float(const char* name)
{
    ZEKB_Var_c* v = Var(name);
    return v ? v->Float() : -1.0;
}

std::string Text(const char* name)
{
    ZEKB_Var_c* v = Var(name);
    if (!v)
        return "?";
    ZEST_String buffer;
    return v->String(buffer).Text();
}

// Unlike Var(), records no failure, so it also serves to check that a name is absent.
bool Exists(const char* name)
{
    return ZEKB_Engine::Locate_variable(ZEST_String(name), nullptr) != nullptr;
}

// The engine's output goes to a dump file while the object lives: a dump
// file takes everything that names no channel, whichever channels the
// statements run meanwhile register.
namespace {
FILE* g_dump = nullptr;
// There is one such pair for all objects, so only one Output may live at a time.
FILE* g_previous_dump = nullptr;
}  // namespace

Output::Output()
{
    g_output.clear();
    g_dump = std::tmpfile();
    g_previous_dump = zefl_set_dump(g_dump);
}

Output::~Output()
{
    // The earlier dump goes back before the file is closed, so the engine never holds a closed
    // file.
    zefl_set_dump(g_previous_dump);
    if (g_dump)
        std::fclose(g_dump);
    g_dump = nullptr;
}

// Rereads the whole file at each call. The reference is to a shared string that the next Text() or
// Clear() changes.
const std::string& Output::Text() const
{
    g_output.clear();
    if (g_dump) {
        std::fflush(g_dump);
        std::rewind(g_dump);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, g_dump)) > 0)
            g_output.append(buffer, n);
        // Back to the end, so that later output is appended; C also requires a reposition between
        // reading and writing one stream.
        std::fseek(g_dump, 0, SEEK_END);
    }
    return g_output;
}

void Output::Clear()
{
    g_output.clear();
    if (g_dump) {
        // Detaches the file before closing it, then starts an empty one.
        zefl_set_dump(g_previous_dump);
        std::fclose(g_dump);
        g_dump = std::tmpfile();
        zefl_set_dump(g_dump);
    }
}

long Stack_depth()
{
    return ZEKB_Engine::Arg_count();
}

}  // namespace zekb_exec_test
