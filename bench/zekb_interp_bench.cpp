// The rule interpreter against two reference interpreters: the same three
// micro-programs written in the rule language, in Tcl 8.6 (tclsh) and in Lua
// 5.4 (lua5.4), timed in one run:
//   while   a 10^6-iteration integer WHILE loop (i = i + 1);
//   concat  10^5 iterations building a text from a constant, a number and a
//           variable;
//   calls   10^5 calls of a procedure with two arguments.
// Each program runs inside a procedure (a proc in Tcl, a function with local
// variables in Lua). The reference interpreters run as child processes that
// time the program themselves (clock microseconds, os.clock), so their start
// is not counted; the rule programs are timed around one call.
//
// Run: build/bin/zekb_interp_bench (the engine's temporaries caches hold 64
// of each type, as a production setting would).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zekb_engine.h"
#include "zest_string.h"

namespace {

const char* const kRuleProgram = R"(PROCEDURE bench_while() { ze_int_t i = 0; WHILE (i < 1000000) i = i + 1; RETURN(i); }
PROCEDURE bench_concat() { ze_int_t i; ze_char_t s; ze_char_t name = 'cell'; FOR (i = 0; i < 100000; i++) s = CONCAT('row ', i, ': ', name); RETURN(s); }
PROCEDURE add2(a, b) { RETURN(a + b); }
PROCEDURE bench_calls() { ze_int_t i; ze_int_t r = 0; FOR (i = 0; i < 100000; i++) r = add2(i, 1); RETURN(r); }
)";

const char* const kTclProgram = R"TCL(
proc bench_while {} { set i 0; while {$i < 1000000} { set i [expr {$i + 1}] }; return $i }
proc bench_concat {} { set name cell; for {set i 0} {$i < 100000} {incr i} { set s "row $i: $name" }; return $s }
proc add2 {a b} { return [expr {$a + $b}] }
proc bench_calls {} { set r 0; for {set i 0} {$i < 100000} {incr i} { set r [add2 $i 1] }; return $r }
set t [clock microseconds]
%s
puts [expr {([clock microseconds] - $t) / 1e6}]
)TCL";

const char* const kLuaProgram = R"LUA(
local function bench_while() local i = 0 while i < 1000000 do i = i + 1 end return i end
local function bench_concat() local name, s = "cell" for i = 0, 99999 do s = "row " .. i .. ": " .. name end return s end
local function add2(a, b) return a + b end
local function bench_calls() local r = 0 for i = 0, 99999 do r = add2(i, 1) end return r end
local t = os.clock()
%s()
print(os.clock() - t)
)LUA";

// Runs a reference interpreter on a script (written to a temporary file)
// and returns the seconds the script reported, or a negative number.
double Run_child(const char* interpreter, const std::string& script)
{
    char path[] = "/tmp/zekb_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    FILE* f = fdopen(fd, "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    const std::string command = std::string(interpreter) + " " + path + " 2>/dev/null";
    double seconds = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &seconds) != 1)
            seconds = -1;
        pclose(p);
    }
    std::remove(path);
    return seconds;
}

void Reference(benchmark::State& state, const char* interpreter, const char* program, const char* call)
{
    char script[4096];
    std::snprintf(script, sizeof(script), program, call);
    for (auto _ : state) {
        const double seconds = Run_child(interpreter, script);
        if (seconds < 0) {
            state.SkipWithError("the interpreter is not available");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// One engine state for the whole run, with the rule programs loaded.
class Rule_engine {
public:
    Rule_engine()
    {
        for (const char* cache : {"kb_int_cache", "kb_uint_cache", "kb_float_cache", "kb_string_cache"})
            setenv(cache, "64", 0);
        m_engine = new ZEKB_Engine;
        ZEKB_Engine::Execute_buffer(ZEST_String(kRuleProgram));
    }
    ~Rule_engine() { delete m_engine; }

private:
    ZEKB_Engine* m_engine;
};

void Rules(benchmark::State& state, const char* call)
{
    static Rule_engine engine;
    const ZEST_String statement(call);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ZEKB_Engine::Execute_buffer(statement);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
}

void BM_While_rules(benchmark::State& s) { Rules(s, "bench_while();"); }
void BM_While_tclsh(benchmark::State& s) { Reference(s, "tclsh", kTclProgram, "bench_while"); }
void BM_While_lua(benchmark::State& s) { Reference(s, "lua5.4", kLuaProgram, "bench_while"); }
void BM_Concat_rules(benchmark::State& s) { Rules(s, "bench_concat();"); }
void BM_Concat_tclsh(benchmark::State& s) { Reference(s, "tclsh", kTclProgram, "bench_concat"); }
void BM_Concat_lua(benchmark::State& s) { Reference(s, "lua5.4", kLuaProgram, "bench_concat"); }
void BM_Calls_rules(benchmark::State& s) { Rules(s, "bench_calls();"); }
void BM_Calls_tclsh(benchmark::State& s) { Reference(s, "tclsh", kTclProgram, "bench_calls"); }
void BM_Calls_lua(benchmark::State& s) { Reference(s, "lua5.4", kLuaProgram, "bench_calls"); }

}  // namespace

BENCHMARK(BM_While_rules)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_While_tclsh)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_While_lua)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concat_rules)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concat_tclsh)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concat_lua)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calls_rules)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calls_tclsh)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calls_lua)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
