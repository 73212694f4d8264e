// Loading a knowledge base of 5,000 definitions (rules and procedures of
// eight to ten statements each) into the rule table, from rule source and
// from the binary rule file that COMPILE made of the same source, in one
// run:
//   LoadSource   the reference: parsing every line with the rule grammar
//                (scanner, LL(1) loop, tree building) and taking the
//                definitions;
//   LoadBinary   one read of the binary file and one decoding pass over it,
//                checks included.
// Both end with the same records in the rule table; the table is emptied
// between iterations, outside the timing; the rule table has 8191 buckets
// (setting kb_rule_hash_table_size). Counters: definitions/s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "zekb_engine.h"
#include "zesb_symbol.h"
#include "zest_string.h"

namespace {

constexpr int kDefinitions = 5000;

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

const Files& Prepared()
{
    static const Files files = [] {
        Files f;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zekb_bench_XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        f.dir = pattern;
        f.source = f.dir + "/kb.krl";
        f.binary = f.dir + "/kb.zkb";
        std::ofstream(f.source) << Knowledge_base();
        Bench_engine::Compile(ZEST_String(f.source.c_str()), ZEST_String(f.binary.c_str()));
        return f;
    }();
    return files;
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
    // set it.
    setenv("kb_rule_hash_table_size", "8191", 0);
    ZEKB_Engine engine;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Files& f = Prepared();
    std::printf("source %ld bytes, binary %ld bytes\n", File_size(f.source), File_size(f.binary));
    std::remove(f.source.c_str());
    std::remove(f.binary.c_str());
    rmdir(f.dir.c_str());
    return 0;
}
