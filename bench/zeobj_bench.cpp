// Throughput of the repository object: 100,000 objects inserted under one
// parent in one transaction through ZEOB_Base::Insert (duplicate check, id
// from the repository sequence, the 33-column insert), and read back by
// parent with the object families' listing query, each against a raw engine
// loop doing the same statements for the same rows in the same run (an
// existence select, the sequence step, the insert; the listing select).
// The ratio raw time / object time is what the object layer keeps of the
// engine's speed. The read benchmarks read what the insert benchmarks wrote:
// run the program whole.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench_repository.h"
#include "bench_sqlite.h"
#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeli_list.h"
#include "zeob_base.h"
#include "zest_string.h"
#include "zeva_int.h"

namespace {

const int kObjects = BenchScale(100000, 100);

BenchRepository& Data()
{
    static BenchRepository repository("zeobj_bench_");
    return repository;
}

// A new root object whose children the run inserts; its id.
long NewParent()
{
    static int n = 0;
    ZEOB_Base session;
    session.Parent(0);
    session.Type(ZE_K_OBJ_TUNE_SESSION);
    session.Name(ZEST_String(("bench " + std::to_string(++n)).c_str()));
    session.Insert();
    return session.Id();
}

void ObjectName(int i, char (&name)[32])
{
    std::snprintf(name, sizeof name, "TABLE_%06d", i);
}

sqlite3* OpenRaw()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 30000);
    BenchLogonSync(db);
    return db;
}

long g_object_parent = 0;
long g_raw_parent = 0;

void BM_ObjectInsert(benchmark::State& state)
{
    Data();
    char name[32];
    for (auto _ : state) {
        state.PauseTiming();
        g_object_parent = NewParent();
        state.ResumeTiming();
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_Base object;
        object.Parent(g_object_parent);
        object.Type(ZE_K_OBJ_TABLE);
        for (int i = 0; i < kObjects; ++i) {
            ObjectName(i, name);
            object.Name(ZEST_String(name));
            object.Insert();
        }
        txn.Commit();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ObjectInsert)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RawInsert(benchmark::State& state)
{
    Data();
    sqlite3* db = OpenRaw();
    sqlite3_stmt* exists = nullptr;
    sqlite3_stmt* insert = nullptr;
    auto next = std::make_unique<BenchSequence>(db);
    sqlite3_prepare_v2(db, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = ?2 AND ZE_NAME = ?3", -1,
                       &exists, nullptr);
    std::string sql =
        "INSERT INTO ZE_OBJECT (ZE_ID,ZE_PARENT,ZE_TYPE,ZE_NAME,ZE_CRE_DATE,ZE_MOD_DATE,ZE_POSITION,ZE_STATUS,"
        "ZE_HIDDEN,ZE_NEW_OBJECT";
    // The time of the insert is bound (?31), taken once per statement run as
    // the layer's SYSDATE is.
    std::string values = " VALUES (?1,?2,?3,?4,?31,?31,?5,?6,?7,?8";
    for (int n = 1; n <= 15; ++n) {
        char col[32];
        std::snprintf(col, sizeof col, ",ZE_NUM_ATTR_%02d", n);
        sql += col;
        values += ",?" + std::to_string(8 + n);
    }
    sql += ",ZE_DATE_ATTR_01";
    values += ",?31";
    for (int n = 1; n <= 7; ++n) {
        sql += ",ZE_STR_ATTR_0" + std::to_string(n);
        values += ",?" + std::to_string(23 + n);
    }
    sql += ")" + values + ")";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
    char name[32];
    char date[32] = "";
    std::time_t last = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_raw_parent = NewParent();
        state.ResumeTiming();
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        for (int i = 0; i < kObjects; ++i) {
            ObjectName(i, name);
            sqlite3_bind_int64(exists, 1, g_raw_parent);
            sqlite3_bind_int64(exists, 2, ZE_K_OBJ_TABLE);
            sqlite3_bind_text(exists, 3, name, -1, SQLITE_STATIC);
            if (sqlite3_step(exists) == SQLITE_ROW)
                state.SkipWithError("duplicate");
            sqlite3_reset(exists);
            const sqlite3_int64 id = next->Next();
            sqlite3_bind_int64(insert, 1, id);
            sqlite3_bind_int64(insert, 2, g_raw_parent);
            sqlite3_bind_int64(insert, 3, ZE_K_OBJ_TABLE);
            sqlite3_bind_text(insert, 4, name, -1, SQLITE_STATIC);
            for (int n = 5; n <= 23; ++n)
                sqlite3_bind_int(insert, n, 0);
            for (int n = 24; n <= 30; ++n)
                sqlite3_bind_null(insert, n);
            const std::time_t now = std::time(nullptr);
            if (now != last) {
                std::tm tm{};
                localtime_r(&now, &tm);
                std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm);
                last = now;
            }
            sqlite3_bind_text(insert, 31, date, -1, SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    sqlite3_finalize(exists);
    next.reset();
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ObjectReadByParent(benchmark::State& state)
{
    Data();
    ZEOB_Base object;
    object.Parent(g_object_parent);
    object.Type(ZE_K_OBJ_TABLE);
    ZELI_List binds(ZELI_REFERENCE);
    binds.Append(object.AddrParent());
    binds.Append(object.AddrType());
    ZELI_List results(ZELI_REFERENCE);
    results.Append(object.AddrId());
    results.Append(object.AddrName());
    long rows = 0;
    for (auto _ : state) {
        rows = 0;
        ZEDB_ReadOnlyRepositoryTxn txn;
        txn.OpenStream(ZEOB_Base::KeptSelect(4), &binds, &results);
        while (txn.Select() == 7083)
            ++rows;
        txn.CloseStream();
        txn.Commit();
    }
    if (rows != kObjects)
        state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ObjectReadByParent)->Unit(benchmark::kMillisecond);

void BM_RawReadByParent(benchmark::State& state)
{
    Data();
    sqlite3* db = OpenRaw();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT ZE_ID,ZE_NAME FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = ?2 ORDER BY ZE_NAME ASC",
                       -1, &st, nullptr);
    long rows = 0;
    std::string name;
    long long sum = 0;
    for (auto _ : state) {
        rows = 0;
        sqlite3_bind_int64(st, 1, g_raw_parent);
        sqlite3_bind_int64(st, 2, ZE_K_OBJ_TABLE);
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int(st, 0);
            name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                        static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
            ++rows;
        }
        sqlite3_reset(st);
    }
    benchmark::DoNotOptimize(sum);
    if (rows != kObjects)
        state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kObjects);
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_RawReadByParent)->Unit(benchmark::kMillisecond);

}  // namespace

// The heap is neither trimmed nor grown in small steps: on virtual machines
// each break change is expensive, and the engine's page cache growing and
// shrinking in the raw loop would otherwise time the allocator instead of
// the statements.
int main(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    return BenchMain(argc, argv);
}
