// Throughput of the database layer: a million rows inserted through a
// re-executed ZEDB stream and fetched through a ZEDB stream into typed values,
// each against a raw engine loop (prepare, bind, step) over the same table in
// the same run, plus the one-row select the object model issues all the time.
// The counter allocs_per_row counts C++ heap allocations inside the timed
// loops: the layer's read and write loops must not allocate per row.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "bench_main.h"
#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_secret.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeli_list.h"
#include "zest_string.h"
#include "zeva_float.h"
#include "zeva_int.h"

namespace {

// Constant initialisation makes the counter valid before any dynamic initialiser runs, so
// allocations by other globals at start-up can be counted. The benchmarks use differences between
// two readings, never the absolute value.
std::atomic<long long> g_allocations{0};

}  // namespace

// The replaced allocation functions count and hand the work to malloc/free;
// the compiler cannot see that new and delete are replaced as a pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    // Relaxed order is enough, because the counter is a plain tally and no other data is published
    // through it. The default array form of new calls this function and is counted as well; direct
    // malloc calls, such as those of a C library, are not.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may answer null for a size of zero, while new must return a valid pointer, so zero
    // becomes one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

// The sized form must be replaced along with the plain one, since the compiler may call either for
// memory that came from malloc above.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// This is the row count and also the highest ID: the one-row selects rely on IDs 1 to kRows being
// present.
const int kRows = BenchScale(1000000, 1000);
const char* const kTable = "CREATE TABLE T (ID NUMBER, NAME VARCHAR2(30), AMOUNT NUMBER)";

// A database registered as service "bench" with user bench/pw, connected as
// the repository. The table T is emptied before each insert run and filled
// by the first one; the fetch benchmarks fill it when it is empty.
struct Fixture {
    // The order matters: the services file must be written and named in the environment before the
    // log-on by service name, and the database and its user must exist by then. The stream is a
    // temporary, so the file is flushed and closed at the end of its statement.
    Fixture()
    {
        dir = BenchTempDir("zedb_bench_");
        path = dir + "/bench.db";
        std::string services = dir + "/services";
        std::ofstream(services) << "bench = " << path << "\n";
        setenv("CVN_SERVICES", services.c_str(), 1);
        std::string error;
        // The smoke run measures nothing: its log-ons take the cheapest hashing.
        if (BenchSmoke())
            CVN_SetCheapPasswordHashing(true);
        if (CVN_CreateDatabase(path, kTable, "BENCH", &error) != CVN_OK ||
            CVN_AddUser(path, "bench", "pw", &error) != CVN_OK) {
            std::fprintf(stderr, "%s\n", error.c_str());
            // No benchmark can run without the database, so a failed set-up ends the process. An
            // abort runs no destructors, so the directory stays behind.
            std::abort();
        }
        ZEST_String connect("bench/pw@bench");
        ZEDB_ConnectionMgr::ConnectToRepository(connect);
    }
    ~Fixture()
    {
        // The connection is closed before its files are removed. The error code overload keeps a
        // failed removal from throwing out of the destructor.
        ZEDB_ConnectionMgr::DisconnectRepository();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir, path;
};

Fixture& Data()
{
    // Built at the first call and destroyed at exit. Each benchmark that works on the table calls
    // this first, so the repository is connected before Empty or Count opens a transaction.
    static Fixture f;
    return f;
}

void Empty()
{
    // The deletion is committed before the function returns, so it holds no write lock when a raw
    // connection begins its own transaction. SQLite allows one writer at a time.
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(ZEST_String("DELETE FROM T"), nullptr);
    txn.Commit();
}

long Count()
{
    ZEVA_Int n;
    ZELI_List results;
    // The list refers to the variable, so the select leaves its result there and the count is read
    // from it afterwards.
    results.Append(&n);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(ZEST_String("SELECT COUNT(*) FROM T"), nullptr, &results);
    txn.Commit();
    return n.Int();
}

// The rows the insert benchmarks write, so both write the same bytes.
void RowName(int id, char (&name)[32])
{
    // The longest name, "name 1000000", has 12 characters and fits both the buffer and the 30
    // characters of the column.
    std::snprintf(name, sizeof name, "name %d", id);
}

sqlite3* OpenRaw()
{
    // The path comes from the fixture, which creates the database if this is the first use. The
    // open flags do not create a missing file. The caller owns the connection and must close it.
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // With write-ahead logging, readers and the writer do not block each other, which matters
    // because the layer's connection stays open beside this one. The busy timeout waits up to 30
    // seconds for a lock instead of failing at once.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 30000);
    return db;
}

void BM_RawInsert(benchmark::State& state)
{
    Data();
    sqlite3* db = OpenRaw();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T (ID, NAME, AMOUNT) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
    char name[32];
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the table is not timed, and it must come before BEGIN because it writes through
        // the other connection.
        Empty();
        state.ResumeTiming();
        // One transaction spans all rows; otherwise each insert would commit on its own and the
        // commits would dominate the time.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int id = 1; id <= kRows; ++id) {
            RowName(id, name);
            sqlite3_bind_int64(st, 1, id);
            // SQLITE_STATIC makes the engine use the buffer without copying it, so the name must
            // stay unchanged until the step below is done.
            sqlite3_bind_text(st, 2, name, -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, id * 1.5);
            if (sqlite3_step(st) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // unfinalised statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_ZedbInsert(benchmark::State& state)
{
    Data();
    ZEVA_Int id;
    ZEST_String name;
    ZEVAFloat amount;
    ZELI_List binds;
    // The list is filled once. Each row then changes the three variables in place, so no list or
    // value object is built per row.
    binds.Append(&id);
    binds.Append(&name);
    binds.Append(&amount);
    char text[32];
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Empty();
        state.ResumeTiming();
        ZEDB_ReadWriteRepositoryTxn txn;
        txn.OpenStream(ZEST_String("INSERT INTO T (ID, NAME, AMOUNT) VALUES (:1, :2, :3)"), &binds, nullptr);
        // Counting starts after the stream is open and stops before it is closed, so allocations
        // per row leave out set-up and commit, although the time includes them.
        long long before = g_allocations.load();
        for (int i = 1; i <= kRows; ++i) {
            RowName(i, text);
            id.Set(int32_t(i));
            name = text;
            amount.Set(i * 1.5);
            txn.Insert(&binds);
        }
        allocations += g_allocations.load() - before;
        txn.CloseStream();
        txn.Commit();
    }
    // Each iteration empties the table first, so exactly kRows rows must be left however many
    // iterations ran.
    if (Count() != kRows)
        state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kRows);
    // The allocations of all iterations are divided by all rows: 3,000,000 allocations in 3
    // iterations of 1,000,000 rows would give 1.0.
    state.counters["allocs_per_row"] = static_cast<double>(allocations) / (state.iterations() * double(kRows));
}
BENCHMARK(BM_ZedbInsert)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void Fill()
{
    // A table already filled by an insert benchmark is reused. Any other count leads to a full
    // refill, so a partial table never leaves gaps or duplicate IDs.
    if (Count() == kRows)
        return;
    Empty();
    sqlite3* db = OpenRaw();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T (ID, NAME, AMOUNT) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
    char name[32];
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int id = 1; id <= kRows; ++id) {
        RowName(id, name);
        sqlite3_bind_int64(st, 1, id);
        sqlite3_bind_text(st, 2, name, -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, id * 1.5);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void BM_RawFetch(benchmark::State& state)
{
    Data();
    Fill();
    sqlite3* db = OpenRaw();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, NAME, AMOUNT FROM T", -1, &st, nullptr);
    long long sum = 0;
    std::string name;
    for (auto _ : state) {
        // The reset rewinds the statement for the next pass; on the first pass it has no effect.
        sqlite3_reset(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            int32_t id = sqlite3_column_int(st, 0);
            // The engine's text pointer is valid only until the next step, so the bytes are
            // copied. The string keeps its capacity between rows.
            name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                        static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
            double amount = sqlite3_column_double(st, 2);
            // The sum makes every fetched value count. Row 1 adds 1 for the ID, 1 for the amount
            // 1.5 cut to an integer, and 6 for "name 1", together 8.
            sum += id + static_cast<long long>(amount) + static_cast<long long>(name.size());
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_RawFetch)->Unit(benchmark::kMillisecond);

void BM_ZedbFetch(benchmark::State& state)
{
    Data();
    Fill();
    ZEVA_Int id;
    ZEST_String name;
    ZEVAFloat amount;
    ZELI_List results;
    results.Append(&id);
    results.Append(&name);
    results.Append(&amount);
    long long sum = 0;
    long long allocations = 0;
    for (auto _ : state) {
        ZEDB_ReadOnlyRepositoryTxn txn;
        txn.OpenStream(ZEST_String("SELECT ID, NAME, AMOUNT FROM T"), nullptr, &results);
        long long before = g_allocations.load();
        // The loop goes on as long as the call answers this code, and each pass reads the row from
        // the three variables in the result list.
        while (txn.Select() == 7083)
            sum += id.Int() + static_cast<long long>(amount.Float()) + static_cast<long long>(name.DataSize());
        allocations += g_allocations.load() - before;
        txn.CloseStream();
        txn.Commit();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["allocs_per_row"] = static_cast<double>(allocations) / (state.iterations() * double(kRows));
}
BENCHMARK(BM_ZedbFetch)->Unit(benchmark::kMillisecond);

// One-row selects by key as the object model issues them.
void IndexById()
{
    // The index stays in the database afterwards. The insert and full-fetch benchmarks are
    // registered earlier, so in the default order they run on a table without it.
    sqlite3* db = OpenRaw();
    sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS T_ID ON T (ID)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_RawOneRowSelect(benchmark::State& state)
{
    Data();
    Fill();
    IndexById();
    sqlite3* db = OpenRaw();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT NAME, AMOUNT FROM T WHERE ID = ?1", -1, &st, nullptr);
    int key = 1;
    std::string name;
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, key);
        if (sqlite3_step(st) == SQLITE_ROW)
            name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_reset(st);
        // The key walks through all IDs and wraps: 1 becomes 2, and 1000000 % 1000000 + 1 is 1
        // again.
        key = key % kRows + 1;
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_RawOneRowSelect);

void BM_ZedbOneRowSelect(benchmark::State& state)
{
    Data();
    Fill();
    IndexById();
    ZEVA_Int key(1);
    ZEST_String name;
    ZEVAFloat amount;
    ZELI_List binds, results;
    binds.Append(&key);
    results.Append(&name);
    results.Append(&amount);
    const ZEST_String sql("SELECT NAME, AMOUNT FROM T WHERE ID = :1");
    // One transaction and one statement text serve all iterations, so the loop times the select
    // itself and not their construction.
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (auto _ : state) {
        txn.Select(sql, &binds, &results);
        // The bind list refers to this key, so changing it here selects the next row, with the
        // same wrap as in the raw loop.
        key.Set(int32_t(key.Int() % kRows + 1));
    }
    txn.Commit();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZedbOneRowSelect);

}  // namespace

ZE_BENCH_MAIN()
