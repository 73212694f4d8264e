// What the shared SQL area and the trace cost a session: 100,000 lookups by
// key and 10,000 inserts (one transaction, committed) through the call
// interface on a database that does not record (the area's tables
// dropped), one that records its area, and one that records and traces
// every session, against a raw engine loop doing the same work in the same
// run.
//   build/bin/cvn73_sqlarea_bench   (the ratios: the modes' times against
//                                    "off")
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_main.h"
#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_secret.h"

namespace {

constexpr int kRows = 20000;
const int kLookups = BenchScale(100000, 100);
const int kInserts = BenchScale(10000, 10);

// The database's tables: T with kRows rows to look up (they fit the page cache), U for the inserts,
// and the shared SQL area's two tables (as the demo instance has them).
const char* const kScript =
    "CREATE TABLE T (ID NUMBER PRIMARY KEY, NAME VARCHAR2(30), AMOUNT NUMBER);\n"
    "INSERT INTO T WITH RECURSIVE C (I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM C WHERE I < 20000)"
    " SELECT I, 'name ' || I, I * 1.5 FROM C;\n"
    "CREATE TABLE U (ID NUMBER, NAME VARCHAR2(30), AMOUNT NUMBER);\n"
    "CREATE TABLE CVN_SQLAREA (HASH_VALUE NUMBER NOT NULL, ADDRESS VARCHAR2(8) NOT NULL, COMMAND_TYPE NUMBER NOT NULL,"
    " SQL_TEXT LONG NOT NULL, FIRST_LOAD_TIME DATE NOT NULL, CONSTRAINT CVN_SQLAREA_PK PRIMARY KEY (HASH_VALUE,"
    " ADDRESS));\n"
    "CREATE TABLE CVN_SQL_CHILD (HASH_VALUE NUMBER NOT NULL, ADDRESS VARCHAR2(8) NOT NULL, CHILD_NUMBER NUMBER NOT"
    " NULL, PARSING_SCHEMA VARCHAR2(30) NOT NULL, OPTIMIZER_MODE VARCHAR2(10) NOT NULL, PARSE_CALLS NUMBER NOT NULL,"
    " LOADS NUMBER NOT NULL, EXECUTIONS NUMBER NOT NULL, ROWS_PROCESSED NUMBER NOT NULL, BUFFER_GETS NUMBER NOT"
    " NULL, DISK_READS NUMBER NOT NULL, SORTS NUMBER NOT NULL, SHARABLE_MEM NUMBER NOT NULL, CONSTRAINT"
    " CVN_SQL_CHILD_PK PRIMARY KEY (HASH_VALUE, ADDRESS, PARSING_SCHEMA, OPTIMIZER_MODE));\n";

enum Mode { kOff, kRecorded, kTraced, kModes };
const char* const kServices[kModes] = {"off", "recorded", "traced"};

// The private directory of the databases (one per mode, the trace
// database) and their services file, removed however the program ends.
struct Databases {
    Databases() : dir(BenchTempDir("cvn73_sqlarea_bench_"))
    {
        services = dir + "/services";
        setenv("CVN_SERVICES", services.c_str(), 1);
        std::string error;
        CVN_SetCheapPasswordHashing(true);
        for (int m = 0; m < kModes; ++m) {
            path[m] = dir + "/" + kServices[m] + ".db";
            std::string script = kScript;
            if (m == kOff)
                script += "DROP TABLE CVN_SQL_CHILD;\nDROP TABLE CVN_SQLAREA;\n";
            if (CVN_CreateDatabase(path[m], script, "BENCH", &error) != CVN_OK ||
                CVN_AddUser(path[m], "bench", "pw", &error) != CVN_OK ||
                CVN_RegisterService(services, kServices[m], path[m], &error) != CVN_OK)
                Fail(error);
        }
        std::ifstream in(CVN_INSTANCE_DIR "/trace.sql");
        const std::string trace_script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string trace = dir + "/trace.db";
        long long collection = 0;
        if (CVN_CreateDatabase(trace, trace_script, "SYSTEM", &error) != CVN_OK ||
            CVN_StartTrace(path[kTraced], trace, &collection, &error) != CVN_OK)
            Fail(error);
    }
    [[noreturn]] static void Fail(const std::string& error)
    {
        std::fprintf(stderr, "cvn73_sqlarea_bench: %s\n", error.c_str());
        std::abort();
    }
    std::string dir, services, path[kModes];
};

Databases& Data()
{
    static Databases d;
    return d;
}

void LogOn(CVN_Logon& logon, Mode mode)
{
    if (logon.LogOn(std::string("bench/pw@") + kServices[mode]) != CVN_OK)
        Databases::Fail(logon.ErrorText(logon.ReturnCode()));
}

// The raw engine: a prepared lookup by key, bound, stepped and read.
void BM_LookupRawEngine(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path[kOff].c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT NAME, AMOUNT FROM T WHERE ID = ?1", -1, &st, nullptr);
    char name[32];
    double sum = 0;
    for (auto _ : state) {
        for (std::int64_t id = 1; id <= kLookups; ++id) {
            sqlite3_bind_int64(st, 1, (id * 7919) % kRows + 1);
            if (sqlite3_step(st) != SQLITE_ROW)
                std::abort();
            std::snprintf(name, sizeof name, "%s", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sum += sqlite3_column_double(st, 1);
            sqlite3_reset(st);
        }
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_LookupRawEngine)->Unit(benchmark::kMillisecond);

// The call interface: one parse, a bind and two defines by address, then an
// execute and fetch per lookup; the session commits at the end of each
// round (the area's counts and the trace's events are written then).
void BM_LookupCursor(benchmark::State& state)
{
    const Mode mode = static_cast<Mode>(state.range(0));
    Data();
    CVN_Logon logon;
    LogOn(logon, mode);
    CVN_Cursor c;
    c.Open(logon);
    c.Parse("SELECT NAME, AMOUNT FROM T WHERE ID = :1");
    std::int64_t key = 0;
    char name[32];
    double amount = 0, sum = 0;
    c.Bind(1, &key, 8, CVN_EXT_INTEGER);
    c.Define(1, name, sizeof name, CVN_EXT_STRING);
    c.Define(2, &amount, 8, CVN_EXT_FLOAT);
    for (auto _ : state) {
        for (std::int64_t id = 1; id <= kLookups; ++id) {
            key = (id * 7919) % kRows + 1;
            if (c.ExecuteAndFetch() != CVN_OK)
                std::abort();
            sum += amount;
        }
        logon.Commit();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kLookups);
    state.SetLabel(kServices[mode]);
}
BENCHMARK(BM_LookupCursor)->DenseRange(kOff, kTraced)->Unit(benchmark::kMillisecond);

// The raw engine: 10,000 inserts of one prepared statement in one
// transaction, committed; the table emptied again outside the timing.
void BM_InsertRawEngine(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path[kOff].c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 30000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO U (ID, NAME, AMOUNT) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
    char name[32];
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (std::int64_t id = 1; id <= kInserts; ++id) {
            std::snprintf(name, sizeof name, "row %lld", static_cast<long long>(id));
            sqlite3_bind_int64(st, 1, id);
            sqlite3_bind_text(st, 2, name, -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, static_cast<double>(id) * 0.5);
            if (sqlite3_step(st) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM U", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_InsertRawEngine)->Unit(benchmark::kMillisecond);

// The call interface: one parse, three binds by address, an execute per
// insert, a commit; the table emptied again outside the timing.
void BM_InsertCursor(benchmark::State& state)
{
    const Mode mode = static_cast<Mode>(state.range(0));
    Data();
    CVN_Logon logon;
    LogOn(logon, mode);
    CVN_Cursor c, empty;
    c.Open(logon);
    empty.Open(logon);
    c.Parse("INSERT INTO U (ID, NAME, AMOUNT) VALUES (:1, :2, :3)");
    empty.Parse("DELETE FROM U");
    std::int64_t id = 0;
    char name[32];
    double amount = 0;
    c.Bind(1, &id, 8, CVN_EXT_INTEGER);
    c.Bind(2, name, sizeof name, CVN_EXT_STRING);
    c.Bind(3, &amount, 8, CVN_EXT_FLOAT);
    for (auto _ : state) {
        for (id = 1; id <= kInserts; ++id) {
            std::snprintf(name, sizeof name, "row %lld", static_cast<long long>(id));
            amount = static_cast<double>(id) * 0.5;
            if (c.Execute() != CVN_OK)
                std::abort();
        }
        if (logon.Commit() != CVN_OK)
            std::abort();
        state.PauseTiming();
        empty.Execute();
        logon.Commit();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
    state.SetLabel(kServices[mode]);
}
BENCHMARK(BM_InsertCursor)->DenseRange(kOff, kTraced)->Unit(benchmark::kMillisecond);

}  // namespace

ZE_BENCH_MAIN()
