// Throughput of the CVN73 stand-in: fetching rows through a cursor with
// defines against a raw engine loop over the same table in the same run,
// and translating statements of the Corvan dialect (uncached and cached).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_dialect.h"

namespace {

constexpr int kRows = 1000000;

// A database with kRows rows of (id, name, amount), made once per process.
struct Fixture {
    Fixture()
    {
        char tmpl[] = "/tmp/cvn73_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/bench.db";
        std::string services = dir + "/services";
        std::ofstream(services) << "bench = " << path << "\n";
        setenv("CVN_SERVICES", services.c_str(), 1);
        std::string error;
        if (CVN_CreateDatabase(path, "CREATE TABLE T (ID NUMBER PRIMARY KEY, NAME VARCHAR2(30), AMOUNT NUMBER)",
                               "BENCH", &error) != CVN_OK)
            std::abort();
        if (CVN_AddUser(path, "bench", "pw", &error) != CVN_OK)
            std::abort();
        // The rows go in through the call interface: one statement re-executed
        // with binds by address, one transaction.
        CVN_Logon logon;
        if (logon.LogOn("bench/pw@bench") != CVN_OK)
            std::abort();
        CVN_Cursor c;
        c.Open(logon);
        c.Parse("INSERT INTO T (ID, NAME, AMOUNT) VALUES (:1, :2, :3)");
        std::int64_t id = 0;
        char name[32];
        double amount = 0;
        c.Bind(1, &id, 8, CVN_EXT_INTEGER);
        c.Bind(2, name, sizeof name, CVN_EXT_STRING);
        c.Bind(3, &amount, 8, CVN_EXT_FLOAT);
        for (id = 1; id <= kRows; ++id) {
            std::snprintf(name, sizeof name, "name %lld", static_cast<long long>(id));
            amount = static_cast<double>(id) * 1.5;
            if (c.Execute() != CVN_OK)
                std::abort();
        }
        logon.Commit();
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir, path;
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

void BM_RawEngineFetch(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, NAME, AMOUNT FROM T", -1, &st, nullptr);
    std::int64_t sum = 0;
    char name[32];
    for (auto _ : state) {
        sqlite3_reset(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            const unsigned char* text = sqlite3_column_text(st, 1);
            int n = sqlite3_column_bytes(st, 1);
            std::memcpy(name, text, static_cast<std::size_t>(n < 31 ? n : 31));
            sum += static_cast<std::int64_t>(sqlite3_column_double(st, 2));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_RawEngineFetch)->Unit(benchmark::kMillisecond);

void BM_CursorFetch(benchmark::State& state)
{
    Data();
    CVN_Logon logon;
    logon.LogOn("bench/pw@bench");
    CVN_Cursor c;
    c.Open(logon);
    c.Parse("SELECT ID, NAME, AMOUNT FROM T");
    std::int64_t id = 0;
    char name[32];
    double amount = 0;
    std::int16_t ind[3];
    c.Define(1, &id, 8, CVN_EXT_INTEGER, &ind[0]);
    c.Define(2, name, sizeof name, CVN_EXT_STRING, &ind[1]);
    c.Define(3, &amount, 8, CVN_EXT_FLOAT, &ind[2]);
    std::int64_t sum = 0;
    for (auto _ : state) {
        c.Execute();
        while (c.Fetch() == CVN_OK)
            sum += id + static_cast<std::int64_t>(amount);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CursorFetch)->Unit(benchmark::kMillisecond);

// One-row selects as the object model issues them: parse (from the
// statement cache), bind, define, execute and fetch, close.
void BM_OneRowSelect(benchmark::State& state)
{
    Data();
    CVN_Logon logon;
    logon.LogOn("bench/pw@bench");
    std::int64_t key = 1, id = 0;
    char name[32];
    for (auto _ : state) {
        CVN_Cursor c;
        c.Open(logon);
        c.Parse("SELECT ID, NAME FROM T WHERE ID = :1");
        c.Bind(1, &key, 8, CVN_EXT_INTEGER);
        c.Define(1, &id, 8, CVN_EXT_INTEGER);
        c.Define(2, name, sizeof name, CVN_EXT_STRING);
        c.ExecuteAndFetch();
        key = key % kRows + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneRowSelect);

const char* const kStatements[] = {
    "SELECT ZE_ID,ZE_NAME,ZE_STR_ATTR_01,ZE_NUM_ATTR_01 FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY "
    "ZE_NAME ASC",
    "UPDATE ZE_OBJECT SET ZE_STATUS=:1, ZE_NEW_OBJECT=:3, ZE_MOD_DATE=SYSDATE WHERE ZE_ID=:2",
    "SELECT C.ZE_TABLE,E.ZE_VERB,R.ZE_ABS_FREQ,R.ZE_ABS_IMP,R.ZE_REQUEST FROM ZE_REQUEST R, ZE_SQL_EXPRESSION E, "
    "ZE_SQL_CONTEXT C WHERE R.ZE_TUNE=:1 AND R.ZE_SQL_ID = C.ZE_SQL_ID (+) AND R.ZE_SQL_ID = E.ZE_SQL_ID (+) "
    "ORDER BY R.ZE_IMP DESC, R.ZE_ABS_IMP DESC, C.ZE_TABLE ASC",
    "SELECT BYTES/2048,EXTENTS FROM SYS.DBA_SEGMENTS@PROD WHERE OWNER=:1 AND SEGMENT_NAME=:2",
    "SELECT ZE_REP_CONTROL_SEQUENCE.NEXTVAL FROM ZE_REP_CONTROL",
    "DELETE FROM ZE_KB_AUDIT WHERE ZE_ID = :1 AND ROWNUM <= :2",
};

void BM_TranslateUncached(benchmark::State& state)
{
    const char* sql = kStatements[state.range(0)];
    CVN_Translation tr;
    std::string error;
    for (auto _ : state) {
        if (CVN_TranslateSql(sql, &tr, &error) != CVN_OK)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(tr.statements.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateUncached)->DenseRange(0, 5);

void BM_TranslateCached(benchmark::State& state)
{
    const char* sql = kStatements[state.range(0)];
    int code = 0;
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(CVN_TranslateCached(sql, &code, &error));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateCached)->Arg(0)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
