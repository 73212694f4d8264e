// Workload statistics in the repository: zewk_insert_stats then
// zewk_select_stats of one id (each its own repository transaction, as the
// transaction and request objects call them), against the same row written
// and read by a raw loop on the repository's database file (a prepared
// DELETE and INSERT in one transaction, then a prepared SELECT).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>

#include "bench_main.h"
#include "bench_repository.h"
#include "zewk_stats.h"

namespace {

const long kRows = BenchScale(10000L, 10L);

BenchRepository& Repository()
{
    static BenchRepository repository("zewk_stats_bench_");
    return repository;
}

stats_struct Sample(long i)
{
    stats_struct s;
    s.session_index = i;
    s.session_serial = 2;
    s.start_time = "12/31/1999 23:59:59";
    s.uga_memory = 1000 + i;
    s.consistent_gets = 77;
    s.sort_rows = 5;
    s.elapsed = 12;
    return s;
}

void BM_ZewkInsertSelect(benchmark::State& state)
{
    Repository();
    long i = 0;
    stats_struct back;
    for (auto _ : state) {
        stats_struct s = Sample(i);
        zewk_insert_stats(i, &s);
        zewk_select_stats(i, &back);
        benchmark::DoNotOptimize(back.uga_memory);
        i = (i + 1) % kRows;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZewkInsertSelect);

// The reference: the same table, the same values, the engine's API.
void BM_RawInsertSelect(benchmark::State& state)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(Repository().path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM ZE_WORKLOAD_STATS WHERE ZE_ID = ?", -1, &del, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_WORKLOAD_STATS (ZE_ID, ZE_SESSION_INDEX, ZE_SESSION_SERIAL, ZE_START_TIME, "
                       "ZE_END_TIME, ZE_NANO_START_TIME, ZE_NANO_END_TIME, ZE_UGA_MEMORY, ZE_PGA_MEMORY, "
                       "ZE_DB_BLOCK_CHANGE, ZE_DB_BLOCK_GETS, ZE_CONSISTENT_GETS, ZE_PHYSICAL_READS, ZE_REDO_ENTRIES, "
                       "ZE_REDO_SIZE, ZE_T_SCAN_ROWS_GOT, ZE_SORT_MEMORY, ZE_SORT_DISK, ZE_SORT_ROWS, ZE_ELAPSED) "
                       "VALUES (?,?,?,?,NULL,0,0,?,0,0,0,?,0,0,0,0,0,0,?,?)",
                       -1, &ins, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM ZE_WORKLOAD_STATS WHERE ZE_ID = ?", -1, &sel, nullptr);
    if (del == nullptr || ins == nullptr || sel == nullptr)
        std::abort();
    long i = 0;
    for (auto _ : state) {
        const stats_struct s = Sample(i);
        // One transaction for the replacement, as zewk_insert_stats has.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(del, 1, i);
        sqlite3_step(del);
        sqlite3_reset(del);
        sqlite3_bind_int64(ins, 1, i);
        sqlite3_bind_int64(ins, 2, s.session_index);
        sqlite3_bind_int64(ins, 3, s.session_serial);
        sqlite3_bind_text(ins, 4, "1999-12-31 23:59:59", -1, SQLITE_STATIC);
        sqlite3_bind_int64(ins, 5, s.uga_memory);
        sqlite3_bind_int64(ins, 6, s.consistent_gets);
        sqlite3_bind_int64(ins, 7, s.sort_rows);
        sqlite3_bind_int64(ins, 8, s.elapsed);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(sel, 1, i);
        if (sqlite3_step(sel) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(sel, 7));
        sqlite3_reset(sel);
        i = (i + 1) % kRows;
    }
    sqlite3_finalize(del);
    sqlite3_finalize(ins);
    sqlite3_finalize(sel);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawInsertSelect);

}  // namespace

ZE_BENCH_MAIN()
