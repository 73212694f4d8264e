// Fuzz target of rule source: every input is parsed, optimised (when its
// first byte is odd) and run as rule text in restricted mode, under a run
// budget of statements and time. It must end or fail with a numbered error:
// never crash, hang, overflow the stack, leak or read another file. When
// the first byte has its second bit set, the rest is run twice, as the body
// of a rule (the engine's compiled form) and as top-level statements (the
// tree walk), and when both runs end without an error what they printed
// must be the same: the two evaluators must agree. Built with clang's
// libFuzzer when clang is installed (rules/CMakeLists.txt), the rule
// engine's sources compiled into it with clang's instrumentation.
#include <stdlib.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "zeex_exception.h"
#include "zefl_file.h"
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
std::string g_printed;  // the file the differential runs print into

// Back to a clean engine for the next run; restricted mode may not be
// lifted by anything the input did.
void Clean()
{
    if (ZEKB_Engine::Restricted() != 1)
        std::abort();
    try {
        ZEKB_Engine::Reset_stack();
        ZEKB_Engine::Drop_variables(0);
        ZEKB_Engine::Drop_rules(1, ZEST_String("*::*"));
    } catch (const ZEEX_Exception&) { }
    ZEMM_Message::Purge();
}

// Runs text under the budget; whether it ended without an error.
bool Run(const std::string& text)
{
    ZEKB_Engine::Run_budget(kStatementBudget, kMillisecondBudget);
    bool ok = true;
    try {
        ZEKB_Engine::Execute_buffer(ZEST_String(text.c_str()));
    } catch (const ZEEX_Exception&) {
        ok = false;
    }
    ZEKB_Engine::Run_budget(0, 0);
    ok = ok && ZEMM_Message::Count() == 0;
    Clean();
    return ok;
}

// What a run of text printed, or nothing when it ended with an error.
std::optional<std::string> Printed(const std::string& text)
{
    FILE* printed = std::fopen(g_printed.c_str(), "w");
    if (printed == nullptr)
        std::abort();
    FILE* before = zefl_set_dump(printed);
    const bool ok = Run(text);
    zefl_set_dump(before);
    std::fclose(printed);
    if (!ok)
        return std::nullopt;
    std::ifstream in(g_printed);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The body run as a rule's (compiled) and as top-level statements (walked).
void Differential(const std::string& body)
{
    const auto compiled = Printed("SET OPTIMIZE\nRULE zekb_fuzz_body()\n{\n" + body + "\n}\nzekb_fuzz_body();\n");
    if (!compiled)
        return;
    const auto walked = Printed("SET OPTIMIZE\n" + body + "\n");
    if (walked && *walked != *compiled) {
        std::fprintf(stderr, "the two evaluators disagree:\n--- as a rule's body\n%s--- as top-level statements\n%s",
                     compiled->c_str(), walked->c_str());
        std::abort();
    }
}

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
    char dir[] = "/tmp/zekb_source_fuzz_XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    g_printed = std::string(dir) + "/printed";
    std::atexit([] {
        std::remove(g_printed.c_str());
        std::remove(g_printed.substr(0, g_printed.rfind('/')).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 2) {
        Differential(rest);
        return 0;
    }
    Run(((data[0] & 1) ? "SET OPTIMIZE\n" : "SET NOOPTIMIZE\n") + rest);
    return 0;
}
