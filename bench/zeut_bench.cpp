// Speed of the foundation's most frequent operations, each beside a
// reference from the C++ standard library in the same run:
//   string copy and concatenation   (ZEST_String vs std::string)
//   list append and traversal       (ZELI_List vs std::list of pointers)
//   fixed-size item allocation      (ZEME_BlockCache vs operator new)
// The list and string block caches follow the settings list_cache_size and
// string_cache_size of the environment the program runs in, so running it
// with and without them compares the caches with the heap.
#include <benchmark/benchmark.h>

#include <list>
#include <string>
#include <vector>

#include "bench_main.h"
#include "zeel_element.h"
#include "zeli_list.h"
#include "zeme_blockcache.h"
#include "zest_string.h"

namespace {

const char kShort[] = "SELECT";
const char kLong[] = "SELECT owner, table_name, num_rows FROM dba_tables WHERE owner NOT IN ('SYS', 'SYSTEM')";

template <const char* Text>
void BM_StringCopy(benchmark::State& state)
{
    const ZEST_String source(Text);
    ZEST_String target;
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target.Text());
    }
}
BENCHMARK_TEMPLATE(BM_StringCopy, kShort);
BENCHMARK_TEMPLATE(BM_StringCopy, kLong);

template <const char* Text>
void BM_StdStringCopy(benchmark::State& state)
{
    const std::string source(Text);
    std::string target;
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK_TEMPLATE(BM_StdStringCopy, kShort);
BENCHMARK_TEMPLATE(BM_StdStringCopy, kLong);

// A new heap string made from a text and freed: the path of every message
// argument and temporary (served by the string cache when it is on).
void BM_StringNewDelete(benchmark::State& state)
{
    for (auto _ : state) {
        auto* s = new ZEST_String(kShort);
        benchmark::DoNotOptimize(s);
        delete s;
    }
}
BENCHMARK(BM_StringNewDelete);

void BM_StdStringNewDelete(benchmark::State& state)
{
    for (auto _ : state) {
        auto* s = new std::string(kShort);
        benchmark::DoNotOptimize(s);
        delete s;
    }
}
BENCHMARK(BM_StdStringNewDelete);

// Builds a text of n pieces.
void BM_StringConcatenate(benchmark::State& state)
{
    const ZEST_String piece("column_name, ");
    for (auto _ : state) {
        ZEST_String text;
        for (int64_t i = 0; i < state.range(0); ++i)
            text += piece;
        benchmark::DoNotOptimize(text.Text());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringConcatenate)->Arg(16)->Arg(1024);

void BM_StdStringConcatenate(benchmark::State& state)
{
    const std::string piece("column_name, ");
    for (auto _ : state) {
        std::string text;
        for (int64_t i = 0; i < state.range(0); ++i)
            text += piece;
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdStringConcatenate)->Arg(16)->Arg(1024);

// Appends n borrowed elements to a new list and deletes the list.
void BM_ListAppend(benchmark::State& state)
{
    ZEEL_Int element(1);
    for (auto _ : state) {
        ZELI_List list;
        for (int64_t i = 0; i < state.range(0); ++i)
            list.Append(&element);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListAppend)->Arg(16)->Arg(10000);

void BM_StdListAppend(benchmark::State& state)
{
    ZEEL_Int element(1);
    for (auto _ : state) {
        std::list<ZEEL_Element*> list;
        for (int64_t i = 0; i < state.range(0); ++i)
            list.push_back(&element);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdListAppend)->Arg(16)->Arg(10000);

// Appends n owned clones (an element allocation per entry as well).
void BM_ListAppendClone(benchmark::State& state)
{
    ZEEL_Int element(1);
    for (auto _ : state) {
        ZELI_List list(ZELI_CLONE);
        for (int64_t i = 0; i < state.range(0); ++i)
            list.Append(&element);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListAppendClone)->Arg(10000);

void BuildList(ZELI_List& list, std::vector<ZEEL_Int>& values, int64_t n)
{
    values.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        values[static_cast<size_t>(i)] = static_cast<int32_t>(i);
        list.Append(&values[static_cast<size_t>(i)]);
    }
}

// Walks n elements with the list's cursor (First/Next).
void BM_ListTraverseCursor(benchmark::State& state)
{
    std::vector<ZEEL_Int> values;
    ZELI_List list;
    BuildList(list, values, state.range(0));
    for (auto _ : state) {
        int64_t sum = 0;
        for (ZEEL_Element* e = list.First(); e; e = list.Next())
            sum += static_cast<ZEEL_Int*>(e)->operator int32_t();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListTraverseCursor)->Arg(10000);

// Walks n elements with Traverse and a callback.
void BM_ListTraverseCallback(benchmark::State& state)
{
    std::vector<ZEEL_Int> values;
    ZELI_List list;
    BuildList(list, values, state.range(0));
    auto add = [](ZEEL_Element* e, void* user) -> int32_t {
        *static_cast<int64_t*>(user) += static_cast<ZEEL_Int*>(e)->operator int32_t();
        return ZEEL_SUCCESS;
    };
    for (auto _ : state) {
        int64_t sum = 0;
        list.Traverse(add, &sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListTraverseCallback)->Arg(10000);

void BM_StdListTraverse(benchmark::State& state)
{
    std::vector<ZEEL_Int> values(static_cast<size_t>(state.range(0)));
    std::list<ZEEL_Element*> list;
    for (auto& v : values)
        list.push_back(&v);
    for (auto _ : state) {
        int64_t sum = 0;
        for (ZEEL_Element* e : list)
            sum += static_cast<ZEEL_Int*>(e)->operator int32_t();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdListTraverse)->Arg(10000);

// Allocates n items of 40 bytes and releases them in allocation order.
void BM_BlockCacheItems(benchmark::State& state)
{
    ZEME_BlockCache cache(40, 256);
    std::vector<void*> items(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (auto& p : items)
            p = cache.AllocateItem();
        for (void* p : items)
            cache.DeallocateItem(p);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BlockCacheItems)->Arg(10000);

void BM_OperatorNewItems(benchmark::State& state)
{
    std::vector<void*> items(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (auto& p : items)
            p = ::operator new(40);
        for (void* p : items)
            ::operator delete(p);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OperatorNewItems)->Arg(10000);

}  // namespace

ZE_BENCH_MAIN()
