// Fuzz target of rule source: every input is parsed, optimised (when its
// first byte is odd) and run as rule text in restricted mode, under a run
// budget of statements and time. It must end or fail with a numbered error:
// never crash, hang, overflow the stack, leak or read another file. Built
// with clang's libFuzzer when clang is installed (rules/CMakeLists.txt),
// the rule engine's sources compiled into it with clang's instrumentation.
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zeex_exception.h"
#include "zekb_engine.h"
#include "zemm_message.h"
#include "zest_string.h"

// SLEEP would stop the fuzzer for as long as the input asks: the target
// sleeps not at all.
extern "C" int nanosleep(const struct timespec*, struct timespec*)
{
    return 0;
}
extern "C" int clock_nanosleep(clockid_t, int, const struct timespec*, struct timespec*)
{
    return 0;
}

namespace {

constexpr long kStatementBudget = 5000;
constexpr long kMillisecondBudget = 1000;

ZEKB_Engine* g_engine = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // PRINT and the messages go nowhere; nothing is read from a terminal.
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "r", stdin))
        std::abort();
    // A settings store of its own: the input cannot change what the
    // installation's store says.
    setenv("CORVAN_REGISTRY", "/nonexistent/zekb_source_fuzz.ini", 1);
    g_engine = new ZEKB_Engine;
    ZEKB_Engine::Restricted(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string text = (data[0] & 1) ? "SET OPTIMIZE\n" : "SET NOOPTIMIZE\n";
    text.append(reinterpret_cast<const char*>(data + 1), size - 1);
    ZEKB_Engine::Run_budget(kStatementBudget, kMillisecondBudget);
    try {
        ZEKB_Engine::Execute_buffer(ZEST_String(text.c_str()));
    } catch (const ZEEX_Exception&) { }
    ZEKB_Engine::Run_budget(0, 0);
    // Back to a clean engine for the next input; restricted mode may not
    // be lifted by anything the input did.
    if (ZEKB_Engine::Restricted() != 1)
        std::abort();
    try {
        ZEKB_Engine::Reset_stack();
        ZEKB_Engine::Drop_variables(0);
        ZEKB_Engine::Drop_rules(1, ZEST_String("*::*"));
    } catch (const ZEEX_Exception&) { }
    ZEMM_Message::Purge();
    return 0;
}
