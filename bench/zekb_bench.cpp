// The rule engine's hot paths: taking and releasing temporaries, making and
// dropping named variables, looking variables up by name, and running an
// expression statement. Each sits beside a reference in the same run: the
// heap for allocation, std::unordered_map for the table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_main.h"
#include "zekb_engine.h"
#include "zekb_parser.h"
#include "zepr_tree.h"
#include "zest_string.h"

namespace {

// An engine with caches of temporaries, as a production set-up would have.
class Engine {
public:
    // The settings go into the environment before the engine is constructed, so that they are in
    // place for anything it reads while starting. The last argument of 1 replaces values the user
    // had exported, which keeps runs comparable. They stay set for the rest of the process, after
    // this object is gone.
    Engine()
    {
        setenv("kb_int_cache", "16", 1);
        setenv("kb_float_cache", "16", 1);
        setenv("kb_string_cache", "16", 1);
        setenv("kb_maximum_registers", "256", 1);
        setenv("kb_maximum_data_cache", "256", 1);
        m_engine = std::make_unique<ZEKB_Engine>();
    }

private:
    // Held for its lifetime alone: the benchmarks call static ZEKB_Engine functions, so a local
    // Engine must stay in scope around those calls.
    std::unique_ptr<ZEKB_Engine> m_engine;
};

std::vector<ZEST_String> Names(int n)
{
    std::vector<ZEST_String> names;
    for (int i = 0; i < n; ++i)
        names.emplace_back(("rule_variable_" + std::to_string(i)).c_str());
    return names;
}

// ---- Temporaries

void BM_TemporaryFromCache(benchmark::State& state)
{
    Engine engine;
    long i = 0;
    for (auto _ : state) {
        // The value changes on every pass, starting at 1.
        ZEKB_Var_c* t = ZEKB_Engine::Alloc_tmp_int(++i);
        benchmark::DoNotOptimize(t);
        // Released inside the timed loop, so one pass measures the take and release pair and no
        // more than one of these temporaries is live.
        t->Deallocate_tmp();
    }
}
BENCHMARK(BM_TemporaryFromCache);

void BM_TemporaryFromPools(benchmark::State& state)
{
    Engine engine;
    for (auto _ : state) {
        // Constructed and deleted directly, without going through an Alloc_tmp function.
        ZEKB_Var_c* t = new ZEKB_Float_c(1.5);
        benchmark::DoNotOptimize(t);
        delete t;
    }
}
BENCHMARK(BM_TemporaryFromPools);

void BM_StringTemporaryFromCache(benchmark::State& state)
{
    Engine engine;
    // Built once before the loop, so constructing the source text is not timed.
    const ZEST_String text("a short text");
    for (auto _ : state) {
        ZEKB_Var_c* t = ZEKB_Engine::Alloc_tmp_string(text);
        benchmark::DoNotOptimize(t);
        t->Deallocate_tmp();
    }
}
BENCHMARK(BM_StringTemporaryFromCache);

// Reference: the same object size and an 8-byte data block from the heap.
struct HeapValue {
    // Raw bytes that just give the object its size; no engine constructor runs on them.
    char object[sizeof(ZEKB_Var_c)];
    double* data;
};

void BM_RefHeapObjectAndData(benchmark::State& state)
{
    for (auto _ : state) {
        auto* v = new HeapValue;
        v->data = new double(1.5);
        benchmark::DoNotOptimize(v);
        // HeapValue has no destructor, so the data block has to be deleted before the object that
        // points to it.
        delete v->data;
        delete v;
    }
}
BENCHMARK(BM_RefHeapObjectAndData);

// ---- Named variables

void BM_DeclareAndDestroy(benchmark::State& state)
{
    Engine engine;
    const auto names = Names(64);
    for (auto _ : state) {
        // All 64 names are declared before the first is removed, so the table fills and empties on
        // every pass and the names are free again for the next.
        for (const ZEST_String& name : names)
            ZEKB_Engine::Alloc_var(nullptr, name, ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1);
        for (const ZEST_String& name : names)
            ZEKB_Engine::Dealloc_var(name);
    }
    // One item is a declaration plus its removal.
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_DeclareAndDestroy);

void BM_RefMapInsertAndErase(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i)
        names.push_back("rule_variable_" + std::to_string(i));
    std::unordered_map<std::string, std::unique_ptr<HeapValue>> map;
    for (auto _ : state) {
        // make_unique zeroes the HeapValue, so data is null and erase leaves no block behind.
        for (const std::string& name : names)
            map.emplace(name, std::make_unique<HeapValue>());
        for (const std::string& name : names)
            map.erase(name);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_RefMapInsertAndErase);

// ---- Lookup: a table of range(0) globals, looked up at top level and from
// inside a rule (a local miss first, then the global).

void Lookup(benchmark::State& state, bool in_rule, bool cached_hash)
{
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    const auto names = Names(n);
    for (const ZEST_String& name : names)
        ZEKB_Engine::Alloc_var(nullptr, name, ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1);
    // The name and record are locals that outlive the pushed frame, which is popped before the
    // function returns.
    ZEST_String rule_name("bench");
    rule record;
    record.name = &rule_name;
    if (in_rule)
        ZEKB_Engine::Push_frame(&record);
    // Filled before timing starts, with hashes[i] belonging to names[i].
    std::vector<uint32_t> hashes;
    for (const ZEST_String& name : names)
        hashes.push_back(name.ComputeHash());
    std::size_t i = 0;
    // Chosen outside the loops so that the test adds nothing to the timed work.
    if (cached_hash) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(ZEKB_Engine::Locate_variable(names[i], nullptr, hashes[i]));
            // Cycles through the names, with 16 of them going from 15 back to 0. An empty table
            // would divide by zero, so the argument must be positive.
            i = (i + 1) % names.size();
        }
    } else {
        for (auto _ : state) {
            benchmark::DoNotOptimize(ZEKB_Engine::Locate_variable(names[i], nullptr));
            i = (i + 1) % names.size();
        }
    }
    if (in_rule)
        ZEKB_Engine::Pop_frame();
}

void BM_LocateGlobal(benchmark::State& state)
{
    Lookup(state, false, false);
}
BENCHMARK(BM_LocateGlobal)->Arg(16)->Arg(1000);

void BM_LocateGlobalFromRule(benchmark::State& state)
{
    Lookup(state, true, false);
}
BENCHMARK(BM_LocateGlobalFromRule)->Arg(16)->Arg(1000);

// With the name's hash kept by the caller.
void BM_LocateGlobalFromRuleKnownHash(benchmark::State& state)
{
    Lookup(state, true, true);
}
BENCHMARK(BM_LocateGlobalFromRuleKnownHash)->Arg(16)->Arg(1000);

void BM_RefMapFind(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::unordered_map<std::string, int> map;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back("rule_variable_" + std::to_string(i));
        map[names.back()] = i;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        // find hashes the string on every call, which makes this the counterpart of the lookups
        // without a known hash.
        benchmark::DoNotOptimize(map.find(names[i]));
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_RefMapFind)->Arg(16)->Arg(1000);

// ---- A statement: lookups, temporaries and arithmetic together.

void Capture(void* data, zepr_tree* tree)
{
    // data is the address of the caller's tree pointer, as passed to Data(). The copy is what
    // remains usable once the parser is gone.
    ZEPR_TreeOps::Copy_tree(static_cast<zepr_tree**>(data), tree);
}

void BM_ExecuteAssignment(benchmark::State& state)
{
    Engine engine;
    // With a and b at 3, the statement gives x = 3 + 3 * 2 = 9. Neither operand changes, so every
    // iteration does the same work.
    for (const char* name : {"x", "a", "b"})
        ZEKB_Engine::Alloc_var(nullptr, ZEST_String(name), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1)->Set(3L);
    zepr_tree* tree = nullptr;
    {
        // The inner block destroys the parser before timing begins; the callback and its data must
        // be set before Parse().
        ZEKB_RuleParser parser(ZEPR_SRC_BUFFER);
        parser.Input_buffer(ZEST_String("x = a + b * 2;"));
        parser.Interp_cb(Capture);
        parser.Data(&tree);
        parser.Parse();
    }
    for (auto _ : state)
        ZEKB_Engine::Execute(tree);
    // The copied tree belongs to this function and is released while the engine still exists.
    ZEPR_TreeOps::Release_tree(tree);
}
BENCHMARK(BM_ExecuteAssignment);

}  // namespace

ZE_BENCH_MAIN()
