// Loading a knowledge base of 5,000 definitions (rules and procedures of
// eight to ten statements each) into the rule table, from rule source and
// from the binary rule file that COMPILE made of the same source.
//
// Whole processes (what a user waits for when a program starts and loads its
// rules): the console program zekb started to load the source file and to
// load the binary file, in turn, each pinned to one core, timed by the
// processor time it used from start to exit (--processes=N pairs, 9 by
// default; 0 skips them); the medians and their ratio source / binary are
// printed at the end.
//
// In one process (Google Benchmark, the heap warm after the first load):
//   LoadSource   parsing every line with the rule grammar (scanner, LL(1)
//                loop, tree building) and taking the definitions;
//   LoadBinary   one read of the binary file and one decoding pass over it,
//                checks included.
// Both end with the same records in the rule table; the table is emptied
// between iterations, outside the timing. Counters: definitions/s.
//
// Both run with a rule table of 8191 buckets (setting
// kb_rule_hash_table_size), as an installation of such a knowledge base
// would set it. The files live in a directory of their own, removed when the
// program ends, also after a failure.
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
#include <fstream>
#include <string>
#include <vector>

#include "bench_main.h"
#include "zekb_engine.h"
#include "zesb_symbol.h"
#include "zest_string.h"

namespace {

const int kDefinitions = BenchScale(5000, 20);

class Bench_engine : public ZEKB_Engine {
public:
    using ZEKB_Engine::Compile;
};

std::string Knowledge_base()
{
    std::string text = "// generated knowledge base\n";
    char buffer[1024];
    for (int i = 0; i < kDefinitions; ++i) {
        if (i % 4 == 3) {
            std::snprintf(buffer, sizeof buffer,
                          "PROCEDURE pk%d::proc_%d(a, b, limit) {\n"
                          "  ze_int_t n;\n"
                          "  n = a + b * %d;\n"
                          "  WHILE (n < limit) { n = n + 1; IF (n == %d) BREAK; }\n"
                          "  SPRINTF(text, 'procedure %%1 at %%2', %d, n);\n"
                          "  total = CONCAT(text, ' done');\n"
                          "  IF (EXISTS(trace_on)) PRINTF('%%1\\n', total);\n"
                          "  RETURN(n);\n"
                          "}\n",
                          i % 7, i, i, i + 100, i);
        } else {
            std::snprintf(buffer, sizeof buffer,
                          "RULE rule_%d() {\n"
                          "  ON ENTRY count = count + 1;\n"
                          "  DEPENDS ON RULE rule_%d (SUCCESS, NO_ACTION) { ON NOMATCH RETURN(error); }\n"
                          "  ratio = %d.5 / (limit + 1);\n"
                          "  IF (ratio > 0.75 && name != 'table_%d') {\n"
                          "    MESSAGE('rule %%1: ratio %%2', 'rule_%d', ratio);\n"
                          "    recommendation[%d] = SUBSTR(name, 0, 30);\n"
                          "  } ELSE {\n"
                          "    pk%d::proc_%d(%d, 2, 500);\n"
                          "  }\n"
                          "  RETURN(success);\n"
                          "}\n",
                          i, i / 2, i % 100, i, i, i % 50, i % 7, i | 3, i);
        }
        text += buffer;
    }
    return text;
}

long File_size(const std::string& name)
{
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    return static_cast<long>(in.tellg());
}

struct Files {
    std::string dir;
    std::string source;
    std::string binary;
};

Files g_files;

// Removes the files and their directory (at exit; BenchTempDir removes it
// too, on a signal as well).
void Remove_files()
{
    if (g_files.dir.empty())
        return;
    std::remove(g_files.source.c_str());
    std::remove(g_files.binary.c_str());
    rmdir(g_files.dir.c_str());
    g_files.dir.clear();
}

const Files& Prepared()
{
    static const bool made = [] {
        g_files.dir = BenchTempDir("zekb_bench_");
        g_files.source = g_files.dir + "/kb.krl";
        g_files.binary = g_files.dir + "/kb.zkb";
        std::atexit(Remove_files);
        std::ofstream(g_files.source) << Knowledge_base();
        Bench_engine::Compile(ZEST_String(g_files.source.c_str()), ZEST_String(g_files.binary.c_str()));
        return true;
    }();
    (void)made;
    return g_files;
}

// ---- Whole processes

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

// The last core this process may use.
int Bench_core()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int last = 0;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                last = c;
    return last;
}

// Runs zekb with the statement as a child pinned to the core, its output
// thrown away; the processor seconds (user and system) it used from start
// to exit, or -1 when it failed.
double Run_zekb(const std::string& statement, int core)
{
    const std::string program = Own_directory() + "/zekb";
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        sched_setaffinity(0, sizeof(set), &set);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), "-C", statement.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage { };
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Loads the source and the binary file in turn as whole processes, pairs
// times; prints the medians and their ratio. False when a run failed.
bool Whole_processes(int pairs)
{
    const Files& f = Prepared();
    const std::string source = "ACTIVATE('*::*', '" + f.source + "');";
    const std::string binary = "{ SET ACTIVATE BINARY; ACTIVATE('*::*', '" + f.binary + "'); }";
    const int core = Bench_core();
    std::vector<double> s;
    std::vector<double> b;
    for (int i = 0; i < pairs; ++i) {
        const double ts = Run_zekb(source, core);
        const double tb = Run_zekb(binary, core);
        if (ts < 0 || tb < 0) {
            std::fprintf(stderr, "zekb_loading_bench: zekb failed to load the knowledge base\n");
            return false;
        }
        s.push_back(ts);
        b.push_back(tb);
    }
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i)
        ratios.push_back(s[i] / b[i]);
    std::printf("\nwhole processes (zekb, pinned to core %d, %d pairs, processor time, medians):\n", core, pairs);
    std::printf("  source %.1f ms, binary %.1f ms, source / binary %.2f\n", Median(s) * 1e3, Median(b) * 1e3,
                Median(ratios));
    return true;
}

void Load(benchmark::State& state, long style, const std::string& file)
{
    const ZEST_String name(file.c_str());
    const ZEST_String all("*::*");
    for (auto _ : state) {
        ZEKB_Engine::Activate_style(style);
        ZEKB_Engine::Load_rules(name, all);
        state.PauseTiming();
        if (ZEKB_Engine::Rule_count() != kDefinitions)
            state.SkipWithError("not every definition loaded");
        ZEKB_Engine::Drop_rules(0, all);
        state.ResumeTiming();
    }
    state.counters["definitions/s"] =
        benchmark::Counter(static_cast<double>(kDefinitions), benchmark::Counter::kIsIterationInvariantRate);
}

void LoadSource(benchmark::State& state)
{
    Load(state, 2, Prepared().source);
}

void LoadBinary(benchmark::State& state)
{
    Load(state, 1, Prepared().binary);
}

BENCHMARK(LoadSource)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadBinary)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // A rule table sized for the knowledge base, as its installation would
    // set it (the children inherit it).
    setenv("kb_rule_hash_table_size", "8191", 0);
    int pairs = BenchScale(9, 1);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--processes=", 12) == 0) {
            pairs = std::atoi(argv[i] + 12);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    int status = 0;
    {
        ZEKB_Engine engine;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        status = BenchRunSpecified();
        const Files& f = Prepared();
        std::printf("source %ld bytes, binary %ld bytes\n", File_size(f.source), File_size(f.binary));
    }
    if (pairs > 0 && !Whole_processes(pairs))
        status = 1;
    Remove_files();
    return status;
}
