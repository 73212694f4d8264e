// Throughput of the parser engine on a generated text of 100,000 simple
// statements (the engine's test grammar), beside two references in the same
// run:
//   ReferenceSplit   splitting the same text into blank-separated words
//                    with std::string_view (the least any scanner must do);
//   ChannelLines     reading the text's lines through a buffer channel and
//                    the input preprocessor (the share of line reading);
//   Parse            the whole engine: lines, scanner, keyword lookup, LL(1)
//                    loop and tree building, trees released after each
//                    statement.
// Counters: statements/s and tokens/s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "bench_main.h"
#include "zefl_channel.h"
#include "zepr_bench_grammar.h"
#include "zepr_grammar.h"
#include "zepr_parser.h"

namespace {

const int kStatements = BenchScale(100000, 100);

struct Text {
    std::string text;
    long tokens = 0;
};

// Statements of three shapes, 7 to 12 tokens each.
const Text& Statements()
{
    static const Text text = [] {
        Text t;
        char line[160];
        for (int i = 0; i < kStatements; ++i) {
            switch (i % 3) {
            case 0:
                std::snprintf(line, sizeof line, "LET value_%d = alpha + %d * (beta - 7)\n", i, i);
                t.tokens += 12;
                break;
            case 1:
                std::snprintf(line, sizeof line, "PRINT name_%d, 'some text', %d.5\n", i, i);
                t.tokens += 7;
                break;
            default:
                std::snprintf(line, sizeof line, "TEST counter_%d <= limit - %d\n", i, i % 100);
                t.tokens += 7;
                break;
            }
            t.text += line;
        }
        return t;
    }();
    return text;
}

void Counters(benchmark::State& state)
{
    const double runs = static_cast<double>(state.iterations());
    state.counters["statements/s"] = benchmark::Counter(runs * kStatements, benchmark::Counter::kIsRate);
    state.counters["tokens/s"] =
        benchmark::Counter(runs * static_cast<double>(Statements().tokens), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Statements().text.size()));
}

void BM_ReferenceSplit(benchmark::State& state)
{
    const std::string_view text = Statements().text;
    for (auto _ : state) {
        long words = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\n'))
                ++i;
            const std::size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\n')
                ++i;
            if (i > start)
                ++words;
        }
        benchmark::DoNotOptimize(words);
    }
    Counters(state);
}
BENCHMARK(BM_ReferenceSplit)->Unit(benchmark::kMillisecond);

void BM_ChannelLines(benchmark::State& state)
{
    const ZEST_String text(Statements().text.c_str());
    ZEFL_Buffer_Channel channel;
    ZEST_String line;
    const ZEST_String prompt;
    for (auto _ : state) {
        channel.Buffer(text);
        long lines = 0;
        while (channel.Read(prompt, line) == 1)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    Counters(state);
}
BENCHMARK(BM_ChannelLines)->Unit(benchmark::kMillisecond);

long g_trees = 0;
void count_tree(void*, zepr_tree*)
{
    ++g_trees;
}

void BM_Parse(benchmark::State& state)
{
    const ZEST_String text(Statements().text.c_str());
    ZEPR_Parser parser(ZEPR_SRC_BUFFER);
    parser.Grammar(zepr_bench_grammar);
    parser.Set_compound_opers();
    parser.Interp_cb(count_tree);
    for (auto _ : state) {
        g_trees = 0;
        parser.Input_buffer(text);
        parser.Parse();
        if (g_trees != kStatements)
            state.SkipWithError("a statement did not parse");
    }
    Counters(state);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

}  // namespace

ZE_BENCH_MAIN()
