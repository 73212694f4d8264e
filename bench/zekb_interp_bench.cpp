// The rule interpreter against two reference interpreters: the same seven
// programs written in the rule language (run by the console program zekb),
// in Tcl 8.6 (tclsh) and in Lua 5.4 (lua5.4), each run as a whole process
// pinned to one core, timed by the processor time it used from start to
// exit:
//   while    a WHILE loop, 10^7 iterations of s = s + (i % 7) * 3;
//   for      a FOR loop, 10^7 iterations of s += (i % 7) * 3;
//   calls    10^6 calls of a procedure with two arguments;
//   fib      fib(30), 2.7 million calls;
//   arrays   fill and sum of an int array of 1000 elements, 10400 rounds
//            (20.8 million element operations);
//   concat   10^6 CONCATs of a constant, a number and a variable;
//   depends  10^6 runs of a rule that depends on another rule
//            (DEPENDS ON RULE), 2 x 10^6 rule runs.
// Each program runs inside a procedure (a proc in Tcl, a function with local
// variables in Lua) and prints its result, so that every language does the
// same work. Every benchmark reports the median of its repetitions; at the
// end a table gives each program's ratio rule engine / tclsh and rule
// engine / lua5.4 (below 1.0: the rule engine is faster).
//
// Run: build/bin/zekb_interp_bench [--benchmark_filter=fib] [--benchmark_repetitions=7]
// or, interleaved: build/bin/zekb_interp_bench --rounds=7 [--program=fib]
// (each round runs the three interpreters in turn; the ratios are the
// medians of the rounds' ratios, steadier on a shared machine).
// The core is the last one the process may use, or ZEKB_BENCH_CORE.
// The engine runs with its default settings (no kb_*_cache variables).
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <vector>

#include "bench_main.h"

namespace {

struct Program {
    const char* name;
    const char* rules;
    const char* tcl;
    const char* lua;
};

const Program kPrograms[] = {
    {"while",
     R"(PROCEDURE bench() { ze_int_t i = 0; ze_int_t s = 0;
  WHILE (i < 10000000) { s = s + (i % 7) * 3; i = i + 1; }
  RETURN(s); }
)",
     R"(proc bench {} { set i 0; set s 0
  while {$i < 10000000} { set s [expr {$s + ($i % 7) * 3}]; set i [expr {$i + 1}] }
  return $s }
)",
     R"(local function bench() local i, s = 0, 0
  while i < 10000000 do s = s + (i % 7) * 3; i = i + 1 end
  return s end
)"},
    {"for",
     R"(PROCEDURE bench() { ze_int_t i; ze_int_t s = 0;
  FOR (i = 0; i < 10000000; i++) s += (i % 7) * 3;
  RETURN(s); }
)",
     R"(proc bench {} { set s 0
  for {set i 0} {$i < 10000000} {incr i} { incr s [expr {($i % 7) * 3}] }
  return $s }
)",
     R"(local function bench() local s = 0
  for i = 0, 9999999 do s = s + (i % 7) * 3 end
  return s end
)"},
    {"calls",
     R"(PROCEDURE add2(a, b) { RETURN(a + b); }
PROCEDURE bench() { ze_int_t i; ze_int_t r = 0;
  FOR (i = 0; i < 1000000; i++) r = add2(i, 1);
  RETURN(r); }
)",
     R"(proc add2 {a b} { return [expr {$a + $b}] }
proc bench {} { set r 0
  for {set i 0} {$i < 1000000} {incr i} { set r [add2 $i 1] }
  return $r }
)",
     R"(local function add2(a, b) return a + b end
local function bench() local r = 0
  for i = 0, 999999 do r = add2(i, 1) end
  return r end
)"},
    {"fib",
     R"(PROCEDURE fib(n) { IF (n < 2) RETURN(n); RETURN(fib(n - 1) + fib(n - 2)); }
PROCEDURE bench() { RETURN(fib(30)); }
)",
     R"(proc fib {n} { if {$n < 2} { return $n }; return [expr {[fib [expr {$n - 1}]] + [fib [expr {$n - 2}]]}] }
proc bench {} { return [fib 30] }
)",
     R"(local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local function bench() return fib(30) end
)"},
    {"arrays",
     R"(PROCEDURE bench() { ze_int_t a[1000]; ze_int_t r; ze_int_t j; ze_int_t s = 0;
  FOR (r = 0; r < 10400; r++) {
    FOR (j = 0; j < 1000; j++) a[j] = j + r;
    FOR (j = 0; j < 1000; j++) s += a[j];
  }
  RETURN(s); }
)",
     R"(proc bench {} { set a [lrepeat 1000 0]; set s 0
  for {set r 0} {$r < 10400} {incr r} {
    for {set j 0} {$j < 1000} {incr j} { lset a $j [expr {$j + $r}] }
    for {set j 0} {$j < 1000} {incr j} { incr s [lindex $a $j] }
  }
  return $s }
)",
     R"(local function bench() local a, s = {}, 0
  for j = 0, 999 do a[j] = 0 end
  for r = 0, 10399 do
    for j = 0, 999 do a[j] = j + r end
    for j = 0, 999 do s = s + a[j] end
  end
  return s end
)"},
    {"concat",
     R"(PROCEDURE bench() { ze_int_t i; ze_char_t s; ze_char_t name = 'cell';
  FOR (i = 0; i < 1000000; i++) s = CONCAT('row ', i, ': ', name);
  RETURN(s); }
)",
     R"(proc bench {} { set name cell
  for {set i 0} {$i < 1000000} {incr i} { set s "row $i: $name" }
  return $s }
)",
     R"(local function bench() local name, s = "cell"
  for i = 0, 999999 do s = "row " .. i .. ": " .. name end
  return s end
)"},
    {"depends",
     R"(RULE leaf() { RETURN(success); }
RULE check() { DEPENDS ON RULE leaf (SUCCESS); RETURN(success); }
PROCEDURE bench() { ze_int_t i; ze_int_t n = 0;
  FOR (i = 0; i < 1000000; i++) IF (check() == success) n++;
  RETURN(n); }
)",
     R"(proc leaf {} { return 1 }
proc check {} { if {[leaf] != 1} { return 2 }; return 1 }
proc bench {} { set n 0
  for {set i 0} {$i < 1000000} {incr i} { if {[check] == 1} { incr n } }
  return $n }
)",
     R"(local function leaf() return 1 end
local function check() if leaf() ~= 1 then return 2 end return 1 end
local function bench() local n = 0
  for i = 0, 999999 do if check() == 1 then n = n + 1 end end
  return n end
)"},
};

enum Language { kRules, kTcl, kLua, kLanguages };
const char* const kLanguageNames[] = {"rules", "tclsh", "lua"};

// The smoke run's programs: each loop a few rounds, fib(10).
std::string Smoke(std::string script)
{
    static const char* const kCounts[][2] = {{"10000000", "100"},    {"9999999", "99"},   {"1000000", "100"},
                                             {"999999", "99"},       {"10400", "2"},      {"10399", "1"},
                                             {"fib(30)", "fib(10)"}, {"fib 30", "fib 10"}};
    for (const auto& count : kCounts)
        for (std::size_t at = script.find(count[0]); at != std::string::npos;
             at = script.find(count[0], at + std::strlen(count[1])))
            script.replace(at, std::strlen(count[0]), count[1]);
    return script;
}

// The whole script of a program in one language: the definitions, the call
// and the printing of its result.
std::string Script(const Program& p, Language language)
{
    std::string script;
    switch (language) {
    case kRules: script = std::string(p.rules) + "PRINT bench();\n"; break;
    case kTcl: script = std::string(p.tcl) + "puts [bench]\n"; break;
    default: script = std::string(p.lua) + "print(bench())\n"; break;
    }
    return BenchSmoke() ? Smoke(script) : script;
}

// The directory of this program (where zekb is built too).
std::string Own_directory()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    std::string dir(path);
    const std::size_t slash = dir.rfind('/');
    return slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
}

int Bench_core()
{
    if (const char* core = std::getenv("ZEKB_BENCH_CORE"))
        return std::atoi(core);
    cpu_set_t set;
    CPU_ZERO(&set);
    int last = 0;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                last = c;
    return last;
}

// Runs argv as a child pinned to the benchmark's core, its output thrown
// away; the processor seconds (user and system) the whole child used, or -1
// when it failed. Processor time rather than wall time: the machine may be
// shared, and a program's own work is what is compared.
double Run_pinned(const std::vector<std::string>& argv)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(Bench_core(), &set);
        sched_setaffinity(0, sizeof(set), &set);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage { };
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A temporary file holding the program's script in one language: its name,
// or empty when it could not be written (nothing is left behind then).
std::string Write_script(const Program& p, Language language)
{
    static const char* const kSuffix[] = {".krl", ".tcl", ".lua"};
    static const std::string scratch = BenchTempDir("zekb_interp_bench_");
    std::string path = scratch + "/zekb_bench_XXXXXX";
    path += kSuffix[language];
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0)
        return {};
    const std::string script = Script(p, language);
    const bool written = write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    close(fd);
    if (!written) {
        unlink(path.c_str());
        return {};
    }
    return path;
}

// The command that runs a script file of the language.
std::vector<std::string> Command(Language language, const std::string& script)
{
    switch (language) {
    case kRules: return {Own_directory() + "/zekb", "-K", script};
    case kTcl: return {"tclsh", script};
    default: return {"lua5.4", script};
    }
}

void Run_program(benchmark::State& state, const Program& p, Language language)
{
    const std::string script = Write_script(p, language);
    if (script.empty()) {
        state.SkipWithError("no temporary file");
        return;
    }
    const std::vector<std::string> argv = Command(language, script);
    for (auto _ : state) {
        const double seconds = Run_pinned(argv);
        if (seconds < 0) {
            state.SkipWithError("the interpreter failed or is not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
    unlink(script.c_str());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Rounds (--rounds=N): every program whose name contains only (all when
// empty) runs in the rule engine, tclsh and lua5.4 in turn, N times, so that
// a change of the machine's load falls on the three alike; prints the
// medians and the medians of the rounds' ratios. False when a run failed.
bool Run_rounds(int rounds, const std::string& only)
{
    std::printf("%d rounds on core %d (processor time, medians; ratios: medians of the rounds' ratios)\n", rounds,
                Bench_core());
    std::printf("%-10s %10s %10s %10s %12s %12s\n", "program", "rules ms", "tclsh ms", "lua ms", "rules/tclsh",
                "rules/lua");
    bool ok = true;
    for (const Program& p : kPrograms) {
        if (!only.empty() && std::string(p.name).find(only) == std::string::npos)
            continue;
        std::string scripts[kLanguages];
        std::vector<double> t[kLanguages];
        std::vector<double> by_tcl;
        std::vector<double> by_lua;
        bool complete = true;
        for (int l = 0; l < kLanguages; ++l)
            complete = !(scripts[l] = Write_script(p, Language(l))).empty() && complete;
        for (int r = 0; complete && r < rounds; ++r) {
            double round[kLanguages];
            for (int l = 0; l < kLanguages && complete; ++l)
                complete = (round[l] = Run_pinned(Command(Language(l), scripts[l]))) >= 0;
            if (!complete)
                break;
            for (int l = 0; l < kLanguages; ++l)
                t[l].push_back(round[l] * 1e3);
            by_tcl.push_back(round[kRules] / round[kTcl]);
            by_lua.push_back(round[kRules] / round[kLua]);
        }
        for (const std::string& s : scripts)
            if (!s.empty())
                unlink(s.c_str());
        if (!complete) {
            std::fprintf(stderr, "zekb_interp_bench: %s: an interpreter failed or is not available\n", p.name);
            ok = false;
            continue;
        }
        std::printf("%-10s %10.1f %10.1f %10.1f %12.2f %12.2f\n", p.name, Median(t[kRules]), Median(t[kTcl]),
                    Median(t[kLua]), Median(by_tcl), Median(by_lua));
        std::fflush(stdout);
    }
    return ok;
}

// Keeps the median of every benchmark as the console shows it.
class Ratio_reporter : public BenchErrorReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        BenchErrorReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && !m_medians.count(run.run_name.function_name))
                m_single[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    // Prints rule engine / tclsh and rule engine / lua5.4 per program.
    void Print_ratios() const
    {
        std::printf("\n%-10s %10s %10s %10s %12s %12s\n", "program", "rules ms", "tclsh ms", "lua ms", "rules/tclsh",
                    "rules/lua");
        for (const Program& p : kPrograms) {
            double t[kLanguages];
            bool complete = true;
            for (int l = 0; l < kLanguages; ++l)
                complete = Time(std::string(p.name) + "/" + kLanguageNames[l], t[l]) && complete;
            if (!complete)
                continue;
            std::printf("%-10s %10.1f %10.1f %10.1f %12.2f %12.2f\n", p.name, t[kRules], t[kTcl], t[kLua],
                        t[kRules] / t[kTcl], t[kRules] / t[kLua]);
        }
    }

private:
    std::map<std::string, double> m_medians;
    std::map<std::string, double> m_single;

    bool Time(const std::string& name, double& out) const
    {
        auto m = m_medians.find(name);
        if (m != m_medians.end()) {
            out = m->second;
            return true;
        }
        auto s = m_single.find(name);
        if (s == m_single.end())
            return false;
        out = s->second;
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 0;
    std::string only;
    for (int i = 1; i < argc;) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::atoi(argv[i] + 9);
        else if (std::strncmp(argv[i], "--program=", 10) == 0)
            only = argv[i] + 10;
        else {
            ++i;
            continue;
        }
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
    }
    if (rounds > 0)
        return Run_rounds(rounds, only) ? 0 : 1;
    for (const Program& p : kPrograms)
        for (int l = 0; l < kLanguages; ++l)
            benchmark::RegisterBenchmark((std::string(p.name) + "/" + kLanguageNames[l]).c_str(),
                                         [&p, l](benchmark::State& s) { Run_program(s, p, Language(l)); })
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(BenchIterations(7))
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print_ratios();
    benchmark::Shutdown();
    return reporter.Failed() && BenchSmoke() ? 1 : 0;
}
